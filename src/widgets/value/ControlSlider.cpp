/*
 * Links a slider, a value field, an arrow pair and a default button to one numeric control. The
 * user's edits end in a raw value that goes out through send() or the shared ValueWidgets steps,
 * and UpdateDisplay brings the record's value back to the slider and field. userInput is the
 * shared state: presses on the field or slider set it, and while it is set a refresh leaves the
 * field's text alone. Event_Open must run before the range and captions are meaningful.
 */
#include "widgets/value/ControlSlider.h"

#include "core/gui/DesignFont.h"
#include "core/gui/PlainText.h"
#include "device/Glintar.h"
#include "widgets/blocks/ArrowStep.h"
#include "widgets/blocks/ControlBox.h"
#include "widgets/blocks/MyUpDown.h"
#include "widgets/blocks/PaintLayer.h"
#include "widgets/blocks/UltimateSlider.h"
#include "widgets/blocks/ValueFieldSteps.h"
#include "widgets/blocks/ValueTextField.h"
#include "widgets/value/ValueRange.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// The default mark sits under the slider: ticks from y 50 to 60, the mark two pixels longer.
constexpr int kMarkTop = 50;
constexpr int kTickBottom = 60;
constexpr int kMarkBottom = 62;
// Inset of the ticks from the slider's ends: where its thumb travel begins and ends.
constexpr int kInsetLeft = 13;
// With the slider at x 80 and 259 wide, the ticks stand at 80 + 13 = 93 and 80 + 259 - 14 = 325.
constexpr int kInsetRight = 14;
const QColor kTickColour(0x77, 0x77, 0x77);

QFont systemFont(int points)
{
    QFont f;
    DesignFont::setSize(f, points);
    return f;
}
} // namespace

ControlSlider::ControlSlider(QWidget *parent, const Blocks::BlockEnvironment &blocks)
    : GLControlContainer(parent)
{
    resize(kOwnWidth, kOwnHeight);
    setFocusPolicy(Qt::NoFocus);

    mControlBox = new QGroupBox(QStringLiteral("Slider"), this);
    mControlBox->setObjectName(QStringLiteral("ControlBox"));
    mControlBox->setGeometry(0, 0, 510, 70);
    mControlBox->setFont(systemFont(10));

    // The default mark's layer, at the box's origin (which is the widget's).
    mMarkLayer = new PaintLayer(mControlBox, [this](QPainter &p) { Event_Paint(p); });
    // Created before the other children, the layer lies lowest in Qt's stacking order, so they are
    // painted over it.
    mMarkLayer->setGeometry(0, 0, 510, 70);

    // The group box sits at the widget's origin, so the children's places are the same in both.
    mDefaultButton = new QPushButton(QStringLiteral("Default"), mControlBox);
    mDefaultButton->setObjectName(QStringLiteral("DefaultButton"));
    mDefaultButton->setGeometry(10, 30, 59, 18);
    mDefaultButton->setFont(systemFont(10));
    // In a dialog, an auto-default button could be clicked by a Return typed in the value field.
    mDefaultButton->setAutoDefault(false);
    mDefaultButton->setDefault(false);

    mSlider = new UltimateSlider(mControlBox, blocks);
    mSlider->setObjectName(QStringLiteral("mySlider"));
    mSlider->setGeometry(80, 30, 259, 28);
    // This range only serves until Event_Open sets the record's limits.
    mSlider->setRange(0, 100);
    mSlider->setValue(0);
    mSlider->setSingleStep(1);
    mSlider->setPageStep(20);
    mSlider->EntryTimeOut = 650;
    mSlider->AllowAbort = false;
    // With tracking off, Qt updates a slider's value at the end of a drag rather than at each step
    // of it.
    mSlider->setTracking(false);
    mSlider->setTickPosition(QSlider::NoTicks);

    mValueField = new ValueTextField(mControlBox);
    mValueField->setObjectName(QStringLiteral("ValueField"));
    mValueField->setGeometry(349, 30, 65, 22);
    mValueField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ValueWidgets::setFieldColours(mValueField);

    mUpDown = new MyUpDown(mControlBox, blocks);
    mUpDown->setObjectName(QStringLiteral("MyUpDownAdj"));
    mUpDown->move(418, 27);

    mUnitLabel = new QLabel(QStringLiteral("Units"), mControlBox);
    mUnitLabel->setObjectName(QStringLiteral("UnitLabel"));
    mUnitLabel->setGeometry(437, 31, 67, 20);
    mUnitLabel->setFont(systemFont(10));
    ValueWidgets::setLabelColour(mUnitLabel);

    // Tab order: slider, then field.
    setTabOrder(mSlider, mValueField);

    connect(mDefaultButton, &QPushButton::clicked, this, &ControlSlider::DefaultButton_Action);
    connect(mValueField, &ValueTextField::LostFocus, this, &ControlSlider::ValueField_LostFocus);
    mValueField->MouseDownHandler = [this](int x, int y) { return ValueField_MouseDown(x, y); };
    mValueField->KeyDownHandler = [this](const QString &key) { return ValueField_KeyDown(key); };
    connect(mSlider, &UltimateSlider::ValueChanged, this, &ControlSlider::mySlider_ValueChanged);
    mSlider->MouseDown = [this](int x, int y) { return mySlider_MouseDown(x, y); };
    connect(mSlider, &UltimateSlider::ChangeFinished, this, &ControlSlider::mySlider_ChangeFinished);
    mSlider->MouseWheel = [this](int x, int y, int dx, int dy) { return mySlider_MouseWheel(x, y, dx, dy); };
    connect(mUpDown, &MyUpDown::ValueChange, this, &ControlSlider::MyUpDownAdj_ValueChange);
}

