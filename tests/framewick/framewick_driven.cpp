// The real Framewick program with a test driver in place of its link to Glintar Control: the
// driver reads one command per line from standard input and calls the application as the
// receiver will, and prints every frame Framewick sends ("sent <HEX>"). The real control page
// listens on a port the system chooses ("http port <n>"). With --clicker it is
// instead a plain window that prints each press it gets ("clicked <x> <y>"), the window beneath
// the overlay in the real-window tests. With --watch X Y WIDTH HEIGHT RRGGBB it is a watcher of
// that rectangle of the screen, where RRGGBB shows without the band (see Watcher).
//
// Whenever Framewick becomes or stops being the active application while its frame is shown, the
// driver prints "replaced <ms>": the time from that change until the frame is a new one, painted,
// and the old one is gone.
//
// Commands: report <left> <right> <top> <bottom> <aspect> <videoWidth> <videoHeight> <reg0> <reg1>
//           settings <RRGGBB> <screen> | quit | lost | state | shot <png path>
//           settle | reference | expect <png path>
//
// "settle" answers "settled" once the screen shows everything asked of the X server before it: a
// small probe window is mapped above all others, in a colour of its own each time, and the screen
// has settled when it shows the probe (the X server handles the driver's requests in order, and a
// compositor repaints in the order it hears of them). "reference" settles, redraws the frame whole
// (hidden, drawn whole, shown again), settles again and keeps that picture of the screen.
// "expect" then waits up to 5 s, without a probe, for the screen to show the reference again (the
// probe's corner aside) and answers "expect same" or "expect differ <pixels>", saving the screen
// at the path given and the reference with "-reference" before its ".png".

#include "core/WholeFile.h"
#include "framewick/App.h"
#include "framewick/Framewick.h"
#include "framewick/FramewickIPC.h"
#include "framewick/FramewickMain.h"
#include "framewick/OutputControlWindow.h"
#include "framewick/http/AppOculetPageHost.h"
#include "framewick/http/HTTP.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unistd.h>

using namespace fw;

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class PrintingIPC : public FramewickIPC {
public:
    // The driver feeds App itself, from standard input; the control page works on it.
    void attach(App &app) override { mApp = &app; }
    void Init() override { say(QStringLiteral("ipc init")); }
    void InitHTTP(int port) override
    {
        say(QStringLiteral("http init %1").arg(port));
        mPageHost = std::make_unique<AppOculetPageHost>(*mApp);
        mHttp = std::make_unique<HTTP>(*mPageHost, quint16(0));
        mHttp->Init();
        say(QStringLiteral("http port %1").arg(mHttp->server.listeningPort()));
    }
    bool hasTalker() const override { return true; }

protected:
    void writeFrame(const QByteArray &frame) override
    {
        say(QStringLiteral("sent ") + QString::fromLatin1(frame.toHex().toUpper()));
    }

private:
    App *mApp = nullptr;
    std::unique_ptr<AppOculetPageHost> mPageHost;
    std::unique_ptr<HTTP> mHttp;
};

// The probe of "settle": a small window above all others, never focused and never clicked, in a
// new colour each time it is shown; settled() calls back with the first picture of the whole
// screen that shows it, or a null picture after 10 s.
class ScreenProbe {
public:
    ScreenProbe()
    {
        mWindow.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
                               Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint);
        mWindow.setAttribute(Qt::WA_ShowWithoutActivating);
        mWindow.setAutoFillBackground(true);
        mWindow.setGeometry(kPlace);
        mPoll.setInterval(10);
        QObject::connect(&mPoll, &QTimer::timeout, [this] { poll(); });
    }

    void settled(std::function<void(const QImage &)> done)
    {
        // Paint what is waiting to be painted first: it must reach the X server before the probe.
        QCoreApplication::sendPostedEvents();
        mDone = std::move(done);
        mWindow.hide();
        mColor = qRgb(0x11, 0x77, (qBlue(mColor) + 37) % 256);
        QPalette palette = mWindow.palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(mColor));
        mWindow.setPalette(palette);
        mWindow.show();
        mWindow.raise();
        mSince.start();
        mPoll.start();
    }

    // Whether the probe covers this pixel of the screen, in either picture.
    static bool covers(int x, int y) { return kPlace.contains(x, y); }

