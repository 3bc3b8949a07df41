#include "widgets/audio/AudLevelStripBase.h"

#include "core/gui/DesignFont.h"
#include "core/gui/PlainText.h"
#include "device/Glintar.h"
#include "platform/picturebutton/PictureButton.h"
#include "widgets/blocks/ArrowStep.h"
#include "widgets/blocks/ButtonFace.h"
#include "widgets/blocks/ControlBox.h"
#include "widgets/blocks/MyUpDown.h"
#include "widgets/blocks/PaintLayer.h"
#include "widgets/blocks/ToggleButton.h"
#include "widgets/blocks/ValueFieldSteps.h"
#include "widgets/blocks/ValueTextField.h"
#include "widgets/blocks/glSlider.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

// The ticks beside the fader: grey at the ends of the thumb's travel, black at the default.
constexpr int kTickLeft = 42;
constexpr int kTickRight = 48;
constexpr int kDefaultTickRight = 50;
// Where the thumb's travel begins and ends inside the fader.
constexpr int kTravelInsetTop = 11;
constexpr int kTravelInsetBottom = 12;
const QColor kTickGrey(0x77, 0x77, 0x77);

// The toggles' colours: green when on, light grey when off, a single-colour frame.
const QColor kToggleOn(0x00, 0x97, 0x01);
const QColor kToggleOnText(0xFF, 0xFF, 0xFF);
const QColor kToggleOff(0xD8, 0xD8, 0xD8);
const QColor kToggleOffText(0x00, 0x00, 0x00);
const QColor kToggleFrame(0x55, 0x55, 0x55);

constexpr qint64 kTieBit = 16;
constexpr qint64 kInvertBit = 32;
// Set-value flags: a level, and a bit of the assignment word the unit is to flip.
constexpr int kLevelFlag = 0;
constexpr int kBitFlag = 6;

QFont systemFont(int points)
{
    QFont f;
    if (points > 0)
        DesignFont::setSize(f, points);
    return f;
}

} // namespace