ControlSlider::~ControlSlider()
{
    // The field is deleted later with the other children, so it is detached while the members its
    // handlers use still exist.
    mValueField->detach(this);
}

// ---- opening and display -----------------------------------------------------------------

void ControlSlider::Event_Open()
{
    // The children open first.
    MyUpDownAdj_Open();
    mSlider->Event_Open();

    // Must come before the closing refresh, which would otherwise leave the old text in the field.
    userInput = false;
    if (!myControl)
        myControl = control();
    if (!myControl)
        return;
    mControlBox->setTitle(PlainText::caption(myControl->controlName));
    // Qt may clamp the slider's position while the limits change; the refresh at the end sets it
    // from the record again.
    mSlider->setMaximum(myControl->controlValueMax);
    mSlider->setMinimum(myControl->controlValueMin);
    PlainText::setLabel(mUnitLabel, myControl->controlUnitName);
    // Only this step needs the unit; without one the widget still opens and shows the record.
    if (const std::shared_ptr<Glintar> unit = owner())
        ValueWidgets::NoteRange(*unit, *myControl);
    UpdateDisplay();
}

void ControlSlider::UpdateDisplay()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    mControlBox->setEnabled(record->controlEnabled);
    mSlider->Set(record->controlValueCurrent);
    // Half-typed text would otherwise be replaced by the next answer from the unit.
    if (userInput)
        return;
    showRaw(record->controlValueCurrent);
}

ControlSlider::DefaultMark ControlSlider::defaultMark() const
{
    DefaultMark m;
    m.left = mSlider->x() + kInsetLeft;
    m.right = mSlider->x() + mSlider->width() - kInsetRight;
    const GLControlPtr record = control();
    // Equal limits would divide by zero below, so only the two ticks are placed.
    if (!record || record->controlValueMax == record->controlValueMin)
        return m;
    // Position of the default as a fraction of the range: for 0 to 200 and a default of 50, f is
    // 0.25 and x is 93 + 0.25 * 232 = 151. The subtraction is signed, so a default below the
    // minimum gives a mark left of the left tick.
    const double f = double(int(record->controlValueDefault) - int(record->controlValueMin)) /
                     double(int(record->controlValueMax) - int(record->controlValueMin));
    const double x = std::trunc(m.left + f * (m.right - m.left));
    m.hasMark = true;
    // A default far outside a narrow range can give a huge x, and converting a double that does
    // not fit an int is undefined.
    m.mark = int(std::clamp(x, double(INT_MIN / 2), double(INT_MAX / 2)));
    return m;
}