private:
    static constexpr QRect kPlace{0, 0, 6, 6};

    void poll()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QPoint spot = kPlace.center();
        const bool shown = screen->grabWindow(0, spot.x(), spot.y(), 1, 1).toImage().pixel(0, 0) == mColor;
        if (!shown && mSince.elapsed() < 10000)
            return;
        mPoll.stop();
        // Taken before the probe goes: the screen cannot fall behind what it showed with it.
        const QImage picture = shown ? screen->grabWindow(0).toImage() : QImage();
        mWindow.hide();
        std::exchange(mDone, nullptr)(picture);
    }

    QWidget mWindow;
    QRgb mColor = qRgb(0x11, 0x77, 0);
    QTimer mPoll;
    QElapsedTimer mSince;
    std::function<void(const QImage &)> mDone;
};

// Calls back with each line of standard input, split into words.
class StdinLines : public QObject {
public:
    explicit StdinLines(std::function<void(const QStringList &)> run)
        : mRun(std::move(run)), mNotifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&mNotifier, &QSocketNotifier::activated, this, [this] { readSome(); });
    }

private:
    void readSome()
    {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            mNotifier.setEnabled(false);
            return;
        }
        mPending.append(buffer, static_cast<int>(n));
        int end;
        while ((end = mPending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(mPending.left(end)).trimmed();
            mPending.remove(0, end + 1);
            mRun(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        }
    }

    std::function<void(const QStringList &)> mRun;
    QSocketNotifier mNotifier;
    QByteArray mPending;
};

