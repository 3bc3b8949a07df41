/*
 * Each public placement works in two passes: one at once, with whatever frame sizes can be had,
 * and one handed to PrefManager::WhenFramed to correct it. The centring over another window is
 * left to WindowExtensions::CentreOver, while the centring on a screen is computed here. Both
 * choose their reference window through frontWindow.
 */
#include "windows/WindowCentring.h"

#include "core/gui/PrefManagerWindows.h"
#include "core/gui/WindowExtensions.h"
#include "platform/window/LiveFrame.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <stdexcept>

namespace WindowCentring {

QWidget *frontWindow(const QWidget *window)
{
    if (QWidget *active = QApplication::activeWindow(); active && active != window)
        return active;
    // Also reached when window itself is the active one; the first visible QMainWindow in Qt's
    // list wins.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

void centreOver(QWidget *window, QWidget *parent)
{
    if (!window || !parent)
        throw std::invalid_argument("WindowCentring::centreOver: no window");
    WindowExtensions::CentreOver(window, parent);
    // The parent may be deleted before the second pass; the QPointer then reads null and the pass
    // is skipped.
    QPointer<QWidget> over = parent;
    PrefManager::WhenFramed(window, [window, over] {
        if (over)
            WindowExtensions::CentreOver(window, over);
    });
}

void centreOverFrontWindow(QWidget *window)
{
    if (QWidget *parent = frontWindow(window))
        centreOver(window, parent);
}

namespace {
// The window's outer rectangle centred in the screen's available area; frame is used while the
// window has none of its own yet. Placed by its content (see WindowExtensions::CentreOver).
void centreOnScreen(QWidget *window, const QMargins &guess)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QMargins frame = LiveFrame::margins(*window);
    // isNull means all four margins are 0, so a frameless window takes the guess too.
    if (frame.isNull())
        frame = guess;
    const QSize outer = window->size().grownBy(frame);
    const QRect area = screen->availableGeometry();
    const QPoint corner(area.left() + (area.width() - outer.width()) / 2,
                        area.top() + (area.height() - outer.height()) / 2);
    // setGeometry places the content, so the frame's left and top are added: a 279x86 window with
    // margins 1, 30, 1, 1 in a 1920x1040 area at 0,0 has its corner at 819,461 and its content at
    // 820,491.
    window->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window->size()));
}
} // namespace

void centreOnMainScreen(QWidget *window)
{
    if (!window)
        throw std::invalid_argument("WindowCentring::centreOnMainScreen: no window");
    const QWidget *front = frontWindow(window);
    const QMargins guess = front ? LiveFrame::margins(*front) : QMargins();
    centreOnScreen(window, guess);
    PrefManager::WhenFramed(window, [window, guess] { centreOnScreen(window, guess); });
}

} // namespace WindowCentring
