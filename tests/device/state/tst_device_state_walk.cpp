// Emulated units walked from plug-in to the refresh loop: the exact request order on the wire for
// each kind of unit, the cache hit, the completion line, time-outs and their retries, unplugging
// during the download and while running, user changes, resets to defaults and renames woven into
// the polling, and the firmware acknowledgement that ends a unit inside its own step.

#include "support/StateFixture.h"
#include "support/UnitEmulator.h"
#include "support/UnitSetup.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace StateTest;
using GlintarTest::Fault;
using GlintarTest::moduleKey;
using GlintarTest::sampleUnit;
using GlintarTest::UnitDescription;
using GlintarTest::UnitEmulator;

namespace {

// The download of sampleUnit(): the menu headers, then each listed control in rising order with
// its definition, its text (codes 10 and 19), its value and its value-list items.
const QStringList kSampleDownload{
    u"10"_s,   u"1200"_s, u"1201"_s,                             // menu count, two headers
    u"1400"_s, u"1800"_s,                                        // 0 slider
    u"1401"_s, u"1801"_s, u"160100"_s, u"160101"_s, u"160102"_s, // 1 pull-down, three items
    u"1402"_s, u"1b02"_s, u"1802"_s,                             // 2 text editor
    u"1403"_s, u"1803"_s,                                        // 3 read-only text box
    u"1404"_s, u"1b04"_s, u"1804"_s,                             // 4 text indicator
    u"1405"_s, u"1805"_s, u"160500"_s, u"160501"_s,              // 5 check box, two items
};
// The check of sampleUnit()'s menus before they are cached or used from the cache.
const QStringList kMenuCheck{u"10"_s, u"1200"_s, u"1201"_s};
const QString kProbe = QStringLiteral("4005010101f8");

QStringList identification(bool probe = true)
{
    QStringList w{u"8040"_s, u"60"_s, u"05"_s};
    if (probe)
        w << kProbe;
    w << QStringLiteral("07");
    return w;
}

} // namespace

class TestDeviceStateWalk : public QObject {
    Q_OBJECT

private slots:
    void walkToRefresh_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("protocol"); // 0: the unit answers the system-info request with 0x04
        QTest::addColumn<bool>("module");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<int>("expectProtocol");
        QTest::addColumn<QStringList>("polls"); // the first requests of the refresh loop

