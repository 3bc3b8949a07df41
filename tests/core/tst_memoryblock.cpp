/*
 * Checks the byte buffer MemoryBlock and the free functions that compute checksums, format hex and
 * convert numbers and strings to and from it. Cases with many inputs are tables: Qt Test runs the
 * body once per row of the slot with the same name plus "_data", and QFETCH picks that row's
 * columns by name. The other slots build their blocks in place. No state is shared between slots,
 * so they can run singly or in any order.
 */
#include "core/MemoryBlock.h"
#include "core/MemoryBlockOperations.h"

#include <QTest>
#include <stdexcept>

using namespace MemoryBlockOperations;

// Registers the type with Qt's meta-type system, through which the test table stores a block
// column and QFETCH reads it back.
Q_DECLARE_METATYPE(MemoryBlock)

namespace {
// QByteArray::fromHex skips characters that are not hex digits, so a typo in a literal gives other
// bytes, not an error.
MemoryBlock fromHex(const char *hex)
{
    return MemoryBlock(QByteArray::fromHex(hex));
}
} // namespace

class TestMemoryBlock : public QObject {
    Q_OBJECT

private slots:
    void checksumAndHex_data()
    {
        QTest::addColumn<MemoryBlock>("block");
        QTest::addColumn<int>("checksum");
        QTest::addColumn<QString>("hex");
        QTest::newRow("empty") << MemoryBlock() << 0 << "";
        // The checksum is the sum's two's complement in one byte: 04 + 18 + 05 = 21, and 100 - 21
        // = DF (all hex).
        QTest::newRow("request 04 18 05") << fromHex("041805") << 0xDF << "041805";
        QTest::newRow("framed 04 18 05 DF") << fromHex("041805DF") << 0x00 << "041805DF";
        QTest::newRow("80 80 wraps to 0") << fromHex("8080") << 0x00 << "8080";
        QTest::newRow("single 01") << fromHex("01") << 0xFF << "01";
        QTest::newRow("small bytes keep two digits") << fromHex("000A0F") << 0xE7 << "000A0F";
        // 64 x 255 = 16320 = 0x3FC0; only the low byte C0 counts, and 0x100 - 0xC0 = 0x40.
        QTest::newRow("64 x FF report")
            << MemoryBlock(QByteArray(64, char(0xFF))) << 0x40 << QString(128, u'F');
    }
    void checksumAndHex()
    {
        QFETCH(MemoryBlock, block);
        QFETCH(int, checksum);
        QFETCH(QString, hex);
        QCOMPARE(int(CalculateMBChecksum(block)), checksum);
        QCOMPARE(MemoryBlockAsHexString(block), hex);
        QCOMPARE(HexString(block), hex);
        // Appending the checksum brings the whole sum to 0 modulo 256.
        QCOMPARE(int(CalculateMBChecksum(block + GetByteAsMemoryBlock(CalculateMBChecksum(block)))), 0);
    }

