#include "framewick/FramewickMain.h"

#include "GlintarVersion.h"
#include "framewick/App.h"
#include "framewick/Framewick.h"
#include "framewick/LoggingFramewickIPC.h"
#include "platform/overlay/QtInputState.h"

#include <QApplication>
#include <QThread>

#include <memory>

namespace fw {

QByteArray framewickPlatform(const QByteArray &configured, const QByteArray &display)
{
    // A platform without a screen of its own (the test suite's offscreen) is a choice to keep off
    // every display, the user's included.
    const QByteArray name = configured.split(':').first().trimmed().toLower();
    if (name == "offscreen" || name == "minimal")
        return configured;
    // Under X the overlay needs xcb's input shapes and stacking, also in a Wayland session.
    if (!display.isEmpty())
        return QByteArrayLiteral("xcb");
    return configured;
}

void prepareFramewickPlatform()
{
    const QByteArray configured = qgetenv("QT_QPA_PLATFORM");
    const QByteArray platform = framewickPlatform(configured, qgetenv("DISPLAY"));
    if (platform != configured)
        qputenv("QT_QPA_PLATFORM", platform);
    // Crop edges are screen pixels: one overlay pixel must be one screen pixel.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

int runFramewick(int argc, char *argv[], FramewickIPC *ipc, const std::function<void(App &)> &started)
{
    prepareFramewickPlatform();
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Framewick"));
    QApplication::setApplicationVersion(QString::fromLatin1(GlintarVersion::kLongVersion));
    // The control window is the only ordinary window; the program ends through App::Quit.
    QApplication::setQuitOnLastWindowClosed(false);

    // The frame's resolution warning is measured before the first frame is drawn, and the first
    // measurement reads the font database. A thread of its own reads it meanwhile: the start-up
    // here, and the event loop's first steps (the accessibility bridge waits on the session bus),
    // leave the processor to it, and the frame's drawing then finds the database read. Only where
    // the platform draws text on other threads (xcb); elsewhere the first measurement reads it.
    std::unique_ptr<QThread> fonts;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        fonts.reset(QThread::create(&Framewick::loadWarningFont));
        fonts->start();
    }

    LoggingFramewickIPC noLink;
    QtInputState input;
    App app(FramewickEnvironment::forThisMachine(ipc ? ipc : &noLink, &input));
    app.Event_Open();
    if (started)
        started(app);
    const int code = qtApp.exec();
    if (fonts)
        fonts->wait();
    return code;
}

} // namespace fw
