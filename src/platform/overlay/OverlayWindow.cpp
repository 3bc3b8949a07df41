#include "platform/overlay/OverlayWindow.h"

#include "platform/overlay/OverlayPiece.h"
#include "platform/overlay/ShapeCover.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {
// A region that holds no pixel of the overlay but is not empty: the input shape of an overlay that
// shows nothing.
const QRect kNoInput(-1, -1, 1, 1);

qint64 keyOf(const QImage *picture)
{
    return picture ? picture->cacheKey() : 0;
}

// The runs [x0, x1) of non-white mask pixels of one row between left and end, into runs.
inline void maskRuns(const QRgb *row, int left, int end, std::vector<std::pair<int, int>> &runs)
{
    runs.clear();
    int runStart = -1;
    for (int x = left; x < end; ++x) {
        const bool white = qBlue(row[x]) == 255;
        if (white && runStart >= 0) {
            runs.emplace_back(runStart, x);
            runStart = -1;
        } else if (!white && runStart < 0) {
            runStart = x;
        }
    }
    if (runStart >= 0)
        runs.emplace_back(runStart, end);
}

} // namespace

OverlayWindow::OverlayWindow(int left, int top, int width, int height, bool noActivate, bool topMost)
    : mBounds(left, top, std::max(width, 0), std::max(height, 0)), mNoActivate(noActivate), mTopMost(topMost)
{
    mComposition.inputShape = QRegion(kNoInput);
}

OverlayWindow::~OverlayWindow() = default;

std::unique_ptr<OverlayPiece> OverlayWindow::makePiece()
{
    // Mapped past the window manager: a managed piece gets a frame window of the manager's, whose
    // input region covers the band whatever the piece's own shape says, so with clicks ignored
    // the frame would still eat the presses on the band.
    Qt::WindowFlags flags =
        Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::BypassWindowManagerHint;
    if (mNoActivate)
        flags |= Qt::WindowDoesNotAcceptFocus;
    if (mTopMost)
        flags |= Qt::WindowStaysOnTopHint;
    if (mIgnoreMouseClicks)
        flags |= Qt::WindowTransparentForInput;
    return std::make_unique<OverlayPiece>(*this, flags, mNoActivate);
}

void OverlayWindow::setLeft(int value)
{
    mBounds.moveLeft(value);
    applyBounds();
}

void OverlayWindow::setTop(int value)
{
    mBounds.moveTop(value);
    applyBounds();
}

void OverlayWindow::setWidth(int value)
{
    mBounds.setWidth(std::max(value, 0));
    applyBounds();
}

void OverlayWindow::setHeight(int value)
{
    mBounds.setHeight(std::max(value, 0));
    applyBounds();
}

void OverlayWindow::applyBounds()
{
    // The pieces keep their places in the overlay; a new size lays them out at the next Update().
    for (size_t i = 0; i < mUsed; ++i)
        mPieces[i]->place(mPieces[i]->area(), mBounds.topLeft(), mComposition.shape);
}

void OverlayWindow::setPict(const QImage *content)
{
    // Another picture, unless it holds the very pixels last composed (a shared copy of them).
    if (keyOf(content) != mComposition.composedContentKey)
        mComposition.changedWhole = true;
    mContent = content;
}

void OverlayWindow::setMask(const QImage *mask)
{
    if (keyOf(mask) != mComposition.composedMaskKey)
        mComposition.changedWhole = true;
    mMaskPicture = mask;
}

void OverlayWindow::continueFrom(const OverlayWindow &predecessor)
{
    mComposition = predecessor.mComposition;
}

void OverlayWindow::picturesChanged(const QRegion &area)
{
    mComposition.changed |= area;
    mComposition.reported = true;
    mComposition.reportedContentKey = keyOf(mContent);
    mComposition.reportedMaskKey = keyOf(mMaskPicture);
}

void OverlayWindow::picturesBlank()
{
    mComposition.blank = true;
    mComposition.shape = QRegion();
    mComposition.inputShape = QRegion(kNoInput);
    mComposition.changed = QRegion();
    mComposition.changedWhole = false;
    mComposition.reported = false;
    mComposition.pending = QRegion();
    mComposition.composedContentKey = keyOf(mContent);
    mComposition.composedMaskKey = keyOf(mMaskPicture);
}