    void hexOfValue_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        // The cast matters: a row's value must have exactly its column's type, and a plain 0 would
        // be an int.
        QTest::newRow("0") << qint64(0) << "00";
        QTest::newRow("10") << qint64(10) << "0A";
        QTest::newRow("255") << qint64(255) << "FF";
        // Two digits are a minimum, not a fixed width: larger values grow without being cut or
        // padded to whole bytes.
        QTest::newRow("256") << qint64(256) << "100";
        QTest::newRow("65535") << qint64(65535) << "FFFF";
    }
    void hexOfValue()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(StringHexByteKOV(value), text);
    }

    void shortsHighByteFirst_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("42") << 42 << QByteArray::fromHex("002A");
        QTest::newRow("-1") << -1 << QByteArray::fromHex("FFFF");
        QTest::newRow("-2") << -2 << QByteArray::fromHex("FFFE");
        QTest::newRow("-256") << -256 << QByteArray::fromHex("FF00");
        // Tells a true high byte from a division: -257 / 256 truncates to -1, which would give FF
        // instead of FE.
        QTest::newRow("-257") << -257 << QByteArray::fromHex("FEFF");
        QTest::newRow("-32768") << -32768 << QByteArray::fromHex("8000");
        QTest::newRow("32767") << 32767 << QByteArray::fromHex("7FFF");
        QTest::newRow("256") << 256 << QByteArray::fromHex("0100");
    }
    void shortsHighByteFirst()
    {
        QFETCH(int, value);
        QFETCH(QByteArray, bytes);
        QCOMPARE(GetShortAsMemoryBlock(qint16(value)).bytes(), bytes);
        QCOMPARE(int(GetShortFromMB(0, MemoryBlock(bytes))), value);
        // Read inside a longer message, at an offset.
        const MemoryBlock message = fromHex("0541") + MemoryBlock(bytes) + fromHex("00");
        // The two bytes before the short and the one after it must not leak into the result.
        QCOMPARE(int(GetShortFromMB(2, message)), value);
    }

    void shortReadOutsideBufferThrows()
    {
        const MemoryBlock block = fromHex("0102");
        // The offset itself is inside the block, but the short's second byte would be at index 2,
        // past the end.
        QVERIFY_THROWS_EXCEPTION(MemoryBlock::OutOfBounds, GetShortFromMB(1, block));
        QVERIFY_THROWS_EXCEPTION(MemoryBlock::OutOfBounds, GetShortFromMB(-1, block));
        QVERIFY_THROWS_EXCEPTION(MemoryBlock::OutOfBounds, GetShortFromMB(0, MemoryBlock()));
    }

    void piece_data()
    {
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<QByteArray>("piece");
        // The result has the requested length even when the source runs out: 02 and 03 are copied,
        // then two zeros fill up.
        QTest::newRow("padded with zeros") << qsizetype(1) << qsizetype(4) << QByteArray::fromHex("02030000");
        QTest::newRow("inside") << qsizetype(0) << qsizetype(2) << QByteArray::fromHex("0102");
        QTest::newRow("length 0") << qsizetype(1) << qsizetype(0) << QByteArray();
        QTest::newRow("start past end") << qsizetype(5) << qsizetype(2) << QByteArray::fromHex("0000");
    }
    void piece()
    {
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, length);
        QFETCH(QByteArray, piece);
        const MemoryBlock source = fromHex("010203");
        QCOMPARE(GetMemoryBlockPiece(source, start, length).bytes(), piece);
        QCOMPARE(source.bytes(), QByteArray::fromHex("010203"));
    }

    // Unlike a range past the end, which is padded, a negative start or length throws.
    void pieceRefusesNegativeArguments()
    {
        const MemoryBlock source = fromHex("010203");
        QVERIFY_THROWS_EXCEPTION(MemoryBlock::OutOfBounds, GetMemoryBlockPiece(source, -1, 2));
        QVERIFY_THROWS_EXCEPTION(MemoryBlock::OutOfBounds, GetMemoryBlockPiece(source, 0, -1));
    }

    void valuesAsBuffers()
    {
        QCOMPARE(GetStringAsMemoryBlock(QStringLiteral("abc")).bytes(), QByteArray::fromHex("61626300"));
        QCOMPARE(GetStringAsMemoryBlock(QString()).bytes(), QByteArray::fromHex("00"));
        // Strings go out as UTF-8 with a closing zero byte, so one character beyond ASCII takes
        // several bytes; the null string above still yields its zero.
        QCOMPARE(GetStringAsMemoryBlock(QString::fromUtf8("\u00e9")).bytes(), QByteArray::fromHex("C3A900"));
        const int wide = 0x1A5;
        QCOMPARE(GetByteAsMemoryBlock(quint8(wide)).bytes(), QByteArray::fromHex("A5"));
        const MemoryBlock colour = GetUInt32AsMemoryBlock(0xFF336699u);
        QCOMPARE(colour.bytes(), QByteArray::fromHex("FF336699"));
        QCOMPARE(GetUInt32FromMB(0, colour), 0xFF336699u);
        // Four bytes from offset 1 would need index 4; the block ends at 3.
        QVERIFY_THROWS_EXCEPTION(MemoryBlock::OutOfBounds, GetUInt32FromMB(1, colour));
    }

    void checkedAccess()
    {
        MemoryBlock block(3);
        QCOMPARE(block.bytes(), QByteArray(3, '\0'));
        block.setByteAt(2, 0x41);
        QCOMPARE(block.byteAt(2), quint8(0x41));
        QCOMPARE(block.stringValue(2, 1), QStringLiteral("A"));
        QVERIFY_THROWS_EXCEPTION(MemoryBlock::OutOfBounds, block.byteAt(3));
        QVERIFY_THROWS_EXCEPTION(MemoryBlock::OutOfBounds, block.byteAt(-1));
        QVERIFY_THROWS_EXCEPTION(MemoryBlock::OutOfBounds, block.setByteAt(3, 0));
        // The arguments are start and length: bytes 1 to 3 are asked for and the last is missing,
        // which throws instead of shortening the text.
        QVERIFY_THROWS_EXCEPTION(MemoryBlock::OutOfBounds, block.stringValue(1, 3));
        QVERIFY_THROWS_EXCEPTION(MemoryBlock::OutOfBounds, MemoryBlock(-1));
        // Callers that know only the standard library catch it as out_of_range.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, block.byteAt(100));
        // A received byte becomes the character with the same code.
        QCOMPARE(fromHex("E9").stringValue(0, 1), QString(QChar(0xE9)));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below for the
// Q_OBJECT code to link.
QTEST_GUILESS_MAIN(TestMemoryBlock)
#include "tst_memoryblock.moc"
