#pragma once

// What the engine's source files share, and the player item the export
// preview plays through the same compositor.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <QLoggingCategory>
#include <QSize>

#include "platform/av/player.h"

namespace qf {

class RenderContext;

// The viewer's stall and dropped-frame lines.
Q_DECLARE_LOGGING_CATEGORY(lcPlayback)

namespace image {
class Frame;
}

namespace playback {

// The size the viewer draws the pictures at, in device pixels, read by the
// workers that make them: a picture made at that size is only copied to the
// screen, where one of another size is scaled there on the main thread for
// every refresh that paints it. Empty: none asked.
class DrawnSize {
public:
    void set(QSize size) {
        const auto w = static_cast<std::uint32_t>(std::max(size.width(), 0));
        const auto h = static_cast<std::uint32_t>(std::max(size.height(), 0));
        packed_.store(std::uint64_t{w} << 32 | h, std::memory_order_relaxed);
    }
    QSize get() const {
        const std::uint64_t v = packed_.load(std::memory_order_relaxed);
        return QSize(static_cast<int>(v >> 32), static_cast<int>(v & 0xffffffffu));
    }

private:
    std::atomic<std::uint64_t> packed_{0};
};

// The picture at the drawn size, when one is asked and has the picture's
// shape (within the 2 % a viewer stretches a picture by at most); otherwise
// the picture as it is. Shrinking averages the pixels it merges, enlarging
// interpolates between them, as the viewer's own smooth scaling does.
image::Frame drawnFrame(image::Frame frame, QSize drawn);

// A player item whose pictures come from the timeline compositor, made at
// `drawn`'s size when it gives one.
// Tests: wraps the compositor of every player item made from now on (an
// empty function: none), so a test can hold back the frames made and hand
// them over late, as a busy machine does.
using CompositorWrap = std::function<std::shared_ptr<av::ItemCompositor>(std::shared_ptr<av::ItemCompositor>)>;
void setCompositorWrapForTesting(CompositorWrap wrap);

std::shared_ptr<av::PlayerItem> makeItem(const std::shared_ptr<const av::Composition>& composition,
                                         const std::shared_ptr<const av::VideoComposition>& video,
                                         const std::shared_ptr<RenderContext>& context,
                                         std::shared_ptr<const DrawnSize> drawn = nullptr);

}  // namespace playback

}  // namespace qf
