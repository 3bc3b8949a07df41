#pragma once
// The always-on-top, click-through, translucent overlay that shows a picture over one screen.
//
// The owner paints two pictures of the overlay's size and hands them over by reference: a content
// picture with the colours and a mask picture whose grey level g sets each pixel's opacity (black
// opaque, white see-through). Update() takes the shape from the mask: only pixels whose mask is
// not white show and take mouse presses, so clicks on the see-through parts reach the windows
// below. The overlay keeps no screen-sized picture of its own, so a band costs the memory it
// covers in the owner's pictures and no more. The overlay never takes the keyboard focus and
// never activates the program, neither when it is shown nor when it is clicked.
//
// The overlay is made of windows (OverlayPiece) that cover only its shape, each the rectangle of
// one part (ShapeCover): a frame gets one per side and one per handle or label that sticks out,
// and none over what the frame encloses or the screen around it. Where a compositor picks the
// window for a click by the windows' rectangles, whatever their X shapes say, clicks off the
// shape still reach the windows below. Each window has the shape as its window shape too, and
// paints every pixel off the shape see-through, so no window system shows what lay there before.
// A press on one window keeps the pointer (moves and the release) until the button comes up.
//
// An owner that says where it painted (picturesChanged) has Update() compose and repaint only
// there, so a small change costs little on a large screen; the result is the same as composing
// everything.
//
// Width() and Height() give what the owner set, not what the window manager granted, so an owner
// comparing them with a screen's size does not re-lay the overlay on every tick.
//
// A hidden overlay composes nothing: Update() notes what changed, and the overlay composes it when
// it is shown (or when composeImage() or composeInputShape() asks for it).

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRegion>
#include <memory>
#include <vector>

class OverlayPiece;
class QMouseEvent;
class QPainter;
class QWidget;

class OverlayWindow : public QObject {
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

    // The pictures are not copied: the window reads them whenever it repaints, so paint them and
    // call Update() in one go (a repaint the window system asks for in between shows the new
    // pixels inside the last shape). They must outlive the overlay or be replaced first; null
    // shows nothing.
    void setPict(const QImage *content);
    void setMask(const QImage *mask);
    // The owner painted the pictures only inside area (overlay pixels) since the last Update():
    // the next Update() composes and repaints only the areas reported since then. A report covers
    // all painting since the last Update(); pictures that changed after the last report, or
    // without any report, are composed whole.
    void picturesChanged(const QRegion &area);
    // The pictures set now are white all over: the overlay takes them as showing nothing without
    // reading them, and the next Update() composes only the areas reported after this call.
    void picturesBlank();

    // Kept for the owner's sake: the window that took a press keeps the mouse until the button
    // comes up (the window system's own grab, which lasts while the window stays mapped: a held
    // overlay stays mapped, see Visible()).
    void setAutoCaptureMouse(bool value) { mAutoCaptureMouse = value; }
    [[nodiscard]] bool autoCaptureMouse() const { return mAutoCaptureMouse; }

    // Overall opacity 0 to 1 (clamped), applied on top of the mask; a visible overlay shows the new
    // value at once.
    void setAlpha(double value);
    [[nodiscard]] double Alpha() const { return mComposition.alpha; }

    // True: every press goes through to the windows below, and a press the window system had
    // already sent to the overlay is refused; a hold begun before still ends with its release.
    // Once set it stays for the overlay's life.
    void setIgnoreMouseClicks(bool value);
    [[nodiscard]] bool IgnoreMouseClicks() const { return mIgnoreMouseClicks; }

    // Shown from UpdateShow() until Hide() or Close(). A shown overlay whose pictures leave every
    // pixel see-through has its windows unmapped until a pixel shows again; while a button pressed
    // on one is held, that one stays mapped (with nothing to show) until the release, so the
    // release still arrives.
    [[nodiscard]] bool Visible() const { return mShown; }
    // Whether a window of the overlay is mapped.
    [[nodiscard]] bool Mapped() const;

    // Shows the current pictures; a hidden overlay stays hidden.
    void Update();
    // As Update(), composing and repainting the whole overlay whatever was reported: the reference
    // the partial Update() is checked and measured against.
    void UpdateWhole();
    // As Update(), and shows the overlay above all other windows.
    void UpdateShow();
    // Starts from predecessor's whole composition (the input shape, the opacity, what it knows of
    // the pictures, and composeImage()'s picture, shared rather than copied), for an owner whose
    // pictures carry on the predecessor's (shared copies of them, or the same pictures): an
    // Update() that finds them as the predecessor composed them composes nothing. Call it before
    // the first Update().
    void continueFrom(const OverlayWindow &predecessor);
    // Whether the overlay is mapped and each window it mapped together has done a paint event since:
    // Qt hands the painted pixels to the window system as that event returns, and the window
    // system takes the program's requests in order, so the server (or the compositor, at its next
    // frame) has them from then on. A window mapped later, as the shape grows, does not turn it
    // false again. False while unmapped; shownOnScreen() tells when it turns true.
    [[nodiscard]] bool onScreen() const { return mOnScreen; }
    // Mapped, and no paint handed to the window system since: the screen may not show it yet.
    [[nodiscard]] bool firstPaintPending() const { return Mapped() && !mOnScreen; }
    // Takes the overlay off the screen; it keeps its pictures and settings.
    void Hide();
    // Takes the overlay off the screen for good; the owner drops it.
    void Close();

    // Composes what the Update() calls so far left pending (a hidden overlay's changes) and gives
    // what the overlay shows: premultiplied ARGB, and the input shape. Both are valid until the
    // next call that changes the overlay. The picture is made for this reader alone (the window
    // never needs it), on the first call, and kept up to date from then on.
    [[nodiscard]] const QImage &composeImage();
    [[nodiscard]] const QRegion &composeInputShape();

