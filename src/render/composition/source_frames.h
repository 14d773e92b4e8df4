#pragma once

// The decoded source picture a render layer shows at a composition time:
// frames of composition tracks read through the media layer's readers (one
// forward stream per track, reused while requests move forwards through the
// same segment), and frames of our own decoder for reversed and
// self-decoded clips. Pictures come out upright and with premultiplied
// alpha, the form the picture pipeline works in.

#include <map>
#include <memory>
#include <mutex>

#include "platform/av/composition.h"
#include "platform/av/video_frame.h"
#include "platform/av/video_reader.h"
#include "render/render_layer.h"

namespace qf {

class SourceFrames {
public:
    explicit SourceFrames(std::shared_ptr<const av::Composition> composition);

    // The frame of a composition track on screen at a composition time
    // (as decoded, not turned), or null where the track has no media.
    av::FramePtr trackFrame(av::TrackID track, double time);
    // The upright picture of a layer at a composition time; null for layers
    // that show no decoded frames (stills, colours) or where nothing decodes.
    av::FramePtr frame(const RenderLayer& layer, double time);

    // Whether frames of a pixel format carry alpha (and arrive straight).
    static bool hasAlpha(const std::string& pixelFormat);
    // Straight alpha made premultiplied (a new frame; the same one when opaque).
    static av::FramePtr premultiplied(const av::FramePtr& frame);

private:
    struct Stream {
        const av::CompositionSegment* segment = nullptr;
        std::shared_ptr<av::VideoReader> reader;
        av::FramePtr current;  // the latest frame read
        av::FramePtr next;     // read ahead: the first frame after `current`
        bool ended = false;
        bool alpha = false;
    };
    av::FramePtr read(Stream& s, double sourceTime);

    std::shared_ptr<const av::Composition> composition_;
    std::mutex lock_;  // one request at a time
    std::map<av::TrackID, Stream> streams_;
};

}  // namespace qf
