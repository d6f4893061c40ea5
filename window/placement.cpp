// The window's outer size, frame included, and its centring on the screen when first shown.
#include "placement.h"

#include "x11frame.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <optional>

WindowPlacement::WindowPlacement(QWidget &window, std::function<void()> relayout)
    : window_(window), relayout_(std::move(relayout))
{
}

WindowPlacement::~WindowPlacement() = default;

void WindowPlacement::setOuterSize(int width, int height)
{
    // Sizes here include the frame. Until the frame is known the size is
    // taken as the window's own, and put right when the frame is reported.
    window_.resize(QSize(width, height).shrunkBy(frame_));
    outerSize_ = QSize(width, height);
}

void WindowPlacement::shown()
{
    if (centred_)
        return;
    // Centred on the screen once, when first shown; after that the user places it.
    centred_ = true;
    QWindow *w = window_.windowHandle();
    if (!w)
        return;
    if (quorvella::onX11()) {
        // The window is not mapped yet: the window manager tells the frame it
        // will draw, so the window appears at its size and place at once.
        frameWatcher_ = std::make_unique<quorvella::FrameExtentsWatcher>(this, *w, [this] { refreshFrame(); });
        if (const std::optional<QMargins> extents = quorvella::QueryFrameExtents(*w, std::chrono::milliseconds(250)))
            frame_ = inWindowUnits(*extents);
    } else {
        frame_ = w->frameMargins();
        w->installEventFilter(this);
    }
    placeAtStart();
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_.windowHandle() && (event->type() == QEvent::Resize || event->type() == QEvent::Expose)) {
        // Where the toolkit draws the frame (Wayland), it appears with the window.
        refreshFrame();
    }
    return false;
}

void WindowPlacement::placeAtStart()
{
    // One change of geometry: window managers may place a window anew between two.
    QRect inner(window_.geometry().topLeft(), outerSize_.shrunkBy(frame_));
    if (const QScreen *s = window_.screen()) {
        // Centred by the outer size: the frame's corner, then the inside within it.
        const QRect area = s->geometry();
        const QSize outer = outerSize_;
        inner.moveTopLeft(QPoint(area.x() + std::max(0, (area.width() - outer.width()) / 2) + frame_.left(),
                                 area.y() + std::max(0, (area.height() - outer.height()) / 2) + frame_.top()));
    }
    // The inside's own geometry: Qt's idea of the frame may still be out of date.
    window_.setGeometry(inner);
    startGeometry_ = window_.geometry();
    relayout_();
}

void WindowPlacement::refreshFrame()
{
    QMargins frame;
    if (frameWatcher_ && quorvella::onX11()) {
        const std::optional<QMargins> extents = frameWatcher_->current();
        if (!extents)
            return;
        frame = inWindowUnits(*extents);
    } else if (const QWindow *w = window_.windowHandle()) {
        frame = w->frameMargins();
    }
    if (frame == frame_)
        return;
    frame_ = frame;
    // Still where the program put it: at its outer size, centred, with the real frame.
    if (window_.size() == startGeometry_.size()) {
        if (window_.geometry().topLeft() == startGeometry_.topLeft())
            placeAtStart();
        else
            setOuterSize(outerSize_.width(), outerSize_.height());
    }
    relayout_();
}

QMargins WindowPlacement::inWindowUnits(const QMargins &extents) const
{
    const qreal ratio = window_.devicePixelRatioF();
    return QMargins(qRound(extents.left() / ratio), qRound(extents.top() / ratio), qRound(extents.right() / ratio),
                    qRound(extents.bottom() / ratio));
}
