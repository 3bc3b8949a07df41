#pragma once
// The screen-selection indicator: a 336 x 230 group box with a scaled picture of the video the
// unit receives and its current selection. The picture comes from the unit's selection link,
// not from the control's value: value replies change nothing, and only SpecialUpdateDisplay,
// called by the link, redraws it. Until the first picture a label reads "Loading…" ("Simulated
// Glintar" for a simulated unit). Opening registers the widget with the link; the last one
// opened is the one redrawn.

#include "device/UnitOculet.h"
#include "panel/base/GLControlContainer.h"

#include <QColor>
#include <QImage>

class QGroupBox;
class QLabel;
class QPainter;

class ControlScreenSelectionInd : public GLControlContainer, public SelectionIndicatorView {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 336;
    static constexpr int kOwnHeight = 230;

    explicit ControlScreenSelectionInd(QWidget *parent = nullptr);

    // Caption from the record, registration with the unit's link, the simulated label.
    void Event_Open() override;
    // Rebuilds the picture from the link's last report and repaints; nothing while the group
    // box itself is hidden (a hidden page still draws, so the picture is there when it shows).
    void SpecialUpdateDisplay() override;

    [[nodiscard]] QGroupBox *ControlBox() const { return mControlBox; }
    [[nodiscard]] QWidget *sdCanvas() const { return mCanvas; }
    [[nodiscard]] QLabel *LoadingStatic() const { return mLoading; }

    // Paints the last picture at the canvas's origin; nothing while waiting or hidden.
    void sdCanvas_Paint(QPainter &painter) const;
    void sdCanvas_DoubleClick(int x, int y);

    QColor colorSelection{0x42, 0x6A, 0x94};
    QString scrnText;
    QImage sdBuffer;
    qint64 selHeight = 0;
    qint64 selLeft = 0;
    QString selText;
    qint64 selTop = 0;
    qint64 selWidth = 0;

private:
    QGroupBox *mControlBox = nullptr;
    QWidget *mCanvas = nullptr;
    QLabel *mLoading = nullptr;
};
