#pragma once
// A momentary bevel button whose pressed look is its Value alone: presses and releases are
// reported, and the handlers decide when it shows pressed. Qt keeps the mouse with the button
// that took the press, so the release comes back here wherever the pointer is.

#include <QPushButton>

namespace fw {

class BevelButton : public QPushButton {
    Q_OBJECT

public:
    BevelButton(int index, const QString &caption, QWidget *parent);

    [[nodiscard]] int index() const { return mIndex; }
    void setValue(bool pressed);
    [[nodiscard]] bool Value() const { return mValue; }

signals:
    void mouseDown(BevelButton *button, int x, int y);
    void mouseUp(BevelButton *button, int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int mIndex;
    bool mValue = false;
};

} // namespace fw
