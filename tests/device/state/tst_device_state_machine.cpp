// Single steps of the state machine on an emulated unit whose model the test sets up: pacing,
// the refresh walk over a menu's list, the companion-link poll, and the user-change states.

#include "support/StateFixture.h"
#include "support/UnitEmulator.h"
#include "support/UnitSetup.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace StateTest;
using GlintarTest::Fault;
using GlintarTest::UnitDescription;
using GlintarTest::UnitEmulator;

namespace {

// A running unit (state 21, panel built) with one menu listing `entries`; every listed number
// up to 200 gets a record with presentation code 2 unless `text` names it.
struct Running {
    StateFixture f;
    std::shared_ptr<UnitEmulator> emu;
    std::shared_ptr<Glintar> unit;

    explicit Running(const QList<qint64> &entries, const QList<int> &text = {}, int period = 2)
    {
        UnitDescription d = GlintarTest::largeUnit(1, 12);
        d.productString = period == 4 ? QStringLiteral("Glintar")
                                      : QStringLiteral("Glintar Enhanced"); // Enhanced: no skip after writes
        d.productId = 0x802;
        unit = f.plugIn(d, &emu);
        unit->ClearGLControls();
        auto menu = std::make_shared<GLMenu>();
        menu->menuName = QStringLiteral("Main");
        menu->controlNumbers = entries;
        for (const qint64 n : entries) {
            if (n > 200)
                continue;
            auto c = std::make_shared<GLControl>();
            c->controlNumber = quint8(n);
            c->controlPUI = text.contains(int(n)) ? 19 : 2;
            unit->SetGLControl(n, c);
        }
        unit->SetGLMenus({menu});
        GlintarTest::setUp(*unit, CommState::Refresh);
        emu->clearLogs();
    }
    // Steps until n more requests went out (or maxSteps).
    QStringList next(int n, int maxSteps = 2000)
    {
        const auto before = emu->frameLog().size();
        StateFixture::stepUntil(
            *unit, [&] { return emu->frameLog().size() >= before + n; }, maxSteps);
        return wire(*emu).mid(before);
    }
};

} // namespace

class TestDeviceStateMachine : public QObject {
    Q_OBJECT

private slots:
    void periodFourActsOnEverySecondCall()
    {
        Running r({0}, {}, 4);
        GlintarTest::setUp(*r.unit, CommState::Inactive); // nothing to do
        // The spacing left by the last write.
        while (r.unit->link().commSkip() > 0)
            r.unit->link().countDownSkip();
        r.unit->stateMachine().GLCommControl();
        QCOMPARE(r.unit->link().commSkip(), qint64(1));
        r.unit->stateMachine().GLCommControl();
        QCOMPARE(r.unit->link().commSkip(), qint64(0));
    }

    // Layout codes are skipped, the walk wraps to position 0 without looking at it first, and a
    // step that finds a layout code there polls nothing but still reads the companion socket.
    void refreshWalksTheMenuList()
    {
        Running r({255, 5, 254, 7});
        QCOMPARE(r.next(2), (QStringList{u"1805"_s, u"1807"_s}));
        QVERIFY(StateFixture::stepUntilState(*r.unit, CommState::Refresh) > 0);
        r.f.companion.pending = "hello";
        r.unit->stateMachine().GLCommControl(); // wraps to position 0: 255
        QCOMPARE(r.unit->stateMachine().commControlState(), CommState::Refresh);
        QCOMPARE(r.unit->stateMachine().download().menuRefreshControlIndex, qint64(0));
        QCOMPARE(r.f.companion.received, QList<QByteArray>{"hello"});
        QCOMPARE(r.next(1), QStringList{u"1805"_s});
        QVERIFY(r.f.logged(QStringLiteral("DBUG: Menu Refresh Request - Menu: Main (0)")));
        QVERIFY(r.f.logged(QStringLiteral("DBUG: menuRefreshControlIndex: 3 Control Number: 7")));
    }

    void singleControlIsPolledEveryStep()
    {
        Running r({4});
        QCOMPARE(r.next(3), (QStringList{u"1804"_s, u"1804"_s, u"1804"_s}));
    }

    // A selected menu with an empty list, or a selection past the menus: nothing is polled.
    void nothingToPoll_data()
    {
        QTest::addColumn<int>("selected");
        QTest::newRow("empty list") << 0;
        QTest::newRow("no such menu") << 3;
    }
    void nothingToPoll()
    {
        QFETCH(int, selected);
        Running r({});
        GlintarTest::setUp(
            *r.unit, [&](GlintarStateMachine::Download &download) { download.menuSelected = selected; });
        for (int i = 0; i < 20; ++i)
            r.unit->stateMachine().GLCommControl();
        QCOMPARE(r.unit->stateMachine().commControlState(), CommState::Refresh);
        QCOMPARE(r.emu->frameLog().size(), 0);
    }

    // Text controls are asked for their text; 200 is downloaded but never polled; a listed number
    // without a record is skipped.
    void whatTheRefreshAsksFor()
    {
        Running r({3, 200, 9, 6});
        r.unit->SetGLControl(6, nullptr);
        r.unit->GLControls()[9]->controlPUI = 10;
        QCOMPARE(r.next(4), (QStringList{u"1b09"_s, u"1803"_s, u"1b09"_s, u"1803"_s}));
        QVERIFY(r.f.logged(QStringLiteral("DBUG: menuRefreshControlIndex: 2 Control Number: 9 String")));
    }

