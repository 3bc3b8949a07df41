/*
 * Turns presses on a pad of buttons into set values for the owning unit. The constructor builds
 * the buttons, files them by set and code, and binds their handlers. An arrow press stores its
 * code and starts the timer, whose ticks send that code with a rising count; the release stops the
 * timer, clears waiting repeats and sends count 0. The tick and release handlers take the code
 * from activeButton, so a press has to set it first. Limit buttons and Default send on release
 * only, without repeats.
 */
#include "widgets/action/ControlAction2D.h"

#include "core/gui/DesignFont.h"
#include "core/gui/PlainText.h"
#include "device/Glintar.h"
#include "platform/picturebutton/PictureButton.h"
#include "widgets/action/ActionPictures.h"
#include "widgets/blocks/BlockTimer.h"
#include "widgets/blocks/ButtonFace.h"
#include "widgets/blocks/ControlBox.h"

#include <QGroupBox>

namespace {
// Flag of the pad's set values: the value is a button code (high byte) and a count (low byte).
constexpr int kPadFlag = 8;

// Packs the code into the high byte and the count into the low byte; the masks keep either from
// spilling into the other. Code 8 with count 3 gives 0x0803.
qint64 padValue(qint64 code, qint64 count)
{
    return (code & 0xFF) << 8 | (count & 0xFF);
}

// These serve both as keys of mSets and as the start of the buttons' object names, such as
// "Action2D4" for the down arrow.
const QString kAction2D = QStringLiteral("Action2D");
const QString kExtraAction2D = QStringLiteral("ExtraAction2D");
const QString kDefaultSet = QStringLiteral("Default");
} // namespace

ControlAction2D::ControlAction2D(QWidget *parent, const Blocks::BlockEnvironment &blocks)
    : GLControlContainer(parent), mTimer(blocks.timers->createTimer())
{
    resize(kOwnWidth, kOwnHeight);
    setFocusPolicy(Qt::NoFocus);

    mControlBox =
        ValueWidgets::makeControlBox(this, QStringLiteral("Control Name"), QSize(kOwnWidth, kOwnHeight));

    // The creation order the pad has always had; the box sits at the pad's origin.
    makeButton(kAction2D, kDown, QRect(66, 89, 32, 32))->setIcon(ActionPictures::Control_Arrow_Down());
    makeButton(kAction2D, kLeft, QRect(28, 64, 32, 32))->setIcon(ActionPictures::Control_Arrow_Left());
    makeButton(kAction2D, kRight, QRect(104, 64, 32, 32))->setIcon(ActionPictures::Control_Arrow_Right());
    makeButton(kExtraAction2D, kLimitRight, QRect(142, 64, 15, 32))
        ->setIcon(ActionPictures::Control_Arrow_Limit_Right());
    makeButton(kExtraAction2D, kLimitLeft, QRect(7, 64, 15, 32))
        ->setIcon(ActionPictures::Control_Arrow_Limit_Left());
    makeButton(kExtraAction2D, kLimitUp, QRect(66, 20, 32, 15))
        ->setIcon(ActionPictures::Control_Arrow_Limit_Up());
    makeButton(kExtraAction2D, kLimitDown, QRect(66, 127, 32, 15))
        ->setIcon(ActionPictures::Control_Arrow_Limit_Down());
    PictureButton *def = makeButton(kDefaultSet, kDefault, QRect(113, 127, 44, 15));
    def->setText(QStringLiteral("Default"));
    QFont defFont = def->font();
    DesignFont::setSize(defFont, 10);
    def->setFont(ButtonFace::fittingFont(defFont, def->text(), 44 - 4));
    def->setIcon(ButtonFace::forSize(QSize(44, 15)));
    makeButton(kAction2D, kUp, QRect(66, 41, 32, 32))->setIcon(ActionPictures::Control_Arrow_Up());

    for (PictureButton *b : std::as_const(mSets[kAction2D]))
        b->setIconDelta(0, 0);

    // Handlers last.
    for (auto it = mSets[kAction2D].cbegin(); it != mSets[kAction2D].cend(); ++it) {
        // Captured by value, so each handler keeps the code of its own button after the loop has
        // moved on.
        const int code = it.key();
        PictureButton *b = it.value();
        b->MouseDownHandler = [this, code](int x, int y) { return Action2D_MouseDown(code, x, y); };
        b->MouseUpHandler = [this, code](int x, int y) { Action2D_MouseUp(code, x, y); };
        // Disabled, hidden or the grab lost while held: no release comes, so run it here.
        connect(b, &PictureButton::pressAbandoned, this, [this, code] { Action2D_MouseUp(code, 0, 0); });
    }
    for (auto it = mSets[kExtraAction2D].cbegin(); it != mSets[kExtraAction2D].cend(); ++it) {
        const int code = it.key();
        PictureButton *b = it.value();
        b->MouseDownHandler = [this, code](int x, int y) { return ExtraAction2D_MouseDown(code, x, y); };
        b->MouseUpHandler = [this, code](int x, int y) { ExtraAction2D_MouseUp(code, x, y); };
    }
    // The press only reports itself as handled. The action waits for the release and runs only if
    // that lands inside the button, so dragging off cancels it.
    def->MouseDownHandler = [](int, int) { return true; };
    def->MouseUpHandler = [this, def](int x, int y) {
        if (def->rect().contains(x, y))
            Default_Action();
    };
    mTimer->onTimeout = [this] { IncrementTimer_Action(); };
}

