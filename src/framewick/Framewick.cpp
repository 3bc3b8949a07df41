#include "framewick/Framewick.h"

#include "core/PrefManager.h"
#include "core/ScreenGeometry.h"
#include "core/ScreenInfo.h"
#include "framewick/App.h"
#include "framewick/DarkenColor.h"
#include "framewick/FrameItems.h"
#include "framewick/FramePainter.h"
#include "framewick/FramewickIPC.h"
#include "platform/overlay/AppCursor.h"
#include "platform/overlay/InputState.h"
#include "platform/overlay/PictureMemory.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace fw {

namespace {

constexpr double kAlpha = 0.85;
constexpr double kAlphaLocked = 0.3;
constexpr int kMinimumWidth = 100;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRing = 0xFF808080;
constexpr QRgb kMark = 0xFF606060;
constexpr QRgb kWarningRed = 0xFFFF3333;

// A double edge as an integer, truncated toward zero; outside numbers are held to the int range.
qint64 toEdge(double value)
{
    if (!std::isfinite(value))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<qint64>(std::trunc(std::clamp(value, lo, hi)));
}

// Edges from outside (a report, the control page) held to the int range before any arithmetic.
qint64 held(qint64 value)
{
    return std::clamp<qint64>(value, std::numeric_limits<int>::min() / 4,
                              std::numeric_limits<int>::max() / 4);
}

// Disc, band piece and rim of one handle.
struct Handle {
    double discX, discY, pieceX, pieceY, pieceW, pieceH, rimX, rimY;
};

// Where the frame's parts go for one selection, in picture pixels, and how they look.
struct FrameLayout {
    // The band's outer rectangle (one pixel around the selection), its middle and the pictures' size.
    double L = 0, T = 0, W = 0, H = 0, Mx = 0, My = 0, pw = 0, ph = 0;
    bool manual = false;
    std::array<Handle, 9> handle{}; // by handle number; 0 is unused
    std::array<QRgb, 9> handleColor{};
    QRgb frameColor = 0;
    // The resolution warning's box, and its label where the label can meet the picture.
    bool warn = false;
    int warningWidth = 0, warningHeight = 0;
    bool textShown = false;
    qint64 textX = 0, baseline = 0;
    QString text;
    QFont font;
    QRect textBounds;

