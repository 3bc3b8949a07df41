#include "framewick/FramewickMain.h"

#include "GlintarVersion.h"
#include "framewick/App.h"
#include "framewick/LoggingFramewickIPC.h"
#include "platform/overlay/QtInputState.h"

#include <QApplication>

void prepareFramewickPlatform()
{
    // Under X the overlay needs xcb's input shapes and stacking, whatever else is configured.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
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

    LoggingFramewickIPC noLink;
    QtInputState input;
    App app(FramewickEnvironment::forThisMachine(ipc ? ipc : &noLink, &input));
    app.Event_Open();
    if (started)
        started(app);
    return qtApp.exec();
}
