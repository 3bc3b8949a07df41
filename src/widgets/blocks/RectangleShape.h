#pragma once
// A filled rectangle with a one-colour-per-side bevel border (top and left in one colour, bottom
// and right in another): the lamp of the do-it button. It takes no input and no focus.

#include <QColor>
#include <QWidget>

class RectangleShape : public QWidget {
    Q_OBJECT
public:
    explicit RectangleShape(QWidget *parent = nullptr);

    [[nodiscard]] QColor FillColor() const { return mFill; }
    // Stores the colour and repaints, also when it is the colour already shown.
    void setFillColor(const QColor &c);

    QColor TopLeftColor{0x00, 0x00, 0x00};
    QColor BottomRightColor{0x00, 0x00, 0x00};
    int BorderWidth = 1;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor mFill{0x00, 0x00, 0x00};
};
