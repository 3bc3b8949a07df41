// Qt's own settings (QtProject.conf, the file dialogs' state) follow the program's rule for the
// user's folders: with a relative $XDG_CONFIG_HOME they go to ~/.config, never under the folder
// the program was started from. The program runs as it
// starts for a user (runGlintarControl, in a child of this test started in a folder of its own);
// once its event loop turns, a file dialog of its process is opened and closed, which makes Qt
// write its state, and the program is ended.
#include "GlintarControl.h"
#include "support/CannotRun.h"
#include "support/ProgramRuns.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>

namespace {

constexpr const char *kAsProgram = "--as-program";
bool gAsProgram = false;

// In the child, once the application object exists: a file dialog when the program runs.
void openADialogOnceRunning()
{
    if (!gAsProgram)
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        {
            QFileDialog dialog(nullptr, QStringLiteral("Load"), QDir::homePath());
            dialog.setOption(QFileDialog::DontUseNativeDialog, true);
            QTimer::singleShot(0, &dialog, &QDialog::reject);
            dialog.exec();
        } // Qt writes the dialog's state as it goes
        QCoreApplication::exit(0);
    });
}
Q_COREAPP_STARTUP_FUNCTION(openADialogOnceRunning)

} // namespace

class TestProgramQtSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { GLINTAR_NEEDS_OWN_PID_NAMESPACE(); }

    void dialogStateFollowsTheFolderRule_data()
    {
        QTest::addColumn<QString>("configHome"); // XDG_CONFIG_HOME
        QTest::newRow("relative XDG_CONFIG_HOME") << "rel/config";
        QTest::newRow("XDG_CONFIG_HOME not beginning with /") << ":rel";
    }
    void dialogStateFollowsTheFolderRule()
    {
        QFETCH(QString, configHome);
        QTemporaryDir home;
        QTemporaryDir started;
        QTemporaryDir runtime;
        QVERIFY(home.isValid() && started.isValid() && runtime.isValid());
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
        QProcessEnvironment env = GlintarTest::freshAccountEnvironment(home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);

        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(started.path());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        GlintarTest::startInOwnPidNamespace(program, QCoreApplication::applicationFilePath(),
                                            {QString::fromLatin1(kAsProgram)});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        QCOMPARE(QDir(started.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        QVERIFY(QFile::exists(home.filePath(QStringLiteral(".config/QtProject.conf"))));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], kAsProgram) == 0) {
        gAsProgram = true;
        char *programArgv[] = {argv[0], nullptr};
        return runGlintarControl(1, programArgv);
    }
    QCoreApplication app(argc, argv);
    TestProgramQtSettings test;
    return GlintarTest::exitCode(QTest::qExec(&test, argc, argv));
}

#include "tst_program_qt_settings.moc"
