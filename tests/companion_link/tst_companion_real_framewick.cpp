// The whole road with the real framewick in place of the fake companion: an emulated unit with
// the selection block, Glintar Control's FramewickIPC and Oculet, and framewick started as its
// child. The unit's selection reaches framewick (its control page shows it), a selection set on
// the page reaches the unit as a 0x40 message, and the unit's report of it comes back.

#include "CompanionFixture.h"

#include "device/Glintar.h"
#include "ipc/ControlBlock.h"
#include "support/EmulatedHidBackend.h"
#include "support/RecordingServices.h"
#include "support/TestUnitContext.h"
#include "support/UnitEmulator.h"
#include "support/UnitSetup.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

using namespace CompanionTest;
namespace CB = ControlBlock;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// The control page's body for target, empty when there is no answer.
QByteArray page(quint16 port, const QByteArray &target)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(1000))
        return {};
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    for (int i = 0; i < 20 && !answer.endsWith("</html>"); ++i) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}

QByteArray edges(int top, int bottom, int left, int right)
{
    return QStringLiteral("<li>Top: %1</li><li>Bottom: %2</li><li>Left: %3</li><li>Right: %4</li>")
        .arg(top)
        .arg(bottom)
        .arg(left)
        .arg(right)
        .toLatin1();
}

} // namespace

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
        GlintarTest::NoPanel panel;
        GlintarTest::RecordingFirmware firmware; // idle: no update under way
        UnitClock clock;
        GlintarTest::TestUnitContext services(rig.host, panel, firmware, link, clock);

        auto backend = std::make_shared<GlintarTest::EmulatedHidBackend>();
        GlintarTest::UnitDescription d = GlintarTest::sampleUnit();
        d.hasSelectionBlock = true;
        d.serial = "sel-0002";
        d.selection.left = 100;
        d.selection.right = 740;
        d.selection.top = 50;
        d.selection.bottom = 530;
        d.selection.aspect = 2;
        auto emu = backend->addUnit(d);
        const std::shared_ptr<Glintar> unit = GlintarTest::unitOn(backend, *emu, services);
        QVERIFY(unit);
        unit->Startup();
        const auto step = [&](const std::function<bool()> &done, int ms = 10000) {
            return QTest::qWaitFor(
                [&] {
                    for (int i = 0; i < 200; ++i)
                        unit->stateMachine().GLCommControl();
                    QCoreApplication::processEvents();
                    return done();
                },
                ms);
        };
        QVERIFY(step([&] {
            return unit->myOculet() && unit->stateMachine().commControlState() >= CommState::Refresh;
        }));

        link.Show(unit);
        QVERIFY(rig.waitForStatus(0, 10000));
        // The unit's selection shows in framewick.
        QVERIFY2(step([&] { return page(port, "/oculet").contains(edges(50, 530, 100, 740)); }),
                 page(port, "/oculet").constData());

        // A selection set on framewick's page goes to the unit as its 0x40 block...
        QVERIFY(page(port, "/oculet?top=60&bottom=500").contains(edges(60, 500, 100, 740)));
        const QByteArray selection = CB::selection(100, 740, 60, 500, 2);
        QVERIFY(step([&] { return emu->controlBlocksReceived().contains(selection); }));
        // ... and the unit's report of it comes back to framewick.
        QVERIFY(step([&] {
            const SelectionReport r = unit->myOculet()->lastReport();
            return r.cropTop == 60 && r.cropBottom == 500;
        }));
        QVERIFY(step([&] { return page(port, "/oculet").contains(edges(60, 500, 100, 740)); }));

        link.Hide();
        QVERIFY(rig.waitForStatus(3));
        QVERIFY(QTest::qWaitFor([&] { return !link.childRunning(); }, 5000));
        unit->Close(false);
        qunsetenv("FRAMEWICK_HTTP_PORT");
    }
};

QTEST_GUILESS_MAIN(TestCompanionRealFramewick)
#include "tst_companion_real_framewick.moc"
