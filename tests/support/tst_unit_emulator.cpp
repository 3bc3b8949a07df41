// The unit emulator itself: the wire format, its replies and its faults. Tests of the device link
// build on these bytes, so a wrong reply here would hide a fault there.
#include "support/EmulatedHidBackend.h"
#include "support/UnitDescriptionJson.h"

#include <QtTest>

using namespace GlintarTest;

namespace {

// Spaces in the text are skipped, as fromHex ignores characters that are not hex digits, so bytes
// may be grouped freely.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The report the device link writes for a frame: report id 0, the frame, zero fill.
QByteArray reportFor(const QByteArray &frame, int length = 65)
{
    // The leading zero is the report id and counts towards length: a 3-byte frame gets 61 fill
    // bytes, 1 + 3 + 61 = 65. The frame may have at most length - 1 bytes; a longer one gets no
    // fill and makes the report too long.
    QByteArray report(1, '\0');
    report += frame;
    report += QByteArray(length - report.size(), '\0');
    return report;
}

// The frame at the start of an input report (its length byte says how long).
QByteArray frameOf(const QByteArray &report)
{
    if (report.isEmpty())
        return {};
    // The cast keeps a length byte of 0x80 or more from turning negative where char is signed. A
    // length beyond the report gives the whole report, so a result shorter than its own first byte
    // is possible.
    return report.left(static_cast<std::uint8_t>(report[0]));
}

// One emulated unit, already opened through its own backend, so that nothing a test changes
// reaches another fixture. Members are destroyed in reverse order: the device goes before the unit
// and the backend it came from.
struct Fixture {
    EmulatedHidBackend backend;
    std::shared_ptr<UnitEmulator> unit;
    std::unique_ptr<Hid::HidDevice> device;

    explicit Fixture(const UnitDescription &d = sampleUnit())
    {
        unit = backend.addUnit(d);
        device = backend.openPath(unit->path());
        // Many tests read when nothing is waiting; the read must then come back at once with an
        // empty array.
        device->setNonBlocking(true);
    }
    // Sends one frame and returns the first reply frame (empty when none came).
    QByteArray exchange(const QByteArray &frame)
    {
        // Only one read follows the write. A reply that is held back therefore looks like no reply
        // here, and tests of late replies call read themselves.
        if (device->write(reportFor(frame, device->inputReportLength())) < 0)
            return {};
        const std::optional<QByteArray> in = device->read(64);
        return in ? frameOf(*in) : QByteArray();
    }
};

} // namespace

// Tests drive the emulated unit the way a host would: they write whole reports to a HID device and
// compare the bytes read back. Expected replies are mostly built with makeFrame, so the encoder
// test pins that function to literal bytes first. Time is counted in reads, not in milliseconds,
// which makes the tests of late and slow replies repeatable.
class UnitEmulatorTest : public QObject {
    Q_OBJECT
private slots:
    void encoder();
    void enumerationAndWireFormat();
    void replies_data();
    void replies();
    void walkOrderAndStatefulReplies();
    void faults_data();
    void faults();
    void delayedReplyOvertakenByRetry();
    void slowUnitAnswersInOrderAtItsPace();
    void writeErrorTextAndUnplug();
    void descriptionJsonRoundTrip();
};

void UnitEmulatorTest::encoder()
{
    // The first byte counts the whole frame including itself and the checksum, and the checksum
    // brings the sum of all bytes to 0 modulo 256: 03 + 01 + fc = 100 hex.
    QCOMPARE(makeFrame(0x01), hex("0301fc"));
    QCOMPARE(makeFrame(0x18, hex("05")), hex("041805df"));
    // A module frame carries 0x80 in front of its type, so it is one byte longer than a plain
    // frame: 04 + 80 + 40 + 3c = 100 hex.
    QCOMPARE(makeModuleFrame(0x40), hex("048040"
                                        "3c"));
    // Two bytes, high byte first, negative numbers in two's complement: -2 is fffe and 300 is
    // 012c.
    QCOMPARE(beShort(-2), hex("fffe"));
    QCOMPARE(beShort(300), hex("012c"));
}

