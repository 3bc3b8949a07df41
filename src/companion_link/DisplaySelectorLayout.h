#pragma once
// The arithmetic of the display selector: how the desktop's screens are scaled into the control
// and where a click lands on the desktop. Pure, so tests give it any screen list.
//
// The desktop extent (ScreenGeometry::GetDesktopBounds) is fitted into the control less a
// 15-pixel margin on each side, proportions kept, and centred. Every length is made whole by
// dropping the fraction, the way the picture is drawn.
//
// Screens may overlap (monitors that share an output) or lie exactly on one another (mirrored):
// larger screens are filled first so the smaller ones stay visible, the chosen one last so its
// mark shows, every outline on top; a click takes the screen filled on top at that point; a click on the
// chosen screen where another lies under it takes that one, so each screen can be reached.

#include "core/ScreenInfo.h"
#include "core/ScreenLayout.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

struct DisplaySelectorLayout {
    static constexpr int kMargin = 15;
    static constexpr int kStripHeight = 7;
    static constexpr int kIconTop = 20; // the chosen screen's icon, below its rectangle's top

    ScreenLayout desktop;    // myScreenLayout
    double scaleRatio = 0.0; // picture pixels per desktop pixel
    QSize pictureSize;       // screenPicture
    QPoint picturePos;       // screenPicturePosX, screenPicturePosY
    QList<QRect> screens;    // each screen's rectangle inside the picture, index order
    QList<int> drawOrder;    // the screens' indexes, bottom first
    int chosen = -1;         // the highlighted screen, -1 when activeScreen names none
    int main = -1;           // the primary screen (the first when none is marked), -1 without screens
    QRect strip;             // the main screen's strip (empty without screens)

    // The layout of screens in a control of the given size with activeScreen chosen.
    [[nodiscard]] static DisplaySelectorLayout compute(const QList<ScreenInfo> &screens, QSize control,
                                                       int activeScreen);
    // A point of the control mapped back to the desktop.
    [[nodiscard]] QPoint toDesktop(QPoint control) const;
    // The screen (of the same list) a click at a point of the control picks (see above), or -1
    // (the margin, the frame, a part of the extent no screen covers, or no screens at all). On
    // the shared edge of screens that only touch, the lower index.
    [[nodiscard]] int screenAt(const QList<ScreenInfo> &list, QPoint control) const;
};
