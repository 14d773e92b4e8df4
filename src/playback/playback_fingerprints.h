#pragma once

// What the engine's two halves depend on, reduced to one number each: the
// sound of the edit, one audio track's lane, and the picture. Equal numbers
// mean nothing that half plays changed, so it is not rebuilt. Values are
// compared within one run only and never stored.

#include <cstddef>
#include <functional>
#include <vector>

#include "model/clip.h"
#include "model/project.h"
#include "model/track.h"

namespace qf {

class MediaReads;
struct CompositionInputs;
class CrossfadeIndex;

namespace PlaybackFingerprints {

// Clips of the project looked at where they lie, not copied.
using ClipRefs = std::vector<std::reference_wrapper<const Clip>>;

std::size_t audioFingerprint(const Project& project, const ClipRefs& audioClips, MediaReads& media);
std::size_t audioFingerprint(const Project& project, const std::vector<Clip>& audioClips, MediaReads& media);

// `crossfades`, made from the same project, spares a scan of the clip list
// per linked sound.
std::size_t trackAudioSignature(const Track& track, const ClipRefs& trackClips, const Project& project,
                                MediaReads& media, bool hasTransitions, const CrossfadeIndex* crossfades = nullptr);
std::size_t trackAudioSignature(const Track& track, const std::vector<Clip>& trackClips, const Project& project,
                                MediaReads& media, bool hasTransitions, const CrossfadeIndex* crossfades = nullptr);

// Besides the project and the media, the picture depends on the inputs'
// transcripts (for captions) and the revision of their mattes (for subject
// masks); inputs without them count as having none.
std::size_t videoFingerprint(const Project& project, const CompositionInputs& inputs, double total);

// Whether some clip of the project has a transition into it.
bool hasTransitions(const Project& project);

}  // namespace PlaybackFingerprints

}  // namespace qf