void UnitEmulatorTest::enumerationAndWireFormat()
{
    UnitDescription d;
    d.productString = QStringLiteral("Glintar Enhanced");
    d.productId = 0x0810;
    // A length other than the usual 65 shows that the size of replies follows the description and
    // is not fixed.
    d.inputReportLength = 33;
    EmulatedHidBackend backend;
    auto a = backend.addUnit(d);
    auto b = backend.addUnit(UnitDescription{});
    const auto list = backend.enumerate();
    QCOMPARE(list.size(), std::size_t(2));
    QCOMPARE(list[0].productString, QStringLiteral("Glintar Enhanced"));
    QCOMPARE(list[0].productId, 0x0810);
    QVERIFY(list[0].path != list[1].path);

    auto dev = backend.openPath(a->path());
    QVERIFY(dev);
    QCOMPARE(dev->inputReportLength(), 33);
    QCOMPARE(dev->errorText(), QStringLiteral("Success"));
    QCOMPARE(dev->read(64).value(), QByteArray()); // nothing waiting
    const QByteArray report = reportFor(makeFrame(0x01), 33);
    // A successful write returns the size of the whole report, report id included.
    QCOMPARE(dev->write(report), 33);
    QCOMPARE(a->reportLog(), QList<QByteArray>{report});
    QCOMPARE(a->frameLog(), QList<QByteArray>{hex("0301fc")});
    // Input report: frame first, zero fill to input length - 1 (no report-id byte), cut to the max.
    const QByteArray in = dev->read(64).value();
    // 33 less the report id is 32, made up of the 3-byte frame and 29 zeros, although the read
    // allowed 64.
    QCOMPARE(in.size(), 32);
    QCOMPARE(in, hex("0302fb") + QByteArray(29, '\0'));
    // The request went to the first unit only; each unit keeps its own log.
    QCOMPARE(b->frameLog().size(), 0);

    QVERIFY(!backend.openPath(QStringLiteral("emulated:99")));
    // The unit stays in the backend with a valid path, so the null result below comes from the
    // refused open and not from an unknown path.
    b->failOpen();
    QVERIFY(!backend.openPath(b->path()));
}

