// Typed texts to raw values, raw values to shown texts, clamping and the saturating step.

#include "support/ValueTextCases.h"
#include "widgets/blocks/ValueText.h"

#include <QTest>
#include <limits>

class tst_ValueText : public QObject {
    Q_OBJECT
private slots:
    void scan_data();
    void scan();
    void typedTextToClampedRaw_data();
    void typedTextToClampedRaw();
    void typedText_data();
    void typedText();
    void format_data();
    void format();
    void roundTripOfEveryShownValue();
    void step();
};

void tst_ValueText::scan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    // Scanning takes the longest number at the start of the text and ignores the rest. Text that
    // holds no number there gives 0 and not an error.
    QTest::newRow("trailing letters end the number") << "12abc" << 12.0;
    QTest::newRow("leading blanks and minus") << " -3.5" << -3.5;
    QTest::newRow("tab before plus") << "\t+4.25" << 4.25;
    QTest::newRow("sign alone") << "+" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("no exponent") << "1e5" << 1.0;
    QTest::newRow("nan is not a number") << "nan" << 0.0;
    QTest::newRow("inf is not a number") << "inf" << 0.0;
    QTest::newRow("infinity spelled out") << "-Infinity" << 0.0;
    QTest::newRow("hex prefix ends at x") << "0x1F" << 0.0;
    QTest::newRow("comma is no decimal point") << "12,5" << 12.0;
    QTest::newRow("second point ends") << "1.2.3" << 1.2;
    QTest::newRow("point without digits after") << "5." << 5.0;
    QTest::newRow("point without digits before") << ".5" << 0.5;
    QTest::newRow("minus point five") << "-.5" << -0.5;
    QTest::newRow("plus point five, blanks first") << "  +.25x" << 0.25;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("sign and point alone") << "-." << 0.0;
    QTest::newRow("point then letters") << ".e5" << 0.0;
    QTest::newRow("blank between sign and digits") << "- 3" << 0.0;
    QTest::newRow("non-ASCII digits are not digits") << QString::fromUtf8("\u0663") << 0.0;
    QTest::newRow("30 digits") << QString(30, QLatin1Char('9')) << 1e30;
    // The text stands for 1e-331, below the smallest positive double of about 4.9e-324, so 0 is
    // the expected reading.
    QTest::newRow("too small for a double reads 0")
        << QStringLiteral("0.") + QString(330, QLatin1Char('0')) + QStringLiteral("1") << 0.0;
    QTest::newRow("too small and negative reads 0")
        << QStringLiteral("-0.") + QString(400, QLatin1Char('0')) + QStringLiteral("7") << 0.0;
    // 400 digits exceed the double range of about 1.8e308. The result is held at the largest
    // finite value with its sign, so no infinity goes on into the later steps.
    QTest::newRow("-400 digits stay finite")
        << QStringLiteral("-") + QString(400, QLatin1Char('9')) << -std::numeric_limits<double>::max();
    QTest::newRow("400 digits stay finite")
        << QString(400, QLatin1Char('9')) << std::numeric_limits<double>::max();
}

void tst_ValueText::scan()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    // QCOMPARE allows doubles a small relative difference, which is no margin at all around zero.
    // The rows that expect 0 need exactly 0.
    QCOMPARE(ValueText::ScanNumber(text), number);
}

