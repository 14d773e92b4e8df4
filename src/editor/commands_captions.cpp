// Caption commands: which clips captions go on, switching them on and off,
// the cached caption blocks, caption selection and focus, typing over a
// caption's words and the caption style.

#include <algorithm>

#include <QCoreApplication>

#include "editor/commands_internal.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/presenter.h"
#include "editor/timeline_view_state.h"
#include "media/media_store.h"
#include "model/caption_targets.h"
#include "platform/core/hashing.h"
#include "render/composition/caption_layout.h"
#include "speech/transcripts.h"

namespace qf {

namespace {

// Spaces and tabs at either end; line breaks count as typed text.
std::string trimmedOfSpaces(const std::string& text) {
    // Only used to tell whether typed text is blank. "  hi " gives "hi", "\t " gives an empty
    // string, and a lone line break comes back unchanged, so it does not count as blank.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The one path by which typing, committing and deleting reach the project's corrections. The text
// goes in untrimmed, and empty text is how a deletion is expressed.
void applyCaptionText(Project& p, const CaptionBlock& block, const std::string& text) {
    // A block always belongs to a clip with media; one without names no
    // corrections to keep.
    if (!block.assetID) return;
    setCaptionText(p, *block.assetID, block.covered(), text);
}

}  // namespace

// Tests the same condition as captionsFromMenu, so the title names what a click will do. Change
// both together.
QString EditorModel::captionsMenuTitle() const {
    if (!state().selection().empty() && hasCaptions(state().selection())) return QStringLiteral("Remove Captions");
    return QStringLiteral("Add Captions");
}

// Without a speech model nothing could be heard, so the menu item is off.
bool EditorModel::canCaption() const {
    return Transcripts::available() && !captionTargets(project(), state().selection()).empty();
}

// Acts as a toggle on the selection: one captioned clip among its targets is enough to remove,
// otherwise captions are added. With nothing selected it always tries to add.
void EditorModel::captionsFromMenu() {
    if (!state().selection().empty() && hasCaptions(state().selection())) {
        removeCaptions();
        return;
    }
    // Zero means no unlocked clip qualified, and the project is then unchanged. The alert words
    // this differently for an empty selection and for picked clips.
    if (addCaptions() > 0) return;
    AlertRequest alert;
    alert.message = QCoreApplication::translate("Captions", "Nothing to caption");
    alert.text = state().selection().empty()
                     ? QStringLiteral("Captions come from what's said in clips of people talking. Add some to the "
                                      "timeline, or pick a clip with sound.")
                     : QStringLiteral("The picked clips have no sound to caption.");
    presenter_.runAlert(alert);
}

int EditorModel::addCaptions(const std::optional<std::set<Uuid>>& to) {
    // A caller's set wins over the selection, even when it is empty. An empty set then takes the
    // defaults below.
    const std::set<Uuid> ids = to.value_or(state().selection());
    // Everything selected counts as nothing chosen: music on tracks nothing
    // ducks under stays uncaptioned.
    const bool wholeTimeline = std::all_of(project().clips.begin(), project().clips.end(),
                                           [&ids](const Clip& c) { return ids.contains(c.id); });
    const std::set<Uuid> chosen =
        ids.empty() || wholeTimeline ? defaultCaptionTargets(project()) : captionTargets(project(), ids);
    // Locks are applied last, so clips on locked tracks drop out however they were chosen, and the
    // returned count covers just the clips changed.
    const std::set<Uuid> targets = project().unlocked(chosen);
    if (targets.empty()) return 0;
    for (const Clip& c : project().clips) {
        if (!targets.contains(c.id) || !c.assetID) continue;
        // Transcripts are requested per sound file and before the edit. A clip whose media has no
        // sound file yet is still marked as captioned, but nothing is requested for it here.
        if (auto sound = library_->media().soundURL(*c.assetID)) transcripts_.make(*sound, true);
    }
    // The qf:: prefix is needed: inside the class the bare name finds the method, not the free
    // function that edits the project.
    mutate([&](Project& p) { qf::addCaptions(p, targets); });
    // The lane appears above the rows, where a view scrolled down would hide it.
    view().showCaptionLane();
    return static_cast<int>(targets.size());
}

void EditorModel::removeCaptions(const std::optional<std::set<Uuid>>& from) {
    // Clips on locked tracks keep their captions, as adding them skips those.
    const std::set<Uuid> targets = project().unlocked(captionTargets(project(), from.value_or(state().selection())));
    if (targets.empty()) return;
    mutate([&](Project& p) { qf::removeCaptions(p, targets); });
}

// The ids first pass through captionTargets, so the flag is read from the clips captions go on,
// which need not be the ones passed in. A flag that was never set counts as off.
bool EditorModel::hasCaptions(const std::set<Uuid>& ids) const {
    const std::set<Uuid> targets = captionTargets(project(), ids);
    return std::any_of(project().clips.begin(), project().clips.end(), [&targets](const Clip& c) {
        return targets.contains(c.id) && c.captioned.value_or(false);
    });
}

bool EditorModel::captionsWaiting() const {
    for (const Clip& c : captionedClips(project())) {
        if (!c.assetID) continue;
        const auto sound = library_->media().soundURL(*c.assetID);
        // Without a sound file there is no transcript to wait for, so such a clip must not keep
        // the waiting state on.
        if (!sound) continue;
        const auto state = transcripts_.state(*sound);
        if (state == Transcripts::State::waiting || state == Transcripts::State::working) return true;
    }
    return false;
}

// Keeps the last result under a hash of what the blocks are built from. Anything further that the
// layout comes to depend on must be added to the key, or old blocks will be returned after it
// changes.
std::vector<CaptionBlock> EditorModel::cachedCaptionBlocks() const {
    if (!project().captions) return {};
    const std::vector<Clip> captioned = captionedClips(project());
    Hasher h;
    h.add(captioned);
    // Hashed on its own so that no corrections at all and an empty set of corrections give
    // different input.
    h.add(project().captionFixes.has_value());
    if (project().captionFixes) {
        h.add(static_cast<long long>(project().captionFixes->size()));
        for (const auto& [asset, fixes] : *project().captionFixes) h.add(asset).add(fixes);
    }
    h.add(transcriptVersion_);
    // The lookup below yields no transcript without a sound file, so a file that appears or goes
    // away has to change the key even though the clips stay the same.
    for (const Clip& c : captioned) h.add(c.assetID && library_->media().soundURL(*c.assetID).has_value());
    const std::size_t key = h.value();
    if (captionCache_ && captionCache_->first == key) return *captionCache_->second;

    auto blocks = CaptionLayout::blocks(project(), [this](const MediaAsset& asset) -> std::optional<Transcript> {
        const auto sound = library_->media().soundURL(asset.id);
        if (!sound) return std::nullopt;
        return transcripts_.transcript(*sound);
    });
    // Replaces the earlier entry, so just one result is held, and going back to a former state
    // computes it again.
    captionCache_.emplace(key, std::make_shared<const std::vector<CaptionBlock>>(blocks));
    return blocks;
}

std::vector<CaptionBlock> EditorModel::captionBlocks() const { return cachedCaptionBlocks(); }

// Clips and captions are not selected together, and picking single captions ends the focus on
// captions as a whole. focusCaptions does the reverse.
void EditorModel::selectCaptions(std::set<std::string> ids) {
    if (!state().selection().empty()) state().setSelection({});
    state().setCaptionSelection(std::move(ids));
    state().setCaptionsFocused(false);
}

void EditorModel::releaseCaptions() {
    if (!state().captionSelection().empty()) state().setCaptionSelection({});
    if (state().captionsFocused()) state().setCaptionsFocused(false);
}

void EditorModel::focusCaptions() {
    if (!state().selection().empty()) state().setSelection({});
    state().setCaptionSelection({});
    state().setCaptionsFocused(true);
}

// Blank text is skipped while typing, because empty text deletes a caption and clearing the field
// to retype would do that midway. The edit stays live and unsettled; setCaptionText makes an
// ordinary edit and does accept empty text.
void EditorModel::typeCaptionText(const CaptionBlock& block, const std::string& text) {
    if (trimmedOfSpaces(text).empty()) return;
    history().live(false, [&](Project& p) { applyCaptionText(p, block, text); });
}

void EditorModel::setCaptionText(const CaptionBlock& block, const std::string& text) {
    mutate([&](Project& p) { applyCaptionText(p, block, text); });
}

void EditorModel::deleteSelectedCaptions() {
    std::vector<CaptionBlock> doomed;
    // The blocks are copied out before the selection is cleared, since the selection is what picks
    // them. One edit then covers them all.
    for (const CaptionBlock& b : cachedCaptionBlocks())
        if (state().captionSelection().contains(b.id())) doomed.push_back(b);
    if (doomed.empty()) return;
    state().setCaptionSelection({});
    mutate([&](Project& p) {
        for (const CaptionBlock& b : doomed) applyCaptionText(p, b, std::string());
    });
}

void EditorModel::setCaptionStyle(bool live, bool settles, const std::function<void(CaptionStyle&)>& change) {
    if (!project().captions) return;
    // The edit checks for captions again because it runs on the project handed to it, and the
    // style may only be reached when they exist.
    auto edit = [&change](Project& p) {
        if (p.captions) change(p.captions->style);
    };
    // A live change goes through the history's live edit, where settles is passed on; for an
    // ordinary edit settles has no effect.
    if (live) {
        history().live(settles, edit);
    } else {
        mutate(edit);
    }
}

void EditorModel::setCaptionsHidden(bool hidden) {
    if (!project().captions) return;
    mutate([hidden](Project& p) {
        if (p.captions) p.captions->hidden = hidden;
    });
}

void EditorModel::removeCaptionTrack() { mutate([](Project& p) { qf::removeCaptionTrack(p); }); }

}  // namespace qf
