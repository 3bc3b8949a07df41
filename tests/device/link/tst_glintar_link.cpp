// The send queue and the receive path against the unit emulator: what goes on the wire, the
// spacing after a write, the write and read failures that close a unit, and every kind of bad
// report, which is logged and dropped without harm.

#include "device/GLCUSBCommTimer.h"
#include "device/GLFrame.h"
#include "device/Glintar.h"
#include "device/link/RecordingHosts.h"
#include "support/EmulatedHidBackend.h"
#include "support/UnitSetup.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace GlintarTest;
using LinkTest::LinkFixture;

using LinkTest::Plugged;

namespace {
// A started unit (state 2, link open) of the given product.
Plugged started(LinkFixture &f, const QString &product = QStringLiteral("Glintar 3.0"), int pid = 0x800)
{
    // The default product and id select a variant that leaves 15 steps of spacing after a write.
    return f.started(product, pid);
}

QByteArray hex(const char *text)
{
    // fromHex() skips characters that are not hex digits, so a typo in a literal gives shorter or
    // different bytes and no error.
    return QByteArray::fromHex(text);
}
} // namespace

// The tests call PopMsgQueue() and HIDManager() by hand, one call for one message out or one
// report in, so nothing depends on timing. Each builds its own LinkFixture, which supplies the
// log, the registry of units and the firmware host that the checks look at.
class TestGlintarLink : public QObject {
    Q_OBJECT

private slots:
    // A positive count fixes the queued size, cutting a longer message or padding a shorter one
    // with zeros. Zero or a negative count takes the message as it is.
    void queuesExactlyCountBytes_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("queued");
        QByteArray scratch(60, '\0');
        scratch[0] = char(0x12);
        scratch[1] = char(0x03);
        scratch[2] = char(0x07);
        // A caller may pass a larger scratch buffer: only the first 3 of its 60 bytes are queued,
        // so stale bytes behind them stay off the wire.
        QTest::newRow("count 3 of a 60-byte scratch") << 3 << scratch << hex("120307");
        QTest::newRow("count 0 takes it whole") << 0 << scratch << scratch;
        QTest::newRow("count -1 takes it whole") << -1 << hex("0105") << hex("0105");
        QTest::newRow("count above the size pads") << 5 << hex("1A07") << hex("1A07000000");
    }
    void queuesExactlyCountBytes()
    {
        QFETCH(int, count);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, queued);
        LinkFixture f;
        Plugged p = started(f);
        p.unit->link().SendGLMsg(count, message);
        // The queue holds bare message bodies. The length byte and checksum are not there yet;
        // they show up only in the frames the emulator receives.
        QCOMPARE(p.unit->link().messageQueue(), QList<QByteArray>{queued});
    }

    // Framing adds a length byte and a checksum, so a body of 62 bytes makes a frame of 64, the
    // largest accepted. A body of 63 would make 65.
    void refusesWhatCannotBeFramed()
    {
        LinkFixture f;
        Plugged p = started(f);
        p.unit->link().SendGLMsg(0, QByteArray(63, char(0x62)));
        // One byte padded to a count of 63 is refused too: the limit applies to the size after
        // padding, not to the size of the argument.
        p.unit->link().SendGLMsg(63, hex("62"));
        QVERIFY(p.unit->link().messageQueue().isEmpty());
        QCOMPARE(f.log.count(QStringLiteral("_ERR: SendGLMsg(): Message of 63 bytes is too long for one "
                                            "frame, not queued.")),
                 2);
        // The largest body that still fits, which pins the limit from the other side.
        p.unit->link().SendGLMsg(0, QByteArray(62, char(0x62)));
        QCOMPARE(p.unit->link().messageQueue().size(), 1);
    }

    void writesInOrderWithTheVariantsSpacing_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("pid");
        // The steps left to skip once a message has been written.
        QTest::addColumn<int>("skip");
        QTest::newRow("3.0") << "Glintar 3.0" << 0x800 << 15;
        QTest::newRow("id 0x810") << "Glintar" << 0x810 << 2;
        // Same id as the 3.0 row but another spacing, so the product name decides here. In the
        // 0x810 row the name is the plain one and the id decides.
        QTest::newRow("Enhanced") << "Glintar Enhanced" << 0x800 << 0;
        QTest::newRow("other") << "Glintar" << 0x031 << 15;
    }
    void writesInOrderWithTheVariantsSpacing()
    {
        QFETCH(QString, product);
        QFETCH(int, pid);
        QFETCH(int, skip);
        LinkFixture f;
        Plugged p = started(f, product, pid);
        p.unit->link().SendGLMsg(2, hex("1805"));
        p.unit->link().SendGLMsg(0, hex("05"));
        p.unit->link().SendGLMsg(0, hex("8040"));

        for (int i = 0; i < 3; ++i) {
            p.unit->link().skipSteps(5); // the write sets the spacing, whatever was left before
            QVERIFY(p.unit->link().PopMsgQueue());
            // PopMsgQueue() writes even while steps are left to skip: it sets the spacing but does
            // not wait for it. Whoever calls it has to honour commSkip().
            QCOMPARE(p.unit->link().commSkip(), skip);
        }
        // An empty queue gives false, the same value as a failed write, so the result alone does
        // not tell the two apart.
        QVERIFY(!p.unit->link().PopMsgQueue());
        // Each body gains its size plus 2 in front and a checksum that brings the byte sum to zero
        // modulo 256. For 8040: 04 + 80 + 40 is C4 hex, so the last byte is 3C.
        QCOMPARE(p.emulator->frameLog(),
                 (QList<QByteArray>{hex("041805DF"), hex("0305F8"), hex("0480403C")}));
        // 65 bytes are one leading zero and 64 for the frame and its padding; the first frame
        // takes 4 of those, which leaves 60 zeros.
        for (const QByteArray &report : p.emulator->reportLog()) {
            QCOMPARE(report.size(), 65);
            QCOMPARE(report.at(0), '\0');
        }
        QCOMPARE(p.emulator->reportLog().first().mid(5), QByteArray(60, '\0'));
    }

    // Either condition is enough to keep a message off the wire: the simulated flag with status 0,
    // or a status other than 0 on a real unit.
    void dropsUnsentWhenNotLive_data()
    {
        QTest::addColumn<bool>("simulated");
        QTest::addColumn<int>("status");
        QTest::newRow("simulated") << true << 0;
        QTest::newRow("loading the cache") << false << 1;
        QTest::newRow("closed") << false << 2;
    }
    void dropsUnsentWhenNotLive()
    {
        QFETCH(bool, simulated);
        QFETCH(int, status);
        LinkFixture f;
        Plugged p = started(f);
        // Queued while the unit is still live, and the state is changed only afterwards. In the
        // other order SendGLMsg() would refuse messages for a simulated or closed unit, and the
        // queue would have nothing to drop.
        p.unit->link().SendGLMsg(0, hex("05"));
        p.unit->link().SendGLMsg(0, hex("07"));
        GlintarTest::setUp(*p.unit, [&](GlintarVariant &variant) { variant.simulated = simulated; });
        GlintarTest::setUp(
            *p.unit, [&](GlintarStateMachine::Connection &connection) { connection.glintarStatus = status; });
        // True although nothing was written: the head was taken off the queue. One call drops one
        // message, so 07 is still queued.
        QVERIFY(p.unit->link().PopMsgQueue());
        QCOMPARE(p.unit->link().messageQueue(), QList<QByteArray>{hex("07")});
        QVERIFY(p.emulator->frameLog().isEmpty());
    }

    void neverSteppedUnitsQueueNothing()
    {
        LinkFixture f;
        auto sim = f.addUnit(nullptr);
        // Set before Startup(), so the unit is already simulated when it starts; it has no HID
        // link to open.
        GlintarTest::setUp(*sim, [&](GlintarVariant &variant) { variant.simulated = true; });
        sim->Startup();
        // The names go into the log lines, which lets the end of the test count the drop of each
        // unit separately.
        GlintarTest::setUp(*sim, [&](GlintarIdentity &identity) { identity.name = QStringLiteral("Sim"); });
        sim->link().SendGLMsg(0, hex("0941"));
        QVERIFY(sim->link().messageQueue().isEmpty());

        Plugged p = started(f);
        GlintarTest::setUp(*p.unit,
                           [&](GlintarIdentity &identity) { identity.name = QStringLiteral("Gone"); });
        // The test's own pointer keeps the object alive after the close, so a late SendGLMsg() can
        // still be made on it.
        p.unit->Close(false);
        p.unit->link().SendGLMsg(0, hex("05"));
        QVERIFY(p.unit->link().messageQueue().isEmpty());
        // Each drop is logged once, at level 1.
        for (const QString &name : {QStringLiteral("Sim"), QStringLiteral("Gone")})
            QCOMPARE(f.log.count(QStringLiteral("INFO: SendGLMsg(): ") + name +
                                 QStringLiteral(" is not on a live link, message dropped.")),
                     1);
    }

    // A failure on the way out closes and removes the unit; the entry stays at the head.
    void writeFailuresCloseTheUnit_data()
    {
        // A failure is caught at two points: an error text already present before the write, and a
        // write that returns -1. Each has its own log line.
        QTest::addColumn<bool>("errorText");
        QTest::addColumn<QString>("line");
        QTest::newRow("write returns -1") << false << "_ERR: PopMsgQueue(): USB Write Error!";
        QTest::newRow("error text before the write")
            << true << "_ERR: PopMsgQueue(): USB Error Before Write: Broken pipe";
    }
    void writeFailuresCloseTheUnit()
    {
        QFETCH(bool, errorText);
        QFETCH(QString, line);
        LinkFixture f;
        Plugged p = started(f);
        GlintarTest::setUp(*p.unit,
                           [&](GlintarIdentity &identity) { identity.name = QStringLiteral("Studio A"); });
        if (errorText)
            p.emulator->setErrorText(QStringLiteral("Broken pipe"));
        else
            p.emulator->failWrites(0);
        p.unit->link().SendGLMsg(0, hex("05"));
        // The weak pointer shows when the unit is freed, and the raw pointer makes the call
        // without owning it. The link is held on its own so that it can be checked after the unit
        // is gone.
        std::weak_ptr<Glintar> weak = p.unit;
        Glintar *raw = p.unit.get();
        auto link = p.unit->link().myHID();
        // Gives up the test's reference and leaves the registry's. With it kept, the unit would
        // outlive its removal and weak would not expire.
        p.unit.reset();

        // The unit is freed by the end of this call, so raw must not be used below this line.
        QVERIFY(!raw->link().PopMsgQueue());
        QVERIFY(f.logged(line));
        QVERIFY(f.logged(QStringLiteral("INFO: Closing connection to Studio A")));
        // Holds in both rows, so an error text found before the write also leaves the link
        // refusing further writes.
        QVERIFY(link->writeError);
        QVERIFY(weak.expired()); // removed from the registry, and freed once the step was over
        QCOMPARE(p.emulator->closeCount(), 1);
    }

    // A unit with short reports cannot take a long frame: the message is dropped once with a
    // level-3 line, nothing is written or counted, and the link goes on with the next message.
    void frameLongerThanTheReportIsDroppedOnce()
    {
        LinkFixture f;
        auto backend = std::make_shared<EmulatedHidBackend>();
        UnitDescription d = sampleUnit();
        d.inputReportLength = 9;
        auto emulator = backend->addUnit(d);
        // front() is enough because the backend has a single unit; the unit must be added first,
        // or the list would be empty.
        auto unit = f.addUnit(std::make_shared<GLHID>(backend->enumerate().front(), backend));
        unit->Startup();
        unit->link().SendGLMsg(0, hex("1D0141424344454600")); // 9 bytes: an 11-byte frame
        unit->link().SendGLMsg(2, hex("1805"));

        // True because the message was dealt with, though not sent. The return value is no proof
        // of a write.
        QVERIFY(unit->link().PopMsgQueue());
        QVERIFY(f.logged(QStringLiteral("_ERR: PopMsgQueue(): Frame of 11 bytes does not fit the unit's "
                                        "report of 9 bytes, message dropped.")));
        QCOMPARE(unit->link().messageQueue(), QList<QByteArray>{hex("1805")});
        // The link waits for a reply as long as writes outnumber reads, so counting the dropped
        // message would leave it waiting for an answer to something the unit did not receive.
        QCOMPARE(unit->link().myHID()->countWrites(), 0);
        QVERIFY(!unit->link().myHID()->writeError);
        QVERIFY(emulator->reportLog().isEmpty());
        QVERIFY(f.host.listed(*unit));

        QVERIFY(unit->link().PopMsgQueue());
        // The 4-byte frame fits the 9-byte report, so the same link carries it without being
        // reopened.
        QCOMPARE(emulator->frameLog(), QList<QByteArray>{hex("041805DF")});
        QCOMPARE(unit->link().myHID()->countWrites(), 1);
    }

    void writeFailureOfTheUnitUnderUpdateKeepsIt()
    {
        LinkFixture f;
        Plugged p = started(f);
        GlintarTest::setUp(*p.unit,
                           [&](GlintarIdentity &identity) { identity.serialNumber = QStringLiteral("SN7"); });
        // The firmware host's target equals the unit's serial number, which marks this unit as the
        // one under update. The match changes the outcome of a failed write from removal to a
        // notice to that host.
        f.firmware.target = QStringLiteral("SN7");
        p.emulator->failWrites(0);
        p.unit->link().SendGLMsg(0, hex("56"));
        QVERIFY(!p.unit->link().PopMsgQueue());
        QCOMPARE(f.firmware.lostCommunication, 1);
        QVERIFY(f.host.listed(*p.unit));
        // The unsent message stays at the head of the queue, and the state still goes to Closed:
        // the unit is kept in the registry, but not as a running one.
        QCOMPARE(p.unit->link().messageQueue(), QList<QByteArray>{hex("56")});
        QCOMPARE(p.unit->stateMachine().commControlState(), CommState::Closed);
    }

    void readFailuresCloseAndRemove_data()
    {
        QTest::addColumn<bool>("unplug");
        QTest::addColumn<QString>("line");
        QTest::newRow("error text turns")
            << false << "_ERR: HIDManager(): USB Read Error: Input/output error";
        QTest::newRow("unplugged") << true << "_ERR: HIDManager(): USB Read Error: No such device";
    }
    void readFailuresCloseAndRemove()
    {
        QFETCH(bool, unplug);
        QFETCH(QString, line);
        LinkFixture f;
        Plugged p = started(f);
        // False also means that there was nothing to read, so a failed read has to be told by the
        // log and the registry, not by the result.
        QVERIFY(!p.unit->link().HIDManager()); // nothing waiting yet: no harm
        QVERIFY(f.host.listed(*p.unit));
        if (unplug)
            p.backend->unplug(p.emulator);
        else
            p.emulator->setErrorText(QStringLiteral("Input/output error"));
        std::weak_ptr<Glintar> weak = p.unit;
        Glintar *raw = p.unit.get();
        p.unit.reset();

        QVERIFY(!raw->link().HIDManager());
        QVERIFY(f.logged(line));
        QVERIFY(weak.expired());
        // One failed read asks the host for the removal twice, so a host has to accept a repeated
        // request for the same unit.
        QCOMPARE(f.host.calls.count(QStringLiteral("RemoveGlintar")), 2);
    }

    void readOnALinkThatIsNotOpen()
    {
        LinkFixture f;
        Plugged p = started(f);
        // Closes only the HID link underneath; the unit is not told and still counts as live when
        // it next reads.
        p.unit->link().myHID()->Close();
        // "Not connected!" is an error text like any other.
        QVERIFY(!p.unit->link().HIDManager());
        QVERIFY(f.logged(QStringLiteral("_ERR: HIDManager(): USB Read Error: Not connected!")));
        // The test still owns the unit here, so the check is that it left the registry, not that
        // it was freed.
        QVERIFY(!f.host.listed(*p.unit));
    }

    void readsAndHandlesOneReport()
    {
        LinkFixture f;
        Plugged p = started(f);
        p.unit->link().SendGLMsg(0, hex("01"));
        QVERIFY(p.unit->link().PopMsgQueue());
        // The write opens the reply wait and the read closes it again, before the second
        // HIDManager() call finds nothing.
        QVERIFY(p.unit->link().myHID()->inReadWait());
        QVERIFY(p.unit->link().HIDManager());
        QVERIFY(!p.unit->link().myHID()->inReadWait());
        // This line comes from handling the reply, so it shows that the report got past the length
        // and checksum checks.
        QVERIFY(f.logged(QStringLiteral("DBUG: I Am Here")));
        QVERIFY(!p.unit->link().HIDManager());
    }

    // Every bad report is logged and dropped; the unit runs on in its state.
    void badReportsAreDropped_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QStringList>("lines");
        // Patterns over the whole tagged line; the report is the whole 64 bytes that were read.
        QTest::newRow("length 0") << int(Fault::LengthZero)
                                  << QStringList{u"^_ERR: Received bogus message-length of : 0$"_s,
                                                 u"^_ERR: Bad Packet: 0002FB(00){61}$"_s};
        // The good answer is 0302FB; the fault changes only the length byte, here to 41 hex, which
        // is 65 and one more than the 64 bytes read. The three bytes shown and 61 zeros make up
        // those 64.
        QTest::newRow("length 65") << int(Fault::Length65)
                                   << QStringList{u"^_ERR: Received bogus message-length of : 65$"_s,
                                                  u"^_ERR: Bad Packet: 4102FB(00){61}$"_s};
        // Two bytes arrive while the length byte claims 3, so the report is rejected for its
        // length before a checksum could be found.
        QTest::newRow("shorter than its length")
            << int(Fault::ShortReport)
            << QStringList{u"^_ERR: Received bogus message-length of : 3$"_s, u"^_ERR: Bad Packet: 0302$"_s};
        // 03 + 02 is 5, and 256 - 5 gives the expected 251. The received sum is matched loosely,
        // since the test does not fix which wrong value is sent.
        QTest::newRow("bad checksum")
            << int(Fault::BadChecksum)
            << QStringList{u"^_ERR: Bad Packet Received, Bad Checksum \\d+ Should be: 251$"_s,
                           u"^_ERR: Bad Packet: 0302[0-9A-F]{2}(00){61}$"_s};
    }
    void badReportsAreDropped()
    {
        QFETCH(int, fault);
        QFETCH(QStringList, lines);
        LinkFixture f;
        Plugged p = started(f);
        GlintarTest::setUp(*p.unit, CommState::Idle);
        // The fault is tied to request 01, so it spoils the answer to the message queued next.
        p.emulator->injectFault(static_cast<Fault>(fault), 0x01);
        p.unit->link().SendGLMsg(0, hex("01"));
        QVERIFY(p.unit->link().PopMsgQueue());
        // True means that a report was read, not that it was good; a bad one must not look like a
        // read failure, which would remove the unit.
        QVERIFY(p.unit->link().HIDManager());
        for (const QString &line : lines) {
            const QRegularExpression pattern(line);
            bool found = false;
            for (const QString &l : f.log)
                found = found || pattern.match(l).hasMatch();
            QVERIFY2(found, qPrintable(line + QStringLiteral("\n in: ") + f.log.join(QLatin1Char('\n'))));
        }
        // The bad report must not reach the message handling, which would log this line as it does
        // for a good answer.
        QVERIFY(!f.logged(QStringLiteral("DBUG: I Am Here")));
        QCOMPARE(p.unit->stateMachine().commControlState(), CommState::Idle);
        QVERIFY(p.unit->stateMachine().connection().commEnabled);
        QVERIFY(f.host.listed(*p.unit));
    }

    void badChecksumNamesBothSums()
    {
        LinkFixture f;
        Plugged p = started(f);
        GlintarTest::setUp(*p.unit, CommState::AwaitRefresh);
        // Handed straight to the receive path, without a write or the emulator. 04 + 19 + 05 is 22
        // hex, or 34, so the expected sum is 256 - 34 = 222; both sums are logged in decimal, the
        // packet in hex.
        p.unit->link().ReceiveData(hex("04190500"));
        QVERIFY(f.logged(QStringLiteral("_ERR: Bad Packet Received, Bad Checksum 0 Should be: 222")));
        QVERIFY(f.logged(QStringLiteral("_ERR: Bad Packet: 04190500")));
        QCOMPARE(p.unit->stateMachine().commControlState(), CommState::AwaitRefresh);
    }

    // A frame whose fields run past the report: dropped, the waiting state untouched.
    void fieldsPastThePacketAreDropped()
    {
        LinkFixture f;
        Plugged p = started(f);
        GlintarTest::setUp(*p.unit, CommState::AwaitRefresh);
        // 7 is a marker: if the dropped frame changed the wait count in any way, the check at the
        // end would show it.
        GlintarTest::setUp(
            *p.unit, [&](GlintarStateMachine::Connection &connection) { connection.waitCycleCount = 7; });
        // Length and checksum are both right (04 + 19 + 05 + DE is 100 hex), so the frame passes
        // those checks and is rejected only when the value is read past its end.
        p.emulator->sendRawReport(hex("041905DE")); // a value reply cut before its value
        QVERIFY(p.unit->link().HIDManager());
        QVERIFY(f.logged(QStringLiteral("_ERR: Bad Packet: 041905DE")));
        QCOMPARE(p.unit->stateMachine().commControlState(), CommState::AwaitRefresh);
        QCOMPARE(p.unit->stateMachine().connection().waitCycleCount, 7);
        QVERIFY(f.host.listed(*p.unit));
    }

    void nothingIsParsedAfterDeath()
    {
        LinkFixture f;
        Plugged p = started(f);
        // The state waits for just the header that is sent below, so nothing but status 2 can be
        // the reason for refusing it.
        GlintarTest::setUp(*p.unit, CommState::AwaitHeader);
        GlintarTest::setUp(
            *p.unit, [&](GlintarStateMachine::Connection &connection) { connection.glintarStatus = 2; });
        p.unit->link().ReceiveData(p.emulator->headerFrame());
        QVERIFY(f.logged(QStringLiteral("CRIT: Received mesage after death?")));
        QCOMPARE(p.unit->stateMachine().commControlState(), CommState::AwaitHeader);
        // The state alone would not show a header that was partly taken in; the empty model number
        // shows that no field was stored.
        QVERIFY(p.unit->identity().modelNumber.isEmpty());
    }

    void pollingTimer()
    {
        int ticks = 0;
        GLCUSBCommTimer timer(2, [&] { ++ticks; });
        QCOMPARE(timer.period(), 2);
        QCOMPARE(timer.timerType(), Qt::PreciseTimer);
        QVERIFY(timer.isActive());
        // Fires the action directly. No event loop runs in this test, so the timer adds no ticks
        // of its own and the count is exactly 1.
        timer.Event_Action();
        QCOMPARE(ticks, 1);
    }
};

// Creates a core application without a GUI; pollingTimer() needs it, because a Qt timer becomes
// active only with an event dispatcher in its thread.
QTEST_GUILESS_MAIN(TestGlintarLink)
#include "tst_glintar_link.moc"
