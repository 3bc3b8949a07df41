#pragma once
// An owner-drawn two-state button: a flat coloured rectangle with a centred caption and a
// one-pixel bevel; fill and caption colour tell on from off. A click flips the state and
// raises Action; setValue sets the state for the program without Action. While its window is
// not in front or the application is in the background, the colours are drawn paler.

#include <QColor>
#include <QWidget>

class ToggleButton : public QWidget {
    Q_OBJECT
public:
    explicit ToggleButton(QWidget *parent = nullptr);

    QColor ActiveColor{0x00, 0x00, 0x00};
    QColor ActiveTextColor{0xFF, 0xFF, 0xFF};
    QColor BottomRightColor{0x00, 0x00, 0x00};
    qint64 CaptionDeltaX = 0;
    qint64 CaptionDeltaY = 0;
    QColor InactiveColor{0x66, 0x66, 0x66};
    QColor InactiveTextColor{0x00, 0x00, 0x00};
    QString Text;
    // Caption size in points; 0 keeps the painter's default size.
    float TextSize = 0.0f;
    QColor TopLeftColor{0x00, 0x00, 0x00};

    [[nodiscard]] bool Value() const { return mValue; }
    // Stores the state and asks for a repaint; raises no Action.
    void setValue(bool on);

    // The paler form used while the window or the application is in the background: same hue
    // and brightness, saturation times 0.4, opaque. Greys stay as they are.
    [[nodiscard]] static QColor paler(const QColor &c);

signals:
    void Action();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool mValue = false;
    bool mPressed = false;
};
