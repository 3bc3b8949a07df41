#pragma once
// The value texts of raw control values, one table for every test that checks a value's display:
// ValueText::FormatRaw itself and each widget that shows a raw value in its field. The scaling is
// raw / (10 x d), not raw / 10^d, and the rows hold the cases that tell the two apart. Every raw
// value fits a 16-bit control; the widget rigs give their control the whole 16-bit range.

#include <QList>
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

// Typed texts and the raw value each stands for, with the text the field shows after the commit,
// for ValueText::RawFromText itself and for each widget a user types numbers into. Every raw value
// fits a 16-bit control: a row whose text the program misreads as out of range commits a bound.
struct TypedTextCase {
    const char *name;
    QString typed;
    int decimals;
    qint64 raw;
    QString shown;
};

inline QList<TypedTextCase> typedTextCases()
{
    // Too small for a double: 330 zeros after the point before the first other digit.
    const QString tiny = QStringLiteral("0.") + QString(330, QLatin1Char('0')) + QStringLiteral("1");
    return {
        {"underflow reads 0", tiny, 1, 0, QStringLiteral("0")},
        {"negative underflow reads 0", QStringLiteral("-") + tiny, 1, 0, QStringLiteral("0")},
        {"underflow from the point reads 0", tiny.mid(1), 0, 0, QStringLiteral("0")},
        {"underflow with zeros before the point", QStringLiteral("000") + tiny, 2, 0, QStringLiteral("0")},
        {"d1 12.99999999 is 129, not 130", QStringLiteral("12.99999999"), 1, 129, QStringLiteral("12.9")},
        {"d1 -12.99999999 is -129", QStringLiteral("-12.99999999"), 1, -129, QStringLiteral("-12.9")},
        {"d0 32739.99999999999 is 32739", QStringLiteral("32739.99999999999"), 0, 32739,
         QStringLiteral("32739")},
        {"d5 654.8 is exactly 32740 (binary noise)", QStringLiteral("654.8"), 5, 32740,
         QStringLiteral("654.8")},
        {"d5 -654.8 is exactly -32740", QStringLiteral("-654.8"), 5, -32740, QStringLiteral("-654.8")},
        {"d3 1092.1 is exactly 32763 (binary noise)", QStringLiteral("1092.1"), 3, 32763,
         QStringLiteral("1092.1")},
    };
}

// A _data() function's table: the columns typed (QString), decimals (int), raw (qint64) and shown
// (QString), one row per typed case.
inline void addTypedTextRows()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("shown");
    for (const TypedTextCase &c : typedTextCases())
        QTest::newRow(c.name) << c.typed << c.decimals << c.raw << c.shown;
}

} // namespace GlintarTest
