// The sound of a composition: audible audio clips on composition audio
// tracks, and their volume automation (track and clip gains, fades, the
// crossfades of picture transitions, ducking) as volume ramps.

#include <algorithm>
#include <cmath>
#include <optional>

#include "media/levels/audio_levels.h"
#include "media/media_store.h"
#include "model/audio_crossfade.h"
#include "model/fade_shape.h"
#include "render/composition/build_state.h"
#include "render/composition/composition_builder.h"

namespace qf::CompositionBuilder {

namespace {

using av::Ticks;
using av::toTicks;

// Gains at or below this many dB are silence.
constexpr double kSilentDB = -59.5;
// Retimed sound plays only between these speeds.
constexpr double kFastestSpeed = 32;
// Both limits are inclusive and tested against a clip's whole speed range, so a ramped clip that
// goes past either of them anywhere gives no sound for its entire length.
constexpr double kSlowestSpeed = 1.0 / 32;
// Pieces of a curved fade.
constexpr int kCurvedFadePieces = 16;
// Sample steps of the sampled automation.
constexpr double kCurvedFadeStep = 0.05;
constexpr double kCrossfadeStep = 1.0 / 60;
// In seconds: automation times closer together than this count as one.
constexpr double kTimeEpsilon = 0.0001;
// Ducking points: where the level starts to fall before sound and where it
// is back after it.
constexpr double kDuckLead = 0.15;
constexpr double kDuckTail = 0.5;

// Decibels to a linear factor: -20 dB gives 0.1 and 0 dB gives 1, while -59.5 dB and below give
// exactly 0 instead of a faint remainder.
double gainOf(double dB) { return dB <= kSilentDB ? 0 : std::pow(10.0, dB / 20); }

// One piece of media sound a clip plays. A clip has one, or up to two when its voice is isolated;
// `share` is the linear part of the clip's gain that this piece gets.
struct Source {
    std::shared_ptr<const av::MediaFile> file;
    int track = -1;
    av::TimeRange range;
    double share = 1;
};

// A composition track made for the project track being built, free again from `cursor` on, the end
// of the latest clip laid on it.
struct Slot {
    av::TrackID track;
    // An index, because the vector of parameters grows as slots are made and a pointer into it
    // could dangle.
    std::size_t params;  // index into the mix's input parameters
    Ticks cursor = 0;
};

// Adds from, from + step, … up to `to` (kept inside the placed clip).
void addSteps(std::vector<double>& times, double from, double to, double step, double placedStart, double placedEnd) {
    from = std::max(from, placedStart);
    to = std::min(to, placedEnd);
    if (!(from + kTimeEpsilon < to)) return;
    // Stops just short of `to`, which is then added exactly, so rounding can't leave two points
    // almost on top of each other: 0 to 0.12 by 0.05 gives 0, 0.05, 0.1 and 0.12.
    for (double t = from; t < to - kTimeEpsilon; t += step) times.push_back(t);
    times.push_back(to);
}

// Multiplies all the gains at chosen times and joins the results with straight ramps. `clip`
// carries the fades at their own times; `placed` is the same clip with its crossfade head and
// tail, and bounds what is written.
void sampledAutomation(av::AudioMixInputParameters& params, const Clip& clip, const Clip& placed,
                       const AudioCrossfade& fade, const std::vector<AudioLevels::Span>& trackSpans, double duckLow,
                       float g) {
    const double ps = placed.start, pe = placed.start + placed.duration;
    std::vector<double> times{ps, pe};
    const double start = clip.start, end = clip.start + clip.duration;
    // 0 stands for a linear fade, which needs no points between its ends; the callers below then
    // step by the fade's whole length.
    auto stepFor = [](const std::optional<FadeCurve>& c) {
        return c.value_or(FadeCurve::linear) == FadeCurve::linear ? 0.0 : kCurvedFadeStep;
    };
    if (clip.fadeIn > 0) {
        const double step = stepFor(clip.fadeInCurve);
        addSteps(times, start, start + clip.fadeIn, step > 0 ? step : clip.fadeIn, ps, pe);
    }
    if (clip.fadeOut > 0) {
        const double step = stepFor(clip.fadeOutCurve);
        addSteps(times, end - clip.fadeOut, end, step > 0 ? step : clip.fadeOut, ps, pe);
    }
    for (const auto& r : {fade.rampIn, fade.rampOut})
        if (r) addSteps(times, r->start, r->end, kCrossfadeStep, ps, pe);
    // Keeps the spans whose ducking, not just their sound, touches the clip: sound from 4 to 6 s
    // matters between 3.85 and 6.5 s.
    std::vector<AudioLevels::Span> spans;
    for (const auto& s : trackSpans)
        if (s.end + kDuckTail > ps && s.start - kDuckLead < pe) spans.push_back(s);
    for (const auto& s : spans)
        for (double t : {s.start - kDuckLead, s.start, s.end, s.end + kDuckTail})
            if (t > ps && t < pe) times.push_back(t);

    std::sort(times.begin(), times.end());
    std::vector<double> kept;
    for (double t : times)
        if (kept.empty() || t >= kept.back() + kTimeEpsilon) kept.push_back(t);
    // The last ramp must end exactly at the clip's end. A point just before it may have pushed the
    // end out of the list above, so that point is moved onto the end.
    if (kept.back() > pe - kTimeEpsilon)
        kept.back() = pe;
    else if (kept.back() != pe)
        kept.push_back(pe);

    // The clip's own fade is read at a clamped time because the crossfade's head and tail lie
    // outside the clip; there it holds its value at the nearer edge.
    auto level = [&](double t) {
        const double duck = spans.empty() ? 1 : AudioLevels::duckGain(t, spans, duckLow);
        return static_cast<float>(g * duck * clip.fadeGain(std::clamp(t, start, end)) * fade.gain(t));
    };
    // Neighbouring ramps share a time, so they meet on the same tick. Two times that round to one
    // tick make no ramp, and the next starts from that same tick.
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
        const Ticks a = toTicks(kept[i]), b = toTicks(kept[i + 1]);
        if (b > a) params.setVolumeRamp(level(kept[i]), level(kept[i + 1]), av::TickRange::from(a, b));
    }
}

void simpleAutomation(av::AudioMixInputParameters& params, const Clip& clip, const Clip& placed, float g) {
    const Ticks S = toTicks(placed.start), E = toTicks(placed.start + placed.duration);
    // The fade in takes its length first and the fade out gets what is left: in a 4 s clip, fades
    // of 3 s and 2 s become 3 s and 1 s, with no steady part between them.
    const Ticks inLen = std::min(toTicks(clip.fadeIn), E - S);
    const Ticks outLen = std::min(toTicks(clip.fadeOut), E - S - inLen);
    if (inLen > 0) ramp(params, S, inLen, g, clip.fadeInCurve.value_or(FadeCurve::linear), true);
    if (E - outLen > S + inLen) params.setVolumeRamp(g, g, av::TickRange::from(S + inLen, E - outLen));
    if (outLen > 0) ramp(params, E - outLen, outLen, g, clip.fadeOutCurve.value_or(FadeCurve::linear), false);
}

// Moves a clip's start earlier by `head` of timeline and its source start
// back by the source that plays in it.
void extendHead(Clip& placed, double head, double tail) {
    if (!(head > 0 || tail > 0)) return;
    if (placed.ramp && placed.playsSource())
        placed.sourceStart = placed.ramp->source(placed.sourceStart, -head, placed.speed);
    else
        placed.sourceStart -= head * placed.speed;
    // With a head of 0.5 s and a tail of 0.25 s at double speed, the source starts 1 s earlier,
    // the clip 0.5 s earlier, and it lasts 0.75 s longer, so its end moves by the tail alone.
    placed.start -= head;
    placed.duration += head + tail;
}

}  // namespace

