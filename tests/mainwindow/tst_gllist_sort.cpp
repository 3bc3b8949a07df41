// The device list's order: the natural comparison of sort keys and the sort key itself.
#include "mainwindow/GLListSort.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

using namespace GLListSort;

namespace {
// Both sides get the same id, so the keys alone decide and a key is not less than itself.
bool less(const QString &a, const QString &b)
{
    return LiveRowLess(a, QStringLiteral("id"), b, QStringLiteral("id"));
}
} // namespace

class TestGLListSort : public QObject {
    Q_OBJECT

private slots:
    void compareKeys_data()
    {
        QTest::addColumn<QString>("key1");
        QTest::addColumn<QString>("key2");
        QTest::addColumn<int>("expected");
        // Compared as plain text the answer would be the opposite, because '9' comes after '1'.
        QTest::newRow("numbers by value") << "GL 9"
                                          << "GL 10" << -1;
        QTest::newRow("Unit 3 before Unit 10") << "Unit 3"
                                               << "Unit 10" << -1;
        QTest::newRow("equal without regard to case") << "Alpha"
                                                      << "alpha" << 0;
        QTest::newRow("number before text") << "5 Studio"
                                            << "Studio 5" << -1;
        // The first two tokens agree; the left key then ends while the right one still has "b".
        QTest::newRow("fewer tokens first") << "Desk 2"
                                            << "Desk 2b" << -1;
        // The prefix is a run of Z, so the key starts "ZZ" and passes "Ze" in spite of the A that
        // follows.
        QTest::newRow("simulated after real")
            << kSimulatedPrefix + QStringLiteral("Aardvark") << "Zebra" << 1;
        QTest::newRow("texts differ in case only at the token") << "a1b"
                                                                << "A1c" << -1;
        QTest::newRow("texts differ in case the other way") << "A1c"
                                                            << "a1b" << 1;
        QTest::newRow("empty key first") << ""
                                         << "Loading\u2026" << -1;
        // These 30 digits do not fit a 64-bit number, and the keys differ in the last digit alone.
        // A comparison by converted value would overflow before it saw the difference.
        QTest::newRow("digit runs longer than 64 bits") << "Unit 123456789012345678901234567890"
                                                        << "Unit 123456789012345678901234567891" << -1;
        // The longer run wins although it begins with 1 and the other with 9.
        QTest::newRow("longer digit run is greater") << "Unit 99999999999999999999"
                                                     << "Unit 100000000000000000000" << -1;
        QTest::newRow("leading zeros do not count") << "A01"
                                                    << "A1" << 0;
        // 01 and 1 count as equal here, so the comparison goes on to x against y. The leading zero
        // must not settle the order before that.
        QTest::newRow("leading zeros before a text") << "A01x"
                                                     << "A1y" << -1;
        // Token by token, "ab" would end first and come before "ab-". The expected result takes
        // the rest of the keys instead, where '1' (0x31) has a higher code than '-' (0x2D).
        QTest::newRow("whole rest of the keys decides") << "ab1"
                                                        << "ab-" << 1;
    }
    void compareKeys()
    {
        QFETCH(QString, key1);
        QFETCH(QString, key2);
        QFETCH(int, expected);
        // The comparison must return exactly -1, 0 or 1, not just a sign. The swapped call checks
        // that each row also holds the other way round.
        QCOMPARE(CompareKeys(key1, key2), expected);
        QCOMPARE(CompareKeys(key2, key1), -expected);
    }

    // CompareKeys() gives 0 for each pair here, so the later steps decide: first the raw key, then
    // the id. In the first two checks the ids are ordered against the keys, so an id consulted too
    // early would give the wrong answer.
    void tiesBreakByCaseThenId()
    {
        QVERIFY(LiveRowLess(QStringLiteral("Alpha"), QStringLiteral("b"), QStringLiteral("alpha"),
                            QStringLiteral("a"))); // 'A' < 'a'
        QVERIFY(!LiveRowLess(QStringLiteral("alpha"), QStringLiteral("a"), QStringLiteral("Alpha"),
                             QStringLiteral("b")));
        QVERIFY(LiveRowLess(QStringLiteral("A01"), QStringLiteral("x"), QStringLiteral("A1"),
                            QStringLiteral("y"))); // '0' < '1' in the raw key
        QVERIFY(LiveRowLess(QStringLiteral("Same"), QStringLiteral("id-1"), QStringLiteral("Same"),
                            QStringLiteral("id-2")));
        QVERIFY(!LiveRowLess(QStringLiteral("Same"), QStringLiteral("id-2"), QStringLiteral("Same"),
                             QStringLiteral("id-1")));
        QVERIFY(!LiveRowLess(QStringLiteral("Same"), QStringLiteral("ID-1"), QStringLiteral("Same"),
                             QStringLiteral("id-1"))); // one unit: not less than itself
    }

