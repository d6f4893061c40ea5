// The window manager's frame around a window on X11, read from _NET_FRAME_EXTENTS.
#include "x11frame.h"

#include "x11connection.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QMetaObject>
#include <QPointer>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace quorvella {

namespace {

using x11::internAtom;
using x11::qtConnection;
using x11::Reply;

// A 32-bit property's values, empty when it is missing or of another type.
std::vector<uint32_t> readCardinals(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    const Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, false, w, property, type, 0, 4096), nullptr), std::free);
    // A missing property comes back with type None, and one of another type with its real type and
    // no data, so the type check catches both. A null reply means the request failed, for example
    // because the window is gone.
    if (!r || r->type != type || r->format != 32)
        return {};
    const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r.get()));
    // The length is in bytes: 16 bytes give four values.
    return {v, v + xcb_get_property_value_length(r.get()) / 4};
}

// _NET_FRAME_EXTENTS holds left, right, top, bottom.
std::optional<QMargins> readExtents(xcb_connection_t *c, xcb_window_t w, xcb_atom_t extents)
{
    const std::vector<uint32_t> v = readCardinals(c, w, extents, XCB_ATOM_CARDINAL);
    if (v.size() != 4)
        return std::nullopt;
    // QMargins takes left, top, right, bottom, so the middle two swap: 1, 2, 30, 4 becomes left 1,
    // top 30, right 2, bottom 4.
    return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
}

} // namespace

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb") && qtConnection() != nullptr; }

std::optional<QMargins> QueryFrameExtents(const QWindow &window, std::chrono::milliseconds wait)
{
    if (!onX11())
        return std::nullopt;
    // Waiting for the window manager's answer needs a connection of our own.
    const x11::OwnConnection own;
    xcb_connection_t *c = own.c.get();
    const xcb_window_t root = own.root();
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    const auto w = static_cast<xcb_window_t>(window.winId());

    // Only on the server the window lives on (Qt may have been told another display).
    const xcb_atom_t pidAtom = internAtom(c, "_NET_WM_PID");
    const std::vector<uint32_t> pid = readCardinals(c, w, pidAtom, XCB_ATOM_CARDINAL);
    // Window ids are unique only within one server, so the same number on another display could be
    // some other program's window. A missing pid also ends the query.
    if (pid.size() != 1 || pid[0] != static_cast<uint32_t>(getpid()))
        return std::nullopt;

    const xcb_atom_t extents = internAtom(c, "_NET_FRAME_EXTENTS");
    const xcb_atom_t request = internAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Selected before the first read, so a change between that read and the wait still arrives as
    // an event. The mask belongs to this connection alone and leaves Qt's selection on the window
    // as it was.
    xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
    if (auto known = readExtents(c, w, extents))
        return known;
    const std::vector<uint32_t> supported = readCardinals(c, root, internAtom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    // A window manager that does not list the request would not answer it, and the caller would
    // sit through the whole `wait`.
    if (std::find(supported.begin(), supported.end(), request) == supported.end())
        return std::nullopt;

    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = w;
    ask.type = request;
    // Goes to the root window with the substructure masks because the window manager listens
    // there; the window meant is named inside the message.
    xcb_send_event(c, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&ask));
    // Polling for events does not send buffered requests, so without the flush the message could
    // stay here while we wait.
    xcb_flush(c);

    std::optional<QMargins> found;
    x11::waitForEvent<xcb_property_notify_event_t>(c, XCB_PROPERTY_NOTIFY, wait, [&](const auto &p) {
        if (p.window != w || p.atom != extents)
            return false;
        // The event names the property but not its value, hence the new read. If that finds no
        // four values, the wait still ends and the result is empty.
        found = readExtents(c, w, extents);
        return true;
    });
    return found;
}

FrameExtentsWatcher::FrameExtentsWatcher(QObject *context, const QWindow &window, std::function<void()> changed)
    : context_(context), changed_(std::move(changed))
{
    if (xcb_connection_t *c = onX11() ? qtConnection() : nullptr) {
        // Stays 0 when not on X11, which the destructor and current() take as the sign that no
        // filter was installed.
        window_ = static_cast<unsigned>(window.winId());
        atom_ = internAtom(c, "_NET_FRAME_EXTENTS");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

FrameExtentsWatcher::~FrameExtentsWatcher()
{
    if (window_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::optional<QMargins> FrameExtentsWatcher::current() const
{
    xcb_connection_t *c = window_ ? qtConnection() : nullptr;
    return c ? readExtents(c, window_, atom_) : std::nullopt;
}

bool FrameExtentsWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *e = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events another client sent: 0x9C masks to 0x1C, which is 28,
    // PropertyNotify.
    if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *p = static_cast<const xcb_property_notify_event_t *>(message);
    // Called after Qt has handled the event too.
    if (p->window == window_ && p->atom == atom_ && context_)
        QMetaObject::invokeMethod(context_, changed_, Qt::QueuedConnection);
    // False lets Qt go on to handle the event itself; true would swallow it.
    return false;
}

} // namespace quorvella
