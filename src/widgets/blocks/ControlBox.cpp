/*
 * Gives control widgets their common frame, colours and captions. The box and colour helpers serve
 * while a widget is being built; showCaptions runs later, from OpenCaptioned, once a record can
 * supply the names.
 */
#include "widgets/blocks/ControlBox.h"

#include "core/gui/DesignFont.h"
#include "core/gui/PlainText.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QWidget>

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

void setFieldColours(QWidget *field)
{
    // Starts from the field's own palette so that its other colour roles stay as they were.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
}

void setLabelColour(QWidget *label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
}

void showCaptions(QGroupBox *box, QLabel *unitLabel, const QString &controlName, const QString &unitName)
{
    // Both texts go through PlainText because QGroupBox reads an ampersand in a title as a
    // shortcut mark and QLabel may take markup for rich text.
    box->setTitle(PlainText::caption(controlName));
    PlainText::setLabel(unitLabel, unitName);
}

} // namespace ValueWidgets
