// The crash paths, each in a child process of its own: the parent re-runs this binary with a
// case name, reads what the child printed, its exit code or the signal it died by, and kills a
// child that outlives the time limit, so a hang in a crash path fails instead of stalling.
//
// In the child a real App runs with the real crash seam (hooks installed by Event_Open) on
// stand-in services; a watcher closes the report window the way the case says and prints what
// the window showed.
#include "bugreport/BugReporter.h"
#include "bugreport/BugReporterCrashHandler.h"
#include "core/PrefManager.h"
#include "mainwindow/GlintarApplication.h"
#include "support/AppFixture.h"
#include "support/BugReporterFakes.h"
#include "support/CannotRun.h"
#include "support/ProgramRuns.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
constexpr int kChildTimeLimitMs = 30000;
const QString kPrefsName = QStringLiteral("crash-death-prefs");

// Starts a child whose temporary folders lie in <folder>, which the parent removes: a child that
// dies by a signal, or leaves through the crash handler's exit, never removes its own.
void startWithTemporaryFolder(QProcess &child, const QTemporaryDir &folder, const QString &program,
                              const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
}

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// A real access violation: a store to a page mapped without access (a null store would be
// caught first by the undefined-behaviour sanitizer).
void faultNow()
{
    void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int *>(page) = 1;
}

[[noreturn]] void throwFromNoexcept() noexcept(false)
{
    throw std::runtime_error("escaped");
}
void callNoexcept() noexcept
{
    throwFromNoexcept();
}

// The child: an App with the crash seam, the failure of the case, and a watcher for the window.
int runChild(int argc, char *argv[], const QString &caseName)
{
    // A death by signal must not spend time writing a core file.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    GlintarApplication qtApp(argc, argv);
    AppTest::Fixture appFixture;
    VorloCore::setDebugLogSink({}); // the debug log goes to standard error, for the parent
    BugReportTest::Fixture reportFixture;
    QTemporaryDir saveDir;
    reportFixture.files->path = saveDir.filePath(QStringLiteral("Report.txt"));
    AppEnvironment env = appFixture.environment();
    env.bugReporter = std::make_shared<BugReporterCrashHandler>(reportFixture.services());
    App app(std::move(env));
    qtApp.setApp(&app);
    if (!app.Event_Open())
        return 70;
    // A change that waits for the disk when the failure comes (held, so that no end of a turn
    // writes it first): the report writes it before the program ends.
    PrefManager::InitPrefs(kPrefsName);
    PrefManager::HoldWrites();
    PrefManager::SetPref(QStringLiteral("changed-before-the-failure"), QStringLiteral("yes"));
    say(QStringLiteral("RESERVE:%1").arg(BugReporter::reserveSize()));

    int windowsSeen = 0;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *window = qobject_cast<BugReporter *>(QApplication::activeModalWidget());
        if (!window || window->property("seen").toBool())
            return;
        window->setProperty("seen", true);
        ++windowsSeen;
        say(QStringLiteral("REASON:[") + window->Reason->text() + QLatin1Char(']'));
        say(QStringLiteral("SEND:[") + window->SendButton->text() + QLatin1Char(']'));
        say(QStringLiteral("RESERVE:%1").arg(BugReporter::reserveSize()));
        for (const QString &line : window->details().split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("Exception Type: ")) ||
                line.startsWith(QStringLiteral("Message: ")))
                say(QStringLiteral("DETAIL:") + line);
        }
        if (caseName == QLatin1String("gui-send")) {
            window->SendButton->click();
            say(QStringLiteral("POSTS:%1").arg(reportFixture.transport->posts.size()));
            emit reportFixture.transport->pageReceived(QString(), 200, QByteArray(), "OK");
        } else if (caseName == QLatin1String("gui-save") || caseName == QLatin1String("segv-save")) {
            reportFixture.keys->alt = true;
            window->SendButton->click();
            say(QStringLiteral("SAVED:%1").arg(QFile::exists(reportFixture.files->path)));
        } else if (caseName == QLatin1String("gui-closebox")) {
            window->close();
        } else if (caseName == QLatin1String("segv-twice")) {
            raise(SIGSEGV); // a second fault during the signal's report: the default action
        } else if (caseName == QLatin1String("reporter-throws")) {
            QTimer::singleShot(0, [] { throw std::logic_error("the reporter failed"); });
        } else {
            window->CancelButton->click();
        }
    });
    watcher.start();

    if (caseName.startsWith(QLatin1String("gui-")) || caseName == QLatin1String("reporter-throws")) {
        QTimer::singleShot(0, [] { throw std::runtime_error("handler failed"); });
    } else if (caseName == QLatin1String("worker")) {
        bool handled = false;
        std::thread worker([&handled, &app] {
            GlintarApplication::runGuarded(app, [] { throw std::logic_error("worker failed"); });
            handled = true;
        });
        worker.join();
        say(QStringLiteral("WORKER-HANDLED:%1").arg(handled));
    } else if (caseName == QLatin1String("two-deferrals")) {
        std::thread first(
            [&app] { GlintarApplication::runGuarded(app, [] { throw std::logic_error("first"); }); });
        first.join();
        std::thread second(
            [&app] { GlintarApplication::runGuarded(app, [] { throw std::domain_error("second"); }); });
        second.join();
    } else if (caseName == QLatin1String("terminate")) {
        QTimer::singleShot(0, [] { callNoexcept(); });
    } else if (caseName == QLatin1String("terminate-worker")) {
        // The GUI loop runs on while the worker waits for the report it handed over.
        QTimer::singleShot(0, [] { std::thread([] { callNoexcept(); }).detach(); });
    } else if (caseName == QLatin1String("segv") || caseName == QLatin1String("segv-twice") ||
               caseName == QLatin1String("segv-save")) {
        QTimer::singleShot(0, [] { faultNow(); });
    } else if (caseName == QLatin1String("segv-raised")) {
        QTimer::singleShot(0, [] { raise(SIGSEGV); });
    } else if (caseName == QLatin1String("abort")) {
        QTimer::singleShot(0, [] { std::abort(); });
    } else if (caseName == QLatin1String("segv-worker")) {
        QTimer::singleShot(0, [] { std::thread([] { faultNow(); }).detach(); });
    } else {
        return 71;
    }
    const int result = qtApp.exec();
    say(QStringLiteral("LOOP-ENDED:%1 windows:%2").arg(result).arg(windowsSeen));
    return 0;
}
} // namespace

