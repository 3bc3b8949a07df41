#pragma once
// The value texts of raw control values, one table for every test that checks a value's display:
// ValueText::FormatRaw itself and each widget that shows a raw value in its field. The scaling is
// raw / (10 x d), not raw / 10^d, and the rows hold the cases that tell the two apart. Every raw
// value fits a 16-bit control; the widget rigs give their control the whole 16-bit range.

#include <QString>
#include <QTest>
#include <QtGlobal>
#include <array>

namespace GlintarTest {

struct ValueTextCase {
    const char *name;
    qint64 raw;
    int decimals;
    const char *text;
};

inline constexpr std::array kValueTextCases{
    ValueTextCase{"d0 negative", -12, 0, "-12"},
    ValueTextCase{"d0 zero", 0, 0, "0"},
    ValueTextCase{"d0 1234", 1234, 0, "1234"},
    ValueTextCase{"d0 -32768", -32768, 0, "-32768"},
    ValueTextCase{"d0 32767", 32767, 0, "32767"},
    ValueTextCase{"d1 55", 55, 1, "5.5"},
    ValueTextCase{"d1 125", 125, 1, "12.5"},
    ValueTextCase{"d1 255", 255, 1, "25.5"},
    ValueTextCase{"d1 250 drops the point", 250, 1, "25"},
    ValueTextCase{"d1 -5", -5, 1, "-0.5"},
    ValueTextCase{"d1 -32768", -32768, 1, "-3276.8"},
    ValueTextCase{"d2 123 divides by 20", 123, 2, "6.15"},
    ValueTextCase{"d2 125 divides by 20", 125, 2, "6.25"},
    ValueTextCase{"d2 255 is 12.75, not 2.55", 255, 2, "12.75"},
    ValueTextCase{"d3 300", 300, 3, "10"},
    ValueTextCase{"d3 45 divides by 30", 45, 3, "1.5"},
    ValueTextCase{"d3 1 has no short form", 1, 3, "0.03333333"},
    ValueTextCase{"d255 divides by 2550", 32767, 255, "12.8498"},
    ValueTextCase{"d255 smallest step stays plain", 1, 255, "0.0003921569"},
};

// A _data() function's table: the columns raw (qint64), decimals (int) and text (QString), one row
// per case.
inline void addValueTextRows()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    for (const ValueTextCase &c : kValueTextCases)
        QTest::newRow(c.name) << c.raw << c.decimals << QString::fromLatin1(c.text);
}

} // namespace GlintarTest
