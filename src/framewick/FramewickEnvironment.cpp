/*
 * Fills the start-up record with callbacks that ask the platform at each call, so nothing about
 * the screens is stored here.
 */
#include "framewick/FramewickEnvironment.h"

#include "core/gui/VorloCoreGUI.h"
#include "framewick/QtTimerEngine.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace fw {

FramewickEnvironment FramewickEnvironment::forThisMachine(FramewickIPC *ipc, InputState *input)
{
    FramewickEnvironment env;
    env.ipc = ipc;
    env.input = input;
    env.screens = [] { return VorloCoreGUI::currentScreens(); };
    env.makeTimer = [] { return std::make_unique<QtTimerEngine>(); };
    env.quit = [](int code) { QCoreApplication::exit(code); };
    env.prefsName = QStringLiteral("com.vorlo.framewick");
    // Both must hold: the xcb plug-in together with a non-empty WAYLAND_DISPLAY. Otherwise
    // screenPixels keeps its default, Own.
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        env.screenPixels = ScreenPixels::ThroughXWayland;
    return env;
}

} // namespace fw