// Each row is one request and its whole reply, and runs against a new sample unit, so the rows
// that set a value or a string cannot change what other rows read. Type 0x03 refuses an index or
// id the unit does not have; type 0x04 answers a request it does not support.
void UnitEmulatorTest::replies_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    const UnitDescription d = sampleUnit();
    QTest::newRow("presence") << makeFrame(0x01) << makeFrame(0x02);
    // The length is given because the text holds zero bytes, at which a plain C string would end:
    // 6 + 8 + 7 = 21. The whole frame is then 24 bytes, 18 hex, the first byte other tests look
    // for.
    QTest::newRow("header") << makeFrame(0x05) << makeFrame(0x06, QByteArray("GL100\0Glintar\0Unit 1\0", 21));
    // The literal is split after each \0 because a digit that followed directly would be read as
    // part of the octal escape: \03 would become one byte with the value 3.
    QTest::newRow("version") << makeFrame(0x07)
                             << makeFrame(0x08, QByteArray("1.0\0"
                                                           "3\0"
                                                           "000001\0\0",
                                                           14));
    QTest::newRow("system info") << makeFrame(0x60) << makeFrame(0x61, hex("02"));
    QTest::newRow("module header without module") << makeModuleFrame(0x40) << makeFrame(0x04);
    // The payload is the five bytes 05 01 01 01 f8, a block with its own length byte and its own
    // checksum inside the frame: 05 + 01 + 01 + 01 + f8 = 100 hex.
    QTest::newRow("selection probe without block") << makeFrame(0x40, hex("0501010 1f8")) << makeFrame(0x04);
    QTest::newRow("menu count") << makeFrame(0x10) << makeFrame(0x11, hex("02"));
    // After the menu index comes the count 05, then five entry bytes, then the name with its
    // closing zero.
    QTest::newRow("menu header 0") << makeFrame(0x12, hex("00"))
                                   << makeFrame(0x13, hex("0005"
                                                          "0001c90203") +
                                                          QByteArray("Video\0", 6));
    // The unit has two menus, numbered 0 and 1, so index 2 is the first one refused.
    QTest::newRow("menu header out of range") << makeFrame(0x12, hex("02")) << makeFrame(0x03);
    // ffce and 0032 are the limits -50 and 50, which the rows that set this control's value rely
    // on.
    QTest::newRow("definition of the slider")
        << makeFrame(0x14, hex("00"))
        << makeFrame(0x15, hex("0000") + QByteArray("Brightness\0", 11) +
                               hex("ffce"
                                   "0032"
                                   "0000"
                                   "02"
                                   "00"
                                   "00") +
                               QByteArray("%\0", 2) + hex("00"));
    QTest::newRow("definition of an unknown control") << makeFrame(0x14, hex("63")) << makeFrame(0x03);
    QTest::newRow("value-list item") << makeFrame(0x16, hex("0102"))
                                     << makeFrame(0x17, hex("0102") + QByteArray("VGA\0", 4));
    QTest::newRow("value") << makeFrame(0x18, hex("00")) << makeFrame(0x19, hex("00000a"));
    // This control's reply has one byte more than that of control 0, after the two value bytes.
    QTest::newRow("value with status byte") << makeFrame(0x18, hex("05")) << makeFrame(0x19, hex("05000000"));
    // With protocol 3 the same string gets one more byte after its closing zero, as the stateful
    // test checks.
    QTest::newRow("string, protocol 2: no display byte")
        << makeFrame(0x1B, hex("04")) << makeFrame(0x1C, hex("04") + QByteArray("Locked\0", 7));
    // 0100 is 256, above the slider's upper limit of 50, so the reply reports 0032. The frame is 4
    // payload bytes plus length, type and checksum, 7 in all.
    QTest::newRow("set value, 7-byte frame, clamped") << makeFrame(0x1A, hex("00"
                                                                             "0100"
                                                                             "00"))
                                                      << makeFrame(0x19, hex("000032"));
    // 35 zeros bring the payload to 39 and the frame to 42 bytes; the fill must not affect the
    // result. -2 lies within the limits and comes back unchanged.
    QTest::newRow("set value, 42-byte frame, negative") << makeFrame(0x1A, hex("00"
                                                                               "fffe"
                                                                               "00") +
                                                                               QByteArray(35, '\0'))
                                                        << makeFrame(0x19, hex("00fffe"));
    // The request is filled up to 42 bytes as well, but the reply stops at the string's closing
    // zero.
    QTest::newRow("set string") << makeFrame(0x1D, hex("02") + QByteArray("Hall\0", 5) + QByteArray(33, '\0'))
                                << makeFrame(0x1C, hex("02") + QByteArray("Hall\0", 5));
    QTest::newRow("rename ack") << makeFrame(0x09, QByteArray("Booth\0", 6)) << makeFrame(0x0A);
    QTest::newRow("go kernel") << makeFrame(0x56) << makeFrame(0x57);
    QTest::newRow("module go kernel") << makeModuleFrame(0x10) << makeModuleFrame(0x11);
    QTest::newRow("erase") << makeFrame(0x5C) << makeFrame(0x5D);
    QTest::newRow("s-record") << makeFrame(0x54, hex("0102")) << makeFrame(0x55, hex("00"));
    QTest::newRow("reset") << makeFrame(0x58) << makeFrame(0x59);
    QTest::newRow("module go boot") << makeModuleFrame(0xF0) << makeModuleFrame(0xF1);
    QTest::newRow("module reset") << makeModuleFrame(0xF2) << makeModuleFrame(0xF3);
    // The reply has the same type as the request, and neither text ends in a zero byte.
    QTest::newRow("console") << makeFrame(0x62, QByteArray("ver")) << makeFrame(0x62, QByteArray("OK"));
    QTest::newRow("unknown type") << makeFrame(0x7F) << makeFrame(0x04);
}

