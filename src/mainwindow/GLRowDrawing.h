#pragma once
// How one row of the device list is drawn from its unit: the selection fill and edge line, the
// bootloader, full, loading (with its progress bar) and starting-up layouts, the icon and the
// "Sim" badge. Works on a RowCanvas, so the operations can be recorded.

#include <QRgb>
#include <QString>

class Glintar;
class RowCanvas;

namespace GLRowDrawing {

inline constexpr QRgb kSelectedActive = 0x4444FF;
inline constexpr QRgb kSelectedInactive = 0xCACACA;
inline constexpr QRgb kEdgeLine = 0x8F8F8F;
inline constexpr QRgb kBadgeFill = 0x7ED9FF;
inline constexpr QRgb kBadgeText = 0x27353E;
inline const QString kGlintarIcon = QStringLiteral("Glintar_List_Icon");
inline const QString kKBootIcon = QStringLiteral("KBOOT_List_Icon");
inline const QString kFontName = QStringLiteral("System");

// What a paint of a row knows beyond its unit.
struct Cell {
    bool selected = false;
    // The program is the active application and the main window is in front.
    bool active = false;
    bool dark = false;
    int listWidth = 252;   // W, the list control's width
    int listHeight = 572;  // H, the list control's height
    int columnWidth = 252; // w, narrower than W while a vertical scroll bar shows
};

// The row's text colour for the state.
[[nodiscard]] QRgb TextColor(const Cell &cell);

// Selection fill (selected rows only) and the right-edge line (no scroll bar only).
void CellBackgroundPaint(RowCanvas &canvas, const Cell &cell);

// Everything else, from the unit; a null unit (a row without a live unit) draws nothing.
// spinnerStep is the one spinner position shared by every row (0 to 7); a starting-up row
// moves it on by one.
void CellTextPaint(RowCanvas &canvas, const Cell &cell, const Glintar *unit, int &spinnerStep);

// Width of the progress bar's fill for a loading unit, with barW = w - 76.
[[nodiscard]] int ProgressFill(const Glintar &unit, int barWidth);

} // namespace GLRowDrawing