AudLevelStripBase::AudLevelStripBase(const Design &design, QWidget *parent,
                                     const Blocks::BlockEnvironment &blocks)
    : GLControlContainer(parent), mDesign(design)
{
    resize(kOwnWidth, kOwnHeight);
    setFocusPolicy(Qt::NoFocus);
    mBuses.resize(design.buses);

    mControlBox = new QGroupBox(QString::fromLatin1(design.caption), this);
    mControlBox->setObjectName(QStringLiteral("ControlBox"));
    mControlBox->setGeometry(0, 0, kOwnWidth, kOwnHeight);
    mControlBox->setFont(systemFont(10));

    // The box and the tick layer sit at the strip's origin: the strip's pixels are the layer's.
    mTickLayer = new PaintLayer(mControlBox, [this](QPainter &p) { Event_Paint(p); });
    mTickLayer->setObjectName(QStringLiteral("TickLayer"));
    mTickLayer->setGeometry(0, 0, kOwnWidth, kOwnHeight);

    // The box sits at the strip's origin, so every child's place is the same in both.
    mDefaultButton = new PictureButton(mControlBox);
    mDefaultButton->setObjectName(QStringLiteral("DefaultButton"));
    mDefaultButton->setGeometry(5, 206, 52, 18);
    mDefaultButton->setText(QStringLiteral("Default"));
    mDefaultButton->setFont(systemFont(10));
    mDefaultButton->setIcon(ButtonFace::forSize(QSize(52, 18)));
    mDefaultButton->setIconSize(QSize(52, 18));

    mSlider = new glSlider(mControlBox);
    mSlider->setObjectName(QStringLiteral("Slider"));
    mSlider->setGeometry(21, 54, 21, 139);
    mSlider->setRange(0, 100);
    mSlider->setValue(0);
    mSlider->setSingleStep(1);
    mSlider->setPageStep(20);
    mSlider->setTickPosition(QSlider::NoTicks);
    // A drag reports one value, on release.
    mSlider->setTracking(false);

    mValueField = new ValueTextField(mControlBox);
    mValueField->setObjectName(QStringLiteral("ValueField"));
    mValueField->setGeometry(8, 21, 39, 22);
    mValueField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ValueWidgets::setFieldColours(mValueField);

    mUnitLabel = new QLabel(mControlBox);
    mUnitLabel->setObjectName(QStringLiteral("UnitLabel"));
    mUnitLabel->setGeometry(70, 22, 41, 20);
    mUnitLabel->setFont(systemFont(10));
    PlainText::setLabel(mUnitLabel, QStringLiteral("Units"));
    ValueWidgets::setLabelColour(mUnitLabel);

    // The eight-bus strip makes its heading and Tie between the first and the second toggle.
    const QList<int> &order = design.busOrder;
    if (design.eightBus) {
        makeBusToggle(order.value(0, 1));
        makeTie();
        makeBusText();
        for (qsizetype i = 1; i < order.size(); ++i)
            makeBusToggle(order.at(i));
    } else {
        for (const int index : order)
            makeBusToggle(index);
        makeTie();
        makeBusText();
    }

    mUpDown = new MyUpDown(mControlBox, blocks);
    mUpDown->setObjectName(QStringLiteral("MyUpDownAdj"));
    mUpDown->move(51, 18);

    mInvert = makeToggle(QStringLiteral("NewInvertButton"), QStringLiteral("Invert"), QRect(66, 197, 43, 20));

    // Only the fader and the field take the keyboard focus; Tab moves between the two.
    setTabOrder(mSlider, mValueField);

    // Handlers last, so that the settings above raise none of them.
    mDefaultButton->MouseDownHandler = [this](int x, int y) {
        DefaultButton_MouseDown(x, y);
        return true; // the button takes the press; its release inside is the click
    };
    mDefaultButton->MouseUpHandler = [this](int x, int y) {
        if (mDefaultButton->rect().contains(x, y))
            DefaultButton_Action();
    };
    mSlider->installEventFilter(this);
    connect(mSlider, &QSlider::valueChanged, this, [this](int) { Slider_ValueChanged(); });
    connect(mValueField, &ValueTextField::LostFocus, this, &AudLevelStripBase::ValueField_LostFocus);
    mValueField->KeyDownHandler = [this](const QString &key) { return ValueField_KeyDown(key); };
    mValueField->MouseDownHandler = [this](int x, int y) { return ValueField_MouseDown(x, y); };
    for (int i = 1; i <= busCount(); ++i) {
        if (ToggleButton *bus = mBuses.at(i - 1))
            connect(bus, &ToggleButton::Action, this, [this, i] { OutputBusAssign_Action(i); });
    }
    connect(mOutputTie, &ToggleButton::Action, this, &AudLevelStripBase::OutputTie_Action);
    connect(mUpDown, &MyUpDown::ValueChange, this, &AudLevelStripBase::MyUpDownAdj_ValueChange);
    connect(mInvert, &ToggleButton::Action, this, &AudLevelStripBase::NewInvertButton_Action);
}

AudLevelStripBase::~AudLevelStripBase()
{
    mValueField->detach(this);
    // Nor may the fader reach the strip.
    mSlider->removeEventFilter(this);
    mSlider->disconnect(this);
}

// ---- children ----------------------------------------------------------------------------

ToggleButton *AudLevelStripBase::makeToggle(const QString &name, const QString &text, QRect place)
{
    auto *t = new ToggleButton(mControlBox);
    t->setObjectName(name);
    t->setGeometry(place);
    t->Text = text;
    t->TextSize = 10;
    t->CaptionDeltaX = 0;
    t->CaptionDeltaY = 2;
    t->ActiveColor = kToggleOn;
    t->ActiveTextColor = kToggleOnText;
    t->InactiveColor = kToggleOff;
    t->InactiveTextColor = kToggleOffText;
    t->TopLeftColor = kToggleFrame;
    t->BottomRightColor = kToggleFrame;
    t->setFocusPolicy(Qt::NoFocus);
    return t;
}

void AudLevelStripBase::makeBusToggle(int index)
{
    if (index < 1 || index > busCount())
        return;
    QRect place;
    QString text;
    if (mDesign.eightBus) {
        // Two columns of four: odd buses left, even ones right.
        place = QRect((index % 2) ? 66 : 89, 76 + 23 * ((index - 1) / 2), 20, 20);
        text = QString::number(index);
    } else {
        place = QRect(70, 76 + 23 * (index - 1), 35, 20);
        text = QStringLiteral("Ch %1").arg(index);
    }
    mBuses[index - 1] = makeToggle(QStringLiteral("OutputBusAssign%1").arg(index), text, place);
}

void AudLevelStripBase::makeTie()
{
    mOutputTie = makeToggle(QStringLiteral("OutputTie"), QStringLiteral("Tie"), QRect(66, 171, 43, 20));
}

