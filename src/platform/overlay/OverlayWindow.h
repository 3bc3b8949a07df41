#pragma once
// The always-on-top, click-through, translucent overlay that shows a picture over one screen.
//
// The owner paints two pictures of the overlay's size and hands them over by reference: a content
// picture with the colours and a mask picture whose grey level g sets each pixel's opacity (black
// opaque, white see-through). Update() composes them, times the overall Alpha, into one ARGB
// image and an input shape: only pixels whose mask is not white take mouse presses, so clicks on
// the see-through parts reach the windows below. The overlay never takes the keyboard focus and
// never activates the program, neither when it is shown nor when it is clicked.
//
// Width() and Height() give what the owner set, not what the window manager granted, so an owner
// comparing them with a screen's size does not re-lay the overlay on every tick.

#include <QImage>
#include <QRegion>
#include <QWidget>

class OverlayWindow : public QWidget {
    Q_OBJECT

public:
    // A hidden overlay at these bounds. noActivate keeps it from taking the focus; topMost keeps it
    // above other windows.
    OverlayWindow(int left, int top, int width, int height, bool noActivate, bool topMost);
    ~OverlayWindow() override;

    void setHasShadow(bool value) { mHasShadow = value; }
    [[nodiscard]] bool hasShadow() const { return mHasShadow; }

    void setLeft(int value);
    void setTop(int value);
    void setWidth(int value);
    void setHeight(int value);
    [[nodiscard]] int Left() const { return mBounds.left(); }
    [[nodiscard]] int Top() const { return mBounds.top(); }
    [[nodiscard]] int Width() const { return mBounds.width(); }
    [[nodiscard]] int Height() const { return mBounds.height(); }

    // The pictures are not copied: later painting into them shows at the next Update(). They must
    // outlive the overlay or be replaced first; null shows nothing.
    void setPict(const QImage *content) { mContent = content; }
    void setMask(const QImage *mask) { mMaskPicture = mask; }

    // Kept for the owner's sake: Qt already keeps the mouse with the window that took the press
    // until the button comes up.
    void setAutoCaptureMouse(bool value) { mAutoCaptureMouse = value; }
    [[nodiscard]] bool autoCaptureMouse() const { return mAutoCaptureMouse; }

    // Overall opacity 0 to 1 (clamped), applied on top of the mask; a visible overlay shows the new
    // value at once.
    void setAlpha(double value);
    [[nodiscard]] double Alpha() const { return mAlpha; }

    // True: every press goes through to the windows below. Once set it stays for the overlay's life.
    void setIgnoreMouseClicks(bool value);
    [[nodiscard]] bool IgnoreMouseClicks() const { return mIgnoreMouseClicks; }

    [[nodiscard]] bool Visible() const { return isVisible(); }

    // Shows the current pictures; a hidden overlay stays hidden.
    void Update();
    // As Update(), and shows the overlay above all other windows.
    void UpdateShow();
    // Takes the overlay off the screen; it keeps its pictures and settings.
    void Hide();
    // Takes the overlay off the screen for good; the owner drops it.
    void Close();

    // What the last Update() composed: premultiplied ARGB and the input shape.
    [[nodiscard]] const QImage &composed() const { return mComposed; }
    [[nodiscard]] const QRegion &inputShape() const { return mInputShape; }

protected:
    // The mouse events in overlay pixels; the third value is the button. The answers are not used.
    virtual bool Event_MouseDown(int x, int y, int third);
    virtual bool Event_MouseMoved(int x, int y, int third);
    virtual bool Event_MouseUp(int x, int y, int third);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyBounds();
    void compose();

    QRect mBounds;
    const QImage *mContent = nullptr;
    const QImage *mMaskPicture = nullptr;
    QImage mComposed;
    QRegion mInputShape;
    double mAlpha = 1.0;
    bool mHasShadow = true;
    bool mAutoCaptureMouse = false;
    bool mIgnoreMouseClicks = false;
};
