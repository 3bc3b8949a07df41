// User changes and the other requests (the message bodies they queue, the text limits, reset to
// defaults, rename, the selection request), and the firmware hand-over operations.

#include "device/GLProtocol.h"
#include "support/StateFixture.h"
#include "support/UnitSetup.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace StateTest;

class TestDeviceRequests : public QObject {
    Q_OBJECT

private slots:
    // The value travels as a signed 16-bit number, high byte first: 300 is 0x012C, giving 01 2C,
    // and -256 is 0xFF00, giving FF 00. The rows cover both signs and the edges where only one of
    // the two bytes is filled.
    void setValueBodies_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QByteArray>("head"); // bytes 2..4: value high, value low, flag
        QTest::newRow("300") << QVariant(300) << QVariant() << 0 << QByteArray::fromHex("012C00");
        QTest::newRow("-1") << QVariant(-1) << QVariant() << 0 << QByteArray::fromHex("FFFF00");
        QTest::newRow("-256") << QVariant(-256) << QVariant() << 0 << QByteArray::fromHex("FF0000");
        QTest::newRow("255, flag 3") << QVariant(255) << QVariant() << 3 << QByteArray::fromHex("00FF03");
        // A value of 0 is still a valid QVariant, so it must be sent as a number. A test for zero
        // instead of validity would wrongly send the text "x".
        QTest::newRow("value wins over text")
            << QVariant(0) << QVariant(QStringLiteral("x")) << 0 << QByteArray::fromHex("000000");
    }
    // Control 7 with value 300 and flag 0 must give 1A 07 01 2C 00, followed by 35 zero bytes to
    // reach the fixed 40.
    void setValueBodies()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, text);
        QFETCH(int, flag);
        QFETCH(QByteArray, head);
        StateFixture f;
        auto unit = f.bareUnit();
        unit->SetControl(7, value, text, flag);
        QCOMPARE(unit->link().userSetControlQueue().size(), 1);
        const QByteArray body = unit->link().userSetControlQueue().first();
        QCOMPARE(body.size(), 40);
        QCOMPARE(body.left(5), QByteArray::fromHex("1A07") + head);
        // The tail is compared too, so bytes of an unused text can't leak into the padding.
        QCOMPARE(body.mid(5), QByteArray(35, '\0'));
    }

    // Two of the 40 bytes hold the message type and control number, and one stays zero to end the
    // text, which leaves 37 for UTF-8. The limit counts bytes, not characters.
    void setStringBodies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("cut");
        // A QVariant holding an empty string is still valid, so it queues a message of type 1D
        // with 38 zero bytes. Only an invalid QVariant counts as no text.
        QTest::newRow("empty") << QString() << QByteArray() << false;
        QTest::newRow("37 bytes fill the room")
            << QString(37, QLatin1Char('a')) << QByteArray(37, 'a') << false;
        QTest::newRow("40 bytes are cut to 37")
            << QString(40, QLatin1Char('b')) << QByteArray(37, 'b') << true;
        // 18 two-byte characters and one more: the 19th would end at byte 38.
        QTest::newRow("no character is split")
            << QString(19, QChar(0xE9)) << QString(18, QChar(0xE9)).toUtf8() << true;
    }
    void setStringBodies()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, sent);
        QFETCH(bool, cut);
        StateFixture f;
        auto unit = f.bareUnit();
        // The invalid first QVariant is what selects the text form; a valid number there would
        // win.
        unit->SetControl(4, QVariant(), QVariant(text), 0);
        // value(0) yields an empty array if nothing was queued, so the size check below fails
        // cleanly where first() would be undefined.
        const QByteArray body = unit->link().userSetControlQueue().value(0);
        QCOMPARE(body.size(), 40);
        QCOMPARE(body.left(2), QByteArray::fromHex("1D04"));
        QCOMPARE(body.mid(2, sent.size()), sent);
        // With the longest text, 37 bytes, this still demands one zero byte, so the terminator is
        // checked in that case as well.
        QCOMPARE(body.mid(2 + sent.size()), QByteArray(38 - sent.size(), '\0'));
        // The warning must appear exactly when text was lost: a 37-byte text that just fits stays
        // silent.
        QCOMPARE(f.loggedStart(QStringLiteral("WARN: SetControl() text cut to ")), cut);
    }

    // Neither argument is valid here, so the call must log an error and leave the queue as it was.
    void setControlWithoutAValueQueuesNothing()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        unit->SetControl(1, QVariant(), QVariant(), 0);
        QVERIFY(unit->link().userSetControlQueue().isEmpty());
        QVERIFY(f.logged(QStringLiteral("_ERR: SetControl() No valid value or valueString.")));
    }

    // Changes leave in order, one per pop; a clear drops what waits but not what was popped.
    void userChangeQueue()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        // Popping an empty queue reports false and is not an error.
        QVERIFY(!unit->link().PopUserSetCntlQueue());
        unit->SetControl(1, 10, QVariant(), 0);
        unit->SetControl(1, 11, QVariant(), 0);
        QVERIFY(
            unit->link().queueUserSetControl(QByteArray::fromHex("1A01000B00"))); // a widget's 5-byte form
        QVERIFY(unit->link().PopUserSetCntlQueue());
        // The pop moves the oldest change, value 10, to the message queue. Value 11 and the 5-byte
        // change stay behind for the clear to drop.
        QCOMPARE(unit->link().messageQueue().size(), 1);
        QCOMPARE(unit->link().messageQueue().first().left(4), QByteArray::fromHex("1A01000A"));
        unit->link().ClearUserSetCntlQueue();
        unit->SetControl(2, 1, QVariant(), 0);
        QCOMPARE(unit->link().userSetControlQueue().size(), 1);
        QCOMPARE(unit->link().userSetControlQueue().first().left(2), QByteArray::fromHex("1A02"));
        // Still one message: the popped change survived the clear, and the new change waits for
        // its own pop.
        QCOMPARE(unit->link().messageQueue().size(), 1);
        // Queueing and popping alone don't move an Inactive unit to another state.
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Inactive);
    }

    // The queue holds a bounded number of changes: one past it is refused, and a run of refused
    // changes is told once when it starts and once with its count when the queue takes one again.
    void userChangeQueueIsBounded()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        GlintarLinkQueues &link = unit->link();
        for (qsizetype i = 0; i < GlintarLinkQueues::kMaxUserSetControls; ++i)
            QVERIFY(link.queueUserSetControl(QByteArray::fromHex("1A01000B00")));
        QCOMPARE(link.userSetControlRoom(), 0);
        // The log is emptied between steps so that the exact line counts below cover only the step
        // just made.
        f.log.clear();
        for (int i = 0; i < 5000; ++i)
            QVERIFY(!link.queueUserSetControl(QByteArray::fromHex("1A02000100")));
        // Refused changes must not push out older ones; the size stays at the limit after 5000
        // attempts.
        QCOMPARE(link.userSetControlQueue().size(), GlintarLinkQueues::kMaxUserSetControls);
        QCOMPARE(f.log.size(), 1);
        QVERIFY(f.log.first().startsWith(QStringLiteral("_ERR: User change for ")));
        // One pop frees one place, so the next change is accepted and the run of refusals ends
        // there. That change fills the queue again, which the second run below relies on.
        QVERIFY(link.PopUserSetCntlQueue());
        f.log.clear();
        QVERIFY(link.queueUserSetControl(QByteArray::fromHex("1A03000100")));
        QCOMPARE(f.log.size(), 1);
        QVERIFY2(f.log.first().contains(QStringLiteral("5000 user changes for ")), qPrintable(f.log.first()));
        QCOMPARE(link.userSetControlQueue().last(), QByteArray::fromHex("1A03000100"));
        // A clear ends a run of refusals with its count too.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!link.queueUserSetControl(QByteArray::fromHex("1A04000100")));
        // Drops the line that announced the second run, leaving only the clear's own report to
        // count.
        f.log.clear();
        link.ClearUserSetCntlQueue();
        QCOMPARE(f.log.size(), 1);
        QVERIFY2(f.log.first().contains(QStringLiteral("3 user changes for ")), qPrintable(f.log.first()));
        QVERIFY(link.queueUserSetControl(QByteArray::fromHex("1A05000100")));
        // The clear already told the count of 3, so accepting a change afterwards must not report
        // it again.
        QCOMPARE(f.log.size(), 1);
    }

    // The send verbs say whether the change was queued: true while there is room, false once the
    // queue is full.
    void sendVerbsSayWhetherTheChangeWasQueued()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        // Braced initialisation evaluates its elements left to right, so the three sends run in
        // the written order. Each call of the lambda needs three free places for all of them to
        // succeed.
        const auto verbs = [&unit] {
            return QList<bool>{unit->sendValue(1, 5, 0), unit->sendDoIt(2),
                               unit->sendControlBlock(QByteArray::fromHex("050101F00A"))};
        };
        QCOMPARE(verbs(), (QList<bool>{true, true, true}));
        // Filling by the remaining room keeps the test independent of the queue's limit.
        while (unit->link().userSetControlRoom() > 0)
            QVERIFY(unit->sendDoIt(3));
        QCOMPARE(verbs(), (QList<bool>{false, false, false}));
    }

    // Of the three controls, two are modifiable and produce messages: control 3 sends its numeric
    // default, and control 9 sends the model name as text. Control 7 can't be modified, so it
    // sends nothing. Together with the change already waiting, that makes three entries.
    void setAllToDefault()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        GlintarTest::setUp(
            *unit, [&](GlintarIdentity &identity) { identity.modelName = QStringLiteral("GL-Model"); });
        const auto control = [&](int n, int pui, bool modifiable, int type, int def) {
            auto c = std::make_shared<GLControl>();
            c->controlNumber = quint8(n);
            c->controlPUI = quint8(pui);
            c->controlModifiable = modifiable;
            c->controlType = type;
            c->controlValueDefault = qint16(def);
            // Controls and menu start clean, so a dirty flag seen later can only come from the
            // reset.
            c->dirty = false;
            unit->SetGLControl(n, c);
            return c;
        };
        control(3, 2, true, 0, -5);
        control(7, 1, false, 0, 9);
        control(9, 10, true, 1, 0);
        auto menu = std::make_shared<GLMenu>();
        menu->dirty = false;
        unit->SetGLMenus({menu});
        unit->SetControl(1, 1, QVariant(), 0); // waiting already: stays ahead
        // Set after the first change is queued, so the move to SendQueuedChange checked below is
        // the result of the reset itself.
        GlintarTest::setUp(*unit, CommState::Refresh);

        unit->SetAllToDefault();

        QCOMPARE(unit->link().userSetControlQueue().size(), 3);
        QCOMPARE(unit->link().userSetControlQueue().at(0).left(2), QByteArray::fromHex("1A01"));
        // The default -5 is 0xFFFB in 16 bits, so the value bytes are FF FB, followed by flag 0.
        QCOMPARE(unit->link().userSetControlQueue().at(1).left(5), QByteArray::fromHex("1A03FFFB00"));
        QCOMPARE(unit->link().userSetControlQueue().at(2).left(11),
                 QByteArray::fromHex("1D09") + "GL-Model" + '\0');
        // Control 7 is marked dirty as well, although no message was sent for it.
        QVERIFY(unit->GLControls()[3]->dirty && unit->GLControls()[7]->dirty && unit->GLControls()[9]->dirty);
        QVERIFY(menu->dirty);
        QCOMPARE(unit->stateMachine().commControlState(), CommState::SendQueuedChange);
        QVERIFY(f.logged(QStringLiteral("INFO: Setting all controls to default values.")));
    }

    // The current value is used as an index into the three-entry list, so 0 to 2 are valid. Both
    // 3, equal to the size, and -1 must give an empty string instead of reading outside the list.
    void getControlString_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("result");
        QTest::newRow("first") << 0 << "Off";
        QTest::newRow("last") << 2 << "Auto";
        QTest::newRow("past the end") << 3 << "";
        QTest::newRow("negative") << -1 << "";
    }
    void getControlString()
    {
        QFETCH(int, current);
        QFETCH(QString, result);
        StateFixture f;
        auto unit = f.bareUnit();
        auto c = std::make_shared<GLControl>();
        c->controlValueList = {u"Off"_s, u"On"_s, u"Auto"_s};
        c->controlValueCurrent = qint16(current);
        unit->SetGLControl(12, c);
        QCOMPARE(unit->GetControlString(12), result);
        // The error line is expected only for the out-of-range rows, and names both the value and
        // the control.
        QCOMPARE(f.logged(QStringLiteral("_ERR: Invalid Value: %1 in Control Number: 12").arg(current)),
                 result.isEmpty());
        QCOMPARE(unit->GetControlString(13), QString()); // no such control
    }

    // A rename is the type byte 09, the name and a zero byte, with no padding: "Stage" makes 7
    // bytes. Without a control number the name may take 38 bytes, one more than a control's text,
    // for 40 in all.
    void renameMessages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("empty") << QString() << QByteArray::fromHex("0900");
        QTest::newRow("ordinary") << QStringLiteral("Stage") << QByteArray("\x09Stage", 6) + '\0';
        QTest::newRow("cut to 38 bytes, unpadded")
            << QString(45, QLatin1Char('n')) << QByteArray(1, '\x09') + QByteArray(38, 'n') + '\0';
    }
    // The rename skips the user change queue and moves the unit from Refresh to AwaitRenameHeader
    // at once.
    void renameMessages()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, message);
        StateFixture f;
        auto unit = f.bareUnit();
        GlintarTest::setUp(*unit, CommState::Refresh);
        unit->Rename(name);
        QCOMPARE(unit->stateMachine().commControlState(), CommState::AwaitRenameHeader);
        QCOMPARE(unit->link().messageQueue(), QList<QByteArray>{message});
        QVERIFY(unit->link().userSetControlQueue().isEmpty());
    }

    void selectionRequest()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        GlintarTest::setUp(*unit, CommState::Refresh);
        unit->SendOculetSelectionReq();
        QCOMPARE(unit->link().messageQueue(), QList<QByteArray>{QByteArray::fromHex("4005010101F8")});
        // Unlike a rename, this request leaves the state alone.
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Refresh);
    }

    // --- firmware hand-over ---

    void goToKernel_data()
    {
        QTest::addColumn<bool>("wrenlet");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("through the module") << true << QByteArray::fromHex("8010");
        QTest::newRow("plain unit") << false << QByteArray::fromHex("56");
    }
    // hasWrenlet alone decides the command: two bytes when the module is present, one when it
    // isn't. The state must stay Firmware, so sending the command doesn't disturb an update in
    // progress.
    void goToKernel()
    {
        QFETCH(bool, wrenlet);
        QFETCH(QByteArray, message);
        StateFixture f;
        auto unit = f.bareUnit();
        GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.hasWrenlet = wrenlet; });
        GlintarTest::setUp(*unit,
                           [&](GlintarIdentity &identity) { identity.name = QStringLiteral("Rack 2"); });
        GlintarTest::setUp(*unit, CommState::Firmware);
        unit->GoToKernel();
        QCOMPARE(unit->link().messageQueue(), QList<QByteArray>{message});
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Firmware);
        QVERIFY(f.logged(QStringLiteral("INFO: GL.GoToKernel() Rack 2")));
    }

    // Only the inKernel flag decides the result: false with an error before it is set, true
    // afterwards.
    void kernelVersionGood()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        QVERIFY(!unit->KernelVersionGood());
        QVERIFY(f.logged(QStringLiteral("_ERR: Glintar is not in Kernel!")));
        GlintarTest::setUp(*unit, [&](GlintarVariant &variant) {
            variant.inKernel = true;
        }); // the kernel version text is not looked at, not even the initial one
        QVERIFY(unit->KernelVersionGood());
        QVERIFY(f.logged(QStringLiteral("INFO: Kernel version doesn't matter on Windows.")));
    }

    // The numbers are raw state values: the updater's before the tick, and the unit's after it. At
    // 18 the unit goes to 52 and the updater is called twice, KBootReady before Manager; at 0
    // nothing is called.
    void bootloaderTicks_data()
    {
        QTest::addColumn<int>("updateState");
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("updater waits for it") << 18 << 52 << QStringList{u"KBootReady"_s, u"Manager"_s};
        QTest::newRow("updater idle: inert") << 0 << 0 << QStringList{};
    }
    void bootloaderTicks()
    {
        QFETCH(int, updateState);
        QFETCH(int, state);
        QFETCH(QStringList, calls);
        StateFixture f;
        f.firmware.state = updateState;
        auto unit = f.bareUnit();
        GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.kboot = true; });
        // Communication is enabled in both rows, so the idle row stays inert because of the
        // updater's state, not a disabled link.
        GlintarTest::setUp(
            *unit, [&](GlintarStateMachine::Connection &connection) { connection.commEnabled = true; });
        unit->stateMachine().GLCommControl();
        QCOMPARE(unit->stateMachine().commControlState(), CommState(state));
        QCOMPARE(f.firmware.calls, calls);
    }

    // The model number "KERNEL" blocks resuming: the unit stays Idle and its panel disabled. Once
    // the number reads "X1", the same call moves it to Refresh and enables the panel.
    void resumeOperation()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        auto panel = std::make_shared<PanelView>();
        unit->setMenuContainer(panel);
        GlintarTest::setUp(
            *unit, [&](GlintarIdentity &identity) { identity.modelNumber = QStringLiteral("KERNEL"); });
        GlintarTest::setUp(*unit, CommState::Idle);
        unit->ResumeOperation();
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Idle);
        QVERIFY(!panel->enabled);
        GlintarTest::setUp(*unit,
                           [&](GlintarIdentity &identity) { identity.modelNumber = QStringLiteral("X1"); });
        unit->ResumeOperation();
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Refresh);
        QVERIFY(panel->enabled);
    }

    void updateSoftwareOpensTheUpdate()
    {
        StateFixture f;
        auto unit = f.bareUnit();
        unit->UpdateSoftware(QString());
        // Comparing the whole list also proves that opening the update makes no further updater
        // call.
        QCOMPARE(f.firmware.calls, QStringList{u"Init "_s});
    }
};

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestDeviceRequests)
#include "tst_device_requests.moc"
