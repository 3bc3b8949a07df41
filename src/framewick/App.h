#pragma once
// Framewick's application object: starts the program, holds the selection state every part of
// Framewick reads and writes, and owns the frame overlay, the control window and the heartbeat.
//
// The selection has one writer, setSelection(), which the receiver, the drag, the control window
// and the control page all call on the GUI thread; nothing there checks the order or range of the
// edges (each caller applies its own rules, and a reader that does arithmetic holds them first).

#include "framewick/FrameSuccession.h"
#include "framewick/Framewick.h"
#include "framewick/FramewickEnvironment.h"
#include "ipc/SelectionReport.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class InputState;
struct ScreenInfo;

namespace fw {

class FramewickIPC;
class OutputControlWindow;

class App : public QObject {
    Q_OBJECT

public:
    explicit App(FramewickEnvironment environment);
    ~App() override;

    // Start-up: log name and threshold, preferences file, aspect -1, the link and the control
    // page, then the 25 ms heartbeat. Creates no frame, and no control window yet (see
    // controlWindow()).
    void Event_Open();
    // Framewick became, or stopped being, the active application: a visible frame is replaced by
    // a new one, shown on the output screen (once the visible frame's first paint is on the
    // screen, when that is still on its way, and once the user lets go of a frame held).
    void Event_Activate();
    void Event_Deactivate();
    // Creates the frame when there is none, then (re-)initialises it on the output screen.
    void InitMyFramewick();
    // Drops the frame and closes it; the next InitMyFramewick makes a new one, starting from the
    // dropped frame's pictures. A dropped frame on the screen stays there until the frame made in
    // its place is on the screen too (or, when none is shown in its place, until this event is
    // done), so the band never leaves the screen in a replacement; it takes no press from now on.
    void DropMyFramewick();
    void ReadPrefs() {}
    // One heartbeat tick: the frame's work, when a frame exists.
    void HeartBeatTimer_Action();

    // What the receiver of Glintar Control's frames calls. A report or a settings frame while no
    // frame exists first makes the frame (hidden) and has the control window shown once the
    // frame's first paint is done (at the next heartbeat tick when the frame stays hidden, after
    // a second at most when its paint never comes). A report passes
    // the repeat rule (see FramewickIPC::listenStatus) and is applied only while nobody holds the
    // frame: the state is set, the frame redrawn and shown, the controls brought up to date.
    // frame is the report's own bytes as its length byte cuts them: a report repeats the one
    // before when its frame has the same length and the same bytes, including bytes the report
    // does not decode.
    void ReceiveSelectionReport(const SelectionReport &report, const QByteArray &frame);
    // The same for a caller that holds only the decoded report: its frame is the one Glintar
    // Control writes for it.
    void ReceiveSelectionReport(const SelectionReport &report);
    // A settings frame: the frame colour and the output screen (a new screen re-lays the frame).
    void ReceiveSettingsFrame(const QColor &color, int screen);
    // The quit frame, and the connection to Glintar Control lost: the program ends (exit 0).
    void ReceiveQuit();
    void ReceiveConnectionLost();

    // Ends the program with exit code 0.
    void Quit();

    // The screens in the platform's order (this process's own, primary first as a rule): for
    // placing windows, never for outputScreen.
    [[nodiscard]] QList<ScreenInfo> PlatformScreens() const;
    // The same screens in output-screen order (OutputScreens): outputScreen counts in this list,
    // as Glintar Control's number does.
    [[nodiscard]] QList<ScreenInfo> OutputScreens() const;
    // The screen outputScreen names, in output-screen order; the first one when that number names
    // none, and none without screens.
    [[nodiscard]] std::optional<ScreenInfo> OutputScreenOrFirst() const;
    [[nodiscard]] FramewickIPC &ipc() const { return *mEnv.ipc; }
    [[nodiscard]] InputState &input() const { return *mEnv.input; }
    [[nodiscard]] const FramewickEnvironment &environment() const { return mEnv; }
    // The control window, built hidden on first use (what fails in building it goes to the
    // caller). The program first uses it when it first shows it, after the frame's first band:
    // building it at start-up held the band back by as long as the band takes to draw.
    [[nodiscard]] OutputControlWindow &controlWindow();
    // White pictures of this size for a new frame: the ones made ahead for the first frame when
    // they have that size, else new ones.
    [[nodiscard]] Framewick::WhitePictures takeWhitePictures(QSize size);
    // Whether a frame lays out the resolution warning's label: only once the program's first band
    // is on the screen. The label is measured with the font database, whose first reading held
    // the first band back by a fifth of its time; the first band goes without it, and the frame
    // is drawn again with it as soon as that band is on the screen (before the control window).
    [[nodiscard]] bool labelsLaidOut() const { return mFirstBand == FirstBand::OnScreen; }

    // The selection state: edges in pixels of the unit's raster, (0, 0) at its top-left corner,
    // drawn one to one on the output screen; the aspect -1 none yet, 0 "4:3", 1 "Manual", 2
    // "16:9"; the video size the unit receives, 0 until the first report; the register bytes as
    // last reported (the control window reads them from activeRegister).
    [[nodiscard]] const SelectionReport &selection() const { return mSelection; }
    // Stores the selection as given; redraws nothing (each caller draws when it wants the frame to
    // show it).
    void setSelection(const SelectionReport &selection);
    // The lit memory registers as last reported (two bytes), none before the first report.
    std::optional<QByteArray> activeRegister;
    QColor frameColor = QColor(0, 0, 0);
    // Index of the screen the frame covers.
    qint64 outputScreen = 0;
    // Whether a selection report has been applied: until then a video size of 0 means "not known
    // yet", not "gone", so a frame made by the settings frame alone keeps the program running.
    bool selectionReportApplied = false;

    std::unique_ptr<Framewick> myFramewick;
    // None until controlWindow() builds it.
    std::unique_ptr<OutputControlWindow> outputControlWin;
    QTimer myHeartbeat;

private:
    void replaceVisibleFrame();
    void makeFrameIfNone();
    // Makes the first frame's pictures for the output screen while no frame exists yet, in the
    // idle time start-up leaves until Glintar Control's first frame arrives (their memory only:
    // the band fills what it shows).
    void makePicturesAhead();
    // What the succession sees of the current frame.
    [[nodiscard]] FrameSuccession::Frame currentFrame() const;
    // Does what the succession asks after one of its events.
    void follow(FrameSuccession::Steps steps);
    void closeDroppedFrames();
    // The frame's window is on the screen: the first time, the frame is drawn again with its
    // label (see labelsLaidOut); dropped frames go, the control window comes, and a replacement
    // held back for it runs.
    void frameOnScreen();

    FramewickEnvironment mEnv;
    SelectionReport mSelection;
    // The program's first band: awaited until a frame's first paint is on the screen.
    enum class FirstBand { Awaited, OnScreen };
    FirstBand mFirstBand = FirstBand::Awaited;
    // Dropped frames whose windows are still on the screen, the last dropped last.
    std::vector<std::unique_ptr<Framewick>> mDropped;
    FrameSuccession mSuccession;
    // The first frame's pictures, made ahead (see makePicturesAhead) and not taken yet.
    std::optional<Framewick::WhitePictures> mPicturesAhead;
    // The last report's frame; none before the first.
    std::optional<QByteArray> mLastMsg;
};

} // namespace fw
