#pragma once

// The decoded source picture a render layer shows at a composition time:
// frames of composition tracks read through the media layer's readers (one
// forward stream per track, reused while requests move forwards through the
// same segment), and frames of our own decoder for reversed and
// self-decoded clips. Pictures come out upright and with premultiplied
// alpha, the form the picture pipeline works in.

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include <QSize>

#include "platform/av/composition.h"
#include "platform/av/video_frame.h"
#include "platform/av/video_reader.h"
#include "platform/image/picture.h"
#include "render/render_layer.h"

namespace qf {

class SourceFrames {
public:
    // `overrides` lays the source colour's read settings over the readers'
    // (an HDR build reads its tracks as half-float HLG).
    explicit SourceFrames(std::shared_ptr<const av::Composition> composition, av::VideoReadOverrides overrides = {});

    // The size a track's frames may be decoded at instead of their own
    // (`natural`); an empty size keeps them as they are.
    using DecodeSize = std::function<QSize(QSize natural)>;

    // The frame of a composition track on screen at a composition time
    // (as decoded, not turned), or null where the track has no media.
    // `decodeSize` may shrink opaque 8-bit frames in the decoder's own
    // conversion, so a large source is never converted at full size only to
    // be shrunk afterwards.
    av::FramePtr trackFrame(av::TrackID track, double time, const DecodeSize& decodeSize = nullptr);
    // The upright picture of a layer at a composition time; null for layers
    // that show no decoded frames (stills, colours) or where nothing decodes.
    av::FramePtr frame(const RenderLayer& layer, double time, const DecodeSize& decodeSize = nullptr);

    // Whether frames of a pixel format carry alpha (and arrive straight).
    static bool hasAlpha(const std::string& pixelFormat);
    // Straight alpha made premultiplied (a new frame; the same one when opaque).
    static av::FramePtr premultiplied(const av::FramePtr& frame);
    // Where decoded frames become pictures of the picture layer, placed at
    // (0, 0): 8-bit frames are shared without a copy (the picture keeps the
    // frame alive), half-float ones are widened to float with their values
    // as they are. Alpha must already be premultiplied.
    static image::Picture picture(const av::FramePtr& frame);

private:
    struct Stream {
        const av::CompositionSegment* segment = nullptr;
        std::shared_ptr<av::VideoReader> reader;
        av::FramePtr current;  // the latest frame read
        av::FramePtr next;     // read ahead: the first frame after `current`
        bool ended = false;
        bool alpha = false;
        QSize size;  // the reader's output size; empty: the frames' own
    };
    av::FramePtr read(Stream& s, double sourceTime);

    std::shared_ptr<const av::Composition> composition_;
    av::VideoReadOverrides overrides_;
    std::mutex lock_;  // one request at a time
    std::map<av::TrackID, Stream> streams_;
};

}  // namespace qf