void OverlayWindow::setAlpha(double value)
{
    const double clamped = value >= 0.0 ? std::min(value, 1.0) : 0.0; // NaN counts as 0
    if (clamped == mComposition.alpha)
        return;
    mComposition.alpha = clamped;
    // Alpha scales only the pixels the mask does not leave see-through.
    mComposition.changed |= mComposition.shape;
    if (mShown)
        Update();
}

void OverlayWindow::setIgnoreMouseClicks(bool value)
{
    if (!value || mIgnoreMouseClicks)
        return;
    mIgnoreMouseClicks = true;
    for (const std::unique_ptr<OverlayPiece> &piece : mPieces)
        piece->setTransparentForInput();
}

QRect OverlayWindow::overlayRect() const
{
    return {0, 0, std::max(mBounds.width(), 0), std::max(mBounds.height(), 0)};
}

bool OverlayWindow::picturesUsable() const
{
    const QSize size = overlayRect().size();
    return mContent && mMaskPicture && !mContent->isNull() && !mMaskPicture->isNull() &&
           mContent->width() >= size.width() && mContent->height() >= size.height() &&
           mMaskPicture->width() >= size.width() && mMaskPicture->height() >= size.height();
}

QRegion OverlayWindow::compose(const QRegion &area)
{
    const QRect whole = overlayRect();
    QRegion todo = area & whole;
    QRegion cleared;
    const bool resized = mComposition.size != whole.size();
    mComposition.size = whole.size();
    if (resized || mComposition.blank) {
        // Blank pictures show nothing: only what was painted since needs reading, and what the
        // window showed before needs painting again. Other pictures on a new size are read whole.
        if (mComposition.blank)
            cleared = mComposition.shownShape;
        else
            todo = whole;
        mComposition.shape = QRegion();
        mComposition.blank = false;
    }
    if (!picturesUsable()) {
        mComposition.shape = QRegion();
        mComposition.shownShape = QRegion();
        mComposition.inputShape = QRegion(kNoInput);
        mComposition.changedWhole =
            true; // nothing of the pictures is composed: the next usable ones go in whole
        mComposition.readerStale = whole;
        return whole;
    }
    QImage convertedMask;
    if (!directlyRead(*mMaskPicture))
        convertedMask = mMaskPicture->convertToFormat(QImage::Format_RGB32);
    const QImage &mask = convertedMask.isNull() ? *mMaskPicture : convertedMask;

    QRegion fresh;
    for (const QRect &rect : todo)
        shapeRect(rect, mask, fresh);
    mComposition.shape = mComposition.shape.subtracted(todo).united(fresh);
    mComposition.inputShape = mComposition.shape.isEmpty() ? QRegion(kNoInput) : mComposition.shape;
    mComposition.shownShape = mComposition.shape;
    const QRegion changed = todo | (cleared & whole);
    if (!mComposition.image.isNull())
        mComposition.readerStale |= changed;
    return changed;
}

bool OverlayWindow::directlyRead(const QImage &picture)
{
    return picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
}

void OverlayWindow::shapeRect(const QRect &rect, const QImage &mask, QRegion &shape)
{
    // The input shape as bands of rows with the same runs of non-white mask pixels.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> runs, bandRuns;
    int bandTop = rect.top();
    auto flushBand = [&](int bandBottom) {
        for (const auto &[x0, x1] : bandRuns)
            rects.emplace_back(x0, bandTop, x1 - x0, bandBottom - bandTop);
    };
    const int left = rect.left(), end = rect.right() + 1;
    const uchar *maskBits = mask.constBits();
    const qsizetype maskLine = mask.bytesPerLine();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const QRgb *m = reinterpret_cast<const QRgb *>(maskBits + y * maskLine);
        if (y + 2 <= rect.bottom()) {
            // Rows lie a screen's width apart, too far for the processor to guess: ask for the
            // one after the next in time.
            __builtin_prefetch(maskBits + static_cast<qsizetype>(y + 2) * maskLine +
                               static_cast<qsizetype>(left) * 4);
        }
        maskRuns(m, left, end, runs);
        if (y == rect.top() || runs != bandRuns) {
            if (y > rect.top())
                flushBand(y);
            bandRuns = runs;
            bandTop = y;
        }
    }
    flushBand(rect.bottom() + 1);
    if (rects.empty())
        return;
    QRegion part;
    part.setRects(rects.data(), static_cast<int>(rects.size()));
    shape += part;
}

