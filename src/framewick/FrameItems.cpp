#include "framewick/FrameItems.h"

#include "framewick/FramePainter.h"

#include <QPainter>
#include <algorithm>

namespace fw {

namespace FrameItems {

namespace {

// The whole pixels (x0, y0)-(x1, y1), bounds inclusive, that lie inside area.
QRect within(qint64 x0, qint64 y0, qint64 x1, qint64 y1, const QRect &area)
{
    x0 = std::max<qint64>(x0, area.left());
    y0 = std::max<qint64>(y0, area.top());
    x1 = std::min<qint64>(x1, area.right());
    y1 = std::min<qint64>(y1, area.bottom());
    if (x1 < x0 || y1 < y0)
        return {};
    return QRect(QPoint(static_cast<int>(x0), static_cast<int>(y0)),
                 QPoint(static_cast<int>(x1), static_cast<int>(y1)));
}

// The item's parameters as whole pixels, as the primitives snap them: equal snaps paint the
// same pixels.
struct Snapped {
    qint64 a = 0, b = 0, c = 0, d = 0;
    bool operator==(const Snapped &) const = default;
};

Snapped snapped(const Item &item)
{
    return {FramePainter::snap(item.x), FramePainter::snap(item.y), FramePainter::snap(item.w),
            FramePainter::snap(item.h)};
}

bool straight(const Item &item)
{
    const Snapped s = snapped(item);
    return s.a == s.c || s.b == s.d;
}

// The pixels the item paints inside area: exactly for fills, outlines and straight lines, the
// bounding box for ovals, slanted lines and text.
QRegion cover(const Item &item, const QRect &area)
{
    const Snapped s = snapped(item);
    switch (item.kind) {
    case Kind::Fill:
    case Kind::Oval:
        if (s.c <= 0 || s.d <= 0)
            return {};
        return within(s.a, s.b, s.a + s.c - 1, s.b + s.d - 1, area);
    case Kind::Outline: {
        if (s.c <= 0 || s.d <= 0)
            return {};
        QRegion ring(within(s.a, s.b, s.a + s.c - 1, s.b + s.d - 1, area));
        if (s.c > 2 && s.d > 2)
            ring -= within(s.a + 1, s.b + 1, s.a + s.c - 2, s.b + s.d - 2, area);
        return ring;
    }
    case Kind::Line:
        return within(std::min(s.a, s.c), std::min(s.b, s.d), std::max(s.a, s.c), std::max(s.b, s.d), area);
    case Kind::Text:
        return item.textBounds & area;
    }
    return {};
}

// True when the item's cover above is exact, so that of two placements in the same colour only
// the pixels under one of them change.
bool exact(const Item &item)
{
    return item.kind == Kind::Fill || item.kind == Kind::Outline ||
           (item.kind == Kind::Line && straight(item));
}

// A white fill turns no pixel other than white.
bool whitens(const Item &item)
{
    return item.kind == Kind::Fill && item.color == 0xFFFFFFFF;
}

// The last shown item painted on a picture, or null.
const Item *lastOn(const std::vector<Item> &items, Picture picture)
{
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->shown && it->picture == picture)
            return &*it;
    return nullptr;
}

// The rectangles of area with the gaps narrower than gap pixels between neighbours of a band
// filled in: a few more pixels to repaint, far fewer rows of a few pixels each.
QRegion bridged(const QRegion &area, int gap)
{
    std::vector<QRect> rects;
    rects.reserve(static_cast<std::size_t>(area.rectCount()));
    for (const QRect &r : area) {
        if (!rects.empty()) {
            QRect &last = rects.back();
            if (last.top() == r.top() && last.bottom() == r.bottom() && r.left() - last.right() - 1 < gap) {
                last.setRight(r.right());
                continue;
            }
        }
        rects.push_back(r);
    }
    QRegion result;
    if (!rects.empty())
        result.setRects(rects.data(), static_cast<int>(rects.size()));
    return result;
}

// Paints a primitive item on the picture inside clip.
void paintShape(const Item &item, QImage &picture, const QRect &clip)
{
    switch (item.kind) {
    case Kind::Fill:
        FramePainter::fill(picture, clip, item.x, item.y, item.w, item.h, item.color);
        break;
    case Kind::Outline:
        FramePainter::outline(picture, clip, item.x, item.y, item.w, item.h, item.color);
        break;
    case Kind::Oval:
        FramePainter::oval(picture, clip, item.x, item.y, item.w, item.h, item.color);
        break;
    case Kind::Line:
        FramePainter::line(picture, clip, item.x, item.y, item.w, item.h, item.color);
        break;
    case Kind::Text:
        break;
    }
}

// Paints a text item on the picture inside part, laid out once for these rows, not once for each
// rectangle.
void paintText(const Item &item, QImage &picture, const QRegion &part)
{
    const QRegion clip = part & item.textBounds;
    if (clip.isEmpty())
        return;
    QPainter painter(&picture);
    painter.setClipRegion(clip);
    painter.setFont(item.font);
    painter.setPen(QColor::fromRgb(item.color));
    painter.drawText(
        QPoint(static_cast<int>(FramePainter::snap(item.x)), static_cast<int>(FramePainter::snap(item.y))),
        item.text);
}

// Paints the item on the picture inside part; box bounds the pixels it covers.
void paintItem(const Item &item, const QRect &box, QImage &picture, const QRegion &part)
{
    if (item.kind == Kind::Text) {
        paintText(item, picture, part);
        return;
    }
    for (const QRect &clip : part) {
        if (box.intersects(clip))
            paintShape(item, picture, clip);
    }
}

} // namespace

QRegion footprint(const std::vector<Item> &items, const QRect &pictures)
{
    QRect box;
    for (const Item &item : items)
        if (item.shown && !whitens(item))
            box |= cover(item, pictures).boundingRect();
    QRegion area(box);
    const Item *content = lastOn(items, Picture::Content);
    const Item *mask = lastOn(items, Picture::Mask);
    if (content && mask && whitens(*content) && whitens(*mask))
        area -= cover(*content, pictures) & cover(*mask, pictures);
    return area;
}

QRegion changed(const std::vector<Item> &before, const std::vector<Item> &after, const QRect &pictures)
{
    if (before.size() != after.size())
        return QRegion(pictures);
    QRegion area;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const Item &old = before[i];
        const Item &now = after[i];
        if (!old.shown && !now.shown)
            continue;
        if (old.shown != now.shown) {
            area |= cover(old.shown ? old : now, pictures);
            continue;
        }
        const bool samePlace = old.kind == now.kind && old.picture == now.picture &&
                               snapped(old) == snapped(now) && old.textBounds == now.textBounds;
        const bool sameLook = old.color == now.color && old.text == now.text && old.font == now.font;
        if (samePlace && sameLook)
            continue;
        if (samePlace)
            area |= cover(now, pictures);
        else if (sameLook && old.kind == now.kind && exact(old) && exact(now))
            area |= cover(old, pictures) ^ cover(now, pictures);
        else
            area |= cover(old, pictures) | cover(now, pictures);
    }
    // Outside both footprints both drawings are white; the bridging stays inside the pictures.
    return bridged(area & (footprint(before, pictures) | footprint(after, pictures)), 32);
}

void paint(const std::vector<Item> &items, QImage &content, QImage &mask, const QRegion &area)
{
    const QRect reach = area.boundingRect();
    std::vector<QRect> boxes;
    boxes.reserve(items.size());
    for (const Item &item : items)
        boxes.push_back(item.shown ? cover(item, reach).boundingRect() : QRect());
    // A few rows at a time, all items over them in their order: a frame's side runs over
    // hundreds of rows a screen's width apart, and the items one after the other over all of
    // them would miss the processor's address cache on every row of every item.
    constexpr int kRows = 64;
    for (int top = reach.top(); top <= reach.bottom(); top += kRows) {
        const QRegion part = area & QRect(reach.left(), top, reach.width(), kRows);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item &item = items[i];
            if (item.shown && boxes[i].intersects(part.boundingRect()))
                paintItem(item, boxes[i], item.picture == Picture::Content ? content : mask, part);
        }
    }
}

} // namespace FrameItems

} // namespace fw
