#pragma once
// A filled oval with a border, drawn inside the widget's rectangle: the lamp of the colour
// indicator. It takes no input and no focus.

#include <QColor>
#include <QWidget>

class OvalShape : public QWidget {
    Q_OBJECT
public:
    explicit OvalShape(QWidget *parent = nullptr);

    [[nodiscard]] QColor FillColor() const { return mFill; }
    // Stores the colour and repaints, also when it is the colour already shown.
    void setFillColor(const QColor &c);

    QColor BorderColor{0x00, 0x00, 0x00};
    int BorderWidth = 1;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor mFill{0xFF, 0xFF, 0xFF};
};
