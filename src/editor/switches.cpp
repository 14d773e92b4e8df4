// The editor switches, the selection rules, select all and the pages.

#include <QPointer>

#include "editor/document_history.h"
#include "editor/editor_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/published.h"
#include "editor/shell.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "media/media_store.h"
#include "playback/audio_scrubber.h"
#include "source/gate/playback_gate.h"
#include "playback/playback_engine.h"

namespace qf {

namespace {

constexpr double kScrollRestoreDelay = 0.1;
// A clip counts as under the playhead from a hair before its start to a hair
// before its end.
constexpr double kCoverTolerance = 0.000001;

}  // namespace

void EditorState::setSkimming(bool on) {
    publishField(this, skimming_, on, &EditorState::skimmingChanged);
    model_.defaults().set("skimming", on);
    // Turning skimming off puts back the frame at the playhead.
    if (!on) model_.transport().skim(std::nullopt);
}

void EditorState::setThumbnails(bool on) {
    publishField(this, thumbnails_, on, &EditorState::thumbnailsChanged);
    model_.defaults().set("thumbnails", on);
}

void EditorState::setAudioScrub(bool on) {
    publishField(this, audioScrub_, on, &EditorState::audioScrubChanged);
    model_.defaults().set("audioScrub", on);
    // Switching on readies the scrubber with the project and media as they are now; switching off
    // silences a scrub under way.
    if (on) {
        model_.transport().scrubber().warmUp();
        model_.transport().scrubber().prepare(model_.project(), model_.library().media());
    } else {
        model_.transport().silenceScrub();
    }
}

void EditorState::setSticky(bool on) {
    publishField(this, sticky_, on, &EditorState::stickyChanged);
    model_.defaults().set("stickyEdges", on);
}

void EditorState::setSelection(std::set<Uuid> ids) {
    // Copied before the new set is published, to tell a real change from the same set given again.
    const std::set<Uuid> previous = selection_;
    publishField(this, selection_, std::move(ids), &EditorState::selectionChanged);
    // Clips and captions are not selected together. This comes before the early return, so picking
    // the same clips again still drops the caption selection.
    if (!selection_.empty() && (!captionSelection_.empty() || captionsFocused_)) {
        setCaptionSelection({});
        setCaptionsFocused(false);
    }
    // Emptying the selection or repeating it leaves the media picks alone.
    if (selection_.empty() || selection_ == previous) return;
    if (!mediaSelection_.empty() || !folderSelection_.empty() || !model_.library().incomingSelection().empty())
        clearMediaPicks();
}

void EditorState::clearMediaPicks() {
    setMediaSelection({});
    setFolderSelection({});
    model_.library().setIncomingSelection({});
}

void EditorState::selectAll() {
    if (page_ == EditorPage::exportPage) return;
    std::set<Uuid> all;
    for (const auto& c : model_.project().clips) all.insert(c.id);
    setSelection(std::move(all));
    // Needed besides setSelection, which skips this when every clip was already selected or the
    // project has none.
    clearMediaPicks();
    model_.shell().focusTimeline();
}

void EditorState::setPage(EditorPage page) {
    const EditorPage previous = page_;
    publishField(this, page_, page, &EditorState::pageChanged);
    if (page == previous) return;
    // Comes before the pick further down, because pickUnderPlayhead does nothing while a live edit
    // is pending.
    model_.history().commitLive();
    setBalancing(std::nullopt);
    if (page == EditorPage::exportPage) model_.transport().pause();
    if (previous == EditorPage::color && scrollBeforeColor_) {
        // Taken out of the optional so that the next visit to the color page records a fresh
        // position.
        const double scroll = *scrollBeforeColor_;
        scrollBeforeColor_.reset();
        // A posted job cannot be cancelled, so it checks that the state still exists and that the
        // color page has not been reopened during the delay.
        QPointer<EditorState> weak(this);
        model_.scheduler().post(kScrollRestoreDelay, [weak, scroll] {
            if (weak && weak->page_ != EditorPage::color)
                weak->model_.view().setView(std::nullopt, std::nullopt, scroll, std::nullopt);
        });
    }
    if (page == EditorPage::color) {
        if (!scrollBeforeColor_) scrollBeforeColor_ = model_.view().scrollY();
        pickUnderPlayhead();
    }
}

void EditorState::pickUnderPlayhead() {
    if (page_ != EditorPage::color || model_.history().livePending()) return;
    const Project& project = model_.project();
    const double playhead = model_.transport().playhead();
    // Visible video tracks numbered from V1 upwards.
    std::map<Uuid, int> number;
    // Hidden tracks take no number: with the first of three hidden, the other two get 0 and 1.
    // Clips on hidden tracks are then skipped below, as their track is not in the map.
    int next = 0;
    for (const auto& t : project.videoTracks)
        if (!t.hidden) number.try_emplace(t.id, next++);
    const Clip* chosen = nullptr;
    // Below the lowest track number, so a clip on track 0 can still be chosen.
    int chosenNumber = -1;
    for (const auto& c : project.clips) {
        if (c.kind != ClipKind::video && c.kind != ClipKind::image) continue;
        auto n = number.find(c.trackID);
        if (n == number.end()) continue;
        // Both edges shift earlier by the tolerance: a clip from 2 lasting 3 covers 1.999999 up to
        // just before 4.999999, so at a cut at 5 the next clip is taken.
        const bool covers =
            c.start - kCoverTolerance <= playhead && playhead < c.start + c.duration - kCoverTolerance;
        if (!covers) continue;
        if (n->second > chosenNumber) {  // the first in clip order wins on one track
            chosen = &c;
            chosenNumber = n->second;
        }
    }
    if (!chosen) return;
    // A copy, so the clip stays valid whatever the view and selection changes set off in the
    // project's list.
    const Clip clip = *chosen;
    model_.view().showRow(clip);
    // A clip already selected keeps the whole selection, including other clips in it.
    if (!selection_.contains(clip.id)) setSelection({clip.id});
}

}  // namespace qf
