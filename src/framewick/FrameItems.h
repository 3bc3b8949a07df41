#pragma once
// The frame's drawing as a list of items, each one primitive of FramePainter (or the warning
// text) on the content or the mask picture, painted in list order. Every drawing of the frame
// lists the same items in the same places, an item it does not draw marked not shown, so two
// drawings compare item by item: a pixel can differ between them only where an item covers it in
// one drawing and not in the other, or covers it in both with another colour or text. That area,
// repainted with all items, turns the pictures of the first drawing into those of the second.

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <vector>

namespace fw {

namespace FrameItems {

enum class Picture { Content, Mask };
enum class Kind { Fill, Outline, Oval, Line, Text };

struct Item {
    bool shown = false;
    Picture picture = Picture::Content;
    Kind kind = Kind::Fill;
    // A rectangle (x, y, width, height) as FramePainter takes it; a line from (x, y) to (w, h);
    // a text's left end and baseline at (x, y).
    double x = 0, y = 0, w = 0, h = 0;
    QRgb color = 0;
    QString text;
    QFont font;
    // Every pixel a text can touch, in picture pixels (FramePainter's primitives know theirs).
    QRect textBounds;
};

// Every pixel inside pictures that a drawing of items leaves other than white: the bounds of all
// items but white fills, less what the last items of both pictures fill white.
[[nodiscard]] QRegion footprint(const std::vector<Item> &items, const QRect &pictures);

// The pixels inside pictures whose colour can differ between a drawing of before and one of after
// (lists of the same length and layout), a few more where that saves rows of a few pixels; all
// of pictures when the lengths differ.
[[nodiscard]] QRegion changed(const std::vector<Item> &before, const std::vector<Item> &after,
                              const QRect &pictures);

// Paints the shown items in order, only inside area: each of its rectangles as the whole
// pictures would be painted there.
void paint(const std::vector<Item> &items, QImage &content, QImage &mask, const QRegion &area);

} // namespace FrameItems

} // namespace fw
