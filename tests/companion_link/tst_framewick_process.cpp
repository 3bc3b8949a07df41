// The companion process and its sockets, end to end against the fake companion: the settings
// frame first, the stop through our own child only (a same-named decoy lives on), the ways a
// start fails back to status 3, the peers that are refused, the relay in both directions, and
// no child outliving the link.

#include "CompanionFixture.h"
#include "support/ManualTimerSource.h"
#include "support/PeerDoubles.h"
#include "support/TestUnitContext.h"
#include "support/UnitSetup.h"

#include "device/Glintar.h"
#include "ipc/ControlBlock.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

using namespace CompanionTest;
namespace CB = ControlBlock;

namespace {
bool processAlive(qint64 pid)
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

const QString kSelection = QStringLiteral("0e010100006402e4003202120060");
} // namespace

class TestFramewickProcess : public QObject {
    Q_OBJECT

private slots:
    void show_connect_settings_first_hide_spares_decoy()
    {
        Rig rig;
        rig.prefs.values.insert(QStringLiteral("active-screen"), QStringLiteral("1"));
        FramewickIPC &link = rig.make();
        const auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);

        link.Show(unit);
        QCOMPARE(link.status(), 2);
        QVERIFY(link.isLinkedDevice(*unit));
        QVERIFY(rig.waitForStatus(0));
        QVERIFY(rig.log.contains(QStringLiteral("INFO: IPC Connected on: ") + rig.dir.path() +
                                 QStringLiteral("/ipc/glintar")));
        QVERIFY(QTest::qWaitFor([&] { return !rig.frames().isEmpty(); }, 5000));
        QCOMPARE(rig.frames().first(), QStringLiteral("0a0101f401003f3f3f42"));
        QVERIFY(link.talkerConnected());

        // A program of the same name that is not our child.
        QTemporaryDir decoyDir;
        QProcess decoy;
        QProcessEnvironment decoyEnv = QProcessEnvironment::systemEnvironment();
        decoyEnv.insert(QStringLiteral("FAKE_FRAMEWICK_SCRIPT"), QStringLiteral("never-connect"));
        decoyEnv.insert(QString::fromLatin1(SocketFolder::kOverrideVariable),
                        decoyDir.path() + QStringLiteral("/ipc"));
        decoyEnv.remove(QStringLiteral("FAKE_FRAMEWICK_RECORD"));
        decoy.setProcessEnvironment(decoyEnv);
        decoy.start(fakeFramewick(), {});
        QVERIFY(decoy.waitForStarted(3000));

        const qint64 child = link.childPid();
        rig.host.calls.clear();
        link.Hide();
        QVERIFY(!link.isLinkedDevice(*unit));
        QCOMPARE(link.status(), 0); // Hide leaves the status to the peer's leaving
        QVERIFY(rig.waitForStatus(3));
        QCOMPARE(rig.frames().last(), QStringLiteral("050101f009"));
        QVERIFY(QTest::qWaitFor([&] { return !processAlive(child); }, 3000));
        QCOMPARE(rig.host.calls, kLeavingCalls);
        QVERIFY(rig.log.contains(QStringLiteral("_ERR: IPC Listen Error: 102")));
        QVERIFY(rig.log.contains(QStringLiteral("INFO: IPC Listen: Framewick Quit")));
        QCOMPARE(decoy.state(), QProcess::Running);
        decoy.kill();
        decoy.waitForFinished(3000);

