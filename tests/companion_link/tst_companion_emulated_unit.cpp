// The whole road of a selection with an emulated unit and the fake companion: the unit takes
// the screen-selection role through its real start-up, FramewickIPC makes its Oculet, the
// companion's selection reaches the unit as a 0x40 message through the refresh step's poll, and
// the unit's next report comes back to the companion unchanged. And the unit closing while a
// restart for another output screen waits calls the restart off.

#include "CompanionFixture.h"

#include "device/Glintar.h"
#include "ipc/ControlBlock.h"
#include "support/EmulatedHidBackend.h"
#include "support/ManualTimerSource.h"
#include "support/RecordingServices.h"
#include "support/TestUnitContext.h"
#include "support/UnitEmulator.h"
#include "support/UnitSetup.h"

#include <QCoreApplication>

using namespace CompanionTest;
namespace CB = ControlBlock;

class TestCompanionEmulatedUnit : public QObject {
    Q_OBJECT

private slots:
    void selection_round_trip()
    {
        const QByteArray selection = CB::selection(100, 740, 50, 530, 2);
        Rig rig(QStringLiteral("send:") + QString::fromLatin1(selection.toHex()));
        FramewickIPC &link = rig.make();
        GlintarTest::NoPanel panel;
        GlintarTest::RecordingFirmware firmware; // idle: no update under way
        UnitClock clock;
        GlintarTest::TestUnitContext services(rig.host, panel, firmware, link, clock);

        auto backend = std::make_shared<GlintarTest::EmulatedHidBackend>();
        GlintarTest::UnitDescription d = GlintarTest::sampleUnit();
        d.hasSelectionBlock = true;
        d.serial = "sel-0001";
        auto emu = backend->addUnit(d);
        const std::shared_ptr<Glintar> unit = GlintarTest::unitOn(backend, *emu, services);
        QVERIFY(unit);
        unit->Startup();
        const auto step = [&](const std::function<bool()> &done) {
            return QTest::qWaitFor(
                [&] {
                    for (int i = 0; i < 200; ++i)
                        unit->stateMachine().GLCommControl();
                    QCoreApplication::processEvents();
                    return done();
                },
                10000);
        };
        QVERIFY(step([&] {
            return unit->myOculet() && unit->stateMachine().commControlState() >= CommState::Refresh;
        }));

        link.Show(unit);
        QVERIFY(rig.waitForStatus(0));
        // The companion's selection, read by the refresh step, goes to the unit as it came.
        QVERIFY(step([&] { return emu->controlBlocksReceived().contains(selection); }));
        // ... and the unit's report of it comes back to the companion byte for byte.
        QVERIFY(step([&] {
            const QStringList frames = rig.frames();
            return std::any_of(frames.begin(), frames.end(), [](const QString &f) {
                const QByteArray b = QByteArray::fromHex(f.toLatin1());
                return CB::byteAt(b, 3) == CB::kSelectionReport && CB::shortAt(b, CB::kLeftAt) == 100 &&
                       CB::shortAt(b, CB::kBottomAt) == 530 && CB::byteAt(b, CB::kAspectAt) == 2;
            });
        }));
        const SelectionReport r = unit->myOculet()->lastReport();
        QCOMPARE(r.cropRight, 740);
        QCOMPARE(r.screenWidth, 1920);

        link.Hide();
        QVERIFY(rig.waitForStatus(3));
        unit->Close(false);
    }

    // Another output screen was chosen (the companion stops, and starts again 0.25 s later);
    // the unit closes within that wait: no companion starts for the closed unit, and the link
    // ends at 3 with the captions of a companion that has gone: the button "Show Selection",
    // the File item "Show Framewick".
    void closing_during_the_restart_wait_calls_it_off()
    {
        Blocks::ManualTimerSource timers; // the restart wait's clock
        Rig rig;
        rig.env.timers = &timers;
        FramewickIPC &link = rig.make();
        GlintarTest::NoPanel panel;
        GlintarTest::RecordingFirmware firmware; // idle: no update under way
        UnitClock clock;
        GlintarTest::TestUnitContext services(rig.host, panel, firmware, link, clock);
        auto backend = std::make_shared<GlintarTest::EmulatedHidBackend>();
        GlintarTest::UnitDescription d = GlintarTest::sampleUnit();
        d.hasSelectionBlock = true;
        d.serial = "sel-0002";
        auto emu = backend->addUnit(d);
        const std::shared_ptr<Glintar> unit = GlintarTest::unitOn(backend, *emu, services);
        QVERIFY(unit);
        unit->Startup();
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (int i = 0; i < 200; ++i)
                    unit->stateMachine().GLCommControl();
                QCoreApplication::processEvents();
                return unit->myOculet() && unit->stateMachine().commControlState() >= CommState::Refresh;
            },
            20000));
        link.Show(unit);
        QVERIFY(rig.waitForStatus(0));
        QVERIFY(QTest::qWaitFor([&] { return link.talkerConnected(); }, 20000));
        rig.host.calls.clear();

        link.RestartFramewick();
        unit->Close(false);
        QVERIFY(!link.restartPending());
        QCOMPARE(link.status(), 3);
        QCOMPARE(rig.host.toolCaption, QStringLiteral("Show Selection"));
        QCOMPARE(rig.host.menuText, QStringLiteral("Show Framewick"));
        QVERIFY(QTest::qWaitFor([&] { return !link.childRunning(); }, 20000));
        timers.advance(10000); // far past the restart delay
        QCOMPARE(link.childPid(), 0);
        QCOMPARE(link.status(), 3);
        QCOMPARE(rig.host.menuText, QStringLiteral("Show Framewick"));
        QVERIFY(!link.isLinkedDevice(*unit));
    }
};

QTEST_GUILESS_MAIN(TestCompanionEmulatedUnit)
#include "tst_companion_emulated_unit.moc"