void ControlSlider::Event_Paint(QPainter &p) const
{
    if (mControlBox->isHidden())
        return;
    // The system's dark appearance shows as a dark window colour.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QColor markColour = dark ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x00, 0x00, 0x00);
    const DefaultMark m = defaultMark();
    p.setPen(QPen(kTickColour, 1));
    p.drawLine(m.left, kMarkTop, m.left, kTickBottom);
    if (m.hasMark) {
        p.setPen(QPen(markColour, 1));
        p.drawLine(m.mark, kMarkTop, m.mark, kMarkBottom);
    }
    // Drawn last, this tick covers a mark at the maximum down to y 60, leaving its two lowest
    // pixels in the mark colour.
    p.setPen(QPen(kTickColour, 1));
    p.drawLine(m.right, kMarkTop, m.right, kTickBottom);
}

// ---- shared steps ------------------------------------------------------------------------

void ControlSlider::showRaw(qint64 raw)
{
    ValueWidgets::ShowRaw(*this, *mValueField, raw);
}

void ControlSlider::send(qint64 raw)
{
    ValueWidgets::SendValue(*this, raw, 0);
}

void ControlSlider::commitField()
{
    // The shared step gets two callbacks, one to move the slider to the committed value and one to
    // send it.
    ValueWidgets::CommitField(
        *this, *mValueField, [this](qint64 raw) { mSlider->setValue(int(raw)); },
        [this](qint64 raw) { send(raw); });
}

// ---- handlers ----------------------------------------------------------------------------

void ControlSlider::ValueField_LostFocus()
{
    ValueWidgets::CommitOnLostFocus(*this, [this] { commitField(); });
}

bool ControlSlider::ValueField_KeyDown(const QString &key)
{
    return ValueWidgets::CommitOnKey(*this, key, [this] { commitField(); });
}

void ControlSlider::DefaultButton_Action()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    const qint64 def = record->controlValueDefault;
    // Slider and field show the default at once, without waiting for the unit. showRaw is called
    // directly, so the field changes even during an edit.
    mSlider->setValue(int(def));
    showRaw(def);
    send(def);
}

bool ControlSlider::ValueField_MouseDown(int, int)
{
    userInput = true;
    return false;
}

bool ControlSlider::mySlider_MouseDown(int x, int y)
{
    // A press on the slider counts as an edit too, until mySlider_ChangeFinished ends it.
    return ValueField_MouseDown(x, y);
}

void ControlSlider::mySlider_ValueChanged(int, int source)
{
    // Moves made by this class's own code have to arrive with source 0, or a refresh would send
    // the unit's value back to it.
    if (source == 0)
        return;
    const qint64 v = mSlider->value();
    showRaw(v);
    send(v);
    // Comes after showRaw, so if losing the focus commits the field, it reads the slider's value
    // and not older typed text.
    ValueTextField::DropWindowFocus(this);
}

void ControlSlider::mySlider_ChangeFinished(bool, int, bool, int source)
{
    if (source != 0)
        userInput = false;
}

bool ControlSlider::mySlider_MouseWheel(int, int, int, int)
{
    // The wheel position and deltas are ignored, so a wheel turn sends nothing from here.
    return true;
}

void ControlSlider::MyUpDownAdj_ValueChange(int direction)
{
    // Unlike commitField, this passes no slider callback; the slider follows when the record is
    // next shown.
    ValueWidgets::ArrowStep(*this, *mValueField, direction, [this](qint64 raw) { send(raw); });
}

void ControlSlider::MyUpDownAdj_Open()
{
    // Set at each opening, before the check for a record, so it holds even without one.
    mUpDown->repeatRate = 100;
}