        // From 3 it starts again.
        link.Show(unit);
        QVERIFY(rig.waitForStatus(0));
    }

    void failed_starts_return_to_3_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("missingExecutable");
        QTest::addColumn<QString>("logLine");
        // The connect time-out: the real child that exits by itself gets room to do so on a
        // loaded machine; the one that never connects is stopped at the time-out its log names.
        QTest::addColumn<int>("connectTimeoutMs");
        QTest::newRow("missing executable")
            << QString() << true << QStringLiteral("_ERR: Framewick could not be started, no executable at: ")
            << 400;
        QTest::newRow("exit before connecting")
            << QStringLiteral("exit-early") << false
            << QStringLiteral("_ERR: Framewick ended before it connected, exit code 3") << 20000;
        QTest::newRow("never connects")
            << QStringLiteral("never-connect") << false
            << QStringLiteral("_ERR: Framewick did not connect within 0.4 s, stopped") << 400;
    }
    void failed_starts_return_to_3()
    {
        QFETCH(QString, script);
        QFETCH(bool, missingExecutable);
        QFETCH(QString, logLine);
        QFETCH(int, connectTimeoutMs);
        Rig rig(script);
        if (missingExecutable)
            rig.env.executable = rig.dir.path() + QStringLiteral("/Framewick/Framewick");
        rig.env.connectTimeoutMs = connectTimeoutMs;
        FramewickIPC &link = rig.make();
        link.Show(Glintar::create(GlintarTest::plainContext(), nullptr));
        if (missingExecutable)
            QCOMPARE(link.status(), 3); // at once, so the show command's captions stay
        QVERIFY(rig.waitForStatus(3));
        QCOMPARE(rig.host.calls, kLeavingCalls);
        QVERIFY(!link.linkedUnit());
        QCOMPARE(rig.log.filter(logLine).size(), 1);
        // The user is told once, after the show command has returned.
        QTRY_COMPARE(rig.ask->messages.size(), 1);
        QVERIFY(rig.ask->messages.first().startsWith(QStringLiteral("Framewick could not be started")));
        QVERIFY(QTest::qWaitFor([&] { return !link.childRunning(); }, 3000));
        QCOMPARE(rig.ask->messages.size(), 1);
    }

    // Hidden while it starts: the child stopped on purpose ends before connecting, which the log
    // notes, and nothing is told.
    void hide_while_starting_tells_nothing()
    {
        Rig rig(QStringLiteral("never-connect"));
        FramewickIPC &link = rig.make();
        link.Show(Glintar::create(GlintarTest::plainContext(), nullptr));
        QVERIFY(QTest::qWaitFor([&] { return link.childRunning() && link.childPid() != 0; }, 5000));
        link.Hide();
        QVERIFY(rig.waitForStatus(3));
        QVERIFY(QTest::qWaitFor([&] { return !link.childRunning(); }, 5000));
        QCOMPARE(rig.log.filter(QStringLiteral("_ERR: Framewick ended before it connected")).size(), 1);
        // A start that does fail (the socket folder opened to others) is told, and is the only
        // message: one for the stopped child would have come first.
        const QString folder = QString::fromLocal8Bit(qgetenv(SocketFolder::kOverrideVariable));
        QVERIFY(
            QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOther | QFile::ExeOther));
        link.Show(Glintar::create(GlintarTest::plainContext(), nullptr));
        QTRY_VERIFY(!rig.ask->messages.isEmpty());
        QCOMPARE(rig.ask->messages.size(), 1);
        QVERIFY2(rig.ask->messages.first().contains(QStringLiteral("IPC folder is open to other users")),
                 qPrintable(rig.ask->messages.first()));
    }

    void refuses_non_child_and_second_client()
    {
        {
            Rig rig(QStringLiteral("never-connect"));
            FramewickIPC &link = rig.make();
            link.Show(Glintar::create(GlintarTest::plainContext(), nullptr));
            QLocalSocket stranger;
            stranger.connectToServer(rig.dir.path() + QStringLiteral("/ipc/glintar"));
            QVERIFY(stranger.waitForConnected(2000));
            QVERIFY(
                QTest::qWaitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }, 3000));
            QCOMPARE(link.status(), 2);
            QCOMPARE(rig.log.filter(QStringLiteral("WARN: IPC connection refused: peer is not our companion"))
                         .size(),
                     1);
        }
        {
            Rig rig;
            FramewickIPC &link = rig.make();
            link.Show(Glintar::create(GlintarTest::plainContext(), nullptr));
            QVERIFY(rig.waitForStatus(0));
            QLocalSocket second;
            second.connectToServer(rig.dir.path() + QStringLiteral("/ipc/glintar"));
            QVERIFY(second.waitForConnected(2000));
            QVERIFY(QTest::qWaitFor([&] { return second.state() == QLocalSocket::UnconnectedState; }, 3000));
            QCOMPARE(link.status(), 0);
            QVERIFY(
                rig.log.contains(QStringLiteral("WARN: IPC connection refused: one connection per launch")));
        }
    }

    void refuses_peer_of_another_user()
    {
        Rig rig;
        GlintarTest::OtherUserSource other;
        rig.env.credentials = &other;
        FramewickIPC &link = rig.make();
        link.Show(Glintar::create(GlintarTest::plainContext(), nullptr));
        // The fake sees its connection closed and ends; the link goes back to 3.
        QVERIFY(rig.waitForStatus(3));
        QVERIFY(rig.log.filter(QStringLiteral("WARN: IPC connection refused: peer of another user")).size() ==
                1);
        QVERIFY(rig.frames().isEmpty());
    }

    void relays_both_ways()
    {
        Rig rig(QStringLiteral("send:") + kSelection + QStringLiteral(";send:050101f207"));
        FramewickIPC &link = rig.make();
        const auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
        GlintarTest::setUp(
            *unit, [&](GlintarIdentity &identity) { identity.serialNumber = QStringLiteral("ABC1"); });
        link.Show(unit);
        QVERIFY(rig.waitForStatus(0));
        // The refresh step's poll: read what has arrived and hand it on.
        QVERIFY(QTest::qWaitFor(
            [&] {
                link.ReceiveOculetMsg(link.readListener());
                return link.status() == 4;
            },
            5000));
        QCOMPARE(unit->link().userSetControlQueue(),
                 QList<QByteArray>{QByteArray(1, '\x40') + QByteArray::fromHex(kSelection.toLatin1())});

        // A unit's report reaches Framewick as it came, for a serial number in another case.
        const auto sameUnit = Glintar::create(GlintarTest::plainContext(), nullptr);
        GlintarTest::setUp(
            *sameUnit, [&](GlintarIdentity &identity) { identity.serialNumber = QStringLiteral("abc1"); });
        const auto oculet = link.CreateOculet(*sameUnit);
        const QByteArray report = QByteArray::fromHex("14010102006402E4003202120007800438000590");
        oculet->ReceiveControlBlock(report);
        QVERIFY(QTest::qWaitFor([&] { return rig.frames().contains(QString::fromLatin1(report.toHex())); },
                                3000));
        QCOMPARE(rig.frames().first().left(8), QStringLiteral("0a0101f4"));
    }

    // After garbage, Framewick's selection split over two reads goes to the unit as itself; the
    // full screen that lies inside its first part goes nowhere. The link's timers stand still,
    // so only the selection's rest ends its wait.
    void a_selection_split_after_garbage_goes_as_itself()
    {
        QTemporaryDir gate;
        const QString go = gate.filePath(QStringLiteral("go"));
        Rig rig(QStringLiteral("send:FF0E0101000005010103F6;await:") + go + QStringLiteral(";send:043801B3"));
        Blocks::ManualTimerSource timers;
        rig.env.timers = &timers;
        FramewickIPC &link = rig.make();
        const auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
        link.Show(unit);
        QVERIFY(rig.waitForStatus(0));
        const auto received = [&](const char *hex) {
            link.ReceiveOculetMsg(link.readListener());
            return !rig.log.filter(QStringLiteral("IPC Msg Rec'd: ") + QLatin1String(hex)).isEmpty();
        };
        QVERIFY(QTest::qWaitFor([&] { return received("FF0E0101000005010103F6"); }, 5000));
        QVERIFY(unit->link().userSetControlQueue().isEmpty());
        QVERIFY(QFile(go).open(QIODevice::WriteOnly));
        QVERIFY(QTest::qWaitFor([&] { return received("043801B3"); }, 5000));
        QCOMPARE(unit->link().userSetControlQueue(),
                 QList<QByteArray>{QByteArray::fromHex("400E0101000005010103F6043801B3")});
    }

    // Busy behind garbage and a report's start that never fills acts once Framewick is quiet.
    void busy_behind_a_start_that_never_fills_acts()
    {
        Rig rig(QStringLiteral("send:FF14010102050101F207"));
        FramewickIPC &link = rig.make();
        link.Show(Glintar::create(GlintarTest::plainContext(), nullptr));
        QVERIFY(rig.waitForStatus(0));
        QVERIFY(QTest::qWaitFor(
            [&] {
                link.ReceiveOculetMsg(link.readListener());
                return link.status() == 4;
            },
            5000));
    }

    void framewick_quitting_by_itself()
    {
        Rig rig(QStringLiteral("quit-after-send"));
        FramewickIPC &link = rig.make();
        link.Show(Glintar::create(GlintarTest::plainContext(), nullptr));
        QVERIFY(rig.waitForStatus(0));
        QVERIFY(rig.waitForStatus(3));
        QCOMPARE(rig.host.calls, kLeavingCalls);
    }

    // A child that ignores the quit frame and SIGTERM is killed after the two grace periods.
    void stubborn_child_is_killed()
    {
        Rig rig(QStringLiteral("ignore-quit;ignore-term"));
        FramewickIPC &link = rig.make();
        link.Show(Glintar::create(GlintarTest::plainContext(), nullptr));
        QVERIFY(rig.waitForStatus(0));
        const qint64 child = link.childPid();
        link.Hide();
        QVERIFY(rig.waitForStatus(3));
        QVERIFY(QTest::qWaitFor([&] { return !processAlive(child); }, 3000));
    }

    void no_child_outlives_the_link()
    {
        Rig rig(QStringLiteral("ignore-quit"));
        FramewickIPC &link = rig.make();
        link.Show(Glintar::create(GlintarTest::plainContext(), nullptr));
        QVERIFY(rig.waitForStatus(0));
        const qint64 child = link.childPid();
        link.QuitFramewick(); // the program's quit: no wait of its own
        rig.link.reset();     // ... then the blocking stop at the end
        QVERIFY(!processAlive(child));
    }

    // A new launch replaces a running one: the old peer's leaving neither resets the captions
    // nor touches the new child.
    void replacing_a_launch()
    {
        Rig rig;
        FramewickIPC &link = rig.make();
        const auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
        link.Show(unit);
        QVERIFY(rig.waitForStatus(0));
        const qint64 first = link.childPid();
        link.Show(unit);
        QVERIFY(rig.waitForStatus(0));
        const qint64 second = link.childPid();
        QVERIFY(second != first);
        QVERIFY(QTest::qWaitFor([&] { return !processAlive(first); }, 20000));
        // Everything of the first launch is gone (its child reaped and deleted, its server and
        // sockets deleted), so whatever its leaving could do has been done.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return link.findChildren<QProcess *>().size() == 1 &&
                       link.findChildren<QLocalServer *>().size() == 1;
            },
            20000));
        QCOMPARE(link.status(), 0);
        QVERIFY(processAlive(second));
        QVERIFY(rig.host.calls.isEmpty());
        QVERIFY(link.isLinkedDevice(*unit));
    }
};

QTEST_GUILESS_MAIN(TestFramewickProcess)
#include "tst_framewick_process.moc"
