#pragma once
// One window of an overlay: an always-on-top, translucent window past the window manager over one
// rectangle of the overlay, which paints its part of the overlay's composition and hands its mouse
// events to the overlay. The overlay owns its pieces.

#include <QRect>
#include <QRegion>
#include <QWidget>

class OverlayWindow;

class OverlayPiece : public QWidget {
    Q_OBJECT

public:
    // A hidden piece with the overlay's window flags; the overlay outlives it.
    OverlayPiece(OverlayWindow &owner, Qt::WindowFlags flags, bool noActivate);

    // The piece's rectangle in overlay pixels (empty while the overlay does not use it).
    [[nodiscard]] QRect area() const { return mArea; }
    // Lays the window over area of an overlay whose top-left corner lies at origin on the screen,
    // and gives it the shape there (overlay pixels) as its window shape.
    void place(const QRect &area, QPoint origin, const QRegion &shape);
    // Takes the piece out of use: no shape, kept where it is (a held piece stays mapped).
    void release();
    // Presses go through to the windows below from now on.
    void setTransparentForInput();

    // Mapped and no paint handed to the window system since.
    bool awaitingPaint = false;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setWindowShape(const QRegion &local);

    OverlayWindow &mOwner;
    QRect mArea;
    QRegion mWindowShape;
};
