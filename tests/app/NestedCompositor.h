#pragma once
// A Wayland compositor as a desktop user meets it, nested in the test's own X server through its X11
// backend: its output is a window of that server, so xdotool there is the user's mouse and keyboard
// (through the compositor, to native Wayland and XWayland windows alike), and a picture of that
// server's screen is what the user sees. It starts XWayland for X programs. Each gets a Wayland
// socket name of its own in the runtime folder given (mode 0700, the program's own).
//
// mutter (GNOME) and kwin (KDE Plasma) run under a D-Bus session of their own; weston without one.
// The packaged kwin_wayland carries a file capability that a container may refuse to run
// ("Operation not permitted"): a plain copy of it, in the runtime folder, runs everywhere.
//
// Its output is the outer screen's size, at a scale of 1 or more: mutter's monitor scale, kwin's
// --scale with X programs left to scale themselves (the option kwin's display settings offer,
// which gives XWayland the output's real pixels; by default kwin shows X programs a screen of
// the output's size divided by the scale, and scales their pictures up).
//
// "x11" is the desktop without one: the programs run on the outer X server itself, under the
// window manager the test runs there, and nothing is started.

#include "core/WholeFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <csignal>

namespace GlintarTest {

class NestedCompositor {
public:
    // name: "mutter", "kwin" or "weston"; outerDisplay: the X server to nest in, output its
    // screen's pixels; runtime: a folder of mode 0700 for the sockets.
    NestedCompositor(QString name, QString outerDisplay, QString runtime, QSize output = {1920, 1080},
                     int scale = 1)
        : mName(std::move(name)), mOuter(std::move(outerDisplay)), mRuntime(std::move(runtime)),
          mOutput(output), mScale(scale)
    {
    }
    ~NestedCompositor() { stop(); }
    NestedCompositor(const NestedCompositor &) = delete;
    NestedCompositor &operator=(const NestedCompositor &) = delete;

    // The programs this compositor needs that are not installed (scripts/install-deps --test
    // installs them); empty when all are.
    [[nodiscard]] QString missing() const
    {
        if (!nested())
            return {};
        QStringList tools{binary(), QStringLiteral("Xwayland")};
        if (mName != QLatin1String("weston"))
            tools << QStringLiteral("dbus-run-session");
        QStringList absent;
        for (const QString &tool : tools)
            if (QStandardPaths::findExecutable(tool).isEmpty())
                absent << tool;
        return absent.join(QLatin1Char(' '));
    }

    // Starts it and waits (at most 30 s) until its Wayland socket and its XWayland display are
    // there; an error text, empty on success.
    [[nodiscard]] QString start()
    {
        if (!nested()) {
            mXDisplay = mOuter;
            return {};
        }
        mProcess.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LD_PRELOAD")); // the unit's testbed is the program's business
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), mOuter);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), mRuntime);
        env.insert(QStringLiteral("MUTTER_DEBUG_DUMMY_MODE_SPECS"),
                   QStringLiteral("%1x%2").arg(mOutput.width()).arg(mOutput.height()));
        env.insert(QStringLiteral("MUTTER_DEBUG_DUMMY_MONITOR_SCALES"), QString::number(mScale));
        if (mName == QLatin1String("kwin")) {
            const QString config = QDir(mRuntime).filePath(QStringLiteral("kwin-config"));
            const QByteArray kwinrc = "[Xwayland]\nScale=" + QByteArray::number(mScale) + '\n';
            if (!QDir().mkpath(config) ||
                !WholeFile::write(QDir(config).filePath(QStringLiteral("kwinrc")), kwinrc).ok)
                return QStringLiteral("could not write kwin's settings in %1").arg(config);
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        }
        mProcess.setProcessEnvironment(env);
        QString program = QStandardPaths::findExecutable(binary());
        if (mName == QLatin1String("kwin")) {
            const QString copy = QDir(mRuntime).filePath(QStringLiteral("kwin_wayland"));
            QFile::remove(copy);
            if (!QFile::copy(program, copy))
                return QStringLiteral("could not copy %1").arg(program);
            program = copy;
        }
        const QStringList arguments = argumentsFor(program);
        mProcess.start(arguments.first(), arguments.mid(1));
        if (!mProcess.waitForStarted(10000))
            return mProcess.errorString();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            mLog += mProcess.readAll();
            if (mProcess.state() == QProcess::NotRunning)
                return QStringLiteral("%1 ended: %2").arg(mName, QString::fromUtf8(mLog.right(2000)));
            if (QFile::exists(QDir(mRuntime).filePath(socket())) && !(mXDisplay = findXDisplay()).isEmpty())
                return {};
            QTest::qWait(100);
        }
        return QStringLiteral("%1 did not come up: %2").arg(mName, QString::fromUtf8(mLog.right(2000)));
    }

    void stop()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        // The compositor and the D-Bus daemon under dbus-run-session are told first: it does not
        // pass a signal on.
        for (const qint64 child : childrenOf(mProcess.processId()))
            ::kill(static_cast<pid_t>(child), SIGTERM);
        mProcess.terminate();
        if (!mProcess.waitForFinished(5000)) {
            mProcess.kill();
            mProcess.waitForFinished(2000);
        }
    }

    [[nodiscard]] const QString &name() const { return mName; }
    // Whether a compositor runs at all ("x11" is the outer server's own desktop).
    [[nodiscard]] bool nested() const { return mName != QLatin1String("x11"); }
    // The Wayland socket's name in the runtime folder.
    [[nodiscard]] QString socket() const { return QStringLiteral("glintar-") + mName; }
    // XWayland's display (":N") and the authority file its clients need (empty where none is).
    [[nodiscard]] const QString &xDisplay() const { return mXDisplay; }
    [[nodiscard]] QString xAuthority() const
    {
        const QStringList found =
            QDir(mRuntime).entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
        return found.isEmpty() ? QString() : QDir(mRuntime).filePath(found.first());
    }
    // The environment of a program in this session: Wayland and XWayland both there, as a desktop
    // session sets them; Qt picks its platform itself.
    [[nodiscard]] QProcessEnvironment session(QProcessEnvironment env) const
    {
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), mRuntime);
        env.insert(QStringLiteral("DISPLAY"), mXDisplay);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!nested()) {
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
            return env;
        }
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket());
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        if (const QString auth = xAuthority(); !auth.isEmpty())
            env.insert(QStringLiteral("XAUTHORITY"), auth);
        else
            env.remove(QStringLiteral("XAUTHORITY"));
        return env;
    }
    [[nodiscard]] QString log()
    {
        mLog += mProcess.readAll();
        return QString::fromUtf8(mLog);
    }

