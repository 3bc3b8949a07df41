/*
 * A report becomes a picture in two steps: layout() does the scaling and makes the texts, and
 * draw() paints the result without seeing the report. Coordinates stay 64-bit until px() narrows
 * them for Qt, so an odd report gives a clipped drawing, not an overflow. The report's right and
 * bottom edges belong to the selection, which is why sizes add 1.
 */
#include "widgets/action/SelectionPicture.h"

#include "core/gui/DesignFont.h"
#include "device/UnitOculet.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Report values are 16-bit; anything far outside the picture is clipped anyway.
int px(qint64 v)
{
    // The limit leaves room for QRect to add position and size within an int.
    return int(std::clamp<qint64>(v, -1000000, 1000000));
}

qint64 trunc64(double v)
{
    // Converting NaN or an infinity to an integer is undefined in C++, so both become 0.
    if (!std::isfinite(v))
        return 0;
    return qint64(std::clamp(std::trunc(v), -1e15, 1e15));
}

void fill(QPainter &p, qint64 x, qint64 y, qint64 w, qint64 h, const QColor &c)
{
    if (w > 0 && h > 0)
        p.fillRect(QRect(px(x), px(y), px(w), px(h)), c);
}

// A one-pixel line on the outermost rows and columns of (x, y, w, h), not one beyond.
void outline(QPainter &p, qint64 x, qint64 y, qint64 w, qint64 h, const QColor &c)
{
    if (w <= 0 || h <= 0)
        return;
    fill(p, x, y, w, 1, c);
    fill(p, x, y + h - 1, w, 1, c);
    fill(p, x, y, 1, h, c);
    fill(p, x + w - 1, y, 1, h, c);
}

QFont boldFont(int points)
{
    QFont f;
    DesignFont::setSize(f, points);
    f.setBold(true);
    return f;
}

} // namespace

namespace SelectionPicture {

std::optional<QSize> sizeFor(qint64 w, qint64 h)
{
    // Must come first: 0 x 0 would also pass the products below, and one zero dimension is sorted
    // out next.
    if (w == 0 && h == 0)
        return QSize(320, 180);
    if (w == 0 || h == 0)
        return std::nullopt;
    // Cross-multiplied to stay exact in integers: 1920 x 1080 gives 17280 on both sides, 1366 x
    // 768 gives 12294 against 12288.
    if (w * 9 == h * 16)
        return QSize(320, 180);
    if (w * 5 == h * 8)
        return QSize(320, 200);
    if (w * 3 == h * 4)
        return QSize(268, 201);
    if (w * 4 == h * 5)
        return QSize(250, 200);
    return std::nullopt;
}

Layout layout(const SelectionReport &r, QSize current)
{
    Layout l;
    l.picture = sizeFor(r.screenWidth, r.screenHeight).value_or(current);
    if (r.screenWidth == 0 && r.screenHeight == 0) {
        l.noInput = true;
        return l;
    }
    const double W = l.picture.width();
    const double H = l.picture.height();
    // Edges 480 and 1440 make 961 pixels, not 960.
    l.videoSelWidth = r.cropRight - r.cropLeft + 1;
    l.videoSelHeight = r.cropBottom - r.cropTop + 1;
    l.selText = QStringLiteral("%1px by %2px").arg(l.videoSelWidth).arg(l.videoSelHeight);
    l.scrnText = QStringLiteral("Screen: %1px by %2px").arg(r.screenWidth).arg(r.screenHeight);
    if (r.screenWidth == 0 || r.screenHeight == 0)
        return l; // no scale on that axis: the screen and its text only
    l.hasSelection = true;
    const double sx = W / double(r.screenWidth);
    const double sy = H / double(r.screenHeight);
    // Corner and size are truncated separately.
    l.selLeft = trunc64(double(r.cropLeft) * sx);
    l.selTop = trunc64(double(r.cropTop) * sy);
    // On a 320-wide picture of a 1920-wide video, 961 pixels scale to 160.17 and become 160.
    l.selWidth = trunc64(sx * double(l.videoSelWidth));
    l.selHeight = trunc64(sy * double(l.videoSelHeight));
    return l;
}

qint64 selectionTextX(qint64 pictureWidth, qint64 selLeft, qint64 selTextWidth)
{
    // With a picture 320 wide and a text of 100, selLeft 80 gives 85; selLeft 250 fails the test
    // and gives 215.
    if (pictureWidth > selTextWidth + (selLeft + 10))
        return selLeft + 5;
    return (pictureWidth - 5) - selTextWidth;
}

QImage draw(const Layout &l, const QColor &selectionColour, qreal ratio)
{
    const int W = l.picture.width();
    const int H = l.picture.height();
    // At ratio 2 a 320 x 180 picture gets 640 x 360 device pixels. With the ratio set before the
    // painter starts, all drawing below stays in picture pixels.
    QImage img(QSize(W, H) * ratio, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels until it is filled.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor black(0x00, 0x00, 0x00);

    if (l.noInput) {
        fill(p, 0, 0, W, H, kNoInputGrey);
        outline(p, 0, 0, W, H, black);
        p.setFont(boldFont(14));
        p.setPen(black);
        const QString text = QStringLiteral("No Input");
        // A 0 x 0 report is laid out as 320 x 180, so 160 is the middle.
        p.drawText(QPointF(160.0 - p.fontMetrics().horizontalAdvance(text) / 2.0, 100.0), text);
        return img;
    }

    fill(p, 0, 0, W, H, kScreenBlue);
    outline(p, 0, 0, W, H, black);
    if (l.hasSelection) {
        fill(p, l.selLeft, l.selTop, l.selWidth, l.selHeight, selectionColour);
        outline(p, l.selLeft, l.selTop, l.selWidth, l.selHeight, black);
        // A second line just inside makes the frame two pixels thick; for a selection up to 2
        // pixels wide or high outline() skips it.
        outline(p, l.selLeft + 1, l.selTop + 1, l.selWidth - 2, l.selHeight - 2, black);
    }
    p.setPen(kTextWhite);
    p.setFont(boldFont(11));
    // Taken after the font is set, because both text positions below are measured with it.
    const QFontMetrics fm = p.fontMetrics();
    if (l.hasSelection) {
        const qint64 x = selectionTextX(W, l.selLeft, fm.horizontalAdvance(l.selText));
        p.drawText(QPointF(double(px(x)), double(px(l.selTop + 14))), QStringLiteral("Selection:"));
        p.drawText(QPointF(double(px(x)), double(px(l.selTop + 28))), l.selText);
    }
    // Drawn last, so it stays readable where the selection reaches the lower right corner.
    p.drawText(QPointF(double((W - 5) - fm.horizontalAdvance(l.scrnText)), double(H - 8)), l.scrnText);
    return img;
}

} // namespace SelectionPicture
