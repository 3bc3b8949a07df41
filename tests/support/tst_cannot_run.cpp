// A test that cannot run here is reported skipped (exit 77) or, under CI=true, failed; never
// passed. The probe holds one passing function and one that cannot run.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// Starts a separate probe program, once per data row, with the CI variable as the row sets it, and
// compares its exit code and printed output with what the row expects. The data function supplies
// the CI value, the probe functions to name and the exit code; the probe helper turns these into a
// process and hands back both results for checking.
class TestCannotRun : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode = -1;
        QByteArray output;
    };
    static Run probe(const QString &ci, const QStringList &functions = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed first, so that a CI value inherited from the machine running this test cannot
        // decide the result; a null ci leaves the variable unset.
        env.remove(QStringLiteral("CI"));
        if (!ci.isNull())
            env.insert(QStringLiteral("CI"), ci);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(GLINTAR_CANNOT_RUN_PROBE), functions);
        // A probe that does not start, crashes or runs past 30 seconds gives the default exit code
        // -1, which no row expects.
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return {};
        return {process.exitCode(), process.readAll()};
    }

private slots:
    void exitCodes_data()
    {
        QTest::addColumn<QString>("ci");
        QTest::addColumn<QStringList>("functions");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("skipped outside CI") << QString() << QStringList() << 77;
        QTest::newRow("CI other than true") << QStringLiteral("1") << QStringList() << 77;
        QTest::newRow("failed under CI=true") << QStringLiteral("true") << QStringList() << 1;
        QTest::newRow("all that ran could run") << QString() << QStringList{QStringLiteral("passes")} << 0;
    }
    void exitCodes()
    {
        QFETCH(QString, ci);
        QFETCH(QStringList, functions);
        QFETCH(int, exitCode);
        const Run run = probe(ci, functions);
        QVERIFY2(run.exitCode == exitCode, run.output.constData());
        // The other functions run all the same.
        QVERIFY2(run.output.contains("PASS   : Probe::passes()"), run.output.constData());
        // Naming only the passing function leaves out the one that cannot run, so its message is
        // expected only when no function was named.
        if (functions.isEmpty()) {
            QVERIFY(run.output.contains("cannot run here: the probe's tool is not installed"));
            QVERIFY(!run.output.contains("went on after it could not run"));
        }
    }
};

QTEST_GUILESS_MAIN(TestCannotRun)
#include "tst_cannot_run.moc"
