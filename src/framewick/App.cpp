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

App::App(FramewickEnvironment environment)
    : mEnv(std::move(environment)), mSuccession([this] { return currentFrame(); })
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
    // The disk waits until the first band is on the screen (a first start's file, a sync, can
    // take a good part of a second); the program's end writes what waits all the same.
    PrefManager::HoldWrites();
    ReadPrefs();
    SelectionReport none;
    none.aspect = -1;
    setSelection(none);
    mEnv.ipc->Init();
    mEnv.ipc->InitHTTP(kHttpPort);
    myHeartbeat.setSingleShot(false);
    myHeartbeat.setInterval(kHeartbeatMs);
    myHeartbeat.setTimerType(Qt::PreciseTimer);
    myHeartbeat.start();
    QTimer::singleShot(0, this, &App::makePicturesAhead);
}

void App::makePicturesAhead()
{
    const std::optional<ScreenInfo> screen = OutputScreenOrFirst();
    if (myFramewick || mPicturesAhead || !screen)
        return; // the first frame came first
    mPicturesAhead = Framewick::makeWhitePictures(screen->bounds.size());
}

Framewick::WhitePictures App::takeWhitePictures(QSize size)
{
    std::optional<Framewick::WhitePictures> ahead = std::exchange(mPicturesAhead, std::nullopt);
    if (ahead && ahead->content.size() == size && ahead->mask.size() == size)
        return std::move(*ahead);
    return Framewick::makeWhitePictures(size);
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

FrameSuccession::Frame App::currentFrame() const
{
    if (!myFramewick)
        return {};
    return {.exists = true,
            .shown = myFramewick->Visible(),
            .paintPending = myFramewick->firstPaintPending(),
            .held = myFramewick->status != 0};
}

void App::follow(FrameSuccession::Steps steps)
{
    if (steps.warnUnpainted)
        VorloCore::Log(VorloCore::kWarning,
                       QStringLiteral("Overlay not painted %1 ms after it was shown: no longer waited for")
                           .arg(FrameSuccession::kFirstPaintTicks * kHeartbeatMs));
    if (steps.closeDropped)
        closeDroppedFrames();
    if (steps.showControlWindow)
        controlWindow().show();
    if (steps.replace) {
        DropMyFramewick();
        InitMyFramewick();
        myFramewick->UpdateShow();
    }
}

void App::replaceVisibleFrame()
{
    follow(mSuccession.activate());
}

void App::DropMyFramewick()
{
    if (!myFramewick)
        return;
    // It may stay on the screen a while yet, until its replacement is there: a press on it then
    // would begin a hold whose release never comes once it closes.
    myFramewick->setIgnoreMouseClicks(true);
    mDropped.push_back(std::move(myFramewick));
    mSuccession.dropped();
    // With no frame shown in its place by then, the dropped one goes once this event is done.
    QTimer::singleShot(0, this, [this] { follow(mSuccession.dropDone()); });
}

void App::closeDroppedFrames()
{
    for (std::unique_ptr<Framewick> &dropped : std::exchange(mDropped, {})) {
        dropped->Close();
        // Released once the event at hand is done: activation can arrive while the window system
        // is still delivering events to this overlay.
        dropped.release()->deleteLater();
    }
}

void App::frameOnScreen()
{
    if (mFirstBand == FirstBand::Awaited) {
        mFirstBand = FirstBand::OnScreen;
        PrefManager::ReleaseWrites();
        if (myFramewick) {
            myFramewick->DrawFrame();
            myFramewick->Update();
        }
    }
    follow(mSuccession.painted());
}

OutputControlWindow &App::controlWindow()
{
    if (!outputControlWin)
        outputControlWin = std::make_unique<OutputControlWindowPC>(*this);
    return *outputControlWin;
}

void App::InitMyFramewick()
{
    if (!myFramewick) {
        myFramewick = std::make_unique<Framewick>(*this);
        mSuccession.made();
        if (!mDropped.empty())
            myFramewick->continueFrom(*mDropped.back());
        connect(myFramewick.get(), &OverlayWindow::shownOnScreen, this, &App::frameOnScreen);
    }
    myFramewick->Init();
}

void App::HeartBeatTimer_Action()
{
    follow(mSuccession.tick());
    if (myFramewick)
        myFramewick->Refresh();
}

void App::makeFrameIfNone()
{
    if (myFramewick)
        return;
    InitMyFramewick();
    myFramewick->Hide();
    mSuccession.controlWindowWanted();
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
    setSelection(report);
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

void App::setSelection(const SelectionReport &selection)
{
    mSelection = selection;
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

QList<ScreenInfo> App::PlatformScreens() const
{
    return mEnv.screens();
}

QList<ScreenInfo> App::OutputScreens() const
{
    return OutputScreens::arrange(mEnv.screens());
}

std::optional<ScreenInfo> App::OutputScreenOrFirst() const
{
    const QList<ScreenInfo> screens = OutputScreens();
    if (screens.isEmpty())
        return std::nullopt;
    const bool named = outputScreen >= 0 && outputScreen < screens.size();
    return screens.at(named ? static_cast<qsizetype>(outputScreen) : 0);
}

} // namespace fw
