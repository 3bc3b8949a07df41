#pragma once
// The control window: a fixed 724 x 62 bar (in the design's pixels, at 96 DPI: the bar and its
// texts grow with the desktop's DPI) with the aspect choice, Full Screen, eight memory
// registers (a short press recalls, a press held for one second stores) with a lamp each,
// Ignore Clicks, Options and the version. It mirrors the aspect, the lock and the lit registers
// (UpdateControls, which never sends anything), remembers its outer position and size, and
// closing it ends Framewick.

#include "framewick/ModeTimer.h"
#include "framewick/OutputControlWindow.h"

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace fw {

class App;
class BevelButton;
class LampIndicator;

class OutputControlWindowPC : public OutputControlWindow {
    Q_OBJECT

public:
    // Builds the window hidden and runs its Open steps (placement, controls, layout shifts).
    explicit OutputControlWindowPC(App &app);
    ~OutputControlWindowPC() override;

    void UpdateControls() override;

    // The controls, by the names and indexes of the design.
    [[nodiscard]] QGroupBox *AspectGroup() const { return mAspectGroup; }
    [[nodiscard]] QRadioButton *AspectButton(int index) const { return mAspectButtons.at(index); }
    [[nodiscard]] QPushButton *FullScreenButton() const { return mFullScreenButton; }
    [[nodiscard]] BevelButton *PresetButton(int index) const { return mPresetButtons.at(index); }
    [[nodiscard]] LampIndicator *PresetIndicator(int index) const { return mPresetIndicators.at(index); }
    [[nodiscard]] QLabel *StaticText1() const { return mStaticText1; }
    [[nodiscard]] QLabel *StaticText2() const { return mStaticText2; }
    [[nodiscard]] QLabel *StaticText3() const { return mStaticText3; }
    [[nodiscard]] QCheckBox *LockControl() const { return mLockControl; }
    [[nodiscard]] QLabel *bvLabel() const { return mBvLabel; }
    [[nodiscard]] QPushButton *OptionsButton() const { return mOptionsButton; }
    [[nodiscard]] ModeTimer &RegSetTimer() const { return *mRegSetTimer; }

    // The handlers; the sets' handlers take the member's index.
    void AspectButton_Open(int index);
    void AspectButton_Action(int index);
    void FullScreenButton_Action();
    void PresetButton_MouseDown(int index);
    void PresetButton_MouseUp(int index);
    void RegSetTimer_Action();
    void LockControl_Action();
    void OptionsButton_Action();

    void Event_Open();
    void Event_Activate();
    void Event_MouseEnter();
    void Event_Moved();
    void Event_Resized();
    // Saves the position; returns false so that the window always closes.
    bool Event_CancelClose(bool appQuitting);
    void Event_Close();
    // The window manager has framed the shown window: the saved place is restored by the real
    // outer rectangle and saved; from now on moves, closing and quitting save it. Runs once more
    // when the frame changes soon after (see PrefManager::WhenFramed).
    void windowFramed();
    [[nodiscard]] bool framed() const { return mFramed; }

protected:
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Layout();
    void CreateControls();
    void clearKeyboardFocus();
    // The design's pixels, and its font sizes in pixels, on this desktop.
    [[nodiscard]] int px(int designPixels) const;
    [[nodiscard]] QRect px(const QRect &design) const;
    [[nodiscard]] QFont sized(int designPixels, bool bold = false) const;
    // Writes the five keys from the outer rectangle; nothing before the window is framed.
    void savePosition();

    App &mApp;
    // The desktop's DPI over the design's 96.
    qreal mScale = 1.0;
    QGroupBox *mAspectGroup = nullptr;
    std::array<QRadioButton *, 3> mAspectButtons{};
    QPushButton *mFullScreenButton = nullptr;
    std::array<BevelButton *, 8> mPresetButtons{};
    std::array<LampIndicator *, 8> mPresetIndicators{};
    QLabel *mStaticText1 = nullptr;
    QLabel *mStaticText2 = nullptr;
    QLabel *mStaticText3 = nullptr;
    QCheckBox *mLockControl = nullptr;
    QLabel *mBvLabel = nullptr;
    QPushButton *mOptionsButton = nullptr;
    std::unique_ptr<ModeTimer> mRegSetTimer;
    bool mOpened = false;
    // Until the window is framed its outer rectangle is only its content: nothing is saved.
    bool mFramed = false;
};

} // namespace fw
