#pragma once
// The control window: a fixed 724 x 62 bar with the aspect choice, Full Screen, eight memory
// registers (a short press recalls, a press held for one second stores) with a lamp each,
// Ignore Clicks, Options and the version. It mirrors the aspect, the lock and the lit registers
// (UpdateControls, which never sends anything), remembers its outer position and size, and
// closing it ends Framewick.

#include "framewick/ModeTimer.h"
#include "framewick/OutputControlWindow.h"

#include <array>
#include <memory>

class App;
class BevelButton;
class LampIndicator;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class OutputControlWindowPC : public OutputControlWindow {
    Q_OBJECT

public:
    // Builds the window hidden and runs its Open steps (placement, controls, layout shifts).
    explicit OutputControlWindowPC(App &app);
    ~OutputControlWindowPC() override;

    void UpdateControls() override;

    // The controls, by the names and indexes of the design.
    [[nodiscard]] QGroupBox *AspectGroup() const { return m_aspectGroup; }
    [[nodiscard]] QRadioButton *AspectButton(int index) const { return m_aspectButtons.at(index); }
    [[nodiscard]] QPushButton *FullScreenButton() const { return m_fullScreenButton; }
    [[nodiscard]] BevelButton *PresetButton(int index) const { return m_presetButtons.at(index); }
    [[nodiscard]] LampIndicator *PresetIndicator(int index) const { return m_presetIndicators.at(index); }
    [[nodiscard]] QLabel *StaticText1() const { return m_staticText1; }
    [[nodiscard]] QLabel *StaticText2() const { return m_staticText2; }
    [[nodiscard]] QLabel *StaticText3() const { return m_staticText3; }
    [[nodiscard]] QCheckBox *LockControl() const { return m_lockControl; }
    [[nodiscard]] QLabel *bvLabel() const { return m_bvLabel; }
    [[nodiscard]] QPushButton *OptionsButton() const { return m_optionsButton; }
    [[nodiscard]] ModeTimer &RegSetTimer() const { return *m_regSetTimer; }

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
    void savePosition();

    App &m_app;
    QGroupBox *m_aspectGroup = nullptr;
    std::array<QRadioButton *, 3> m_aspectButtons{};
    QPushButton *m_fullScreenButton = nullptr;
    std::array<BevelButton *, 8> m_presetButtons{};
    std::array<LampIndicator *, 8> m_presetIndicators{};
    QLabel *m_staticText1 = nullptr;
    QLabel *m_staticText2 = nullptr;
    QLabel *m_staticText3 = nullptr;
    QCheckBox *m_lockControl = nullptr;
    QLabel *m_bvLabel = nullptr;
    QPushButton *m_optionsButton = nullptr;
    std::unique_ptr<ModeTimer> m_regSetTimer;
    bool m_opened = false;
};
