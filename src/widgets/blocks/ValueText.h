#pragma once
// Reading and writing a control's value as text, shared by every widget that shows or reads
// a typed number, and by the settings replay.
//
// Display scaling: a control with d decimal places shows raw / (10 x d). The factor is ten
// times d, not ten to the power d (raw 255 with d = 2 shows 12.75): that is how the units
// and every stored settings file scale, so it must stay exactly so.

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace ValueText {

// The number at the start of a typed text, read in the C locale whatever the user's locale:
// [blanks][+|-]digits[.digits] or [blanks][+|-].digits; anything else ends the number, and a
// text without a leading number reads 0. No exponent, no NaN, no infinity: the result is always finite.
// A number too large for a double reads as the largest finite one (with its sign), one too small
// for a double reads 0.
[[nodiscard]] double ScanNumber(QStringView text);

// Converts a number in display units to a raw 64-bit value: multiplied by 10 x d when d > 0,
// truncated toward zero (a product within the binary rounding noise of reading and multiplying,
// two units in its last place, of a whole number counts as that number), saturated at the 64-bit
// bounds (never an undefined cast).
[[nodiscard]] qint64 RawFromNumber(double n, int decimalPlaces);

// ScanNumber followed by RawFromNumber: what a typed text stands for, before clamping.
[[nodiscard]] qint64 RawFromText(QStringView text, int decimalPlaces);

// max is tested first: above max gives max, else below min gives min. With min > max every
// value not above max becomes min.
[[nodiscard]] qint64 Clamp(qint64 raw, qint64 min, qint64 max);

// One arrow step of one raw unit: +1 for direction 1, -1 for anything else; saturating.
[[nodiscard]] qint64 Step(qint64 raw, int direction);

// The value text of a raw value: for d = 0 the plain integer; for d > 0 the quotient
// raw / (10 x d) in plain decimal notation with a full stop, trailing zeros and a trailing
// point removed (255, d 1 -> "25.5"; 250, d 1 -> "25"; -5, d 1 -> "-0.5").
[[nodiscard]] QString FormatRaw(qint64 raw, int decimalPlaces);

// The quotient shown for a raw value (raw for d = 0).
[[nodiscard]] double Scaled(qint64 raw, int decimalPlaces);

// A double written as the GUI writes numbers: up to 7 significant digits, plain notation.
[[nodiscard]] QString FormatNumber(double v);

} // namespace ValueText
