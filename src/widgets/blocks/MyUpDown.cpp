#include "widgets/blocks/MyUpDown.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// The first repeat waits half a second, so that a click gives exactly one step.
constexpr int kFirstRepeatMs = 500;

// A small filled triangle in a 15 x 15 cell, drawn at the given device-pixel ratio.
QPixmap drawArrow(bool up, qreal ratio)
{
    const int side = 15;
    QPixmap pm(QSize(side, side) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A 9 px wide, 5 px high triangle centred in the cell.
    const qreal left = 3.0, right = 12.0, mid = 7.5;
    const qreal top = 5.0, bottom = 10.0;
    if (up) {
        path.moveTo(left, bottom);
        path.lineTo(right, bottom);
        path.lineTo(mid, top);
    } else {
        path.moveTo(left, top);
        path.lineTo(right, top);
        path.lineTo(mid, bottom);
    }
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.drawPath(path);
    return pm;
}

QIcon makeArrow(bool up)
{
    QIcon icon;
    icon.addPixmap(drawArrow(up, 1.0));
    icon.addPixmap(drawArrow(up, 2.0));
    return icon;
}
} // namespace

namespace ArrowPictures {
const QIcon &MyUpDownArrow_Up()
{
    static const QIcon icon = makeArrow(true);
    return icon;
}
const QIcon &MyUpDownArrow_Down()
{
    static const QIcon icon = makeArrow(false);
    return icon;
}
} // namespace ArrowPictures

MyUpDown::MyUpDown(QWidget *parent, const Blocks::BlockEnvironment &blocks)
    : QWidget(parent), mRepeatTimer(blocks.timers->createTimer())
{
    setFixedSize(15, 29);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);

    mUp = new PictureButton(this);
    mUp->setObjectName(QStringLiteral("Up"));
    mUp->setGeometry(0, 0, 15, 15);
    mUp->setIcon(ArrowPictures::MyUpDownArrow_Up());
    mUp->setIconSize(QSize(15, 15));

    // The down arrow begins on the up arrow's last pixel row (rows 14 to 28).
    mDown = new PictureButton(this);
    mDown->setObjectName(QStringLiteral("Down"));
    mDown->setGeometry(0, 14, 15, 15);
    mDown->setIcon(ArrowPictures::MyUpDownArrow_Down());
    mDown->setIconSize(QSize(15, 15));
    mDown->setIconDelta(0, 1);

    mUp->MouseDownHandler = [this](int x, int y) { return Up_MouseDown(mUp, x, y); };
    mUp->MouseUpHandler = [this](int x, int y) { Up_MouseUp(mUp, x, y); };
    mDown->MouseDownHandler = [this](int x, int y) { return Down_MouseDown(mDown, x, y); };
    mDown->MouseUpHandler = [this](int x, int y) { Down_MouseUp(mDown, x, y); };
    // A press that ends without a release (button disabled or hidden while held) must not
    // leave the repeat running.
    connect(mUp, &PictureButton::pressAbandoned, this, &MyUpDown::stopRepeat);
    connect(mDown, &PictureButton::pressAbandoned, this, &MyUpDown::stopRepeat);

    mRepeatTimer->onTimeout = [this] { RepeatTimer_Action(); };
}

MyUpDown::~MyUpDown()
{
    mRepeatTimer->stop();
}

void MyUpDown::pressed(int direction)
{
    repaint();
    activeDirection = direction;
    mRepeatTimer->start(kFirstRepeatMs, false);
}

bool MyUpDown::Up_MouseDown(PictureButton *, int, int)
{
    pressed(1);
    return true;
}

bool MyUpDown::Down_MouseDown(PictureButton *, int, int)
{
    pressed(0);
    return true;
}

void MyUpDown::Up_MouseUp(PictureButton *, int, int)
{
    mRepeatTimer->stop();
    emit ValueChange(1);
}

void MyUpDown::Down_MouseUp(PictureButton *, int, int)
{
    mRepeatTimer->stop();
    emit ValueChange(0);
}

void MyUpDown::RepeatTimer_Action()
{
    emit ValueChange(int(activeDirection));
    if (repeatRate > 0 && repeatRate < mRepeatTimer->interval())
        mRepeatTimer->setInterval(int(repeatRate));
}

void MyUpDown::stopRepeat()
{
    mRepeatTimer->stop();
}

void MyUpDown::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        stopRepeat();
    QWidget::changeEvent(event);
}

void MyUpDown::hideEvent(QHideEvent *event)
{
    stopRepeat();
    QWidget::hideEvent(event);
}
