#pragma once

// The asks of one request that the request handlers carry out, in one plan:
// each ask goes to its handler in a fixed order (what moves and cuts the
// edit first, then what decorates it), each handler planning on the
// project as the earlier ones left it; the edits merge into one plan on the
// project from before the first, and the handlers' sentences into one
// answer. An ask a handler can't carry out contributes its handler's
// sentence saying why, so nothing read is dropped.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "magic/local/asks.h"
#include "magic/local/local_captions.h"
#include "magic/local/local_pointed.h"
#include "magic/local/local_speech.h"

namespace qf {

class EditorModel;
class Transcripts;

struct LocalCombined {
    using Levels = LocalPointed::Levels;

    // What the handlers need besides the asks and the project.
    struct Context {
        using Stretches = std::vector<std::pair<double, double>>;
        MagicPointers pointers;
        // The gains that even out the sound, when an ask asks for it.
        Levels levels;
        // Where the words are in each library item, so music ducks under them.
        std::map<Uuid, std::vector<std::pair<double, double>>> spoken;
        // How loud the talking items are over their words and the song laid
        // over its file (LUFS), so the song ducks deep enough under them.
        std::map<Uuid, double> loudness;
    };

    // The asks in the order they are carried out, those on one target that
    // one handler takes together (a speed and a look on the selected clips)
    // in one group.
    static std::vector<std::vector<Ask>> groups(const std::vector<Ask>& asks);

    // One run of the asks: the base project, the working copy the edits are
    // applied to, and what they gathered.
    struct Run {
        Project base;
        Project work;
        std::vector<MagicEdit> edits;
        std::vector<std::string> said;
        // The files whose own sound a step has already changed, and by how much: "the woman
        // talking is too quiet, turn her up" says one change twice, and it is made once.
        std::vector<std::pair<std::set<Uuid>, AskAmount>> soundChanged;
        // Where in `said` each song (by its file) was last told to play: one account of it.
        std::map<Uuid, std::size_t> songSaidAt;
        // The picture clips each add step put in, by file: what a later ask says of the
        // copy put in ("…and make it black and white") is of these alone.
        std::map<Uuid, std::vector<Uuid>> put;

        explicit Run(const Project& project) : base(project), work(project) {}
        // False when a step before changed these files' sound by this amount already;
        // otherwise remembers the change.
        bool newSoundChange(const std::set<Uuid>& files, const AskAmount& amount);
        // Plans one group on the working copy and keeps its edits and sentence.
        void step(const std::vector<Ask>& group, const Context& context, const LocalCaptions::TranscriptFor& captions,
                  const LocalSpeech::TranscriptOf& speech);
        // The merged plan (none without edits) and the sentences joined.
        LocalPointed::Outcome outcome() const;
    };

    // Runs the asks on the model's project as it is now. Before an ask that
    // needs what is said (captions, pauses) it calls `onListening` once and
    // waits on the main loop, without blocking it, for the transcripts it
    // needs (60 s each at most); `done` gets the answer. Built with the
    // editor-side library (qf_magic_local_editor).
    static void plan(const std::vector<Ask>& asks, const Context& context, EditorModel& model,
                     Transcripts& transcripts, const std::function<void()>& onListening,
                     std::function<void(LocalPointed::Outcome)> done);
};

}  // namespace qf
