#pragma once
// The display selector: the whole desktop drawn to scale, each screen a filled rectangle, the
// output screen (FramewickIPC.activeScreen) highlighted with the companion's icon, the main
// screen marked by a strip along its bottom. A click on a screen makes it the output screen,
// stores "active-screen" and, while Framewick is connected, restarts it there for the same unit
// (without blocking; clicks are ignored until the restart has happened).
//
// Painting only copies the picture that Update() drew; the preferences window calls Update()
// every 500 ms while it is visible.

#include "app/DisplaySelectorView.h"
#include "companion_link/DisplaySelectorLayout.h"
#include "core/ScreenInfo.h"

#include <QImage>
#include <QList>
#include <QWidget>
#include <functional>

class FramewickIPC;

class DisplaySelectorControl final : public QWidget, public DisplaySelectorView {
    Q_OBJECT

public:
    static constexpr QRgb kFrame = 0x666666;
    static constexpr QRgb kChosen = 0x628BB6;
    static constexpr QRgb kOther = 0x8BA0B5;
    static constexpr QRgb kOutline = 0x000000;
    static constexpr QRgb kStrip = 0x888888;
    static constexpr QRgb kLight = 0xFFFFFF;
    static constexpr QRgb kDark = 0x333333;

    // link is not owned and must outlive the control; parent owns the control.
    DisplaySelectorControl(FramewickIPC &link, QWidget *parent = nullptr);

    [[nodiscard]] QWidget *widget() override { return this; }
    // Rebuilds the picture from the screens now and the link's activeScreen; does not repaint.
    void Update() override;

    // The picture of a control of size over screens, activeScreen chosen, in dark or light mode.
    [[nodiscard]] static QImage render(const QList<ScreenInfo> &screens, QSize size, int activeScreen,
                                       bool darkMode, const QImage &icon);
    // Toolbar_Icon_Framewick from the resources folder, read once (a null image when missing).
    [[nodiscard]] static const QImage &framewickIcon();

    // Where the screens come from (the live list by default), in any order: the control draws
    // and numbers them in output-screen order.
    void setScreenSource(std::function<QList<ScreenInfo>()> source) { mScreens = std::move(source); }
    [[nodiscard]] const DisplaySelectorLayout &layout() const { return mLayout; }
    [[nodiscard]] const QImage &buffer() const { return mBuffer; }
    // Whether the palette reads as dark mode (window colour darker than its text).
    [[nodiscard]] bool darkMode() const;

    // Event_MouseUp at a point of the control.
    void Event_MouseUp(QPoint at);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    FramewickIPC &mLink;
    std::function<QList<ScreenInfo>()> mScreens;
    DisplaySelectorLayout mLayout;
    QList<ScreenInfo> mDrawnScreens; // the list mlayout was made from, for the click
    QImage mBuffer;
    bool mOpened = false;
};