class TestCrashDeath : public QObject {
    Q_OBJECT

private slots:
    void crashPath_data()
    {
        QTest::addColumn<QString>("caseName");
        QTest::addColumn<bool>("bySignal");
        QTest::addColumn<int>("code"); // exit code, or the signal number
        QTest::addColumn<QStringList>("expectedLines");
        const QStringList gui = {u"RESERVE:1048576"_s,
                                 u"REASON:[ std::runtime_error]"_s,
                                 u"SEND:[Send]"_s,
                                 u"RESERVE:0"_s,
                                 u"DETAIL:Exception Type: std::runtime_error"_s,
                                 u"DETAIL:Message: handler failed"_s};
        QTest::newRow("GUI thread, cancel") << "gui-cancel" << false << 1 << gui;
        QTest::newRow("GUI thread, send") << "gui-send" << false << 1 << (gui + QStringList{u"POSTS:1"_s});
        QTest::newRow("GUI thread, save") << "gui-save" << false << 1 << (gui + QStringList{u"SAVED:1"_s});
        QTest::newRow("GUI thread, close box") << "gui-closebox" << false << 1 << gui;
        QTest::newRow("worker thread") << "worker" << false << 1
                                       << QStringList{u"WORKER-HANDLED:1"_s, u"REASON:[ std::logic_error]"_s,
                                                      u"DETAIL:Message: worker failed"_s};
        QTest::newRow("two deferrals: one report, the later")
            << "two-deferrals" << false << 1
            << QStringList{u"REASON:[ std::domain_error]"_s, u"DETAIL:Message: second"_s};
        const QStringList native = {u"REASON:[C++ exception]"_s, u"DETAIL:Exception Type: RuntimeException"_s,
                                    u"DETAIL:Message: Dummy Exception to get stack trace."_s};
        QTest::newRow("terminate") << "terminate" << false << 1 << native;
        QTest::newRow("terminate on a worker") << "terminate-worker" << false << 1 << native;
        QTest::newRow("SIGSEGV") << "segv" << true << int(SIGSEGV)
                                 << QStringList{u"DETAIL:Message: Dummy Exception to get stack trace."_s};
        QTest::newRow("SIGSEGV on a worker")
            << "segv-worker" << true << int(SIGSEGV)
            << QStringList{u"DETAIL:Message: Dummy Exception to get stack trace."_s};
        QTest::newRow("second SIGSEGV during the report")
            << "segv-twice" << true << int(SIGSEGV) << QStringList{};
        QTest::newRow("throw inside the reporter")
            << "reporter-throws" << false << 1 << QStringList{u"REASON:[ std::runtime_error]"_s};
    }