// Times each replacement of a shown frame: from the application's change of state (seen before
// the application acts on it) until the frame is another one that has painted and the old one is
// gone.
class ReplacementTimer : public QObject {
public:
    explicit ReplacementTimer(App &app) : mApp(app)
    {
        qApp->installEventFilter(this);
        mPoll.setInterval(1);
        mPoll.setTimerType(Qt::PreciseTimer);
        connect(&mPoll, &QTimer::timeout, this, [this] { poll(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationStateChange && !mPoll.isActive() &&
            mApp.myFramewick && mApp.myFramewick->Visible()) {
            mOld = mApp.myFramewick.get();
            mNew = nullptr;
            mSince.start();
            mPoll.start();
        }
        return false;
    }

private:
    void poll()
    {
        Framewick *now = mApp.myFramewick.get();
        if (now && now != mNew && now != mOld.data())
            mNew = now;
        // onScreen: the new frame's windows have painted and handed their paints over.
        if (mOld || !mNew || mNew != now || !now->onScreen()) {
            if (mSince.elapsed() > 20000) {
                mPoll.stop();
                say(QStringLiteral("replacement unfinished"));
            }
            return;
        }
        mPoll.stop();
        say(QStringLiteral("replaced %1").arg(mSince.elapsed()));
    }

    App &mApp;
    // Held as QObject: events reach a frame while it is destroyed, when it is no longer one.
    QPointer<QObject> mOld;
    QPointer<QObject> mNew;
    QElapsedTimer mSince;
    QTimer mPoll;
};

// --watch: polls one rectangle of the screen, at most 2 ms apart when the machine allows it.
// "begin" keeps what the rectangle shows now (the band) and answers "watching"; "end" goes on for
// 500 ms more and answers "missing <ms> polls <n> longest gap <ms>": how long the polls saw the
// band missing (from each poll that saw it missing to the next that did not). A pixel shows the
// band while it is nearer to what it showed at "begin" than to the colour beneath the band (two
// bands over each other, as a compositor may show them for a moment, still show the band).
class Watcher : public QObject {
public:
    Watcher(const QRect &rect, QRgb beneath)
        : mRect(rect), mBeneath(beneath), mLines([this](const QStringList &w) { run(w); })
    {
        mPoll.setInterval(0);
        connect(&mPoll, &QTimer::timeout, this, [this] { poll(); });
    }

private:
    QImage grab() const
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, mRect.x(), mRect.y(), mRect.width(), mRect.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    static int distance(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }

    bool shows(const QImage &now) const
    {
        if (now.size() != mReference.size())
            return false;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x) {
                const QRgb p = now.pixel(x, y);
                if (distance(p, mReference.pixel(x, y)) >= distance(p, mBeneath))
                    return false;
            }
        return true;
    }

    void run(const QStringList &w)
    {
        if (w.value(0) == QLatin1String("begin")) {
            mReference = grab();
            mClock.start();
            mMissing = mPolls = mLongestGap = 0;
            mLastPoll = -1;
            mMissingSince = -1;
            mEndAt = -1;
            mPoll.start();
            say(QStringLiteral("watching"));
        } else if (w.value(0) == QLatin1String("end")) {
            mEndAt = mClock.nsecsElapsed() + 500'000'000;
        }
    }

    void poll()
    {
        const qint64 now = mClock.nsecsElapsed();
        const bool missing = !shows(grab());
        ++mPolls;
        if (mLastPoll >= 0)
            mLongestGap = std::max(mLongestGap, now - mLastPoll);
        mLastPoll = now;
        if (missing && mMissingSince < 0)
            mMissingSince = now;
        if (!missing && mMissingSince >= 0) {
            mMissing += now - std::exchange(mMissingSince, -1);
        }
        if (mEndAt >= 0 && now >= mEndAt) {
            if (mMissingSince >= 0)
                mMissing += now - std::exchange(mMissingSince, -1);
            mPoll.stop();
            say(QStringLiteral("missing %1 polls %2 longest gap %3")
                    .arg(mMissing / 1'000'000)
                    .arg(mPolls)
                    .arg(mLongestGap / 1'000'000));
            return;
        }
        const qint64 left = now + 1'000'000 - mClock.nsecsElapsed();
        if (left > 0)
            ::usleep(static_cast<useconds_t>(left / 1000));
    }

    QRect mRect;
    QRgb mBeneath;
    StdinLines mLines;
    QTimer mPoll;
    QImage mReference;
    QElapsedTimer mClock;
    qint64 mMissing = 0, mPolls = 0, mLongestGap = 0, mLastPoll = -1, mMissingSince = -1, mEndAt = -1;
};

class StdinDriver : public QObject {
public:
    explicit StdinDriver(App &app) : mApp(app), mLines([this](const QStringList &w) { run(w); }), mTimer(app)
    {
    }

private:
    void run(const QStringList &w)
    {
        if (w.isEmpty())
            return;
        if (w[0] == QLatin1String("report") && w.size() == 10) {
            SelectionReport r{w[1].toLongLong(),
                              w[2].toLongLong(),
                              w[3].toLongLong(),
                              w[4].toLongLong(),
                              w[5].toLongLong(),
                              w[6].toLongLong(),
                              w[7].toLongLong(),
                              static_cast<quint8>(w[8].toUInt()),
                              static_cast<quint8>(w[9].toUInt())};
            mApp.ReceiveSelectionReport(r);
        } else if (w[0] == QLatin1String("settings") && w.size() == 3) {
            mApp.ReceiveSettingsFrame(QColor::fromRgb(w[1].toUInt(nullptr, 16)), w[2].toInt());
        } else if (w[0] == QLatin1String("quit")) {
            mApp.ReceiveQuit();
        } else if (w[0] == QLatin1String("lost")) {
            mApp.ReceiveConnectionLost();
        } else if (w[0] == QLatin1String("state")) {
            const Framewick *f = mApp.myFramewick.get();
            const QWidget *control = &mApp.controlWindow();
            say(QStringLiteral("control content %1,%2 outer %3,%4")
                    .arg(control->geometry().x())
                    .arg(control->geometry().y())
                    .arg(control->frameGeometry().x())
                    .arg(control->frameGeometry().y()));
            // "active": whether Framewick is the active application, which it leaves some time
            // after another program's window took the focus, replacing a shown frame as it does;
            // "mapped": how many X windows of the frame are mapped; "window": the first of them, 0
            // when none is.
            const std::vector<QWidget *> windows = f ? f->windows() : std::vector<QWidget *>{};
            const auto isMapped = [](QWidget *window) { return window->isVisible(); };
            const int mapped = static_cast<int>(std::count_if(windows.begin(), windows.end(), isMapped));
            const auto first = std::find_if(windows.begin(), windows.end(), isMapped);
            say(QStringLiteral("state crop %1 %2 %3 %4 aspect %5 frame %6 status %7 ignore %8 active %9 "
                               "mapped %10 window 0x%11")
                    .arg(mApp.selection().cropLeft)
                    .arg(mApp.selection().cropRight)
                    .arg(mApp.selection().cropTop)
                    .arg(mApp.selection().cropBottom)
                    .arg(mApp.selection().aspect)
                    .arg(f ? (f->Visible() ? QStringLiteral("shown") : QStringLiteral("hidden"))
                           : QStringLiteral("none"))
                    .arg(f ? f->status : -1)
                    .arg(f && f->IgnoreMouseClicks() ? 1 : 0)
                    .arg(QGuiApplication::applicationState() == Qt::ApplicationActive ? 1 : 0)
                    .arg(mapped)
                    .arg(first != windows.end() ? static_cast<qulonglong>((*first)->internalWinId()) : 0, 0,
                         16));
        } else if (w[0] == QLatin1String("shot") && w.size() == 2) {
            const bool ok = savePicture(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), w[1]);
            say(QStringLiteral("shot %1").arg(ok ? QStringLiteral("saved") : QStringLiteral("failed")));
        } else if (w[0] == QLatin1String("settle")) {
            mProbe.settled([](const QImage &screen) {
                say(screen.isNull() ? QStringLiteral("settle failed") : QStringLiteral("settled"));
            });
        } else if (w[0] == QLatin1String("reference")) {
            takeReference();
        } else if (w[0] == QLatin1String("expect") && w.size() == 2) {
            mExpectSince.start();
            mExpectPath = w[1];
            expect();
        } else {
            say(QStringLiteral("unknown command: ") + w.join(QLatin1Char(' ')));
        }
    }

