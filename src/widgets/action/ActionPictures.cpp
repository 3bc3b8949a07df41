#include "widgets/action/ActionPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

// The four directions, as the angle the arrow points to (right 0, then clockwise).
enum class Dir { Right = 0, Down = 90, Left = 180, Up = 270 };

const QColor kInk(0x3A, 0x3A, 0x3A);

using Drawing = std::function<void(QPainter &, QSizeF)>;

QIcon draw(QSize size, const Drawing &paint)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pm(size * ratio);
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p, QSizeF(size));
        icon.addPixmap(pm);
    }
    return icon;
}

// A triangle pointing along `dir`, of `extent` (length along the direction, width across) around
// the centre c.
QPainterPath triangle(QPointF c, Dir dir, qreal length, qreal width)
{
    QPainterPath path;
    path.moveTo(length / 2, 0);
    path.lineTo(-length / 2, -width / 2);
    path.lineTo(-length / 2, width / 2);
    path.closeSubpath();
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(int(dir));
    return t.map(path);
}

// An arrow button: a rounded light face with a dark triangle.
QIcon arrow(Dir dir)
{
    return draw(QSize(32, 32), [dir](QPainter &p, QSizeF s) {
        const QRectF face = QRectF(QPointF(0, 0), s).adjusted(1.5, 1.5, -1.5, -1.5);
        QLinearGradient g(face.topLeft(), face.bottomLeft());
        g.setColorAt(0, QColor(0xFA, 0xFA, 0xFA));
        g.setColorAt(1, QColor(0xD8, 0xD8, 0xD8));
        p.setBrush(g);
        p.setPen(QPen(QColor(0x8A, 0x8A, 0x8A), 1));
        p.drawRoundedRect(face, 5, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawPath(triangle(face.center(), dir, 12, 16));
    });
}

// A limit arrow: a small triangle against a bar, pointing at the bar.
QIcon limit(Dir dir)
{
    const bool across = dir == Dir::Left || dir == Dir::Right;
    const QSize size = across ? QSize(15, 32) : QSize(32, 15);
    return draw(size, [dir](QPainter &p, QSizeF s) {
        const QPointF c(s.width() / 2, s.height() / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawPath(triangle(c - QTransform().rotate(int(dir)).map(QPointF(1.5, 0)), dir, 7, 11));
        // The bar the triangle points at.
        const QTransform t = QTransform().translate(c.x(), c.y()).rotate(int(dir));
        p.drawPolygon(t.map(QPolygonF(QRectF(3.0, -6.0, 2.0, 12.0))));
    });
}

// A screen: a framed rectangle, and inside it what the button does.
void screen(QPainter &p, QSizeF s)
{
    const QRectF frame = QRectF(QPointF(0, 0), s).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(0x62, 0x8B, 0xB6));
    p.drawRoundedRect(frame, 2, 2);
}

} // namespace

namespace ActionPictures {

const QIcon &Control_Arrow_Up()
{
    static const QIcon icon = arrow(Dir::Up);
    return icon;
}
const QIcon &Control_Arrow_Down()
{
    static const QIcon icon = arrow(Dir::Down);
    return icon;
}
const QIcon &Control_Arrow_Left()
{
    static const QIcon icon = arrow(Dir::Left);
    return icon;
}
const QIcon &Control_Arrow_Right()
{
    static const QIcon icon = arrow(Dir::Right);
    return icon;
}
const QIcon &Control_Arrow_Limit_Up()
{
    static const QIcon icon = limit(Dir::Up);
    return icon;
}
const QIcon &Control_Arrow_Limit_Down()
{
    static const QIcon icon = limit(Dir::Down);
    return icon;
}
const QIcon &Control_Arrow_Limit_Left()
{
    static const QIcon icon = limit(Dir::Left);
    return icon;
}
const QIcon &Control_Arrow_Limit_Right()
{
    static const QIcon icon = limit(Dir::Right);
    return icon;
}

const QIcon &selectfullscreenicon()
{
    // The selection fills the screen: a light frame along its edges.
    static const QIcon icon = draw(QSize(30, 20), [](QPainter &p, QSizeF s) {
        screen(p, s);
        p.setPen(QPen(QColor(0xFE, 0xFF, 0xFE), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4, 4, s.width() - 8, s.height() - 8));
    });
    return icon;
}

const QIcon &selectcentericon()
{
    // A selection half the screen's width, in its middle.
    static const QIcon icon = draw(QSize(30, 20), [](QPainter &p, QSizeF s) {
        screen(p, s);
        p.setPen(QPen(QColor(0xFE, 0xFF, 0xFE), 1.5));
        p.setBrush(QColor(0x42, 0x6A, 0x94));
        p.drawRect(QRectF(s.width() / 4, s.height() / 4, s.width() / 2, s.height() / 2));
    });
    return icon;
}

} // namespace ActionPictures
