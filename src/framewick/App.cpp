#include "framewick/App.h"

#include "GlintarVersion.h"
#include "core/OutputScreens.h"
#include "core/PrefManager.h"
#include "core/ScreenInfo.h"
#include "core/VorloCore.h"
#include "framewick/Framewick.h"
#include "framewick/FramewickIPC.h"
#include "framewick/OutputControlWindowPC.h"
#include "ipc/ControlBlock.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <stdexcept>
#include <utility>

namespace fw {

namespace {
constexpr int kHeartbeatMs = 25;
constexpr int kHttpPort = 5201;
} // namespace

App::App(FramewickEnvironment environment) : mEnv(std::move(environment))
{
    if (!mEnv.ipc || !mEnv.input || !mEnv.screens || !mEnv.makeTimer || !mEnv.quit)
        throw std::invalid_argument("Framewick App: incomplete environment");
    connect(&myHeartbeat, &QTimer::timeout, this, &App::HeartBeatTimer_Action);
    mEnv.ipc->attach(*this);
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                Event_Activate();
            else if (state == Qt::ApplicationInactive)
                Event_Deactivate();
        });
    }
}

App::~App()
{
    // The frames read the application's state; they go first.
    mDropped.clear();
    myFramewick.reset();
    outputControlWin.reset();
}

void App::Event_Open()
{
    VorloCore::programName = QStringLiteral("Framewick");
    // Development, alpha and beta builds log from level 1, a final build from level 3.
    VorloCore::logLevel = GlintarVersion::kIsRelease ? VorloCore::kError : VorloCore::kInfo;
    PrefManager::InitPrefs(mEnv.prefsName);
    ReadPrefs();
    selection.aspect = -1;
    outputControlWin = std::make_unique<OutputControlWindowPC>(*this);
    mEnv.ipc->Init();
    mEnv.ipc->InitHTTP(kHttpPort);
    myHeartbeat.setSingleShot(false);
    myHeartbeat.setInterval(kHeartbeatMs);
    myHeartbeat.setTimerType(Qt::PreciseTimer);
    myHeartbeat.start();
}

void App::Event_Activate()
{
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("Activated"));
    replaceVisibleFrame();
}

void App::Event_Deactivate()
{
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("Deactivated"));
    replaceVisibleFrame();
}

void App::replaceVisibleFrame()
{
    mReplaceWhenOnScreen = false;
    if (!myFramewick || !myFramewick->Visible())
        return;
    if (myFramewick->isVisible() && !myFramewick->onScreen()) {
        // Its first paint is on its way: the replacement waits for it instead of holding it back,
        // and starts from what it shows.
        mReplaceWhenOnScreen = true;
        return;
    }
    DropMyFramewick();
    InitMyFramewick();
    myFramewick->UpdateShow();
}

void App::DropMyFramewick()
{
    if (!myFramewick)
        return;
    mDropped.push_back(std::move(myFramewick));
    // With no frame shown in its place by then, the dropped one goes once this event is done.
    QTimer::singleShot(0, this, &App::closeDroppedFrames);
}

void App::closeDroppedFrames()
{
    if (myFramewick && myFramewick->isVisible() && !myFramewick->onScreen())
        return; // its first paint is on its way: closed when it is on the screen
    for (std::unique_ptr<Framewick> &dropped : std::exchange(mDropped, {})) {
        dropped->Close();
        // Released once the event at hand is done: activation can arrive while the window system
        // is still delivering events to this overlay.
        dropped.release()->deleteLater();
    }
}

void App::frameOnScreen()
{
    closeDroppedFrames();
    if (mReplaceWhenOnScreen)
        replaceVisibleFrame();
}

void App::InitMyFramewick()
{
    if (!myFramewick) {
        myFramewick = std::make_unique<Framewick>(*this);
        if (!mDropped.empty())
            myFramewick->continueFrom(*mDropped.back());
        connect(myFramewick.get(), &OverlayWindow::shownOnScreen, this, &App::frameOnScreen);
    }
    myFramewick->Init();
}

void App::HeartBeatTimer_Action()
{
    // A frame shown in a dropped one's place and then hidden again before it reached the screen
    // no longer keeps the dropped one there.
    if (!mDropped.empty())
        closeDroppedFrames();
    // A held-back replacement whose frame went off the screen, or never got there, runs now.
    if (mReplaceWhenOnScreen && !(myFramewick && myFramewick->isVisible() && !myFramewick->onScreen()))
        replaceVisibleFrame();
    if (myFramewick)
        myFramewick->Refresh();
}

void App::makeFrameIfNone()
{
    if (myFramewick)
        return;
    InitMyFramewick();
    myFramewick->Hide();
    if (outputControlWin)
        outputControlWin->show();
}

void App::ReceiveSelectionReport(const SelectionReport &report)
{
    namespace CB = ControlBlock;
    QByteArray arguments;
    const auto append16 = [&arguments](qint64 value) {
        arguments.append(static_cast<char>((value >> 8) & 0xFF));
        arguments.append(static_cast<char>(value & 0xFF));
    };
    for (const qint64 edge : {report.cropLeft, report.cropRight, report.cropTop, report.cropBottom})
        append16(edge);
    arguments.append(static_cast<char>(report.aspect & 0xFF));
    append16(report.screenWidth);
    append16(report.screenHeight);
    arguments.append(static_cast<char>(report.register0));
    arguments.append(static_cast<char>(report.register1));
    ReceiveSelectionReport(report, CB::build(CB::kSelectionReport, arguments));
}

void App::ReceiveSelectionReport(const SelectionReport &report, const QByteArray &frame)
{
    makeFrameIfNone();

    // The repeat rule: after a recall nothing is applied until the same report has come more than
    // five times in a row; otherwise a report equal to the one before is not applied again.
    FramewickIPC &link = *mEnv.ipc;
    const bool repeated = mLastMsg && *mLastMsg == frame;
    link.msgRepeatCount = repeated ? link.msgRepeatCount + 1 : 0;
    mLastMsg = frame;
    if (link.listenStatus == 1) {
        if (link.msgRepeatCount <= 5)
            return;
        link.listenStatus = 0;
    } else if (repeated) {
        return;
    }

    if (!myFramewick || myFramewick->status != 0)
        return; // the user holds the frame: the release sends the new selection anyway
    selection = report;
    QByteArray registers;
    registers.append(static_cast<char>(report.register0));
    registers.append(static_cast<char>(report.register1));
    activeRegister = registers;
    selectionReportApplied = true;
    myFramewick->DrawFrame();
    myFramewick->UpdateShow();
    if (outputControlWin)
        outputControlWin->UpdateControls();
}

void App::ReceiveSettingsFrame(const QColor &color, int screen)
{
    makeFrameIfNone();
    frameColor = color;
    if (screen != outputScreen) {
        outputScreen = screen;
        InitMyFramewick();
    }
    if (myFramewick)
        myFramewick->SmartUpdate(0, 0, true);
}

void App::ReceiveQuit()
{
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("Quit requested by Glintar Control"));
    Quit();
}

void App::ReceiveConnectionLost()
{
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("IPC Listen: GL Application Quit"));
    Quit();
}

void App::Quit()
{
    mEnv.quit(0);
}

QList<ScreenInfo> App::Screens() const
{
    return mEnv.screens();
}

QList<ScreenInfo> App::OutputScreens() const
{
    return OutputScreens::arrange(mEnv.screens());
}

} // namespace fw
