// The reply decoders and the request encoders: every reply kind decodes a good frame, and a short
// frame or one whose text runs into the checksum is "malformed"; the set and rename bodies are
// laid out as the unit reads them.

#include "device/GLFrame.h"
#include "device/GLReply.h"
#include "device/GLRequest.h"
#include "ipc/ControlBlock.h"

#include <QTest>
#include <functional>

namespace {

// Adds one byte before the message and the checksum after it, so the code sits at index 1 and a
// 5-byte value message makes a 7-byte frame.
QByteArray frameOf(const QByteArray &message)
{
    return GLFrame::buildFrame(message);
}

QByteArray msg(std::initializer_list<int> head, const QByteArray &tail = {})
{
    QByteArray b;
    for (int v : head)
        b.append(static_cast<char>(v));
    return b + tail;
}

// Adds the zero that ends a text in a frame. A bare literal passed as a tail stops before its own
// zero, which is how the unterminated frames are made.
QByteArray text(const char *t)
{
    return QByteArray(t) + '\0';
}

// A decoded reply in a few words, or "malformed".
using Describe = std::function<QString(const QByteArray &)>;

template <typename T, typename F> QString describeWith(const std::optional<T> &d, F &&words)
{
    return d ? words(*d) : QStringLiteral("malformed");
}

// One reply kind with its decoder wrapped to give text, so that replies of different types fit in
// one table. shortFrame and a non-empty unterminated must both come out as malformed.
struct Kind {
    const char *name;
    Describe describe;
    QByteArray good;
    QString expected;
    QByteArray shortFrame;
    QByteArray unterminated; // empty for a kind with no text
};

// Builds one row for each reply kind. A row's index is its identity for the test, so two calls
// must return the same order. Frames that a row also cuts short are built first under a name, and
// the cuts leave a wanted field missing or incomplete.
QList<Kind> kinds()
{
    using namespace GLReply;
    // The row cuts this to 10 bytes: two leading bytes, M1 with its zero, and Model without one,
    // so the second text has no end.
    const QByteArray header = frameOf(msg({0x06}, text("M1") + text("Model") + text("Unit")));
    const QByteArray version = frameOf(msg({0x08}, text("1.0") + text("B") + text("SN1") + text("F")));
    // After the code come menu number 2, a count of 3 and that many entries. 0xC9 must read as
    // 201, so entries are unsigned; a cut to 6 bytes leaves two of the three.
    const QByteArray menuHeader = frameOf(msg({0x13, 0x02, 0x03, 0x05, 0xC9, 0x07}, text("Main")));
    // Minimum, maximum and default are two bytes each, high byte first: 00 00, 00 64 and 00 32
    // give 0, 100 and 50. Then 4 is pui and 1 the decimals; the 0 between them is not part of the
    // description. The last byte, 3, is the list count, and cutting two bytes off the frame
    // removes it together with the checksum.
    const QByteArray def =
        frameOf(msg({0x15, 0, 0}, text("Gain") + msg({0x00, 0x00, 0x00, 0x64, 0x00, 0x32, 4, 0, 1}) +
                                      text("dB") + msg({3})));
    const QByteArray item = frameOf(msg({0x17, 0x04, 0x09}, text("Low")));
    // FF FE is -2, signed and high byte first. The cut to 4 bytes ends between the two.
    const QByteArray value7 = frameOf(msg({0x19, 0x05, 0xFF, 0xFE, 0x01}));
    const QByteArray string = frameOf(msg({0x1C, 0x06}, text("Hi") + msg({2})));
    const QByteArray kernel = frameOf(msg({0x5B}, text("K1") + text("H") + text("S")));
    QByteArray moduleBody = msg({0x80, 0x41});
    // Each text fills a 16-byte slot, padded with zeros, so the body is 2 + 48 = 50 bytes. The
    // unterminated row keeps 36 of them, up to the first HW, and adds HW again, which leaves no
    // zero before the checksum.
    for (const char *slot : {"SN", "SW", "HW"})
        moduleBody += text(slot).leftJustified(16, '\0');
    const QByteArray module = frameOf(moduleBody);
    // The payload starts after the code 0x41 and keeps its own last byte, F7, while the frame's
    // checksum is left out.
    const QByteArray block = frameOf(msg({0x41, 0x05, 0x01, 0x01, 0x02, 0xF7}));

    return {
        {"system info",
         [](const QByteArray &f) {
             return describeWith(decodeSystemInfo(f),
                                 [](auto d) { return QString::number(d.protocolVersion); });
         },
         frameOf(msg({0x61, 0x03})),
         QStringLiteral("3"),
         msg({0x03, 0x61}),
         {}},
        {"header",
         [](const QByteArray &f) {
             return describeWith(decodeHeader(f), [](auto d) {
                 return d.modelNumber + QLatin1Char('|') + d.modelName + QLatin1Char('|') + d.name;
             });
         },
         header, QStringLiteral("M1|Model|Unit"), header.left(10),
         frameOf(msg({0x06}, text("M1") + text("Model") + "Unit"))},
        {"version",
         [](const QByteArray &f) {
             return describeWith(decodeVersion(f), [](auto d) {
                 return d.swVersion + QLatin1Char('|') + d.hwVersion + QLatin1Char('|') + d.serialNumber +
                        QLatin1Char('|') + d.fourth;
             });
         },
         version, QStringLiteral("1.0|B|SN1|F"), version.left(8),
         frameOf(msg({0x08}, text("1.0") + text("B") + text("SN1") + "F"))},
        {"menu count",
         [](const QByteArray &f) {
             return describeWith(decodeMenuCount(f), [](auto d) { return QString::number(d.count); });
         },
         frameOf(msg({0x11, 0x02})),
         QStringLiteral("2"),
         msg({0x03, 0x11}),
         {}},
        {"menu header",
         [](const QByteArray &f) {
             return describeWith(decodeMenuHeader(f), [](auto d) {
                 QStringList entries;
                 for (qint64 e : d.entries)
                     entries << QString::number(e);
                 return QString::number(d.menuNumber) + QLatin1Char('|') + entries.join(QLatin1Char(',')) +
                        QLatin1Char('|') + d.menuName;
             });
         },
         menuHeader, QStringLiteral("2|5,201,7|Main"), menuHeader.left(6),
         frameOf(msg({0x13, 0x02, 0x03, 0x05, 0xC9, 0x07}, "Main"))},
        {"control definition",
         [](const QByteArray &f) {
             return describeWith(decodeControlDef(f), [](auto d) {
                 return d.name + QLatin1Char('|') + QString::number(d.minimum) + QLatin1Char('|') +
                        QString::number(d.maximum) + QLatin1Char('|') + QString::number(d.defaultValue) +
                        QLatin1Char('|') + QString::number(d.pui) + QLatin1Char('|') +
                        QString::number(d.decimals) + QLatin1Char('|') + d.unitName + QLatin1Char('|') +
                        QString::number(d.listCount);
             });
         },
         def, QStringLiteral("Gain|0|100|50|4|1|dB|3"), def.left(def.size() - 2),
         frameOf(
             msg({0x15, 0, 0}, text("Gain") + msg({0x00, 0x00, 0x00, 0x64, 0x00, 0x32, 4, 0, 1}) + "dB"))},
        {"value-list item",
         [](const QByteArray &f) {
             return describeWith(decodeValueListItem(f), [](auto d) { return d.item; });
         },
         item, QStringLiteral("Low"), item.left(3), frameOf(msg({0x17, 0x04, 0x09}, "Low"))},
        // A 7-byte value frame carries the status byte: 1 is disabled.
        {"value",
         [](const QByteArray &f) {
             return describeWith(decodeValue(f), [](auto d) {
                 return QString::number(d.control) + QLatin1Char('|') + QString::number(d.value) +
                        QLatin1Char('|') + (d.enabled ? QStringLiteral("on") : QStringLiteral("off"));
             });
         },
         value7,
         QStringLiteral("5|-2|off"),
         value7.left(4),
         {}},
        {"string",
         [](const QByteArray &f) {
             return describeWith(decodeString(f, true), [](auto d) {
                 return QString::number(d.control) + QLatin1Char('|') + d.text + QLatin1Char('|') +
                        QString::number(d.display);
             });
         },
         string, QStringLiteral("6|Hi|2"), string.left(3), frameOf(msg({0x1C, 0x06}, "Hi"))},
        {"S-record acknowledgement",
         [](const QByteArray &f) {
             return describeWith(decodeSRecordAck(f), [](auto d) { return QString::number(d.status); });
         },
         frameOf(msg({0x55, 0xFF})),
         QStringLiteral("255"),
         msg({0x03, 0x55}),
         {}},
        {"kernel header",
         [](const QByteArray &f) {
             return describeWith(decodeKernelHeader(f), [](auto d) {
                 return d.kernelVersion + QLatin1Char('|') + d.hwVersion + QLatin1Char('|') + d.serialNumber;
             });
         },
         kernel, QStringLiteral("K1|H|S"), kernel.left(5),
         frameOf(msg({0x5B}, text("K1") + text("H") + "S"))},
        {"control block",
         [](const QByteArray &f) {
             return describeWith(decodeControlBlock(f),
                                 [](auto d) { return QString::fromLatin1(d.payload.toHex()); });
         },
         block,
         QStringLiteral("05010102f7"),
         msg({0x07, 0x41}),
         {}},
        {"module sub-code",
         [](const QByteArray &f) {
             return describeWith(decodeModuleSubCode(f), [](auto d) { return QString::number(d); });
         },
         frameOf(msg({0x80, 0x02})),
         QStringLiteral("2"),
         msg({0x04, 0x80}),
         {}},
        {"module header",
         [](const QByteArray &f) {
             return describeWith(decodeModuleHeader(f), [](auto d) {
                 return d.serialNumber + QLatin1Char('|') + d.swVersion + QLatin1Char('|') + d.hwVersion;
             });
         },
         module, QStringLiteral("SN|SW|HW"), module.left(30),
         frameOf(moduleBody.left(moduleBody.size() - 14) + "HW")},
    };
}

} // namespace

