/*
 * Makes outside text display literally, by escaping it for captions or by fixing a label's text
 * format.
 */
#include "core/gui/PlainText.h"

#include <QLabel>

namespace PlainText {

QString caption(const QString &text)
{
    QString shown = text;
    shown.replace(u'&', QStringLiteral("&&"));
    for (QChar &c : shown) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return shown;
}

void setLabel(QLabel *label, const QString &text)
{
    if (!label)
        return;
    // The format is set first, so the new text is never interpreted as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

} // namespace PlainText
