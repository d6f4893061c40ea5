// The window's outer size, frame included, and its centring on the screen when first shown.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>

class QWidget;
namespace quorvella {
class FrameExtentsWatcher;
}

// Sizes and places a top-level window by its outer size: the window manager's
// frame included, as far as it is known. The frame is learnt when the window
// is first shown and followed as it changes; `relayout` runs after each change.
class WindowPlacement : public QObject
{
public:
    WindowPlacement(QWidget &window, std::function<void()> relayout);
    ~WindowPlacement() override;

    // Sizes the window to width x height outside.
    void setOuterSize(int width, int height);
    // The frame in the window's own units; empty until it is known.
    QMargins frame() const { return frame_; }
    // For the window's show event: the first time, learns the frame and centres the window.
    void shown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeAtStart();
    void refreshFrame();
    // Extents in device pixels as margins in the window's own units.
    QMargins inWindowUnits(const QMargins &extents) const;

    QWidget &window_;
    std::function<void()> relayout_;
    QSize outerSize_;
    QMargins frame_;
    std::unique_ptr<quorvella::FrameExtentsWatcher> frameWatcher_;
    // Where the window was put when first shown; while it stays there, a
    // frame reported later puts it right again.
    QRect startGeometry_;
    bool centred_ = false;
};
