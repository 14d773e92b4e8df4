// The editor switches, the selection rules, select all and the pages.

#include <QPointer>

#include "editor/editor_internal.h"
#include "editor/editor_model.h"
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

void EditorModel::setSkimming(bool on) {
    publish(skimming_, on, &EditorModel::skimmingChanged);
    defaults_.set("skimming", on);
    if (on) return;
    transport_->skim(std::nullopt);
}

void EditorModel::setThumbnails(bool on) {
    publish(thumbnails_, on, &EditorModel::thumbnailsChanged);
    defaults_.set("thumbnails", on);
}

void EditorModel::setAudioScrub(bool on) {
    publish(audioScrub_, on, &EditorModel::audioScrubChanged);
    defaults_.set("audioScrub", on);
    if (on) {
        transport_->scrubber().warmUp();
        transport_->scrubber().prepare(project_, *media_);
    } else {
        transport_->silenceScrub();
    }
}

void EditorModel::setSticky(bool on) {
    publish(sticky_, on, &EditorModel::stickyChanged);
    defaults_.set("stickyEdges", on);
}

void EditorModel::setSelection(std::set<Uuid> ids) {
    const std::set<Uuid> previous = selection_;
    publish(selection_, std::move(ids), &EditorModel::selectionChanged);
    if (!selection_.empty() && (!captionSelection_.empty() || captionsFocused_)) {
        setCaptionSelection({});
        setCaptionsFocused(false);
    }
    if (selection_.empty() || selection_ == previous) return;
    if (!mediaSelection_.empty() || !folderSelection_.empty() || !incomingSelection_.empty()) clearMediaPicks();
}

void EditorModel::clearMediaPicks() {
    setMediaSelection({});
    setFolderSelection({});
    setIncomingSelection({});
}

void EditorModel::selectAll() {
    if (page_ == EditorPage::exportPage) return;
    std::set<Uuid> all;
    for (const auto& c : project_.clips) all.insert(c.id);
    setSelection(std::move(all));
    clearMediaPicks();
    shell_.focusTimeline();
}

void EditorModel::setPage(EditorPage page) {
    const EditorPage previous = page_;
    publish(page_, page, &EditorModel::pageChanged);
    if (page == previous) return;
    commitLive();
    setBalancing(std::nullopt);
    if (page == EditorPage::exportPage) transport_->pause();
    if (previous == EditorPage::color && scrollBeforeColor_) {
        const double scroll = *scrollBeforeColor_;
        scrollBeforeColor_.reset();
        QPointer<EditorModel> weak(this);
        scheduler_.post(kScrollRestoreDelay, [weak, scroll] {
            if (weak && weak->page_ != EditorPage::color)
                weak->setView(std::nullopt, std::nullopt, scroll, std::nullopt);
        });
    }
    if (page == EditorPage::color) {
        if (!scrollBeforeColor_) scrollBeforeColor_ = view_->scrollY();
        pickUnderPlayhead();
    }
}

void EditorModel::pickUnderPlayhead() {
    if (page_ != EditorPage::color || liveSnapshot_) return;
    // Visible video tracks numbered from V1 upwards.
    std::map<Uuid, int> number;
    int next = 0;
    for (const auto& t : project_.videoTracks)
        if (!t.hidden) number.try_emplace(t.id, next++);
    const Clip* chosen = nullptr;
    int chosenNumber = -1;
    for (const auto& c : project_.clips) {
        if (c.kind != ClipKind::video && c.kind != ClipKind::image) continue;
        auto n = number.find(c.trackID);
        if (n == number.end()) continue;
        const bool covers =
            c.start - kCoverTolerance <= transport_->playhead() && transport_->playhead() < c.start + c.duration - kCoverTolerance;
        if (!covers) continue;
        if (n->second > chosenNumber) {  // the first in clip order wins on one track
            chosen = &c;
            chosenNumber = n->second;
        }
    }
    if (!chosen) return;
    const Clip clip = *chosen;
    showRow(clip);
    if (!selection_.contains(clip.id)) setSelection({clip.id});
}

}  // namespace qf
