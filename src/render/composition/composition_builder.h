#pragma once

// The one road from an edited project to pictures and sound: a project and
// the media store's opened files become a composition (the clips' media on
// composition tracks), a video composition whose instructions the timeline
// compositor draws, and an optional audio mix with every clip's volume
// automation. Players, the exporter, still snapshots and the audio scrubber
// all build through here.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QPointF>
#include <QSizeF>

#include "model/clip.h"
#include "model/media_asset.h"
#include "model/project.h"
#include "platform/av/audio_mix.h"
#include "platform/av/composition.h"
#include "platform/av/video_composition.h"
#include "platform/core/hashing.h"
#include "platform/core/uuid.h"
#include "render/caption_image.h"
#include "render/render_layer.h"

namespace qf {

class MediaReads;
struct CompositionInputs;

// What one build made. Nothing in it changes afterwards, so it may be handed
// to players, exporters and frame grabbers on any thread.
struct BuiltTimeline {
    std::shared_ptr<const av::Composition> composition;
    std::shared_ptr<const av::VideoComposition> videoComposition;
    // The whole range with every layer: the scrub path's instruction and the
    // fallback when no finer cut is needed.
    std::shared_ptr<const TimelineInstruction> scrubInstruction;
    std::shared_ptr<const av::AudioMix> audioMix;  // null when no sound was placed
    double duration = 0;
    // Which clips' media were placed, where, and from which opened files;
    // edits that only touch layers, effects, titles or levels keep it.
    std::size_t signature = 0;
    bool hasAudio = false;
    // For each timeline audio track, its composition audio tracks in order of making.
    std::map<Uuid, std::vector<av::TrackID>> audioTracks;
};

namespace CompositionBuilder {

struct KeptTracks;

// The video tracks of one owner's last build (a player rebuilding after
// each edit keeps one), so that its next build takes over, instead of
// building again, every track whose clips, their media and the canvas are
// the same, and draws no title of it. A track whose sameness cannot be told
// (a look read from a file that may have changed on disk) is always built
// again. Only the last build's tracks are kept. Safe to share between
// threads: a build that finds it in use by another builds every track itself
// and leaves it as it is.
class BuildReuse {
public:
    BuildReuse();
    ~BuildReuse();
    BuildReuse(const BuildReuse&) = delete;
    BuildReuse& operator=(const BuildReuse&) = delete;

    // The video tracks the last build that used this built and took over.
    struct Counts {
        std::size_t built = 0;
        std::size_t reused = 0;
    };
    Counts last() const;

    // Forgets every kept track.
    void clear();

private:
    friend struct ReuseAccess;
    mutable std::mutex lock_;
    std::unique_ptr<KeptTracks> kept_;
    Counts counts_;
};

// The canvas a build draws on and the output window's lower-left corner in
// it (y up): the project frame scaled to cover a differently shaped output
// when a reframing point is given.
struct Framing {
    QSizeF canvas;
    QPointF offset;
};
Framing framing(const Project& project, QSizeF renderSize, std::optional<QPointF> reframe);

// Builds the project for an output size. `reframe` is the centre of
// interest (0…1 from the left and from the top) used when the output's
// shape differs from the project's. None exactly when the project's
// duration is not above zero. Never throws: media that is missing skips its
// clip. Call it where the media store lives (the main thread), or anywhere
// with inputs that read a snapshot of it. With `reuse`, the video tracks
// that did not change since its last build are taken from it, and it keeps
// this build's; the result is the same as without.
std::optional<BuiltTimeline> build(const Project& project, const CompositionInputs& inputs, QSizeF renderSize,
                                   bool includeVideo, bool includeAudio, std::optional<QPointF> reframe,
                                   bool keepAllTracks, bool upscale, BuildReuse* reuse = nullptr);

// The size the viewer and snapshots render a project in: the long side at
// most 1920 pixels, both sides even.
QSizeF previewSize(const Project& project);

// One frame at a frame rate: 1/n for whole rates, else the NTSC-style
// 1001/(n × 1000). `fps` must be positive.
av::RationalTime frameDuration(double fps);

// Whether a clip's source picture, after its quarter turns, has the shape of
// the canvas (within 0.5 %).
bool fills(QSizeF canvas, const MediaAsset& asset, const Clip& clip);

// Feeds one placed clip into a signature.
void hash(const Clip& clip, const MediaReads& media, Hasher& into);

// Places a clip's media from a source track (its usable `range`) on a
// composition track whose media so far ends at `cursor`: speed changes are
// stretches, a freeze frame holds 1/60 s of source, a speed ramp plays as
// linear pieces. False when nothing was placed; otherwise `cursor` is where
// the placed media ends.
bool insert(const Clip& clip, const std::shared_ptr<const av::MediaFile>& source, int sourceTrack, av::TimeRange range,
            av::CompositionTrack& into, av::Ticks& cursor);
bool insertRamped(const Clip& clip, const std::shared_ptr<const av::MediaFile>& source, int sourceTrack,
                  av::TimeRange range, av::CompositionTrack& into, av::Ticks& cursor);

// Cuts the timeline at the edges of the layers that read composition
// tracks, so each instruction asks only for the tracks with media in its
// span; neighbouring spans needing the same tracks merge. `fallback` alone
// when no cut is worth making.
std::vector<std::shared_ptr<const TimelineInstruction>> buildInstructions(
    av::TickRange range, const std::vector<RenderLayer>& layers, const std::vector<av::TrackID>& requiredTracks,
    QSizeF canvas, QPointF offset, const std::vector<CaptionLayer>& captions, bool upscale, bool hdr,
    const std::shared_ptr<const TimelineInstruction>& fallback);

// Writes one fade as volume ramps: one straight piece for a linear curve,
// 16 for the others.
void ramp(av::AudioMixInputParameters& params, av::Ticks from, av::Ticks duration, float gain, FadeCurve curve,
          bool rising);

}  // namespace CompositionBuilder

// An image orientation (1 up, 6 right, 3 down, 8 left) after a clip's
// quarter turns; only video and image clips turn, and mirrored orientations
// stay as they are.
int turned(int orientation, const Clip& clip);

}  // namespace qf