void OverlayWindow::composePixels(const QRect &rect, uchar *target, qsizetype targetLine) const
{
    // Pictures in other formats are read through a copy of the rectangle alone.
    const auto readable = [&rect](const QImage &picture, QImage &copy) -> const QImage & {
        if (directlyRead(picture))
            return picture;
        copy = picture.copy(rect).convertToFormat(QImage::Format_RGB32);
        return copy;
    };
    QImage contentCopy, maskCopy;
    const QImage &content = readable(*mContent, contentCopy);
    const QImage &mask = readable(*mMaskPicture, maskCopy);
    const QPoint contentAt = contentCopy.isNull() ? rect.topLeft() : QPoint(0, 0);
    const QPoint maskAt = maskCopy.isNull() ? rect.topLeft() : QPoint(0, 0);
    // Opacity per grey level, Alpha included: one table instead of a multiply per pixel.
    std::array<uint, 256> opacity{};
    for (int g = 0; g < 256; ++g)
        opacity[g] = static_cast<uint>((255 - g) * mComposition.alpha + 0.5);
    // Row addresses from the first ones: no call per row.
    const uchar *contentBits =
        content.constBits() + contentAt.y() * content.bytesPerLine() + contentAt.x() * 4;
    const uchar *maskBits = mask.constBits() + maskAt.y() * mask.bytesPerLine() + maskAt.x() * 4;
    const int width = rect.width();
    for (int row = 0; row < rect.height(); ++row) {
        const QRgb *c = reinterpret_cast<const QRgb *>(contentBits + row * content.bytesPerLine());
        const QRgb *m = reinterpret_cast<const QRgb *>(maskBits + row * mask.bytesPerLine());
        QRgb *out = reinterpret_cast<QRgb *>(target + row * targetLine);
        for (int x = 0; x < width; ++x) {
            const int g = qBlue(m[x]);
            if (g == 255) {
                out[x] = 0; // see-through
                continue;
            }
            const uint a = opacity[g];
            const QRgb px = c[x];
            out[x] = qRgba(qRed(px) * a / 255, qGreen(px) * a / 255, qBlue(px) * a / 255, a);
        }
    }
}

QRegion OverlayWindow::takeChanges()
{
    const qint64 contentKey = keyOf(mContent), maskKey = keyOf(mMaskPicture);
    const bool unpainted =
        contentKey == mComposition.composedContentKey && maskKey == mComposition.composedMaskKey;
    const bool reported = mComposition.reported && contentKey == mComposition.reportedContentKey &&
                          maskKey == mComposition.reportedMaskKey;
    const QRegion wanted = mComposition.changedWhole || !(unpainted || reported)
                               ? QRegion(0, 0, Width(), Height())
                               : mComposition.changed;
    mComposition.changed = QRegion();
    mComposition.changedWhole = false;
    mComposition.reported = false;
    mComposition.composedContentKey = contentKey;
    mComposition.composedMaskKey = maskKey;
    return wanted;
}

void OverlayWindow::Update()
{
    mComposition.pending |= takeChanges();
    if (!mShown)
        return; // nothing of it is on the screen: composed when it is shown
    const QRegion composed = compose(std::exchange(mComposition.pending, QRegion()));
    layPieces(composed);
    applyMapping();
}

void OverlayWindow::layPieces(const QRegion &changed)
{
    const std::vector<QRect> rects = ShapeCover::cover(mComposition.shape);
    while (mPieces.size() < rects.size())
        mPieces.push_back(makePiece());
    for (size_t i = 0; i < rects.size(); ++i) {
        OverlayPiece &piece = *mPieces[i];
        const QRect area = rects[i];
        // A piece laid elsewhere holds other pixels at each of its own: it paints them all anew.
        const bool moved = piece.area() != area;
        piece.place(area, mBounds.topLeft(), mComposition.shape);
        if (moved)
            piece.update();
        else if (const QRegion part = changed & area; !part.isEmpty())
            piece.update(part.translated(-area.topLeft()));
    }
    for (size_t i = rects.size(); i < mUsed; ++i)
        mPieces[i]->release();
    mUsed = rects.size();
}

