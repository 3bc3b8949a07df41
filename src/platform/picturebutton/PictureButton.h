#pragma once
// A flat button that shows one picture (an icon, drawn with an optional pixel offset) and an
// optional caption. It stands in for the picture-button control the widgets are built from:
// the embedding widget gets the press with its position and decides whether to take it; a
// taken press is always followed by exactly one release report, wherever the mouse is then.

#include <QAbstractButton>
#include <QIcon>
#include <functional>

class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget *parent = nullptr);

    // Called on a mouse press with the position in button coordinates. Returning true takes
    // the press: the release then arrives through MouseUpHandler. Returning false (or no
    // handler) lets the press fall through to the parent, and no release is reported.
    std::function<bool(int x, int y)> MouseDownHandler;
    // Called once on the release of a taken press, with the position in button coordinates
    // (which may lie outside the button).
    std::function<void(int x, int y)> MouseUpHandler;

    // Picture offset in pixels from the centred position (IconDeltaX/IconDeltaY).
    void setIconDelta(int dx, int dy);
    [[nodiscard]] int iconDeltaX() const { return mIconDeltaX; }
    [[nodiscard]] int iconDeltaY() const { return mIconDeltaY; }

    // True between a taken press and its release (drawn as the pressed look).
    [[nodiscard]] bool isHeld() const { return mHeld; }

    [[nodiscard]] QSize sizeHint() const override;

signals:
    // The held state ended without a release report: the button was disabled or hidden, or
    // the mouse grab was lost, while the press was held.
    void pressAbandoned();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void abandonPress();

    int mIconDeltaX = 0;
    int mIconDeltaY = 0;
    bool mHeld = false;
};
