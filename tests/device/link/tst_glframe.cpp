// Frame building, the checksum, the length/checksum verdict and the field readers.

#include "device/GLFrame.h"
#include "device/GLProtocol.h"

#include <QTest>

namespace {
// Takes ints so that values above 0x7F, such as 0xFC, can be listed without a narrowing error; the
// cast keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}
} // namespace

// Each private slot is run as a test by Qt Test. A slot ending in _data fills the rows for the
// test of the same name, which runs once per row and picks up the columns by name with QFETCH.
class TestGLFrame : public QObject {
    Q_OBJECT

private slots:
    // A frame is a length byte, the message and a checksum byte, and the length counts all three
    // parts. For the value request 18 05 the length is 4, the sum 0x04 + 0x18 + 0x05 is 0x21, and
    // the checksum is 0x100 - 0x21 = 0xDF.
    void buildsFrames_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("presence request") << bytes({0x01}) << bytes({0x03, 0x01, 0xFC});
        QTest::newRow("header request") << bytes({0x05}) << bytes({0x03, 0x05, 0xF8});
        QTest::newRow("module header request") << bytes({0x80, 0x40}) << bytes({0x04, 0x80, 0x40, 0x3C});
        QTest::newRow("value request") << bytes({0x18, 0x05}) << bytes({0x04, 0x18, 0x05, 0xDF});
        // Control 7 set to -2 with flag 0, the five-byte form the widgets queue.
        QTest::newRow("set value -2")
            << bytes({0x1A, 0x07, 0xFF, 0xFE, 0x00}) << bytes({0x07, 0x1A, 0x07, 0xFF, 0xFE, 0x00, 0xDB});
        QTest::newRow("empty message") << QByteArray() << bytes({0x02, 0xFE});
    }
    void buildsFrames()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, frame);
        const QByteArray built = GLFrame::buildFrame(message);
        QCOMPARE(built.toHex(' '), frame.toHex(' '));
        // Checks the checksum rule without the expected bytes: all bytes of a frame, checksum
        // included, add up to a multiple of 256.
        int sum = 0;
        for (char c : built)
            sum += static_cast<quint8>(c);
        QCOMPARE(sum % 256, 0);
        // The finished frame is passed in, so the calculation has to leave out the last byte, or
        // the result would not match it.
        QCOMPARE(GLFrame::CalculateChecksum(built), static_cast<quint8>(frame.back()));
        QCOMPARE(GLFrame::verify(built).check, GLFrame::Check::Ok);
    }

    void fortyByteSetValueFrame()
    {
        // The message length constant has to be 40 for this test to hold: with the length and
        // checksum bytes the frame comes to 42.
        QByteArray body(GLProtocol::kSetMessageLength, '\0');
        body[0] = char(0x1A);
        body[1] = char(12);
        body[2] = char(0xFF); // -256
        body[3] = char(0x00);
        const QByteArray frame = GLFrame::buildFrame(body);
        QCOMPARE(frame.size(), 42);
        QCOMPARE(quint8(frame.at(0)), quint8(42));
        QCOMPARE(GLFrame::verify(frame).check, GLFrame::Check::Ok);
    }

    void checksumOfShortLengths_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("checksum");
        // The sum covers the bytes before position L - 1, so lengths 0 and 1 leave nothing to add
        // and give 0. With L 2 only the length byte counts: 0x100 - 0x02 = 0xFE, whatever follows.
        QTest::newRow("empty packet") << QByteArray() << 0;
        QTest::newRow("L 0") << bytes({0x00, 0x19, 0x33}) << 0;
        QTest::newRow("L 1") << bytes({0x01, 0x19, 0x33}) << 0;
        QTest::newRow("L 2") << bytes({0x02, 0x19}) << 0xFE;
        // A length byte beyond the packet sums only what arrived.
        QTest::newRow("L past the packet") << bytes({0x10, 0x01}) << 0xEF;
    }
    void checksumOfShortLengths()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, checksum);
        QCOMPARE(int(GLFrame::CalculateChecksum(packet)), checksum);
    }

    void verdicts_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("check");
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("computed");
        using C = GLFrame::Check;
        // The frame is padded with zeros to 64 bytes. The checksum must be found through the
        // length byte, at index 3, and not at the end of the report.
        QByteArray report = bytes({0x04, 0x18, 0x05, 0xDF});
        report.append(QByteArray(60, '\0'));
        QTest::newRow("good frame in a full report") << report << int(C::Ok) << 0xDF << 0xDF;
        QTest::newRow("empty report") << QByteArray() << int(C::BogusLength) << 0 << 0;
        QTest::newRow("L 0") << bytes({0x00, 0x02, 0xFE}) << int(C::BogusLength) << 0 << 0;
        // The packet really holds 65 bytes, so it is rejected for exceeding the length limit and
        // not for being short.
        QTest::newRow("L 65") << QByteArray(65, char(65)) << int(C::BogusLength) << 0 << 0;
        // 64 is the largest length accepted. The other bytes are zero, so the checksum is 0x100 -
        // 0x40 = 0xC0.
        QTest::newRow("L 64 in 64 bytes") << [] {
            QByteArray b(64, '\0');
            b[0] = char(64);
            b[63] = char(0xC0);
            return b;
        }() << int(C::Ok) << 0xC0 << 0xC0;
        // The length byte promises six bytes and three arrived.
        QTest::newRow("shorter than its length") << bytes({0x06, 0x19, 0x05}) << int(C::Short) << 0 << 0;
        // Its checksum should be 0xDE.
        QTest::newRow("bad checksum") << bytes({0x04, 0x19, 0x05, 0x00}) << int(C::BadChecksum) << 0 << 222;
        // The checksum byte of a one-byte frame is its length byte.
        QTest::newRow("L 1") << bytes({0x01}) << int(C::BadChecksum) << 1 << 0;
    }
    void verdicts()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, check);
        QFETCH(int, received);
        QFETCH(int, computed);
        const GLFrame::Verdict v = GLFrame::verify(packet);
        QCOMPARE(int(v.check), check);
        // The two checksum columns count only when a checksum was compared; for BogusLength and
        // Short their zeros are ignored.
        if (v.check == GLFrame::Check::Ok || v.check == GLFrame::Check::BadChecksum) {
            QCOMPARE(int(v.received), received);
            QCOMPARE(int(v.computed), computed);
        }
    }

    void readsShorts_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("value");
        // High byte first, as two's complement: 0x01 * 256 + 0x2C = 256 + 44 = 300.
        QTest::newRow("300") << bytes({0x01, 0x2C}) << 300;
        QTest::newRow("-2") << bytes({0xFF, 0xFE}) << -2;
        QTest::newRow("-32768") << bytes({0x80, 0x00}) << -32768;
        QTest::newRow("32767") << bytes({0x7F, 0xFF}) << 32767;
    }
    void readsShorts()
    {
        QFETCH(QByteArray, field);
        QFETCH(int, value);
        // Two bytes go in front so that the field starts at offset 2; the reader returns the
        // offset after it, 4.
        const QByteArray packet = bytes({0x06, 0x19}) + field;
        qint16 v = 0;
        QCOMPARE(GLFrame::GetShort(2, packet, v), 4);
        QCOMPARE(int(v), value);
    }

    void chainsTheHeaderTexts()
    {
        // 0x06 header: model number, model name, name; then a 0xE9 byte is one character.
        const QByteArray packet = bytes({0x00, 0x06}) + "X1" + '\0' + "" + '\0' + "Caf\xE9" + '\0';
        QString a, b, c;
        // Each call returns the position after the terminator, which is where the next text
        // starts: 2, then 5, 6 and finally 11, the packet size. An empty text still uses up its
        // terminator.
        int p = GLFrame::GetString(2, packet, a);
        p = GLFrame::GetString(p, packet, b);
        p = GLFrame::GetString(p, packet, c);
        QCOMPARE(a, QStringLiteral("X1"));
        QCOMPARE(b, QString());
        QCOMPARE(c, QStringLiteral("Caf") + QChar(0xE9));
        QCOMPARE(c.size(), 4);
        QCOMPARE(p, packet.size());
    }

    void readersAtThePacketEnd()
    {
        // The last valid index is 4. A byte can be read there, but a short needs two bytes and so
        // must start at 3 or earlier.
        const QByteArray packet = bytes({0x05, 0x1C, 0x03, 'a', 'b'});
        quint8 b = 0;
        qint16 s = 0;
        QString text = QStringLiteral("old");

        QCOMPARE(GLFrame::GetByte(4, packet, b), 5);
        QCOMPARE(int(b), int('b'));
        QVERIFY_THROWS_EXCEPTION(GLFrame::MalformedFrame, GLFrame::GetByte(5, packet, b));
        QVERIFY_THROWS_EXCEPTION(GLFrame::MalformedFrame, GLFrame::GetByte(-1, packet, b));
        QCOMPARE(GLFrame::GetShort(3, packet, s), 5);
        QVERIFY_THROWS_EXCEPTION(GLFrame::MalformedFrame, GLFrame::GetShort(4, packet, s));

        // No 0x00 before the end: 0, and the text keeps what was read.
        QCOMPARE(GLFrame::GetString(3, packet, text), 0);
        QCOMPARE(text, QStringLiteral("ab"));
        // Starting right at the end does not throw, unlike GetByte: it returns 0 and clears the
        // earlier text.
        QCOMPARE(GLFrame::GetString(5, packet, text), 0);
        QCOMPARE(text, QString());
    }

    void reportLayout()
    {
        const QByteArray frame = bytes({0x04, 0x18, 0x05, 0xDF});
        // One zero byte comes first, then the frame, then zeros up to the requested size.
        const QByteArray report = GLFrame::buildReport(frame, 65);
        QCOMPARE(report.size(), 65);
        QCOMPARE(report.left(5), QByteArray(1, '\0') + frame);
        QCOMPARE(report.mid(5), QByteArray(60, '\0'));
        // Five is the tightest fit for a four-byte frame and its leading zero. One less gives an
        // empty result, not a cut-off frame.
        QCOMPARE(GLFrame::buildReport(frame, 5).size(), 5);
        QVERIFY(GLFrame::buildReport(frame, 4).isEmpty());
    }

    void hexText()
    {
        QCOMPARE(GLFrame::hexString(bytes({0x04, 0x18, 0x05, 0xDF})), QStringLiteral("041805DF"));
        // Zero bytes keep both digits, so 64 bytes always make 128 characters.
        QCOMPARE(GLFrame::hexString(QByteArray(64, '\0')).size(), 128);
    }

    void indexNamesEveryCodeOnce()
    {
        // An entry is identified by code and direction together: 0x62 exists both ways, while a
        // code missing in the asked direction gives null.
        QVERIFY(GLProtocol::findMessage(0x62, GLProtocol::Direction::In) != nullptr);
        QVERIFY(GLProtocol::findMessage(0x62, GLProtocol::Direction::Out) != nullptr);
        QVERIFY(GLProtocol::findMessage(0x19, GLProtocol::Direction::Out) == nullptr);
        QVERIFY(GLProtocol::findMessage(0x7F, GLProtocol::Direction::In) == nullptr);
        for (const auto &a : GLProtocol::kMessageIndex) {
            // Every entry also meets itself in the inner loop, so 1 means unique and 2 or more a
            // duplicate.
            int same = 0;
            for (const auto &b : GLProtocol::kMessageIndex)
                same += (a.code == b.code && a.direction == b.direction) ? 1 : 0;
            QCOMPARE(same, 1);
        }
    }
};

QTEST_APPLESS_MAIN(TestGLFrame)
#include "tst_glframe.moc"
