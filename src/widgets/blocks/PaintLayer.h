#pragma once
// A transparent layer that paints what its widget draws: made the first child of the widget's
// group box, its drawing lies above the box's own (whose interior may be tinted) and below every
// control. It takes no mouse events and no focus. Placed at the box's origin, with the box at the
// widget's, its coordinates are the widget's.

#include <QWidget>
#include <functional>

class QPainter;

class PaintLayer : public QWidget {
public:
    // paint draws the layer on each paint event; it must outlive the layer (the widget's own
    // method, the layer being the widget's child).
    PaintLayer(QWidget *parent, std::function<void(QPainter &)> paint);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(QPainter &)> mPaint;
};
