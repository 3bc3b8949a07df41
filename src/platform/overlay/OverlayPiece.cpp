#include "platform/overlay/OverlayPiece.h"

#include "platform/overlay/OverlayWindow.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QWindow>

namespace {
// A region that holds no pixel of the window but is not empty: an empty window shape would drop
// the shape and show the whole window.
const QRect kNoPixel(-1, -1, 1, 1);
} // namespace

OverlayPiece::OverlayPiece(OverlayWindow &owner, Qt::WindowFlags flags, bool noActivate)
    : QWidget(nullptr), mOwner(owner)
{
    setWindowFlags(flags);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("Framewick overlay"));
    // The native window now, so that its shape can be set before it maps.
    create();
    setWindowShape(QRegion(kNoPixel));
}

void OverlayPiece::place(const QRect &area, QPoint origin, const QRegion &shape)
{
    if (area != mArea) {
        mArea = area;
        setGeometry(area.translated(origin));
    }
    setWindowShape((shape & area).translated(-area.topLeft()));
}

void OverlayPiece::release()
{
    mArea = QRect();
    setWindowShape(QRegion(kNoPixel));
}

void OverlayPiece::setTransparentForInput()
{
    // QWidget::setWindowFlags would unmap the window and map it anew; the native window takes the
    // new flag (an empty input shape) in place, and the widget is told without touching it.
    const Qt::WindowFlags flags = windowFlags() | Qt::WindowTransparentForInput;
    overrideWindowFlags(flags);
    windowHandle()->setFlags(flags);
}

void OverlayPiece::setWindowShape(const QRegion &local)
{
    // Set on the native window alone: a widget's own mask would keep Qt from painting outside it,
    // and a compositor that shows the window whole would then show what was painted there before.
    if (local == mWindowShape)
        return;
    mWindowShape = local;
    windowHandle()->setMask(local.isEmpty() ? QRegion(kNoPixel) : local);
}

void OverlayPiece::paintEvent(QPaintEvent *event)
{
    mOwner.paintPiece(*this, event->region());
}

void OverlayPiece::mousePressEvent(QMouseEvent *event)
{
    mOwner.piecePress(*this, event);
}

void OverlayPiece::mouseMoveEvent(QMouseEvent *event)
{
    mOwner.pieceMove(*this, event);
}

void OverlayPiece::mouseReleaseEvent(QMouseEvent *event)
{
    mOwner.pieceRelease(*this, event);
}
