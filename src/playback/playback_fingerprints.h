#pragma once

// What the engine's two halves depend on, reduced to one number each: the
// sound of the edit, one audio track's lane, and the picture. Equal numbers
// mean nothing that half plays changed, so it is not rebuilt. Values are
// compared within one run only and never stored.

#include <cstdint>
#include <functional>
#include <vector>

#include "model/clip.h"
#include "model/project.h"
#include "model/track.h"

namespace qf {

class MediaStore;
class Transcripts;

namespace PlaybackFingerprints {

// The caches outside the project that the picture depends on.
struct PictureSources {
    // Where captioned clips' transcripts come from; none: transcripts are not looked at.
    Transcripts* transcripts = nullptr;
    // The subject matte store's count of finished matte tracks; none: 0.
    std::function<std::uint64_t()> matteCount;
};

std::size_t audioFingerprint(const Project& project, const std::vector<Clip>& audioClips, MediaStore& media);

std::size_t trackAudioSignature(const Track& track, const std::vector<Clip>& trackClips, const Project& project,
                                MediaStore& media, bool hasTransitions);

std::size_t videoFingerprint(const Project& project, MediaStore& media, double total, const PictureSources& sources);

// Whether some clip of the project has a transition into it.
bool hasTransitions(const Project& project);

}  // namespace PlaybackFingerprints

}  // namespace qf