void tst_ValueText::typedTextToClampedRaw_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<qint64>("raw");
    // One decimal means a factor of 10, and 123.9 is cut to 123, not rounded to 124.
    QTest::newRow("d1 12.39 truncates") << "12.39" << 1 << -1000 << 1000 << qint64(123);
    // For d = 2 the factor is 20, not 100: 0.57 * 20 = 11.4 gives 11.
    QTest::newRow("d2 0.57 is 11 (factor 20)") << "0.57" << 2 << -1000 << 1000 << qint64(11);
    QTest::newRow("d2 1.5 is 30") << "1.5" << 2 << -1000 << 1000 << qint64(30);
    QTest::newRow("d1 .5 is 5") << ".5" << 1 << -1000 << 1000 << qint64(5);
    QTest::newRow("d2 -.5 is -10") << "-.5" << 2 << -1000 << 1000 << qint64(-10);
    QTest::newRow("d0 .9 is 0") << ".9" << 0 << -1000 << 1000 << qint64(0);
    // For d = 5 the factor is 50, and 654.8 * 50 = 32740. 654.8 has no exact binary form, so
    // cutting a product that came out slightly low would give 32739.
    QTest::newRow("d5 654.8 is exactly 32740") << "654.8" << 5 << -32768 << 32767 << qint64(32740);
    QTest::newRow("d5 -654.8 is exactly -32740") << "-654.8" << 5 << -32768 << 32767 << qint64(-32740);
    QTest::newRow("d0 -7.9 is -7") << "-7.9" << 0 << -1000 << 1000 << qint64(-7);
    // -5.5 is cut toward zero to -5, where rounding down would give -6.
    QTest::newRow("d1 -0.55 toward zero") << "-0.55" << 1 << -1000 << 1000 << qint64(-5);
    QTest::newRow("garbage reads 0, clamped up") << "abc" << 0 << 10 << 100 << qint64(10);
    QTest::newRow("above max") << "500" << 0 << 0 << 100 << qint64(100);
    // 25 digits do not fit in 64 bits. The conversion has to saturate with the right sign before
    // the clamp, because a wrapped number could end up at the wrong limit.
    QTest::newRow("25 nines give max") << QString(25, QLatin1Char('9')) << 1 << -50 << 50 << qint64(50);
    QTest::newRow("minus 25 nines give min")
        << QStringLiteral("-") + QString(25, QLatin1Char('9')) << 1 << -50 << 50 << qint64(-50);
    QTest::newRow("30 digits give max")
        << QString(30, QLatin1Char('7')) << 3 << -32768 << 32767 << qint64(32767);
    QTest::newRow("1e5 is 1") << "1e5" << 0 << -100 << 100 << qint64(1);
    QTest::newRow("nan is 0") << "nan" << 0 << -100 << 100 << qint64(0);
    QTest::newRow("inf is 0, clamped") << "inf" << 0 << 5 << 100 << qint64(5);
    // The upper limit is tested first. With min 50 and max 20, 30 is above 20 and gives 20, while
    // 10 in the next row is not and is raised to 50. Testing min first would turn 30 into 50.
    QTest::newRow("min above max: above max is max") << "30" << 0 << 50 << 20 << qint64(20);
    QTest::newRow("min above max: else min") << "10" << 0 << 50 << 20 << qint64(50);
}

void tst_ValueText::typedTextToClampedRaw()
{
    QFETCH(QString, text);
    QFETCH(int, d);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(qint64, raw);
    QCOMPARE(ValueText::Clamp(ValueText::RawFromText(text, d), min, max), raw);
}

void tst_ValueText::typedText_data()
{
    // The shared helper has to supply columns named typed, decimals and raw, because QFETCH looks
    // them up by name. The format rows below need raw, decimals and text in the same way.
    GlintarTest::addTypedTextRows();
}

void tst_ValueText::typedText()
{
    QFETCH(QString, typed);
    QFETCH(int, decimals);
    QFETCH(qint64, raw);
    QCOMPARE(ValueText::RawFromText(typed, decimals), raw);
}

void tst_ValueText::format_data()
{
    GlintarTest::addValueTextRows();
}

void tst_ValueText::format()
{
    QFETCH(qint64, raw);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(ValueText::FormatRaw(raw, decimals), text);
}

void tst_ValueText::roundTripOfEveryShownValue()
{
    // What a field shows must read back as the same raw value for the usual scalings, so
    // that leaving a field untouched sends the value it shows.
    for (int d : {0, 1, 2, 4, 5}) {
        // The stride of 7 checks 9363 values per scaling, from -32768 to 32766, and runs through
        // all final digits.
        for (int raw = -32768; raw <= 32767; raw += 7) {
            const QString shown = ValueText::FormatRaw(raw, d);
            const qint64 back = ValueText::RawFromText(shown, d);
            // A plain comparison with its own message names the scaling, the raw value and the
            // shown text, which a bare QCOMPARE inside the loops would not.
            if (back != raw)
                QFAIL(qPrintable(
                    QStringLiteral("d=%1 raw=%2 shown=%3 back=%4").arg(d).arg(raw).arg(shown).arg(back)));
        }
    }
}

void tst_ValueText::step()
{
    constexpr qint64 hi = std::numeric_limits<qint64>::max();
    constexpr qint64 lo = std::numeric_limits<qint64>::min();
    QCOMPARE(ValueText::Step(5, 1), qint64(6));
    // Direction 1 steps up, while 0 and also 7 step down, so anything a caller passes other than 1
    // should be expected to lower the value.
    QCOMPARE(ValueText::Step(5, 0), qint64(4));
    QCOMPARE(ValueText::Step(5, 7), qint64(4));
    // At either end of the 64-bit range the step stays put, since adding or subtracting 1 there
    // would overflow a signed integer.
    QCOMPARE(ValueText::Step(hi, 1), hi);
    QCOMPARE(ValueText::Step(lo, 0), lo);
    // Converting a double beyond the 64-bit range to an integer is undefined in C++, so such
    // numbers have to be caught and held at the limits first.
    QCOMPARE(ValueText::RawFromNumber(1e300, 0), hi);
    QCOMPARE(ValueText::RawFromNumber(-1e300, 3), lo);
}

// The tests need no widgets or windows, so the main function without a GUI application is enough.
QTEST_GUILESS_MAIN(tst_ValueText)
#include "tst_ValueText.moc"
