/*
 * Sets up one menu's fixed-size, transparent page and passes a change in the menus up to the
 * container that lists them.
 */
#include "panel/MenuContent.h"

#include "panel/MenuContainer.h"

#include <QFrame>

MenuContent::MenuContent(QWidget *parent) : QWidget(parent)
{
    resize(kWidth, kHeight);
    // Transparent: the page panel's background shows through.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    AlignmentRect = new QFrame(this);
    AlignmentRect->setObjectName(QStringLiteral("AlignmentRect"));
    AlignmentRect->setGeometry(0, 0, kWidth, kHeight);
    AlignmentRect->setVisible(false);
    AlignmentRect->setEnabled(false);
}

void MenuContent::menuListChanged()
{
    // Intermediate widgets are passed over. A page that sits in no container finds none, and
    // nothing is rebuilt.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *container = qobject_cast<MenuContainer *>(w)) {
            container->UpdateDisplay();
            return;
        }
    }
}
