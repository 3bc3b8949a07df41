#include "platform/overlay/OverlayWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <array>
#include <vector>

namespace {
// A region that holds no pixel of the window but is not empty: QWidget::setMask() with an empty
// region would drop the shape and let the whole window take presses.
const QRect kNoInput(-1, -1, 1, 1);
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
    mInputShape = QRegion(kNoInput);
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

void OverlayWindow::setAlpha(double value)
{
    const double clamped = value >= 0.0 ? std::min(value, 1.0) : 0.0; // NaN counts as 0
    if (clamped == mAlpha)
        return;
    mAlpha = clamped;
    if (isVisible())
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

void OverlayWindow::compose()
{
    const int w = mBounds.width();
    const int h = mBounds.height();
    if (mComposed.size() != QSize(w, h) || mComposed.format() != QImage::Format_ARGB32_Premultiplied)
        mComposed = QImage(std::max(w, 0), std::max(h, 0), QImage::Format_ARGB32_Premultiplied);
    const bool usable = mContent && mMaskPicture && !mComposed.isNull() && mContent->width() >= w &&
                        mContent->height() >= h && mMaskPicture->width() >= w && mMaskPicture->height() >= h;
    if (!usable) {
        mComposed.fill(Qt::transparent);
        mInputShape = QRegion(kNoInput);
        return;
    }
    const QImage content =
        mContent->format() == QImage::Format_RGB32 || mContent->format() == QImage::Format_ARGB32
            ? *mContent
            : mContent->convertToFormat(QImage::Format_RGB32);
    const QImage mask =
        mMaskPicture->format() == QImage::Format_RGB32 || mMaskPicture->format() == QImage::Format_ARGB32
            ? *mMaskPicture
            : mMaskPicture->convertToFormat(QImage::Format_RGB32);
    // Opacity per grey level, Alpha included: one table instead of a multiply per pixel.
    std::array<uint, 256> opacity{};
    for (int g = 0; g < 256; ++g)
        opacity[g] = static_cast<uint>((255 - g) * mAlpha + 0.5);

    // The input shape as bands of rows with the same runs of non-white mask pixels.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> runs, bandRuns;
    int bandTop = 0;
    auto flushBand = [&](int bandBottom) {
        for (const auto &[x0, x1] : bandRuns)
            rects.emplace_back(x0, bandTop, x1 - x0, bandBottom - bandTop);
    };
    for (int y = 0; y < h; ++y) {
        const QRgb *c = reinterpret_cast<const QRgb *>(content.constScanLine(y));
        const QRgb *m = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(mComposed.scanLine(y));
        runs.clear();
        int runStart = -1;
        for (int x = 0; x < w; ++x) {
            const int g = qBlue(m[x]);
            if (g == 255) {
                out[x] = 0; // see-through; one pass writes every pixel, no clearing pass first
                if (runStart >= 0) {
                    runs.emplace_back(runStart, x);
                    runStart = -1;
                }
                continue;
            }
            if (runStart < 0)
                runStart = x;
            const uint a = opacity[g];
            const QRgb px = c[x];
            out[x] = qRgba(qRed(px) * a / 255, qGreen(px) * a / 255, qBlue(px) * a / 255, a);
        }
        if (runStart >= 0)
            runs.emplace_back(runStart, w);
        if (y == 0 || runs != bandRuns) {
            if (y > 0)
                flushBand(y);
            bandRuns = runs;
            bandTop = y;
        }
    }
    if (h > 0)
        flushBand(h);
    if (rects.empty()) {
        mInputShape = QRegion(kNoInput);
    } else {
        mInputShape = QRegion();
        mInputShape.setRects(rects.data(), static_cast<int>(rects.size()));
    }
}

void OverlayWindow::Update()
{
    compose();
    QWidget::setMask(mInputShape);
    update();
}

void OverlayWindow::UpdateShow()
{
    Update();
    show();
    raise();
}

void OverlayWindow::Hide()
{
    hide();
}

void OverlayWindow::Close()
{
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

void OverlayWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, mComposed);
}

void OverlayWindow::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    Event_MouseDown(p.x(), p.y(), static_cast<int>(event->button()));
    event->accept();
}

void OverlayWindow::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    Event_MouseMoved(p.x(), p.y(), static_cast<int>(event->buttons()));
    event->accept();
}

void OverlayWindow::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    Event_MouseUp(p.x(), p.y(), static_cast<int>(event->button()));
    event->accept();
}
