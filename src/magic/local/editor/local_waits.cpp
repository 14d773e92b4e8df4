// The handlers that wait for transcripts: the asks of a request carried out
// together (captions and pauses need what is said), and captions added to a
// new cut. They wait through the transcript store's own readiness
// callbacks, one file after another, so the main loop keeps running; each
// wait ends after 60 seconds at most.

#include <algorithm>
#include <memory>
#include <utility>

#include <QPointer>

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

// Waits for each path in turn, then calls `done`. Whichever comes first, the
// transcript or a minute on the editor's own clock, moves on to the next.
void waitInTurn(std::shared_ptr<std::vector<std::string>> paths, std::size_t next, Transcripts& store,
                EditorModel& model, std::function<void()> done) {
    if (next >= paths->size()) return done();
    auto answered = std::make_shared<bool>(false);
    auto onward = [paths, next, &store, &model, answered, done = std::move(done)]() mutable {
        if (std::exchange(*answered, true)) return;
        waitInTurn(paths, next + 1, store, model, std::move(done));
    };
    auto shared = std::make_shared<decltype(onward)>(std::move(onward));
    QPointer<EditorModel> guard(&model);
    model.scheduler().post(kTranscriptLimit, [shared, guard] {
        if (guard) (*shared)();
    });
    store.ready((*paths)[next], kTranscriptLimit, &model, [shared](std::optional<Transcript>) { (*shared)(); });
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

LocalSpeech::TranscriptOf speechReader(EditorModel& model, Transcripts& store) {
    return [&model, &store](const Uuid& asset) -> std::optional<Transcript> {
        const auto url = model.library().media().soundURL(asset);
        if (!url) return std::nullopt;
        return store.transcript(*url);
    };
}

// The sound files an ask needs the words of before it can be planned.
std::vector<std::string> soundsFor(const Ask& a, const LocalCombined::Run& run, const MagicPointers& pointers,
                                   EditorModel& model, Transcripts& store) {
    if (a.what == Ask::What::captions && !a.remove) {
        std::set<Uuid> clips = LocalCaptions::targets(run.work, pointers.selected);
        if (pointers.selected.empty())
            for (const Uuid& id : LocalCaptions::voiceFiles(a, run.work)) clips.insert(id);
        return pendingSounds(run.work, clips, model, store);
    }
    if (a.what == Ask::What::speechEdge || a.what == Ask::What::saying) {
        std::set<Uuid> clips;
        for (const Clip& c : a.what == Ask::What::saying ? LocalSpeech::sayingShots(a, run.work)
                                                          : LocalSpeech::edgeShots(a, run.work))
            clips.insert(c.id);
        return pendingSounds(run.work, run.work.linked(clips), model, store);
    }
    if (a.what != Ask::What::pauses) return {};
    // Every talking movie of the edit: the pauses are found in what they say.
    std::set<Uuid> clips;
    for (const Clip& c : run.work.clips)
        if (c.kind == ClipKind::video) clips.insert(c.id);
    return pendingSounds(run.work, clips, model, store);
}

struct CombinedRun {
    std::vector<std::vector<Ask>> groups;
    LocalCombined::Context context;
    LocalCombined::Run run;
    std::function<void()> onListening;
    std::function<void(LocalPointed::Outcome)> done;
    bool listening = false;
};

void nextGroup(std::shared_ptr<CombinedRun> r, std::size_t i, EditorModel& model, Transcripts& store) {
    if (i >= r->groups.size()) return r->done(r->run.outcome());
    auto step = [r, i, &model, &store] {
        r->run.step(r->groups[i], r->context, storeReader(model, store), speechReader(model, store));
        nextGroup(r, i + 1, model, store);
    };
    auto paths = std::make_shared<std::vector<std::string>>(
        soundsFor(r->groups[i].front(), r->run, r->context.pointers, model, store));
    if (paths->empty()) return step();
    if (!r->listening && r->onListening) r->onListening();
    r->listening = true;
    waitInTurn(paths, 0, store, model, step);
}

}  // namespace

void LocalCombined::plan(const std::vector<Ask>& asks, const Context& context, EditorModel& model,
                         Transcripts& transcripts, const std::function<void()>& onListening,
                         std::function<void(LocalPointed::Outcome)> done) {
    auto r = std::make_shared<CombinedRun>(
        CombinedRun{groups(asks), context, Run(model.project()), onListening, std::move(done)});
    nextGroup(r, 0, model, transcripts);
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
    waitInTurn(paths, 0, transcripts, model, [&model, targets, cut, done = std::move(done)] {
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
