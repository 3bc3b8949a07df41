/*
 * Paints the button in layers, back to front: the face, the icon centred in the height left above
 * the caption, then the caption near the bottom edge.
 */
#include "widgets/action/CaptionedPictureButton.h"

#include "widgets/blocks/ButtonFace.h"

#include <QPainter>

CaptionedPictureButton::CaptionedPictureButton(QWidget *parent) : PictureButton(parent) {}

void CaptionedPictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    const QIcon::Mode faceMode = isHeld() ? QIcon::Active : QIcon::Normal;
    ButtonFace::forSize(r.size()).paint(&p, r, Qt::AlignCenter, faceMode);
    const QFontMetrics fm(font());
    // Without a caption the height is 0, so the icon is centred in the whole button.
    const int captionHeight = text().isEmpty() ? 0 : fm.height();
    if (!icon().isNull()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QSize size = icon().actualSize(iconSize(), mode);
        const QRect area(0, 0, r.width(), r.height() - captionHeight);
        const QPoint topLeft((area.width() - size.width()) / 2 + iconDeltaX(),
                             (area.height() - size.height()) / 2 + iconDeltaY());
        icon().paint(&p, QRect(topLeft, size), Qt::AlignCenter, mode);
    }
    if (!text().isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        // Raised 3 pixels off the bottom edge: in a button 60 high with a 16-pixel font, the
        // caption runs from 41 to 57.
        p.drawText(QRect(0, r.height() - captionHeight - 3, r.width(), captionHeight), Qt::AlignCenter,
                   text());
    }
}
