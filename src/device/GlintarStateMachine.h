#pragma once
// A unit's connection state machine: one step per polling tick (the request states send, the
// wait states count down to a time-out and ask again), the bootloader device's steps, and the
// receive side, which hands each reply to the reply parser (GlintarReplyParser).
// The unit owns it. It holds the connection state, its wait counts and timing, and the counters
// of the menu download and refresh, and is their one writer: others (the reply parser too) read
// the two groups of counters whole and move them only through the named steps below, which keep
// their rules (the wait time-out follows the period, the download walks its menus and controls
// in order).

#include "device/CommState.h"
#include "device/ReplyWait.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

class Glintar;
namespace GlintarTest {
struct UnitAccess;
}

class GlintarStateMachine {
public:
    // The connection's status and step timing.
    struct Connection {
        bool commEnabled = false;
        qint64 glintarStatus = 0;   // 0 running, 1 loading a cached menu, 2 closed
        qint64 interfaceStatus = 0; // 0 started, 1 panel built, 3 closed
        qint64 commPeriod = 1;
        qint64 waitCycleCount = 0;
        qint64 waitCycleTimeOut = 0; // 200 / commPeriod: 50, 100 or 200
        qint64 waitCycleTimeOutCount = 0;
        qint64 loadTimeStartTicks = 0;
        // -1 when no firmware is being written; 0 and up while the bootloader takes the image.
        qint64 bootProgress = -1;
    };
    // The menu download and the refresh of the selected menu.
    struct Download {
        quint8 menuCount = 0;
        qint64 menuReqNumber = 0;
        qint64 controlDefReqNum = 0;
        qint64 controlValListItemReqNum = 0;
        bool cachedMenu = false;
        qint64 menuRefreshControlIndex = 0;
        qint64 menuSelected = 0;
        // What the unit refused during the download (headers, definitions, texts, values,
        // items): a download with a gap is shown but not cached.
        qint64 refusals = 0;
    };

    // owner: the unit, which outlives this part.
    explicit GlintarStateMachine(Glintar &owner) : mUnit(owner) {}

    [[nodiscard]] CommState commControlState() const { return mCommControlState; }
    // The next step is `state`; also puts a unit into a state to test one step.
    void GoToState(CommState state) { mCommControlState = state; }
    [[nodiscard]] const Connection &connection() const { return mConnection; }
    [[nodiscard]] const Download &download() const { return mDownload; }

    // Startup: the unit starts loading at `ticks` (the download's time is counted from here).
    void LoadStarts(qint64 ticks) { mConnection.loadTimeStartTicks = ticks; }
    // Startup: no panel is built yet (interfaceStatus 0); a step acts every `commPeriod` polling
    // ticks, and a wait times out after 200 / commPeriod steps (50, 100 or 200).
    void SetTiming(qint64 commPeriod);
    // The steps run (the bootloader device, whose link is never opened here).
    void Enable() { mConnection.commEnabled = true; }
    // The link is open: the unit runs (glintarStatus 0), the steps run, and the first one asks
    // for the module header (state 2).
    void LinkOpened();
    // Glintar::Close: the steps end for good; the unit (glintarStatus 2) and its panel
    // (interfaceStatus 3) count as closed, in state 51.
    void Close();
    // The menu count a file gives before its menus are appended.
    void SetMenuCount(quint8 count) { mDownload.menuCount = count; }
    // The panel shows menu `menu`: the refresh polls its controls.
    void SelectMenu(qint64 menu) { mDownload.menuSelected = menu; }
    // The refresh starts over at the first control of the selected menu.
    void RestartRefresh() { mDownload.menuRefreshControlIndex = 0; }

    // One step of the connection state machine.
    void GLCommControl();
    void KBootCommControl();
    // The panel builder has built the unit's panel (interfaceStatus 1).
    void InterfaceBuilt() { mConnection.interfaceStatus = 1; }
    // The unit's panel is shown: polling goes on with the refresh of the selected menu (state 21).
    void ResumeRefresh() { mCommControlState = CommState::Refresh; }
    // The firmware updater has taken the unit over: its steps go to the updater (state 52).
    void EnterFirmwareUpdate() { mCommControlState = CommState::Firmware; }

