// The real program started on a fresh account (an empty home folder): it makes the user's
// preferences folder and writes its preferences file, whose line 1 is the program's version.
// Catches a program that never sets its version (line 1 empty) and one that gives up on a
// missing ~/.config.
#include "GlintarVersion.h"
#include "support/CannotRun.h"
#include "support/ProgramRuns.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestProgramStart : public QObject {
    Q_OBJECT
private slots:
    void freshAccountGetsPreferencesWithVersion()
    {
        if (GlintarTest::anotherGlintarControlRuns())
            GLINTAR_CANNOT_RUN("another Glintar Control runs on this machine; a second copy is refused");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = GlintarTest::freshAccountEnvironment(home.path());
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(GLINTAR_PROGRAM), {});
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

        // The file appears during start-up; the program then runs until it is stopped.
        const QString prefs = home.filePath(QStringLiteral(".config/com.corvanebroadcast.glintarcontrol"));
        QDeadlineTimer deadline(20000);
        QByteArray text;
        while (!deadline.hasExpired() && program.state() == QProcess::Running) {
            QFile file(prefs);
            if (file.open(QIODevice::ReadOnly) && (text = file.readAll()).endsWith('\n'))
                break;
            program.waitForFinished(100); // polls the child's state without busy-waiting
        }
        const bool stillRunning = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished(5000);
        QVERIFY2(stillRunning, "the program ended during start-up");

        QCOMPARE(text, QByteArray(GlintarVersion::kLongVersion) + '\n');
        QCOMPARE(QFile::permissions(home.filePath(QStringLiteral(".config"))) & 0x0777,
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }
};

GLINTAR_TEST_GUILESS_MAIN(TestProgramStart)
#include "tst_program_start.moc"
