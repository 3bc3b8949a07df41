// The reply parser, fed frames through the receive path of a unit in a given state: the next
// state, what is stored and the log line, for every branch and every "unexpected" case; then the
// download replies, the value and string replies with their redraw rules.

#include "device/GLFrame.h"
#include "device/GLProtocol.h"
#include "ipc/ControlBlock.h"
#include "support/StateFixture.h"
#include "support/UnitEmulator.h"
#include "support/UnitSetup.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace StateTest;

namespace {

// A control block with its own checksum: [n][protocol][target][command][args][checksum].
QByteArray controlBlock(int protocol, int target, int command, const QByteArray &args = {})
{
    QByteArray b;
    // The length byte counts the whole block, itself and the checksum included. Fifteen argument
    // bytes give 20, three give 8, and a block without arguments is 5 bytes long.
    b.append(char(args.size() + 5));
    b.append(char(protocol));
    b.append(char(target));
    b.append(char(command));
    b.append(args);
    // The checksum is worked out before it is appended, so it covers the length, protocol, target,
    // command and arguments. A test that alters one of these bytes afterwards must rebuild the
    // block, or it will be turned away for its checksum and not for the byte under test.
    b.append(char(GlintarTest::frameChecksum(b)));
    return b;
}
// Builds a selection report the parser accepts: length 20, protocol 1, target 1, command 2,
// fifteen zero arguments, and the checksum at index 19. Tests that need a bad block start from
// this one and alter a single property, so that the result can be put down to that property.
QByteArray selectionReport()
{
    return controlBlock(1, 1, 2, QByteArray(15, '\0'));
} // 20 bytes

// Reads one piece of unit state as text, which lets a dispatch row name what it checks as
// key=value. Numbers are turned into decimal text and flags into yes or no, so expected values in
// the rows must be written the same way. A new key needs a branch here before a row can use it.
QString field(const Glintar &u, const QString &key)
{
    if (key == QStringLiteral("protocolVersion"))
        return QString::number(u.variant().protocolVersion);
    if (key == QStringLiteral("modelNumber"))
        return u.identity().modelNumber;
    if (key == QStringLiteral("modelName"))
        return u.identity().modelName;
    if (key == QStringLiteral("name"))
        return u.identity().name;
    if (key == QStringLiteral("swVersion"))
        return u.identity().swVersion;
    if (key == QStringLiteral("serialNumber"))
        return u.identity().serialNumber;
    if (key == QStringLiteral("kernelFast"))
        return u.identity().kernelFast;
    if (key == QStringLiteral("menuCount"))
        return QString::number(u.stateMachine().download().menuCount);
    if (key == QStringLiteral("menus"))
        return QString::number(u.GLMenus().size());
    if (key == QStringLiteral("oculet"))
        return u.myOculet() ? QStringLiteral("yes") : QStringLiteral("no");
    if (key == QStringLiteral("bootProgress"))
        return QString::number(u.stateMachine().connection().bootProgress);
    if (key == QStringLiteral("inKernel"))
        return u.variant().inKernel ? QStringLiteral("yes") : QStringLiteral("no");
    // The three module texts are joined with bars to be checked by one key. An untouched identity
    // therefore reads "||", which is what the unexpected module header row expects.
    if (key == QStringLiteral("wrenlet"))
        return u.identity().wrenletSerialNumber + QStringLiteral("|") + u.identity().wrenletSWVersion +
               QStringLiteral("|") + u.identity().wrenletHWVersion;
    if (key == QStringLiteral("controlDefReqNum"))
        return QString::number(u.stateMachine().download().controlDefReqNum);
    if (key == QStringLiteral("waitCycleCount"))
        return QString::number(u.stateMachine().connection().waitCycleCount);
    if (key == QStringLiteral("cachedMenu"))
        return u.stateMachine().download().cachedMenu ? QStringLiteral("yes") : QStringLiteral("no");
    // An unknown key yields a question mark instead of an empty text. A misspelt key therefore
    // fails the comparison even in a row that expects the field to be empty, such as "swVersion=".
    return QStringLiteral("?");
}

} // namespace

