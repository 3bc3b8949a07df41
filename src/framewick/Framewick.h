#pragma once
// The selection frame overlay: lays itself over the output screen, paints the frame from the
// application's selection state into a content and a mask picture, tells which zone a press
// hit, follows the pointer while the user holds the frame (one step per heartbeat tick) and sends
// the selection when the button comes up.
//
// Zones: 0 none, 1 top-left, 2 top, 3 top-right, 4 left, 5 right, 6 bottom-left, 7 bottom,
// 8 bottom-right, 9 the whole frame; the edge zones exist only with the aspect "Manual".

#include "framewick/FrameItems.h"
#include "framewick/MyOverlay.h"
#include "ipc/SelectionReport.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace fw {

class App;

class Framewick : public MyOverlay {
    Q_OBJECT

public:
    // A hidden overlay with no bounds yet; Init() lays it out. The application outlives it.
    explicit Framewick(App &app);

    // Covers the output screen (screen 0 when that one is gone), builds the pictures, applies the
    // opacity and the Ignore Clicks preference, draws and updates; status 0. Pictures that
    // already have the screen's size and hold only the frame's last drawing are kept and
    // refilled (the drawing repaints where it differs); any others are replaced by new white ones.
    void Init() override;
    // For a frame made in predecessor's place: starts from its pictures (shared until either
    // paints), its record of what they hold and what its overlay composed of them, so that the
    // next Init() and Update() build and compose only what differs. Call it before Init().
    void continueFrom(const Framewick &predecessor);
    // A new frame's content and mask picture of this size (null for an empty one): white by the
    // drawing's record, their pixels not filled (see Drawing::painted).
    struct WhitePictures {
        QImage content;
        QImage mask;
    };
    [[nodiscard]] static WhitePictures makeWhitePictures(QSize size);
    // One heartbeat tick: checks the screen and the video size, then drags while grabbed.
    void Refresh() override;

    // Repaints both pictures from the selection state; shows nothing by itself. Does nothing
    // while the four edges add up to 0 (no selection yet). Only the pixels where this drawing
    // can differ from the last one are repainted, and reported to the overlay as all that
    // changed; pictures that someone else painted or replaced since are repainted whole.
    void DrawFrame();
    // As DrawFrame(), repainting both pictures whole: the reference the partial redraw is checked
    // and measured against.
    void DrawFrameWhole();
    // The zone of a point; changes nothing.
    [[nodiscard]] int GetLocation(qint64 x, qint64 y) const;
    // The press: grabs the zone under the point and tells Glintar Control the user is busy.
    void SelectionOpen(qint64 x, qint64 y);
    // The release: redraws without the active handle and sends the selection.
    void SelectionClose();
    // Redraws and updates when (x, y) differs from the last point drawn, or when forced.
    void SmartUpdate(qint64 x, qint64 y, bool force);
    // A drag step with the pointer at (x, y) on the output screen: the held zone's edges follow it.
    void dragTo(qint64 x, qint64 y);

    // The minimum height of a frame in this aspect (the minimum width is always 100).
    [[nodiscard]] static int minimumHeight(qint64 aspect);

    int status = 0;
    int activeHandle = 0;
    qint64 clickPosX = 0;
    qint64 clickPosY = 0;
    qint64 previousCropLeft = 0;
    qint64 previousCropRight = 0;
    qint64 previousCropTop = 0;
    qint64 previousCropBottom = 0;
    bool moveX = true;
    bool moveY = true;
    qint64 lastX = 0;
    qint64 lastY = 0;
    QColor colorActive = QColor(0, 0, 0);
    QColor colorInactive = QColor(0, 0, 0);

private:
    // The pictures and the record of what the frame drew into them: one value, so that a frame
    // made in another's place (continueFrom) takes all of it or nothing.
    struct Drawing {
        QImage overlayContent;
        QImage overlayMask;
        // Where the pictures were painted since they were made: the drawing's first items fill
        // both pictures white, so every pixel it repaints is set. Outside, the pixels are
        // undefined and count as white: new pictures are not filled, as the band touches a small
        // part of them only, and the overlay composes only what the drawing reports.
        QRegion painted;
        // The last drawing, and the pictures' cache keys right after it: a changed key means the
        // pictures were painted or replaced since. No items with matching keys: white pictures.
        std::vector<FrameItems::Item> items;
        qint64 contentKey = 0;
        qint64 maskKey = 0;
        // The warning text as last measured, so a drag does not lay the same text out on every
        // tick.
        QString measuredText;
        QFont measuredFont;
        int measuredWidth = 0;
        int measuredHeight = 0;
        QRect measuredBounds;
    };
    Drawing mDrawing;

public:
    // The content and the mask picture the overlay composes from (parts of the drawing record):
    // defined only where the drawing painted them since they were made (see Drawing::painted).
    [[nodiscard]] const QImage &overlayContent() const { return mDrawing.overlayContent; }
    [[nodiscard]] const QImage &overlayMask() const { return mDrawing.overlayMask; }
    // The same pictures as the drawing counts them, white where it never painted: copies, for a
    // reader of any pixel (the pictures themselves once painted whole).
    [[nodiscard]] QImage contentAsDrawn() const;
    [[nodiscard]] QImage maskAsDrawn() const;

    // Size and text of the resolution warning as the last DrawFrame measured it (0 and empty when
    // none).
    int warningWidth = 0;
    int warningHeight = 0;
    QString warningText;

protected:
    bool Event_MouseDown(int x, int y, int third) override;
    bool Event_MouseMoved(int x, int y, int third) override;
    bool Event_MouseUp(int x, int y, int third) override;

private:
    void drawFrame(bool whole);
    // Measures the resolution warning for a screen of this many pixels when its text changed, and
    // sets warningWidth, warningHeight and warningText; false (and none) when the video has the
    // screen's size, or before the program's first band is on the screen (App::labelsLaidOut).
    bool measureWarning(QSize screenPixels);
    // Paints the items where they differ from the last drawing, or whole, and reports what it
    // painted to the overlay; the items become the last drawing.
    void paintItems(std::vector<FrameItems::Item> items, bool whole);
    // Whether both pictures have this size and hold only the last drawing (or are white).
    [[nodiscard]] bool picturesHoldTheDrawing(QSize size) const;
    // A copy of picture, white where the drawing never painted it.
    [[nodiscard]] QImage asDrawn(const QImage &picture) const;
    // Turns the pictures white where the last drawing painted them.
    void clearDrawing();
    // The drag's steps: each returns the selection s with the edges that the pointer's move from
    // the press (dx, dy, or its point x, y) makes of the edges at the press; the caller stores
    // it. Nothing but the edges changes.
    [[nodiscard]] SelectionReport dragCorner(SelectionReport s, qint64 dx, qint64 dy) const;
    [[nodiscard]] SelectionReport dragEdge(SelectionReport s, qint64 dx, qint64 dy) const;
    // Shift holds the move to one axis: x or y is set back to the press's. The moved frame keeps
    // its size and stays inside the unit's raster (screenWidth x screenHeight), not the screen.
    [[nodiscard]] SelectionReport dragWhole(SelectionReport s, qint64 &x, qint64 &y);
    // The ratio of height to width that a corner drag's height follows in this aspect (Manual:
    // the press's, with Shift, when the frame had a width), or none when it follows the pointer.
    [[nodiscard]] std::optional<double> cornerRatio(qint64 aspect) const;

    App &mApp;
};

} // namespace fw
