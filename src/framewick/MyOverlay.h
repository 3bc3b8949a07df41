#pragma once
// The base of every overlay of the program: an overlay window that can lay itself out (Init) and
// do its work for one heartbeat tick (Refresh). Both do nothing here.

#include "platform/overlay/OverlayWindow.h"

namespace fw {

class MyOverlay : public OverlayWindow {
    Q_OBJECT

public:
    using OverlayWindow::OverlayWindow;

    virtual void Init() {}
    virtual void Refresh() {}
};

} // namespace fw