void UnitEmulatorTest::replies()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    Fixture f;
    // Compared as spaced hex so that a failure prints readable bytes.
    QCOMPARE(f.exchange(request).toHex(' '), reply.toHex(' '));
}

// One unit answers all requests in turn, so later replies depend on earlier requests. The order of
// the exchanges matters, also for the request log compared further down.
void UnitEmulatorTest::walkOrderAndStatefulReplies()
{
    UnitDescription d = sampleUnit();
    d.hasModule = true;
    d.hasSelectionBlock = true;
    d.protocolVersion = 3;
    d.selection.left = -4;
    Fixture f(d);

    const QByteArray module = f.exchange(makeModuleFrame(0x40));
    // With the length byte and the checksum that makes 1 + 2 + 48 + 1 = 52. The slots start at
    // offsets 3, 19 and 35, where the next checks look.
    QCOMPARE(module.size(), 52); // 80 41 + three 16-byte slots
    QCOMPARE(module.mid(3, 6), QByteArray("W0001\0", 6));
    QCOMPARE(module.mid(19, 4), QByteArray("2.1\0", 4));
    QCOMPARE(module.mid(35, 2), QByteArray("1\0", 2));

    const QByteArray selection = f.exchange(makeFrame(0x40, hex("05010101f8")));
    // A 20-byte block plus the frame's length, type and checksum. The block starts at offset 2
    // with its own length byte.
    QCOMPARE(selection.size(), 23);
    QCOMPARE(static_cast<int>(selection[2]), 20);
    QCOMPARE(selection.mid(5, 3), hex("02fffc")); // command 2, left edge -4
    // Two checksums are nested: the block's own at offset 21 covers its first 19 bytes, and the
    // frame's follows at offset 22.
    QCOMPARE(frameChecksum(selection.mid(2, 19)), static_cast<std::uint8_t>(selection[21]));
    // A selection (command 0) sent by the host becomes the unit's report.
    QByteArray block = hex("0e010100"
                           "0010"
                           "0020"
                           "0030"
                           "0040"
                           "02");
    // The block's first byte, 0e, already counts this checksum: 13 bytes before it and 1 for
    // itself make 14.
    block.append(static_cast<char>(frameChecksum(block)));
    // The left edge follows the command byte at offset 5, so 0010 is the 16 just sent, in place of
    // the -4 from the description.
    QCOMPARE(f.exchange(makeFrame(0x40, block)).mid(6, 2), hex("0010"));
    // The probe counts as a received block too, not only the selection.
    QCOMPARE(f.unit->controlBlocksReceived().size(), 2);

    QCOMPARE(f.exchange(makeFrame(0x1B, hex("04"))),
             makeFrame(0x1C, hex("04") + QByteArray("Locked\0\x01", 8)));
    QCOMPARE(f.exchange(makeFrame(0x09, QByteArray("Booth\0", 6))), makeFrame(0x0A));
    // The rename shows up in the header: the name is now 6 bytes with its zero instead of 7, so
    // the payload is 20 bytes and not 21.
    QCOMPARE(f.exchange(makeFrame(0x05)), makeFrame(0x06, QByteArray("GL100\0Glintar\0Booth\0", 20)));
    f.unit->description().control(0)->value = -7; // live description
    QCOMPARE(f.exchange(makeFrame(0x18, hex("00"))), makeFrame(0x19, hex("00fff9")));
    // moduleKey keeps the module request 0x40 apart from the plain requests of the same type,
    // which follow it twice.
    QCOMPARE(f.unit->requestLog(), (QList<int>{moduleKey(0x40), 0x40, 0x40, 0x1B, 0x09, 0x05, 0x18}));

    // The unit sends this on its own; no request is written before the read.
    f.unit->sendKernelHeader();
    QCOMPARE(frameOf(f.device->read(64).value()), makeFrame(0x5B, QByteArray("K1.2\0"
                                                                             "3\0"
                                                                             "000001\0",
                                                                             14)));
    f.unit->sendModuleStartupNotice(1); // due on the second read from now
    QCOMPARE(f.device->read(64).value(), QByteArray());
    QCOMPARE(frameOf(f.device->read(64).value()), makeModuleFrame(0x02));
}