// Runs the decoders over the table from kinds(), then pins the cases a table row cannot show, and
// compares request bodies byte for byte.
class TestGLReply : public QObject {
    Q_OBJECT

private slots:
    // Just the index travels in the data row, and decodes() builds the table again to look it up.
    // A kind with no text gets two rows instead of three.
    void decodes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("frame");
        const QList<Kind> all = kinds();
        for (int i = 0; i < all.size(); ++i) {
            QTest::addRow("%s, good", all[i].name) << i << "good";
            QTest::addRow("%s, short", all[i].name) << i << "short";
            if (!all[i].unterminated.isEmpty())
                QTest::addRow("%s, unterminated", all[i].name) << i << "unterminated";
        }
    }
    void decodes()
    {
        QFETCH(int, kind);
        QFETCH(QString, frame);
        // Copied, because the list returned by kinds() is gone at the end of this statement.
        const Kind k = kinds().at(kind);
        if (frame == QLatin1String("good"))
            QCOMPARE(k.describe(k.good), k.expected);
        else if (frame == QLatin1String("short"))
            QCOMPARE(k.describe(k.shortFrame), QStringLiteral("malformed"));
        else
            QCOMPARE(k.describe(k.unterminated), QStringLiteral("malformed"));
    }

    // A value frame of 6 bytes has no status byte: the control counts as enabled whatever follows.
    void valueWithoutStatusIsEnabled()
    {
        // The frame is 6 bytes and the extra byte makes the buffer 7, the size of a frame with a
        // status. A decoder that went by the buffer size would look for a status here, so the
        // frame's own length has to decide.
        QByteArray report = frameOf(msg({0x19, 0x05, 0x00, 0x10}));
        report.append(char(1));
        const auto d = GLReply::decodeValue(report);
        QVERIFY(d);
        QCOMPARE(d->value, qint16(16));
        QVERIFY(d->enabled);
    }

    // Without a display byte the string ends at its text; with one, a frame that stops there is
    // malformed.
    void stringDisplayByteFollowsTheProtocolVersion()
    {
        // The checksum is cut off for the second check, so the data stops right after the zero of
        // the text and no byte is left to pass as the display value.
        const QByteArray f = frameOf(msg({0x1C, 0x06}, text("Hi")));
        QVERIFY(GLReply::decodeString(f, false));
        QVERIFY(!GLReply::decodeString(f.left(f.size() - 1), true));
    }

    // A block too short for its own checksum is read, but never good.
    void tinyControlBlockIsBad()
    {
        // Decoding succeeds with a one-byte payload; refusing it is left to cut() and
        // checksumOk(), so a caller must run them before using a block.
        const auto d = GLReply::decodeControlBlock(frameOf(msg({0x41, 0x01})));
        QVERIFY(d);
        QCOMPARE(d->payload, QByteArray(1, '\x01'));
        QVERIFY(!ControlBlock::checksumOk(ControlBlock::cut(d->payload)));
    }

    void encodesRequests()
    {
        // The set message is padded with zeros to 40 bytes. Control 7, value -2 as FF FE and flag
        // 1 take the first five, counting the code 1A.
        const QByteArray value = GLRequest::setValueBody(7, -2, 1);
        QCOMPARE(value.size(), 40);
        QCOMPARE(value.left(5).toHex(' '), QByteArray("1a 07 ff fe 01"));
        QCOMPARE(value.mid(5), QByteArray(35, '\0'));

        const QByteArray str = GLRequest::setStringBody(9, "abc");
        QCOMPARE(str.size(), 40);
        QCOMPARE(str.left(6).toHex(' '), QByteArray("1d 09 61 62 63 00"));
        // A text longer than the set message holds is cut, never grows the message.
        QCOMPARE(GLRequest::setStringBody(9, QByteArray(50, 'x')).size(), 40);
        // Byte 39 stays zero as the terminator, so after the two leading bytes at most 37 of the
        // 50 characters fit.
        QCOMPARE(GLRequest::setStringBody(9, QByteArray(50, 'x')).at(39), '\0');

        QCOMPARE(GLRequest::renameBody("Bob").toHex(' '), QByteArray("09 42 6f 62 00"));

        // Fields are cut to their widths: 0x1C8 to C8, 0x1F203 to the two bytes F2 03, and 0x108
        // to 08.
        QCOMPARE(GLRequest::shortSetValueBody(0x1C8, 0x1F203, 0x108).toHex(' '),
                 QByteArray("1a c8 f2 03 08"));
        QCOMPARE(GLRequest::doItBody(5).toHex(' '), QByteArray("1a 05 00 00 00"));
        QCOMPARE(GLRequest::controlBlockBody(QByteArray::fromHex("050101F009")).toHex(' '),
                 QByteArray("40 05 01 01 f0 09"));
    }

    // A queued 5-byte set value reads back whole; every other body reads as none.
    void readsShortSetValues()
    {
        // 200 does not fit a signed byte, so getting it back shows the control number is read as
        // unsigned.
        const auto v = GLRequest::readShortSetValue(GLRequest::shortSetValueBody(200, 0x0203, 8));
        QVERIFY(v);
        QCOMPARE(v->controlNumber, 200);
        QCOMPARE(v->value, 0x0203);
        QCOMPARE(v->flag, 8);
        // This body also begins with 1A, so its 40 bytes are what rules it out. The next has the
        // right length but code 1D, and the one after has the right code but 4 bytes.
        QVERIFY(!GLRequest::readShortSetValue(GLRequest::setValueBody(200, 0x0203, 8)));
        QVERIFY(!GLRequest::readShortSetValue(QByteArray::fromHex("1dc8020308")));
        QVERIFY(!GLRequest::readShortSetValue(QByteArray::fromHex("1ac80203")));
        QVERIFY(!GLRequest::readShortSetValue(GLRequest::controlBlockBody(QByteArray::fromHex("0401"))));
    }
};

// Makes no application object, since encoding and decoding here need no event loop.
QTEST_APPLESS_MAIN(TestGLReply)
#include "tst_glreply.moc"
