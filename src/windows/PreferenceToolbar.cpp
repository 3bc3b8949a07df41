/*
 * Fills a fixed toolbar with two checkable actions, each with an icon in two resolutions. The
 * actions are not grouped, so Qt does not make them exclusive; the preferences window does that
 * when it switches pages, finding each action by its object name.
 */
#include "windows/PreferenceToolbar.h"

#include <QAction>
#include <QDir>
#include <QIcon>
#include <QPixmap>

namespace {

QIcon twoResolutions(const QString &folder, const QString &name)
{
    // A missing picture is left out, so the icon works with either one and is empty with neither.
    // At a ratio of 2, a 64-pixel picture stands for 32 logical units, the toolbar's icon size.
    QIcon icon;
    const QDir dir(folder);
    const QPixmap normal(dir.filePath(name + QStringLiteral(".png")));
    QPixmap doubleRes(dir.filePath(name + QStringLiteral("@2x.png")));
    if (!normal.isNull())
        icon.addPixmap(normal);
    if (!doubleRes.isNull()) {
        doubleRes.setDevicePixelRatio(2.0);
        icon.addPixmap(doubleRes);
    }
    return icon;
}

QAction *toggle(QToolBar *bar, const char *name, const char *caption, const QIcon &icon, bool pressed)
{
    // The toolbar is the parent and so deletes the action.
    auto *item = new QAction(icon, QString::fromUtf8(caption), bar);
    item->setObjectName(QString::fromUtf8(name));
    item->setCheckable(true);
    item->setChecked(pressed);
    bar->addAction(item);
    return item;
}

} // namespace

PreferenceToolbar::PreferenceToolbar(const QString &iconFolder, QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));
    GeneralPrefsTB = toggle(this, "GeneralPrefsTB", "General",
                            twoResolutions(iconFolder, QStringLiteral("Toolbar_Icon_General")), true);
    ScreenSelectionPrefsTB =
        toggle(this, "ScreenSelectionPrefsTB", "Selection",
               twoResolutions(iconFolder, QStringLiteral("Toolbar_Icon_Framewick")), false);
}
