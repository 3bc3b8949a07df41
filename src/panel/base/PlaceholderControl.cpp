/*
 * Draws a dashed box labelled with the widget's class name and, when its control resolves, the
 * record's name on a second line.
 */
#include "panel/base/PlaceholderControl.h"

#include <QPainter>

PlaceholderControl::PlaceholderControl(int ownWidth, int ownHeight, QWidget *parent)
    : GLControlContainer(parent)
{
    resize(ownWidth, ownHeight);
}

void PlaceholderControl::UpdateDisplay()
{
    update();
}

void PlaceholderControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(QColor(0x8F8F8F), 1, Qt::DashLine));
    // The one-pixel outline falls just outside the given rectangle on the right and bottom, so it
    // is shrunk to stay visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(QColor(0x5A5A5A));
    QString label = QString::fromLatin1(metaObject()->className());
    if (const GLControlPtr record = control())
        label += QLatin1Char('\n') + record->controlName;
    // drawText takes the text as it is: no markup, no mnemonic.
    p.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, label);
}