const QImage &OverlayWindow::composeImage()
{
    if (!mComposition.pending.isEmpty() || mComposition.blank)
        compose(std::exchange(mComposition.pending, QRegion()));
    const QRect whole = overlayRect();
    QImage &image = mComposition.image;
    if (image.size() != whole.size() || image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = QImage(whole.size(), QImage::Format_ARGB32_Premultiplied);
        mComposition.readerStale = whole;
    }
    const QRegion stale = std::exchange(mComposition.readerStale, QRegion()) & whole;
    if (stale.isEmpty())
        return image;
    // What the window shows: the pictures inside the shape, see-through elsewhere.
    const QRegion inside = stale & mComposition.shape;
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &rect : stale - inside)
            painter.fillRect(rect, Qt::transparent);
    }
    if (picturesUsable()) {
        uchar *bits = image.bits();
        for (const QRect &rect : inside)
            composePixels(rect, bits + rect.top() * image.bytesPerLine() + rect.left() * 4,
                          image.bytesPerLine());
    }
    return image;
}

const QRegion &OverlayWindow::composeInputShape()
{
    (void)composeImage();
    return mComposition.inputShape;
}

bool OverlayWindow::Mapped() const
{
    return std::any_of(mPieces.begin(), mPieces.end(),
                       [](const std::unique_ptr<OverlayPiece> &piece) { return piece->isVisible(); });
}

void OverlayWindow::applyMapping()
{
    // Pieces out of use are taken off the screen rather than left mapped with the token shape: a
    // compositor told only of the shape change may leave their pixels on the screen, and every
    // compositor repaints what an unmapped window covered. A piece holding a press stays mapped
    // until the release: the window system's grab of the pointer ends with the mapping, and the
    // release would then never arrive.
    const bool wasMapped = Mapped();
    for (size_t i = 0; i < mPieces.size(); ++i) {
        OverlayPiece &piece = *mPieces[i];
        const bool held = mHeld && mHeldPiece == &piece && piece.isVisible();
        const bool mapped = mShown && (i < mUsed || held);
        if (mapped == piece.isVisible())
            continue;
        piece.awaitingPaint = mapped && !wasMapped;
        if (mapped) {
            piece.show();
            piece.raise();
        } else {
            piece.hide();
        }
    }
    if (!Mapped()) {
        hideWindows();
    } else if (!wasMapped) {
        // Newly on the screen: it is there once the pieces mapped now have painted.
        mOnScreen = false;
        mAwaitingPaint = true;
    } else if (mAwaitingPaint && !awaitingAnyPaint()) {
        announceOnScreen(); // the pieces it waited for went before they painted
    }
}

bool OverlayWindow::awaitingAnyPaint() const
{
    return std::any_of(mPieces.begin(), mPieces.end(),
                       [](const std::unique_ptr<OverlayPiece> &piece) { return piece->awaitingPaint; });
}

void OverlayWindow::hideWindows()
{
    mAwaitingPaint = false;
    mOnScreen = false;
    for (const std::unique_ptr<OverlayPiece> &piece : mPieces) {
        piece->awaitingPaint = false;
        piece->hide();
    }
}

std::vector<QWidget *> OverlayWindow::windows() const
{
    std::vector<QWidget *> inUse;
    for (size_t i = 0; i < mUsed; ++i)
        inUse.push_back(mPieces[i].get());
    if (mHeldPiece && mHeldPiece->isVisible() && mHeldPiece->area().isNull())
        inUse.push_back(mHeldPiece);
    return inUse;
}

OverlayWindow::WindowPoint OverlayWindow::windowAt(QPoint point) const
{
    for (size_t i = 0; i < mUsed; ++i)
        if (mPieces[i]->area().contains(point))
            return {mPieces[i].get(), point - mPieces[i]->area().topLeft()};
    return {};
}

void OverlayWindow::UpdateWhole()
{
    mComposition.changedWhole = true;
    Update();
}

void OverlayWindow::UpdateShow()
{
    const bool mapped = Mapped();
    mShown = true;
    Update();
    if (!mapped)
        return;
    for (const std::unique_ptr<OverlayPiece> &piece : mPieces)
        if (piece->isVisible())
            piece->raise();
}

void OverlayWindow::Hide()
{
    mShown = false;
    mHeld = false;
    mHeldPiece = nullptr;
    hideWindows();
}