void AudLevelStripBase::makeBusText()
{
    mBusText = new QLabel(mControlBox);
    mBusText->setObjectName(QStringLiteral("OutputBusAssignText"));
    mBusText->setGeometry(61, 50, 53, 27);
    // Wrapped within the label; where the platform's 9-point font needs more than its two
    // lines, a smaller size keeps the whole heading in view.
    QFont font = systemFont(9);
    const QString heading = QStringLiteral("Output Bus Ch Assign");
    while (font.pixelSize() > 6 &&
           QFontMetrics(font)
                   .boundingRect(QRect(0, 0, 53, 1000), Qt::TextWordWrap | Qt::AlignHCenter, heading)
                   .height() > 27)
        font.setPixelSize(font.pixelSize() - 1);
    mBusText->setFont(font);
    mBusText->setWordWrap(true);
    mBusText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    PlainText::setLabel(mBusText, heading);
    ValueWidgets::setLabelColour(mBusText);
}

ToggleButton *AudLevelStripBase::OutputBusAssign(int index) const
{
    return index >= 1 && index <= busCount() ? mBuses.at(index - 1) : nullptr;
}

qint64 AudLevelStripBase::busBit(int index) const
{
    if (index < 1 || index > busCount())
        return 0;
    return index > 4 ? qint64(1) << (index + 1) : qint64(1) << (index - 1);
}

GLControlPtr AudLevelStripBase::assignmentControl() const
{
    const std::shared_ptr<Glintar> unit = owner();
    const qint64 next = controlNumber + 1;
    if (!unit || controlNumber < 0 || next >= kGLControlCount)
        return nullptr;
    return unit->GLControls()[std::size_t(next)];
}

// ---- opening and display -----------------------------------------------------------------

void AudLevelStripBase::Event_Open()
{
    MyUpDownAdj_Open();
    const GLControlPtr record = control();
    if (!record)
        return;
    mControlBox->setTitle(PlainText::caption(record->controlName));
    mSlider->SetMinMax(record->controlValueMin, record->controlValueMax);
    PlainText::setLabel(mUnitLabel, record->controlUnitName);
    userInput = false;
    UpdateDisplay();
}

void AudLevelStripBase::UpdateDisplay()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    mControlBox->setEnabled(record->controlEnabled);
    moveFader(record->controlValueCurrent);
    if (!userInput)
        showRaw(record->controlValueCurrent);

    const GLControlPtr assignment = assignmentControl();
    const bool known = assignment != nullptr;
    // Widened with its sign: -1 lights every toggle.
    const qint64 word = known ? qint64(assignment->controlValueCurrent) : 0;
    const auto show = [&](ToggleButton *t, qint64 bit) {
        if (!t)
            return;
        t->setEnabled(known);
        t->setValue(known && (word & bit) != 0);
    };
    for (int i = 1; i <= busCount(); ++i)
        show(mBuses.at(i - 1), busBit(i));
    show(mOutputTie, kTieBit);
    show(mInvert, kInvertBit);
    // The default tick follows the record.
    mTickLayer->update();
}

AudLevelStripBase::Ticks AudLevelStripBase::ticks() const
{
    Ticks t;
    t.top = mSlider->y() + kTravelInsetTop;
    t.bottom = mSlider->y() + mSlider->height() - kTravelInsetBottom;
    const GLControlPtr record = control();
    if (!record)
        return t;
    // In plain int: the 16-bit differences can exceed 16 bits.
    const qint64 below = qint64(record->controlValueDefault) - qint64(record->controlValueMin);
    const qint64 above = qint64(record->controlValueMax) - qint64(record->controlValueDefault);
    if (below + above == 0)
        return t;
    const double f = double(below) / double(below + above);
    t.hasDefault = true;
    t.y = int(t.top + t.bottom - std::trunc(t.top + f * (t.bottom - t.top)));
    return t;
}

void AudLevelStripBase::Event_Paint(QPainter &p) const
{
    if (mControlBox->isHidden())
        return;
    const Ticks t = ticks();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kTickGrey, 1));
    p.drawLine(kTickLeft, t.top, kTickRight, t.top);
    if (t.hasDefault) {
        p.setPen(QPen(QColor(0x00, 0x00, 0x00), 1));
        p.drawLine(kTickLeft, t.y, kDefaultTickRight, t.y);
    }
    p.setPen(QPen(kTickGrey, 1));
    p.drawLine(kTickLeft, t.bottom, kTickRight, t.bottom);
}

