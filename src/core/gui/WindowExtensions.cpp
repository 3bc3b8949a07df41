#include "core/gui/WindowExtensions.h"

#include "core/ScreenGeometry.h"
#include "core/gui/VorloCoreGUI.h"
#include "core/gui/WidgetPlacement.h"
#include "platform/window/LiveFrame.h"

#include <QWidget>
#include <stdexcept>

namespace WindowExtensions {

namespace {
const QWidget *checked(const QWidget *window)
{
    if (!window)
        throw std::invalid_argument("WindowExtensions: no window");
    return window;
}

// For reading only: the placement's getters never change the widget.
WidgetPlacement reader(const QWidget *window)
{
    return WidgetPlacement(const_cast<QWidget *>(checked(window)));
}
} // namespace

void GetWindowRect(const QWidget *window, int &left, int &top, int &right, int &bottom)
{
    // The live frame, not frameGeometry(), which may be from before the window manager
    // published the frame.
    const QRect outer = LiveFrame::outerRect(*checked(window));
    left = outer.left();
    top = outer.top();
    right = outer.left() + outer.width();
    bottom = outer.top() + outer.height();
}

int FindBestScreen(const QWidget *window)
{
    return ScreenGeometry::FindBestScreen(checked(window)->geometry(), VorloCoreGUI::currentScreens());
}

int TrueLeft(const QWidget *window)
{
    return reader(window).trueLeft();
}
int TrueTop(const QWidget *window)
{
    return reader(window).trueTop();
}
int TrueWidth(const QWidget *window)
{
    return reader(window).trueWidth();
}
int TrueHeight(const QWidget *window)
{
    return reader(window).trueHeight();
}

void SetTrueLeft(QWidget *window, int value)
{
    WidgetPlacement(window).setTrueLeft(value);
}
void SetTrueTop(QWidget *window, int value)
{
    WidgetPlacement(window).setTrueTop(value);
}
void SetTrueWidth(QWidget *window, int value)
{
    WidgetPlacement(window).setTrueWidth(value);
}
void SetTrueHeight(QWidget *window, int value)
{
    WidgetPlacement(window).setTrueHeight(value);
}

} // namespace WindowExtensions