private:
    [[nodiscard]] QString binary() const
    {
        if (mName == QLatin1String("kwin"))
            return QStringLiteral("kwin_wayland");
        return mName;
    }

    [[nodiscard]] QStringList argumentsFor(const QString &program) const
    {
        const QString dbus = QStringLiteral("dbus-run-session");
        if (mName == QLatin1String("mutter"))
            return {dbus,
                    QStringLiteral("--"),
                    program,
                    QStringLiteral("--wayland"),
                    QStringLiteral("--nested"),
                    QStringLiteral("--wayland-display=") + socket()};
        if (mName == QLatin1String("kwin"))
            return {dbus,
                    QStringLiteral("--"),
                    program,
                    QStringLiteral("--x11-display"),
                    mOuter,
                    QStringLiteral("--xwayland"),
                    QStringLiteral("--socket"),
                    socket(),
                    QStringLiteral("--width"),
                    QString::number(mOutput.width() / mScale),
                    QStringLiteral("--height"),
                    QString::number(mOutput.height() / mScale),
                    QStringLiteral("--scale"),
                    QString::number(mScale),
                    QStringLiteral("--no-lockscreen")};
        return {program,
                QStringLiteral("--backend=x11-backend.so"),
                QStringLiteral("--use-pixman"),
                QStringLiteral("--xwayland"),
                QStringLiteral("--socket=") + socket(),
                QStringLiteral("--width=%1").arg(mOutput.width() / mScale),
                QStringLiteral("--height=%1").arg(mOutput.height() / mScale),
                QStringLiteral("--scale=%1").arg(mScale)};
    }

    // mutter and weston name their X display in their logs (weston starts XWayland when the first
    // X client comes), kwin on its Xwayland child's command line.
    [[nodiscard]] QString findXDisplay()
    {
        if (mName != QLatin1String("kwin")) {
            const QString pattern = mName == QLatin1String("mutter")
                                        ? QStringLiteral("Using public X11 display (:\\d+)")
                                        : QStringLiteral("xserver listening on display (:\\d+)");
            const auto m = QRegularExpression(pattern).match(QString::fromUtf8(mLog));
            return m.hasMatch() ? m.captured(1) : QString();
        }
        const QStringList entries =
            QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
            if (!cmdline.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> words = cmdline.readAll().split('\0');
            if (words.size() < 2 || !words[0].endsWith("Xwayland") || !words[1].startsWith(':'))
                continue;
            if (descendsFromUs(entry.toLongLong()))
                return QString::fromLatin1(words[1]);
        }
        return {};
    }

    [[nodiscard]] static qint64 parentOf(qint64 pid)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        const auto m = QRegularExpression(QStringLiteral("\nPPid:\\t(\\d+)\n"))
                           .match(QString::fromLatin1(status.readAll()));
        return m.hasMatch() ? m.captured(1).toLongLong() : 0;
    }

    [[nodiscard]] static QList<qint64> childrenOf(qint64 pid)
    {
        QList<qint64> found;
        const QStringList entries =
            QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &entry : entries)
            if (const qint64 child = entry.toLongLong(); child > 0 && parentOf(child) == pid)
                found << child;
        return found;
    }

    [[nodiscard]] bool descendsFromUs(qint64 pid) const
    {
        for (int depth = 0; depth < 4 && pid > 1; ++depth) {
            pid = parentOf(pid);
            if (pid == mProcess.processId())
                return true;
        }
        return false;
    }

    QString mName;
    QString mOuter;
    QString mRuntime;
    QSize mOutput;
    int mScale;
    QProcess mProcess;
    QByteArray mLog;
    QString mXDisplay;
};

} // namespace GlintarTest