    void takeReference()
    {
        mProbe.settled([this](const QImage &screen) {
            Framewick *f = mApp.myFramewick.get();
            if (screen.isNull() || !f) {
                say(QStringLiteral("reference failed: ") +
                    (f ? QStringLiteral("the probe never showed") : QStringLiteral("no frame")));
                return;
            }
            f->Hide();
            f->DrawFrameWhole();
            f->UpdateShow();
            mProbe.settled([this](const QImage &redrawn) {
                mReference = redrawn;
                say(redrawn.isNull() ? QStringLiteral("reference failed: the probe never showed")
                                     : QStringLiteral("reference taken"));
            });
        });
    }

    // Grabs the screen every 20 ms until it shows the reference or 5 s have passed.
    void expect()
    {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const qint64 differ = differing(screen, mReference);
        if (differ == 0) {
            say(QStringLiteral("expect same"));
            return;
        }
        if (mExpectSince.elapsed() < 5000) {
            QTimer::singleShot(20, [this] { expect(); });
            return;
        }
        QString reference = mExpectPath;
        reference.replace(QStringLiteral(".png"), QStringLiteral("-reference.png"));
        if (!savePicture(screen, mExpectPath) || !savePicture(mReference, reference))
            say(QStringLiteral("could not save ") + mExpectPath);
        say(QStringLiteral("expect differ %1").arg(differ));
    }

    // The pixels whose colours differ, the probe's corner aside; all of them when the sizes differ.
    static qint64 differing(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size() || a.format() != b.format())
            return std::max<qint64>(1, qint64(a.width()) * a.height());
        qint64 differ = 0;
        for (int y = 0; y < a.height(); ++y) {
            const QRgb *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const QRgb *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x)
                differ += (lineA[x] & 0xFFFFFF) != (lineB[x] & 0xFFFFFF) && !ScreenProbe::covers(x, y);
        }
        return differ;
    }

    static bool savePicture(const QImage &picture, const QString &path)
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        return picture.save(&buffer, "PNG") && WholeFile::write(path, png).ok;
    }

    App &mApp;
    StdinLines mLines;
    ReplacementTimer mTimer;
    ScreenProbe mProbe;
    QImage mReference;
    QElapsedTimer mExpectSince;
    QString mExpectPath;
};

class Clicker : public QWidget {
protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint p = event->globalPosition().toPoint();
        say(QStringLiteral("clicked %1 %2").arg(p.x()).arg(p.y()));
    }
    void paintEvent(QPaintEvent *) override {}
};

int runClicker(int argc, char *argv[])
{
    prepareFramewickPlatform();
    QApplication app(argc, argv);
    Clicker window;
    window.setWindowTitle(QStringLiteral("Clicker"));
    QPalette p = window.palette();
    p.setColor(QPalette::Window, QColor(0x30, 0x50, 0x70));
    window.setPalette(p);
    window.setAutoFillBackground(true);
    window.setGeometry(0, 0, 1600, 1000);
    window.show();
    say(QStringLiteral("clicker ready"));
    return app.exec();
}

int runWatcher(int argc, char *argv[])
{
    prepareFramewickPlatform();
    QGuiApplication app(argc, argv);
    Watcher watcher(QRect(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])),
                    static_cast<QRgb>(std::strtoul(argv[6], nullptr, 16)));
    say(QStringLiteral("watcher ready"));
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--clicker") == 0)
        return runClicker(argc, argv);
    if (argc == 7 && std::strcmp(argv[1], "--watch") == 0)
        return runWatcher(argc, argv);
    PrintingIPC ipc;
    std::unique_ptr<StdinDriver> driver;
    const int code = runFramewick(argc, argv, &ipc, [&driver](App &app) {
        driver = std::make_unique<StdinDriver>(app);
        say(QStringLiteral("started"));
    });
    say(QStringLiteral("exit %1").arg(code));
    return code;
}
