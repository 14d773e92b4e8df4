/*
 * Boils down what the sound and the picture are built from into numbers, so that comparing an old
 * number with a new one tells whether a rebuild is due. There is one number for all the sound, one
 * for the sound of a single track and one for the picture. Each is made by feeding the project's
 * fields into a hasher, together with the state of the media behind the clips, so a file that
 * opens late counts as a change just as an edit does. Nothing is kept between calls.
 */
#include "playback/playback_fingerprints.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "media/media_store.h"
#include "model/audio_crossfade.h"
#include "model/caption_targets.h"
#include "model/crossfade_index.h"
#include "platform/av/media_time.h"
#include "platform/core/hashing.h"
#include "platform/core/json_coding.h"
#include "render/base_video.h"
#include "render/composition/composition_builder.h"
#include "render/composition/composition_inputs.h"

namespace qf::PlaybackFingerprints {

namespace {

const MediaRuntime* runtimeOf(const MediaReads& media, const std::optional<Uuid>& asset) {
    if (!asset) return nullptr;
    // The pointer returned leads into the media's own map, so it is for use at once, not for
    // keeping. An asset that has no runtime gives null, as does a clip without an asset.
    auto it = media.runtimes().find(*asset);
    return it == media.runtimes().end() ? nullptr : &it->second;
}

std::string transitionName(TransitionKind kind) { return std::string(json::enumName(kind)); }

// A missing waveform counts as 0 peaks, the same as an empty one.
long long peakCount(MediaReads& media, const Clip& clip) {
    const Waveform* w = media.waveform(clip);
    return w ? static_cast<long long>(w->peaks.size()) : 0;
}

// A runtime by the identity of its opening: reopening a file gives a new one.
void addRuntime(Hasher& h, const MediaRuntime& rt) {
    // For the derived sounds only their presence counts: the number changes when one appears or
    // goes away.
    h.add(static_cast<long long>(rt.identity)).add(rt.reversedAudio.has_value()).add(rt.enhancedAudio.has_value());
}

}  // namespace

bool hasTransitions(const Project& project) {
    return std::any_of(project.clips.begin(), project.clips.end(), [](const Clip& c) { return c.transitionIn.has_value(); });
}

namespace {

template <class Clips>
std::size_t audioFingerprintOf(const Project& project, const Clips& audioClips, MediaReads& media) {
    Hasher h;
    // Once any track ducks, mute and solo of every track join the number, since silencing one
    // track can change how loud another plays. Without ducking they stay out, and toggling them
    // leaves the number as it was.
    const bool ducking = std::any_of(project.audioTracks.begin(), project.audioTracks.end(),
                                     [](const Track& t) { return t.duckUnder.has_value(); });
    for (const Track& t : project.audioTracks) {
        h.add(t.id).add(t.duckUnder).add(t.duckDB);
        if (ducking) h.add(t.muted).add(t.solo);
    }
    for (const Clip& c : audioClips) {
        h.add(c);
        if (const MediaRuntime* rt = runtimeOf(media, c.assetID)) {
            addRuntime(h, *rt);
        } else {
            h.add(0);
        }
        if (ducking) {
            if (const Waveform* w = media.waveform(c)) h.add(static_cast<long long>(w->peaks.size()));
        }
    }
    // Transitions sit on video clips but also shape the sound of linked clips, so placement and
    // links of the video clips count here. Their purely visual fields, such as the mask, are left
    // out.
    if (hasTransitions(project)) {
        for (const Clip& c : project.clips) {
            if (c.kind != ClipKind::video) continue;
            h.add(c.id).add(c.trackID).add(c.linkID).add(c.start).add(c.duration).add(c.sourceStart);
            h.add(c.transitionIn.has_value());
            if (c.transitionIn) h.add(transitionName(c.transitionIn->kind)).add(c.transitionIn->duration);
        }
    }
    return h.value();
}

template <class Clips>
std::size_t trackAudioSignatureOf(const Track& track, const Clips& trackClips, const Project& project,
                                  MediaReads& media, bool transitions, const CrossfadeIndex* crossfades) {
    Hasher h;
    h.add(track.id).add(track.duckUnder).add(track.duckDB);
    // A ducked track's sound also depends on the track it ducks under: whether that one is heard,
    // and where and how loud its clips play.
    if (track.duckUnder) {
        for (const Track& other : project.audioTracks)
            if (other.id == *track.duckUnder) {
                h.add(project.isAudible(other));
                break;
            }
        for (const Clip& c : project.clips) {
            if (c.kind != ClipKind::audio || c.trackID != *track.duckUnder) continue;
            h.add(c.start).add(c.duration).add(c.sourceStart).add(c.gainDB).add(c.fadeIn).add(c.fadeOut);
            h.add(peakCount(media, c));
        }
    }
    for (const Clip& c : trackClips) {
        h.add(c);
        if (const MediaRuntime* rt = runtimeOf(media, c.assetID)) addRuntime(h, *rt);
        // Only linked clips can take a crossfade from a transition. The index, when given, answers
        // in place of the project.
        if (transitions && c.linkID)
            h.add(crossfades ? crossfades->of(c) : project.audioCrossfade(c)).add(*c.linkID);
    }
    return h.value();
}

}  // namespace

std::size_t audioFingerprint(const Project& project, const ClipRefs& audioClips, MediaReads& media) {
    return audioFingerprintOf(project, audioClips, media);
}
std::size_t audioFingerprint(const Project& project, const std::vector<Clip>& audioClips, MediaReads& media) {
    return audioFingerprintOf(project, audioClips, media);
}

std::size_t trackAudioSignature(const Track& track, const ClipRefs& trackClips, const Project& project,
                                MediaReads& media, bool transitions, const CrossfadeIndex* crossfades) {
    return trackAudioSignatureOf(track, trackClips, project, media, transitions, crossfades);
}
std::size_t trackAudioSignature(const Track& track, const std::vector<Clip>& trackClips, const Project& project,
                                MediaReads& media, bool transitions, const CrossfadeIndex* crossfades) {
    return trackAudioSignatureOf(track, trackClips, project, media, transitions, crossfades);
}

std::size_t videoFingerprint(const Project& project, const CompositionInputs& inputs, double total) {
    MediaReads& media = inputs.reads();
    Hasher h;
    const QSizeF size = CompositionBuilder::previewSize(project);
    // Whole pixels are compared: a width of 1279.6 counts as 1280.
    h.add(static_cast<long long>(std::llround(size.width()))).add(static_cast<long long>(std::llround(size.height())));
    h.add(project.fps).add(project.hdr.value_or(false));
    h.add(static_cast<long long>(av::toTicks(total)));
    {
        // The lock is held just long enough to read whether the base video is loaded.
        std::lock_guard g(BaseVideo::lock());
        h.add(BaseVideo::loaded().has_value());
    }
    const bool subjects = std::any_of(project.clips.begin(), project.clips.end(),
                                      [](const Clip& c) { return c.mask && c.mask->subject; });
    // The matte revision counts only while some clip masks by subject, so new mattes leave other
    // projects' pictures alone.
    if (subjects) h.add(static_cast<long long>(inputs.mattes ? inputs.mattes->revision() : 0));
    for (const Track& t : project.videoTracks) h.add(t.id).add(t.hidden);
    for (const Clip& c : project.clips) {
        if (c.kind == ClipKind::audio) continue;
        h.add(c);
        if (!c.assetID) continue;
        if (c.kind == ClipKind::image) {
            const av::FramePtr still = media.still(c.assetID);
            h.add(still != nullptr);
            // A still is told apart by its address, not its pixels, so the number means something
            // only within this run of the program.
            if (still) h.add(static_cast<long long>(reinterpret_cast<std::uintptr_t>(still.get())));
        } else {
            const MediaRuntime* rt = runtimeOf(media, c.assetID);
            // The identity alone counts here, 0 standing for no runtime; reversed or enhanced
            // sound arriving does not touch the picture.
            h.add(static_cast<long long>(rt ? rt->identity : 0));
        }
    }
    h.add(project.captions);
    // Hidden captions draw nothing, so fixes, timing and transcripts are skipped for them.
    if (project.captions && !project.captions->hidden) {
        h.add(project.captionFixes.has_value());
        if (project.captionFixes)
            for (const auto& [clip, fixes] : *project.captionFixes) h.add(clip).add(fixes);
        for (const Clip& c : captionedClips(project)) {
            h.add(c.id).add(c.start).add(c.duration).add(c.sourceStart).add(c.speed);
            h.add(c.ramp).add(c.reversed);
            const MediaRuntime* rt = runtimeOf(media, c.assetID);
            if (!rt || !rt->hasAudioTrack || !inputs.transcripts) continue;
            // A transcript that arrives later adds its word count and language, which changes the
            // number and brings the captions in.
            if (auto transcript = inputs.transcripts(rt->path()))
                h.add(static_cast<long long>(transcript->words.size())).add(transcript->language);
        }
    }
    return h.value();
}

}  // namespace qf::PlaybackFingerprints
