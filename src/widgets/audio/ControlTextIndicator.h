#pragma once
// The text indicator: a 164 x 70 group box with one read-only field that shows the control's
// text whole, as the unit last reported it, greyed or hidden by the control's display state.
// Display only: it sends nothing.

#include "panel/base/GLControlContainer.h"

class QGroupBox;
class QLineEdit;

class ControlTextIndicator : public GLControlContainer {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 164;
    static constexpr int kOwnHeight = 70;

    explicit ControlTextIndicator(QWidget *parent = nullptr);

    // The same steps as the text editor's opening: caption and text from the record, then the
    // first display.
    void Event_Open() override;
    // Enabled state from controlEnabled, the whole text, then the display state: 0 enabled and
    // shown, 1 disabled and shown, 2 disabled and hidden; any other state keeps the enabled
    // state from controlEnabled and the visibility as it was.
    void UpdateDisplay() override;

    [[nodiscard]] QGroupBox *ControlBox() const { return mControlBox; }
    [[nodiscard]] QLineEdit *ControlStringField() const { return mField; }

private:
    void showText(const QString &text);

    QGroupBox *mControlBox = nullptr;
    QLineEdit *mField = nullptr;
};