    // Companion data that arrives while the unit waits for a reply is read on its next refresh step.
    void companionDataWaitsForTheRefreshStep()
    {
        Running r({1});
        r.emu->setReplyFrames(0x18, {}); // the poll stays unanswered
        r.next(1);
        QCOMPARE(r.unit->stateMachine().commControlState(), CommState::AwaitRefresh);
        r.f.companion.pending = "frame";
        for (int i = 0; i < 50; ++i)
            r.unit->stateMachine().GLCommControl();
        QVERIFY(r.f.companion.received.isEmpty());
        StateFixture::stepUntilState(*r.unit, CommState::Refresh);
        r.unit->stateMachine().GLCommControl();
        QCOMPARE(r.f.companion.received, QList<QByteArray>{"frame"});
    }

    // A unit with a link reports its selection after every answered poll; without one it never
    // enters the selection state.
    void selectionAfterEveryPoll()
    {
        Running r({1, 2});
        r.unit->setMyOculet(std::make_shared<Oculet>());
        r.emu->description().hasSelectionBlock = true;
        QCOMPARE(r.next(4), (QStringList{u"1802"_s, u"4005010101f8"_s, u"1801"_s, u"4005010101f8"_s}));
        r.unit->setMyOculet(nullptr);
        GlintarTest::setUp(*r.unit, CommState::RequestSelection);
        r.unit->stateMachine().GLCommControl();
        QCOMPARE(r.unit->stateMachine().commControlState(), CommState::RequestSelection);
    }

    // The change that timed out is not sent again; the next one goes out with a full wait; with
    // the queue empty the machine goes back to polling (or to the selection request).
    void userChangeStates_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("no link") << false;
        QTest::newRow("with a link") << true;
    }
    void userChangeStates()
    {
        QFETCH(bool, link);
        Running r({1});
        if (link)
            r.unit->setMyOculet(std::make_shared<Oculet>());
        r.emu->injectFault(Fault::NoAnswer, 0x1A);
        r.unit->SetControl(1, 5, QVariant(), 0);
        r.unit->SetControl(1, 6, QVariant(), 0);
        GlintarTest::setUp(*r.unit, CommState::SendUserChange);
        QCOMPARE(r.next(1), QStringList{u"1a010005"_s});
        QCOMPARE(r.unit->stateMachine().commControlState(), CommState::AwaitUserChange);
        QVERIFY(StateFixture::stepUntilState(*r.unit, CommState::SendUserChange) > 0);
        QVERIFY(r.f.logged(QStringLiteral("_ERR: Timed out while waiting on CCS: 47")));
        QCOMPARE(r.next(1), QStringList{u"1a010006"_s});
        QCOMPARE(r.unit->stateMachine().connection().waitCycleCount, qint64(0));
        QVERIFY(StateFixture::stepUntil(*r.unit, [&] {
                    return r.unit->stateMachine().commControlState() != CommState::AwaitUserChange;
                }) > 0);
        QCOMPARE(r.unit->stateMachine().commControlState(),
                 link ? CommState::RequestSelection : CommState::Refresh);

        GlintarTest::setUp(*r.unit, CommState::SendQueuedChange); // handed over empty
        r.unit->stateMachine().GLCommControl();
        QCOMPARE(r.unit->stateMachine().commControlState(),
                 link ? CommState::RequestSelection : CommState::Refresh);
    }

    // The download scan: state 14 finds the next listed number, one step per number past the last.
    void definitionScan()
    {
        Running r({37});
        GlintarTest::setUp(*r.unit,
                           [&](GlintarStateMachine::Download &download) { download.controlDefReqNum = -1; });
        GlintarTest::setUp(*r.unit, CommState::NextControlDef);
        r.unit->stateMachine().GLCommControl();
        QCOMPARE(r.unit->stateMachine().download().controlDefReqNum, qint64(37));
        QCOMPARE(r.unit->stateMachine().commControlState(), CommState::RequestControlDef);
        QVERIFY(r.f.logged(QStringLiteral("DBUG: Requesting Next Control #: 37")));

        GlintarTest::setUp(*r.unit, CommState::NextControlDef);
        int steps = 0;
        while (r.unit->stateMachine().commControlState() == CommState::NextControlDef && steps < 1000) {
            r.unit->stateMachine().GLCommControl();
            ++steps;
        }
        QCOMPARE(steps, 201 - 37);
        QCOMPARE(r.unit->stateMachine().commControlState(), CommState::Refresh);
        QCOMPARE(r.f.panel.builds, 1);
        QCOMPARE(r.unit->stateMachine().GetLastCntlNum(), 37);
    }

    // A unit put in state 1 by the parser asks for presence on every acting step and stays idle.
    void idleSendsPresence()
    {
        Running r({1});
        GlintarTest::setUp(*r.unit, CommState::Idle);
        QCOMPARE(r.next(3), (QStringList{u"01"_s, u"01"_s, u"01"_s}));
        QCOMPARE(r.unit->stateMachine().commControlState(), CommState::Idle);
        QVERIFY(r.f.logged(QStringLiteral("DBUG: I Am Here")));
    }
};

QTEST_GUILESS_MAIN(TestDeviceStateMachine)
#include "tst_device_state_machine.moc"
