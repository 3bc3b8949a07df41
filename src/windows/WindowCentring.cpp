#include "windows/WindowCentring.h"

#include "core/gui/PrefManagerWindows.h"
#include "core/gui/WindowExtensions.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <stdexcept>

namespace WindowCentring {

QWidget *frontWindow(const QWidget *window)
{
    if (QWidget *active = QApplication::activeWindow(); active && active != window)
        return active;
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

} // namespace WindowCentring
