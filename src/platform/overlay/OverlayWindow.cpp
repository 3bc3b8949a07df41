#include "platform/overlay/OverlayWindow.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {
// A region that holds no pixel of the window but is not empty: QWidget::setMask() with an empty
// region would drop the shape and let the whole window take presses.
const QRect kNoInput(-1, -1, 1, 1);

qint64 keyOf(const QImage *picture)
{
    return picture ? picture->cacheKey() : 0;
}
} // namespace

OverlayWindow::OverlayWindow(int left, int top, int width, int height, bool noActivate, bool topMost)
    : QWidget(nullptr), mBounds(left, top, std::max(width, 0), std::max(height, 0))
{
    // Mapped past the window manager: a managed overlay gets a frame window of the manager's, whose
    // input region covers the band whatever the overlay's own shape says, so with clicks ignored
    // the frame would still eat the presses on the band.
    Qt::WindowFlags flags =
        Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::BypassWindowManagerHint;
    if (noActivate)
        flags |= Qt::WindowDoesNotAcceptFocus;
    if (topMost)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("Framewick overlay"));
    QWidget::setMask(QRegion(kNoInput));
    mComposition.inputShape = QRegion(kNoInput);
    applyBounds();
}

OverlayWindow::~OverlayWindow() = default;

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
    setGeometry(mBounds.left(), mBounds.top(), std::max(mBounds.width(), 1), std::max(mBounds.height(), 1));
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
    QWidget::setMask(mComposition.inputShape);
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
    const Qt::WindowFlags flags = windowFlags() | Qt::WindowTransparentForInput;
    QWindow *native = windowHandle();
    if (!native) {
        setWindowFlags(flags); // takes effect when the window is made
        return;
    }
    // QWidget::setWindowFlags would unmap the window and map it anew; the native window takes the
    // new flag (an empty input shape) in place, and the widget is told without touching it.
    overrideWindowFlags(flags);
    native->setFlags(flags);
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
        runs.clear();
        int runStart = -1;
        for (int x = left; x < end; ++x) {
            if (qBlue(m[x]) == 255) {
                if (runStart >= 0) {
                    runs.emplace_back(runStart, x);
                    runStart = -1;
                }
            } else if (runStart < 0) {
                runStart = x;
            }
        }
        if (runStart >= 0)
            runs.emplace_back(runStart, end);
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
    QWidget::setMask(mComposition.inputShape);
    if (!composed.isEmpty())
        update(composed);
    applyMapping();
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

void OverlayWindow::applyMapping()
{
    // A shown overlay with no pixel to show is taken off the screen rather than left mapped with
    // the token shape: Qt paints nothing outside a window's shape, so the pixels the last shape
    // uncovered would never be repainted, and a compositor told only of the shape change may leave
    // them on the screen. Every compositor repaints what an unmapped window covered. A window
    // holding a press stays mapped until the release: the window system's grab of the pointer
    // ends with the mapping, and the release would then never arrive.
    const bool mapped = mShown && (!mComposition.shape.isEmpty() || (mHeld && isVisible()));
    if (mapped == isVisible())
        return;
    if (mapped) {
        mOnScreen = false;
        mAwaitingPaint = true;
        show();
        raise();
    } else {
        hideWindow();
    }
}

void OverlayWindow::hideWindow()
{
    mAwaitingPaint = false;
    mOnScreen = false;
    hide();
}

void OverlayWindow::UpdateWhole()
{
    mComposition.changedWhole = true;
    Update();
}

void OverlayWindow::UpdateShow()
{
    const bool mapped = isVisible();
    mShown = true;
    Update();
    if (mapped && isVisible())
        raise();
}

void OverlayWindow::Hide()
{
    mShown = false;
    mHeld = false;
    hideWindow();
}

void OverlayWindow::Close()
{
    mShown = false;
    mHeld = false;
    mAwaitingPaint = false;
    mOnScreen = false;
    close();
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

void OverlayWindow::paintEvent(QPaintEvent *event)
{
    // The window shows nothing outside its shape: what lies there is not painted at all. Inside,
    // the pixels are composed from the pictures straight into the window, a strip at a time.
    const QRegion area = event->region() & mComposition.inputShape & rect();
    if (!area.isEmpty() && picturesUsable()) {
        mStrip.resize(kStripPixels);
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &rect : area) {
            // Strips of whole rows where the rectangle is narrow enough, of columns otherwise.
            const int width = std::min(rect.width(), kStripPixels);
            const int rows = std::max(1, std::min(rect.height(), kStripPixels / width));
            for (int top = rect.top(); top <= rect.bottom(); top += rows) {
                for (int left = rect.left(); left <= rect.right(); left += width) {
                    const QRect strip(left, top, std::min(width, rect.right() + 1 - left),
                                      std::min(rows, rect.bottom() + 1 - top));
                    auto *bits = reinterpret_cast<uchar *>(mStrip.data());
                    const qsizetype line = qsizetype{strip.width()} * 4;
                    composePixels(strip, bits, line);
                    painter.drawImage(strip.topLeft(), QImage(bits, strip.width(), strip.height(), line,
                                                              QImage::Format_ARGB32_Premultiplied));
                }
            }
        }
    }

    if (mAwaitingPaint) {
        mAwaitingPaint = false;
        // The paint goes to the window system once this event is done; a hide before then is a
        // new start.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!isVisible() || mAwaitingPaint || mOnScreen)
                    return;
                mOnScreen = true;
                emit shownOnScreen();
            },
            Qt::QueuedConnection);
    }
}

void OverlayWindow::mousePressEvent(QMouseEvent *event)
{
    if (mIgnoreMouseClicks) {
        event->ignore();
        return;
    }
    mHeld = true;
    const QPoint p = event->position().toPoint();
    Event_MouseDown(p.x(), p.y(), static_cast<int>(event->button()));
    event->accept();
}

void OverlayWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (mHeld && event->buttons() == Qt::NoButton) {
        // The release went elsewhere (another client took the pointer): nothing holds the window.
        mHeld = false;
        applyMapping();
    }
    const QPoint p = event->position().toPoint();
    Event_MouseMoved(p.x(), p.y(), static_cast<int>(event->buttons()));
    event->accept();
}

void OverlayWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (!mHeld) {
        event->ignore(); // the press was refused, or went to another window
        return;
    }
    // Cleared first: the owner's redraw at the release may leave nothing to show, and the window
    // then goes off the screen at once.
    if (event->buttons() == Qt::NoButton)
        mHeld = false;
    const QPoint p = event->position().toPoint();
    Event_MouseUp(p.x(), p.y(), static_cast<int>(event->button()));
    applyMapping();
    event->accept();
}
