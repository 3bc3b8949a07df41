#include "widgets/blocks/ControlBox.h"

#include "core/gui/DesignFont.h"
#include "core/gui/PlainText.h"

#include <QGroupBox>

namespace ValueWidgets {

QGroupBox *makeControlBox(QWidget *parent, const QString &title, QSize size)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QStringLiteral("ControlBox"));
    box->setGeometry(QRect(QPoint(0, 0), size));
    QFont boxFont = box->font();
    DesignFont::setSize(boxFont, 10);
    box->setFont(boxFont);
    return box;
}

void showCaptions(QGroupBox *box, QLabel *unitLabel, const QString &controlName, const QString &unitName)
{
    box->setTitle(PlainText::caption(controlName));
    PlainText::setLabel(unitLabel, unitName);
}

} // namespace ValueWidgets
