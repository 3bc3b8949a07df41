#pragma once
// The picture of the screen-selection indicator, as pure functions: the picture's size from the
// video's exact width-to-height ratio, the selection scaled into it with its two texts, the
// texts' placement, and the drawing into an image. Nothing here divides by a zero dimension.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

struct SelectionReport;

namespace SelectionPicture {

// The picture size of a video of w x h pixels: 320 x 180 for 16:9 and for no input (0 x 0),
// 320 x 200 for 16:10, 268 x 201 for 4:3, 250 x 200 for 5:4, compared exactly (1366 x 768 is
// not 16:9); nullopt for any other ratio, or one dimension 0: the picture keeps its size.
[[nodiscard]] std::optional<QSize> sizeFor(qint64 w, qint64 h);

// What one report draws.
struct Layout {
    QSize picture;             // the canvas and picture size
    bool noInput = false;      // a 0 x 0 report: the grey "No Input" picture, nothing else
    bool hasSelection = false; // both dimensions non-zero: the selection and its texts are drawn
    // The selection in picture pixels (valid with hasSelection).
    qint64 selLeft = 0;
    qint64 selTop = 0;
    qint64 selWidth = 0;
    qint64 selHeight = 0;
    // The selection's size in video pixels, both edges counted (valid unless noInput).
    qint64 videoSelWidth = 0;
    qint64 videoSelHeight = 0;
    QString selText;  // "961px by 541px"
    QString scrnText; // "Screen: 1920px by 1080px"
};

// The layout of `report` on a canvas that now has the size `current`.
[[nodiscard]] Layout layout(const SelectionReport &report, QSize current);

// Left end of both selection texts: beside the selection (selLeft + 5) while the picture is
// wider than the text plus selLeft + 10, otherwise moved left to end 5 pixels before the edge.
[[nodiscard]] qint64 selectionTextX(qint64 pictureWidth, qint64 selLeft, qint64 selTextWidth);

// The picture of a layout, at the device pixel ratio given (1 in tests). Outlines cover
// exactly the outermost rows and columns of their rectangle.
[[nodiscard]] QImage draw(const Layout &layout, const QColor &selectionColour, qreal ratio = 1.0);

// The drawing's colours.
inline const QColor kNoInputGrey{0xC7, 0xC7, 0xC7};
inline const QColor kScreenBlue{0x62, 0x8B, 0xB6};
inline const QColor kTextWhite{0xFE, 0xFF, 0xFE};

} // namespace SelectionPicture