// Qt Test runs each private slot as a test and feeds a slot from the one of the same name ending
// in _data. Every test body builds its own fixture and unit, so no state passes from one row to
// the next. The tables write states as numbers that are cast to CommState: 1 is Idle, 21 Refresh,
// 22 AwaitRefresh, 13 AwaitMenuHeader, 14 NextControlDef, 48 AwaitUserChange, 49 SendQueuedChange,
// 50 AwaitQueuedChange, and 52 is the firmware mode. Renumbering that enum changes what these rows
// test.
class TestDeviceParser : public QObject {
    Q_OBJECT

private slots:
    // Each row is one frame in one state. The same frame often appears twice, once in the state
    // that waits for it and once in a state that does not, because the parser's answer depends on
    // both. When a reply type gains a new waiting state, add a row for that state and keep the
    // unexpected one.
    void dispatch_data()
    {
        QTest::addColumn<int>("state");
        // Either empty or "target=" followed by a serial number, which dispatch() gives to the
        // firmware updater as the unit it is looking for.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("next");
        // An empty text means the log is not checked at all, so such a row may still log
        // something. A single "-" is stricter: it demands that the frame leaves the log empty.
        QTest::addColumn<QString>("line");         // tagged log line expected ("" none required)
        QTest::addColumn<QStringList>("fields");   // key=value after the frame
        QTest::addColumn<QStringList>("firmware"); // the updater's calls, in order

        const QStringList none;
        const QByteArray header = makeFrame(0x06, textField("X1") + textField("Model") + textField("Unit A"));
        const QByteArray version =
            makeFrame(0x08, textField("1.0") + textField("3") + textField("SN1") + textField("fs"));
        // The serial is in lower case here and in upper case in the version frame. Together with
        // the two spellings of the target in the rows, this shows that serial numbers are matched
        // without regard to case.
        const QByteArray kernel = makeFrame(0x5B, textField("K9") + textField("H2") + textField("sn1"));
        const QByteArray valueFrame = makeFrame(0x19, QByteArray("\x01", 1) + beShort(5));
        const QByteArray stringFrame = makeFrame(0x1C, QByteArray("\x01", 1) + textField("abc"));
        // The module header has three fixed slots of 16 bytes, at offsets 0, 16 and 32. Filling
        // all 48 bytes with zeros first gives each text its terminator, whatever its length.
        QByteArray moduleHeader(48, '\0');
        moduleHeader.replace(0, 3, "W01");
        moduleHeader.replace(16, 3, "2.1");
        moduleHeader.replace(32, 1, "7");

        // Protocol replies.
        QTest::newRow("presence") << 1 << "" << makeFrame(0x02) << 1 << "DBUG: I Am Here" << none << none;
        QTest::newRow("nack") << 9 << "" << makeFrame(0x03) << 9 << "DBUG: NACK" << none << none;
        // Reply type 0x04 has no meaning of its own; the state tells which request the unit turned
        // down. In the probe (45) it settles that there is no Oculet, in state 3 that no module is
        // connected, and in state 5 that protocol version 1 is to be assumed. All three move
        // start-up on. In Refresh nothing is being probed, so it is logged as an error and the
        // state stays.
        QTest::newRow("unsupported, probe")
            << 45 << "" << makeFrame(0x04) << 8
            << "INFO: Initial screen select query failed, this is not a Oculet" << QStringList{u"oculet=no"_s}
            << none;
        QTest::newRow("unsupported, module header")
            << 3 << "" << makeFrame(0x04) << 4 << "INFO: Wrenlet Header Req Failed, No Wrenlet Connected"
            << none << none;
        QTest::newRow("unsupported, system info")
            << 5 << "" << makeFrame(0x04) << 6 << "INFO: System Info Req Failed, Assume Version 1"
            << QStringList{u"protocolVersion=1"_s} << none;
        QTest::newRow("unsupported, refresh")
            << 21 << "" << makeFrame(0x04) << 21 << "_ERR: Unsupported Message: 4" << none << none;
        QTest::newRow("ignored type") << 21 << "" << makeFrame(0x7F, "\x01\x02") << 21 << "-" << none << none;

        // Identity.
        QTest::newRow("system info") << 5 << "" << makeFrame(0x61, "\x03") << 6 << ""
                                     << QStringList{u"protocolVersion=3"_s} << none;
        // The stored version stays 0 although the frame carries 3, so a system info reply that
        // nobody waits for must not change how later replies are read.
        QTest::newRow("system info, unexpected")
            << 7 << "" << makeFrame(0x61, "\x03") << 7 << "_ERR: GL Unexpected Header Response, current CCS:7"
            << QStringList{u"protocolVersion=0"_s} << none;
        QTest::newRow("header at start-up")
            << 7 << "" << header << 44 << "INFO: GL Header Response: X1 - Model, Unit A"
            << QStringList{u"modelNumber=X1"_s, u"modelName=Model"_s, u"name=Unit A"_s} << none;
        QTest::newRow("header after rename")
            << 29 << "" << header << 21 << "" << QStringList{u"name=Unit A"_s} << none;
        // Unlike an unexpected version reply, an unexpected header is stored all the same; only
        // the state is left alone. The version row below, with its empty swVersion, pins the other
        // behaviour, so the two branches can't be merged without changing one of them.
        QTest::newRow("header, unexpected, still stored")
            << 21 << "" << header << 21 << "_ERR: GL Unexpected Header Response, current CCS:21"
            << QStringList{u"modelNumber=X1"_s, u"name=Unit A"_s} << none;
        QTest::newRow("version, no cache")
            << 9 << "" << version << 10 << "INFO: GL Version Response: 1.0, 3, SN1    FAST?!:fs"
            << QStringList{u"swVersion=1.0"_s, u"serialNumber=SN1"_s, u"kernelFast=fs"_s, u"cachedMenu=no"_s}
            << none;
        // The target "sn1" matches the serial "SN1" in the reply. A match takes priority over the
        // normal download: the state goes to firmware mode (52) instead of 10, and the updater is
        // told that its unit is back.
        QTest::newRow("version, update target")
            << 9 << "target=sn1" << version << 52 << "INFO: This is the droid we're looking for!" << none
            << QStringList{u"TargetReacquired"_s};
        QTest::newRow("version, unexpected")
            << 21 << "" << version << 21 << "_ERR: GL Unexpected Version Response, current CCS:21"
            << QStringList{u"swVersion="_s} << none;
        // The state after this acknowledgement is 28 whatever came before; Refresh stands in for
        // any state here. The header that follows a rename is then taken in state 29 and leads
        // back to Refresh.
        QTest::newRow("rename ack, any state")
            << 21 << "" << makeFrame(0x0A) << 28 << "INFO: New GL Name Accepted" << none << none;

        // Menu description.
        QTest::newRow("menu count") << 11 << "" << makeFrame(0x11, "\x02") << 12
                                    << "INFO: Menu Count Response: 2 Menu(s)"
                                    << QStringList{u"menuCount=2"_s, u"menus=2"_s} << none;
        // The zero byte is built with QByteArray(1, '\0') because a QByteArray made from a plain
        // literal ends at the first zero and would be empty. The frames below that contain zeros
        // pass an explicit length for the same reason.
        QTest::newRow("menu count 0") << 11 << "" << makeFrame(0x11, QByteArray(1, '\0')) << 12 << ""
                                      << QStringList{u"menuCount=0"_s, u"menus=0"_s} << none;
        QTest::newRow("menu count, unexpected")
            << 21 << "" << makeFrame(0x11, "\x02") << 21
            << "_ERR: GL Unexpected Menu Count Response, current CCS:21" << QStringList{u"menus=0"_s} << none;
        // With no menus there is nowhere to store this header, so it is reported as unexpected.
        // Yet the state moves on to 14 with the definition counter at -1, just as after the last
        // header of a normal download. A unit that announced zero menus thus gets through the
        // download instead of waiting in state 13.
        QTest::newRow("menu header with no menu: empty panel")
            << 13 << "" << makeFrame(0x13, QByteArray("\x00\x01\x05", 3) + textField("M")) << 14
            << "_ERR: GL Unexpected Menu Header Response, current CCS:13"
            << QStringList{u"controlDefReqNum=-1"_s} << none;
        QTest::newRow("menu header, unexpected")
            << 21 << "" << makeFrame(0x13, QByteArray("\x00\x00", 2) + textField("M")) << 21
            << "_ERR: GL Unexpected Menu Header Response, current CCS:21" << none << none;
        QTest::newRow("control def, unexpected")
            << 21 << "" << makeFrame(0x15, QByteArray(20, '\0')) << 21
            << "_ERR: GL Unexpected Control Def Response, current CCS:21" << none << none;
        QTest::newRow("value-list item, unexpected")
            << 21 << "" << makeFrame(0x17, QByteArray(2, '\0') + textField("x")) << 21
            << "_ERR: GL Unexpected Val List Response, current CCS:21" << none << none;
        QTest::newRow("value, unexpected")
            << 21 << "" << valueFrame << 21 << "_ERR: Unexpected Control Value Received, current CCS:21"
            << none << none;
        QTest::newRow("string, unexpected")
            << 21 << "" << stringFrame << 21 << "_ERR: GL Unexpected Control String Response, in CCS:21"
            << none << none;

        // Firmware acknowledgements outside and inside firmware mode.
        QTest::newRow("S-record ack outside firmware mode")
            << 21 << "" << makeFrame(0x55, QByteArray(1, '\0')) << 1
            << "_ERR: Unexpected S Record Ack Receivedin CCS:21" << none
            << QStringList{u"SetProgressText "_s};
        // The status byte 0xFF must reach the updater as 255. If it were read through a signed
        // char on the way, the recorded call would say -1.
        QTest::newRow("S-record ack 255") << 52 << "" << makeFrame(0x55, "\xFF") << 52 << "" << none
                                          << QStringList{u"SRecordAckReceived 255"_s};
        QTest::newRow("go-kernel ack outside")
            << 21 << "" << makeFrame(0x57) << 1
            << "_ERR: Unexpected Go Kernel Ack Received (GL now in kernel?!)" << none << none;
        QTest::newRow("go-kernel ack")
            << 52 << "" << makeFrame(0x57) << 52 << "" << none << QStringList{u"GoKernelAckReceived"_s};
        QTest::newRow("reset ack outside") << 10 << "" << makeFrame(0x59) << 1
                                           << "_ERR: Unexpected Reset Ack Received in CCS:10" << none << none;
        QTest::newRow("reset ack") << 52 << "" << makeFrame(0x59) << 52 << "" << none
                                   << QStringList{u"ResetAckReceived"_s};
        QTest::newRow("erase ack outside") << 21 << "" << makeFrame(0x5D) << 1
                                           << "_ERR: Unexpected Erase Ack Received in CCS:21" << none << none;
        QTest::newRow("erase ack") << 52 << "" << makeFrame(0x5D) << 52 << "" << none
                                   << QStringList{u"EraseAckReceived"_s};
        QTest::newRow("kernel header, not the target")
            << 10 << "" << kernel << 1 << "INFO: Kernel Header Response Received - Kernel: K9 HW: H2 SN: sn1"
            << QStringList{u"modelNumber=Kernel"_s, u"modelName=K9"_s, u"name=Glintar in Kernel"_s,
                           u"inKernel=yes"_s}
            << none;
        // The target is given as "SN1" while the frame holds "sn1". The match leads from state 10
        // to firmware mode, whereas the row above, with the same frame and no target, ends in
        // Idle.
        QTest::newRow("kernel header, target in other case")
            << 10 << "target=SN1" << kernel << 52
            << "INFO: GL Header Response: Kernel - K9, Glintar in Kernel" << none
            << QStringList{u"TargetReacquired"_s};
        // In firmware mode the updater is told even though this row sets no target: the serial is
        // not what decides here, the state is.
        QTest::newRow("kernel header in firmware mode")
            << 52 << "" << kernel << 52 << "" << none << QStringList{u"TargetReacquired"_s};
        // An empty serial must not count as a match when no update is under way, or a unit without
        // a serial number would be pulled into firmware mode. The expected empty call list proves
        // that the updater is not told.
        QTest::newRow("kernel header, empty serial, no update")
            << 10 << "" << makeFrame(0x5B, textField("K9") + textField("H2") + textField("")) << 1 << ""
            << none << none;
        QTest::newRow("modal setup") << 21 << "" << makeFrame(0x66) << 21
                                     << "DBUG: Modal Dialog Setup Received" << none << none;
        QTest::newRow("modal response")
            << 21 << "" << makeFrame(0x67) << 21 << "DBUG: Modal Dialog Response Received" << none << none;

        // Control blocks.
        QByteArray badBlock = selectionReport();
        // Index 19 is the checksum, the last of the 20 bytes. Adding one spoils the block's own
        // checksum only; the frame around it is built afterwards and is still valid, so the frame
        // check passes and the block check is the one that fails.
        badBlock[19] = char(badBlock[19] + 1);
        QTest::newRow("block, bad checksum, in probe")
            << 45 << "" << makeFrame(0x41, badBlock) << 1
            << "_ERR: Bad Control Block Data Checksum, entering IDLE" << QStringList{u"oculet=no"_s} << none;
        // Lengths 0 and 1 are too short to hold even a header and a checksum. They must be handled
        // before any position is worked out from the length, since length 0 would put the checksum
        // at index -1.
        QTest::newRow("block of length 0")
            << 48 << "" << makeFrame(0x41, QByteArray(1, '\0')) << 1
            << "_ERR: Bad Control Block Data Checksum, entering IDLE" << none << none;
        QTest::newRow("block of length 1")
            << 45 << "" << makeFrame(0x41, "\x01") << 1
            << "_ERR: Bad Control Block Data Checksum, entering IDLE" << none << none;
        // Protocol 2 and target 2 come with a correct checksum, so these rows get past that check.
        // They lead to 8, as an accepted probe does, but with no Oculet: an answer the unit words
        // differently ends the probe, while a bad checksum ends in Idle.
        QTest::newRow("block, protocol 2")
            << 45 << "" << makeFrame(0x41, controlBlock(2, 1, 2)) << 8
            << "_ERR: GL did not understand CB protocol V1, and cannot be a Oculet!"
            << QStringList{u"oculet=no"_s} << none;
        QTest::newRow("block, target 2")
            << 45 << "" << makeFrame(0x41, controlBlock(1, 2, 2)) << 8
            << "_ERR: GL does not understand CB target Oculet, and cannot be a Oculet."
            << QStringList{u"oculet=no"_s} << none;
        QTest::newRow("block, probe accepted") << 45 << "" << makeFrame(0x41, selectionReport()) << 8
                                               << "INFO: Initial screen select successful, this is a Oculet"
                                               << QStringList{u"oculet=yes"_s} << none;
        // Refresh does not wait for a block, so a valid selection report creates no link and,
        // unlike most unexpected replies, leaves no line in the log.
        QTest::newRow("block in refresh: dropped") << 21 << "" << makeFrame(0x41, selectionReport()) << 21
                                                   << "-" << QStringList{u"oculet=no"_s} << none;
        // State 48 waits for the echo of a user's change. The block returns it to Refresh even
        // without a link, and the wait count falls from the 33 set by dispatch() to 0.
        QTest::newRow("block, change echo without link")
            << 48 << "" << makeFrame(0x41, selectionReport()) << 21 << ""
            << QStringList{u"waitCycleCount=0"_s} << none;

        // Module messages.
        QTest::newRow("module header")
            << 3 << "" << makeModuleFrame(0x41, moduleHeader) << 4
            << "DBUG: Wrenlet Header Received: W01 - 2.1, 7" << QStringList{u"wrenlet=W01|2.1|7"_s} << none;
        QTest::newRow("module header, unexpected")
            << 21 << "" << makeModuleFrame(0x41, moduleHeader) << 1
            << "_ERR: Unexpected Wrenlet Header Received in CCS:21" << QStringList{u"wrenlet=||"_s} << none;
        QTest::newRow("module start-up notice")
            << 21 << "" << makeModuleFrame(0x02) << 21 << "" << QStringList{u"bootProgress=0"_s} << none;
        // Sub-code 0x99 is printed in decimal, hence 153 in the expected line. An unknown sub-code
        // is logged but does not disturb the state.
        QTest::newRow("module unknown sub-code")
            << 21 << "" << makeModuleFrame(0x99) << 21
            << "_ERR: wrenletMessageHandler(): Unknown Wrenlet Command 153" << none << none;
        QTest::newRow("module go-kernel ack outside")
            << 21 << "" << makeModuleFrame(0x11) << 1
            << "_ERR: Unexpected WRENLET_GL_GOKERNEL_ACK Received in CCS:21" << none << none;
        QTest::newRow("module go-kernel ack")
            << 52 << "" << makeModuleFrame(0x11) << 52
            << "INFO: wrenletMessageHandler(): WRENLET_GL_GOKERNEL_ACK Received" << none
            << QStringList{u"GoKernelAckReceived"_s};
        QTest::newRow("module go-boot ack")
            << 52 << "" << makeModuleFrame(0xF1) << 52 << "INFO: wrenletMessageHandler(): WRENLET_GO_BOOT_ACK"
            << none << QStringList{u"GoKBootAckReceived"_s};
        QTest::newRow("module go-boot ack outside")
            << 21 << "" << makeModuleFrame(0xF1) << 1 << "" << none << none;
        QTest::newRow("module reset ack outside")
            << 21 << "" << makeModuleFrame(0xF3) << 1
            << "_ERR: Unexpected Wrenlet Reset Ack Received in CCS:21" << none << none;
        QTest::newRow("module reset ack")
            << 52 << "" << makeModuleFrame(0xF3) << 52 << "" << none << QStringList{u"ResetAckReceived"_s};
    }

