// Version comparison: the documented table, both directions, and digit runs past 64 bits.
#include "core/VersionCompare.h"

#include <QTest>

class TestVersionCompare : public QObject {
    Q_OBJECT
private slots:
    void table_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("older");
        QTest::addColumn<bool>("reverse");
        // Takes UTF-8 bytes, so a row can spell a non-ASCII character as escapes.
        auto row = [](const char *name, const char *a, const char *b, bool older, bool reverse) {
            QTest::newRow(name) << QString::fromUtf8(a) << QString::fromUtf8(b) << older << reverse;
        };
        row("minor run", "3.2.2", "3.2.10", true, false);
        row("equal", "3.2.2", "3.2.2", false, false);
        // When one version runs out of numbers first, it is the older, even if the rest is 0.
        row("padded shorter", "1.2", "1.2.0", true, false);
        row("leading zero", "1.02", "1.2", false, false);
        // The letter only splits digit runs: 2.0b3 reads as 2, 0, 3 and so is newer than 2, 0.
        row("letter separates", "2.0b3", "2.0", false, true);
        row("empty vs 0", "", "0", true, false);
        row("no digits", "abc", "xyz", false, false);
        row("against empty", "3.2.2", "", false, true);
        row("words between", "ver 3 build 12", "3.12", false, false);
        row("non-ascii digit", "1\xd9\xa3", "1", false, false);
        // Both runs exceed 64 bits and clamp to 9223372036854775807, so they compare equal; the
        // next row shows that one less than that is still older.
        row("20 digits saturate", "99999999999999999999", "99999999999999999998", false, false);
        row("saturated vs max-1", "9223372036854775806", "99999999999999999999", true, false);
    }
    void table()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, older);
        QFETCH(bool, reverse);
        QCOMPARE(UpdaterEngine::IsOlderVersion(a, b), older);
        // Swapping the arguments tells equal from newer: both directions are false only for
        // versions that count as equal.
        QCOMPARE(UpdaterEngine::IsOlderVersion(b, a), reverse);
    }
};

QTEST_GUILESS_MAIN(TestVersionCompare)
#include "tst_versioncompare.moc"
