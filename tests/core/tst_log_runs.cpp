// Runs of repeated log lines: the first line of a run as it comes, then one count per interval
// while the kind goes on, a quiet interval ending the run, the text of a counted line never made.
#include "core/LogRuns.h"
#include "support/LogCapture.h"

#include <QTest>

class TestLogRuns : public QObject {
    Q_OBJECT

private slots:
    void firstLineThenACountPerInterval()
    {
        QStringList lines;
        GlintarTest::LogCapture capture(lines);
        qint64 now = 5000;
        int made = 0;
        {
            LogRuns runs(
                2, 10000, [&now] { return now; }, [] { return QStringLiteral("Unit 1"); });
            const auto add = [&](int kind, const QString &text) {
                runs.add(kind, VorloCore::kError, [&] {
                    ++made;
                    return text;
                });
            };
            for (int i = 0; i < 1000; ++i) {
                add(0, QStringLiteral("Bad Packet: %1").arg(i));
                now += 10; // 100 a second
                runs.settle();
            }
            add(1, QStringLiteral("Timed out while waiting on CCS: 6"));
            QCOMPARE(made, 2);
            QCOMPARE(lines,
                     (QStringList{QStringLiteral("_ERR: Bad Packet: 0"),
                                  QStringLiteral("_ERR: Unit 1: 999 more like \"Bad Packet: 0\" in 10 s"),
                                  QStringLiteral("_ERR: Timed out while waiting on CCS: 6")}));
            // A whole interval with none ends the run: the next line starts one of its own.
            lines.clear();
            now += 10000;
            runs.settle();
            now += 10000;
            runs.settle();
            add(0, QStringLiteral("Bad Packet: again"));
            add(0, QStringLiteral("Bad Packet: counted"));
            QCOMPARE(lines, (QStringList{QStringLiteral("_ERR: Bad Packet: again")}));
            lines.clear();
            now += 1000;
        }
        // The runs still open are counted out as they go.
        QCOMPARE(lines,
                 (QStringList{QStringLiteral("_ERR: Unit 1: 1 more like \"Bad Packet: again\" in 1 s")}));
    }

    void aLongFirstLineIsCutInItsCount()
    {
        QStringList lines;
        GlintarTest::LogCapture capture(lines);
        qint64 now = 0;
        LogRuns runs(1, 10000, [&now] { return now; });
        const QString line = QStringLiteral("Bad Packet: ") + QString(130, QLatin1Char('A'));
        for (int i = 0; i < 3; ++i)
            runs.add(0, VorloCore::kError, [&] { return line; });
        now += 10000;
        runs.settle();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1), QStringLiteral("_ERR: 2 more like \"") + line.left(LogRuns::kHeadLength) +
                                  QChar(0x2026) + QStringLiteral("\" in 10 s"));
    }
};

QTEST_APPLESS_MAIN(TestLogRuns)
#include "tst_log_runs.moc"
