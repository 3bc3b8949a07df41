#pragma once
// A picture button that shows its picture above its caption on a button face, as the
// full-screen and centre buttons do (the plain picture button draws the caption over the
// picture). Presses and releases behave exactly as the picture button's.

#include "platform/picturebutton/PictureButton.h"

class CaptionedPictureButton : public PictureButton {
    Q_OBJECT
public:
    explicit CaptionedPictureButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
