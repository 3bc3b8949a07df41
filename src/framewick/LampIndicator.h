#pragma once
// A register lamp: a filled rectangle with a one-pixel border in &h878787.

#include <QColor>
#include <QWidget>

namespace fw {

class LampIndicator : public QWidget {
    Q_OBJECT

public:
    LampIndicator(int index, QWidget *parent);

    [[nodiscard]] int index() const { return mIndex; }
    void setFillColor(const QColor &color);
    [[nodiscard]] QColor FillColor() const { return mFill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int mIndex;
    QColor mFill = QColor(0xE5, 0xE5, 0xE5);
};

} // namespace fw
