#pragma once
// What the three audio level strips share: a framed 120 x 230 strip that works on two controls
// of its unit. Control n (controlNumber) is the level, shown on an upright fader and in a value
// field, changed by a fader move, a typed value, the arrow pair and "Default". Control n + 1 is
// the assignment word, one bit per output bus plus Tie (16) and Invert (32), shown on toggles;
// a toggle click queues its bit with flag 6 and the unit answers with the new word.
//
// The strips differ in the bus toggles (two, four or eight), the placeholder caption and the
// order their children are made in; the subclasses give those and nothing else. Every edit
// leaves through Glintar::SetControl; the display follows the unit's answer in UpdateDisplay.
//
// A strip whose control n + 1 does not exist (n = 255, or the unit defines no such control)
// shows its toggles off and disabled, and they send nothing.

#include "panel/base/GLControlContainer.h"
#include "widgets/blocks/BlockEnvironment.h"

#include <QList>

class QGroupBox;
class QLabel;
class QPainter;
class MyUpDown;
class PictureButton;
class ToggleButton;
class ValueTextField;
class glSlider;

class AudLevelStripBase : public GLControlContainer {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 120;
    static constexpr int kOwnHeight = 230;

    ~AudLevelStripBase() override;

    // Caption, unit text and fader range from record n (taken only here), then the first
    // display with userInput cleared.
    void Event_Open() override;
    // Record n: the box's enabled state, the fader (raw value) and, unless the user is editing,
    // the field. Record n + 1: every toggle from the assignment word. Sends nothing.
    void UpdateDisplay() override;

    [[nodiscard]] QGroupBox *ControlBox() const { return mControlBox; }
    [[nodiscard]] PictureButton *DefaultButton() const { return mDefaultButton; }
    [[nodiscard]] glSlider *Slider() const { return mSlider; }
    [[nodiscard]] ValueTextField *ValueField() const { return mValueField; }
    [[nodiscard]] QLabel *UnitLabel() const { return mUnitLabel; }
    // The toggle of bus `index` (from 1); nullptr outside 1 to busCount().
    [[nodiscard]] ToggleButton *OutputBusAssign(int index) const;
    [[nodiscard]] ToggleButton *OutputTie() const { return mOutputTie; }
    [[nodiscard]] QLabel *OutputBusAssignText() const { return mBusText; }
    [[nodiscard]] MyUpDown *MyUpDownAdj() const { return mUpDown; }
    [[nodiscard]] ToggleButton *NewInvertButton() const { return mInvert; }

    [[nodiscard]] int busCount() const { return int(mBuses.size()); }
    // The bit weight bus `index` owns in the assignment word: 2^(i-1) for buses 1 to 4; on the
    // eight-bus strip buses 5 to 8 sit above Tie and Invert, 2^(i+1). 0 outside the strip's buses.
    [[nodiscard]] qint64 busBit(int index) const;
    // The assignment record, control n + 1; nullptr for n = 255 or an undefined control.
    [[nodiscard]] GLControlPtr assignmentControl() const;

    // The handlers of the children's events.
    void DefaultButton_Action();
    bool DefaultButton_MouseDown(int x, int y);
    bool Slider_MouseDown(int x, int y);
    void Slider_ValueChanged();
    void ValueField_LostFocus();
    bool ValueField_KeyDown(const QString &key);
    bool ValueField_MouseDown(int x, int y);
    void OutputBusAssign_Action(int index);
    void OutputTie_Action();
    void MyUpDownAdj_Open();
    void MyUpDownAdj_ValueChange(int delta);
    void NewInvertButton_Action();

    // Where the scale ticks beside the fader go, in the strip's pixels: the grey ticks at top
    // and bottom (the ends of the thumb's travel, maximum at top), the black default tick at
    // y unless the control's maximum equals its minimum.
    struct Ticks {
        int top = 0;
        int bottom = 0;
        bool hasDefault = false;
        int y = 0;
    };
    [[nodiscard]] Ticks ticks() const;
    // Draws the ticks; nothing while the group box is hidden.
    void Event_Paint(QPainter &painter) const;

protected:
    // How a strip class makes its children: the bus count, the box's placeholder caption, and
    // whether it follows the eight-bus strip's layout (two columns of numbered toggles) and
    // creation order. busOrder lists the bus indexes in the order their toggles are made.
    struct Design {
        int buses = 4;
        const char *caption = "AudLevel";
        bool eightBus = false;
        QList<int> busOrder;
    };
    AudLevelStripBase(const Design &design, QWidget *parent, const Blocks::BlockEnvironment &blocks);

    // The fader's presses and releases (it has no press handler of its own).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeBusToggle(int index);
    void makeTie();
    void makeBusText();
    [[nodiscard]] ToggleButton *makeToggle(const QString &name, const QString &text, QRect place);
    void moveFader(qint64 raw);
    void showRaw(qint64 raw);
    void sendLevel(qint64 raw);
    void sendBit(qint64 bit);
    void commitField();

    Design mDesign;
    QGroupBox *mControlBox = nullptr;
    QWidget *mTickLayer = nullptr;
    PictureButton *mDefaultButton = nullptr;
    glSlider *mSlider = nullptr;
    ValueTextField *mValueField = nullptr;
    QLabel *mUnitLabel = nullptr;
    QList<ToggleButton *> mBuses; // by index - 1
    ToggleButton *mOutputTie = nullptr;
    QLabel *mBusText = nullptr;
    MyUpDown *mUpDown = nullptr;
    ToggleButton *mInvert = nullptr;
    // Set while the program moves the fader, so that its change is never taken for the user's.
    bool mMovingFader = false;
    // A mouse press on the fader is held.
    bool mFaderHeld = false;
};
