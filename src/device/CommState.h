#pragma once
// The connection states of a unit. Each value is the state's number, so the log's "CCS: 21" and
// a test's expectation name the same thing; the names say what the state machine does there.
// "Request" states queue a request and move to the "Await" state that follows, which times out
// back to its request state.

#include <QString>

enum class CommState : int {
    Inactive = 0,             // before Startup: nothing happens
    Idle = 1,                 // presence requests only
    RequestWrenletHeader = 2, // first request of a new unit
    AwaitWrenletHeader = 3,
    RequestSystemInfo = 4,
    AwaitSystemInfo = 5,
    RequestHeader = 6,
    AwaitHeader = 7,
    RequestVersion = 8,
    AwaitVersion = 9,
    RequestMenuCount = 10,
    AwaitMenuCount = 11,
    RequestMenuHeader = 12,
    AwaitMenuHeader = 13,
    NextControlDef = 14, // picks the next control to download, or ends the download
    RequestControlDef = 15,
    AwaitControlDef = 16,
    RequestValueListItem = 17,
    AwaitValueListItem = 18,
    RequestInitialValue = 19,
    AwaitInitialValue = 20,
    Refresh = 21, // polls the selected menu's controls one at a time
    AwaitRefresh = 22,
    RequestSelection = 23, // screen-selection report of a unit with the link
    AwaitSelection = 24,
    RequestInitialString = 26,
    AwaitInitialString = 27,
    RequestRenameHeader = 28,
    AwaitRenameHeader = 29,
    RequestInitialSelection = 44,
    AwaitInitialSelection = 45,
    LoadCache = 46, // loads the menu cache after a short wait
    SendUserChange = 47,
    AwaitUserChange = 48,
    SendQueuedChange = 49, // replays queued changes (settings load)
    AwaitQueuedChange = 50,
    Closed = 51,
    Firmware = 52, // the firmware updater drives the unit
    // The menu count and headers asked for again and compared with the menus held, before the
    // menus of the cache are used and before a download is written to the cache.
    RequestCheckMenuCount = 53,
    AwaitCheckMenuCount = 54,
    RequestCheckMenuHeader = 55,
    AwaitCheckMenuHeader = 56,
};

// The state's number, as the log lines show it.
[[nodiscard]] constexpr int stateNumber(CommState state)
{
    return static_cast<int>(state);
}

[[nodiscard]] inline QString stateText(CommState state)
{
    return QString::number(stateNumber(state));
}
