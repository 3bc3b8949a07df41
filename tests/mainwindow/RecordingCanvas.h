/*
 * Turns drawing calls into lines of text that a test can compare. The colour, pen and font setters
 * write no line; they change state that stays in force until the next setter, and a drawing call
 * appends its line with the state of that moment, so setters must come first. Rectangles and ovals
 * share one formatting helper, while lines, texts and pictures build their own. Clearing the list
 * leaves the state as it was.
 */
#pragma once
// A RowCanvas that writes every operation down as one line of text, with the colour, pen and
// font it was drawn in, so a test compares what a row draws.

#include "mainwindow/RowCanvas.h"

#include <QStringList>

class RecordingCanvas final : public RowCanvas {
public:
    QStringList ops;
    // Every text is this many pixels wide per character.
    double charWidth = 7.0;

    // The mask drops the alpha byte, so 0xFF8F8F8F is kept as 0x8F8F8F.
    void setColor(QRgb rgb) override { mColor = rgb & 0xFFFFFF; }
    void setPenWidth(int pixels) override { mPen = pixels; }
    void setFont(const QString &name, int points, bool bold, bool italic) override
    {
        mFont = QStringLiteral("%1 %2%3%4")
                    .arg(name)
                    .arg(points)
                    .arg(bold ? QStringLiteral(" bold") : QStringLiteral(""))
                    .arg(italic ? QStringLiteral(" italic") : QStringLiteral(""));
    }
    void fillRect(int x, int y, int w, int h) override { shape("fillRect", {x, y, w, h}); }
    void drawLine(int x1, int y1, int x2, int y2) override
    {
        ops << QStringLiteral("line %1,%2-%3,%4 %5 pen %6")
                   .arg(x1)
                   .arg(y1)
                   .arg(x2)
                   .arg(y2)
                   .arg(hex())
                   .arg(mPen);
    }
    void drawOval(int x, int y, int w, int h) override { shape("oval", {x, y, w, h}); }
    void fillOval(int x, int y, int w, int h) override { shape("fillOval", {x, y, w, h}); }
    void drawRoundRect(int x, int y, int w, int h, int cw, int ch) override
    {
        shape("roundRect", {x, y, w, h, cw, ch});
    }
    void fillRoundRect(int x, int y, int w, int h, int cw, int ch) override
    {
        shape("fillRoundRect", {x, y, w, h, cw, ch});
    }
    void drawText(const QString &text, int x, int baseline, int maxWidth, bool shorten) override
    {
        // The width limit and the wish to shorten are written down, not applied: the text is
        // recorded in full, as in text "Hi" 4,20 max 100 cut 0x000000 [Sans 12 bold].
        ops << QStringLiteral("text \"%1\" %2,%3 max %4%5 %6 [%7]")
                   .arg(text)
                   .arg(x)
                   .arg(baseline)
                   .arg(maxWidth)
                   .arg(shorten ? QStringLiteral(" cut") : QStringLiteral(""))
                   .arg(hex(), mFont);
    }
    void drawPicture(const QString &picture, int x, int y) override
    {
        ops << QStringLiteral("picture %1 %2,%3").arg(picture).arg(x).arg(y);
    }
    // Independent of the font set and of the fonts installed: five characters measure 35 at the
    // default 7.0.
    double textWidth(const QString &text) override { return charWidth * text.size(); }

    // The recorded lines that begin with the prefix.
    [[nodiscard]] QStringList starting(const QString &prefix) const
    {
        QStringList found;
        for (const QString &op : ops)
            if (op.startsWith(prefix))
                found << op;
        return found;
    }

private:
    [[nodiscard]] QString hex() const
    {
        // The # holds the place of 0x during toUpper(), which would otherwise turn the x into X:
        // #8f8f8f becomes #8F8F8F, then 0x8F8F8F.
        return QStringLiteral("#%1")
            .arg(mColor, 6, 16, QLatin1Char('0'))
            .toUpper()
            .replace(QStringLiteral("#"), QStringLiteral("0x"));
    }
    void shape(const char *name, std::initializer_list<int> values)
    {
        QStringList numbers;
        for (int v : values)
            numbers << QString::number(v);
        ops << QStringLiteral("%1 %2 %3").arg(QLatin1String(name), numbers.join(QLatin1Char(',')), hex());
    }
    // A shape drawn before any setter is recorded as black, and a text before setFont() ends in
    // empty brackets.
    QRgb mColor = 0;
    int mPen = 1;
    QString mFont;
};
