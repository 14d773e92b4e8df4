#pragma once

// The decoded source picture a render layer shows at a composition time:
// frames of composition tracks read through the media layer's readers (one
// forward stream per track, reused while requests move forwards through the
// same segment), and frames of our own decoder for reversed and
// self-decoded clips. Pictures come out upright and with premultiplied
// alpha, the form the picture pipeline works in.
//
// Opening a reader and decoding its first frames is the slowest step of a
// cut (a fresh decoder, a seek, a run up to the first frame shown), so when a
// request comes near the end of a segment whose successor the current reader
// cannot continue, the successor's reader is opened on a worker in the
// meantime and taken over at the cut.
//
// Different tracks may be read at once from different threads (the two
// sources of a dissolve decode side by side); each track's own requests
// come one at a time, in time order, as its reader only goes forwards.
//
// Every reader decodes a few frames ahead of its requests on a thread of its
// own (see av::DecodeAhead), from the moment it is opened: a decoder that
// stalls on a busy machine is waited for while the frames already decoded
// are shown, and a reader opened ahead of a cut has its first frames ready
// when the cut comes. A seek opens a new reader, so what was decoded ahead
// for the old place is dropped with the old one.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QSize>

#include "platform/av/composition.h"
#include "platform/av/decode_ahead.h"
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
    // Readers still waiting to be opened ahead are not opened.
    ~SourceFrames();
    SourceFrames(const SourceFrames&) = delete;
    SourceFrames& operator=(const SourceFrames&) = delete;

    // The size a track's frames may be decoded at instead of their own
    // (`natural`); an empty size keeps them as they are.
    using DecodeSize = std::function<QSize(QSize natural)>;
    // The same for whatever layer draws a track at a composition time: the
    // reader of the media after a cut is opened before its layer is drawn,
    // and a layer drawn at another size (a picture-in-picture after a
    // full-frame clip) must not find its reader opened at the wrong one.
    using DecodeSizeAt = std::function<QSize(av::TrackID track, double time, QSize natural)>;

    // The frame of a composition track on screen at a composition time
    // (as decoded, not turned), or null where the track has no media. Safe
    // beside a request for another track on another thread.
    // `decodeSize` may shrink opaque 8-bit frames in the decoder's own
    // conversion, so a large source is never converted at full size only to
    // be shrunk afterwards.
    // `ahead` sizes the readers opened ahead of a cut; without it they take
    // `decodeSize`, the rule of the layer asked for.
    av::FramePtr trackFrame(av::TrackID track, double time, const DecodeSize& decodeSize = nullptr,
                            const DecodeSizeAt& ahead = nullptr);
    // The upright picture of a layer at a composition time; null for layers
    // that show no decoded frames (stills, colours) or where nothing decodes.
    av::FramePtr frame(const RenderLayer& layer, double time, const DecodeSize& decodeSize = nullptr,
                       const DecodeSizeAt& ahead = nullptr);

    // How the readers came to be, for tests and measurements.
    struct Stats {
        int openedOnRequest = 0;  // opened while a request waited
        int openedAhead = 0;      // opened on a worker before their segment began
        int usedAhead = 0;        // of those, taken over at the cut
        int readyAhead = 0;       // opened ahead and waiting for their cut now
    };
    Stats stats() const;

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
        // The reader's frames, decoded ahead on a thread of the stream's own.
        std::unique_ptr<av::DecodeAhead> reader;
        av::FramePtr current;  // the latest frame read
        av::FramePtr next;     // read ahead: the first frame after `current`
        bool ended = false;
        bool alpha = false;
        QSize size;  // the reader's output size; empty: the frames' own
    };
    // A reader being opened on a worker for the segment after a cut.
    struct Opening;
    struct Ahead {
        std::shared_ptr<const av::MediaFile> file;
        int sourceTrack = -1;
        double sourceStart = 0;
        QSize size;
        std::shared_ptr<Opening> opening;
    };
    // A track's stream, read by one request at a time, and what the
    // openers ahead see of it (under `lock_`): where it stands after its
    // latest request.
    struct Track {
        std::mutex reading;
        Stream stream;
        const av::CompositionSegment* segment = nullptr;
        bool hasReader = false;
        QSize size;
        av::FramePtr current;
    };
    av::FramePtr read(Stream& s, double sourceTime);
    // The reader, first and second frame for reading from `sourceTime` on.
    static Stream open(const av::CompositionSegment& segment, double sourceTime, QSize size,
                       const av::VideoReadOverrides& overrides);
    static QSize sizeFor(const av::CompositionSegment& segment, const DecodeSize& decodeSize,
                         const av::VideoReadOverrides& overrides);
    // Starts opening the reader of each track's next piece of media when it
    // begins soon after `time` and the track's stream cannot read on into
    // it. Under `lock_`; the openings it replaces are left in `replaced`,
    // for the caller to let go of once unlocked (a reader opened decodes
    // ahead, and stopping it waits for the frame it is decoding).
    void openAhead(double time, const DecodeSize& decodeSize, const DecodeSizeAt& ahead,
                   std::vector<std::shared_ptr<Opening>>& replaced);
    // The stream opened ahead for this segment and source time, if one was;
    // `looked` is set to the opening looked at, which the caller lets go.
    std::optional<Stream> takeAhead(av::TrackID id, const av::CompositionSegment& segment, double sourceTime, QSize size,
                                    std::shared_ptr<Opening>& looked);

    // Memory the frames decoded ahead of one reader may hold: 20 frames of a
    // 1920×1080 picture (a 4K source at the preview size: 0.6 s of a 30 fps
    // source takes 18 of them, 150 MB), five of a 4K one.
    static constexpr std::size_t kAheadBytes = std::size_t{160} << 20;

    std::shared_ptr<const av::Composition> composition_;
    av::VideoReadOverrides overrides_;
    // Guards the maps, the stats and each track's standing; never held
    // while a frame decodes or a reader opens.
    mutable std::mutex lock_;
    std::map<av::TrackID, Track> tracks_;
    std::map<av::TrackID, Ahead> ahead_;
    Stats stats_;
};

}  // namespace qf
