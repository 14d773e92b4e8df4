/*
 * Fingerprints the project's sound and picture separately and builds a composition only for a half
 * that has changed against the basis. Playback settings, gains and audibility are filled in first,
 * so the result carries them even when neither half is built. The sound follows, with a helper
 * writing its composition, mix and lanes straight into the result. The picture comes last because
 * its checks return early.
 */
#include "playback/rebuild_preparation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/project.h"
#include "playback/lane_rate.h"
#include "playback/playback_fingerprints.h"
#include "render/composition/composition_inputs.h"

namespace qf {

namespace {

// Gains at or below this level are silence.
constexpr double kSilentDB = -59.5;

void prepareSound(const Project& project, const CompositionInputs& inputs,
                  const PlaybackFingerprints::ClipRefs& soundClips, PreparedRebuild& out) {
    MediaReads& media = inputs.reads();
    // The sound's build and the lanes' signatures read one set of crossfades.
    const bool transitions = PlaybackFingerprints::hasTransitions(project);
    // A copy, so the picture's build later still gets the caller's own crossfades.
    CompositionInputs soundInputs = inputs;
    if (transitions) soundInputs.crossfades = std::make_shared<const CrossfadeIndex>(project);
    auto built = CompositionBuilder::build(project, soundInputs, QSizeF(16, 16), false, true, std::nullopt, true, false);
    std::map<Uuid, PlaybackFingerprints::ClipRefs> byTrack;
    for (const Clip& c : soundClips) byTrack[c.trackID].push_back(c);
    // Every audio track gets a lane, even when the build returned none or the track has no clips.
    for (const Track& t : project.audioTracks) {
        AudioStream::LaneConfig lane;
        if (built) {
            auto it = built->audioTracks.find(t.id);
            if (it != built->audioTracks.end()) lane.tracks = it->second;
        }
        lane.rate = laneRate(project, media, t.id);
        const auto& clips = byTrack[t.id];
        // A speed of 1.5 needs it, 1.0000005 counts as normal speed; a ramp needs it unless the
        // clip is a freeze.
        lane.needsSpectral = std::any_of(clips.begin(), clips.end(), [](const Clip& c) {
            return std::fabs(c.speed - 1) > 1e-6 || (c.ramp && c.freeze != true);
        });
        lane.signature = PlaybackFingerprints::trackAudioSignature(t, clips, project, media, transitions,
                                                                   soundInputs.crossfades.get());
        out.lanes[t.id] = std::move(lane);
    }
    // Set even when the build gave nothing, which tells a new, empty sound from an unchanged one.
    out.soundBuilt = true;
    out.hasAudio = built && built->hasAudio;
    if (built) {
        out.soundComposition = built->composition;
        out.soundMix = built->audioMix;
    }
}

}  // namespace

PreparedRebuild prepareRebuild(const Project& project, const CompositionInputs& inputs, const RebuildBasis& basis,
                               CompositionBuilder::BuildReuse* reuse) {
    PreparedRebuild out;
    out.fps = project.fps;
    out.hdr = project.hdr.value_or(false);
    out.total = project.duration();

    const bool anySolo = std::any_of(project.audioTracks.begin(), project.audioTracks.end(),
                                     [](const Track& t) { return t.solo; });
    // Mute wins over solo: a track with both stays silent. A gain of -6 dB becomes about 0.501,
    // while -59.5 dB becomes exactly 0.
    for (const Track& t : project.audioTracks) {
        out.audible[t.id] = !t.muted && (!anySolo || t.solo);
        out.gains[t.id] = t.gainDB > kSilentDB ? static_cast<float>(std::pow(10.0, t.gainDB / 20)) : 0.0f;
    }

    PlaybackFingerprints::ClipRefs soundClips;
    soundClips.reserve(project.clips.size());
    for (const Clip& c : project.clips)
        if (c.kind == ClipKind::audio) soundClips.push_back(c);
    out.audioKey = PlaybackFingerprints::audioFingerprint(project, soundClips, inputs.reads());
    // An absent basis key differs from any fingerprint, so the first sound is built.
    if (out.total > 0 && basis.audioKey != out.audioKey) prepareSound(project, inputs, soundClips, out);

    // Negated so that a duration that is not a number also stops here.
    if (!(out.total > 0)) return out;
    out.videoKey = PlaybackFingerprints::videoFingerprint(project, inputs, out.total);
    // An equal fingerprint is not enough: without an item the picture is built again.
    if (basis.videoKey == out.videoKey && basis.hasItem) return out;
    out.pictureBuilt = true;
    out.picture = CompositionBuilder::build(project, inputs, CompositionBuilder::previewSize(project), true, false,
                                            std::nullopt, true, false, reuse);
    return out;
}

}  // namespace qf
