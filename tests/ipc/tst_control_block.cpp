// The control block on the wire, byte for byte: every builder of the command table, signed and
// wrapped numbers, and the reader's cut with its zero padding.

#include "ipc/ControlBlock.h"

#include <QTest>

namespace CB = ControlBlock;

// Compares blocks made by the builders with their expected bytes, and runs the readers over bytes
// written out in hex. A block is a length byte that counts the whole block, a body, and a last
// byte that brings the sum of all its bytes to 0 modulo 256. builds_data makes the blocks and
// builds compares them, one row at a time; the other slots stand alone. No state passes between
// slots.
class TestControlBlock : public QObject {
    Q_OBJECT

private slots:
    void builds_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("quit") << CB::build(CB::kQuit) << QByteArray::fromHex("050101F009");
        QTest::newRow("selection request")
            << CB::build(CB::kSelectionRequest) << QByteArray::fromHex("05010101F8");
        // Four 16-bit numbers, high byte first, then the aspect byte: 100 is 0064, 740 is 02E4, 50
        // is 0032, 530 is 0212. The bytes before the last sum to 0x1A0, so the last is 0x60.
        QTest::newRow("selection 100 740 50 530 aspect 0")
            << CB::selection(100, 740, 50, 530, 0) << QByteArray::fromHex("0E010100006402E4003202120060");
        QTest::newRow("selection 480 1440 270 810 aspect 2")
            << CB::selection(480, 1440, 270, 810, 2) << QByteArray::fromHex("0E01010001E005A0010E032A022C");
        // Numbers keep their low bits: -300 goes out as FED4, 70000 (0x11170) as 1170, aspect 258
        // (0x102) as 02. The expected side goes through build, so this row pins the arguments, not
        // the checksum byte.
        QTest::newRow("selection -1 -300 -256 70000 aspect 258")
            << CB::selection(-1, -300, -256, 70000, 258)
            << CB::build(CB::kSelection, QByteArray::fromHex("FFFFFED4FF00117002"));
        QTest::newRow("full screen") << CB::build(CB::kFullScreen) << QByteArray::fromHex("05010103F6");
        // QByteArray(1, 3) is one byte of value 3, the count coming first.
        QTest::newRow("register set 3")
            << CB::build(CB::kRegisterSet, QByteArray(1, 3)) << QByteArray::fromHex("0601010403F1");
        QTest::newRow("register recall 3")
            << CB::build(CB::kRegisterRecall, QByteArray(1, 3)) << QByteArray::fromHex("0601010503F0");
        QTest::newRow("busy") << CB::build(CB::kBusy) << QByteArray::fromHex("050101F207");
        QTest::newRow("show preferences")
            << CB::build(CB::kShowPreferences) << QByteArray::fromHex("050101F504");
        QTest::newRow("request now") << CB::build(CB::kRequestNow) << QByteArray::fromHex("050101F108");
        QTest::newRow("settings screen 1 black")
            << CB::settings(1, 0) << QByteArray::fromHex("0A0101F40100000000FF");
        // 0x00RRGGBB high byte first; the top byte never goes out.
        QTest::newRow("settings screen 258 colour with alpha")
            << CB::settings(258, 0xFF3F3F3Fu) << QByteArray::fromHex("0A0101F402003F3F3F41");
        // A body of 254 bytes makes a block of 256, whose length byte wraps to 0.
        QTest::newRow("length byte wraps")
            << CB::build(QByteArray(254, '\0'))
            << (QByteArray(1, '\0') + QByteArray(254, '\0') + QByteArray(1, '\0'));
    }
    void builds()
    {
        QFETCH(QByteArray, block);
        QFETCH(QByteArray, wire);
        // Compared as spaced hex so that a failure prints readable bytes.
        QCOMPARE(block.toHex(' '), wire.toHex(' '));
        QVERIFY(CB::checksumOk(block));
    }

    // lengthOf counts the whole block, length byte and checksum included, and gives 0 for a
    // command outside the table.
    void table_lengths_match_builders()
    {
        QCOMPARE(CB::lengthOf(CB::kSelection), int(CB::selection(0, 0, 0, 0, 0).size()));
        QCOMPARE(CB::lengthOf(CB::kSettings), int(CB::settings(0, 0).size()));
        QCOMPARE(CB::lengthOf(CB::kSelectionReport), 20);
        QCOMPARE(CB::lengthOf(CB::kRegisterRecall), 6);
        QCOMPARE(CB::lengthOf(0x42), 0);
    }

    void reads_report_fields()
    {
        const QByteArray report = QByteArray::fromHex("14010102006402E4003202120007800438000590");
        QVERIFY(CB::checksumOk(report));
        QCOMPARE(CB::shortAt(report, CB::kLeftAt), qint16(100));
        QCOMPARE(CB::shortAt(report, CB::kRightAt), qint16(740));
        QCOMPARE(CB::shortAt(report, CB::kTopAt), qint16(50));
        QCOMPARE(CB::shortAt(report, CB::kBottomAt), qint16(530));
        QCOMPARE(CB::byteAt(report, CB::kAspectAt), quint8(0));
        QCOMPARE(CB::shortAt(report, CB::kVideoWidthAt), qint16(1920));
        QCOMPARE(CB::shortAt(report, CB::kVideoHeightAt), qint16(1080));
        QCOMPARE(CB::byteAt(report, 18), quint8(0x05));
        QCOMPARE(CB::shortAt(QByteArray::fromHex("FFFF"), 0), qint16(-1));
        QCOMPARE(CB::shortAt(QByteArray::fromHex("FED4"), 0), qint16(-300));
        // A low byte of 0 keeps the sign of the high byte: FF00 is -256, not 255.
        QCOMPARE(CB::shortAt(QByteArray::fromHex("FF00"), 0), qint16(-256));
        // Outside the block reads 0.
        QCOMPARE(CB::shortAt(report, 19), qint16(0x9000));
        QCOMPARE(CB::byteAt(report, 20), quint8(0));
        QCOMPARE(CB::byteAt(report, -1), quint8(0));
    }

    void reads_settings_ignoring_top_byte()
    {
        // Built from raw arguments because settings() cannot send a top byte other than 0, here
        // AB.
        const QByteArray frame = CB::build(CB::kSettings, QByteArray::fromHex("02AB00FF00"));
        const CB::Settings s = CB::readSettings(frame);
        QCOMPARE(s.screen, 2);
        QCOMPARE(s.colour, 0x0000FF00u);
        QCOMPARE(CB::readSettings(CB::settings(1, 0x3F3F3F)).colour, 0x3F3F3Fu);
    }

    void cut_pads_and_trims()
    {
        // An empty read has no length byte to go by and stays empty.
        QCOMPARE(CB::cut({}), QByteArray());
        // Two frames in one read: only the first L bytes.
        const QByteArray two = QByteArray::fromHex("050101F207") + QByteArray::fromHex("050101F504");
        QCOMPARE(CB::cut(two), QByteArray::fromHex("050101F207"));
        // A read of 14 bytes whose length byte says 20: six zero bytes behind, so it passes only
        // when bytes 0..18 sum to 0 modulo 256.
        QByteArray short14 = QByteArray::fromHex("1401010200000000000000000000");
        QCOMPARE(short14.size(), 14);
        const QByteArray padded = CB::cut(short14);
        QCOMPARE(padded.size(), 20);
        QCOMPARE(padded.right(6), QByteArray(6, '\0'));
        // The header alone sums to 0x18, and the padding adds nothing to it.
        QVERIFY(!CB::checksumOk(padded));
        // 0xE8 at offset 13 brings 0x18 to 0x100. The checksum's own place, offset 19, is padding
        // and stays 0, so the sum holds although the read was short.
        short14[13] = static_cast<char>(0x100 - (0x14 + 1 + 1 + 2));
        QVERIFY(CB::checksumOk(CB::cut(short14)));
        // An empty block fails although its sum would be 0.
        QVERIFY(!CB::checksumOk({}));
    }
};

// No application object is made, so a test added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestControlBlock)
#include "tst_control_block.moc"