// Each row gives the start of the raw report and its full size. A good reply to the request would
// start with 03 02 fb, and the faulty ones differ from it in a byte or in size.
void UnitEmulatorTest::faults_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QByteArray>("report"); // first bytes of what the read returns
    QTest::addColumn<int>("size");

    QTest::newRow("no answer") << int(Fault::NoAnswer) << QByteArray() << 0;
    QTest::newRow("not acknowledged") << int(Fault::NotAcknowledged) << hex("0303fa") << 64;
    QTest::newRow("unsupported") << int(Fault::Unsupported) << hex("0304f9") << 64;
    QTest::newRow("bad checksum") << int(Fault::BadChecksum) << hex("0302a1") << 64;
    // Only the length byte is changed; the checksum is still the one of the good reply. The same
    // holds for the next row.
    QTest::newRow("length 0") << int(Fault::LengthZero) << hex("0002fb") << 64;
    // 41 hex is 65, one more than the 64 bytes the report has.
    QTest::newRow("length 65") << int(Fault::Length65) << hex("4102fb") << 64;
    QTest::newRow("shorter than its length byte") << int(Fault::ShortReport) << hex("0302") << 2;
}

void UnitEmulatorTest::faults()
{
    QFETCH(int, fault);
    QFETCH(QByteArray, report);
    QFETCH(int, size);
    Fixture f;
    f.unit->injectFault(static_cast<Fault>(fault), 0x01);       // once, on the presence request only
    // Sent before the presence request, to show that the fault waits for its own request type and
    // is not used up by another.
    QCOMPARE(f.exchange(makeFrame(0x05)).left(2), hex("1806")); // other requests unaffected
    // Written and read by hand, because exchange would cut the report by its length byte, which
    // some of these faults falsify.
    QVERIFY(f.device->write(reportFor(makeFrame(0x01))) == 65);
    const QByteArray in = f.device->read(64).value();
    QCOMPARE(in.size(), size);
    QCOMPARE(in.left(report.size()), report);
    QCOMPARE(f.exchange(makeFrame(0x01)), makeFrame(0x02)); // the fault was used up
}

void UnitEmulatorTest::delayedReplyOvertakenByRetry()
{
    Fixture f;
    // Three reads go by before the reply to request 0x18 is due, so it comes with the fourth. The
    // reads are counted whatever they return.
    f.unit->delayReply(3, 0x18);
    QVERIFY(f.device->write(reportFor(makeFrame(0x18, hex("00")))) > 0);
    QCOMPARE(f.device->read(64).value(), QByteArray());
    // The host gives up and moves on; the next reply is not held back by the late one.
    QCOMPARE(f.exchange(makeFrame(0x05)).left(2), hex("1806"));
    // This is the third read, after the empty one and the one in exchange that took the header
    // reply; the next brings the late value.
    QCOMPARE(f.device->read(64).value(), QByteArray());
    QCOMPARE(frameOf(f.device->read(64).value()), makeFrame(0x19, hex("00000a")));
    QCOMPARE(f.unit->pendingReports(), 0);
}

// A slow unit: one report per three reads, the requests answered in the order they came.
void UnitEmulatorTest::slowUnitAnswersInOrderAtItsPace()
{
    Fixture f;
    f.unit->answerEvery(3);
    // Both requests are waiting before the first read, so the order of the replies comes from the
    // unit's queue.
    for (const char *request : {"00", "01"})
        QVERIFY(f.device->write(reportFor(makeFrame(0x18, hex(request)))) > 0);
    QStringList reads;
    // Replies come on reads 3 and 6, and the seventh shows that nothing follows. Three bytes are
    // enough to tell them apart: length, type and control id.
    for (int i = 0; i < 7; ++i)
        reads << QString::fromLatin1(frameOf(f.device->read(64).value()).left(3).toHex());
    QCOMPARE(reads, (QStringList{QString(), QString(), QStringLiteral("061900"), QString(), QString(),
                                 QStringLiteral("061901"), QString()}));
}

