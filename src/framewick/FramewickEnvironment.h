#pragma once
// What Framewick's application object is handed at start-up: the link to Glintar Control, the
// pointer and keyboard, the screens, the clock of the control window's hold timer and how the
// program ends. forThisMachine() gives the real ones; tests replace any of them. Pointers are not
// owned and must outlive the application object.

#include "core/ScreenInfo.h"

#include <QList>
#include <functional>
#include <memory>

class InputState;

namespace fw {

class FramewickIPC;
class TimerEngine;

struct FramewickEnvironment {
    FramewickIPC *ipc = nullptr;
    InputState *input = nullptr;
    // The screens, primary first, as Glintar Control numbers them.
    std::function<QList<ScreenInfo>()> screens;
    std::function<std::unique_ptr<TimerEngine>()> makeTimer;
    // Ends the program with this exit code once control returns to the event loop.
    std::function<void(int)> quit;
    // The preferences file's name.
    QString prefsName;
    // Where the screens' pixels come from: the display's own, or an X display that a Wayland
    // compositor serves (XWayland), which may scale X programs: its screens are then not the
    // outputs' pixels, and nothing an X program can ask tells it so.
    enum class ScreenPixels { Own, ThroughXWayland };
    ScreenPixels screenPixels = ScreenPixels::Own;

    // The live screens, a real timer and QCoreApplication::exit; ipc and input stay to be given.
    static FramewickEnvironment forThisMachine(FramewickIPC *ipc, InputState *input);
};

} // namespace fw
