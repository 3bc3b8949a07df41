// The whole road with the real framewick in place of the fake companion: an emulated unit with
// the selection block, Glintar Control's FramewickIPC and Oculet, and framewick started as its
// child. The unit's selection reaches framewick (its control page shows it), a selection set on
// the page reaches the unit as a 0x40 message, and the unit's report of it comes back.

#include "CompanionFixture.h"

#include "device/Glintar.h"
#include "ipc/ControlBlock.h"
#include "support/ControlPage.h"
#include "support/SelectionUnitRig.h"

using namespace CompanionTest;
namespace CB = ControlBlock;

using GlintarTest::controlPage;
using GlintarTest::controlPageEdges;
using GlintarTest::freePort;

class TestCompanionRealFramewick : public QObject {
    Q_OBJECT

private slots:
    void selection_round_trip_with_the_real_framewick()
    {
        Rig rig;
        const quint16 port = freePort();
        QVERIFY(port != 0);
        QTemporaryDir home;
        qputenv("FRAMEWICK_HTTP_PORT", QByteArray::number(port));
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        rig.env.executable = QStringLiteral(FRAMEWICK_EXE);
        rig.env.connectTimeoutMs = 10000;
        FramewickIPC &link = rig.make();
        GlintarTest::SelectionUnitRig u(rig.host, link, "sel-0002");
        QVERIFY(u.unit);
        const std::shared_ptr<Glintar> &unit = u.unit;
        const auto step = [&](const std::function<bool()> &done) { return u.stepUntil(done); };
        QVERIFY(u.stepUntilReady());

        link.Show(unit);
        QVERIFY(rig.waitForStatus(0, 10000));
        // The unit's selection shows in framewick.
        QVERIFY2(
            step([&] { return controlPage(port, "/oculet").contains(controlPageEdges(50, 530, 100, 740)); }),
            controlPage(port, "/oculet").constData());

        // A selection set on framewick's page goes to the unit as its 0x40 block...
        QVERIFY(controlPage(port, "/oculet?top=60&bottom=500").contains(controlPageEdges(60, 500, 100, 740)));
        const QByteArray selection = CB::selection(100, 740, 60, 500, 2);
        QVERIFY(step([&] { return u.emu->controlBlocksReceived().contains(selection); }));
        // ... and the unit's report of it comes back to framewick.
        QVERIFY(step([&] {
            const SelectionReport r = unit->myOculet()->lastReport();
            return r.cropTop == 60 && r.cropBottom == 500;
        }));
        QVERIFY(
            step([&] { return controlPage(port, "/oculet").contains(controlPageEdges(60, 500, 100, 740)); }));

        link.Hide();
        QVERIFY(rig.waitForStatus(3));
        QVERIFY(QTest::qWaitFor([&] { return !link.childRunning(); }, 5000));
        unit->Close(false);
        qunsetenv("FRAMEWICK_HTTP_PORT");
    }
};

QTEST_GUILESS_MAIN(TestCompanionRealFramewick)
#include "tst_companion_real_framewick.moc"
