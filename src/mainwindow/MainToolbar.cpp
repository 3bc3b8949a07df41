/*
 * Builds a fixed toolbar with captions under its icons from one table, and finds its items by
 * name. The constructor turns each table row into a QAction: a plain one for a button, a widget
 * wrapped in a QWidgetAction for a space. The object name given to each action is the key by which
 * item() and the main window find it and tell which one was clicked.
 */
#include "mainwindow/MainToolbar.h"
#include "device/UnitItems.h"

#include "mainwindow/Pictures.h"

#include <QPainter>
#include <QWidget>
#include <QWidgetAction>

namespace {
enum class Kind { Push, FixedSpace, FlexibleSpace };
// Width of the fixed space between the rebuild button and the unit buttons.
constexpr int kFixedSpaceWidth = 16;
} // namespace

MainToolbar::MainToolbar(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("myToolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));
    setContextMenuPolicy(Qt::PreventContextMenu);

    const struct {
        const char *name;
        const char *caption;
        bool enabled;
        Kind kind;
        const char *icon;
    } items[] = {
        {"RebuildList", "Rebuild List", true, Kind::Push, "Toolbar_Icon_Refresh"},
        {"SpacerTB1", "Untitled", true, Kind::FixedSpace, nullptr},
        {UnitItems::kSaveSettings.data(), "Save GL Settings", false, Kind::Push, "Toolbar_Icon_GLSave"},
        {UnitItems::kLoadSettings.data(), "Load GL Settings", false, Kind::Push, "Toolbar_Icon_GLLoad"},
        {"FlexSpaceToolItem1", "Untitled", true, Kind::FlexibleSpace, nullptr},
        {UnitItems::kScreenSelect.data(), "Framewick", false, Kind::Push, "Toolbar_Icon_Framewick"},
        {UnitItems::kInfo.data(), "GL Info", false, Kind::Push, "Toolbar_Icon_Info"},
    };
    for (const auto &i : items) {
        QAction *action = nullptr;
        // The toolbar is the parent of both sorts of action, so they are deleted with it.
        if (i.kind == Kind::Push) {
            action = new QAction(this);
        } else {
            auto *space = new QWidget(this);
            if (i.kind == Kind::FixedSpace) {
                space->setFixedWidth(kFixedSpaceWidth);
            } else {
                // The expanding width takes up whatever room is left, which pushes the items after
                // this space to the right end.
                space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            }
            auto *holder = new QWidgetAction(this);
            holder->setDefaultWidget(space);
            action = holder;
        }
        action->setObjectName(QString::fromLatin1(i.name));
        action->setText(QString::fromLatin1(i.caption));
        action->setEnabled(i.enabled);
        action->setToolTip(QString());
        if (i.icon)
            action->setIcon(Pictures::icon(QString::fromLatin1(i.icon)));
        addAction(action);
        if (i.kind == Kind::Push) {
            // No help tag: the caption under the icon says it all.
            if (QWidget *button = widgetForAction(action))
                button->setToolTip(QString());
        }
    }
}

// Walks the actions in toolbar order and stops at the first match. The spaces carry names as well,
// so they can be found too.
QAction *MainToolbar::item(const QString &name) const
{
    for (QAction *a : actions()) {
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    }
    return nullptr;
}

void MainToolbar::paintEvent(QPaintEvent *)
{
    // The base class is not called, so the style draws no frame. The buttons are child widgets and
    // paint themselves over this fill.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
}
