#pragma once

// Everything outside the project that a build reads: the opened media, the
// renderer's caches, the transcripts captions are laid out from, and the
// mattes subject masks cut by. Whoever builds owns these and hands them in,
// so what a picture depends on is in one place (the playback fingerprint
// reads the same record).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/crossfade_index.h"
#include "model/transcript.h"
#include "render/matte_source.h"

namespace qf {

class MediaReads;
class MediaSnapshot;
class MediaStore;
class RenderContext;
struct Project;

// The transcript of a media file's sound, by the file's path; none while
// there is none.
using TranscriptLookup = std::function<std::optional<Transcript>(const std::string& soundPath)>;

struct CompositionInputs {
    MediaStore& media;  // the opened files: runtimes, stills, prepared sound
    RenderContext& context;
    TranscriptLookup transcripts;  // none: captions have no words to show
    std::shared_ptr<const MatteSource> mattes;  // none: subject masks leave pictures whole
    // The crossfades of the project being built, when its builder already
    // has them; none: a build that needs them makes its own.
    std::shared_ptr<const CrossfadeIndex> crossfades = nullptr;
    // A still copy of the media to read instead of the store (a build on a
    // worker, which must not touch the store); none: the store itself.
    std::shared_ptr<MediaSnapshot> snapshot = nullptr;

    // What a build reads the media through.
    MediaReads& reads() const;

    // The same inputs for a build of `project` on a worker, which must not
    // touch the store or ask the transcripts: the media read from a snapshot
    // of the store taken now, the transcripts of the project's captions
    // looked up now; the same mattes. Main thread.
    CompositionInputs detached(const Project& project) const;
};

}  // namespace qf