    // The overlay's windows in use, in the order of their rectangles (ShapeCover), with a window
    // held by a press last: for the tests and their drivers. Owned by the overlay; valid until the
    // next call that changes it.
    [[nodiscard]] std::vector<QWidget *> windows() const;
    // The window in use at an overlay point and the point in that window's pixels; no window
    // where the overlay has none.
    struct WindowPoint {
        QWidget *window = nullptr;
        QPoint local;
    };
    [[nodiscard]] WindowPoint windowAt(QPoint point) const;

signals:
    // onScreen() has become true.
    void shownOnScreen();

protected:
    // The mouse events in overlay pixels; the third value is the button. The answers are not used.
    virtual bool Event_MouseDown(int x, int y, int third);
    virtual bool Event_MouseMoved(int x, int y, int third);
    virtual bool Event_MouseUp(int x, int y, int third);

private:
    friend class OverlayPiece;
    // What the pieces hand over: a paint of region (the piece's own pixels) and its mouse events.
    void paintPiece(OverlayPiece &piece, const QRegion &region);
    void piecePress(OverlayPiece &piece, QMouseEvent *event);
    void pieceMove(OverlayPiece &piece, QMouseEvent *event);
    void pieceRelease(OverlayPiece &piece, QMouseEvent *event);
    // Composes rect (overlay pixels) into the piece's pixels at rect's place in it, a strip at a
    // time.
    void paintComposed(QPainter &painter, const QRect &rect, QPoint pieceOrigin);
    // A paint of every piece that awaited one is done: onScreen() turns true once this event is
    // handed to the window system.
    void announceOnScreen();
    [[nodiscard]] bool awaitingAnyPaint() const;

    // Puts the pieces in use where the overlay's bounds now place them.
    void applyBounds();
    // Lays the pieces over the shape's rectangles and repaints changed (overlay pixels) in them.
    void layPieces(const QRegion &changed);
    [[nodiscard]] std::unique_ptr<OverlayPiece> makePiece();
    // Maps the pieces in use while the overlay is shown, unmaps the others (not a held one).
    void applyMapping();
    // Unmaps every piece; the overlay is no longer on the screen.
    void hideWindows();
    // What the pictures need composed since the last call: the reported areas, or all of them
    // when the pictures were replaced or painted without a report.
    QRegion takeChanges();
    // Brings the input shape up to date inside area from the mask picture; gives the area the
    // window must repaint (all of it when the pictures cannot be used as they are).
    QRegion compose(const QRegion &area);
    // The overlay's own pixels, (0, 0) at its top-left corner.
    [[nodiscard]] QRect overlayRect() const;
    // Both pictures are set and cover the overlay.
    [[nodiscard]] bool picturesUsable() const;
    [[nodiscard]] static bool directlyRead(const QImage &picture);
    static void shapeRect(const QRect &rect, const QImage &mask, QRegion &shape);
    // Composes the pictures' pixels of rect, times Alpha, into premultiplied ARGB rows of
    // targetLine bytes from target. The pictures must be usable.
    void composePixels(const QRect &rect, uchar *target, qsizetype targetLine) const;

    // Everything the overlay composed of its owner's pictures and what it knows of them since: one
    // value, so that a successor (continueFrom) takes all of it or nothing.
    struct Composition {
        QRegion inputShape;
        // The pixels whose mask is not white, as last composed (inputShape stands in a token region
        // for an empty one).
        QRegion shape;
        // The overlay's size as last composed: a new size reads the pictures whole.
        QSize size;
        // What needs composing at the next Update(): the reported areas, and everything when the
        // pictures were replaced, the overlay resized or the last composition could not use them.
        QRegion changed;
        bool changedWhole = true;
        // Changes taken but not composed yet: Update() on a hidden overlay leaves them here.
        QRegion pending;
        // The pictures are blank (picturesBlank): the next composition starts from nothing shown.
        bool blank = false;
        // The shape as last composed, kept through picturesBlank().
        QRegion shownShape;
        // What the window shows, as one picture, for composeImage()'s readers alone: the window
        // itself is painted from the pictures. Made at the first reading; readerStale is where it
        // lags behind the shape since.
        QImage image;
        QRegion readerStale;
        // QImage::cacheKey() changes whenever a picture is painted: the keys as last taken for
        // composing and as last reported tell painting nobody reported.
        qint64 composedContentKey = 0;
        qint64 composedMaskKey = 0;
        qint64 reportedContentKey = 0;
        qint64 reportedMaskKey = 0;
        bool reported = false;
        double alpha = 1.0;
    };

    QRect mBounds;
    bool mNoActivate = true;
    bool mTopMost = true;
    const QImage *mContent = nullptr;
    const QImage *mMaskPicture = nullptr;
    Composition mComposition;
    bool mHasShadow = true;
    bool mAutoCaptureMouse = false;
    bool mIgnoreMouseClicks = false;
    bool mShown = false;
    // A press on the overlay whose buttons are not all up again yet, and the piece it went to.
    bool mHeld = false;
    OverlayPiece *mHeldPiece = nullptr;
    // The pieces; the first mUsed of them lie over the shape's rectangles.
    std::vector<std::unique_ptr<OverlayPiece>> mPieces;
    size_t mUsed = 0;
    // Mapped, and some pieces mapped with it await their first paint; see onScreen().
    bool mAwaitingPaint = false;
    bool mOnScreen = false;
    // The paint's strip of composed pixels, kept between paints.
    static constexpr int kStripPixels = 64 * 1024;
    std::vector<QRgb> mStrip;
};
