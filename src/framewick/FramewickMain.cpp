#include "framewick/FramewickMain.h"

#include "GlintarVersion.h"
#include "core/PrefManager.h"
#include "core/VorloCore.h"
#include "framewick/App.h"
#include "framewick/LoggingFramewickIPC.h"
#include "platform/crash/TerminationSignal.h"
#include "platform/folders/UserFolders.h"
#include "platform/overlay/QtInputState.h"

#include <QApplication>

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
    // Crop edges are screen pixels: one overlay pixel must be one screen pixel. Turning the
    // platform's scale off leaves the factors a user or a desktop session sets (a KDE session under
    // X sets them for every program): they would scale the frame all the same.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
}

int runFramewick(int argc, char *argv[], FramewickIPC *ipc, const std::function<void(App &)> &started)
{
    prepareFramewickPlatform();
    UserFolders::pointQtSettingsAtConfigHome();
    // What the choice passed over is Glintar Control's to log, with the lock it takes there.
    static_cast<void>(UserFolders::pointQtAtRuntimeFolder());
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Framewick"));
    QApplication::setApplicationVersion(QString::fromLatin1(GlintarVersion::kLongVersion));
    // The control window is the only ordinary window; the program ends through App::Quit.
    QApplication::setQuitOnLastWindowClosed(false);

    LoggingFramewickIPC noLink;
    QtInputState input;
    App app(FramewickEnvironment::forThisMachine(ipc ? ipc : &noLink, &input));
    app.Event_Open();
    // What waits for the disk is written before SIGTERM ends the program (Glintar Control's way
    // of ending a Framewick that does not quit when asked).
    if (!TerminationSignal::endThroughTheEventLoop([] { PrefManager::WritePending(); }))
        VorloCore::Log(
            VorloCore::kError,
            QStringLiteral(
                "SIGTERM could not be hooked: it ends the program before its preferences are written."));
    if (started)
        started(app);
    return qtApp.exec();
}

} // namespace fw