    // Whether a reply's numbers name the download's request in flight: the menu header of the
    // menu asked for, the definition, text or value of the control asked for, its item asked for.
    // Any other reply of the download answers an earlier request and is dropped.
    [[nodiscard]] bool awaitsMenu(qint64 menuNumber) const { return menuNumber == mDownload.menuReqNumber; }
    [[nodiscard]] bool awaitsControl(qint64 control) const { return control == mDownload.controlDefReqNum; }
    [[nodiscard]] bool awaitsItem(qint64 control, qint64 item) const
    {
        return awaitsControl(control) && item == mDownload.controlValListItemReqNum;
    }

    // A refusal (not acknowledged, unsupported) carries no numbers: true when it answers the
    // request in flight, false while a reply of a request asked before it may still come.
    [[nodiscard]] bool placesRefusal() const { return mWait.placesRefusal(); }
    // False from a run of time-outs with no frame from the unit until its next frame: the unit's
    // row says that it does not answer.
    [[nodiscard]] bool answering() const { return mWait.standing() == ReplyWait::Standing::Answering; }
    // The steps the wait in progress lasts: the base time-out, grown while the unit answers late.
    [[nodiscard]] qint64 waitLimit() const { return mWait.limit(mConnection.waitCycleTimeOut); }
    // The control that the refresh poll in flight asks for; -1 when no poll is in flight.
    [[nodiscard]] qint64 polledControl() const;
    // A control block that is none of the table came: true for the first of a run of them, which
    // alone is logged. A block of the table ends the run.
    [[nodiscard]] bool blockOutsideTable() { return !std::exchange(mBlocksOutsideTable, true); }
    void blockOfTable() { mBlocksOutsideTable = false; }
    // A request state has queued `request` (type and payload; empty for a change, which is never
    // the one before asked again): its wait starts.
    void requestSent(const QByteArray &request);

    // What a reply does to the counters, as the reply parser applies it.
    // A reply has answered the request in flight: the next wait starts from nothing.
    void restartWait() { mConnection.waitCycleCount = 0; }
    // The version names a cached menu: it is loaded after ten quiet steps (state 46).
    void expectCachedMenu();
    // The unit has `count` menus: their headers are asked for from the first (state 12).
    void menusCounted(quint8 count);
    // The awaited menu header is stored: the next header, or after the last the definitions.
    void menuHeaderStored();
    // The definitions are asked for, from the lowest listed control on (state 14).
    void startControlDefs();
    // The control's value-list items are asked for, from the first (state 17).
    void startValueList();
    // The awaited value-list item is stored: the next, or after the control's `count` the next
    // control.
    void valueListItemStored(qint64 count);
    // The check of the menus held (a download, or the cache's) against the unit: the count
    // matched, the headers are compared from the first; one more header matched; all matched: the
    // download is cached, the panel built and the refresh starts.
    void checkMenuHeaders();
    void menuHeaderChecked();
    void menusChecked();
    // The menus held are not the unit's (`why` says how it showed): a cache entry is set aside,
    // a panel built from them goes, and the menus are downloaded afresh.
    void downloadAfresh(const QString &why);
    // The unit refused a request of the download: the download goes on, but is not cached.
    void downloadRefused() { ++mDownload.refusals; }
    // The module has started: a firmware update counts its progress from 0.
    void moduleStarted() { mConnection.bootProgress = 0; }

    // State-machine helpers.
    [[nodiscard]] int GetLastCntlNum() const;
    [[nodiscard]] bool GetNextCntlNum(int start);
    [[nodiscard]] int GetNextMenuRefreshIndex(int index, const QList<qint64> &controlNumbers) const;
    void WaitUntilTryingTo(CommState state);
    // A received reply, applied by the reply parser (GlintarReplyParser): type is the frame's
    // byte 1, packet the whole received report. False when the frame is malformed (a field runs
    // past its end): it is dropped as if it had never arrived (nothing stored, state and wait
    // count as before it), so the waiting state times out and asks again.
    [[nodiscard]] bool ReceiveReply(quint8 type, const QByteArray &packet);
    // The menu-cache file name: modelNumber_swVersion_hwVersion.cached.json in the cache folder.
    [[nodiscard]] QString menuCacheFile() const;

private:
    // Tests put a unit into the state they start from (tests/support/UnitSetup.h).
    friend struct GlintarTest::UnitAccess;
    void setConnection(const Connection &connection) { mConnection = connection; }
    void setDownload(const Download &download) { mDownload = download; }

    void standingChanged();

    Glintar &mUnit;
    CommState mCommControlState = CommState::Inactive;
    Connection mConnection;
    Download mDownload;
    ReplyWait mWait;
    QByteArray mInFlight; // the request the wait in progress is for
    bool mBlocksOutsideTable = false;
};