        const QStringList plainPolls{u"1801"_s, u"1b02"_s, u"1803"_s, u"1800"_s, u"1801"_s};
        QTest::newRow("plain unit, protocol 2") << "Glintar 3.0" << 2 << false << false << 2 << plainPolls;
        QTest::newRow("protocol 1 (system info unsupported)")
            << "Glintar 3.0" << 0 << false << false << 1 << plainPolls;
        QTest::newRow("protocol 3") << "Glintar 3.0" << 3 << false << false << 3 << plainPolls;
        QTest::newRow("with the module") << "Glintar Enhanced" << 2 << true << false << 2 << plainPolls;
        QTest::newRow("pid 0x810, period 2") << "Glintar" << 2 << false << false << 2 << plainPolls;
        QTest::newRow("pid 0x802, period 4") << "Glintar" << 2 << false << false << 2 << plainPolls;
        QTest::newRow("screen-selection block")
            << "Glintar 3.0" << 2 << false << true << 2
            << QStringList{u"1801"_s, kProbe, u"1b02"_s, kProbe, u"1803"_s};
    }
    void walkToRefresh()
    {
        QFETCH(QString, product);
        QFETCH(int, protocol);
        QFETCH(bool, module);
        QFETCH(bool, selection);
        QFETCH(int, expectProtocol);
        QFETCH(QStringList, polls);

        StateFixture f;
        UnitDescription d = sampleUnit();
        d.productString = product;
        d.productId =
            QString::fromLatin1(QTest::currentDataTag()).contains(QStringLiteral("0x802")) ? 0x802 : 0x810;
        d.protocolVersion = protocol;
        d.hasModule = module;
        d.hasSelectionBlock = selection;
        std::shared_ptr<UnitEmulator> emu;
        f.clock.now = 1000;
        auto unit = f.plugIn(d, &emu);
        QVERIFY(unit);
        QCOMPARE(unit->stateMachine().commControlState(), CommState::RequestWrenletHeader);
        f.clock.now = 1000 + 37;

        QVERIFY(StateFixture::stepUntilState(*unit, CommState::Refresh) > 0);
        QCOMPARE(wire(*emu), identification() + kSampleDownload);
        QVERIFY2(
            f.logged(QStringLiteral("INFO: Unit 1 - All Control Defs received. Wait Timeouts: 0in: 37ticks")),
            qPrintable(f.log.filter(QStringLiteral("All Control")).join(QLatin1Char('\n'))));
        QCOMPARE(f.panel.builds, 1);
        QCOMPARE(unit->variant().protocolVersion, quint8(expectProtocol));
        QCOMPARE(bool(unit->myOculet()), selection);
        if (module)
            QCOMPARE(unit->identity().wrenletSerialNumber, QStringLiteral("W0001"));

        // What the download stored.
        QCOMPARE(unit->identity().name, QStringLiteral("Unit 1"));
        QCOMPARE(unit->GLMenus().size(), 2);
        QCOMPARE(unit->GLMenus().at(0)->controlNumbers, (QList<qint64>{0, 1, 201, 2, 3}));
        QCOMPARE(unit->GLControls()[1]->controlValueList, (QStringList{u"HDMI"_s, u"SDI"_s, u"VGA"_s}));
        QCOMPARE(unit->GLControls()[0]->controlValueMin, qint16(-50));
        QCOMPARE(unit->GLControls()[2]->controlString, QStringLiteral("Stage"));
        QCOMPARE(unit->GLControls()[1]->controlValueCurrent, qint16(1));

        // The refresh loop polls the selected menu, skipping the layout code, wrapping to 0.
        emu->clearLogs();
        QVERIFY(StateFixture::stepUntil(*unit, [&] { return emu->frameLog().size() >= polls.size(); }) > 0);
        QCOMPARE(wire(*emu), polls);
        QVERIFY2(f.log.filter(QStringLiteral("_ERR: "))
                     .filter(QRegularExpression(QStringLiteral("Timed out|Unexpected|Bad")))
                     .isEmpty(),
                 qPrintable(f.log.filter(QStringLiteral("_ERR: ")).join(QLatin1Char('\n'))));
    }

    // A second unit of the same model and versions finds the cache the first one wrote: ten steps
    // in the cache state, the menu count and headers compared with the file's, no other menu
    // request, the panel built from the file.
    void cacheHit()
    {
        StateFixture f;
        QTemporaryDir dir;
        f.host.cache = dir.path();
        std::shared_ptr<UnitEmulator> first;
        auto a = f.plugIn(sampleUnit(), &first);
        QVERIFY(StateFixture::stepUntilState(*a, CommState::Refresh) > 0);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("GL100_1.0_3.cached.json"))));

        std::shared_ptr<UnitEmulator> emu;
        auto b = f.plugIn(sampleUnit(), &emu);
        QVERIFY(StateFixture::stepUntilState(*b, CommState::LoadCache) > 0);
        QVERIFY(b->stateMachine().download().cachedMenu);
        int inCache = 0;
        QVERIFY(StateFixture::stepUntil(*b, [&] {
                    ++inCache;
                    return b->stateMachine().commControlState() != CommState::LoadCache;
                }) > 0);
        QCOMPARE(b->stateMachine().commControlState(), CommState::RequestCheckMenuCount);
        QCOMPARE(inCache, 11);
        QCOMPARE(b->stateMachine().connection().glintarStatus, qint64(0));
        QCOMPARE(f.panel.builds, 1);
        QVERIFY(StateFixture::stepUntilState(*b, CommState::Refresh) > 0);
        QCOMPARE(wire(*emu), identification() + kMenuCheck);
        QCOMPARE(f.panel.builds, 2);
        QCOMPARE(b->GLMenus().size(), 2);
        QVERIFY(b->GLControls()[2] && b->GLControls()[2]->controlPUI == 10);
        emu->clearLogs();
        QVERIFY(StateFixture::stepUntil(*b, [&] { return emu->frameLog().size() >= 2; }) > 0);
        QCOMPARE(wire(*emu), (QStringList{u"1801"_s, u"1b02"_s}));
    }

    // A damaged cache file is set aside and the menus are downloaded instead.
    void damagedCacheFallsBackToTheDownload()
    {
        StateFixture f;
        QTemporaryDir dir;
        f.host.cache = dir.path();
        QFile bad(dir.filePath(QStringLiteral("GL100_1.0_3.cached.json")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("{ not json");
        bad.close();
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(sampleUnit(), &emu);
        QVERIFY(StateFixture::stepUntilState(*unit, CommState::Refresh) > 0);
        // The menus are asked for again before they are cached.
        QCOMPARE(wire(*emu), identification() + kSampleDownload + kMenuCheck);
        QVERIFY(!unit->stateMachine().download().cachedMenu);
        QCOMPARE(unit->GLMenus().size(), 2);
    }

    // A cache name built from device texts cannot leave the cache folder.
    void deviceTextsCannotSteerTheCachePath()
    {
        StateFixture f;
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("cache")));
        f.host.cache = dir.filePath(QStringLiteral("cache"));
        UnitDescription d = sampleUnit();
        d.modelNumber = "../../evil";
        d.swVersion = "1/2";
        auto unit = f.plugIn(d);
        QVERIFY(StateFixture::stepUntilState(*unit, CommState::Refresh) > 0);
        QCOMPARE(QDir(f.host.cache).entryList(QDir::Files),
                 QStringList{u"%2E.%2F..%2Fevil_1%2F2_3.cached.json"_s});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    void menuCountZeroGivesAnEmptyPanel()
    {
        StateFixture f;
        UnitDescription d = sampleUnit();
        d.menus.clear();
        d.controls.clear();
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(d, &emu);
        QVERIFY(StateFixture::stepUntilState(*unit, CommState::Refresh) > 0);
        QCOMPARE(wire(*emu), (identification() + QStringList{u"10"_s, u"1200"_s}));
        QVERIFY(f.logged(QStringLiteral("_ERR: GL Unexpected Menu Header Response, current CCS:13")));
        QVERIFY(!f.loggedStart(QStringLiteral("_ERR: Timed out")));
        QCOMPARE(f.panel.builds, 1);
        // Nothing to poll: the refresh loop requests nothing and stays put.
        emu->clearLogs();
        for (int i = 0; i < 100; ++i)
            unit->stateMachine().GLCommControl();
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Refresh);
        QCOMPARE(emu->frameLog().size(), 0);
    }

    // A lost reply: the wait runs out after the full count, the same request goes out again, the
    // time-out is counted in the completion line, and the link no longer looks busy.
    void timeoutRetriesTheSameRequest()
    {
        StateFixture f;
        std::shared_ptr<UnitEmulator> emu;
        UnitDescription d = sampleUnit();
        auto unit = f.plugIn(d, &emu);
        emu->injectFault(Fault::NoAnswer, 0x05);
        QVERIFY(StateFixture::stepUntilState(*unit, CommState::AwaitHeader) > 0);
        QVERIFY(unit->link().myHID()->inReadWait());
        QVERIFY(StateFixture::stepUntilState(*unit, CommState::RequestHeader) > 0);
        QVERIFY(f.logged(QStringLiteral("_ERR: Timed out while waiting on CCS: 6")));
        QVERIFY(!unit->link().myHID()->inReadWait()); // discovery may run again
        QVERIFY(StateFixture::stepUntilState(*unit, CommState::Refresh) > 0);
        QCOMPARE(wire(*emu),
                 (QStringList{u"8040"_s, u"60"_s, u"05"_s, u"05"_s, kProbe, u"07"_s} + kSampleDownload));
        QVERIFY(f.logged(QStringLiteral("DBUG: Requesting Header waitCycleCount: 0")));
        QVERIFY(
            f.logged(QStringLiteral("DBUG: Requesting Header waitCycleCount: 101"))); // variant 9: 100 steps
        QVERIFY(
            f.loggedStart(QStringLiteral("INFO: Unit 1 - All Control Defs received. Wait Timeouts: 1in: ")));
    }

    // Steps spent in the wait: only those that reach the state action count; period 4 acts on
    // every second call, so its 50-step wait takes about twice as many calls.
    void waitCountsActingStepsOnly()
    {
        StateFixture f;
        UnitDescription d = sampleUnit();
        d.productString = QStringLiteral("Glintar");
        d.productId = 0x802; // period 4, time-out 50, 15 steps skipped after each write
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(d, &emu);
        emu->injectFault(Fault::NoAnswer, moduleKey(0x40));
        QCOMPARE(unit->stateMachine().connection().waitCycleTimeOut, qint64(50));
        const int calls =
            StateFixture::stepUntil(*unit, [&] { return f.loggedStart(QStringLiteral("_ERR: Timed out")); });
        // 1 send, 15 skipped, then 51 counted waits, each followed by one skipped call.
        QCOMPARE(calls, 1 + 15 + 51 * 2 - 1);
        QVERIFY(f.logged(QStringLiteral("_ERR: Timed out while waiting on CCS: 2")));
    }

    // A reply that arrives after its wait gave up lands in the wrong state: logged, not applied.
    void lateReplyInTheWrongState()
    {
        StateFixture f;
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(sampleUnit(), &emu);
        emu->delayReply(150, 0x10); // keyed by the request
        QVERIFY(StateFixture::stepUntilState(*unit, CommState::Refresh) > 0);
        QVERIFY2(f.loggedStart(QStringLiteral("_ERR: GL Unexpected Menu Count Response, current CCS:")),
                 qPrintable(f.log.filter(QStringLiteral("_ERR: ")).join(QLatin1Char('\n'))));
        QCOMPARE(unit->GLMenus().size(), 2);
        QCOMPARE(wire(*emu).mid(5, 3), (QStringList{u"10"_s, u"10"_s, u"1200"_s}));
    }

    void unplug_data()
    {
        QTest::addColumn<int>("atState");
        QTest::newRow("during the menu download") << 16;
        QTest::newRow("while refreshing") << 22;
    }
    void unplug()
    {
        QFETCH(int, atState);
        StateFixture f;
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(sampleUnit(), &emu);
        QVERIFY(StateFixture::stepUntilState(*unit, CommState(atState)) > 0);
        f.backend->unplug(emu);
        QVERIFY(StateFixture::stepUntil(
                    *unit, [&] { return !unit->stateMachine().connection().commEnabled; }, 100) > 0);
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Closed);
        QVERIFY(!f.host.listed(*unit));
        QVERIFY(f.logged(QStringLiteral("_ERR: HIDManager(): USB Read Error: No such device")));
        QVERIFY(f.logged(QStringLiteral("INFO: Closing connection to Unit 1")));
        for (int i = 0; i < 20; ++i)
            unit->stateMachine().GLCommControl(); // a closed unit does nothing

        // Plugged back in: a new unit object that completes normally.
        std::shared_ptr<UnitEmulator> again;
        auto fresh = f.plugIn(sampleUnit(), &again);
        QVERIFY(fresh->id() != unit->id());
        QVERIFY(StateFixture::stepUntilState(*fresh, CommState::Refresh) > 0);
        QCOMPARE(wire(*again), identification() + kSampleDownload);
    }

    // A change queued while a poll is out is sent right after its reply; a second waits until
    // after the next poll. The unit's answer (clamped) is stored.
    void userChangesInterleaveWithPolls()
    {
        StateFixture f;
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(sampleUnit(), &emu);
        QVERIFY(StateFixture::stepUntilState(*unit, CommState::AwaitRefresh) > 0);
        emu->clearLogs();
        unit->SetControl(0, 80, QVariant(), 0); // above the slider's maximum of 50
        unit->SetControl(2, QVariant(), QStringLiteral("Foyer"), 0);
        QVERIFY(StateFixture::stepUntil(*unit, [&] { return emu->frameLog().size() >= 5; }) > 0);
        QCOMPARE(wire(*emu), (QStringList{u"1a000050"_s, u"1b02"_s, u"1d02466f"_s, u"1803"_s, u"1800"_s}));
        QCOMPARE(unit->GLControls()[2]->controlString, QStringLiteral("Foyer"));
        QCOMPARE(unit->GLControls()[0]->controlValueCurrent, qint16(50));
    }

    // Reset to defaults: the changes go out one per answer, texts included, with no time-out,
    // then polling resumes.
    void setAllToDefaultRunsTheQueue()
    {
        StateFixture f;
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(sampleUnit(), &emu);
        QVERIFY(StateFixture::stepUntilState(*unit, CommState::Refresh) > 0);
        QVERIFY(StateFixture::stepUntil(*unit, [&] {
                    return unit->stateMachine().commControlState() == CommState::Refresh;
                }) > 0);
        emu->clearLogs();
        unit->SetAllToDefault();
        QCOMPARE(unit->stateMachine().commControlState(), CommState::SendQueuedChange);
        QVERIFY(StateFixture::stepUntilState(*unit, CommState::AwaitRefresh) > 0);
        QCOMPARE(wire(*emu).mid(0, 5),
                 (QStringList{u"1a000000"_s, u"1a010000"_s, u"1d02476c"_s, u"1d04476c"_s, u"1a050000"_s}));
        QVERIFY(!f.loggedStart(QStringLiteral("_ERR: Timed out")));
        QCOMPARE(unit->GLControls()[2]->controlString, QStringLiteral("Glintar"));
        QCOMPARE(unit->GLControls()[1]->controlValueCurrent, qint16(0));
        for (int n : {0, 1, 2, 4, 5})
            QVERIFY2(!unit->GLControls()[n]->dirty, qPrintable(QString::number(n)));
    }

    void renameAsksForTheHeaderAgain()
    {
        StateFixture f;
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(sampleUnit(), &emu);
        QVERIFY(StateFixture::stepUntilState(*unit, CommState::Refresh) > 0);
        emu->clearLogs();
        unit->Rename(QStringLiteral("Booth"));
        QVERIFY(StateFixture::stepUntilState(*unit, CommState::Refresh) > 0);
        QCOMPARE(wire(*emu), (QStringList{QString::fromLatin1(QByteArray("\x09"
                                                                         "Booth",
                                                                         6)
                                                                  .toHex()) +
                                              QStringLiteral("00"),
                                          u"05"_s}));
        QCOMPARE(unit->identity().name, QStringLiteral("Booth"));
        QVERIFY(f.logged(QStringLiteral("INFO: New GL Name Accepted")));
        QVERIFY(f.logged(QStringLiteral("DBUG: Rename Header Req")));
    }

    // In firmware mode the go-kernel acknowledgement ends the unit inside its own step: the
    // updater closes it and the registry drops its last reference while the step still runs.
    void goKernelAckEndsTheUnitInItsStep()
    {
        StateFixture f;
        f.firmware.closeOnGoAck = true;
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(sampleUnit(), &emu);
        QVERIFY(StateFixture::stepUntilState(*unit, CommState::Refresh) > 0);
        GlintarTest::setUp(*unit, CommState::Firmware);
        unit->GoToKernel();
        std::weak_ptr<Glintar> weak = unit;
        Glintar *raw = unit.get();
        unit.reset(); // only the registry holds it now
        QVERIFY(StateFixture::stepUntil(
                    *raw, [&] { return weak.expired(); }, 200) > 0);
        QVERIFY(f.firmware.calls.contains(QStringLiteral("GoKernelAckReceived")));
        QCOMPARE(emu->requestLog().last(), 0x56);
    }

    // The kernel header of the unit an update waits for puts it into firmware mode at once.
    void kernelHeaderOfTheTarget()
    {
        StateFixture f;
        f.firmware.target = QStringLiteral("000001");
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(sampleUnit(), &emu);
        emu->sendKernelHeader();
        unit->stateMachine().GLCommControl();
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Firmware);
        QCOMPARE(unit->identity().modelNumber, QStringLiteral("Kernel"));
        QVERIFY(f.firmware.calls.contains(QStringLiteral("TargetReacquired")));
        unit->stateMachine().GLCommControl();
        QVERIFY(f.firmware.calls.contains(QStringLiteral("Manager")));
    }
};

QTEST_GUILESS_MAIN(TestDeviceStateWalk)
#include "tst_device_state_walk.moc"
