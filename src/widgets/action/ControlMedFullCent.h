#pragma once
// The full-screen and centre widget of a unit that holds the screen-selection role: a 164 x 70
// frame without caption with two picture buttons. "Full Screen" queues the control's do-it
// message; "Center" sends, through the unit's selection link, a selection half the video's
// width centred in it, its height by the last report's aspect (4:3, manual: half the height,
// 16:9, other: none). Without a link "Center" does nothing.

#include "panel/base/GLControlContainer.h"

class QGroupBox;
class PictureButton;
struct SelectionReport;

class ControlMedFullCent : public GLControlContainer {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 164;
    static constexpr int kOwnHeight = 70;

    explicit ControlMedFullCent(QWidget *parent = nullptr);

    // Moves the frame to fill the widget and the buttons 9 pixels down, then refreshes.
    void Event_Open() override;
    void UpdateDisplay() override;

    [[nodiscard]] QGroupBox *ControlBox() const { return mControlBox; }
    [[nodiscard]] PictureButton *myFullscreenButton() const { return mFullscreen; }
    [[nodiscard]] PictureButton *CenterButton() const { return mCenter; }

    void myFullscreenButton_Action();
    void CenterButton_Action();

    // The centred selection for a report: left, right, top, bottom and the aspect unchanged.
    struct Selection {
        qint64 left = 0;
        qint64 right = 0;
        qint64 top = 0;
        qint64 bottom = 0;
        qint64 aspect = 0;
    };
    [[nodiscard]] static Selection centred(const SelectionReport &report);

private:
    QGroupBox *mControlBox = nullptr;
    PictureButton *mFullscreen = nullptr;
    PictureButton *mCenter = nullptr;
};
