// Framewick's end of the link over real local sockets, in one process with the real application
// object: the senders' frames byte for byte, the reports (applied, repeated, held back after a
// recall, ignored during a drag), the settings frame before any report, every frame acting in
// order however the reads cut or join them, frames and garbage that must change nothing and
// leave the link working, every frame behind a fault acting, the two ways the link ends the program, and a
// peer that is not the expected process.

#include "core/PrefManager.h"
#include "framewick/App.h"
#include "framewick/Framewick.h"
#include "framewick/OutputControlWindow.h"
#include "framewick/QtTimerEngine.h"
#include "framewick/http/AppOculetPageHost.h"
#include "framewick/http/HTTPServerSocket.h"
#include "framewick/ipc/GlintarIPC.h"
#include "support/IpcNoise.h"
#include "support/LogCapture.h"
#include "support/framewick/ChangeSelection.h"
#include "support/framewick/FakeGlintarControl.h"
#include "support/framewick/FakeInputState.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace fw;
using namespace FramewickTest;
namespace CB = ControlBlock;

class TestGlintarIpc : public QObject {
    Q_OBJECT

    QTemporaryDir mHome;
    std::unique_ptr<FakeGlintarControl> mPeer;
    std::unique_ptr<GlintarIPC> mIpc;
    FakeInputState mInput;
    std::unique_ptr<App> mApp;
    int mQuits = 0;
    int mQuitCode = -1;
    const QList<ScreenInfo> kOneScreen{ScreenInfo{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}};
    QList<ScreenInfo> mScreens = kOneScreen;
    IpcFrameBuffer::Clock mClock; // the frame reader's; none: the steady clock

    // Framewick started with peerPid as the one process allowed on the other end; with connect,
    // the fake peer has connected back (and sent nothing yet).
    [[nodiscard]] bool start(qint64 peerPid, bool connect = true)
    {
        mPeer = std::make_unique<FakeGlintarControl>(mHome.path() + QStringLiteral("/ipc"));
        if (!mPeer->listening())
            return false;
        GlintarIPC::Options options;
        options.peerPid = peerPid;
        options.httpPort = 0;
        options.clock = mClock;
        mIpc = std::make_unique<GlintarIPC>(options);
        FramewickEnvironment env;
        env.ipc = mIpc.get();
        env.input = &mInput;
        env.screens = [this] { return mScreens; };
        env.makeTimer = [] { return std::make_unique<QtTimerEngine>(); };
        env.quit = [this](int code) {
            ++mQuits;
            mQuitCode = code;
        };
        env.prefsName = QStringLiteral("com.vorlo.framewick");
        mApp = std::make_unique<App>(std::move(env));
        mApp->Event_Open();
        if (!mPeer->waitForFramewick())
            return false;
        return !connect || mPeer->connectToFramewick();
    }

    static qint64 ownPid() { return QCoreApplication::applicationPid(); }

