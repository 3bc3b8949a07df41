/*
 * Draws one list row in two passes over the same canvas: CellBackgroundPaint lays down the fill
 * and edge line, then CellTextPaint puts text, icon and badge on top. CellTextPaint picks one of
 * three layouts from the unit's state, and the loading layout in turn chooses between spinner,
 * "Not answering" and progress bar. Apart from the caller's spinnerStep, which a starting-up row
 * advances, nothing is remembered between paints; the rest is worked out again from the unit and
 * the Cell.
 */
#include "mainwindow/GLRowDrawing.h"

#include "device/Glintar.h"
#include "mainwindow/RowCanvas.h"

namespace GLRowDrawing {

QRgb TextColor(const Cell &cell)
{
    QRgb normal = cell.dark ? 0xFFFFFF : 0x000000;
    QRgb selected = 0xFFFFFF;
    // The inactive selection fill is light grey, so selected text turns dark there, in dark mode
    // too.
    if (!cell.active) {
        normal = cell.dark ? 0x888888 : 0x2B2B2B;
        selected = 0x2B2B2B;
    }
    return cell.selected ? selected : normal;
}

void CellBackgroundPaint(RowCanvas &canvas, const Cell &cell)
{
    if (cell.selected) {
        canvas.setColor(cell.active ? kSelectedActive : kSelectedInactive);
        canvas.fillRect(0, 0, cell.listWidth, cell.listHeight);
    }
    // Equal widths mean that no scroll bar takes up the right side; the line then falls on the
    // last pixel column, 251 for a width of 252.
    if (cell.columnWidth == cell.listWidth) {
        canvas.setColor(kEdgeLine);
        canvas.setPenWidth(1);
        canvas.drawLine(cell.listWidth - 1, 0, cell.listWidth - 1, cell.listHeight);
    }
}

int ProgressFill(const Glintar &unit, int barWidth)
{
    int p = 0;
    if (unit.stateMachine().download().menuCount > 0) {
        p = 20;
        int total = 0;
        int done = 0;
        // Controls are counted only once as many menus are present as were announced; before that
        // the total would be too small and the bar would run ahead.
        if (unit.stateMachine().download().menuCount == unit.GLMenus().size()) {
            for (const GLControlPtr &control : unit.GLControls()) {
                if (!control)
                    continue;
                ++total;
                // A control is done when it has its name and as many list values as it announced.
                if (!control->controlName.isEmpty() &&
                    control->controlValueListCount == control->controlValueList.size())
                    ++done;
            }
        }
        // With no control counted yet the bar shows its 20-pixel start.
        if (total > 0)
            p = p + static_cast<int>(static_cast<double>(barWidth - p - 10) * done / total);
    }
    if (unit.stateMachine().download().cachedMenu)
        p = barWidth - 10;
    // Matters for narrow columns: a bar under 20 pixels would be overrun by the start value. A
    // negative width is returned as it is, and loadingLayout then draws no fill.
    if (p > barWidth)
        p = barWidth;
    return p;
}

namespace {

// Shown in place of the unit's progress or serial number while it does not answer.
const QString kNotAnswering = QStringLiteral("Not answering");

void nameLine(RowCanvas &canvas, QRgb color, const QString &name, int baseline, int w)
{
    canvas.setFont(kFontName, 14, true, false);
    canvas.setColor(color);
    // Starting at 57, a width of w - 72 stops 15 pixels short of the column's right edge.
    canvas.drawText(name, 57, baseline, w - 72, true);
}

void fullLayout(RowCanvas &canvas, QRgb color, const Glintar &unit, int w)
{
    nameLine(canvas, color, unit.identity().name, 18, w);
    canvas.setFont(kFontName, 11, false, false);
    canvas.setColor(color);
    canvas.drawText(unit.identity().modelName, 57, 31, w - 72, true);
    QString third = unit.variant().simulated
                        ? unit.identity().modelNumber
                        : unit.identity().modelNumber + QStringLiteral(" - ") + unit.identity().serialNumber;
    if (!unit.stateMachine().answering())
        third = kNotAnswering;
    canvas.drawText(third, 57, 44, w - 72, true);
}

void spinner(RowCanvas &canvas, QRgb color, int &spinnerStep)
{
    canvas.setColor(color);
    canvas.drawText(QStringLiteral("Starting Up"), 57, 18, 0, false);
    canvas.setColor(color);
    for (int i = 0; i <= 7; ++i) {
        // Eight rings stand 22 pixels apart, and the dot sits 2 pixels inside its ring: step 3 has
        // its ring at x = 124 and its dot at 126.
        canvas.drawOval(58 + 22 * i, 27, 12, 12);
        if (i == spinnerStep)
            canvas.fillOval(60 + 22 * i, 29, 8, 8);
    }
    ++spinnerStep;
    // Step 7 wraps to 0. A position outside 0 to 7 draws no dot in this paint and is brought back
    // to 0 here.
    if (spinnerStep > 7 || spinnerStep < 0)
        spinnerStep = 0;
}

void loadingLayout(RowCanvas &canvas, QRgb color, const Glintar &unit, int w, int &spinnerStep)
{
    canvas.setFont(kFontName, 14, true, false);
    const int barW = w - 76;
    // Any value but -1 selects the spinner. This is tested before answering(), so a unit that is
    // starting up shows the spinner even while it does not answer.
    if (unit.stateMachine().connection().bootProgress != -1) {
        spinner(canvas, color, spinnerStep);
        return;
    }
    canvas.setColor(color);
    canvas.drawText(unit.identity().name, 57, 18, w - 72, true);
    if (!unit.stateMachine().answering()) {
        canvas.setFont(kFontName, 11, false, false);
        canvas.drawText(kNotAnswering, 57, 37, w - 72, true);
        return;
    }
    canvas.setColor(color);
    // The frame is 4 pixels wider and higher than the fill area, which leaves a 2-pixel gap around
    // the bar: for w = 252 the frame spans 58 to 238 and the fill can span 60 to 236.
    canvas.drawRoundRect(58, 27, barW + 4, 12, 12, 12);
    const int p = ProgressFill(unit, barW);
    if (p > 0) {
        canvas.setColor(color);
        canvas.fillRoundRect(60, 29, p, 8, 8, 8);
    }
}

void simBadge(RowCanvas &canvas)
{
    canvas.setFont(kFontName, 11, false, false);
    // The badge's right edge stays at x = 48 and it grows to the left with its text, with 4 pixels
    // of padding on each side. A text width of 20 gives b = 28, a box from 20 and text from 24.
    const int b = static_cast<int>(canvas.textWidth(QStringLiteral("Sim")) + 8);
    canvas.setColor(kBadgeFill);
    canvas.fillRect(48 - b, 36, b, 12);
    canvas.setColor(kBadgeText);
    canvas.drawText(QStringLiteral("Sim"), 52 - b, 46, 0, false);
}

} // namespace

void CellTextPaint(RowCanvas &canvas, const Cell &cell, const Glintar *unit, int &spinnerStep)
{
    const QRgb color = TextColor(cell);
    if (!unit)
        return;
    const int w = cell.columnWidth;
    // The order matters: kboot wins over the other flags, and a simulated or inKernel unit gets
    // the full layout even when its interfaceStatus is 0.
    if (unit->variant().kboot)
        nameLine(canvas, color, unit->identity().name, 31, w);
    else if (unit->stateMachine().connection().interfaceStatus != 0 || unit->variant().simulated ||
             unit->variant().inKernel)
        fullLayout(canvas, color, *unit, w);
    else
        loadingLayout(canvas, color, *unit, w, spinnerStep);
    canvas.drawPicture(unit->variant().kboot ? kKBootIcon : kGlintarIcon, 4, 4);
    // Drawn after the icon, so that the badge stays on top where the two overlap.
    if (unit->variant().simulated)
        simBadge(canvas);
}

} // namespace GLRowDrawing