void ramp(av::AudioMixInputParameters& params, Ticks from, Ticks duration, float gain, FadeCurve curve, bool rising) {
    const int steps = curve == FadeCurve::linear ? 1 : kCurvedFadePieces;
    auto value = [&](double p) {
        // A falling fade is the rising shape read backwards.
        if (!rising) p = 1 - p;
        return gain * static_cast<float>(fadeShape(curve, std::clamp(p, 0.0, 1.0)));
    };
    Ticks previous = from;
    for (int i = 0; i < steps; ++i) {
        const double p0 = static_cast<double>(i) / steps, p1 = static_cast<double>(i + 1) / steps;
        // The last piece ends at the exact end, whatever the rounding before it did. Over 100
        // ticks the first pieces end at 6 and 13.
        const Ticks end = i == steps - 1 ? from + duration
                                         : from + static_cast<Ticks>(std::llround(static_cast<double>(duration) * p1));
        // In a fade of fewer ticks than pieces some round to no length; they are skipped and
        // `previous` stays put, so the pieces still join.
        if (end > previous) {
            params.setVolumeRamp(value(p0), value(p1), av::TickRange::from(previous, end));
            previous = end;
        }
    }
}

// Lays each track's usable clips on composition tracks and writes their volume ramps, while the
// signature takes in what the result depends on, including sound that isn't available.
void buildSound(BuildState& state) {
    const Project& project = state.project;
    MediaReads& media = state.media;
    for (const Track& track : project.audioTracks) {
        if (!state.keepAllTracks && !project.isAudible(track)) continue;
        state.signature.add(track.id);
        // Keeping all tracks also leaves out their own gain; clip gains and ducking still apply.
        const double trackGain = state.keepAllTracks ? 1 : gainOf(track.gainDB);
        // Stays empty when there is no track to duck under or that track is not audible, which
        // means no ducking.
        std::vector<AudioLevels::Span> spans;
        if (track.duckUnder) {
            for (const Track& other : project.audioTracks)
                if (other.id == *track.duckUnder && project.isAudible(other)) {
                    spans = AudioLevels::activity(other.id, project, media);
                    break;
                }
        }
        const double duckLow = gainOf(track.duckDB);
        std::vector<Slot> audioSlots;
        auto clipsIt = state.byTrack.find(track.id);
        if (clipsIt == state.byTrack.end()) continue;

        for (const Clip& original : clipsIt->second) {
            if (original.kind != ClipKind::audio) continue;
            const auto range = original.speedRange();
            if (range.hi > kFastestSpeed || range.lo < kSlowestSpeed) continue;
            if (!original.assetID) continue;
            auto rt = media.runtimes().find(*original.assetID);
            if (rt == media.runtimes().end() || rt->second.audioTrack < 0 || !rt->second.hasAudioTrack) continue;
            const MediaRuntime& runtime = rt->second;

            Clip clip = original;
            std::vector<Source> sources;
            const bool reversed = clip.reversed == true;
            if (reversed) {
                const auto sound = media.reversedAudio(*clip.assetID);
                const auto asset = project.asset(clip.assetID);
                if (!sound || !asset) {
                    // The negative marks tell the signature which sound was used: -1 reversed
                    // sound unavailable, -2 reversed sound laid, -3 isolated stems unavailable.
                    state.signature.add(-1);
                    continue;
                }
                // The reversed sound may differ in length from the asset. If it is 0.02 s longer,
                // the source start and the ramp's source points all move 0.02 s later.
                const double shift = sound->range.duration - asset->duration;
                clip.sourceStart += shift;
                if (clip.ramp) {
                    clip.ramp->inFrom += shift;
                    clip.ramp->inTo += shift;
                    clip.ramp->outFrom += shift;
                    clip.ramp->outTo += shift;
                }
                sources.push_back({sound->file, sound->track, sound->range, 1});
                state.signature.add(-2);
            } else {
                sources.push_back({runtime.file, runtime.audioTrack, runtime.audioRange, 1});
            }

            const AudioCrossfade fade = state.crossfades ? state.crossfades->of(clip) : AudioCrossfade{};
            // `clip` keeps its own times for the fades; only this copy is extended.
            Clip placed = clip;
            extendHead(placed, fade.head, fade.tail);

            if (!reversed && clip.voiceIsolation && clip.voiceIsolation->on) {
                const auto stems = media.enhancedAudio(*clip.assetID);
                // Without stems the clip keeps the ordinary sound already in `sources`.
                if (!stems) {
                    state.signature.add(-3);
                } else {
                    const auto mix = clip.voiceIsolation->mix();
                    // In the order of the stems: voice first, then the rest. A stem with almost no
                    // share is not laid at all.
                    const double shares[2] = {mix.voice, mix.rest};
                    sources.clear();
                    for (std::size_t i = 0; i < stems->size() && i < 2; ++i)
                        if (shares[i] > 0.001)
                            sources.push_back({(*stems)[i].file, (*stems)[i].track, (*stems)[i].range, shares[i]});
                    state.signature.add(true).add(clip.voiceIsolation->amount);
                }
            }

            hash(placed, media, state.signature);
            state.signature.add(fade);

            const float base = static_cast<float>(trackGain * gainOf(clip.gainDB));
            const bool retimed = std::fabs(clip.speed - 1) > 1e-6 || clip.isRamped();
            for (const Source& source : sources) {
                const Ticks S = toTicks(placed.start);
                Slot* slot = nullptr;
                // The first free slot wins. Clips at 0–5, 4–8 and 6–9 s go to the first, second
                // and first slot; a clip's second stem can't share the slot its first stem has
                // just filled.
                for (Slot& s : audioSlots)
                    if (s.cursor <= S) {
                        slot = &s;
                        break;
                    }
                if (!slot) {
                    av::CompositionTrack& made = state.composition.addTrack(av::MediaType::audio);
                    av::AudioMixInputParameters params;
                    params.trackID = made.trackID();
                    state.mix.inputParameters.push_back(params);
                    state.audioTracks[track.id].push_back(made.trackID());
                    audioSlots.push_back({made.trackID(), state.mix.inputParameters.size() - 1, 0});
                    slot = &audioSlots.back();
                }
                av::CompositionTrack* into = state.composition.track(slot->track);
                // A copy, so a failed insert leaves the slot's own cursor alone and the slot free
                // for the next sound.
                Ticks cursor = slot->cursor;
                if (!insert(placed, source.file, source.track, source.range, *into, cursor)) continue;
                auto& params = state.mix.inputParameters[slot->params];
                if (retimed) params.timePitchAlgorithm = av::TimePitchAlgorithm::spectral;
                slot->cursor = std::max(slot->cursor, toTicks(placed.start + placed.duration));
                const float g = base * static_cast<float>(source.share);
                // Without ducking or a crossfade the volume is just fade, hold, fade, which needs
                // no sampling.
                if (spans.empty() && fade.isNone())
                    simpleAutomation(params, clip, placed, g);
                else
                    sampledAutomation(params, clip, placed, fade, spans, duckLow, g);
            }
        }
    }
}

}  // namespace qf::CompositionBuilder