void UnitEmulatorTest::writeErrorTextAndUnplug()
{
    Fixture f;
    // The argument is the number of writes that still succeed before one fails.
    f.unit->failWrites(1);
    QCOMPARE(f.device->write(reportFor(makeFrame(0x01))), 65);
    QCOMPARE(f.device->write(reportFor(makeFrame(0x01))), -1);
    QVERIFY(f.device->errorText() != QLatin1String("Success"));
    // The write count includes the failed write, unlike the frame log.
    QCOMPARE(f.unit->writeCount(), 2);
    QCOMPARE(f.unit->frameLog().size(), 1); // the failed write never reached the unit

    Fixture g;
    // The text changes with the second exchange, though both exchanges succeed: the error text can
    // be set apart from any failing transfer.
    g.unit->setErrorText(QStringLiteral("Input/output error"), 2);
    QCOMPARE(g.exchange(makeFrame(0x01)), makeFrame(0x02));
    QCOMPARE(g.device->errorText(), QStringLiteral("Success"));
    QCOMPARE(g.exchange(makeFrame(0x01)), makeFrame(0x02));
    QCOMPARE(g.device->errorText(), QStringLiteral("Input/output error"));

    Fixture h;
    QVERIFY(h.device->write(reportFor(makeFrame(0x01))) > 0);
    h.backend.unplug(h.unit);
    QVERIFY(h.backend.enumerate().empty());
    // After unplugging, read returns no value at all, which differs from the empty array that
    // means nothing is waiting.
    QVERIFY(!h.device->read(64)); // the queued reply is gone with the unit
    QCOMPARE(h.device->write(reportFor(makeFrame(0x01))), -1);
    QVERIFY(h.device->errorText() != QLatin1String("Success"));
    QVERIFY(!h.backend.openPath(h.unit->path()));
    // Plugged back in, it is a new device with a new path.
    auto again = h.backend.addUnit(sampleUnit());
    QVERIFY(again->path() != h.unit->path());
    h.device->close();
    // The count is exactly 1, so unplugging was not counted as a close.
    QCOMPARE(h.unit->closeCount(), 1);
}

void UnitEmulatorTest::descriptionJsonRoundTrip()
{
    const UnitDescription d = sampleUnit();
    const QByteArray json = descriptionToJson(d);
    // 256 is the number of ids a one-byte control id can have. The control count is compared again
    // after reading back.
    QCOMPARE(QJsonDocument::fromJson(json).object().value(QLatin1String("control")).toArray().size(), 256);
    QString error;
    const std::optional<UnitDescription> back = descriptionFromJson(json, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->menus.size(), d.menus.size());
    QCOMPARE(back->menus[0].entries, d.menus[0].entries);
    QCOMPARE(back->controls.size(), d.controls.size());
    // The unit served from the JSON answers as the one it was written from.
    Fixture a(d), b(*back);
    // One request each for the header, a menu, a definition, a list item, a value and a string.
    // All of them only read, so both units stay in their first state throughout.
    for (const QByteArray &request :
         {makeFrame(0x05), makeFrame(0x12, hex("00")), makeFrame(0x14, hex("00")),
          makeFrame(0x16, hex("0101")), makeFrame(0x18, hex("00")), makeFrame(0x1B, hex("02"))})
        QCOMPARE(b.exchange(request), a.exchange(request));
    // An object marked as format 2 and a text whose root is an array are both refused.
    QVERIFY(!descriptionFromJson("{\"format\": 2, \"menu\": []}", &error));
    QVERIFY(!descriptionFromJson("[1]", &error));
}

QTEST_GUILESS_MAIN(UnitEmulatorTest)
#include "tst_unit_emulator.moc"
