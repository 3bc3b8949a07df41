// Input report length from a HID report descriptor, as the hidraw backend computes it.
#include "platform/hid/ReportDescriptor.h"

#include <QtTest>

#include <vector>

using Bytes = std::vector<std::uint8_t>;
Q_DECLARE_METATYPE(Bytes)

class ReportDescriptorTest : public QObject {
    Q_OBJECT
private slots:
    void inputLength_data();
    void inputLength();
};

void ReportDescriptorTest::inputLength_data()
{
    QTest::addColumn<Bytes>("descriptor");
    QTest::addColumn<int>("length");

    // Vendor page, 64-byte input and output reports, no report ids (what the units declare).
    const Bytes unit = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x20, 0x15, 0x00, 0x26,
                        0xFF, 0x00, 0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0x09, 0x21, 0x15, 0x00,
                        0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40, 0x91, 0x02, 0xC0};
    QTest::newRow("64-byte unnumbered input report") << unit << 65;

    // Output only: no input report declared, so the caller falls back.
    QTest::newRow("output items only")
        << Bytes{0x06, 0x00, 0xFF, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x40, 0x91, 0x02, 0xC0} << 0;

    // Two numbered input reports (8 and 32 bytes): the longest counts.
    QTest::newRow("numbered reports, longest wins")
        << Bytes{0xA1, 0x01, 0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02,
                 0x85, 0x02, 0x75, 0x08, 0x95, 0x20, 0x81, 0x02, 0xC0}
        << 33;

    // Fields of one report add up across several input items, bits rounded up to whole bytes.
    QTest::newRow("bit fields round up")
        << Bytes{0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x75, 0x01, 0x95, 0x06, 0x81, 0x03} << 3;

    // A 2-byte report count (0x96): 300 one-byte fields.
    QTest::newRow("16-bit report count") << Bytes{0x75, 0x08, 0x96, 0x2C, 0x01, 0x81, 0x02} << 301;

    // Push keeps the 8-bit size; the pushed-over 16-bit size is dropped again by pop.
    QTest::newRow("push and pop") << Bytes{0x75, 0x08, 0x95, 0x04, 0xA4, 0x75,
                                           0x10, 0x81, 0x02, 0xB4, 0x81, 0x02}
                                  << 13;

    // A long item (0xFE, size, tag, data) is stepped over whole.
    QTest::newRow("long item skipped")
        << Bytes{0xFE, 0x02, 0x10, 0x81, 0x02, 0x75, 0x08, 0x95, 0x10, 0x81, 0x02} << 17;

    // Broken descriptors give 0, never a read past the end.
    QTest::newRow("item data runs past the end") << Bytes{0x75, 0x08, 0x96, 0x40} << 0;
    QTest::newRow("long item runs past the end") << Bytes{0xFE, 0x09, 0x10, 0x01} << 0;
    QTest::newRow("pop without push") << Bytes{0xB4, 0x75, 0x08, 0x95, 0x40, 0x81, 0x02} << 0;
    QTest::newRow("absurd report size") << Bytes{0x77, 0xFF, 0xFF, 0xFF, 0x7F, 0x95, 0x40, 0x81, 0x02} << 0;
    QTest::newRow("empty descriptor") << Bytes{} << 0;
}

void ReportDescriptorTest::inputLength()
{
    QFETCH(Bytes, descriptor);
    QFETCH(int, length);
    QCOMPARE(Hid::inputReportLengthFromDescriptor(descriptor), length);
}

QTEST_GUILESS_MAIN(ReportDescriptorTest)
#include "tst_report_descriptor.moc"
