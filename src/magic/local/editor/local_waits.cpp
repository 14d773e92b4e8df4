// The two handlers that wait for transcripts. They wait through the
// transcript store's own readiness callbacks, one file after another, so the
// main loop keeps running; each wait ends after 60 seconds at most.

#include <algorithm>
#include <memory>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "magic/local/local_combined.h"
#include "media/media_store.h"
#include "model/caption_targets.h"
#include "render/composition/caption_layout.h"
#include "speech/transcripts.h"

namespace qf {

namespace {

constexpr double kTranscriptLimit = 60;

// Waits for each path in turn, then calls `done`.
void waitInTurn(std::shared_ptr<std::vector<std::string>> paths, std::size_t next, Transcripts& store, QObject* context,
                std::function<void()> done) {
    if (next >= paths->size()) return done();
    store.ready((*paths)[next], kTranscriptLimit, context,
                [paths, next, &store, context, done = std::move(done)](std::optional<Transcript>) mutable {
                    waitInTurn(paths, next + 1, store, context, std::move(done));
                });
}

// The sound files of these clips that have no transcript yet, in clip order.
std::vector<std::string> pendingSounds(const Project& p, const std::set<Uuid>& clips, EditorModel& model,
                                       Transcripts& store) {
    std::vector<std::string> out;
    for (const auto& c : p.clips) {
        if (!clips.contains(c.id) || !c.assetID) continue;
        const auto url = model.library().media().soundURL(*c.assetID);
        if (!url || store.transcript(*url)) continue;
        if (std::find(out.begin(), out.end(), *url) == out.end()) out.push_back(*url);
    }
    return out;
}

LocalCaptions::TranscriptFor storeReader(EditorModel& model, Transcripts& store) {
    return [&model, &store](const MediaAsset& asset) -> std::optional<Transcript> {
        const auto url = model.library().media().soundURL(asset.id);
        if (!url) return std::nullopt;
        return store.transcript(*url);
    };
}

struct CombinedRun {
    std::vector<LocalCombined::Part> parts;
    std::string request, typed;
    MagicPointers pointers;
    LocalCombined::Run run;
    std::function<void()> onListening;
    std::function<void(LocalPointed::Outcome)> done;
    bool listening = false;
};

void nextPart(std::shared_ptr<CombinedRun> r, std::size_t i, EditorModel& model, Transcripts& store) {
    if (i >= r->parts.size()) return r->done(r->run.outcome());
    const auto part = r->parts[i];
    auto step = [r, i, part, &model, &store] {
        r->run.step(part, r->request, r->typed, r->pointers, storeReader(model, store));
        nextPart(r, i + 1, model, store);
    };
    if (part != LocalCombined::Part::captions || LocalCaptions::removes(r->request)) return step();
    if (!r->listening && r->onListening) r->onListening();
    r->listening = true;
    auto paths = std::make_shared<std::vector<std::string>>(
        pendingSounds(r->run.work, LocalCaptions::targets(r->run.work, r->pointers.selected), model, store));
    waitInTurn(paths, 0, store, &model, step);
}

}  // namespace

void LocalCombined::plan(const std::vector<Part>& parts, const std::string& request, const std::string& typed,
                         const MagicPointers& pointers, EditorModel& model, Transcripts& transcripts,
                         const std::function<void()>& onListening, std::function<void(LocalPointed::Outcome)> done) {
    auto r = std::make_shared<CombinedRun>(
        CombinedRun{parts, request, typed, pointers, Run(model.project()), onListening, std::move(done)});
    nextPart(r, 0, model, transcripts);
}

LocalCutStep LocalCutStep::of(const EditorModel& model) {
    LocalCutStep step;
    step.depth = model.history().undoStack().size();
    if (!model.history().undoStack().empty()) step.before = model.history().undoStack().back();
    return step;
}

bool LocalCutStep::isNewest(const EditorModel& model) const {
    return depth > 0 && model.history().undoStack().size() == depth && model.history().undoStack().back() == before;
}

void LocalCaptions::addToCut(EditorModel& model, Transcripts& transcripts, const std::optional<LocalCutStep>& cut,
                             std::function<void(std::string)> done) {
    const std::set<Uuid> targets = model.project().unlocked(defaultCaptionTargets(model.project()));
    if (targets.empty()) return done("No one talks in the cut, so there are no captions.");
    std::vector<std::string> sounds;
    for (const auto& c : model.project().clips) {
        if (!targets.contains(c.id) || !c.assetID) continue;
        if (auto url = model.library().media().soundURL(*c.assetID)) sounds.push_back(*url);
    }
    auto paths = std::make_shared<std::vector<std::string>>(std::move(sounds));
    waitInTurn(paths, 0, transcripts, &model, [&model, targets, cut, done = std::move(done)] {
        auto add = [targets](Project& p) { addCaptions(p, targets); };
        model.history().commitLive();
        // Join the cut's own undo step only while it is still the newest:
        // after an undo or another edit the captions are a step of their own,
        // and no other step's redo list is emptied.
        if (cut && cut->isNewest(model))
            model.history().amendLastStep(add);
        else
            model.mutate(add);
        const auto n = model.captionBlocks().size();
        done(n > 0 ? "Captioned what's said: " + std::to_string(n) + " caption" + (n == 1 ? "" : "s") + "."
                   : "Added a caption track, but no speech was heard in the cut.");
    });
}

}  // namespace qf