    // The corner handles always, the edge ones in "Manual" only.
    [[nodiscard]] bool drawn(int n) const { return manual || n == 1 || n == 3 || n == 6 || n == 8; }
};

// The band and its handles around the selection's edges; colours and the warning are left empty.
FrameLayout frameLayout(qint64 left, qint64 right, qint64 top, qint64 bottom, bool manual, QSize pictures)
{
    FrameLayout f;
    f.manual = manual;
    f.L = static_cast<double>(left - 1);
    f.T = static_cast<double>(top - 1);
    f.W = static_cast<double>(right - left + 2);
    f.H = static_cast<double>(bottom - top + 2);
    f.Mx = f.L + f.W / 2.0;
    f.My = f.T + f.H / 2.0;
    f.pw = pictures.width();
    f.ph = pictures.height();
    const double L = f.L, T = f.T, W = f.W, H = f.H, Mx = f.Mx, My = f.My;
    f.handle = {{
        {},
        {L - 20, T - 20, L - 14, T - 14, 18, 18, L - 21, T - 21},
        {Mx - 12, T - 20, Mx - 12, T - 14, 24, 14, Mx - 13, T - 21},
        {L + W - 4, T - 20, L + W - 4, T - 14, 18, 18, L + W - 5, T - 21},
        {L - 20, My - 12, L - 14, My - 12, 14, 24, L - 21, My - 13},
        {L + W - 4, My - 12, L + W, My - 12, 14, 24, L + W - 5, My - 13},
        {L - 20, T + H - 4, L - 14, T + H - 4, 18, 18, L - 21, T + H - 5},
        {Mx - 12, T + H - 4, Mx - 12, T + H, 24, 14, Mx - 13, T + H - 5},
        {L + W - 4, T + H - 4, L + W - 4, T + H - 4, 18, 18, L + W - 5, T + H - 5},
    }};
    return f;
}

using FrameItems::Kind;
using FrameItems::Picture;

void addItem(std::vector<FrameItems::Item> &items, bool shown, Picture picture, Kind kind, double x, double y,
             double w, double h, QRgb color)
{
    FrameItems::Item item;
    item.shown = shown;
    item.picture = picture;
    item.kind = kind;
    item.x = x;
    item.y = y;
    item.w = w;
    item.h = h;
    item.color = color;
    items.push_back(std::move(item));
}

void addContentItems(std::vector<FrameItems::Item> &items, const FrameLayout &f)
{
    const double L = f.L, T = f.T, W = f.W, H = f.H;
    addItem(items, true, Picture::Content, Kind::Fill, 0, 0, f.pw, f.ph, kWhite);
    addItem(items, true, Picture::Content, Kind::Fill, L - 14, T - 14, W + 28, H + 28, f.frameColor);
    for (int n = 1; n <= 8; ++n) {
        const Handle &g = f.handle[n];
        addItem(items, f.drawn(n), Picture::Content, Kind::Oval, g.discX, g.discY, 24, 24, f.handleColor[n]);
        addItem(items, f.drawn(n), Picture::Content, Kind::Fill, g.pieceX, g.pieceY, g.pieceW, g.pieceH,
                f.handleColor[n]);
    }
    addItem(items, f.warn, Picture::Content, Kind::Fill, L + 9, T - f.warningHeight - 9, f.warningWidth + 12,
            f.warningHeight + 4, kWarningRed);
    addItem(items, f.textShown, Picture::Content, Kind::Text, static_cast<double>(f.textX),
            static_cast<double>(f.baseline), 0, 0, kWhite);
    if (f.textShown) {
        FrameItems::Item &label = items.back();
        label.text = f.text;
        label.font = f.font;
        label.textBounds = f.textBounds;
    }
    addItem(items, true, Picture::Content, Kind::Fill, L - 1, T - 1, W + 2, H + 2, kWhite);
}

// The mask picture: black opaque, white see-through, greys in between.
void addMaskItems(std::vector<FrameItems::Item> &items, const FrameLayout &f)
{
    const double L = f.L, T = f.T, W = f.W, H = f.H, Mx = f.Mx, My = f.My;
    auto line = [&items](bool shown, double x0, double y0, double x1, double y1) {
        addItem(items, shown, Picture::Mask, Kind::Line, x0, y0, x1, y1, kMark);
    };
    addItem(items, true, Picture::Mask, Kind::Fill, 0, 0, f.pw, f.ph, kWhite);
    addItem(items, true, Picture::Mask, Kind::Outline, L - 15, T - 15, W + 30, H + 30, kRing);
    for (int n : {1, 2, 3, 5, 4, 6, 7, 8}) {
        const Handle &g = f.handle[n];
        addItem(items, f.drawn(n), Picture::Mask, Kind::Oval, g.rimX, g.rimY, 26, 26, kRing);
        addItem(items, f.drawn(n), Picture::Mask, Kind::Oval, g.discX, g.discY, 24, 24, kBlack);
    }
    addItem(items, true, Picture::Mask, Kind::Fill, L - 14, T - 14, W + 28, H + 28, kBlack);
    line(true, L - 14, T + H - 5, L + W + 13, T + H - 5);
    line(true, L - 14, T + 4, L + W + 13, T + 4);
    line(true, L + 4, T - 14, L + 4, T + H + 13);
    line(true, L + W - 5, T - 14, L + W - 5, T + H + 13);
    line(f.manual, L - 14, My - 13, L + W + 13, My - 13);
    line(f.manual, L - 14, My + 12, L + W + 13, My + 12);
    line(f.manual, Mx - 13, T - 14, Mx - 13, T + H + 13);
    line(f.manual, Mx + 12, T - 14, Mx + 12, T + H + 13);
    addItem(items, true, Picture::Mask, Kind::Outline, L - 1, T - 1, W + 2, H + 2, kRing);
    addItem(items, f.warn, Picture::Mask, Kind::Fill, L + 9, T - f.warningHeight - 9, f.warningWidth + 12,
            f.warningHeight + 4, kBlack);
    addItem(items, true, Picture::Mask, Kind::Fill, L, T, W, H, kWhite);
}

// The drawing as a list of items in painting order, the same items in the same places on every
// call; an item not drawn this time stays in its place, not shown.
std::vector<FrameItems::Item> frameItems(const FrameLayout &layout)
{
    std::vector<FrameItems::Item> items;
    items.reserve(56);
    addContentItems(items, layout);
    addMaskItems(items, layout);
    return items;
}

// One axis of a moved whole frame held inside the unit's raster [0, extent] at its size at the
// press: the low edge first, then the high one, so a selection larger than the raster ends at the
// raster's far edge. A raster with no size (a report's garbage) cannot hold a move: the axis
// stays where it was pressed.
void holdInRaster(qint64 &low, qint64 &high, qint64 pressedLow, qint64 pressedHigh, qint64 extent)
{
    const qint64 size = pressedHigh - pressedLow;
    if (extent <= 0) {
        low = pressedLow;
        high = pressedHigh;
        return;
    }
    if (low < 0) {
        low = 0;
        high = size;
    }
    if (extent < high) {
        low = extent - size;
        high = extent;
    }
}

// A screen's size in its own pixels: a screen that some scale still reaches (Framewick turns Qt's
// off, see FramewickMain) is compared with the raster at the pixels it really has.
QSize pixelsOf(const ScreenInfo &screen)
{
    const qreal scale = screen.scaleFactor > 0 ? screen.scaleFactor : 1.0;
    return {qRound(screen.bounds.width() * scale), qRound(screen.bounds.height() * scale)};
}

Qt::CursorShape cursorFor(int zone)
{
    switch (zone) {
    case 1:
    case 8:
        return Qt::SizeFDiagCursor;
    case 3:
    case 6:
        return Qt::SizeBDiagCursor;
    case 2:
    case 7:
        return Qt::SizeVerCursor;
    case 4:
    case 5:
        return Qt::SizeHorCursor;
    case 9:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// The edges a corner drag moves: the left or the right, the top or the bottom.
struct Corner {
    bool left = false;
    bool top = false;
};

// Holds the dragged vertical edge at least the minimum width from the other.
void holdMinimumWidth(SelectionReport &s, Corner corner)
{
    if (corner.left) {
        if (s.cropRight < s.cropLeft + kMinimumWidth)
            s.cropLeft = s.cropRight - kMinimumWidth;
    } else if (s.cropRight - kMinimumWidth < s.cropLeft) {
        s.cropRight = s.cropLeft + kMinimumWidth;
    }
}

// Sets the dragged horizontal edge width * ratio from the other.
void heightFromWidth(SelectionReport &s, Corner corner, double width, double ratio)
{
    if (corner.top)
        s.cropTop = toEdge(static_cast<double>(s.cropBottom) - width * ratio);
    else
        s.cropBottom = toEdge(static_cast<double>(s.cropTop) + width * ratio);
}

// A fixed aspect holds the width to its minimum before the height is derived from it, so it
// keeps its ratio and the frame never turns inside out. h is the aspect's minimum height.
void fixedAspectHeight(SelectionReport &s, Corner corner, double ratio, int h)
{
    holdMinimumWidth(s, corner);
    const qint64 width = s.cropRight - s.cropLeft;
    if (width != kMinimumWidth) {
        heightFromWidth(s, corner, static_cast<double>(width), ratio);
        return;
    }
    // At the minimum width a fixed aspect ends at its minimum size, 100 x 75 or 100 x 56, at
    // every corner: truncating the top edge would round 56.25 up to 57 at the top.
    if (corner.top)
        s.cropTop = s.cropBottom - h;
    else
        s.cropBottom = s.cropTop + h;
}

// Holds the dragged horizontal edge at least h from the other: in Manual at every corner, and at
// the bottom-right corner (bottomRight) whatever the aspect.
void holdMinimumHeight(SelectionReport &s, Corner corner, bool bottomRight, int h)
{
    if (corner.top) {
        if (s.aspect == 1 && s.cropBottom < s.cropTop + h)
            s.cropTop = s.cropBottom - h;
    } else if ((bottomRight || s.aspect == 1) && s.cropBottom - h < s.cropTop) {
        s.cropBottom = s.cropTop + h;
    }
}

} // namespace

Framewick::Framewick(App &app) : MyOverlay(0, 0, 0, 0, true, true), mApp(app) {}

int Framewick::minimumHeight(qint64 aspect)
{
    if (aspect == 0)
        return 75;
    if (aspect == 2)
        return 56;
    return 100;
}

void Framewick::Init()
{
    QList<ScreenInfo> screens = mApp.OutputScreens();
    if (mApp.outputScreen < 0 || mApp.outputScreen >= screens.size())
        mApp.outputScreen = 0;
    const QRect screen = screens.isEmpty() ? QRect() : screens[static_cast<int>(mApp.outputScreen)].bounds;

    // New pictures start white: all see-through until the first selection is drawn. Pictures of
    // the right size that hold the last drawing are kept: the drawing below repaints them where
    // it differs, and with nothing selected what was drawn turns white again.
    const QSize size(std::max(screen.width(), 0), std::max(screen.height(), 0));
    bool fresh = false;
    if (picturesHoldTheDrawing(size)) {
        const SelectionReport &s = mApp.selection();
        if (held(s.cropLeft) + held(s.cropRight) + held(s.cropTop) + held(s.cropBottom) == 0)
            clearDrawing();
    } else {
        WhitePictures white = mApp.takeWhitePictures(size);
        mDrawing.overlayContent = std::move(white.content);
        mDrawing.overlayMask = std::move(white.mask);
        mDrawing.items.clear();
        mDrawing.painted = QRegion();
        mDrawing.contentKey = mDrawing.overlayContent.cacheKey();
        mDrawing.maskKey = mDrawing.overlayMask.cacheKey();
        fresh = true;
    }

    setHasShadow(false);
    setTop(screen.top());
    setLeft(screen.left());
    setWidth(screen.width());
    setHeight(screen.height());
    setPict(&mDrawing.overlayContent);
    setMask(&mDrawing.overlayMask);
    if (fresh)
        picturesBlank();
    setAutoCaptureMouse(true);
    setAlpha(kAlpha);
    if (PrefManager::GetPref(QStringLiteral("selectFrameLock"))
            .compare(QStringLiteral("locked"), Qt::CaseInsensitive) == 0) {
        setIgnoreMouseClicks(true);
        setAlpha(kAlphaLocked);
    }
    DrawFrame();
    Update();
    status = 0;
}

Framewick::WhitePictures Framewick::makeWhitePictures(QSize size)
{
    // Not filled: the drawing paints every pixel of what it reports, and nothing else of the
    // pictures is read (see Drawing::painted).
    return {PictureMemory::make(size, QImage::Format_RGB32), PictureMemory::make(size, QImage::Format_RGB32)};
}

void Framewick::continueFrom(const Framewick &predecessor)
{
    mDrawing = predecessor.mDrawing;
    OverlayWindow::continueFrom(predecessor);
}

bool Framewick::picturesHoldTheDrawing(QSize size) const
{
    return !size.isEmpty() && mDrawing.overlayContent.size() == size && mDrawing.overlayMask.size() == size &&
           mDrawing.overlayContent.format() == QImage::Format_RGB32 &&
           mDrawing.overlayMask.format() == QImage::Format_RGB32 &&
           mDrawing.overlayContent.cacheKey() == mDrawing.contentKey &&
           mDrawing.overlayMask.cacheKey() == mDrawing.maskKey;
}

QImage Framewick::asDrawn(const QImage &picture) const
{
    const QRegion unpainted = QRegion(picture.rect()) - mDrawing.painted;
    if (unpainted.isEmpty())
        return picture;
    QImage copy = picture.copy();
    QPainter painter(&copy);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &rect : unpainted)
        painter.fillRect(rect, QColor::fromRgb(kWhite));
    return copy;
}

QImage Framewick::contentAsDrawn() const
{
    return asDrawn(mDrawing.overlayContent);
}

QImage Framewick::maskAsDrawn() const
{
    return asDrawn(mDrawing.overlayMask);
}

void Framewick::clearDrawing()
{
    if (mDrawing.items.empty())
        return;
    const QRegion area = FrameItems::footprint(mDrawing.items, mDrawing.overlayContent.rect());
    for (QImage *picture : {&mDrawing.overlayContent, &mDrawing.overlayMask}) {
        QPainter painter(picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &rect : area)
            painter.fillRect(rect, QColor::fromRgb(kWhite));
    }
    mDrawing.items.clear();
    mDrawing.contentKey = mDrawing.overlayContent.cacheKey();
    mDrawing.maskKey = mDrawing.overlayMask.cacheKey();
    picturesChanged(area);
}

void Framewick::SmartUpdate(qint64 x, qint64 y, bool force)
{
    if (x == lastX && y == lastY && !force)
        return;
    lastX = x;
    lastY = y;
    DrawFrame();
    Update();
}

void Framewick::DrawFrame()
{
    drawFrame(false);
}

void Framewick::DrawFrameWhole()
{
    drawFrame(true);
}

void Framewick::drawFrame(bool whole)
{
    const qint64 left = held(mApp.selection().cropLeft), right = held(mApp.selection().cropRight);
    const qint64 top = held(mApp.selection().cropTop), bottom = held(mApp.selection().cropBottom);
    if (left + right + top + bottom == 0)
        return; // nothing selected yet

    colorActive = VorloCore::DarkenColor(mApp.frameColor, 3.0);
    colorInactive = mApp.frameColor;
    FrameLayout layout =
        frameLayout(left, right, top, bottom, mApp.selection().aspect == 1, mDrawing.overlayContent.size());
    layout.frameColor = mApp.frameColor.rgb() | 0xFF000000;
    for (int n = 1; n <= 8; ++n)
        layout.handleColor[n] = (activeHandle == n ? colorActive : colorInactive).rgb() | 0xFF000000;

    const QList<ScreenInfo> screens = mApp.OutputScreens();
    const QSize screenPixels = mApp.outputScreen >= 0 && mApp.outputScreen < screens.size()
                                   ? pixelsOf(screens[static_cast<int>(mApp.outputScreen)])
                                   : mDrawing.overlayContent.size();
    layout.warn = measureWarning(screenPixels);
    layout.warningWidth = warningWidth;
    layout.warningHeight = warningHeight;
    layout.textX = FramePainter::snap(layout.L + 15);
    layout.baseline = FramePainter::snap(layout.T - 11);
    // Only a label that can meet the picture is handed to the text painter.
    layout.textShown = layout.warn && layout.textX < layout.pw && layout.textX + warningWidth > 0 &&
                       layout.baseline > 0 && layout.baseline - warningHeight < layout.ph;
    if (layout.textShown) {
        layout.text = mDrawing.measuredText;
        layout.font = mDrawing.measuredFont;
        layout.textBounds = mDrawing.measuredBounds.translated(static_cast<int>(layout.textX),
                                                               static_cast<int>(layout.baseline));
    }
    paintItems(frameItems(layout), whole);
}

bool Framewick::measureWarning(QSize screenPixels)
{
    warningWidth = warningHeight = 0;
    warningText.clear();
    if (mApp.selection().screenWidth == screenPixels.width() &&
        mApp.selection().screenHeight == screenPixels.height())
        return false;
    if (!mApp.labelsLaidOut())
        return false; // the first band goes without it (see App::labelsLaidOut)
    // Through XWayland the screen may be the compositor's scaled picture of the output: the label
    // says what X programs are shown, not what the output is.
    const QString display =
        mApp.environment().screenPixels == FramewickEnvironment::ScreenPixels::ThroughXWayland
            ? QStringLiteral("X programs see this display as %1x%2.")
            : QStringLiteral("This display is %1x%2.");
    const QString text =
        (QStringLiteral("Warning: ") + display + QStringLiteral(" Oculet is receiving %3x%4."))
            .arg(screenPixels.width())
            .arg(screenPixels.height())
            .arg(mApp.selection().screenWidth)
            .arg(mApp.selection().screenHeight);
    QFont font;
    font.setBold(true);
    font.setPixelSize(13); // the design's unit: one pixel, as the control window's texts
    if (text != mDrawing.measuredText || font != mDrawing.measuredFont) {
        const QFontMetrics metrics(font);
        mDrawing.measuredText = text;
        mDrawing.measuredFont = font;
        mDrawing.measuredWidth = metrics.horizontalAdvance(text);
        mDrawing.measuredHeight =
            metrics.boundingRect(QRect(0, 0, 1000, 100000), Qt::TextWordWrap, text).height();
        // Every pixel the text can touch, from its baseline origin, with room for smoothing.
        mDrawing.measuredBounds = metrics.boundingRect(text).adjusted(-2, -2, 2, 2);
    }
    warningWidth = mDrawing.measuredWidth;
    warningHeight = mDrawing.measuredHeight;
    warningText = text;
    return true;
}

void Framewick::paintItems(std::vector<FrameItems::Item> items, bool whole)
{
    // Repainting where this drawing differs from the last one gives what a repaint of the whole
    // pictures would, at a cost that follows the change (a few pixels around the moved edges in a
    // drag) instead of the screen's area. Pictures painted or replaced since, by anyone, are
    // repainted whole. White pictures take the drawing only where it leaves them other than white.
    const QRect pictures = mDrawing.overlayContent.rect() | mDrawing.overlayMask.rect();
    const bool repaintAll = whole || mDrawing.overlayContent.cacheKey() != mDrawing.contentKey ||
                            mDrawing.overlayMask.cacheKey() != mDrawing.maskKey;
    const QRegion dirty = repaintAll               ? QRegion(pictures)
                          : mDrawing.items.empty() ? FrameItems::footprint(items, pictures)
                                                   : FrameItems::changed(mDrawing.items, items, pictures);
    FrameItems::paint(items, mDrawing.overlayContent, mDrawing.overlayMask, dirty);
    mDrawing.painted |= dirty;
    mDrawing.items = std::move(items);
    mDrawing.contentKey = mDrawing.overlayContent.cacheKey();
    mDrawing.maskKey = mDrawing.overlayMask.cacheKey();
    picturesChanged(dirty);
}

int Framewick::GetLocation(qint64 x, qint64 y) const
{
    const qint64 left = held(mApp.selection().cropLeft), right = held(mApp.selection().cropRight),
                 top = held(mApp.selection().cropTop), bottom = held(mApp.selection().cropBottom);
    if (x < left + 4 && y < top + 4)
        return 1;
    if (x > right - 4 && y < top + 4)
        return 3;
    if (x < left + 4 && y > bottom - 4)
        return 6;
    if (x > right - 4 && y > bottom - 4)
        return 8;
    if (mApp.selection().aspect != 1)
        return 9;
    const double midX = left + (right - left) / 2.0;
    const double midY = top + (bottom - top) / 2.0;
    const double fx = static_cast<double>(x), fy = static_cast<double>(y);
    if (midX - 10 < fx && fx < midX + 10)
        return y < top ? 2 : 7;
    if (midY - 10 < fy && fy < midY + 10)
        return x < right ? 4 : 5;
    return 9;
}

void Framewick::SelectionOpen(qint64 x, qint64 y)
{
    status = 1;
    mApp.ipc().SendBusySignal();
    setAlpha(kAlpha * kAlpha);
    clickPosX = x;
    clickPosY = y;
    moveX = true;
    moveY = true;
    // Edges from outside are held to the int range before the drag does arithmetic on them.
    SelectionReport pressed = mApp.selection();
    pressed.cropLeft = held(pressed.cropLeft);
    pressed.cropRight = held(pressed.cropRight);
    pressed.cropTop = held(pressed.cropTop);
    pressed.cropBottom = held(pressed.cropBottom);
    mApp.setSelection(pressed);
    previousCropLeft = pressed.cropLeft;
    previousCropRight = pressed.cropRight;
    previousCropTop = pressed.cropTop;
    previousCropBottom = pressed.cropBottom;
    const int zone = GetLocation(x, y);
    AppCursor::set(cursorFor(zone));
    activeHandle = zone;
}

void Framewick::SelectionClose()
{
    setAlpha(kAlpha);
    AppCursor::set(Qt::ArrowCursor);
    activeHandle = 0;
    DrawFrame();
    Update();
    mApp.ipc().SendSelection(mApp.selection());
    status = 0;
}

bool Framewick::Event_MouseDown(int x, int y, int)
{
    SelectionOpen(x, y);
    return true;
}

bool Framewick::Event_MouseMoved(int, int, int)
{
    if (!mApp.input().mouseButtonDown())
        AppCursor::set(Qt::ArrowCursor);
    return false;
}

bool Framewick::Event_MouseUp(int x, int y, int)
{
    // The drag follows the pointer on the heartbeat; where the pointer was let go counts too, so a
    // move after the last beat (a busy machine runs them late) is not lost from what is sent.
    if (status == 1 && x >= 0 && y >= 0 && x < Width() && y < Height())
        dragTo(x, y);
    SelectionClose();
    return true;
}

void Framewick::Refresh()
{
    const QList<ScreenInfo> screens = mApp.OutputScreens();
    if (mApp.outputScreen < 0 || mApp.outputScreen >= screens.size()) {
        Hide();
        mApp.Quit();
        return; // no screen left to work on while the program ends
    }
    const QRect screen = screens[static_cast<int>(mApp.outputScreen)].bounds;
    if (Width() != screen.width() || Height() != screen.height()) {
        Hide();
        Init();
        return;
    }
    if (mApp.selection().screenHeight == 0 || mApp.selection().screenWidth == 0) {
        // Before the first report the video size is simply not known yet.
        if (!mApp.selectionReportApplied)
            return;
        Hide();
        mApp.Quit();
    }
    if (status != 1)
        return;

    const QPoint mouse = mApp.input().globalMouse();
    // On the output screen itself: where monitors overlap, the first screen that holds the
    // point may be another one.
    if (ScreenGeometry::WhatScreen({screens[static_cast<int>(mApp.outputScreen)]}, mouse.x(), mouse.y(),
                                   false) != 0)
        return;
    dragTo(std::abs(static_cast<qint64>(mouse.x()) - screen.left()),
           std::abs(static_cast<qint64>(mouse.y()) - screen.top()));
}

void Framewick::dragTo(qint64 x, qint64 y)
{
    const qint64 dx = clickPosX - x;
    const qint64 dy = clickPosY - y;

    switch (activeHandle) {
    case 1:
    case 3:
    case 6:
    case 8:
        mApp.setSelection(dragCorner(mApp.selection(), dx, dy));
        break;
    case 2:
    case 4:
    case 5:
    case 7:
        mApp.setSelection(dragEdge(mApp.selection(), dx, dy));
        break;
    case 9:
        mApp.setSelection(dragWhole(mApp.selection(), x, y));
        break;
    default:
        break;
    }
    SmartUpdate(x, y, false);
}

std::optional<double> Framewick::cornerRatio(qint64 aspect) const
{
    if (aspect == 0)
        return 0.75;
    if (aspect == 2)
        return 0.5625;
    if (aspect == 1 && mApp.input().shiftKey() && previousCropRight != previousCropLeft)
        return static_cast<double>(previousCropBottom - previousCropTop) /
               static_cast<double>(previousCropRight - previousCropLeft);
    return std::nullopt;
}

SelectionReport Framewick::dragCorner(SelectionReport s, qint64 dx, qint64 dy) const
{
    const Corner corner{activeHandle == 1 || activeHandle == 6, activeHandle == 1 || activeHandle == 3};
    const int h = minimumHeight(s.aspect);
    if (corner.left)
        s.cropLeft = previousCropLeft - dx;
    else
        s.cropRight = previousCropRight - dx;

    const std::optional<double> ratio = cornerRatio(s.aspect);
    if (ratio && s.aspect != 1) {
        fixedAspectHeight(s, corner, *ratio, h);
    } else {
        // Manual and no aspect yet: the horizontal edge is set first, with Shift from the dragged
        // width and the mouse-down ratio, else from the pointer; only then does the minimum width
        // hold the dragged edge.
        if (ratio)
            heightFromWidth(s, corner, static_cast<double>(s.cropRight - s.cropLeft), *ratio);
        else if (corner.top)
            s.cropTop = previousCropTop - dy;
        else
            s.cropBottom = previousCropBottom - dy;
        holdMinimumWidth(s, corner);
    }
    holdMinimumHeight(s, corner, activeHandle == 8, h);
    return s;
}

SelectionReport Framewick::dragEdge(SelectionReport s, qint64 dx, qint64 dy) const
{
    if (s.aspect != 1)
        return s;
    constexpr int h = 100;
    switch (activeHandle) {
    case 2:
        s.cropTop = previousCropTop - dy;
        if (s.cropBottom < s.cropTop + h)
            s.cropTop = s.cropBottom - h;
        break;
    case 7:
        s.cropBottom = previousCropBottom - dy;
        if (s.cropBottom - h < s.cropTop)
            s.cropBottom = s.cropTop + h;
        break;
    case 4:
        s.cropLeft = previousCropLeft - dx;
        if (s.cropRight < s.cropLeft + kMinimumWidth)
            s.cropLeft = s.cropRight - kMinimumWidth;
        break;
    case 5:
        s.cropRight = previousCropRight - dx;
        if (s.cropRight - kMinimumWidth < s.cropLeft)
            s.cropRight = s.cropLeft + kMinimumWidth;
        break;
    default:
        break;
    }
    return s;
}

SelectionReport Framewick::dragWhole(SelectionReport s, qint64 &x, qint64 &y)
{
    qint64 dx = clickPosX - x;
    qint64 dy = clickPosY - y;
    if (!mApp.input().asyncShiftKey()) {
        moveX = true;
        moveY = true;
    } else {
        const double adx = std::fabs(static_cast<double>(dx));
        const double ady = std::fabs(static_cast<double>(dy));
        if (adx > ady) {
            y = clickPosY;
            if (moveX && moveY)
                moveY = false;
        } else if (ady > adx) {
            x = clickPosX;
            if (moveX && moveY)
                moveX = false;
        }
        dx = clickPosX - x;
        dy = clickPosY - y;
    }
    if (moveX) {
        s.cropLeft = previousCropLeft - dx;
        s.cropRight = previousCropRight - dx;
    }
    if (moveY) {
        s.cropTop = previousCropTop - dy;
        s.cropBottom = previousCropBottom - dy;
    }
    // The edges are in the unit's raster, which need not be the screen's size.
    holdInRaster(s.cropTop, s.cropBottom, previousCropTop, previousCropBottom, s.screenHeight);
    holdInRaster(s.cropLeft, s.cropRight, previousCropLeft, previousCropRight, s.screenWidth);
    return s;
}

} // namespace fw
