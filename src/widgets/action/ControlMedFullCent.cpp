/*
 * Two picture buttons in one frame act on the unit by different routes. Full Screen goes through
 * the do-it sender that ControlDoIt shares, while Center reads the last report of the unit's
 * selection link, has centred() work out the edges and sends them back over the same link. The
 * arithmetic in centred() touches no widget or unit, so it can be called with just a report.
 */
#include "widgets/action/ControlMedFullCent.h"
#include "widgets/blocks/ControlBox.h"

#include "core/gui/DesignFont.h"
#include "device/Glintar.h"
#include "device/UnitOculet.h"
#include "widgets/action/ActionPictures.h"
#include "widgets/action/CaptionedPictureButton.h"
#include "widgets/action/ControlDoIt.h"
#include "widgets/blocks/ButtonFace.h"

#include <QGroupBox>
#include <cmath>

namespace {
CaptionedPictureButton *makeButton(QWidget *parent, const QString &name, const QString &caption,
                                   const QIcon &icon, int left)
{
    auto *b = new CaptionedPictureButton(parent);
    b->setObjectName(name);
    // 6, 19 in the widget while the frame stands at top 13.
    b->setGeometry(left, 6, 72, 45);
    b->setText(caption);
    b->setIcon(icon);
    b->setIconSize(QSize(30, 20));
    b->setIconDelta(0, 2);
    QFont f = b->font();
    DesignFont::setSize(f, 10);
    // The caption must fit 66 pixels: the button's 72 less 6 for its edges.
    b->setFont(ButtonFace::fittingFont(f, caption, 72 - 6));
    // Returning true takes the press, so that the release reaches MouseUpHandler, where the click
    // is decided.
    b->MouseDownHandler = [](int, int) { return true; };
    return b;
}
} // namespace

ControlMedFullCent::ControlMedFullCent(QWidget *parent) : GLControlContainer(parent)
{
    resize(kOwnWidth, kOwnHeight);
    setFocusPolicy(Qt::NoFocus);

    mControlBox = ValueWidgets::makeControlBox(this, QString(), QSize(164, 57));
    mControlBox->move(0, 13);

    mFullscreen = makeButton(mControlBox, QStringLiteral("myFullscreenButton"), QStringLiteral("Full Screen"),
                             ActionPictures::selectfullscreenicon(), 6);
    mCenter = makeButton(mControlBox, QStringLiteral("CenterButton"), QStringLiteral("Center"),
                         ActionPictures::selectcentericon(), 86);
    mFullscreen->MouseUpHandler = [this](int x, int y) {
        // A release outside the button gives the press up without sending anything.
        if (mFullscreen->rect().contains(x, y))
            myFullscreenButton_Action();
    };
    mCenter->MouseUpHandler = [this](int x, int y) {
        if (mCenter->rect().contains(x, y))
            CenterButton_Action();
    };
}

void ControlMedFullCent::Event_Open()
{
    if (!owner())
        return;
    mControlBox->move(0, 0);
    mControlBox->resize(kOwnWidth, 70);
    // From 6 to 15 on the first opening. The step is relative to the present place, so it counts
    // on opening running once.
    mFullscreen->move(mFullscreen->x(), mFullscreen->y() + 9);
    mCenter->move(mCenter->x(), mCenter->y() + 9);
    UpdateDisplay();
}

void ControlMedFullCent::UpdateDisplay()
{
    if (const GLControlPtr record = control())
        mControlBox->setEnabled(record->controlEnabled);
}

void ControlMedFullCent::myFullscreenButton_Action()
{
    ControlDoIt::DoItAction(*this);
}

ControlMedFullCent::Selection ControlMedFullCent::centred(const SelectionReport &report)
{
    const qint64 W = report.screenWidth;
    const qint64 H = report.screenHeight;
    // For 1920 x 1080 this is 960, which puts left at 480 and right at 1440. A 16:9 height is then
    // 540, with top 270 and bottom 810; a 4:3 height is 720, with top 180 and bottom 900.
    const qint64 w = qint64(std::trunc(double(W) * 0.5));
    qint64 h = 0;
    switch (report.aspect) {
    case 0: // 4:3
        h = qint64(std::trunc(double(w) * 0.75));
        break;
    case 1: // manual: half the height
        h = qint64(std::trunc(double(H) * 0.5));
        break;
    case 2: // 16:9
        h = qint64(std::trunc(double(w) * 0.5625));
        break;
    // The height stays 0, so top and bottom meet in the middle: both are 540 for a video 1080
    // high.
    default:
        break;
    }
    // Integer division truncates toward zero.
    return {(W - w) / 2, W - (W - w) / 2, (H - h) / 2, H - (H - h) / 2, report.aspect};
}

void ControlMedFullCent::CenterButton_Action()
{
    const std::shared_ptr<Glintar> unit = owner();
    if (!unit || !unit->myOculet())
        return;
    const Selection s = centred(unit->myOculet()->lastReport());
    unit->myOculet()->SendSelection(s.left, s.right, s.top, s.bottom, s.aspect);
}
