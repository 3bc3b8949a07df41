#include "platform/window/FrameHints.h"

#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply); // xcb hands out malloc'ed replies
    return atom;
}

// A utility window of a window group is kept above the group's other windows (openbox keeps it
// there as a window transient for its whole program), so the program's main window could never
// come to the front over it. Out of the group it stacks like any other window; Qt reads WM_HINTS
// back before it changes them later, so the group stays cleared.
void leaveWindowGroup(xcb_connection_t *connection, xcb_window_t id)
{
    constexpr uint32_t kWindowGroupHint = 1U << 6; // ICCCM 4.1.2.4: flags, then 8 fields
    constexpr uint32_t kFields = 9;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kFields);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == int(kFields * 4)) {
        std::array<uint32_t, kFields> hints{};
        std::memcpy(hints.data(), xcb_get_property_value(reply), sizeof(hints));
        if (hints[0] & kWindowGroupHint) {
            hints[0] &= ~kWindowGroupHint;
            hints[8] = 0;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                                32, kFields, hints.data());
        }
    }
    std::free(reply);
}

} // namespace

bool FrameHints::withoutFullScreen(QWidget *window)
{
    if (!window)
        return false;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t type = internAtom(connection, "_NET_WM_WINDOW_TYPE");
    const std::array<xcb_atom_t, 2> kinds = {internAtom(connection, "_NET_WM_WINDOW_TYPE_UTILITY"),
                                             internAtom(connection, "_NET_WM_WINDOW_TYPE_NORMAL")};
    if (type == XCB_ATOM_NONE || kinds[0] == XCB_ATOM_NONE || kinds[1] == XCB_ATOM_NONE)
        return false;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(kinds.size()), kinds.data());
    leaveWindowGroup(connection, id);
    xcb_flush(connection);
    return true;
}
