// Text helpers of the settings and older simulated-unit files: the encodings a file may come
// in, line ends from any platform, and the number-line scanner with its field widths.

#include "device/files/DeviceFileText.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The rows name the bytes or text of a file and what must come out of them; the helpers under test
// are called without any unit or file on disk.
class TestDeviceFileText : public QObject {
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
    void settingsEncodingRoundTrips_data();
    void settingsEncodingRoundTrips();
    void splitsLines_data();
    void splitsLines();
    void scansLeadingInteger_data();
    void scansLeadingInteger();
    void cutsToFieldWidth();
};

void TestDeviceFileText::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Unit 1") << QStringLiteral("Unit 1");
    // 0xE9 followed by a blank is not valid UTF-8, so the bytes are read as Windows-1252, where E9
    // is é and 80 is the euro sign.
    QTest::newRow("windows-1252") << QByteArray("Caf\xe9 \x80") << QStringLiteral("Café €");
    // The same two bytes would also be valid Windows-1252, but text that is valid UTF-8 is read as
    // UTF-8.
    QTest::newRow("utf-8") << QByteArray("Caf\xc3\xa9") << QStringLiteral("Café");
    // The mark EF BB BF selects the encoding and does not become part of the text.
    QTest::newRow("utf-8 with mark") << QByteArray("\xef\xbb\xbf\xc3\xa9") << QStringLiteral("é");
}

void TestDeviceFileText::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DeviceFileText::decode(bytes), text);
}

void TestDeviceFileText::settingsEncodingRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    // True when the text is expected to go out as Windows-1252, which is recognised by the absence
    // of the UTF-8 mark.
    QTest::addColumn<bool>("windows1252");
    QTest::newRow("ascii") << QStringLiteral("1,5\r\n") << true;
    QTest::newRow("accents") << QStringLiteral("Café €") << true;
    // Windows-1252 bytes C3 A9 would read back as UTF-8 "é": must go out as UTF-8.
    QTest::newRow("looks like utf-8") << QStringLiteral("Ã©") << false;
    QTest::newRow("outside 1252") << QStringLiteral("Studio ✓") << false;
}

void TestDeviceFileText::settingsEncodingRoundTrips()
{
    QFETCH(QString, text);
    QFETCH(bool, windows1252);
    const QByteArray bytes = DeviceFileText::encodeForSettings(text);
    // Whatever encoding was picked, decode() has to find it again from the bytes alone; this is
    // the rule that forces the "looks like utf-8" row out of Windows-1252.
    QCOMPARE(DeviceFileText::decode(bytes), text);
    QCOMPARE(!bytes.startsWith("\xef\xbb\xbf"), windows1252);
}

void TestDeviceFileText::splitsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\n") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("lf, no end") << QStringLiteral("a\nb") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("cr") << QStringLiteral("a\rb\r") << QStringList{u"a"_s, u"b"_s};
    // The two leading line ends give two empty lines, then "a", then one more empty line. The last
    // line end closes that line and opens no further one.
    QTest::newRow("empty lines kept")
        << QStringLiteral("\r\n\na\n\n") << QStringList{u""_s, u""_s, u"a"_s, u""_s};
}

void TestDeviceFileText::splitsLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(DeviceFileText::Lines(text).toList(), lines);
    // From a line's start on, and after a count of lines (more than there are: none).
    QCOMPARE(DeviceFileText::Lines(text).after(1).toList(), lines.mid(1));
    // No row has as many as nine lines, so skipping nine runs past the end and must give none.
    QCOMPARE(DeviceFileText::Lines(text).after(9).toList(), QStringList());
}

void TestDeviceFileText::scansLeadingInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << "42" << qint64(42);
    // The scan stops at the point, which cuts toward zero: -5.9 gives -5, not -6.
    QTest::newRow("negative fraction") << "-5.9" << qint64(-5);
    QTest::newRow("plus, blanks") << "  +7abc" << qint64(7);
    QTest::newRow("no number") << "abc" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("sign only") << "-" << qint64(0);
    // Too many digits stop at the limits of 64 bits instead of wrapping round to some other
    // number.
    QTest::newRow("huge") << "99999999999999999999999" << std::numeric_limits<qint64>::max();
    QTest::newRow("huge negative") << "-99999999999999999999999" << std::numeric_limits<qint64>::min();
}

void TestDeviceFileText::scansLeadingInteger()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(DeviceFileText::leadingInteger(text), value);
}

// Unlike the scanner, these keep the low bits and drop the rest: 258 - 256 = 2, 70000 - 65536 =
// 4464, and 40000 - 65536 = -25536, as bit 15 is then the sign.
void TestDeviceFileText::cutsToFieldWidth()
{
    QCOMPARE(DeviceFileText::toUInt8(258), quint8(2));
    QCOMPARE(DeviceFileText::toUInt8(-1), quint8(255));
    QCOMPARE(DeviceFileText::toUInt8(256), quint8(0));
    QCOMPARE(DeviceFileText::toInt16(70000), qint16(4464));
    QCOMPARE(DeviceFileText::toInt16(40000), qint16(-25536));
    QCOMPARE(DeviceFileText::toInt16(-5), qint16(-5));
}

// The helpers need no application object, so none is created.
QTEST_APPLESS_MAIN(TestDeviceFileText)
#include "tst_devicefiletext.moc"
