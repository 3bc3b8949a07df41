#pragma once
// The medium do-it button: a 164 x 70 frame without caption holding a push button captioned
// with the control's name. A press queues the do-it message [1A][n][00][00][00].

#include "panel/base/GLControlContainer.h"

class QGroupBox;
class QPushButton;

class ControlMedDoIt : public GLControlContainer {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 164;
    static constexpr int kOwnHeight = 70;

    explicit ControlMedDoIt(QWidget *parent = nullptr);

    // Moves the frame to fill the widget and the button to top 29, captions the button.
    void Event_Open() override;
    void UpdateDisplay() override;

    [[nodiscard]] QGroupBox *ControlBox() const { return mControlBox; }
    [[nodiscard]] QPushButton *DoItPush() const { return mPush; }

    void DoItPush_Action();

private:
    QGroupBox *mControlBox = nullptr;
    QPushButton *mPush = nullptr;
};
