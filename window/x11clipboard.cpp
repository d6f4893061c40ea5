// The clipboard's text on X11, read from its owner past Qt's conversion.
#include "x11clipboard.h"

#include "x11connection.h"
#include "x11frame.h"

#include <QClipboard>

namespace quorvella {

using x11::internAtom;
using x11::qtConnection;
using x11::Reply;

namespace {

xcb_window_t ownerOf(xcb_connection_t *c, xcb_atom_t selection)
{
    const Reply<xcb_get_selection_owner_reply_t> r(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), std::free);
    return r ? r->owner : xcb_window_t{XCB_WINDOW_NONE};
}

} // namespace

std::optional<QByteArray> X11ClipboardUtf8(std::chrono::milliseconds wait)
{
    // The program's own text is Qt's to give, and Qt would have to answer
    // the request while this thread waits for it.
    if (!onX11() || QGuiApplication::clipboard()->ownsClipboard())
        return std::nullopt;
    const x11::OwnConnection own;
    xcb_connection_t *c = own.c.get();
    const xcb_window_t root = own.root();
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    const xcb_atom_t clipboard = internAtom(c, "CLIPBOARD");
    const xcb_atom_t utf8 = internAtom(c, "UTF8_STRING");
    const xcb_atom_t into = internAtom(c, "QUORVELLA_PASTE");
    // Only on the server Qt uses: both connections see the same owner.
    const xcb_window_t owner = ownerOf(c, clipboard);
    if (owner == XCB_WINDOW_NONE || owner != ownerOf(qtConnection(), clipboard))
        return std::nullopt;

    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_convert_selection(c, w, clipboard, utf8, into, XCB_CURRENT_TIME);
    xcb_flush(c);

    std::optional<QByteArray> text;
    x11::waitForEvent<xcb_selection_notify_event_t>(c, XCB_SELECTION_NOTIFY, wait, [&](const auto &n) {
        if (n.requestor != w)
            return false;
        if (n.property == XCB_ATOM_NONE)
            return true;
        // A word's worth of text comes whole; a longer text in parts (INCR) is left to Qt.
        const Reply<xcb_get_property_reply_t> r(
            xcb_get_property_reply(c, xcb_get_property(c, true, w, into, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                                   nullptr),
            std::free);
        if (r && r->type == utf8 && r->format == 8 && r->bytes_after == 0)
            text = QByteArray(static_cast<const char *>(xcb_get_property_value(r.get())),
                              xcb_get_property_value_length(r.get()));
        return true;
    });
    return text;
}

} // namespace quorvella
