#pragma once
// RowCanvas on a QPainter already translated to the cell's top-left corner. Pictures come from
// Pictures (missing ones draw nothing). Does not own the painter.

#include "mainwindow/RowCanvas.h"

#include <QColor>
#include <QFont>

class QPainter;

class QPainterRowCanvas final : public RowCanvas {
public:
    explicit QPainterRowCanvas(QPainter &painter);

    void setColor(QRgb rgb) override;
    void setPenWidth(int pixels) override;
    void setFont(const QString &name, int points, bool bold, bool italic) override;
    void fillRect(int x, int y, int width, int height) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawOval(int x, int y, int width, int height) override;
    void fillOval(int x, int y, int width, int height) override;
    void drawRoundRect(int x, int y, int width, int height, int cornerWidth, int cornerHeight) override;
    void fillRoundRect(int x, int y, int width, int height, int cornerWidth, int cornerHeight) override;
    void drawText(const QString &text, int x, int baseline, int maxWidth, bool shorten) override;
    void drawPicture(const QString &picture, int x, int y) override;
    [[nodiscard]] double textWidth(const QString &text) override;

private:
    void applyOutline();
    QPainter &mP;
    QColor mColor = Qt::black;
    int mPenWidth = 1;
    QFont mFont;
};
