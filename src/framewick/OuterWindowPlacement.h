#pragma once
// Framewick's window extents: every "true" value is the window's outer rectangle (frame and title
// bar included), read afresh on each call. Positions move the outer corner and keep the other
// coordinate; sizes change the content size so that the outer size becomes the value while the
// frame keeps its thickness. Glintar Control's meaning (content left and width) is not touched.
// Does not own the extents.

#include "core/WindowPlacement.h"

class WindowExtents;

namespace fw {

class OuterWindowPlacement : public WindowPlacement {
public:
    explicit OuterWindowPlacement(WindowExtents &window);

    QString title() const override;
    QRect contentRect() const override;
    void setContentRect(const QRect &rect) override;
    QRect outerRect() const override;

    int trueLeft() const override;
    int trueTop() const override;
    int trueWidth() const override;
    int trueHeight() const override;
    void setTrueLeft(int value) override;
    void setTrueTop(int value) override;
    void setTrueWidth(int value) override;
    void setTrueHeight(int value) override;

    // Moves the outer top-left corner to (x, y); size and stacking order stay.
    void SetWindowPos(int x, int y);

private:
    WindowExtents &mWindow;
};

} // namespace fw
