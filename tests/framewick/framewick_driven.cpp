// The real Framewick program with a test driver in place of its link to Glintar Control: the
// driver reads one command per line from standard input and calls the application as the
// receiver will, and prints every frame Framewick sends ("sent <HEX>"). With --clicker it is
// instead a plain window that prints each press it gets ("clicked <x> <y>"), the window beneath
// the overlay in the real-window tests.
//
// Commands: report <left> <right> <top> <bottom> <aspect> <videoWidth> <videoHeight> <reg0> <reg1>
//           settings <RRGGBB> <screen> | quit | lost | state | shot <png path>

#include "core/WholeFile.h"
#include "framewick/App.h"
#include "framewick/Framewick.h"
#include "framewick/FramewickIPC.h"
#include "framewick/FramewickMain.h"
#include "framewick/OutputControlWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <cstring>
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
    void attach(App &) override {} // the driver feeds App itself, from standard input
    void Init() override { say(QStringLiteral("ipc init")); }
    void InitHTTP(int port) override { say(QStringLiteral("http init %1").arg(port)); }
    bool hasTalker() const override { return true; }

protected:
    void writeFrame(const QByteArray &frame) override
    {
        say(QStringLiteral("sent ") + QString::fromLatin1(frame.toHex().toUpper()));
    }
};

class StdinDriver : public QObject {
public:
    explicit StdinDriver(App &app) : mApp(app), mNotifier(STDIN_FILENO, QSocketNotifier::Read)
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
            run(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        }
    }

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
            const QWidget *control = mApp.outputControlWin.get();
            say(QStringLiteral("control content %1,%2 outer %3,%4")
                    .arg(control->geometry().x())
                    .arg(control->geometry().y())
                    .arg(control->frameGeometry().x())
                    .arg(control->frameGeometry().y()));
            // "active": whether Framewick is the active application, which it leaves some time
            // after another program's window took the focus, replacing a shown frame as it does;
            // "window": the frame's X window, 0 before it is made.
            say(QStringLiteral(
                    "state crop %1 %2 %3 %4 aspect %5 frame %6 status %7 ignore %8 active %9 window 0x%10")
                    .arg(mApp.selection.cropLeft)
                    .arg(mApp.selection.cropRight)
                    .arg(mApp.selection.cropTop)
                    .arg(mApp.selection.cropBottom)
                    .arg(mApp.selection.aspect)
                    .arg(f ? (f->Visible() ? QStringLiteral("shown") : QStringLiteral("hidden"))
                           : QStringLiteral("none"))
                    .arg(f ? f->status : -1)
                    .arg(f && f->IgnoreMouseClicks() ? 1 : 0)
                    .arg(QGuiApplication::applicationState() == Qt::ApplicationActive ? 1 : 0)
                    .arg(f ? static_cast<qulonglong>(f->internalWinId()) : 0, 0, 16));
        } else if (w[0] == QLatin1String("shot") && w.size() == 2) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(&buffer, "PNG") &&
                            WholeFile::write(w[1], png).ok;
            say(QStringLiteral("shot %1").arg(ok ? QStringLiteral("saved") : QStringLiteral("failed")));
        } else {
            say(QStringLiteral("unknown command: ") + w.join(QLatin1Char(' ')));
        }
    }

    App &mApp;
    QSocketNotifier mNotifier;
    QByteArray mPending;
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

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--clicker") == 0)
        return runClicker(argc, argv);
    PrintingIPC ipc;
    std::unique_ptr<StdinDriver> driver;
    const int code = runFramewick(argc, argv, &ipc, [&driver](App &app) {
        driver = std::make_unique<StdinDriver>(app);
        say(QStringLiteral("started"));
    });
    say(QStringLiteral("exit %1").arg(code));
    return code;
}