    // The settings, two different reports and the quit, back to back.
    static QByteArray stream()
    {
        return CB::settings(0, 0x123456) + reportFrame(1, 2, 3, 4, 0) + reportFrame(5, 6, 7, 8, 1) +
               CB::build(CB::kQuit);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mHome.isValid());
        qputenv("XDG_CONFIG_HOME", mHome.path().toUtf8());
        qputenv("GLINTAR_IPC_DIR", (mHome.path() + QStringLiteral("/ipc")).toUtf8());
        QVERIFY(SocketFolder::locate().ok()); // makes the private folder
    }

    void cleanup()
    {
        mApp.reset();
        mIpc.reset();
        mPeer.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mQuits = 0;
        mQuitCode = -1;
        mScreens = kOneScreen;
        mClock = {};
    }

    void sendersWriteTheirFramesByteForByte()
    {
        QVERIFY(start(ownPid(), false));
        QTRY_VERIFY(mIpc->talkerReady());
        // Before any report the aspect is -1: its low byte 0xFF goes out; edges keep their low
        // 16 bits.
        setEdges(*mApp, -2, 70000, 5, 400);
        mApp->ipc().SendSelection(mApp->selection());
        mApp->ipc().SendBusySignal();
        mApp->ipc().SendFullScreen();
        mApp->ipc().SendRegisterSet(3);
        mApp->ipc().SendRegisterRecall(8);
        mApp->ipc().SendAppShowPrefsWindow();
        QVERIFY(mPeer->waitForFrames(6));
        const QList<QByteArray> expected{QByteArray::fromHex("0E010100FFFE117000050190FFDD"),
                                         QByteArray::fromHex("050101F207"),
                                         QByteArray::fromHex("05010103F6"),
                                         QByteArray::fromHex("0601010403F1"),
                                         QByteArray::fromHex("0601010508EB"),
                                         QByteArray::fromHex("050101F504")};
        QCOMPARE(mPeer->frames(), expected);
    }

    void reportsFollowTheRepeatRules()
    {
        QVERIFY(start(ownPid()));
        // The first report makes the frame, shows it and the control window.
        mPeer->send(reportFrame(10, 20, 30, 40, 2, 1280, 720, 0x05));
        QTRY_VERIFY(mApp->myFramewick && mApp->myFramewick->Visible());
        QCOMPARE(mApp->selection().cropLeft, 10);
        QCOMPARE(mApp->selection().cropRight, 20);
        QCOMPARE(mApp->selection().cropTop, 30);
        QCOMPARE(mApp->selection().cropBottom, 40);
        QCOMPARE(mApp->selection().aspect, 2);
        QCOMPARE(mApp->selection().screenWidth, 1280);
        QCOMPARE(mApp->selection().screenHeight, 720);
        QCOMPARE(mApp->activeRegister, std::optional<QByteArray>(QByteArray::fromHex("0005")));
        QTRY_VERIFY(mApp->outputControlWin && mApp->outputControlWin->isVisible());

        // The same report again is not applied (a page moved the edge meanwhile).
        changeSelection(*mApp, [](SelectionReport &s) { s.cropTop = 999; });
        mPeer->send(reportFrame(10, 20, 30, 40, 2, 1280, 720, 0x05));
        QTRY_COMPARE(mIpc->msgRepeatCount, 1);
        QCOMPARE(mApp->selection().cropTop, 999);

        // A recall: hidden, held back until the sixth repeat.
        mApp->myFramewick->Hide();
        mIpc->listenStatus = 1;
        mIpc->msgRepeatCount = 0;
        QVERIFY(mPeer->sendAsOneRead(reportFrame(-50, 20, 30, 40, 2))); // differs: restarts the count
        QCOMPARE(mIpc->msgRepeatCount, 0);
        QCOMPARE(mApp->selection().cropLeft, 10);
        for (int i = 1; i <= 5; ++i) {
            mPeer->send(reportFrame(-50, 20, 30, 40, 2));
            QTRY_COMPARE(mIpc->msgRepeatCount, i);
            QCOMPARE(mIpc->listenStatus, 1);
            QVERIFY(!mApp->myFramewick->Visible());
        }
        mPeer->send(reportFrame(-50, 20, 30, 40, 2));
        QTRY_COMPARE(mIpc->listenStatus, 0);
        QCOMPARE(mIpc->msgRepeatCount, 6);
        QCOMPARE(mApp->selection().cropLeft, -50);
        QVERIFY(mApp->myFramewick->Visible());

        // While the user drags the frame, reports are not applied.
        mApp->myFramewick->status = 1;
        mPeer->send(reportFrame(1, 2, 3, 4, 0));
        QTRY_COMPARE(mIpc->msgRepeatCount, 0);
        QCOMPARE(mApp->selection().cropLeft, -50);
        mApp->myFramewick->status = 0;
        mPeer->send(reportFrame(5, 6, 7, 8, 0));
        QTRY_COMPARE(mApp->selection().cropLeft, 5);
    }

    // A repeat is the same frame byte for byte: a byte no one interprets still makes a report
    // new.
    void repeatsAreToldByTheFramesBytes_data()
    {
        QTest::addColumn<QByteArray>("variant");
        const QByteArray report = reportFrame(10, 20, 30, 40, 2);
        QByteArray body = report.mid(1, report.size() - 2);
        body[CB::kRegister0At - 1] = 0x09;
        QTest::newRow("the register byte no one interprets") << CB::build(body);
    }
    void repeatsAreToldByTheFramesBytes()
    {
        QFETCH(QByteArray, variant);
        QVERIFY(start(ownPid()));
        mPeer->send(reportFrame(10, 20, 30, 40, 2));
        QTRY_COMPARE(mApp->selection().cropTop, 30);
        changeSelection(*mApp, [](SelectionReport &s) { s.cropTop = 999; });
        mPeer->send(variant);
        QTRY_COMPARE(mApp->selection().cropTop, 30);
        QCOMPARE(mIpc->msgRepeatCount, 0);
        // The variant again is a repeat.
        changeSelection(*mApp, [](SelectionReport &s) { s.cropTop = 999; });
        mPeer->send(variant);
        QTRY_COMPARE(mIpc->msgRepeatCount, 1);
        QCOMPARE(mApp->selection().cropTop, 999);
    }

    void settingsBeforeAnyReportLeaveTheFrameHidden()
    {
        QVERIFY(start(ownPid()));
        mPeer->send(CB::settings(0, 0x123456));
        QTRY_VERIFY(mApp->myFramewick != nullptr);
        QCOMPARE(mApp->frameColor, QColor(0x12, 0x34, 0x56));
        QVERIFY(!mApp->myFramewick->Visible());
        QTRY_VERIFY(mApp->outputControlWin && mApp->outputControlWin->isVisible());
        QCOMPARE(mApp->selection().screenWidth, 0);
        QCOMPARE(mApp->selection().screenHeight, 0);
        QCOMPARE(mApp->selection().aspect, -1);
    }

    // The stream Glintar Control writes: the settings, two reports and the quit, cut into reads
    // at the given offsets. Every frame acts once, in order, however the reads cut or join them.
    void everyFrameActsInOrderHoweverTheReadsCutThem_data()
    {
        QTest::addColumn<QList<int>>("cuts");
        QTest::newRow("one read") << QList<int>{};
        for (int at = 1; at < stream().size(); ++at)
            QTest::addRow("two reads, cut at %d", at) << QList<int>{at};
        QTest::newRow("a report over three reads") << QList<int>{15, 22};
        QList<int> everyByte;
        for (int at = 1; at < stream().size(); ++at)
            everyByte << at;
        QTest::newRow("one byte per read") << everyByte;
    }
    void everyFrameActsInOrderHoweverTheReadsCutThem()
    {
        QFETCH(QList<int>, cuts);
        QVERIFY(start(ownPid()));
        QStringList lines;
        GlintarTest::LogCapture log(lines); // after the start, which sets the program's log level
        int from = 0;
        for (const int to : cuts + QList<int>{int(stream().size())}) {
            QVERIFY(mPeer->sendAsOneRead(stream().mid(from, to - from)));
            from = to;
        }
        const QStringList acted = lines.filter(QRegularExpression(
            QStringLiteral("^(INFO: Got new prefs|DBUG: Screen Select Response|INFO: Quit requested)")));
        QCOMPARE(acted, (QStringList{QStringLiteral("INFO: Got new prefs via IPC"),
                                     QStringLiteral("DBUG: Screen Select Response"),
                                     QStringLiteral("DBUG: Screen Select Response"),
                                     QStringLiteral("INFO: Quit requested by Glintar Control")}));
        QVERIFY(lines.filter(QStringLiteral("_ERR: ")).isEmpty());
        QCOMPARE(mApp->frameColor, QColor(0x12, 0x34, 0x56));
        // The second report is the one that stands, applied as new.
        QCOMPARE(mApp->selection().cropLeft, 5);
        QCOMPARE(mApp->selection().cropBottom, 8);
        QCOMPARE(mApp->selection().aspect, 1);
        QCOMPARE(mIpc->msgRepeatCount, 0);
        QCOMPARE(mQuits, 1);
    }

    // Bytes that must change nothing, each read on its own: the error line (none for 0xF3), no
    // state changed, and a good frame after them acts.
    void framesAndGarbageThatMustChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        const auto checked = [](QByteArray body) {
            body.prepend(static_cast<char>(body.size() + 2));
            body.append(static_cast<char>(CB::checksumOf(body)));
            return body;
        };
        const QByteArray report = reportFrame(1, 2, 3, 4, 0);
        QTest::newRow("length 0") << QByteArray::fromHex("00F00000")
                                  << QStringLiteral("_ERR: Short IPC frame from Glintar Mac/PC: 0 bytes");
        // Four bytes whose checksum byte reads as the quit command.
        QTest::newRow("4-byte quit") << QByteArray::fromHex("040606F0")
                                     << QStringLiteral("_ERR: Short IPC frame from Glintar Mac/PC: 4 bytes");
        QTest::newRow("bogus length 255")
            << QByteArray(1, '\xFF')
            << QStringLiteral("_ERR: Oversize IPC frame from Glintar Mac/PC: 255 bytes");
        QTest::newRow("report of 21, checksum good")
            << CB::build(report.mid(1, report.size() - 2) + '\x33')
            << QStringLiteral("_ERR: Oversize IPC frame from Glintar Mac/PC: 21 bytes");
        QTest::newRow("report of 19")
            << checked(QByteArray::fromHex("010102000A0014001E0028020500020000000000").left(17))
            << QStringLiteral("_ERR: Malformed IPC Message from Glintar Mac/PC: command 02, 19 bytes");
        QTest::newRow("settings of 9")
            << checked(QByteArray::fromHex("0101F40012345600").left(7))
            << QStringLiteral("_ERR: Malformed IPC Message from Glintar Mac/PC: command f4, 9 bytes");
        QByteArray badChecksum = report;
        badChecksum[19] = static_cast<char>(badChecksum[19] + 1);
        QTest::newRow("bad checksum")
            << badChecksum << QStringLiteral("_ERR: Bad Checksum in IPC from Glintar Mac/PC");
        QTest::newRow("unknown command")
            << CB::build(0x77) << QStringLiteral("_ERR: Unknown IPC Message from Glintar Mac/PC");
        // Everything the format fixes must hold, not only the length byte and the checksum.
        for (const int at : {1, 2}) {
            QByteArray body = CB::build(CB::kQuit).mid(1, 3);
            body[at - 1] = 0x07;
            QTest::addRow("quit with byte %d not 1", at)
                << CB::build(body) << QStringLiteral("_ERR: Unknown IPC Message from Glintar Mac/PC");
        }
        QTest::newRow("quit of 6 bytes")
            << CB::build(CB::kQuit, QByteArray(1, '\0'))
            << QStringLiteral("_ERR: Malformed IPC Message from Glintar Mac/PC: command f0, 6 bytes");
        QTest::newRow("the quit of the random bytes FF 05 00 00 F0 0B")
            << QByteArray::fromHex("FF050000F00B")
            << QStringLiteral("_ERR: Oversize IPC frame from Glintar Mac/PC: 255 bytes");
        QTest::newRow("unnamed 0xF3") << CB::build(CB::kUnnamed) << QString();
    }
    void framesAndGarbageThatMustChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        QVERIFY(start(ownPid()));
        QStringList lines;
        GlintarTest::LogCapture log(lines); // after the start, which sets the program's log level
        QVERIFY(mPeer->sendAsOneRead(bytes));
        QCOMPARE(lines.filter(QStringLiteral("_ERR: ")), line.isEmpty() ? QStringList{} : QStringList{line});
        QVERIFY(!mApp->myFramewick);
        QCOMPARE(mQuits, 0);
        QCOMPARE(mApp->selection().cropLeft + mApp->selection().cropRight + mApp->selection().cropTop +
                     mApp->selection().cropBottom,
                 0);
        QCOMPARE(mApp->frameColor, QColor(0, 0, 0));
        QCOMPARE(mIpc->msgRepeatCount, 0);
        // Nothing of it holds up the next frame: it acts.
        QVERIFY(mPeer->sendAsOneRead(reportFrame(1, 2, 3, 4, 0)));
        QCOMPARE(mApp->selection().cropBottom, 4);
    }

    // Bytes that frame nothing in front of good frames, all in one read: one error line for the
    // fault, and every frame behind it acts (the last report stands).
    void framesBehindAFaultAllAct_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        QByteArray reports;
        for (qint16 i = 1; i <= 2000; ++i)
            reports += reportFrame(i, 2, 3, 4, 0);
        QTest::newRow("bad length before 2000 reports")
            << QByteArray(1, '\xFF') + reports
            << QStringLiteral("_ERR: Oversize IPC frame from Glintar Mac/PC: 255 bytes");
        QTest::newRow("four bytes of garbage before 2000 reports")
            << QByteArray::fromHex("040606F0") + reports
            << QStringLiteral("_ERR: Short IPC frame from Glintar Mac/PC: 4 bytes");
        // The frame cut short waits for the rest, takes in the start of the next and fails its
        // checksum with it; the next frame is then found inside it.
        QTest::newRow("a report cut short before 2000 reports")
            << reportFrame(-7, 2, 3, 4, 0).left(12) + reports
            << QStringLiteral("_ERR: Bad Checksum in IPC from Glintar Mac/PC");
    }
    void framesBehindAFaultAllAct()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        QVERIFY(start(ownPid()));
        QStringList lines;
        GlintarTest::LogCapture log(lines); // after the start, which sets the program's log level
        mPeer->send(bytes);
        QTRY_COMPARE(mApp->selection().cropLeft, 2000);
        QCOMPARE(lines.filter(QStringLiteral("_ERR: ")), QStringList{line});
        QCOMPARE(lines.filter(QStringLiteral("DBUG: Screen Select Response")).size(), 2000);
        QVERIFY(mApp->myFramewick && mApp->myFramewick->Visible());
    }

    // Seeded random bytes in reads of 1..4096 bytes act on nothing and are one fault; reports
    // each behind a run of them all act, one error line per run. The frame reader is the one
    // tst_ipc_frame_buffer takes through 64 MiB; here the program's dispatch stands behind it.
    void noiseActsOnNothing()
    {
        QVERIFY(start(ownPid()));
        QStringList lines;
        GlintarTest::LogCapture log(lines); // after the start, which sets the program's log level
        QRandomGenerator random(4623);
        IpcNoise::inReads(IpcNoise::randomBytes(random, 8 * 1024 * 1024), random,
                          [this](const QByteArray &read) { mIpc->ReceiveGLMsg(read); });
        QCOMPARE(lines.filter(QStringLiteral("_ERR: ")).size(), 1);
        QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^(INFO: Got new prefs|DBUG: Screen Select)")))
                    .isEmpty());
        QCOMPARE(mQuits, 0);
        QVERIFY(!mApp->myFramewick);
        QCOMPARE(mApp->frameColor, QColor(0, 0, 0));
    }
    void reportsBehindNoiseAllAct()
    {
        QVERIFY(start(ownPid()));
        QStringList lines;
        GlintarTest::LogCapture log(lines); // after the start, which sets the program's log level
        QRandomGenerator random(4624);
        constexpr int kReports = 20000;
        const QByteArray stream = IpcNoise::framesBehindNoise(
            random, kReports, [](int i) { return reportFrame(static_cast<qint16>(i + 1), 2, 3, 4, 0); });
        IpcNoise::inReads(stream, random, [this](const QByteArray &read) { mIpc->ReceiveGLMsg(read); });
        QCOMPARE(lines.filter(QStringLiteral("DBUG: Screen Select Response")).size(), kReports);
        QCOMPARE(mApp->selection().cropLeft, kReports);
        QCOMPARE(lines.filter(QStringLiteral("_ERR: ")).size(), kReports);
        QCOMPARE(mQuits, 0);
    }

    // A frame cut short in one read and the next frame in the read after: the next acts.
    void aFrameCutShortGivesWayToTheNextRead()
    {
        QVERIFY(start(ownPid()));
        QStringList lines;
        GlintarTest::LogCapture log(lines); // after the start, which sets the program's log level
        QVERIFY(mPeer->sendAsOneRead(reportFrame(1, 2, 3, 4, 0).left(12)));
        QVERIFY(lines.filter(QStringLiteral("_ERR: ")).isEmpty());
        QVERIFY(mPeer->sendAsOneRead(reportFrame(5, 6, 7, 8, 0)));
        QCOMPARE(lines.filter(QStringLiteral("_ERR: ")),
                 QStringList{QStringLiteral("_ERR: Bad Checksum in IPC from Glintar Mac/PC")});
        QCOMPARE(mApp->selection().cropBottom, 8);
        QVERIFY(mPeer->sendAsOneRead(reportFrame(9, 10, 11, 12, 0)));
        QCOMPARE(mApp->selection().cropBottom, 12);
    }

    // After garbage, a report split over two reads acts as itself: the quit that lies inside its
    // first part (its edges' bytes) never acts. The reader's clock stands still, so only the
    // report's rest ends its wait.
    void aReportSplitAfterGarbageActsAsItself()
    {
        mClock = [] { return qint64(0); };
        QVERIFY(start(ownPid()));
        const QByteArray report = reportFrame(0x0501, 0x01F0, 0x0900, 4, 0);
        QVERIFY(report.mid(4).startsWith(CB::build(CB::kQuit)));
        QVERIFY(mPeer->sendAsOneRead(QByteArray::fromHex("FF") + report.left(10)));
        QCOMPARE(mQuits, 0);
        QVERIFY(mPeer->sendAsOneRead(report.mid(10)));
        QCOMPARE(mApp->selection().cropLeft, 0x0501);
        QCOMPARE(mApp->selection().cropTop, 0x0900);
        QCOMPARE(mQuits, 0);
    }

    void quitFrameAndPeerClosingEndTheProgram_data()
    {
        QTest::addColumn<bool>("byFrame");
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("quit frame") << true << QByteArray();
        // Nothing more comes: the quit acts without waiting for the start in front of it to fill.
        QTest::newRow("quit frame behind a byte 0x14") << true << QByteArray::fromHex("14");
        // Behind garbage a report's start waits for its rest until the peer has been quiet.
        QTest::newRow("quit frame behind garbage and a report's start")
            << true << QByteArray::fromHex("FF14010102");
        QTest::newRow("peer closes") << false << QByteArray();
    }

    void quitFrameAndPeerClosingEndTheProgram()
    {
        QFETCH(bool, byFrame);
        QFETCH(QByteArray, before);
        QVERIFY(start(ownPid()));
        if (byFrame)
            mPeer->send(before + CB::build(CB::kQuit));
        else
            mPeer->closeTalker();
        QTRY_COMPARE(mQuits, 1);
        QCOMPARE(mQuitCode, 0);
    }

    void controlPageSeesTheApplication_data()
    {
        QTest::addColumn<QList<ScreenInfo>>("screens");
        QTest::addColumn<qint64>("outputScreen");
        QTest::addColumn<std::optional<qint64>>("left");
        const QList<ScreenInfo> two{kOneScreen.first(),
                                    ScreenInfo{QRect(-1280, 0, 1280, 1024), QRect(-1280, 0, 1280, 1024)}};
        const auto named = [](const char *name, int left, int width, bool primary) {
            const QRect r(left, 0, width, 1080);
            return ScreenInfo{r, r, 1.0, QString::fromLatin1(name), primary};
        };
        // Monitors L and R over the halves of the whole screen, in the order of a program that
        // ran before they were added; Glintar Control numbers them L 0, R 1, screen 2.
        const QList<ScreenInfo> halves{named("screen", 0, 1920, true), named("L", 0, 960, false),
                                       named("R", 960, 960, false)};
        QTest::newRow("main screen") << two << qint64(0) << std::optional<qint64>(0);
        QTest::newRow("screen left of it") << two << qint64(1) << std::optional<qint64>(-1280);
        QTest::newRow("screen gone") << two << qint64(2) << std::optional<qint64>();
        QTest::newRow("R over the right half") << halves << qint64(1) << std::optional<qint64>(960);
        QTest::newRow("the whole screen") << halves << qint64(2) << std::optional<qint64>(0);
    }

    void controlPageSeesTheApplication()
    {
        QFETCH(QList<ScreenInfo>, screens);
        QFETCH(qint64, outputScreen);
        QFETCH(std::optional<qint64>, left);
        using Edge = OculetPageHost::Edge;
        mScreens = screens;
        QVERIFY(start(ownPid(), false));
        QTRY_VERIFY(mIpc->talkerReady());
        mApp->outputScreen = outputScreen;
        AppOculetPageHost host(*mApp);
        QCOMPARE(host.outputScreenLeft(), left);
        // The page reads and writes the application's edges themselves.
        changeSelection(*mApp, [](SelectionReport &s) {
            s.cropTop = 11;
            s.cropRight = 22;
        });
        QCOMPARE(host.edge(Edge::Top), 11);
        QCOMPARE(host.edge(Edge::Right), 22);
        host.setEdge(Edge::Bottom, 33);
        QCOMPARE(mApp->selection().cropBottom, 33);
        host.SendSelection();
        QVERIFY(mPeer->waitForFrames(1));
        QCOMPARE(mPeer->frames().first(), CB::selection(0, 22, 11, 33, -1));
    }

    // The output screen gone: the page fails on "left" with the 500 page, and the top and
    // bottom it read before are the application's; nothing is sent.
    void controlPageWithTheOutputScreenGoneKeepsTopAndBottom()
    {
        QVERIFY(start(ownPid(), false));
        QTRY_VERIFY(mIpc->talkerReady());
        mApp->outputScreen = 3;
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, mIpc->httpPort());
        QVERIFY(client.waitForConnected(2000));
        client.write("GET /oculet?top=9&bottom=8&left=5 HTTP/1.1\r\nHost: a\r\n\r\n");
        const QByteArray expected = "HTTP/1.1 500 N/A\r\nContent-Length: " +
                                    QByteArray::number(HTTPServerSocket::kServerErrorPage.size()) +
                                    "\r\n\r\n" + HTTPServerSocket::kServerErrorPage;
        QByteArray answer;
        QTRY_COMPARE((answer += client.readAll()), expected);
        QCOMPARE(mApp->selection().cropTop, 9);
        QCOMPARE(mApp->selection().cropBottom, 8);
        QCOMPARE(mApp->selection().cropLeft, 0);
        // The next request that sends is the first frame Glintar Control gets.
        answer.clear();
        client.write("GET /oculet?top=1 HTTP/1.1\r\nHost: a\r\n\r\n");
        QTRY_VERIFY((answer += client.readAll()).startsWith("HTTP/1.1 200 N/A"));
        QVERIFY(mPeer->waitForFrames(1));
        QCOMPARE(mPeer->frames(), QList<QByteArray>{CB::selection(0, 0, 1, 8, -1)});
    }

    void aPeerThatIsNotTheParentIsRefused()
    {
        // pid 1 is never this test: both our listener and our talker refuse the peer.
        QVERIFY(start(1, false));
        QVERIFY(mPeer->connectToFramewick());
        QTRY_COMPARE(mPeer->talker().state(), QLocalSocket::UnconnectedState);
        QVERIFY(!mIpc->talkerReady());
        {
            // Dropped on the spot, never written: nothing is on its way to the peer.
            GlintarTest::LogCapture log;
            mApp->ipc().SendFullScreen();
            QVERIFY(log.hasStart(QStringLiteral("DBUG: IPC frame dropped, not connected: ")));
        }
        QVERIFY(mPeer->received.isEmpty());
        QVERIFY(!mApp->myFramewick);
        QCOMPARE(mQuits, 0); // a refused peer closing is not Glintar Control leaving
    }
};

QTEST_MAIN(TestGlintarIpc)
#include "tst_glintar_ipc.moc"