    // Puts a bare unit into the row's state, sends the frame through the link, and compares the
    // state, log, fields and updater calls. The frame takes the same receive path as one from a
    // device, so its length and checksum are checked before the parser sees it.
    void dispatch()
    {
        QFETCH(int, state);
        QFETCH(QString, setup);
        QFETCH(QByteArray, frame);
        QFETCH(int, next);
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, firmware);

        StateFixture f;
        auto unit = f.bareUnit();
        // The prefix "target=" is seven characters long, which is why the serial is taken from
        // position 7. The target must be set before the frame arrives, because the parser compares
        // serials while it handles the reply.
        if (setup.startsWith(QStringLiteral("target=")))
            f.firmware.target = setup.mid(7);
        GlintarTest::setUp(*unit, CommState(state));
        // Starting from 33 makes a reset visible. With a count of 0 at the start, a row that
        // expects waitCycleCount=0 would pass even if the parser never touched it.
        GlintarTest::setUp(
            *unit, [&](GlintarStateMachine::Connection &connection) { connection.waitCycleCount = 33; });
        // Lines logged while the unit was being set up would make every "-" row fail and could
        // satisfy a row that expects a line, so the log is emptied right before the frame is sent.
        f.log.clear();

        unit->link().ReceiveData(report(frame));

