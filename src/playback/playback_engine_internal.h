#pragma once

// What the engine's source files share, and the player item the export
// preview plays through the same compositor.

#include <memory>

#include <QLoggingCategory>

#include "platform/av/player.h"

namespace qf {

class RenderContext;

// The viewer's stall and dropped-frame lines.
Q_DECLARE_LOGGING_CATEGORY(lcPlayback)

namespace playback {

// A player item whose pictures come from the timeline compositor.
std::shared_ptr<av::PlayerItem> makeItem(const std::shared_ptr<const av::Composition>& composition,
                                         const std::shared_ptr<const av::VideoComposition>& video,
                                         const std::shared_ptr<RenderContext>& context);

}  // namespace playback

}  // namespace qf
