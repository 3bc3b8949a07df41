#include "platform/window/FrameHints.h"

#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <cstdlib>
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
    xcb_flush(connection);
    return true;
}