ControlAction2D::~ControlAction2D()
{
    // The buttons go after this body; none may call back into a pad half gone.
    for (const auto &set : std::as_const(mSets)) {
        for (PictureButton *b : set) {
            b->disconnect(this);
            b->MouseDownHandler = nullptr;
            b->MouseUpHandler = nullptr;
        }
    }
    // The panel closes while an arrow is held: the unit is told the move ended.
    if (mHeldArrow != 0)
        Action2D_MouseUp(mHeldArrow, 0, 0);
    mTimer->stop();
    mTimer->onTimeout = nullptr;
}

// The control box is the Qt parent and deletes the button; mSets holds plain pointers for lookup.
// A second button with the same set and index would replace the first one's entry.
PictureButton *ControlAction2D::makeButton(const QString &set, int index, QRect place)
{
    auto *b = new PictureButton(mControlBox);
    b->setObjectName(set + QString::number(index));
    b->setGeometry(place);
    b->setIconSize(place.size());
    mSets[set].insert(index, b);
    return b;
}

// An unknown index falls through to nullptr, because value() returns a default and does not insert
// an entry.
PictureButton *ControlAction2D::Action2D(int index) const
{
    return mSets.value(kAction2D).value(index, nullptr);
}

PictureButton *ControlAction2D::ExtraAction2D(int index) const
{
    return mSets.value(kExtraAction2D).value(index, nullptr);
}

PictureButton *ControlAction2D::Default(int index) const
{
    return mSets.value(kDefaultSet).value(index, nullptr);
}

void ControlAction2D::Event_Open()
{
    if (!owner())
        return;
    if (const GLControlPtr record = control())
        mControlBox->setTitle(PlainText::caption(record->controlName));
    mTimer->stop();
    UpdateDisplay();
}

void ControlAction2D::UpdateDisplay()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    mControlBox->setEnabled(record->controlEnabled);
}

void ControlAction2D::send(qint64 code, qint64 count)
{
    if (const std::shared_ptr<Glintar> unit = owner())
        (void)unit->sendValue(controlNumber, padValue(code, count), kPadFlag); // a refusal is logged there
}

// Matches on control number, code, count and flag together. Count 0 is left out of the range on
// purpose, so the end of an earlier move that still waits in the queue is kept. With code 8 held
// for three ticks, 0x0801 to 0x0803 match and 0x0800 does not.
void ControlAction2D::dropOwnRepeats()
{
    const std::shared_ptr<Glintar> unit = owner();
    if (!unit)
        return;
    unit->dropQueuedValues([this](const GLRequest::ShortSetValue &v) {
        const int count = v.value & 0xFF;
        return v.controlNumber == (controlNumber & 0xFF) && (v.value >> 8) == (activeButton & 0xFF) &&
               count >= 1 && count <= kMaxCount && v.flag == kPadFlag;
    });
}

// Sends nothing itself: an arrow let go before the first tick yields only the count 0 of its
// release. Resetting the counter makes each press count from 1 again.
bool ControlAction2D::Action2D_MouseDown(int code, int, int)
{
    activeButton = code;
    mouseDownCounter = 0;
    mHeldArrow = code;
    mTimer->start(kFirstRepeatMs, false);
    return true;
}

void ControlAction2D::IncrementTimer_Action()
{
    ++mouseDownCounter;
    // Tick 20 still sends 15. The cap also keeps the count within the range that dropOwnRepeats
    // recognises.
    send(activeButton, std::min<qint64>(mouseDownCounter, kMaxCount));
    // True on the first tick, which shortens 500 ms to 100; later ticks leave the timer's interval
    // alone.
    if (mTimer->interval() > kRepeatMs)
        mTimer->setInterval(kRepeatMs);
}

// The order matters: the timer stops first so that no new repeat is queued, the waiting ones are
// dropped next, and count 0 goes last, so that none of this move's queued repeats is left ahead of
// it.
void ControlAction2D::Action2D_MouseUp(int, int, int)
{
    // The code stored at the press, wherever the release lands.
    mTimer->stop();
    mHeldArrow = 0;
    dropOwnRepeats();
    send(activeButton, 0);
}

bool ControlAction2D::ExtraAction2D_MouseDown(int code, int, int)
{
    activeButton = code;
    return true;
}

// The position is ignored, so unlike Default a release outside the button still sends. Code 19
// goes out as 0x1300.
void ControlAction2D::ExtraAction2D_MouseUp(int, int, int)
{
    mTimer->stop();
    send(activeButton, 0);
}

// Sends its own code, 0x1400 once packed, and leaves activeButton as the last arrow or limit press
// set it.
void ControlAction2D::Default_Action()
{
    mTimer->stop();
    send(kDefault, 0);
}
