/*
 * Runs VorloCore's static helpers against fixed inputs and compares the results. Where a slot has
 * a partner ending in _data, Qt Test calls the partner first to fill a table, then runs the slot
 * once per row, which fetches its columns by name. The file system cases build their tree in a
 * QTemporaryDir of their own, so they share nothing with each other, and look at the disk after
 * the call to judge it.
 */
#include "core/VorloCore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

namespace {
// Returns true only if the file opened and write took the full count; -1 or a short count fails
// the comparison. The parent folder must already exist. Closing in the destructor flushes the
// bytes before the caller goes on.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

class TestUtils : public QObject {
    Q_OBJECT

private slots:
    void isBitSet_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("bit");
        QTest::addColumn<bool>("set");
        // Bits are counted from 1 at the low end: 5 is binary 101, so bits 1 and 3 are set and bit
        // 2 is clear.
        QTest::newRow("5 bit 1") << qint64(5) << 1 << true;
        QTest::newRow("5 bit 2") << qint64(5) << 2 << false;
        QTest::newRow("5 bit 3") << qint64(5) << 3 << true;
        QTest::newRow("-1 bit 8") << qint64(-1) << 8 << true;
        QTest::newRow("-1 bit 63") << qint64(-1) << 63 << true;
        // With -1 all 64 bits are set, so false here and for 64 can only come from the range
        // limit: 1 to 63 are accepted.
        QTest::newRow("bit 0 is outside") << qint64(-1) << 0 << false;
        QTest::newRow("bit 64 is outside") << qint64(-1) << 64 << false;
    }
    void isBitSet()
    {
        QFETCH(qint64, value);
        QFETCH(int, bit);
        QFETCH(bool, set);
        QCOMPARE(VorloCore::IsBitSet(value, bit), set);
    }

