#include "widgets/blocks/ValueText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace ValueText {

namespace {
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Appends the digits of text from i on to digits; i is advanced past them.
void takeDigits(QStringView text, qsizetype &i, std::string &digits)
{
    while (i < text.size() && isDigit(text[i]))
        digits.push_back(char(text[i++].unicode()));
}

// The leading number of text as sign, digits and at most one point (a point first gets a 0
// before it): false when the text starts with no number.
bool leadingNumber(QStringView text, std::string &digits)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-'))
            digits.push_back('-');
        ++i;
    }
    const qsizetype firstDigit = i;
    takeDigits(text, i, digits);
    const bool wholePart = i > firstDigit;
    // A number may start at its point (".5", "-.5"), but a point needs a digit after it to
    // count: "5." is 5, and "." alone is no number.
    if (i + 1 < n && text[i] == QLatin1Char('.') && isDigit(text[i + 1])) {
        if (!wholePart)
            digits.push_back('0');
        digits.push_back('.');
        ++i;
        takeDigits(text, i, digits);
        return true;
    }
    return wholePart;
}

// The value of a leading number's digits (see leadingNumber).
double numberValue(const std::string &digits)
{
    double value = 0.0;
    // Only sign, digits and one point reach from_chars, which is locale-independent. It reports
    // a number out of a double's range both ways alike. A whole part with a digit other than 0
    // is at least 1 and can only overflow (over 308 digits): take the largest finite. Any other
    // number is below 1 and can only underflow ("0." and 330 zeros before a 1): that is 0.
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        const std::string_view whole(digits.data() + (digits.front() == '-' ? 1 : 0),
                                     digits.data() + std::min(digits.find('.'), digits.size()));
        if (whole.find_first_not_of('0') == std::string_view::npos)
            return 0.0;
        return digits.front() == '-' ? -std::numeric_limits<double>::max()
                                     : std::numeric_limits<double>::max();
    }
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
}
} // namespace

double ScanNumber(QStringView text)
{
    std::string digits;
    return leadingNumber(text, digits) ? numberValue(digits) : 0.0;
}

qint64 RawFromNumber(double n, int decimalPlaces)
{
    double raw = decimalPlaces > 0 ? (10.0 * decimalPlaces) * n : n;
    if (std::isnan(raw))
        return 0;
    // The product of a decimal text and the factor carries binary rounding noise: 654.8 has no
    // exact double, and 654.8 x 50 comes out as 32739.99999999999, which plain truncation would
    // send as 32739 although the user typed exactly the value the unit shows for 32740. The noise
    // is what reading the text (half a unit in the last place of n, which the factor scales to at
    // most one of the product) and the product itself (half a unit) leave: a result within two
    // units in the last place of a whole number is that number. Anything further off is a
    // fraction the user typed and is dropped (12.39 gives 123 and 12.99999999 gives 129 with one
    // decimal place). With no factor there is no product, and the number is taken as read.
    if (decimalPlaces > 0 && std::isfinite(raw)) {
        const double nearest = std::round(raw);
        const double larger = std::max(std::abs(raw), std::abs(nearest));
        const double ulp = std::nextafter(larger, std::numeric_limits<double>::infinity()) - larger;
        if (std::abs(raw - nearest) <= 2.0 * ulp)
            raw = nearest;
    }
    raw = std::trunc(raw);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (raw >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (raw < -kLimit)
        return std::numeric_limits<qint64>::min();
    return qint64(raw);
}

qint64 RawFromText(QStringView text, int decimalPlaces)
{
    return RawFromNumber(ScanNumber(text), decimalPlaces);
}

qint64 Clamp(qint64 raw, qint64 min, qint64 max)
{
    if (max < raw)
        return max;
    if (raw < min)
        return min;
    return raw;
}

qint64 Step(qint64 raw, int direction)
{
    if (direction == 1)
        return raw == std::numeric_limits<qint64>::max() ? raw : raw + 1;
    return raw == std::numeric_limits<qint64>::min() ? raw : raw - 1;
}

double Scaled(qint64 raw, int decimalPlaces)
{
    return decimalPlaces > 0 ? double(raw) / (10.0 * decimalPlaces) : double(raw);
}

QString FormatNumber(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("0");
    if (v == 0.0)
        return QStringLiteral("0"); // also for -0.0
    QString s = QString::number(v, 'g', 7);
    if (s.contains(QLatin1Char('e'))) {
        // Very large or very small: plain notation, then drop the trailing zeros.
        s = QString::number(v, 'f', 10);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        if (s == QLatin1String("-0"))
            s = QStringLiteral("0");
    }
    return s;
}

QString FormatRaw(qint64 raw, int decimalPlaces)
{
    if (decimalPlaces <= 0)
        return QString::number(raw);
    return FormatNumber(Scaled(raw, decimalPlaces));
}

} // namespace ValueText