    void crashPath()
    {
        QFETCH(QString, caseName);
        QFETCH(bool, bySignal);
        QFETCH(int, code);
        QFETCH(QStringList, expectedLines);

        QTemporaryDir childTemporary;
        QVERIFY(childTemporary.isValid());
        QProcess child;
        startWithTemporaryFolder(child, childTemporary, QCoreApplication::applicationFilePath(),
                                 {QStringLiteral("--crash-case"), caseName});
        QVERIFY(child.waitForStarted(5000));
        if (!child.waitForFinished(kChildTimeLimitMs)) {
            child.kill();
            child.waitForFinished(5000);
            QFAIL("the child outlived its time limit: a crash path hangs");
        }
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QString err = QString::fromUtf8(child.readAllStandardError());
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString context = QStringLiteral("stdout:\n%1\nstderr:\n%2").arg(out, err.right(3000));
        QVERIFY2((child.exitStatus() == QProcess::CrashExit) == bySignal, qPrintable(context));
        QVERIFY2(child.exitCode() == code,
                 qPrintable(QStringLiteral("exit %1\n").arg(child.exitCode()) + context));
        QFile prefs(childTemporary.filePath(QStringLiteral("config/") + kPrefsName));
        QVERIFY2(prefs.open(QIODevice::ReadOnly) &&
                     prefs.readAll().contains("\nchanged-before-the-failure\nyes\n"),
                 qPrintable(context));
        // The process never got back to the end of its event loop.
        QVERIFY2(!out.contains(QStringLiteral("LOOP-ENDED")), qPrintable(context));
        qsizetype from = 0;
        for (const QString &expected : expectedLines) {
            const qsizetype at = lines.indexOf(expected, from);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing in order: ") + expected + QLatin1Char('\n') +
                                         context));
            from = at + 1;
        }
        // Exactly one report window, whatever the case.
        QCOMPARE(out.count(QStringLiteral("REASON:[")), 1);
        if (caseName.startsWith(QLatin1String("segv")))
            QVERIFY2(out.contains(QStringLiteral("REASON:[SIGSEGV at ")), qPrintable(context));
        if (caseName == QLatin1String("reporter-throws"))
            QVERIFY2(err.contains(QStringLiteral("further failure")), qPrintable(context));
    }

    // As process 1 of its PID namespace (a container, a sandbox) the kernel drops a signal the
    // process sends itself while its action is the default one: after the report the crash must
    // still end the process, with the code a shell shows for a death by that signal. unshare
    // --fork hands the child's exit code on as its own.
    void crashAsProcessOne_data()
    {
        QTest::addColumn<QString>("caseName");
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("saves");
        QTest::newRow("SIGSEGV, report saved") << "segv-save" << int(SIGSEGV) << true;
        QTest::newRow("SIGSEGV on a worker") << "segv-worker" << int(SIGSEGV) << false;
        QTest::newRow("SIGSEGV raised by the program") << "segv-raised" << int(SIGSEGV) << false;
        QTest::newRow("abort") << "abort" << int(SIGABRT) << false;
    }

    void crashAsProcessOne()
    {
        QFETCH(QString, caseName);
        QFETCH(int, signalNumber);
        QFETCH(bool, saves);

        // A child that outlives its time limit goes with the namespace's command when that is
        // killed.
        GLINTAR_NEEDS_OWN_PID_NAMESPACE();

        QTemporaryDir childTemporary;
        QVERIFY(childTemporary.isValid());
        QProcess child;
        startWithTemporaryFolder(
            child, childTemporary, QStringLiteral(GLINTAR_OWN_PID_NAMESPACE),
            {QCoreApplication::applicationFilePath(), QStringLiteral("--crash-case"), caseName});
        QVERIFY(child.waitForStarted(5000));
        if (!child.waitForFinished(kChildTimeLimitMs)) {
            child.kill();
            child.waitForFinished(5000);
            QFAIL("the child outlived its time limit: a crash as process 1 hangs");
        }
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QString err = QString::fromUtf8(child.readAllStandardError());
        const QString context = QStringLiteral("exit status %1, code %2\nstdout:\n%3\nstderr:\n%4")
                                    .arg(int(child.exitStatus()))
                                    .arg(child.exitCode())
                                    .arg(out, err.right(3000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 128 + signalNumber,
                 qPrintable(context));
        QVERIFY2(!out.contains(QStringLiteral("LOOP-ENDED")), qPrintable(context));
        QCOMPARE(out.count(QStringLiteral("REASON:[")), 1);
        const QString reason = signalNumber == SIGABRT ? QStringLiteral("REASON:[SIGABRT at ")
                                                       : QStringLiteral("REASON:[SIGSEGV at ");
        QVERIFY2(out.contains(reason), qPrintable(context));
        if (saves)
            QVERIFY2(out.contains(QStringLiteral("SAVED:1")), qPrintable(context));
    }
};

int main(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--crash-case") == 0)
            return runChild(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
    }
    QCoreApplication app(argc, argv);
    TestCrashDeath test;
    return GlintarTest::exitCode(QTest::qExec(&test, argc, argv));
}
#include "tst_crash_death.moc"
