// The window manager's frame around a window on X11, read from the EWMH
// property _NET_FRAME_EXTENTS. Qt learns it only after the window is mapped;
// these helpers let the window know it earlier and hear when it changes.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QPointer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <optional>

namespace quorvella {

// True when the application runs on an X server (Qt's xcb platform).
bool onX11();

// The frame the window manager puts (or will put) around `window`, in device
// pixels. For a window that is not mapped yet, asks the window manager with
// _NET_REQUEST_FRAME_EXTENTS and waits for its answer at most `wait`. Nothing
// when there is no window manager, it does not answer, or this is not X11.
std::optional<QMargins> QueryFrameExtents(const QWindow &window, std::chrono::milliseconds wait);

// Calls `changed` (later, from the event loop, while `context` lives)
// whenever the window manager sets the frame extents of `window`. Does
// nothing when not on X11.
class FrameExtentsWatcher : public QAbstractNativeEventFilter
{
public:
    FrameExtentsWatcher(QObject *context, const QWindow &window, std::function<void()> changed);
    ~FrameExtentsWatcher() override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // The frame extents as set now, in device pixels.
    std::optional<QMargins> current() const;

private:
    QPointer<QObject> context_;
    std::function<void()> changed_;
    unsigned window_ = 0;
    unsigned atom_ = 0;
};

} // namespace quorvella
