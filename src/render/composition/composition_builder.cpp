/*
 * Turns a project's clips into a media composition, the layers drawn from it and the instructions
 * that carry those layers, along with a signature summing up what the composition was made from.
 * Each video track is built as a piece of its own under a key, so a caller that passes a
 * `BuildReuse` has pieces with an unchanged key taken over from its last build. The order of steps
 * matters: base video, then video tracks in project order, then sound, because layers name
 * composition tracks by ids that follow the order of adding. The functions ahead of the build work
 * out orientation, framing, sizes and frame length from their arguments alone.
 */
#include "render/composition/composition_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>

#include "media/media_snapshot.h"
#include "media/media_store.h"
#include "model/transition_plan.h"
#include "platform/image/operations.h"
#include "render/base_video.h"
#include "render/composition/build_state.h"
#include "render/composition/source_frames.h"
#include "render/grade_baking.h"
#include "render/looks.h"
#include "render/title_image.h"
#include "render/composition/caption_layout.h"
#include "render/composition/composition_inputs.h"

namespace qf {

namespace {

using av::Ticks;
using av::toTicks;

// Shapes within this share of each other count as the same.
constexpr double kSameShape = 0.005;
// The reframing point moves the window only when the shapes differ by more.
constexpr double kSameAspect = 0.001;
// The long side of the viewer's pictures.
constexpr double kPreviewLongSide = 1920;
// A solid with at least this alpha is handed on as filling the canvas.
constexpr double kOpaque = 0.999;

double roundAway(double v) { return std::round(v); }

// The four turns of an upright picture, clockwise.
constexpr int kTurns[4] = {1, 6, 3, 8};

// A still as a premultiplied picture (sharing the still's pixels when it is
// opaque).
image::Picture pictureOf(const av::FramePtr& still, bool* opaque) {
    const av::FramePtr p = SourceFrames::premultiplied(still);
    // Getting the same frame back means nothing had to be multiplied, which is how an opaque still
    // is recognised.
    if (opaque) *opaque = p == still;
    return SourceFrames::picture(p);
}

// One of the two composition tracks a project track alternates between, made on first use, and the
// cursor handed to each insertion into it.
struct Slot {
    std::optional<av::TrackID> track;
    Ticks cursor = 0;
};

long long address(const void* p) { return static_cast<long long>(reinterpret_cast<std::uintptr_t>(p)); }

// What a video track's layers and composition tracks are made from besides
// what `common` sums up: the track, each of its clips as it is, and each
// clip's library item and opened media. None when the track reads something
// that may change without a trace here: a look read from a file.
std::optional<std::size_t> trackKey(const Track& track, const std::vector<std::reference_wrapper<const Clip>>& clips,
                                    const Project& project, const MediaReads& media, std::size_t common,
                                    std::map<Uuid, std::size_t>& assetKeys) {
    Hasher h;
    // `hidden` is part of the key because a hidden track's piece has no layers: showing the track
    // again must build it anew, although its signature stays the same.
    h.add(static_cast<long long>(common)).add(track.id).add(track.hidden).add(static_cast<long long>(clips.size()));
    for (const Clip& clip : clips) {
        if (clip.grade && clip.grade->look && !BuiltInLook::named(*clip.grade->look)) return std::nullopt;
        h.add(clip);
        if (!clip.assetID) continue;
        // Shared by all tracks of one build, so an asset used by many clips is summed up once.
        auto [at, added] = assetKeys.try_emplace(*clip.assetID, 0);
        if (added) {
            Hasher a;
            a.add(project.asset(clip.assetID));
            auto rt = media.runtimes().find(*clip.assetID);
            // Whether the media is open counts by itself, so a piece made without it is not taken
            // over once it has been opened.
            a.add(rt != media.runtimes().end());
            if (rt != media.runtimes().end()) {
                const MediaRuntime& r = rt->second;
                a.add(static_cast<long long>(r.identity)).add(address(r.file.get())).add(r.hasVideoTrack);
                a.add(r.videoTrack).add(r.videoRange.start).add(r.videoRange.duration).add(r.orientation);
                a.add(r.sourceColor.kind()).add(r.sourceColor.isHDR());
            }
            a.add(address(media.still(clip.assetID).get()));
            at->second = a.value();
        }
        h.add(static_cast<long long>(at->second));
    }
    return h.value();
}

}  // namespace

// Adds the clip's quarter turns to the orientation its media already has. Kinds other than video
// and image, and turns that make full circles, leave it alone.
int turned(int orientation, const Clip& clip) {
    if (clip.kind != ClipKind::video && clip.kind != ClipKind::image) return orientation;
    if (!clip.transform || !clip.transform->quarterTurns) return orientation;
    const int turns = *clip.transform->quarterTurns;
    if (turns % 4 == 0) return orientation;
    const int* at = std::find(std::begin(kTurns), std::end(kTurns), orientation);
    if (at == std::end(kTurns)) return orientation;
    const int index = static_cast<int>(at - std::begin(kTurns));
    // A remainder in C++ keeps the sign of the dividend, hence the second step. Orientation 6 is
    // index 1; two turns back give -1, then 3, which is orientation 8.
    return kTurns[((index + turns) % 4 + 4) % 4];
}

namespace CompositionBuilder {

// Defined here, where `KeptTracks` is complete, because deleting through the unique pointer needs
// the whole type.
BuildReuse::BuildReuse() = default;
BuildReuse::~BuildReuse() = default;

BuildReuse::Counts BuildReuse::last() const {
    std::lock_guard guard(lock_);
    return counts_;
}

// A build that has taken the lock holds it until it returns, so this waits for it and cannot pull
// the pieces away from under it.
void BuildReuse::clear() {
    std::lock_guard guard(lock_);
    kept_.reset();
    counts_ = {};
}

// The canvas has the project's shape and covers the render size; the offset says where the
// rendered window lies on it. Without a reframing point, or with shapes alike, the canvas is the
// render size itself.
Framing framing(const Project& project, QSizeF renderSize, std::optional<QPointF> reframe) {
    Framing f{renderSize, QPointF(0, 0)};
    const double rw = renderSize.width(), rh = renderSize.height();
    if (!reframe || !(rh > 0)) return f;
    const double projectAspect = project.width / std::max(static_cast<double>(project.height), 1.0);
    const double renderAspect = rw / rh;
    if (!(std::fabs(renderAspect - projectAspect) > kSameAspect)) return f;
    // One side matches the render size and the other grows. A 1920 by 1080 project rendered at
    // 1080 by 1920 gets a canvas of 3413 by 1920, and a point at x 0.5 puts the window at 1166.5.
    const QSizeF canvas = renderAspect >= projectAspect ? QSizeF(rw, roundAway(rw / projectAspect))
                                                        : QSizeF(roundAway(rh * projectAspect), rh);
    const double cw = canvas.width(), ch = canvas.height();
    const double x = std::clamp(cw * reframe->x() - rw / 2, 0.0, std::max(0.0, cw - rw));
    // Runs against the point's own direction: a point at y 0 gives `ch - rh`, one at y 1 gives 0.
    // The clamps keep the window inside the canvas.
    const double y = (ch - rh) - std::clamp(ch * reframe->y() - rh / 2, 0.0, std::max(0.0, ch - rh));
    return {canvas, QPointF(x, y)};
}

QSizeF previewSize(const Project& project) {
    const double w = project.width, h = project.height;
    // Capped at 1, so a small project is never enlarged.
    const double s = std::min(kPreviewLongSide / std::max(w, h), 1.0);
    // Sides come out even and at least 2. A project of 3840 by 1607 is halved to 1920 by 803.5,
    // and the height becomes 804.
    auto side = [&](double v) { return std::max(2.0, 2 * roundAway(v * s / 2)); };
    return {side(w), side(h)};
}

av::RationalTime frameDuration(double fps) {
    const double n = std::round(fps);
    if (std::fabs(fps - n) < 0.001) return {1, static_cast<std::int64_t>(n)};
    // For 29.97 the product is 29.99997, which rounds to 30 and gives 1001/30000 s. The rate then
    // misses that frame by about one part in a million, inside the tolerance below; 12.5 gives
    // 13000/1001, misses by far, and becomes 1000/12500.
    const av::RationalTime ntsc{1001, static_cast<std::int64_t>(std::round(fps * 1.001)) * 1000};
    // A rate that is neither whole nor NTSC (12.5 fps in a project file)
    // keeps its own frames, counted in thousandths of a frame a second: the
    // NTSC frame of its neighbour would make it another rate (12.99 fps).
    if (!(std::fabs(fps * ntsc.seconds() - 1) < 1e-5) && fps * 1000 < 1e15)
        return {1000, static_cast<std::int64_t>(std::llround(fps * 1000))};
    return ntsc;
}

bool fills(QSizeF canvas, const MediaAsset& asset, const Clip& clip) {
    double w = asset.width, h = asset.height;
    // Odd turns lay the picture on its side. Testing against zero takes in negative counts as
    // well, since -1 % 2 is -1.
    if (clip.transform && clip.transform->quarterTurns && *clip.transform->quarterTurns % 2 != 0) std::swap(w, h);
    if (!(canvas.height() > 0) || !(w > 0) || !(h > 0)) return false;
    // Shapes are compared, not sizes. On a 1920 by 1080 canvas a 1916 by 1080 file is off by 0.002
    // and fills it, while one of 1920 by 1088 is off by 0.007 and does not.
    return std::fabs((w / h) / (canvas.width() / canvas.height()) - 1) < kSameShape;
}

// Takes in only what decides which media plays at which time, so a change of grade leaves this sum
// as it was. The runtime's identity is added when the media is open.
void hash(const Clip& clip, const MediaReads& media, Hasher& into) {
    into.add(clip.assetID.has_value());
    if (clip.assetID) {
        into.add(*clip.assetID);
        auto it = media.runtimes().find(*clip.assetID);
        if (it != media.runtimes().end()) into.add(static_cast<long long>(it->second.identity));
    }
    into.add(clip.start).add(clip.duration).add(clip.sourceStart).add(clip.speed).add(clip.reversed).add(clip.ramp);
}

// Gives nothing only for a project without length. A clip whose media is missing or cannot be
// inserted is merely left without a layer.
std::optional<BuiltTimeline> build(const Project& project, const CompositionInputs& inputs, QSizeF renderSize,
                                   bool includeVideo, bool includeAudio, std::optional<QPointF> reframe,
                                   bool keepAllTracks, bool upscale, BuildReuse* reuse) {
    MediaReads& media = inputs.reads();
    RenderContext& context = inputs.context;
    const Framing frame = framing(project, renderSize, reframe);
    const QSizeF canvas = frame.canvas;
    const double duration = project.duration();
    if (!(duration > 0)) return std::nullopt;
    const bool hdr = project.hdr.value_or(false);
    const Ticks durationTicks = toTicks(duration);

    // The braces follow the order of the fields, with `crossfades` left to its default. A field
    // put in among them needs its place here too. The state refers to the project and holds no
    // copy of it.
    CompositionBuilder::BuildState state{project, media, keepAllTracks, false, {}, {}, {}, {}, {}};
    Hasher& sig = state.signature;
    // Reframing, upscaling and caption style are not added: they act on layers and instructions,
    // not on the tracks of the composition.
    sig.add(static_cast<long long>(renderSize.width()))
        .add(static_cast<long long>(renderSize.height()))
        .add(project.fps)
        .add(static_cast<long long>(durationTicks))
        .add(hdr)
        .add(includeVideo)
        .add(includeAudio);

    // The base video lies under everything, so the compositor is asked for
    // every frame, also where only stills, solids or titles show.
    {
        // The enclosing block gives the lock back before the long work on the tracks begins.
        std::lock_guard<std::mutex> guard(BaseVideo::lock());
        if (const auto& loaded = BaseVideo::loaded()) {
            av::CompositionTrack& base = state.composition.addTrack(av::MediaType::video);
            // The loaded video is inserted once at zero and then stretched to the project's
            // length, so its own length does not matter.
            const av::TickRange range = av::TickRange::seconds(loaded->range.start, loaded->range.duration);
            if (base.insertTimeRange(range, loaded->asset, loaded->track.index, 0))
                base.scaleTimeRange({0, range.duration}, durationTicks);
            // Makes a build with the base video differ in signature from one without.
            sig.add(1);
        }
    }

    // The lists hold references into `project.clips`, so the project must not change while the
    // build runs.
    for (const Clip& c : project.clips) {
        state.byTrack[c.trackID].push_back(c);
        if (c.transitionIn) state.anyTransition = true;
    }
    // The passes below find a clip's neighbours by position, so they rely on this order. Clips
    // with the same start keep their order in the project.
    for (auto& [id, clips] : state.byTrack)
        std::stable_sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    if (state.anyTransition && includeAudio)
        state.crossfades = inputs.crossfades ? inputs.crossfades : std::make_shared<const CrossfadeIndex>(project);

    std::vector<RenderLayer> layers;
    std::vector<av::TrackID> required;
    // Clips count as touching, and so as partners in a transition, when the gap or overlap between
    // them is no more than this: 0.02 s at 25 fps.
    const double halfFrame = 0.5 / project.fps;
    const int limit = static_cast<int>(std::lround(std::max(canvas.width(), canvas.height())));

    // The tracks of the owner's last build that this one may take over, and
    // this build's, kept for its next.
    std::unique_lock<std::mutex> reuseLock;
    KeptTracks* before = nullptr;
    std::unique_ptr<KeptTracks> kept;
    BuildReuse::Counts counts;
    if (reuse && includeVideo) {
        // A second build arriving while the lock is taken does not wait: it goes on without taking
        // over or keeping pieces. Once taken, the lock is held to the end of the build, since
        // `before` points into what it guards.
        reuseLock = std::unique_lock<std::mutex>(ReuseAccess::lock(*reuse), std::try_to_lock);
        if (reuseLock.owns_lock()) {
            before = ReuseAccess::kept(*reuse).get();
            kept = std::make_unique<KeptTracks>();
        }
    }

    if (includeVideo) {
        using Clips = std::vector<std::reference_wrapper<const Clip>>;
        // `clipsOf` returns references, so the empty list must outlive its calls.
        const Clips none;
        auto clipsOf = [&](const Track& track) -> const Clips& {
            auto it = state.byTrack.find(track.id);
            return it == state.byTrack.end() ? none : it->second;
        };

        // Builds one track's composition tracks and layers.
        auto buildTrack = [&](const Track& track, const Clips& clips) {
            TrackPiece piece;
            // Read before the track adds anything, so that the ids it makes can be told from
            // earlier ones at the end.
            piece.tracksBefore = state.composition.tracks().size();
            Hasher trackSig;
            trackSig.add(track.id);
            // Clips use the two in turn by position, so neighbours never share a composition
            // track. A transition lengthens both clips past their cut, and on one track those
            // stretches would collide.
            Slot pair[2];
            for (std::size_t number = 0; number < clips.size(); ++number) {
                const Clip& clip = clips[number];
                if (clip.kind == ClipKind::audio) continue;

                TransitionPlan plan;
                if (state.anyTransition) {
                    // Left empty unless the neighbour is a picture clip that touches this one, so
                    // the plan is not offered a partner across a gap.
                    std::optional<Clip> previous, next;
                    if (number > 0) {
                        const Clip& p = clips[number - 1];
                        if (p.kind != ClipKind::audio && std::fabs(p.start + p.duration - clip.start) <= halfFrame) previous = p;
                    }
                    if (number + 1 < clips.size()) {
                        const Clip& n = clips[number + 1];
                        if (n.kind != ClipKind::audio && std::fabs(n.start - (clip.start + clip.duration)) <= halfFrame) next = n;
                    }
                    plan = project.transitionPlan(clip, previous, next);
                }

                switch (clip.kind) {
                    case ClipKind::video: {
                        if (!clip.assetID) break;
                        auto rt = media.runtimes().find(*clip.assetID);
                        if (rt == media.runtimes().end()) break;
                        const MediaRuntime& runtime = rt->second;
                        const SourceColor detected = runtime.sourceColor;
                        enum class Route { track, decoded, reversed };
                        // A composition track serves only files that match the build: HDR in an
                        // HDR build, standard in a standard one. The others, such as an HDR file
                        // in a standard project, are read frame by frame, and a reversed clip has
                        // its own route whatever its colour.
                        Route route = Route::decoded;
                        if (clip.reversed == true)
                            route = Route::reversed;
                        else if ((hdr && detected.isHDR()) || (!hdr && detected.kind() == SourceColor::Kind::standard))
                            route = Route::track;

                        // The clip with its transition handles. One at 10 s lasting 4 s, with a
                        // head of 0.5 and a tail of 0.25, is placed at 9.5 s for 4.75 s. The layer
                        // still gets the clip as it is, with the plan beside it.
                        Clip placed = clip;
                        placed.start = clip.start - plan.head;
                        placed.duration = clip.duration + plan.head + plan.tail;
                        if (route == Route::track) {
                            // The earlier start needs earlier media: at speed 2 a head of 0.5 s
                            // moves the source start back by 1 s, and a ramp works out its own
                            // distance. A frozen clip keeps its source time.
                            if (clip.freeze != true && plan.head != 0) {
                                if (clip.ramp && clip.playsSource())
                                    placed.sourceStart = clip.ramp->source(clip.sourceStart, -plan.head, clip.speed);
                                else
                                    placed.sourceStart = clip.sourceStart - plan.head * clip.speed;
                            }
                        } else if (!(route == Route::decoded && clip.freeze == true)) {
                            // Here the clip itself tells which media time belongs to the moved
                            // start.
                            placed.sourceStart = clip.sourceTime(placed.start);
                        }

                        const int orientation = turned(runtime.orientation, clip);
                        const auto asset = project.asset(clip.assetID);
                        std::optional<RenderLayer::Source> source;
                        if (route == Route::track) {
                            if (!runtime.hasVideoTrack || runtime.videoTrack < 0) break;
                            Slot& slot = pair[number % 2];
                            if (!slot.track) {
                                slot.track = state.composition.addTrack(av::MediaType::video).trackID();
                                piece.required.push_back(*slot.track);
                            }
                            av::CompositionTrack* into = state.composition.track(*slot.track);
                            // A failed insertion leaves the switch before the hash and the layer,
                            // so the clip adds nothing to the signature. The same holds for the
                            // other routes when they have no frames.
                            if (!insert(placed, runtime.file, runtime.videoTrack, runtime.videoRange, *into, slot.cursor)) break;
                            // The widened clip is hashed, so handles that change length change the
                            // signature too.
                            hash(placed, media, trackSig);
                            source = RenderLayer::TrackSource{*slot.track, orientation};
                        } else if (route == Route::decoded) {
                            auto frames = runtime.reverseFrames();
                            if (!frames) break;
                            hash(placed, media, trackSig);
                            source = RenderLayer::DecodedSource{frames, orientation, limit, SourceClock(placed)};
                        } else {
                            auto frames = hdr && detected.isHDR() ? runtime.hdrFrames() : runtime.reverseFrames();
                            if (!frames || !asset) break;
                            hash(placed, media, trackSig);
                            source = RenderLayer::ReversedSource{frames, orientation, limit, SourceClock(placed), asset->duration};
                        }

                        SourceColor color = detected;
                        // The clip's own setting replaces the detected colour for the layer only;
                        // the route was already chosen from the file's. Exposure goes in tenths,
                        // so 0.34 counts as 0.3.
                        if (clip.inputColor)
                            if (auto log = SourceColor::cameraLog(*clip.inputColor))
                                color = SourceColor::camera(*log, std::round(clip.inputExposure.value_or(0) * 10) / 10);
                        // A picture with alpha may be clear anywhere: it neither
                        // covers the canvas whatever its shape, nor is scrubbed
                        // from the stills of the scrub cache, which are opaque.
                        const av::TrackInfo* coded = runtime.file ? runtime.file->track(runtime.videoTrack) : nullptr;
                        const bool alpha = coded && SourceFrames::hasAlpha(coded->pixelFormat);
                        std::optional<ScrubSource> scrub;
                        if (detected.kind() == SourceColor::Kind::standard && !alpha) {
                            std::optional<double> reversedLength;
                            if (route == Route::reversed && asset) reversedLength = asset->duration;
                            scrub = ScrubSource{*clip.assetID, SourceClock(placed), reversedLength};
                        }
                        const bool fill = asset && !alpha && fills(canvas, *asset, clip);
                        // Each route has either set `source` or left the switch, so it holds a
                        // value here.
                        piece.layers.emplace_back(clip, std::move(*source), GradeBaker::cube(context, clip.grade), color, plan, scrub, fill, &context);
                        break;
                    }
                    case ClipKind::image: {
                        const av::FramePtr still = media.still(clip.assetID);
                        // The sizes must be above zero because the fitting below divides by them.
                        if (!still || still->format() != av::PixelFormat::bgra8 || still->width() <= 0 || still->height() <= 0) break;
                        piece.stills.push_back(still);
                        bool opaque = true;
                        image::Picture picture = pictureOf(still, &opaque);
                        // A still is taken as upright, so only the clip's own turns apply.
                        const int orientation = turned(1, clip);
                        if (orientation != 1) picture = image::oriented(picture, orientation);
                        const image::IntRect e = picture.extent();
                        const double s = std::min(canvas.width() / e.w, canvas.height() / e.h);
                        // Moves the picture to the origin, scales it to fit and centres it, in
                        // that order. A still of 1000 by 1000 on a 1920 by 1080 canvas is scaled
                        // by 1.08 and set 420 in from the left.
                        const image::Affine fit = image::Affine::translation(-e.x, -e.y)
                                                      .then(image::Affine::scale(s, s))
                                                      .then(image::Affine::translation((canvas.width() - e.w * s) / 2,
                                                                                       (canvas.height() - e.h * s) / 2));
                        if (!fit.isIdentity()) picture = image::transformed(picture, fit);
                        // The extent is that of the turned picture, so no sides need swapping here
                        // as they do in `fills`.
                        const bool fill = opaque && e.h > 0 && canvas.height() > 0 &&
                                          std::fabs((static_cast<double>(e.w) / e.h) / (canvas.width() / canvas.height()) - 1) <
                                              kSameShape;
                        piece.layers.emplace_back(clip, RenderLayer::ImageSource{std::move(picture)}, GradeBaker::cube(context, clip.grade),
                                            SourceColor::standard(), plan, std::nullopt, fill, &context);
                        break;
                    }
                    case ClipKind::solid:
                        piece.layers.emplace_back(clip, RenderLayer::ColorSource{clip.color}, std::nullopt, SourceColor::standard(),
                                            plan, std::nullopt, clip.color.a >= kOpaque);
                        break;
                    case ClipKind::text: {
                        auto title = TextRenderer::image(context, clip.text, canvas);
                        if (!title) break;
                        piece.layers.emplace_back(clip, RenderLayer::ImageSource{std::move(*title)}, std::nullopt,
                                            SourceColor::standard(), plan, std::nullopt, false);
                        break;
                    }
                    case ClipKind::audio:
                        break;
                }
            }
            if (track.hidden) {
                // Its media stay in the composition, so neither the
                // composition nor the signature depends on visibility.
                piece.layers.clear();
                piece.required.clear();
            }
            // Ids count from 1 in order of adding: with 3 tracks before and 2 made here, these are
            // 4 and 5. They are copied, so a later build can put them back.
            for (std::size_t id = piece.tracksBefore + 1; id <= state.composition.tracks().size(); ++id)
                piece.made.push_back(*state.composition.track(static_cast<av::TrackID>(id)));
            trackSig.add(static_cast<long long>(piece.made.size()));
            piece.signature = trackSig.value();
            return piece;
        };

        // What every track's pieces are made from alike; each track's key
        // adds its own clips and media, and finds the piece of the last
        // build it may take over.
        std::size_t common = 0;
        if (kept) {
            Hasher h;
            // Whatever bears on the pieces of all tracks belongs in this sum. A setting that
            // changes how tracks are built but is missing here would let outdated pieces be taken
            // over.
            h.add(canvas.width()).add(canvas.height()).add(project.fps).add(hdr).add(keepAllTracks);
            // Layers are given a pointer to the context, so pieces made with another context must
            // not match.
            h.add(state.anyTransition).add(address(&context));
            common = h.value();
        }
        std::map<Uuid, std::size_t> assetKeys;
        // What the first pass settled for a track, by its position among the video tracks. Without
        // a key the track is built and not kept; `before` points to the piece that may be taken
        // over.
        struct Plan {
            std::optional<std::size_t> key;
            TrackPiece* before = nullptr;
        };
        std::vector<Plan> plans(project.videoTracks.size());

        // Room for a layer per picture clip, and the titles not drawn yet
        // drawn side by side before the one-by-one pass below meets them
        // (those of tracks taken over are not drawn at all).
        std::size_t pictures = 0;
        std::vector<const TextStyle*> titles;
        std::size_t index = 0;
        std::set<Uuid> seen;
        for (const Track& track : project.videoTracks) {
            // Counted up ahead of the skip for hidden tracks, here and in the second pass, so that
            // both passes read the same entry for a track.
            Plan& plan = plans[index++];
            if (track.hidden && !keepAllTracks) continue;
            const Clips& clips = clipsOf(track);
            // Pieces are stored by track id, so an id met a second time gets no key and is built
            // plainly.
            if (kept && seen.insert(track.id).second) {
                plan.key = trackKey(track, clips, project, media, common, assetKeys);
                if (plan.key && before) {
                    auto it = before->tracks.find(track.id);
                    // The pointer stays good through the second pass, as nothing is added to or
                    // removed from the old map until the new one replaces it.
                    if (it != before->tracks.end() && it->second.key == *plan.key) plan.before = &it->second;
                }
            }
            for (const Clip& clip : clips) {
                if (clip.kind == ClipKind::audio) continue;
                ++pictures;
                if (clip.kind == ClipKind::text && !plan.before) titles.push_back(&clip.text);
            }
        }
        layers.reserve(pictures);
        TextRenderer::drawAhead(context, titles, canvas);

        index = 0;
        for (const Track& track : project.videoTracks) {
            const Plan& plan = plans[index++];
            if (track.hidden && !keepAllTracks) continue;
            TrackPiece piece;
            // Taken over only where its composition tracks get the ids its
            // layers ask for.
            if (plan.before &&
                (plan.before->made.empty() || plan.before->tracksBefore == state.composition.tracks().size())) {
                // A matching key is not enough. If an earlier track now makes one composition
                // track more, the ids have shifted and the piece is rebuilt; a piece with no
                // tracks of its own, such as one of titles alone, fits anywhere.
                piece = std::move(*plan.before);
                // The new track gets the id the kept one had and then takes on its contents. It is
                // a copy, because the piece goes on to serve the next build.
                for (const av::CompositionTrack& made : piece.made) state.composition.addTrack(made.mediaType()) = made;
                ++counts.reused;
            } else {
                piece = buildTrack(track, clipsOf(track));
                ++counts.built;
            }
            // A piece carries its signature along, so the sum is the same whether the track was
            // built or taken over.
            sig.add(static_cast<long long>(piece.signature));
            if (kept && plan.key) {
                // Copied, since the piece keeps its own layers for the next build; a track without
                // a key can give its layers away. Mattes are set further down on these copies
                // only, so each build puts in its own.
                layers.insert(layers.end(), piece.layers.begin(), piece.layers.end());
                required.insert(required.end(), piece.required.begin(), piece.required.end());
                piece.key = *plan.key;
                kept->tracks.insert_or_assign(track.id, std::move(piece));
            } else {
                std::move(piece.layers.begin(), piece.layers.end(), std::back_inserter(layers));
                required.insert(required.end(), piece.required.begin(), piece.required.end());
            }
        }
    }
    if (kept) {
        // Replaces the whole map, so tracks not met in this build are forgotten. `before` and the
        // pointers in `plans` must not be used after this line.
        ReuseAccess::kept(*reuse) = std::move(kept);
        ReuseAccess::counts(*reuse) = counts;
    }

    // Subject masks cut by the mattes of the inputs, read as frames are drawn.
    for (RenderLayer& layer : layers)
        if (layer.mask && layer.mask->subject) layer.mattes = inputs.mattes;

    // Comes after the pictures, so that audio tracks take later ids. Placed first, a change in the
    // sound could shift the picture tracks' ids and spoil their reuse.
    if (includeAudio) buildSound(state);

    auto video = std::make_shared<av::VideoComposition>();
    video->frameDuration = frameDuration(project.fps);
    // An NTSC rate stored as 29.97 (23.976, 59.94 …) lays its clips on
    // frames of 1 / 29.97 s: the pictures keep to those frames, their stamps
    // in the file to the exact rate.
    const double stamped = project.fps * video->frameDuration.seconds();
    // 29.97 gives 0.999999 and passes, and so does 12.5 with exactly 1. Whole rates have a frame
    // value of 1 and set no separate rate.
    if (video->frameDuration.value != 1 && std::fabs(stamped - 1) < 1e-5) video->frameRate = project.fps;
    video->renderSize = {renderSize.width(), renderSize.height()};
    video->compositor = hdr ? av::CompositorKind::hdrTimeline : av::CompositorKind::timeline;
    video->color = hdr ? av::ColorTags::hlg2020() : av::ColorTags::rec709();

    // The longer of the two, so the instructions reach the end of the composition even where it
    // outlasts the project.
    const av::TickRange whole{0, std::max(state.composition.duration(), durationTicks)};
    std::vector<CaptionLayer> captions;
    if (includeVideo && project.captions && !project.captions->hidden) {
        const auto blocks = CaptionLayout::blocks(project, [&](const MediaAsset& asset) -> std::optional<Transcript> {
            // Without a sound file or a source of transcripts the media counts as unheard, and its
            // clips get no captions.
            const auto url = media.soundURL(asset.id);
            if (!url || !inputs.transcripts) return std::nullopt;
            return inputs.transcripts(*url);
        });
        captions = CaptionRenderer::layers(blocks, project.captions->style);
    }
    const bool upscaling = upscale && !hdr;
    // One instruction over the whole length with all the layers. The same lists go to the call
    // below as well, so they must not be moved from here.
    auto scrub = std::make_shared<TimelineInstruction>(whole, layers, required, canvas, frame.offset, captions, upscaling, hdr);
    for (auto& i : buildInstructions(whole, layers, required, canvas, frame.offset, captions, upscaling, hdr, scrub))
        video->instructions.push_back(std::move(i));

    BuiltTimeline built;
    // Given away only now, after the sound has been added and the length read from it.
    built.composition = std::make_shared<const av::Composition>(std::move(state.composition));
    built.videoComposition = std::move(video);
    built.scrubInstruction = std::move(scrub);
    // Read before the mix is moved out on the next line. Without input parameters `audioMix` stays
    // null.
    built.hasAudio = !state.mix.inputParameters.empty();
    if (built.hasAudio) built.audioMix = std::make_shared<const av::AudioMix>(std::move(state.mix));
    built.duration = duration;
    built.signature = sig.value();
    built.audioTracks = std::move(state.audioTracks);
    return built;
}

}  // namespace CompositionBuilder

// The snapshot goes before the live media. The build asks once and passes the result on, so its
// own reads come from one and the same source.
MediaReads& CompositionInputs::reads() const {
    if (snapshot) return *snapshot;
    return media;
}

}  // namespace qf
