#include "companion_link/DisplaySelectorControl.h"

#include "companion_link/FramewickIPC.h"
#include "core/OutputScreens.h"
#include "core/VorloCore.h"
#include "core/gui/VorloCoreGUI.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

DisplaySelectorControl::DisplaySelectorControl(FramewickIPC &ipc, QWidget *parent)
    : QWidget(parent), mLink(ipc), mScreens([] { return VorloCoreGUI::currentScreens(); })
{
    setObjectName(QStringLiteral("DisplaySelectorControl"));
    resize(480, 320);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const QImage &DisplaySelectorControl::framewickIcon()
{
    static const QImage icon(VorloCore::GetResourcesFolder() + QStringLiteral("/Toolbar_Icon_Framewick.png"));
    return icon;
}

bool DisplaySelectorControl::darkMode() const
{
    const QPalette &p = palette();
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

QImage DisplaySelectorControl::render(const QList<ScreenInfo> &list, QSize size, int activeScreen,
                                      bool darkMode, const QImage &icon)
{
    const DisplaySelectorLayout l = DisplaySelectorLayout::compute(list, size, activeScreen);
    const QColor background = QColor::fromRgb(darkMode ? kDark : kLight);
    // Outlines lie inside their rectangle, one pixel wide.
    const auto outline = [](QPainter &g, const QRect &r, QRgb colour) {
        if (r.width() <= 0 || r.height() <= 0)
            return;
        g.setPen(QPen(QColor::fromRgb(colour), 1));
        g.setBrush(Qt::NoBrush);
        g.drawRect(r.adjusted(0, 0, -1, -1));
    };

    QImage buffer(size, QImage::Format_RGB32);
    buffer.fill(background);
    QPainter g(&buffer);
    outline(g, QRect(QPoint(0, 0), size), kFrame);

    if (!l.pictureSize.isEmpty()) {
        QImage picture(l.pictureSize, QImage::Format_RGB32);
        picture.fill(background);
        QPainter p(&picture);
        for (const int i : l.drawOrder)
            p.fillRect(l.screens.at(i), QColor::fromRgb(i == l.chosen ? kChosen : kOther));
        // Every outline on top, and the strip and the icon over them: where screens overlap,
        // the edges of those beneath still show and the main screen's strip is never hidden.
        for (const QRect &r : l.screens)
            outline(p, r, kOutline);
        if (l.main >= 0) {
            p.fillRect(l.strip, QColor::fromRgb(kStrip));
            outline(p, l.strip, kOutline);
        }
        if (l.chosen >= 0 && !icon.isNull()) {
            const QRect &r = l.screens.at(l.chosen);
            p.drawImage(
                QPointF((r.width() - icon.width()) / 2.0 + r.x(), r.y() + DisplaySelectorLayout::kIconTop),
                icon);
        }
        p.end();
        g.drawImage(l.picturePos, picture);
    }
    return buffer;
}

void DisplaySelectorControl::Update()
{
    // The number a click stores is a place in output-screen order, as Framewick counts it.
    mDrawnScreens = mScreens ? OutputScreens::arrange(mScreens()) : QList<ScreenInfo>{};
    const QSize size = mBuffer.isNull() ? this->size() : mBuffer.size();
    mLayout = DisplaySelectorLayout::compute(mDrawnScreens, size, mLink.activeScreen());
    mBuffer = render(mDrawnScreens, size, mLink.activeScreen(), darkMode(), framewickIcon());
}

void DisplaySelectorControl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (mOpened)
        return;
    // Event_Open: the picture is made once at the size the control has now.
    mOpened = true;
    Update();
    update();
}

void DisplaySelectorControl::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    if (!mBuffer.isNull())
        g.drawImage(QPoint(0, 0), mBuffer);
}

void DisplaySelectorControl::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void DisplaySelectorControl::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    Event_MouseUp(event->position().toPoint());
}

void DisplaySelectorControl::Event_MouseUp(QPoint at)
{
    // A restart under way finishes first; a click meanwhile would stop the new child early.
    if (mLink.restartPending())
        return;
    const int n = mLayout.screenAt(mDrawnScreens, at);
    if (n < 0)
        return;
    mLink.setActiveScreen(n);
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("Selected Screen: ") + QString::number(n));
    mLink.storePref(QStringLiteral("active-screen"), QString::number(n));
    Update();
    repaint();
    if (mLink.talkerConnected())
        mLink.RestartFramewick();
}
