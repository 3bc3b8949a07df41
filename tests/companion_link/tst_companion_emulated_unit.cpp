// The whole road of a selection with an emulated unit and the fake companion: the unit takes
// the screen-selection role through its real start-up, FramewickIPC makes its Oculet, the
// companion's selection reaches the unit as a 0x40 message through the refresh step's poll, and
// the unit's next report comes back to the companion unchanged. And the unit closing while a
// restart for another output screen waits calls the restart off.

#include "CompanionFixture.h"

#include "device/Glintar.h"
#include "ipc/ControlBlock.h"
#include "support/ManualTimerSource.h"
#include "support/SelectionUnitRig.h"

using namespace CompanionTest;
namespace CB = ControlBlock;

class TestCompanionEmulatedUnit : public QObject {
    Q_OBJECT

private slots:
    void selection_round_trip()
    {
        // Other edges than the unit starts with, so that its report shows the selection applied.
        const QByteArray selection = CB::selection(120, 700, 60, 500, 1);
        Rig rig(QStringLiteral("send:") + QString::fromLatin1(selection.toHex()));
        FramewickIPC &link = rig.make();
        GlintarTest::SelectionUnitRig u(rig.host, link, "sel-0001");
        QVERIFY(u.unit);
        const std::shared_ptr<Glintar> &unit = u.unit;
        const auto step = [&](const std::function<bool()> &done) { return u.stepUntil(done); };
        QVERIFY(u.stepUntilReady());

        link.Show(unit);
        QVERIFY(rig.waitForStatus(0));
        // The companion's selection, read by the refresh step, goes to the unit as it came.
        QVERIFY(step([&] { return u.emu->controlBlocksReceived().contains(selection); }));
        // ... and the unit's report of it comes back to the companion byte for byte.
        QVERIFY(step([&] {
            const QStringList frames = rig.frames();
            return std::any_of(frames.begin(), frames.end(), [](const QString &f) {
                const QByteArray b = QByteArray::fromHex(f.toLatin1());
                return CB::byteAt(b, 3) == CB::kSelectionReport && CB::shortAt(b, CB::kLeftAt) == 120 &&
                       CB::shortAt(b, CB::kBottomAt) == 500 && CB::byteAt(b, CB::kAspectAt) == 1;
            });
        }));
        const SelectionReport r = unit->myOculet()->lastReport();
        QCOMPARE(r.cropRight, 700);
        QCOMPARE(r.screenWidth, 1920);

        link.Hide();
        QVERIFY(rig.waitForStatus(3));
        unit->Close(false);
    }

    // Framewick draws its first band from the report the unit gave last: it goes out right after
    // the settings frame, before the unit reports again (the unit is not stepped meanwhile).
    void the_held_report_goes_out_with_the_settings()
    {
        Rig rig;
        FramewickIPC &link = rig.make();
        GlintarTest::SelectionUnitRig u(rig.host, link, "sel-0003");
        QVERIFY(u.unit);
        QVERIFY(u.stepUntilReady());
        const std::shared_ptr<UnitOculet> oculet = u.unit->myOculet();
        QVERIFY(u.stepUntil([&] { return !oculet->lastReportBlock().isEmpty(); }));
        const QString held = QString::fromLatin1(CB::cut(oculet->lastReportBlock()).toHex());

        link.Show(u.unit);
        QVERIFY(rig.waitForStatus(0));
        QVERIFY(QTest::qWaitFor([&] { return rig.frames().size() >= 2; }, 10000));
        QCOMPARE(CB::byteAt(QByteArray::fromHex(rig.frames().at(0).toLatin1()), 3), 0xF4); // settings
        QCOMPARE(rig.frames().at(1), held);
        QCOMPARE(CB::shortAt(QByteArray::fromHex(held.toLatin1()), CB::kLeftAt),
                 oculet->lastReport().cropLeft);

        link.Hide();
        QVERIFY(rig.waitForStatus(3));
        u.unit->Close(false);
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
        GlintarTest::SelectionUnitRig u(rig.host, link, "sel-0002");
        QVERIFY(u.unit);
        const std::shared_ptr<Glintar> &unit = u.unit;
        QVERIFY(u.stepUntilReady());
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
