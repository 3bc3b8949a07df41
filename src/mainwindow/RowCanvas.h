#pragma once
// The drawing operations a device-list row is made of, on one cell with its origin at the
// cell's top-left corner. The list draws through QPainterRowCanvas; tests record the calls.

#include <QRgb>
#include <QString>

class RowCanvas {
public:
    virtual ~RowCanvas() = default;
    // Colour of every following line, outline, fill and text (0xRRGGBB).
    virtual void setColor(QRgb rgb) = 0;
    virtual void setPenWidth(int pixels) = 0;
    virtual void setFont(const QString &name, int points, bool bold, bool italic) = 0;
    virtual void fillRect(int x, int y, int width, int height) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void drawOval(int x, int y, int width, int height) = 0;
    virtual void fillOval(int x, int y, int width, int height) = 0;
    // Corners are quarters of an ellipse cornerWidth by cornerHeight.
    virtual void drawRoundRect(int x, int y, int width, int height, int cornerWidth, int cornerHeight) = 0;
    virtual void fillRoundRect(int x, int y, int width, int height, int cornerWidth, int cornerHeight) = 0;
    // (x, baseline) is the left end of the baseline. maxWidth > 0 with shorten: one line, cut
    // with an ellipsis when wider; maxWidth 0: the whole text.
    virtual void drawText(const QString &text, int x, int baseline, int maxWidth, bool shorten) = 0;
    // The named picture at its natural size, top-left at (x, y); a picture whose files are
    // missing draws nothing.
    virtual void drawPicture(const QString &picture, int x, int y) = 0;
    // Width of the text in the current font.
    [[nodiscard]] virtual double textWidth(const QString &text) = 0;
};