void OverlayWindow::Close()
{
    Hide();
    for (const std::unique_ptr<OverlayPiece> &piece : mPieces)
        piece->close();
}

bool OverlayWindow::Event_MouseDown(int, int, int)
{
    return false;
}

bool OverlayWindow::Event_MouseMoved(int, int, int)
{
    return false;
}

bool OverlayWindow::Event_MouseUp(int, int, int)
{
    return false;
}

void OverlayWindow::paintPiece(OverlayPiece &piece, const QRegion &region)
{
    // Every pixel asked for is painted: the composition on the shape, see-through off it, so a
    // window system that shows the piece whole (without its window shape) shows no old band.
    const QPoint origin = piece.area().topLeft();
    const QRegion inside =
        picturesUsable() ? region.translated(origin) & piece.area() & mComposition.shape : QRegion();
    QPainter painter(&piece);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &rect : region - inside.translated(-origin))
        painter.fillRect(rect, Qt::transparent);
    for (const QRect &rect : inside)
        paintComposed(painter, rect, origin);
    painter.end();
    if (std::exchange(piece.awaitingPaint, false) && mAwaitingPaint && !awaitingAnyPaint())
        announceOnScreen();
}

void OverlayWindow::paintComposed(QPainter &painter, const QRect &rect, QPoint pieceOrigin)
{
    // Strips of whole rows where the rectangle is narrow enough, of columns otherwise.
    mStrip.resize(kStripPixels);
    auto *bits = reinterpret_cast<uchar *>(mStrip.data());
    const int width = std::min(rect.width(), kStripPixels);
    const int rows = std::max(1, std::min(rect.height(), kStripPixels / width));
    for (int top = rect.top(); top <= rect.bottom(); top += rows) {
        for (int left = rect.left(); left <= rect.right(); left += width) {
            const QRect strip(left, top, std::min(width, rect.right() + 1 - left),
                              std::min(rows, rect.bottom() + 1 - top));
            const qsizetype line = qsizetype{strip.width()} * 4;
            composePixels(strip, bits, line);
            painter.drawImage(strip.topLeft() - pieceOrigin, QImage(bits, strip.width(), strip.height(), line,
                                                                    QImage::Format_ARGB32_Premultiplied));
        }
    }
}

void OverlayWindow::announceOnScreen()
{
    mAwaitingPaint = false;
    // The paints go to the window system once this event is done; a hide before then is a new
    // start.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!Mapped() || mAwaitingPaint || mOnScreen)
                return;
            mOnScreen = true;
            emit shownOnScreen();
        },
        Qt::QueuedConnection);
}

void OverlayWindow::piecePress(OverlayPiece &piece, QMouseEvent *event)
{
    if (mIgnoreMouseClicks) {
        event->ignore();
        return;
    }
    mHeld = true;
    mHeldPiece = &piece;
    const QPoint p = event->position().toPoint() + piece.pos() - mBounds.topLeft();
    Event_MouseDown(p.x(), p.y(), static_cast<int>(event->button()));
    event->accept();
}

void OverlayWindow::pieceMove(OverlayPiece &piece, QMouseEvent *event)
{
    if (mHeld && event->buttons() == Qt::NoButton) {
        // The release went elsewhere (another client took the pointer): nothing holds the piece.
        mHeld = false;
        mHeldPiece = nullptr;
        applyMapping();
    }
    const QPoint p = event->position().toPoint() + piece.pos() - mBounds.topLeft();
    Event_MouseMoved(p.x(), p.y(), static_cast<int>(event->buttons()));
    event->accept();
}

void OverlayWindow::pieceRelease(OverlayPiece &piece, QMouseEvent *event)
{
    if (!mHeld) {
        event->ignore(); // the press was refused, or went to another window
        return;
    }
    // Cleared first: the owner's redraw at the release may leave nothing to show, and the piece
    // then goes off the screen at once.
    if (event->buttons() == Qt::NoButton) {
        mHeld = false;
        mHeldPiece = nullptr;
    }
    const QPoint p = event->position().toPoint() + piece.pos() - mBounds.topLeft();
    Event_MouseUp(p.x(), p.y(), static_cast<int>(event->button()));
    applyMapping();
    event->accept();
}
