// Small pieces shared by the window's X11 helpers: replies, atoms, and a
// connection of the program's own beside Qt's.
#pragma once

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace quorvella::x11 {

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

inline xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        std::free);
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Qt's connection to the X server, when it runs on one.
inline xcb_connection_t *qtConnection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Qt's own connection hands every event to Qt: waiting for an answer from
// another client needs a connection of its own, to the server $DISPLAY names.
struct OwnConnection
{
    OwnConnection() : c(xcb_connect(nullptr, &screen), xcb_disconnect) { }
    bool ok() const { return !xcb_connection_has_error(c.get()); }
    // The root window of the connection's screen; none when it could not connect.
    xcb_window_t root() const
    {
        if (!ok())
            return XCB_WINDOW_NONE;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
        for (int i = 0; i < screen && it.rem; ++i)
            xcb_screen_next(&it);
        return it.rem ? it.data->root : xcb_window_t{XCB_WINDOW_NONE};
    }

    int screen = 0;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c;
};

// Hands the connection's events of one type (`Event`, numbered `type`) to
// `take` until it returns true (then true), for at most `wait` (then false).
template <typename Event, typename Take>
bool waitForEvent(xcb_connection_t *c, uint8_t type, std::chrono::milliseconds wait, Take take)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        while (const Reply<xcb_generic_event_t> e{xcb_poll_for_event(c), std::free}) {
            if ((e->response_type & 0x7F) == type && take(reinterpret_cast<const Event &>(*e)))
                return true;
        }
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(c))
            return false;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

} // namespace quorvella::x11
