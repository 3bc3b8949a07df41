#pragma once
// The panel widget of a text control: a 164 x 70 group box with a one-line field. Return,
// Enter or leaving the field commits an edit: a text that differs from the stored one (letter
// case ignored) is stored and queued once as a set-string message. The widget follows the
// control's display state (enabled, disabled, hidden) and its text unless the user is editing.

#include "panel/base/GLControlContainer.h"

class QGroupBox;
class ValueTextField;

class ControlEditText : public GLControlContainer {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 164;
    static constexpr int kOwnHeight = 70;
    // What the user may type; a text the unit sets may be longer.
    static constexpr int kTypingLimit = 19;

    explicit ControlEditText(QWidget *parent = nullptr);
    ~ControlEditText() override;

    void Event_Open() override;
    void UpdateDisplay() override;

    [[nodiscard]] QGroupBox *ControlBox() const { return mControlBox; }
    [[nodiscard]] ValueTextField *ControlStringField() const { return mField; }

    bool ControlStringField_KeyDown(const QString &key);
    void ControlStringField_LostFocus();
    bool ControlStringField_MouseDown(int x, int y);
    void ControlStringField_GotFocus();

private:
    void commit();

    QGroupBox *mControlBox = nullptr;
    ValueTextField *mField = nullptr;
};