    void sortKey_data()
    {
        QTest::addColumn<qint64>("order");
        QTest::addColumn<bool>("simulated");
        QTest::addColumn<QString>("key");
        QTest::newRow("by name") << qint64(0) << false << "Studio A";
        QTest::newRow("by model") << qint64(1) << false << "X-2";
        // Order 1 alone picks the model; the value 2 falls back to the name, as 0 does.
        QTest::newRow("any other value by name") << qint64(2) << false << "Studio A";
        QTest::newRow("simulated by name") << qint64(0) << true << "ZZZZZZZZZStudio A";
        QTest::newRow("simulated by model") << qint64(1) << true << "ZZZZZZZZZX-2";
    }
    void sortKey()
    {
        QFETCH(qint64, order);
        QFETCH(bool, simulated);
        QFETCH(QString, key);
        // Name and model differ, so the key shows which of them was taken.
        QCOMPARE(SortKey(QStringLiteral("Studio A"), QStringLiteral("X-2"), simulated, order), key);
    }

    // Every pair and triple of a small alphabet's keys: the order is total, antisymmetric and
    // transitive, which std::sort needs.
    void isOneStrictOrder()
    {
        // The characters cover the cases where orders tend to break: letters differing in case, a
        // zero that may lead a number, and two non-alphanumeric characters. With the empty key
        // this makes 1 + 8 + 64 + 512 = 585 keys.
        const QStringList alphabet{u"a"_s, u"A"_s, u"b"_s, u"0"_s, u"1"_s, u"9"_s, u" "_s, u"-"_s};
        QStringList keys{u""_s};
        QStringList layer{u""_s};
        for (int length = 1; length <= 3; ++length) {
            QStringList next;
            for (const QString &prefix : layer)
                for (const QString &c : alphabet)
                    next << prefix + c;
            keys += next;
            layer = next;
        }
        for (const QString &a : keys) {
            QVERIFY2(!less(a, a), qPrintable(a));
            for (const QString &b : keys) {
                // Exactly one direction must hold. Keys that compare equal, such as "a" and "A",
                // therefore have to be separated by the raw key.
                if (a != b)
                    QVERIFY2(less(a, b) != less(b, a), qPrintable(a + QStringLiteral("|") + b));
            }
        }
        // Total and antisymmetric: sorting gives a chain; transitivity then means every pair
        // agrees with its place in the chain.
        QStringList sorted = keys;
        std::sort(sorted.begin(), sorted.end(), less);
        // Neighbours alone would not do: a < b and b < c can hold while a < c fails. So each key
        // is compared with all that follow it.
        for (qsizetype i = 0; i < sorted.size(); ++i)
            for (qsizetype j = i + 1; j < sorted.size(); ++j)
                QVERIFY2(less(sorted[i], sorted[j]), qPrintable(sorted[i] + QStringLiteral("|") + sorted[j]));
    }

    void shuffledThousandKeysSortTheSame()
    {
        // The fixed seed repeats the same keys and shuffles on each run, so a failure can be
        // reproduced.
        QRandomGenerator random(20261215);
        const QStringList parts{u"Unit "_s, u"unit "_s, u"GL"_s, u"Desk "_s, u"A"_s, u"a"_s,
                                u"0"_s,     u"007"_s,   u"12"_s, u"b"_s,     u"-"_s, u" "_s};
        QStringList keys;
        for (int i = 0; i < 1000; ++i) {
            QString key;
            // The upper bound is excluded: a key has one to four parts.
            const int count = random.bounded(1, 5);
            for (int j = 0; j < count; ++j)
                key += parts.at(random.bounded(parts.size()));
            // About one key in ten gets a digit run of up to 40 digits, beyond what 64 bits hold.
            if (random.bounded(10) == 0)
                key += QString::number(random.generate64()) + QString::number(random.generate64());
            keys << key;
        }
        QStringList first = keys;
        std::sort(first.begin(), first.end(), less);
        for (int round = 0; round < 5; ++round) {
            QStringList shuffled = keys;
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            std::sort(shuffled.begin(), shuffled.end(), less);
            // Repeated keys do no harm although std::sort is not stable: keys that tie under
            // less() are identical strings, so swapping them does not change the list.
            QCOMPARE(shuffled, first);
        }
    }
};

QTEST_APPLESS_MAIN(TestGLListSort)
#include "tst_gllist_sort.moc"