    void stringToBoolean_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("result");
        QTest::newRow("1") << "1" << true;
        // A blank is accepted before the 1 but not after it, and "01" is false, so this is no
        // numeric parse.
        QTest::newRow("blank 1") << " 1" << true;
        QTest::newRow("1 blank") << "1 " << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("01") << "01" << false;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("empty") << "" << false;
    }
    void stringToBoolean()
    {
        QFETCH(QString, text);
        QFETCH(bool, result);
        QCOMPARE(VorloCore::StringToBoolean(text), result);
    }

    void byteOfShort_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::newRow("300") << 300 << 0x01 << 0x2C;
        QTest::newRow("256") << 256 << 0x01 << 0x00;
        QTest::newRow("-1") << -1 << 0xFF << 0xFF;
        QTest::newRow("-256") << -256 << 0xFF << 0x00;
        // Negative values split by two's complement: -257 is 0xFEFF in 16 bits, giving 0xFE and
        // 0xFF.
        QTest::newRow("-257") << -257 << 0xFE << 0xFF;
        QTest::newRow("-512") << -512 << 0xFE << 0x00;
        // Only the low 16 bits count, so 65535 (0xFFFF) gives the same bytes as -1.
        QTest::newRow("65535 wraps to -1") << 65535 << 0xFF << 0xFF;
        QTest::newRow("-32768") << -32768 << 0x80 << 0x00;
    }
    void byteOfShort()
    {
        QFETCH(int, value);
        QFETCH(int, high);
        QFETCH(int, low);
        QCOMPARE(VorloCore::GetByteOfShort(value, 0), high);
        QCOMPARE(VorloCore::GetByteOfShort(value, 1), low);
        // Index 0 is the high byte and 1 the low byte; an index on either side of that pair yields
        // 0.
        QCOMPARE(VorloCore::GetByteOfShort(value, 2), 0);
        QCOMPARE(VorloCore::GetByteOfShort(value, -1), 0);
    }

    void byteOfShortRoundTripsEveryShort()
    {
        // The counter is an int because a 16-bit one could not pass 32767 to end the loop.
        for (int v = -32768; v <= 32767; ++v) {
            const int joined = VorloCore::GetByteOfShort(v, 0) << 8 | VorloCore::GetByteOfShort(v, 1);
            // Joining gives 0 to 65535, so the cast to qint16 brings the sign back: 0xFE and 0xFF
            // join to 65279, which becomes -257.
            if (qint16(quint16(joined)) != v)
                QFAIL(qPrintable(QStringLiteral("%1 does not round-trip").arg(v)));
        }
    }

    void minInteger()
    {
        QCOMPARE(VorloCore::MinInteger(3, 3), qint64(3));
        QCOMPARE(VorloCore::MinInteger(-1, 0), qint64(-1));
        QCOMPARE(VorloCore::MinInteger(0, -1), qint64(-1));
    }

    void naturalSortKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("key");
        // Text and digit runs alternate in the key; numbers are doubles, and the blank stays with
        // the text before them.
        QTest::newRow("Unit 12b") << "Unit 12b"
                                  << QVariantList{QStringLiteral("Unit "), 12.0, QStringLiteral("b")};
        // Leading zeros vanish in the number, so "007" gets the same key as "7".
        QTest::newRow("007") << "007" << QVariantList{7.0};
        QTest::newRow("no digits") << "Glintar" << QVariantList{QStringLiteral("Glintar")};
        QTest::newRow("empty") << "" << QVariantList{};
        // A digit at either end adds no empty text item around it.
        QTest::newRow("digit first and last") << "1a22" << QVariantList{1.0, QStringLiteral("a"), 22.0};
        // Only 0-9 count as digits; other Unicode digits stay text.
        QTest::newRow("arabic-indic digit is text")
            << QString::fromUtf8("x\u0663") << QVariantList{QString::fromUtf8("x\u0663")};
    }
    void naturalSortKey()
    {
        QFETCH(QString, text);
        QFETCH(QVariantList, key);
        const QVariantList got = VorloCore::NaturalSortKey(text);
        // Sizes are compared first, since a failed QCOMPARE leaves the slot and so keeps got[i] in
        // range below.
        QCOMPARE(got.size(), key.size());
        for (int i = 0; i < key.size(); ++i) {
            // QVariant equality converts between number types, so an int 12 would equal 12.0;
            // comparing type ids catches that.
            QCOMPARE(got[i].typeId(), key[i].typeId());
            QCOMPARE(got[i], key[i]);
        }
    }

    void resourcesFolderBesideExecutable()
    {
        const QString saved = VorloCore::programName;
        VorloCore::programName = QStringLiteral("Glintar Control");
        // The expected path is only joined, so the folder need not exist for this check.
        QCOMPARE(VorloCore::GetResourcesFolder(), QDir(QCoreApplication::applicationDirPath())
                                                      .filePath(QStringLiteral("Glintar Control Resources")));
        VorloCore::programName = saved;
    }

    void deleteFolderContentsKeepsFolderAndLinkTargets()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QDir root(tmp.path());
        QVERIFY(root.mkpath(QStringLiteral("cache/sub/deeper")));
        QVERIFY(root.mkpath(QStringLiteral("outside")));
        QVERIFY(writeFile(root.filePath(QStringLiteral("outside/keep.txt")), "keep"));
        QVERIFY(writeFile(root.filePath(QStringLiteral("cache/a.json")), "{}"));
        QVERIFY(writeFile(root.filePath(QStringLiteral("cache/.hidden")), "x"));
        QVERIFY(writeFile(root.filePath(QStringLiteral("cache/sub/deeper/b.json")), "{}"));
        // Links into another folder must go as links, with what they point at untouched.
        QVERIFY(QFile::link(root.filePath(QStringLiteral("outside")),
                            root.filePath(QStringLiteral("cache/dirlink"))));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("outside/keep.txt")),
                            root.filePath(QStringLiteral("cache/sub/filelink"))));
        // This link's target never exists, so a check that follows links, such as QFile::exists,
        // would report it as absent although the entry is there.
        QVERIFY(QFile::link(root.filePath(QStringLiteral("nowhere")),
                            root.filePath(QStringLiteral("cache/broken"))));

        VorloCore::DeleteFolderContents(root.filePath(QStringLiteral("cache")));

        const QDir cache(root.filePath(QStringLiteral("cache")));
        QVERIFY(cache.exists());
        // Hidden is needed to list .hidden, and System to list broken links; without them
        // leftovers would go unseen.
        QCOMPARE(cache.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList());
        QVERIFY(QFile::exists(root.filePath(QStringLiteral("outside/keep.txt"))));

        // An empty folder is fine too.
        VorloCore::DeleteFolderContents(cache.path());
        QVERIFY(cache.exists());
    }

    void deleteFolderContentsRefusesNonFolders()
    {
        QTemporaryDir tmp;
        const QString file = QDir(tmp.path()).filePath(QStringLiteral("plain.txt"));
        QVERIFY(writeFile(file, "data"));
        // A null path, a plain file and a missing path must each throw; the plain file must also
        // survive the call.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, VorloCore::DeleteFolderContents(QString()));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, VorloCore::DeleteFolderContents(file));
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            VorloCore::DeleteFolderContents(QDir(tmp.path()).filePath(QStringLiteral("absent"))));
        QVERIFY(QFile::exists(file));
    }
};

// The guiless main creates the QCoreApplication that applicationDirPath needs, without a display.
QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
