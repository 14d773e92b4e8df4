#pragma once

// A captions ask carried out: captions turned on for the clips it names (or
// the selection, or the clips that carry speech), or taken off; and captions
// added to a new cut once its transcripts are ready.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "magic/local/asks.h"
#include "magic/local/local_pointed.h"
#include "model/transcript.h"

namespace qf {

class EditorModel;
class Transcripts;

// The undo step a new cut made, remembered when the show commits it, so the
// captions added afterwards join that step only while it is still the newest.
struct LocalCutStep {
    std::size_t depth = 0;  // undo steps right after the commit
    Project before;         // the newest undo snapshot right after the commit

    static LocalCutStep of(const EditorModel& model);
    bool isNewest(const EditorModel& model) const;
};

struct LocalCaptions {
    // The transcript known for a library item, or none.
    using TranscriptFor = std::function<std::optional<Transcript>(const MediaAsset&)>;

    static LocalPointed::Outcome plan(const Ask& ask, const MagicPointers& pointers, const Project& project,
                                      const TranscriptFor& transcript);
    // The clips captions go on: the selection's targets, else the clips
    // that carry speech, less those on locked tracks.
    static std::set<Uuid> targets(const Project& project, const std::vector<Uuid>& selected);
    // The sound files of the edit, neither a shot's own sound nor the music under it, that an
    // ask which names no clip and speaks of a voiceover or of the talking may caption, in
    // clip order; empty for any other ask. Whether words are heard in them is the plan's to see.
    static std::vector<Uuid> voiceFiles(const Ask& ask, const Project& project);

    // Adds captions to the cut in the model once the transcripts of its
    // talking clips are ready (60 s each at most, one after another, on the
    // main loop without blocking it) and hands `done` the sentence for the
    // user. While `cut` is still the newest undo step the captions join it;
    // otherwise they are an undo step of their own. Built with the
    // editor-side library (qf_magic_local_editor).
    static void addToCut(EditorModel& model, Transcripts& transcripts, const std::optional<LocalCutStep>& cut,
                         std::function<void(std::string)> done);
};

}  // namespace qf
