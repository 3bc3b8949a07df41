// Framewick's end of the link over real local sockets, in one process with the real application
// object: the senders' frames byte for byte, the reports (applied, repeated, held back after a
// recall, ignored during a drag), the settings frame before any report, frames that must change
// nothing, only a read's first frame acting, the two ways the link ends the program, and a peer
// that is not the expected process.

#include "core/PrefManager.h"
#include "framewick/App.h"
#include "framewick/Framewick.h"
#include "framewick/OutputControlWindow.h"
#include "framewick/QtTimerEngine.h"
#include "framewick/ipc/AppOculetPageHost.h"
#include "framewick/ipc/GlintarIPC.h"
#include "support/framewick/FakeGlintarControl.h"
#include "support/framewick/FakeInputState.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace FramewickTest;
namespace CB = ControlBlock;

class TestGlintarIpc : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<FakeGlintarControl> peer;
    std::unique_ptr<GlintarIPC> ipc;
    FakeInputState input;
    std::unique_ptr<App> app;
    int quits = 0;
    int quitCode = -1;
    QList<ScreenInfo> screens{ScreenInfo{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}};

    // Framewick started with peerPid as the one process allowed on the other end; with connect,
    // the fake peer has connected back (and sent nothing yet).
    [[nodiscard]] bool start(qint64 peerPid, bool connect = true)
    {
        peer = std::make_unique<FakeGlintarControl>(home.path() + QStringLiteral("/ipc"));
        if (!peer->listening())
            return false;
        GlintarIPC::Options options;
        options.peerPid = peerPid;
        options.httpPort = 0;
        ipc = std::make_unique<GlintarIPC>(options);
        FramewickEnvironment env;
        env.ipc = ipc.get();
        env.input = &input;
        env.screens = [this] { return screens; };
        env.makeTimer = [] { return std::make_unique<QtTimerEngine>(); };
        env.quit = [this](int code) {
            ++quits;
            quitCode = code;
        };
        env.prefsName = QStringLiteral("com.vorlo.framewick");
        app = std::make_unique<App>(std::move(env));
        app->Event_Open();
        if (!peer->waitForFramewick())
            return false;
        return !connect || peer->connectToFramewick();
    }

    static qint64 ownPid() { return QCoreApplication::applicationPid(); }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        qputenv("GLINTAR_IPC_DIR", (home.path() + QStringLiteral("/ipc")).toUtf8());
        QVERIFY(SocketFolder::locate().ok()); // makes the private folder
    }

    void cleanup()
    {
        app.reset();
        ipc.reset();
        peer.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quits = 0;
        quitCode = -1;
    }

    void sendersWriteTheirFramesByteForByte()
    {
        QVERIFY(start(ownPid(), false));
        QTRY_VERIFY(ipc->talkerReady());
        // Before any report the aspect is -1: its low byte 0xFF goes out; edges keep their low
        // 16 bits.
        app->cropLeft = -2;
        app->cropRight = 70000;
        app->cropTop = 5;
        app->cropBottom = 400;
        app->ipc().SendSelection(app->cropLeft, app->cropRight, app->cropTop, app->cropBottom, app->aspect);
        app->ipc().SendBusySignal();
        app->ipc().SendFullScreen();
        app->ipc().SendRegisterSet(3);
        app->ipc().SendRegisterRecall(8);
        app->ipc().SendAppShowPrefsWindow();
        QVERIFY(peer->waitForFrames(6));
        const QList<QByteArray> expected{QByteArray::fromHex("0E010100FFFE117000050190FFDD"),
                                         QByteArray::fromHex("050101F207"),
                                         QByteArray::fromHex("05010103F6"),
                                         QByteArray::fromHex("0601010403F1"),
                                         QByteArray::fromHex("0601010508EB"),
                                         QByteArray::fromHex("050101F504")};
        QCOMPARE(peer->frames(), expected);
    }

    void reportsFollowTheRepeatRules()
    {
        QVERIFY(start(ownPid()));
        // The first report makes the frame, shows it and the control window.
        peer->send(reportFrame(10, 20, 30, 40, 2, 1280, 720, 0x05));
        QTRY_VERIFY(app->myFramewick && app->myFramewick->Visible());
        QCOMPARE(app->cropLeft, 10);
        QCOMPARE(app->cropRight, 20);
        QCOMPARE(app->cropTop, 30);
        QCOMPARE(app->cropBottom, 40);
        QCOMPARE(app->aspect, 2);
        QCOMPARE(app->screenWidth, 1280);
        QCOMPARE(app->screenHeight, 720);
        QCOMPARE(app->activeRegister, std::optional<QByteArray>(QByteArray::fromHex("0005")));
        QVERIFY(app->outputControlWin->isVisible());

        // The same report again is not applied (a page moved the edge meanwhile).
        app->cropTop = 999;
        peer->send(reportFrame(10, 20, 30, 40, 2, 1280, 720, 0x05));
        QTRY_COMPARE(ipc->msgRepeatCount, 1);
        QCOMPARE(app->cropTop, 999);

        // A recall: hidden, held back until the sixth repeat.
        app->myFramewick->Hide();
        ipc->listenStatus = 1;
        ipc->msgRepeatCount = 0;
        peer->send(reportFrame(-50, 20, 30, 40, 2)); // differs: restarts the count, not applied
        QCOMPARE(ipc->msgRepeatCount, 0);
        QCOMPARE(app->cropLeft, 10);
        for (int i = 1; i <= 5; ++i) {
            peer->send(reportFrame(-50, 20, 30, 40, 2));
            QTRY_COMPARE(ipc->msgRepeatCount, i);
            QCOMPARE(ipc->listenStatus, 1);
            QVERIFY(!app->myFramewick->Visible());
        }
        peer->send(reportFrame(-50, 20, 30, 40, 2));
        QTRY_COMPARE(ipc->listenStatus, 0);
        QCOMPARE(ipc->msgRepeatCount, 6);
        QCOMPARE(app->cropLeft, -50);
        QVERIFY(app->myFramewick->Visible());

        // While the user drags the frame, reports are not applied.
        app->myFramewick->status = 1;
        peer->send(reportFrame(1, 2, 3, 4, 0));
        QTRY_COMPARE(ipc->msgRepeatCount, 0);
        QCOMPARE(app->cropLeft, -50);
        app->myFramewick->status = 0;
        peer->send(reportFrame(5, 6, 7, 8, 0));
        QTRY_COMPARE(app->cropLeft, 5);
    }

    void settingsBeforeAnyReportLeaveTheFrameHidden()
    {
        QVERIFY(start(ownPid()));
        peer->send(CB::settings(0, 0x123456));
        QTRY_VERIFY(app->myFramewick != nullptr);
        QCOMPARE(app->frameColor, QColor(0x12, 0x34, 0x56));
        QVERIFY(!app->myFramewick->Visible());
        QVERIFY(app->outputControlWin->isVisible());
        QCOMPARE(app->screenWidth, 0);
        QCOMPARE(app->screenHeight, 0);
        QCOMPARE(app->aspect, -1);
    }

    void framesThatMustChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const auto checked = [](QByteArray body) {
            body.prepend(static_cast<char>(body.size() + 2));
            body.append(static_cast<char>(CB::checksumOf(body)));
            return body;
        };
        QTest::newRow("length 0") << QByteArray::fromHex("00F00000");
        // Four bytes whose checksum byte reads as the quit command.
        QTest::newRow("4-byte quit") << QByteArray::fromHex("040606F0");
        QTest::newRow("report of 19")
            << checked(QByteArray::fromHex("010102000A0014001E0028020500020000000000").left(17));
        QTest::newRow("settings of 9") << checked(QByteArray::fromHex("0101F40012345600").left(7));
        QTest::newRow("bad checksum") << [&] {
            QByteArray f = reportFrame(1, 2, 3, 4, 0);
            f[19] = static_cast<char>(f[19] + 1);
            return f;
        }();
        QTest::newRow("promises more than sent") << reportFrame(1, 2, 3, 4, 0).left(12);
        QTest::newRow("unknown command") << CB::build(0x77);
        QTest::newRow("unnamed 0xF3") << CB::build(CB::kUnnamed);
    }

    void framesThatMustChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(start(ownPid()));
        peer->send(bytes, 150);
        QVERIFY(!app->myFramewick);
        QCOMPARE(quits, 0);
        QCOMPARE(app->cropLeft + app->cropRight + app->cropTop + app->cropBottom, 0);
        QCOMPARE(app->frameColor, QColor(0, 0, 0));
        QCOMPARE(ipc->msgRepeatCount, 0);
        // The link still works.
        peer->send(reportFrame(1, 2, 3, 4, 0));
        QTRY_COMPARE(app->cropBottom, 4);
    }

    void onlyTheFirstFrameOfAReadActs()
    {
        QVERIFY(start(ownPid()));
        peer->send(reportFrame(1, 2, 3, 4, 0) + CB::build(CB::kQuit), 150);
        QTRY_COMPARE(app->cropBottom, 4);
        QCOMPARE(quits, 0);
    }

    void quitFrameAndPeerClosingEndTheProgram_data()
    {
        QTest::addColumn<bool>("byFrame");
        QTest::newRow("quit frame") << true;
        QTest::newRow("peer closes") << false;
    }

    void quitFrameAndPeerClosingEndTheProgram()
    {
        QFETCH(bool, byFrame);
        QVERIFY(start(ownPid()));
        if (byFrame)
            peer->send(CB::build(CB::kQuit));
        else
            peer->closeTalker();
        QTRY_COMPARE(quits, 1);
        QCOMPARE(quitCode, 0);
    }

    void controlPageSeesTheApplication_data()
    {
        QTest::addColumn<qint64>("outputScreen");
        QTest::addColumn<std::optional<qint64>>("left");
        QTest::newRow("main screen") << qint64(0) << std::optional<qint64>(0);
        QTest::newRow("screen left of it") << qint64(1) << std::optional<qint64>(-1280);
        QTest::newRow("screen gone") << qint64(2) << std::optional<qint64>();
    }

    void controlPageSeesTheApplication()
    {
        QFETCH(qint64, outputScreen);
        QFETCH(std::optional<qint64>, left);
        screens = {screens.first(), ScreenInfo{QRect(-1280, 0, 1280, 1024), QRect(-1280, 0, 1280, 1024)}};
        QVERIFY(start(ownPid(), false));
        QTRY_VERIFY(ipc->talkerReady());
        app->outputScreen = outputScreen;
        AppOculetPageHost host(*app);
        QCOMPARE(host.outputScreenLeft(), left);
        // The page starts from the application's edges and hands its own back with the send.
        app->cropTop = 11;
        app->cropRight = 22;
        host.loadSelection();
        QCOMPARE(host.cropTop, 11);
        QCOMPARE(host.cropRight, 22);
        host.cropBottom = 33;
        host.SendSelection();
        QCOMPARE(app->cropBottom, 33);
        QVERIFY(peer->waitForFrames(1));
        QCOMPARE(peer->frames().first(), CB::selection(0, 22, 11, 33, -1));
    }

    void aPeerThatIsNotTheParentIsRefused()
    {
        // pid 1 is never this test: both our listener and our talker refuse the peer.
        QVERIFY(start(1, false));
        QVERIFY(peer->connectToFramewick());
        QTRY_COMPARE(peer->talker().state(), QLocalSocket::UnconnectedState);
        QVERIFY(!ipc->talkerReady());
        app->ipc().SendFullScreen();
        QTest::qWait(100);
        QVERIFY(peer->received.isEmpty());
        QVERIFY(!app->myFramewick);
        QCOMPARE(quits, 0); // a refused peer closing is not Glintar Control leaving
    }
};

QTEST_MAIN(TestGlintarIpc)
#include "tst_glintar_ipc.moc"
