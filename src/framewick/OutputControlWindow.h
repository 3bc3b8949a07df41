#pragma once
// The declared type of the control window, so that the receiver can show it and bring its
// controls up to date without knowing the concrete window.

#include <QWidget>

namespace fw {

class OutputControlWindow : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Brings the controls in line with the selection state; does nothing here.
    virtual void UpdateControls() {}
};

} // namespace fw