        QCOMPARE(unit->stateMachine().commControlState(), CommState(next));
        if (line == QStringLiteral("-"))
            QCOMPARE(f.log, QStringList());
        else if (!line.isEmpty())
            QVERIFY2(f.logged(line), qPrintable(f.log.join(QLatin1Char('\n'))));
        for (const QString &kv : fields) {
            // The text is split at the first equals sign, and what follows may be empty:
            // "swVersion=" means the field must still be empty.
            const auto eq = kv.indexOf(QLatin1Char('='));
            QCOMPARE(field(*unit, kv.left(eq)), kv.mid(eq + 1));
        }
        // The whole list is compared, in order. A row that expects no calls therefore also proves
        // that the updater was left alone.
        QCOMPARE(f.firmware.calls, firmware);
    }

    // Going idle writes off any reply still outstanding, so discovery is not held back for good.
    void idleWritesOffTheOutstandingReply()
    {
        StateFixture f;
        auto unit = f.plugIn(GlintarTest::sampleUnit());
        QVERIFY(unit);
        // The request is queued and then written by popping the queue by hand, which leaves the
        // device waiting for a reply that this test never delivers. That wait is the state Idle
        // has to clear.
        unit->link().SendGLMsg(0, QByteArray(1, char(GLProtocol::kPresenceRequest)));
        QVERIFY(unit->link().PopMsgQueue()); // written; its reply is never read
        QVERIFY(unit->link().myHID()->inReadWait());
        GlintarTest::setUp(*unit, CommState::Refresh);
        // An erase acknowledgement during Refresh is unexpected and forces Idle, which makes it a
        // short way to reach Idle through the parser itself. Setting the state directly would not
        // show that the parser's own path ends the wait.
        unit->link().ReceiveData(report(makeFrame(0x5D)));
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Idle);
        QVERIFY(!unit->link().myHID()->inReadWait());
    }

    // A version reply for a unit whose cache file exists turns to the cache, with a ten-step count.
    void versionFindsTheCacheFile()
    {
        StateFixture f;
        QTemporaryDir dir;
        f.host.cache = dir.path();
        // The name is made of the model number from the header reply and the first two texts of
        // the version reply: X1, 1.0 and 3. The file stays empty, since its existence is enough at
        // this step; the state that follows is the one that loads it.
        QFile cache(dir.filePath(QStringLiteral("X1_1.0_3.cached.json")));
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.close();
        auto unit = f.bareUnit();
        // The version reply does not carry the model number. It has to be in the identity
        // beforehand, as it would be after the header reply, or the name looked for would not
        // match the file.
        GlintarTest::setUp(*unit,
                           [&](GlintarIdentity &identity) { identity.modelNumber = QStringLiteral("X1"); });
        GlintarTest::setUp(*unit, CommState::AwaitVersion);
        unit->link().ReceiveData(
            report(makeFrame(0x08, textField("1.0") + textField("3") + textField("") + textField(""))));
        QCOMPARE(unit->stateMachine().commControlState(), CommState::LoadCache);
        QCOMPARE(unit->stateMachine().connection().waitCycleCount, qint64(10));
        QVERIFY(unit->stateMachine().download().cachedMenu);
    }

    // Feeds three menu headers in the order they are requested and follows the request number, the
    // control lists and the control records. The state is set back to AwaitMenuHeader before each
    // one because nothing here sends the next request, which would normally do that.
    void menuHeadersFillTheRequestedMenu()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        GlintarTest::setUp(*unit, CommState::AwaitMenuCount);
        unit->link().ReceiveData(report(makeFrame(0x11, "\x03")));
        QCOMPARE(unit->stateMachine().commControlState(), CommState::RequestMenuHeader);

        // Menu index 0: entries 0, 200, 201 and 7.
        GlintarTest::setUp(*unit, CommState::AwaitMenuHeader);
        // The payload is menu number 0, count 4, the entries 0, 0xC8 (200), 0xC9 (201) and 7, then
        // the name. With the length and type bytes in front, the name starts at frame offset 4 + 4
        // = 8.
        unit->link().ReceiveData(
            report(makeFrame(0x13, QByteArray("\x00\x04\x00\xC8\xC9\x07", 6) + textField("Video"))));
        QVERIFY(f.logged(QStringLiteral("INFO: Menu Header Response: #: 0 Video ControlCount: 4")));
        QCOMPARE(unit->stateMachine().commControlState(), CommState::RequestMenuHeader);
        QCOMPARE(unit->stateMachine().download().menuReqNumber, qint64(1));
        const GLMenu &video = *unit->GLMenus().at(0);
        QCOMPARE(video.menuNumber, quint8(0));
        QCOMPARE(video.controlNumbers, (QList<qint64>{0, 200, 201, 7}));
        QCOMPARE(video.menuName, QStringLiteral("Video"));
        QVERIFY(unit->GLControls()[0] && unit->GLControls()[200] && unit->GLControls()[7]);
        // Entry 201 stays in the menu's list, but no control record is made for it, while 200
        // still gets one. Code that walks controlNumbers must therefore expect numbers that have
        // no record behind them.
        QVERIFY(!unit->GLControls()[201]);
        QCOMPARE(unit->GLControls()[200]->controlNumber, quint8(200));

        // Menu 1 lists control 7 again: its record is replaced. Its name sits at offset 4 + n.
        const GLControlPtr first7 = unit->GLControls()[7];
        GlintarTest::setUp(*unit, CommState::AwaitMenuHeader);
        unit->link().ReceiveData(report(makeFrame(0x13, QByteArray("\x01\x01\x07", 3) + textField("Audio"))));
        QVERIFY(unit->GLControls()[7] != first7);
        QCOMPARE(unit->GLMenus().at(1)->menuName, QStringLiteral("Audio"));

        // The last menu, with no entries: name at offset 4, then the definitions start at -1.
        GlintarTest::setUp(*unit, CommState::AwaitMenuHeader);
        unit->link().ReceiveData(report(makeFrame(0x13, QByteArray("\x02\x00", 2) + textField("Empty"))));
        QCOMPARE(unit->GLMenus().at(2)->menuName, QStringLiteral("Empty"));
        QVERIFY(unit->GLMenus().at(2)->controlNumbers.isEmpty());
        QCOMPARE(unit->stateMachine().commControlState(), CommState::NextControlDef);
        // The counter starts at -1 because NextControlDef advances it before the first request,
        // which lets the search begin with control 0.
        QCOMPARE(unit->stateMachine().download().controlDefReqNum, qint64(-1));
    }

    // A header whose entries run past the report is dropped whole: nothing half stored.
    void truncatedMenuHeaderStoresNothing()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        unit->SetGLMenus({std::make_shared<GLMenu>()});
        GlintarTest::setUp(*unit, [&](GlintarStateMachine::Download &download) { download.menuCount = 1; });
        GlintarTest::setUp(*unit, CommState::AwaitMenuHeader);
        // The count byte claims 255 entries, but 58 bytes follow. The frame is 63 bytes long and
        // has a valid checksum, so it is the count that must be checked against the frame's end,
        // before the first entry is stored. Every byte is 3, so a record for control 3 would
        // betray an early store.
        QByteArray payload("\x00\xFF", 2);
        payload.append(QByteArray(58, '\x03'));
        unit->link().ReceiveData(makeFrame(0x13, payload));
        QCOMPARE(unit->stateMachine().commControlState(), CommState::AwaitMenuHeader);
        QVERIFY(unit->GLMenus().at(0)->controlNumbers.isEmpty());
        QVERIFY(!unit->GLControls()[3]);
        QVERIFY(f.loggedStart(QStringLiteral("_ERR: Bad Packet: ")));
    }

    // A text whose 0x00 is missing from the frame must not run on into the checksum and the
    // report's fill, nor chain the next field from byte 0: the frame is malformed and dropped.
    void unterminatedTextsAreMalformed_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("packet");

        const QByteArray gain = textField("Gain") + beShort(-5) + beShort(5) + beShort(0) + "\x02\x00\x00";
        // The zeros at 10 and 20 end the first slot (0 to 15) and the second (16 to 31). The third
        // slot, 32 to 47, is filled with letters to its end, so its text would run on into the
        // frame's checksum.
        QByteArray moduleSlots(48, 'w');
        moduleSlots[10] = '\0';
        moduleSlots[20] = '\0';
        // The full-report forms of the faults seen from a unit: 64 bytes, no 0x00 in the payload.
        QTest::newRow("header, one long text") << 7 << makeFrame(0x06, QByteArray(61, 'M'));
        QTest::newRow("control def, long name")
            << 16 << makeFrame(0x15, QByteArray(2, '\0') + QByteArray(59, 'N'));
        QTest::newRow("version, fourth text")
            << 9
            << makeFrame(0x08, textField("1.0") + textField("3") + textField("SN") + QByteArray(30, 'F'));
        QTest::newRow("kernel header, serial")
            << 1 << makeFrame(0x5B, textField("K1") + textField("H1") + QByteArray(40, 'S'));
        // Short frames whose last text would end only in the zeros that fill the report.
        QTest::newRow("header, into the fill")
            << 7 << report(makeFrame(0x06, textField("X1") + textField("Model") + "Unit"));
        QTest::newRow("control def, unit name into the fill")
            << 16 << report(makeFrame(0x15, QByteArray(2, '\0') + gain + "dB"));
        QTest::newRow("menu header, name")
            << 13 << report(makeFrame(0x13, QByteArray("\x00\x01\x05", 3) + "Video"));
        QTest::newRow("value-list item") << 18 << report(makeFrame(0x17, QByteArray(2, '\0') + "Item"));
        QTest::newRow("string reply") << 21 << report(makeFrame(0x1C, QByteArray("\x01", 1) + "Text"));
        QTest::newRow("module header, last slot") << 3 << report(makeModuleFrame(0x41, moduleSlots));
    }
    // Fills the fields a reply could write with known values, sends the malformed frame, and
    // requires that nothing changed: not the stored texts, the state or the wait count. A parser
    // that stores the first texts of a frame before it finds the last one unterminated fails here.
    void unterminatedTextsAreMalformed()
    {
        QFETCH(int, state);
        QFETCH(QByteArray, packet);
        StateFixture f;
        auto unit = f.bareUnit();
        unit->SetGLMenus({std::make_shared<GLMenu>()});
        GlintarTest::setUp(*unit, [&](GlintarStateMachine::Download &download) {
            download.menuCount = 1;
            download.menuReqNumber = 0;
        });
        // One record is registered under both 0 and 1, because the definition and item rows name
        // control 0 and the string row names control 1. The snapshot can then watch a single
        // record for all of them.
        auto c = std::make_shared<GLControl>();
        c->controlValueListCount = 1;
        c->controlValueList.resize(1);
        c->controlString = QStringLiteral("old");
        unit->SetGLControl(0, c);
        unit->SetGLControl(1, c);
        // The awaited control and item are both 0, matching the numbers in the frames. Otherwise a
        // frame could be dropped as a late reply, and the row would not reach the check for the
        // missing terminator.
        GlintarTest::setUp(*unit, [&](GlintarStateMachine::Download &download) {
            download.controlDefReqNum = 0;
            download.controlValListItemReqNum = 0;
        });
        GlintarTest::setUp(*unit, [](GlintarIdentity &identity) {
            for (QString *text :
                 {&identity.modelNumber, &identity.modelName, &identity.name, &identity.swVersion})
                *text = QStringLiteral("old");
        });
        GlintarTest::setUp(*unit, CommState(state));
        GlintarTest::setUp(
            *unit, [&](GlintarStateMachine::Connection &connection) { connection.waitCycleCount = 7; });
        // The lambda captures by reference and reads the unit anew at each call, so the same code
        // gives the values before and after. A field that a reply can write should be added here,
        // or a partial store of it goes unnoticed.
        const auto snapshot = [&] {
            return QStringList{unit->identity().modelNumber,
                               unit->identity().modelName,
                               unit->identity().name,
                               unit->identity().swVersion,
                               unit->identity().kernelFast,
                               unit->identity().serialNumber,
                               unit->identity().wrenletHWVersion,
                               c->controlName,
                               c->controlUnitName,
                               c->controlString,
                               c->controlValueList.value(0),
                               unit->GLMenus().at(0)->menuName,
                               QString::number(unit->GLMenus().at(0)->controlCount),
                               unit->variant().inKernel ? u"kernel"_s : u"-"_s};
        };
        const QStringList before = snapshot();

        unit->link().ReceiveData(packet);

        QCOMPARE(snapshot(), before);
        QCOMPARE(unit->stateMachine().commControlState(), CommState(state));
        // The count is kept, so a malformed frame does not pass for the awaited reply and the
        // time-out goes on from where it was.
        QCOMPARE(unit->stateMachine().connection().waitCycleCount, qint64(7));
        QVERIFY(f.logged(QStringLiteral("_ERR: Bad Packet: ") + GLFrame::hexString(packet)));
    }

    // The code byte decides whether the user may change a control and whether its content is a
    // number or a text. A number (type 0) goes on to state 19, where the value is asked for; a
    // text (type 1) goes to 26 to ask for its string first.
    void controlDefinitions_data()
    {
        QTest::addColumn<int>("pui");
        QTest::addColumn<bool>("modifiable");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("next");
        QTest::newRow("slider") << 2 << true << 0 << 19;
        QTest::newRow("read-only text box") << 1 << false << 0 << 19;
        QTest::newRow("colour lamp") << 17 << false << 0 << 19;
        QTest::newRow("text editor") << 10 << true << 1 << 26;
        QTest::newRow("text indicator") << 19 << true << 1 << 26;
    }
    void controlDefinitions()
    {
        QFETCH(int, pui);
        QFETCH(bool, modifiable);
        QFETCH(int, type);
        QFETCH(int, next);
        StateFixture f;
        auto unit = f.bareUnit();
        // The record must exist before the definition arrives: menu headers create the records,
        // and a definition fills one in.
        unit->SetGLControl(9, std::make_shared<GLControl>());
        GlintarTest::setUp(*unit,
                           [&](GlintarStateMachine::Download &download) { download.controlDefReqNum = 9; });
        GlintarTest::setUp(*unit, CommState::AwaitControlDef);
        // Bytes 2 and 3 unused, then name, min, max, default, code, unused, decimals, unit, count.
        const QByteArray payload = QByteArray("\x09\x63", 2) + textField("Gain") + beShort(-300) +
                                   beShort(300) + beShort(-2) + QByteArray(1, char(pui)) +
                                   QByteArray("\x09\x02", 2) + textField("dB") + QByteArray("\x03", 1);
        unit->link().ReceiveData(report(makeFrame(0x15, payload)));
        const GLControl &c = *unit->GLControls()[9];
        QCOMPARE(c.controlName, QStringLiteral("Gain"));
        QCOMPARE(c.controlValueMin, qint16(-300));
        QCOMPARE(c.controlValueMax, qint16(300));
        QCOMPARE(c.controlValueDefault, qint16(-2));
        QCOMPARE(c.controlPUI, quint8(pui));
        QCOMPARE(c.controlModifiable, modifiable);
        QCOMPARE(c.controlDecimalPlaces, quint8(2));
        QCOMPARE(c.controlUnitName, QStringLiteral("dB"));
        QCOMPARE(c.controlValueListCount, quint8(3));
        // The list is sized to its count of 3 while the definition is stored, so the items that
        // follow can be written by index.
        QCOMPARE(c.controlValueList.size(), 3);
        QCOMPARE(c.controlType, qint64(type));
        QCOMPARE(unit->stateMachine().commControlState(), CommState(next));
        QVERIFY(f.logged(QStringLiteral("INFO: Control Def Received")));
    }

    // Sends items 0, 1 and 2 of control 4. The test never moves the requested item number itself,
    // and an item with another number would be dropped as late, so the parser has to advance it
    // after each item. The third item completes the list of three and leads to the next control
    // definition.
    void valueListItemsLandInArrivalOrder()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        auto c = std::make_shared<GLControl>();
        c->controlValueListCount = 3;
        c->controlValueList.resize(3);
        unit->SetGLControl(4, c);
        GlintarTest::setUp(*unit, [&](GlintarStateMachine::Download &download) {
            download.controlDefReqNum = 4;
            download.controlValListItemReqNum = 0;
        });
        QList<CommState> states;
        char index = 0;
        for (const char *item : {"Low", "Mid", "High"}) {
            // Nothing sends the next request in this test, so the waiting state is restored by
            // hand before each item.
            GlintarTest::setUp(*unit, CommState::AwaitValueListItem);
            unit->link().ReceiveData(
                report(makeFrame(0x17, QByteArray(1, '\x04') + QByteArray(1, index++) + textField(item))));
            states << unit->stateMachine().commControlState();
        }
        QCOMPARE(states, (QList<CommState>{CommState::RequestValueListItem, CommState::RequestValueListItem,
                                           CommState::NextControlDef}));
        QCOMPARE(c->controlValueList, (QStringList{u"Low"_s, u"Mid"_s, u"High"_s}));
    }

    // A download reply whose numbers name another request than the one in flight (it came after
    // its time-out, or answers a request that went out twice) stores nothing and leaves the wait
    // running: menu 1, control 4 and its item 1 are awaited.
    void staleDownloadRepliesAreDropped_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("line");
        const QByteArray def = textField("Gain") + beShort(0) + beShort(9) + beShort(0) +
                               QByteArray("\x02\x00\x00", 3) + textField("") + QByteArray(1, '\0');
        // Each row gets one number wrong. Items have two: item 0 of control 4 has the right
        // control and the wrong item, item 1 of control 5 the reverse, so a check of only one of
        // the numbers fails a row. The late text of control 3 is caught as well, but by another
        // branch with its own log line.
        QTest::newRow("header of menu 0")
            << 13 << makeFrame(0x13, QByteArray("\x00\x01\x05", 3) + textField("M"))
            << "WARN: Late reply dropped: menu header 0, current CCS:13";
        QTest::newRow("definition of control 3")
            << 16 << makeFrame(0x15, QByteArray("\x03\x00", 2) + def)
            << "WARN: Late reply dropped: definition of control 3, current CCS:16";
        QTest::newRow("item 0 of control 4")
            << 18 << makeFrame(0x17, QByteArray("\x04\x00", 2) + textField("x"))
            << "WARN: Late reply dropped: item 0 of control 4, current CCS:18";
        QTest::newRow("item 1 of control 5")
            << 18 << makeFrame(0x17, QByteArray("\x05\x01", 2) + textField("x"))
            << "WARN: Late reply dropped: item 1 of control 5, current CCS:18";
        QTest::newRow("text of control 3") << 27 << makeFrame(0x1C, QByteArray("\x03", 1) + textField("x"))
                                           << "_ERR: Received wrong Control String on initial request.";
    }
    // Sets up a download in progress with exactly one awaited number of each kind, then sends a
    // well-formed reply with another number. Since the frame itself is valid, nothing but the
    // number comparison can keep it out.
    void staleDownloadRepliesAreDropped()
    {
        QFETCH(int, state);
        QFETCH(QByteArray, frame);
        QFETCH(QString, line);
        StateFixture f;
        auto unit = f.bareUnit();
        unit->SetGLMenus({std::make_shared<GLMenu>(), std::make_shared<GLMenu>()});
        // Controls 3, 4 and 5 all exist with room for three items. A late reply thus has a real
        // record to land in, and can't be stopped merely because its control is missing.
        for (const int n : {3, 4, 5}) {
            auto c = std::make_shared<GLControl>();
            c->controlNumber = quint8(n);
            c->controlValueListCount = 3;
            c->controlValueList.resize(3);
            unit->SetGLControl(n, c);
        }
        GlintarTest::setUp(*unit, [&](GlintarStateMachine::Download &download) {
            download.menuCount = 2;
            download.menuReqNumber = 1;
            download.controlDefReqNum = 4;
            download.controlValListItemReqNum = 1;
        });
        GlintarTest::setUp(*unit, [&](GlintarStateMachine::Connection &c) { c.waitCycleCount = 7; });
        GlintarTest::setUp(*unit, CommState(state));
        unit->link().ReceiveData(report(frame));
        QCOMPARE(unit->stateMachine().commControlState(), CommState(state));
        // If a late reply reset the count, a series of them could keep the wait from ever timing
        // out.
        QCOMPARE(unit->stateMachine().connection().waitCycleCount, qint64(7));
        QVERIFY2(f.logged(line), qPrintable(f.log.join(QLatin1Char('\n'))));
        QVERIFY(unit->GLMenus().at(1)->controlNumbers.isEmpty());
        QVERIFY(unit->GLControls()[4]->controlName.isEmpty());
        QCOMPARE(unit->GLControls()[4]->controlValueList, QStringList(3, QString()));
        QVERIFY(unit->GLControls()[4]->controlString.isEmpty());
    }

    // The value reply: what is stored in each state, when widgets redraw, where the state goes.
    void valueReplies_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("payload"); // after the type byte
        QTest::addColumn<QString>("setup");      // queue, oculet, disabled, list, other
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("display");
        QTest::addColumn<int>("redraws");

        // The control number and a 16-bit value make a frame of 6 bytes with the length, type and
        // checksum. An optional status byte makes it 7; without one the control counts as enabled.
        const QByteArray v5 = QByteArray("\x03", 1) + beShort(5);
        QTest::newRow("initial, 6 bytes") << 20 << v5 << "" << 14 << 5 << true << 0 << 0;
        // The status byte has two effects in the initial reply: it is stored as the display value,
        // and 1 disables the control. Status 2 therefore leaves the control enabled with display
        // 2. During refresh the display value is left alone, as the status 1 row in state 22
        // shows.
        QTest::newRow("initial, status 2") << 20 << v5 + "\x02"
                                           << "" << 14 << 5 << true << 2 << 0;
        QTest::newRow("initial, status 1") << 20 << v5 + "\x01"
                                           << "" << 14 << 5 << false << 1 << 0;
        QTest::newRow("initial with a value list") << 20 << v5 << "list" << 17 << 5 << true << 0 << 0;
        // Control 3 answers while control 4 is awaited. The value keeps its 7 and the state stays
        // at 20, so the right reply can still arrive.
        QTest::newRow("initial, other control: nothing stored, still waiting")
            << 20 << v5 << "other" << 20 << 7 << true << 0 << 0;
        // The bytes 0x80 0x00, high byte first, are the lowest signed 16-bit value. Reading them
        // as unsigned would give 32768.
        QTest::newRow("initial -32768")
            << 20 << QByteArray("\x03\x80\x00", 3) << "" << 14 << -32768 << true << 0 << 0;
        // A refresh redraws when the value or the enabled flag differs from what is stored, and
        // then once per reply. The initial replies above change the value from 7 to 5 without a
        // redraw.
        QTest::newRow("refresh, changed") << 22 << v5 << "" << 21 << 5 << true << 0 << 1;
        QTest::newRow("refresh, unchanged")
            << 22 << QByteArray("\x03", 1) + beShort(7) << "" << 21 << 7 << true << 0 << 0;
        QTest::newRow("refresh, status 1 disables") << 22 << QByteArray("\x03", 1) + beShort(7) + "\x01"
                                                    << "" << 21 << 7 << false << 0 << 1;
        QTest::newRow("refresh, 6 bytes re-enables")
            << 22 << QByteArray("\x03", 1) + beShort(7) << "disabled" << 21 << 7 << true << 0 << 1;
        // After a refresh reply a queued change comes first (47), then the link (23), then plain
        // Refresh (21). The rows give the queue and the link together where the order between them
        // matters.
        QTest::newRow("refresh, change queued") << 22 << v5 << "queue oculet" << 47 << 5 << true << 0 << 1;
        QTest::newRow("refresh, link") << 22 << v5 << "oculet" << 23 << 5 << true << 0 << 1;
        // The echo of a user's change in state 48 does not look at the queue: with a change queued
        // it goes to Refresh, and with a link as well it goes to 23. The settings echo in state 50
        // differs, sending the next queued change (49) before it turns to the link.
        QTest::newRow("change echo, queue ignored") << 48 << v5 << "queue" << 21 << 5 << true << 0 << 1;
        QTest::newRow("change echo, link") << 48 << v5 << "queue oculet" << 23 << 5 << true << 0 << 1;
        QTest::newRow("settings echo, more queued")
            << 50 << v5 << "queue oculet" << 49 << 5 << true << 0 << 1;
        QTest::newRow("settings echo, last, link") << 50 << v5 << "oculet" << 23 << 5 << true << 0 << 1;
        QTest::newRow("settings echo, last") << 50 << v5 << "" << 21 << 5 << true << 0 << 1;
    }
    void valueReplies()
    {
        QFETCH(int, state);
        QFETCH(QByteArray, payload);
        QFETCH(QString, setup);
        QFETCH(int, next);
        QFETCH(int, value);
        QFETCH(bool, enabled);
        QFETCH(int, display);
        QFETCH(int, redraws);

        StateFixture f;
        auto unit = f.bareUnit();
        auto c = std::make_shared<GLControl>();
        c->controlNumber = 3;
        c->controlValueCurrent = 7;
        // The setup column is a list of words looked up with contains(), so the order of the words
        // does not matter, but no word may be part of another.
        c->controlEnabled = !setup.contains(QStringLiteral("disabled"));
        if (setup.contains(QStringLiteral("list")))
            c->controlValueListCount = 2;
        CountingView view;
        c->controlInstances.append(GLControlContainerRef(&view));
        unit->SetGLControl(3, c);
        GlintarTest::setUp(*unit, [&](GlintarStateMachine::Download &download) {
            // With "other" the download waits for control 4, while the frame still names control
            // 3.
            download.controlDefReqNum = setup.contains(QStringLiteral("other")) ? 4 : 3;
        });
        if (setup.contains(QStringLiteral("other")))
            unit->SetGLControl(4, std::make_shared<GLControl>());
        // SetControl() puts a change for control 3 in the queue. The control has to be registered
        // first, and the state is set afterwards so that it is the row's own when the reply
        // arrives.
        if (setup.contains(QStringLiteral("queue")))
            unit->SetControl(3, 1, QVariant(), 0);
        if (setup.contains(QStringLiteral("oculet")))
            unit->setMyOculet(std::make_shared<Oculet>());
        GlintarTest::setUp(*unit, CommState(state));
        GlintarTest::setUp(
            *unit, [&](GlintarStateMachine::Connection &connection) { connection.waitCycleCount = 9; });

        unit->link().ReceiveData(report(makeFrame(0x19, payload)));

        QCOMPARE(unit->stateMachine().commControlState(), CommState(next));
        QCOMPARE(c->controlValueCurrent, qint16(value));
        QCOMPARE(c->controlEnabled, enabled);
        QCOMPARE(c->controlDisplay, qint64(display));
        QCOMPARE(view.updates, redraws);
        QVERIFY(!c->dirty); // every reply for the control clears it
        // The download keeps its wait count; every other handled reply starts afresh.
        QCOMPARE(unit->stateMachine().connection().waitCycleCount, qint64(state == 20 ? 9 : 0));
        if (setup.contains(QStringLiteral("other")))
            QVERIFY(f.logged(QStringLiteral("_ERR: Received bogus Control Value on initial request.")));
        if (state == 22)
            QVERIFY(f.logged(QStringLiteral("DBUG: Refreshed Value for Control: 3")));
    }

    // Text replies follow the rules of the value replies with two additions: the byte after the
    // text is a display value that is read from protocol version 3 on, and texts are compared
    // without regard to case.
    void stringReplies_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("next");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("display");
        QTest::addColumn<int>("redraws");

        // The control starts with the text "Old" and display 0.
        const QByteArray newText = QByteArray("\x02", 1) + textField("New") + "\x01";
        // The same bytes are sent under both versions. Protocol 2 leaves the display at 0 although
        // a 1 follows the text; protocol 3 stores it. After the text, state 19 asks for the
        // control's value.
        QTest::newRow("initial, protocol 2: no display byte") << 27 << 2 << newText << 19 << "New" << 0 << 0;
        QTest::newRow("initial, protocol 3") << 27 << 3 << newText << 19 << "New" << 1 << 0;
        QTest::newRow("refresh, changed") << 22 << 3 << newText << 21 << "New" << 1 << 1;
        QTest::newRow("refresh, empty text replaces")
            << 22 << 2 << QByteArray("\x02\x00", 2) << 21 << "" << 0 << 1;
        // "OLD" against the stored "Old" counts as unchanged, so the stored spelling is kept and
        // nothing is redrawn.
        QTest::newRow("refresh, case only: unchanged")
            << 22 << 2 << QByteArray("\x02", 1) + textField("OLD") << 21 << "Old" << 0 << 0;
        // In a refresh a new display value is enough for a store and a redraw. In the echo row
        // below the same payload has no effect, because there the display value is taken over only
        // together with a changed text.
        QTest::newRow("refresh, display only")
            << 22 << 3 << QByteArray("\x02", 1) + textField("Old") + "\x02" << 21 << "Old" << 2 << 1;
        QTest::newRow("echo, display only: not applied")
            << 48 << 3 << QByteArray("\x02", 1) + textField("Old") + "\x02" << 21 << "Old" << 0 << 0;
        QTest::newRow("echo, changed") << 48 << 3 << newText << 21 << "New" << 1 << 1;
        QTest::newRow("settings echo") << 50 << 3 << newText << 21 << "New" << 1 << 1;
        // State 20 waits for a value, not a text, so nothing is stored. The control is still
        // marked clean, as the body checks for every row.
        QTest::newRow("unexpected") << 20 << 3 << newText << 20 << "Old" << 0 << 0;
    }
    void stringReplies()
    {
        QFETCH(int, state);
        QFETCH(int, protocol);
        QFETCH(QByteArray, payload);
        QFETCH(int, next);
        QFETCH(QString, text);
        QFETCH(int, display);
        QFETCH(int, redraws);

        StateFixture f;
        auto unit = f.bareUnit();
        // The version must be in place before the frame arrives, since it decides whether the byte
        // after the text is read.
        GlintarTest::setUp(*unit,
                           [&](GlintarVariant &variant) { variant.protocolVersion = quint8(protocol); });
        auto c = std::make_shared<GLControl>();
        c->controlNumber = 2;
        c->controlString = QStringLiteral("Old");
        CountingView view;
        c->controlInstances.append(GLControlContainerRef(&view));
        unit->SetGLControl(2, c);
        GlintarTest::setUp(*unit,
                           [&](GlintarStateMachine::Download &download) { download.controlDefReqNum = 2; });
        GlintarTest::setUp(*unit, CommState(state));

        unit->link().ReceiveData(report(makeFrame(0x1C, payload)));

        QCOMPARE(unit->stateMachine().commControlState(), CommState(next));
        QCOMPARE(c->controlString, text);
        QCOMPARE(c->controlDisplay, qint64(display));
        QCOMPARE(view.updates, redraws);
        QVERIFY(!c->dirty);
    }

    // The settings echo of a text moves on like the value echo while changes remain.
    void settingsTextEchoSendsTheNextChange()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        unit->SetGLControl(2, std::make_shared<GLControl>());
        // The value is left as an empty QVariant and the text is given, which queues a text
        // change. As long as it is queued, the echo has to lead to SendQueuedChange and not back
        // to Refresh.
        unit->SetControl(2, QVariant(), QStringLiteral("next"), 0);
        GlintarTest::setUp(*unit, CommState::AwaitQueuedChange);
        unit->link().ReceiveData(report(makeFrame(0x1C, QByteArray("\x02", 1) + textField("x"))));
        QCOMPARE(unit->stateMachine().commControlState(), CommState::SendQueuedChange);
        QVERIFY(f.logged(QStringLiteral("DBUG: Changed Value for Control: 2")));
    }

    // A reply for a control the unit does not have touches nothing, yet moves the state on; a
    // reply for an existing control lets the selected menu update when the pages are visible.
    void replyAndTheSelectedMenu()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        auto panel = std::make_shared<PanelView>();
        unit->setMenuContainer(panel);
        auto menu = std::make_shared<GLMenu>();
        auto c = std::make_shared<GLControl>();
        unit->SetGLControl(1, c);
        // The menu has this one control, so it can become clean as soon as the control is clean.
        // With a second, dirty control the last check would not hold.
        menu->controls = {c};
        menu->controlNumbers = {1};
        unit->SetGLMenus({menu});

        GlintarTest::setUp(*unit, CommState::AwaitRefresh);
        // Control 9 has no record here. The awaited reply has nevertheless come, so the state
        // returns to Refresh; staying in AwaitRefresh would hold up the cycle until a time-out.
        unit->link().ReceiveData(report(makeFrame(0x19, QByteArray("\x09", 1) + beShort(1))));
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Refresh);
        QVERIFY(menu->dirty);

        // Pages hidden: the control is clean, the menu is not asked.
        GlintarTest::setUp(*unit, CommState::AwaitRefresh);
        unit->link().ReceiveData(report(makeFrame(0x19, QByteArray("\x01", 1) + beShort(1))));
        QVERIFY(!c->dirty);
        QVERIFY(menu->dirty);

        // Pages visible: even a reply in an unexpected state lets the clean menu come into view.
        panel->tabsVisible = true;
        GlintarTest::setUp(*unit, CommState::Refresh);
        unit->link().ReceiveData(report(makeFrame(0x19, QByteArray("\x01", 1) + beShort(1))));
        QVERIFY(f.logged(QStringLiteral("_ERR: Unexpected Control Value Received, current CCS:21")));
        QVERIFY(!menu->dirty);
    }

    // The control block of an accepted probe reaches the new link; a block that is none of the
    // table (a short selection report, another protocol) is never handed on, with one line for a
    // run of them.
    void controlBlocksReachTheLink()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        GlintarTest::setUp(*unit, CommState::AwaitInitialSelection);
        unit->link().ReceiveData(report(makeFrame(0x41, selectionReport())));
        QCOMPARE(f.companion.oculets.size(), 1);
        // The link is created while this very block is being handled, so the block has to be
        // handed over after the creation. The link would otherwise miss the first selection.
        QCOMPARE(f.companion.oculets.at(0)->blocks, QList<QByteArray>{selectionReport()});

        GlintarTest::setUp(*unit, CommState::AwaitSelection);
        // Eight bytes in all, with a correct checksum and the right protocol, target and command.
        // The argument count alone, 3 instead of 15, keeps it from the link. The state still goes
        // on to Refresh, because an answer did arrive.
        const QByteArray shortReport = controlBlock(1, 1, 2, QByteArray(3, '\x01'));
        unit->link().ReceiveData(report(makeFrame(0x41, shortReport)));
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Refresh);
        QCOMPARE(f.companion.oculets.at(0)->blocks.size(), 1);
        const QString dropped =
            u"_ERR: Control block outside the table dropped (and any that follow until a good one): "_s;
        QVERIFY(f.logged(dropped + QString::fromLatin1(shortReport.toHex())));

        // Protocol 7 after first contact, a whole 20-byte report otherwise: not handed on, and
        // no second line in the run.
        QByteArray otherProtocol = selectionReport().chopped(1);
        otherProtocol[1] = char(7);
        otherProtocol = ControlBlock::build(otherProtocol.mid(1));
        GlintarTest::setUp(*unit, CommState::AwaitSelection);
        unit->link().ReceiveData(report(makeFrame(0x41, otherProtocol)));
        QCOMPARE(f.companion.oculets.at(0)->blocks.size(), 1);
        // Filtering by the line's fixed beginning counts the drop messages whatever bytes they
        // quote. One message for two dropped blocks shows that the second was kept out of the log.
        QCOMPARE(f.log.filter(dropped).size(), 1);

        GlintarTest::setUp(*unit, CommState::AwaitUserChange);
        GlintarTest::setUp(
            *unit, [&](GlintarStateMachine::Connection &connection) { connection.waitCycleCount = 12; });
        unit->link().ReceiveData(report(makeFrame(0x41, selectionReport())));
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Refresh);
        QCOMPARE(unit->stateMachine().connection().waitCycleCount, qint64(0));
        // One block from the probe and this one: the two dropped in between never reached the
        // link.
        QCOMPARE(f.companion.oculets.at(0)->blocks.size(), 2);

        // A good block ended the run: the next bad one is told again.
        GlintarTest::setUp(*unit, CommState::AwaitSelection);
        unit->link().ReceiveData(report(makeFrame(0x41, otherProtocol)));
        QCOMPARE(f.log.filter(dropped).size(), 2);
        QCOMPARE(f.companion.oculets.at(0)->blocks.size(), 2);
    }

    // A block whose length byte reaches past the report is tested with zeros in place of the
    // missing bytes (so its checksum byte reads 0) and nothing outside the report is read.
    void blockPastTheReportReadsZeros()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        GlintarTest::setUp(*unit, CommState::AwaitInitialSelection);
        QByteArray block = selectionReport();
        // The block starts at offset 2 of a 64-byte report, so a length of 200 puts its checksum
        // far beyond the end. The frame is built after this change and is valid itself; the bounds
        // check has to be made for the block separately.
        block[0] = char(200);
        unit->link().ReceiveData(report(makeFrame(0x41, block)));
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Idle);
        QVERIFY(f.logged(QStringLiteral("_ERR: Bad Control Block Data Checksum, entering IDLE")));
        QVERIFY(!unit->myOculet());
    }

    // Console output has two destinations. Without a window it is written to the log as hex; once
    // a window is set, the window receives the whole report, the fill included. Neither way
    // touches the state, since console output may arrive at any time between replies.
    void consoleOutputGoesToItsWindow()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        GlintarTest::setUp(*unit, CommState::Refresh);
        const QByteArray out = report(makeFrame(0x62, "OK"));
        unit->link().ReceiveData(out);
        // The hex reads as length 5, type 0x62 and the letters O and K. Only the start is
        // compared, because the checksum and the fill follow.
        QVERIFY(f.loggedStart(QStringLiteral("DBUG: rcv console: 05624F4B")));
        auto console = std::make_shared<Console>();
        unit->setMyConsoleWindow(console);
        unit->link().ReceiveData(out);
        QCOMPARE(console->packets, QList<QByteArray>{out});
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Refresh);
    }
};

QTEST_GUILESS_MAIN(TestDeviceParser)
#include "tst_device_parser.moc"