// ---- shared steps ------------------------------------------------------------------------

void AudLevelStripBase::moveFader(qint64 raw)
{
    mMovingFader = true;
    mSlider->setActualValue(raw);
    mMovingFader = false;
}

void AudLevelStripBase::showRaw(qint64 raw)
{
    ValueWidgets::ShowRaw(*this, *mValueField, raw);
}

void AudLevelStripBase::sendLevel(qint64 raw)
{
    ValueWidgets::SendValue(*this, raw, kLevelFlag);
}

void AudLevelStripBase::sendBit(qint64 bit)
{
    const std::shared_ptr<Glintar> unit = owner();
    const GLControlPtr record = control();
    // Without an assignment control a bit would go to whatever control n + 1 wraps to.
    if (!unit || !record || !assignmentControl())
        return;
    unit->SetControl(int(controlNumber + 1), QVariant(bit), QVariant(record->controlString), kBitFlag);
}

void AudLevelStripBase::commitField()
{
    ValueWidgets::CommitField(
        *this, *mValueField, [this](qint64 raw) { moveFader(raw); }, [this](qint64 raw) { sendLevel(raw); });
}

// ---- handlers ----------------------------------------------------------------------------

bool AudLevelStripBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mSlider) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
                Slider_MouseDown(pos.x(), pos.y());
                mFaderHeld = true;
            }
            break;
        case QEvent::MouseButtonRelease:
            mFaderHeld = false;
            // A release that will not change the value (the thumb was not moved, or a groove
            // press has already been sent) disarms the fader and ends the edit here: a press
            // that changes nothing must not leave the next refresh to be echoed to the unit.
            if (mSlider->userInput && mSlider->sliderPosition() == mSlider->value()) {
                mSlider->userInput = false;
                userInput = false;
            }
            break;
        case QEvent::KeyPress:
        case QEvent::Wheel:
            // The user moves the focused fader by key or wheel: that move is sent too, or the
            // fader would show a level the unit never got.
            mSlider->userInput = true;
            break;
        default:
            break;
        }
    }
    return GLControlContainer::eventFilter(watched, event);
}

bool AudLevelStripBase::Slider_MouseDown(int, int)
{
    mSlider->userInput = true;
    userInput = true;
    return false;
}

void AudLevelStripBase::Slider_ValueChanged()
{
    // Only the user's own move is sent: never a position the program set, armed or not. While
    // a groove press is held, each of its repeated steps is the user's.
    if (mMovingFader || !(mSlider->userInput || mFaderHeld))
        return;
    const qint64 v = mSlider->ActualValue();
    showRaw(v);
    sendLevel(v);
    mSlider->userInput = false;
    ValueTextField::DropWindowFocus(this);
    // The move is sent: the field follows the unit again.
    userInput = false;
}

void AudLevelStripBase::DefaultButton_Action()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    // Sent as the record holds it, unclamped, even when the level already has it.
    const qint64 def = record->controlValueDefault;
    moveFader(def);
    showRaw(def);
    sendLevel(def);
}

bool AudLevelStripBase::DefaultButton_MouseDown(int, int)
{
    return false;
}

void AudLevelStripBase::MyUpDownAdj_ValueChange(int delta)
{
    ValueWidgets::ArrowStep(*this, *mValueField, delta, [this](qint64 raw) { sendLevel(raw); });
}

void AudLevelStripBase::MyUpDownAdj_Open()
{
    mUpDown->repeatRate = 100;
}

void AudLevelStripBase::ValueField_LostFocus()
{
    ValueWidgets::CommitOnLostFocus(*this, [this] { commitField(); });
}

bool AudLevelStripBase::ValueField_KeyDown(const QString &key)
{
    return ValueWidgets::CommitOnKey(*this, key, [this] { commitField(); });
}

bool AudLevelStripBase::ValueField_MouseDown(int, int)
{
    userInput = true;
    return false;
}

void AudLevelStripBase::OutputBusAssign_Action(int index)
{
    const qint64 bit = busBit(index);
    if (bit != 0)
        sendBit(bit);
}

void AudLevelStripBase::OutputTie_Action()
{
    sendBit(kTieBit);
}

void AudLevelStripBase::NewInvertButton_Action()
{
    sendBit(kInvertBit);
}
