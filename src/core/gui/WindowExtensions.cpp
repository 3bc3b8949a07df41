#include "core/gui/WindowExtensions.h"

#include "core/ScreenGeometry.h"
#include "core/gui/VorloCoreGUI.h"
#include "core/gui/WidgetPlacement.h"
#include "platform/window/LiveFrame.h"

#include <QScreen>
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

void CentreOver(QWidget *window, const QWidget *parent)
{
    const QRect over = LiveFrame::outerRect(*checked(parent));
    QMargins frame = LiveFrame::margins(*checked(window));
    if (frame.isNull())
        frame = LiveFrame::margins(*parent); // the same manager frames both
    const QSize outer = window->size().grownBy(frame);
    QRect target(QPoint(over.left() + (over.width() - outer.width()) / 2,
                        over.top() + (over.height() - outer.height()) / 2),
                 outer);
    // Where the parent lies near an edge, the title bar stays on its screen.
    if (const QScreen *screen = parent->screen()) {
        const QRect area = screen->availableGeometry();
        if (target.right() > area.right())
            target.moveRight(area.right());
        if (target.bottom() > area.bottom())
            target.moveBottom(area.bottom());
        if (target.left() < area.left())
            target.moveLeft(area.left());
        if (target.top() < area.top())
            target.moveTop(area.top());
    }
    // Placed by its content: move() would take the point for the frame's corner only once Qt has
    // seen the frame, and a frame that arrived without a move or resize goes unseen.
    window->setGeometry(QRect(target.topLeft() + QPoint(frame.left(), frame.top()), window->size()));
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
