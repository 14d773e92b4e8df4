// Copy and paste of clip properties and grades, Reset All and Remove All Effects.

#include <algorithm>
#include <set>

#include "editor/commands_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"

namespace qf {

using namespace commands;

namespace {

// The settings Reset All puts back on an effect that is present.
HueSaturation resetHueSaturation() { return HueSaturation{.on = true, .shifts = {}}; }
LevelsAdjust resetLevels() { return LevelsAdjust{.on = true, .black = 0, .white = 255, .midtones = std::nullopt}; }
// differsFromReset compares against this very value, so changing a number here changes both the
// reset and the test for whether one is needed.
ChromaKey resetGreenScreen() { return ChromaKey{.on = true, .blue = false, .threshold = 40, .feather = 10}; }
// The amount is written out a second time in differsFromReset; the two have to stay the same.
VoiceIsolation resetVoiceIsolation() { return VoiceIsolation{.on = true, .amount = 100}; }

// Whether Reset All would change anything about the clip.
bool differsFromReset(const Clip& c) {
    // A transform equal to the default counts as none at all, though resetting removes it.
    if (c.transform && !(*c.transform == ClipTransform{})) return true;
    if (c.fadeIn > 0 || c.fadeOut > 0 || c.gainDB != 0) return true;
    if (c.grade && !c.grade->isNeutral()) return true;
    if (c.hueSaturation && !c.hueSaturation->isNeutral()) return true;
    if (c.levels && !c.levels->isNeutral()) return true;
    if (c.mask && !(*c.mask == ClipMask{})) return true;
    if (c.greenScreen && !(*c.greenScreen == resetGreenScreen())) return true;
    if (c.voiceIsolation && c.voiceIsolation->amount != 100) return true;
    return false;
}

bool hasEffects(const Clip& c) {
    // Names the same effects that removeEffects clears. An effect added to one has to be added to
    // the other, or the command is offered wrongly.
    return c.grade || c.hueSaturation || c.levels || c.mask || c.greenScreen || c.dropShadow || c.voiceIsolation;
}

void pasteFades(Clip& target, const Clip& from) {
    // A fade cannot outlast its clip: a 3 s fade pasted on a 2 s clip becomes 2 s. Each fade is
    // limited on its own, so the two together may be longer than the clip.
    target.fadeIn = std::min(from.fadeIn, target.duration);
    target.fadeOut = std::min(from.fadeOut, target.duration);
    target.fadeInCurve = from.fadeInCurve;
    target.fadeOutCurve = from.fadeOutCurve;
}

// The properties copy takes: one clip, or one linked group, selected.
std::optional<EditorState::CopiedProperties> propertiesSource(const EditorModel& model) {
    std::set<Uuid> groups;
    std::vector<Clip> selected;
    for (const Clip& c : model.project().clips) {
        if (!model.state().selection().contains(c.id)) continue;
        // A linked clip counts under its link, an unlinked one under its own id. A picture and its
        // linked sound make one group; two unlinked clips make two.
        groups.insert(c.linkID.value_or(c.id));
        selected.push_back(c);
    }
    // Refuses an empty selection as well as one with several groups.
    if (groups.size() != 1) return std::nullopt;
    EditorState::CopiedProperties source;
    for (const Clip& c : selected) {
        if (c.kind == ClipKind::audio) {
            // In a group with several sounds or several pictures, the first in the project's order
            // is the one copied.
            if (!source.sound) source.sound = c;
        } else if (!source.picture) {
            source.picture = c;
        }
    }
    return source;
}

}  // namespace

bool EditorModel::canCopyProperties() const { return propertiesSource(*this).has_value(); }

void EditorModel::copyProperties() {
    // When the selection has no single source, whatever was copied before stays available.
    if (auto source = propertiesSource(*this)) state().setCopiedProperties(std::move(source));
}

bool EditorModel::canPasteProperties() const {
    return state().copiedProperties().has_value() && !project().unlocked(state().selection()).empty();
}

// Sound takes from sound and picture from picture. A copy that lacks one of the two leaves those
// targets as they are, and what a picture target receives depends on the kinds at both ends.
void EditorModel::pasteProperties() {
    if (state().page() == EditorPage::exportPage || !state().copiedProperties()) return;
    const std::set<Uuid> targets = project().unlocked(state().selection());
    if (targets.empty()) return;
    // Taken by value, so the change works from its own copy and not from a reference into the
    // editor's state.
    const EditorState::CopiedProperties copied = *state().copiedProperties();
    mutate([&](Project& p) {
        changeClips(p, targets, [&](Clip& c) {
            if (c.kind == ClipKind::audio) {
                if (!copied.sound) return;
                const Clip& s = *copied.sound;
                // Gain passes only between audio clips; the picture branch below does not touch
                // it.
                c.gainDB = s.gainDB;
                pasteFades(c, s);
                c.voiceIsolation = s.voiceIsolation;
                return;
            }
            if (!copied.picture) return;
            const Clip& s = *copied.picture;
            pasteFades(c, s);
            // Text takes the fades and nothing more.
            if (c.kind == ClipKind::text) return;
            const bool framed = s.kind == ClipKind::video || s.kind == ClipKind::image || s.kind == ClipKind::solid;
            // The values are copied as they are, absent ones too: pasting from a clip without a
            // mask removes the target's mask.
            if (framed) {
                c.transform = s.transform;
                c.mask = s.mask;
            }
            const bool graded = s.kind == ClipKind::video || s.kind == ClipKind::image;
            // Grading needs a video or an image at both ends. A solid pasted on a video gives it a
            // transform and a mask but leaves its grade alone.
            if (graded && (c.kind == ClipKind::video || c.kind == ClipKind::image)) {
                c.grade = s.grade;
                c.hueSaturation = s.hueSaturation;
                c.levels = s.levels;
                c.greenScreen = s.greenScreen;
            }
        });
    });
}

bool EditorModel::canResetProperties() const {
    return std::any_of(project().clips.begin(), project().clips.end(),
                       [this](const Clip& c) { return state().selection().contains(c.id) && differsFromReset(c); });
}

void EditorModel::resetProperties() {
    const std::set<Uuid> targets = project().unlocked(state().selection());
    if (targets.empty()) return;
    mutate([&](Project& p) {
        // The transform, fades and gain go back to nothing, while an effect keeps its place with
        // fresh settings. The tests for presence matter: without them a reset would put effects on
        // clips that never had any.
        changeClips(p, targets, [](Clip& c) {
            c.transform.reset();
            c.fadeIn = 0;
            c.fadeOut = 0;
            c.gainDB = 0;
            if (c.grade) c.grade = ColorGrade{};
            if (c.hueSaturation) c.hueSaturation = resetHueSaturation();
            if (c.levels) c.levels = resetLevels();
            if (c.mask) c.mask = ClipMask{};
            if (c.greenScreen) c.greenScreen = resetGreenScreen();
            if (c.voiceIsolation) c.voiceIsolation = resetVoiceIsolation();
        });
    });
}

bool EditorModel::canRemoveEffects() const {
    return std::any_of(project().clips.begin(), project().clips.end(),
                       [this](const Clip& c) { return state().selection().contains(c.id) && hasEffects(c); });
}

void EditorModel::removeEffects() {
    const std::set<Uuid> targets = project().unlocked(state().selection());
    if (targets.empty()) return;
    mutate([&](Project& p) {
        // Takes the effects off altogether, where a reset would keep them with fresh settings.
        // Transform, fades and gain are not effects and stay.
        changeClips(p, targets, [](Clip& c) {
            c.grade.reset();
            c.hueSaturation.reset();
            c.levels.reset();
            c.mask.reset();
            c.greenScreen.reset();
            c.dropShadow.reset();
            c.voiceIsolation.reset();
        });
    });
}

// The clips a grade can be copied from or pasted to: selected, not locked, and a video or an
// image. Other kinds in the selection are dropped silently, so a video selected with its sound
// still counts as one clip.
std::vector<Clip> EditorModel::gradableSelection() const {
    std::vector<Clip> out;
    for (const Clip& c : clipsIn(project(), project().unlocked(state().selection())))
        if (c.kind == ClipKind::video || c.kind == ClipKind::image) out.push_back(c);
    return out;
}

bool EditorModel::canCopyGrade() const { return gradableSelection().size() == 1; }

void EditorModel::copyGrade() {
    const auto clips = gradableSelection();
    // Only an empty list is refused here; the demand for exactly one clip is in canCopyGrade.
    // Called with several, this takes the first.
    if (clips.empty()) return;
    const Clip& c = clips.front();
    state().setCopiedGrade(EditorState::GradeCopy{.color = c.grade, .hueSaturation = c.hueSaturation, .levels = c.levels});
}

bool EditorModel::canPasteGrade() const { return state().copiedGrade().has_value() && !gradableSelection().empty(); }

void EditorModel::pasteGrade() {
    if (state().page() == EditorPage::exportPage || !state().copiedGrade()) return;
    const auto clips = gradableSelection();
    if (clips.empty()) return;
    std::set<Uuid> ids;
    // gradableSelection returns copies, so only the ids are of use for changing the project's own
    // clips.
    for (const Clip& c : clips) ids.insert(c.id);
    const EditorState::GradeCopy copy = *state().copiedGrade();
    mutate([&](Project& p) {
        changeClips(p, ids, [&](Clip& c) {
            // Parts the source did not have are copied as absent, so pasting from an ungraded clip
            // clears the target's grade. Mask and green screen are not part of a grade copy.
            c.grade = copy.color;
            c.hueSaturation = copy.hueSaturation;
            c.levels = copy.levels;
        });
    });
}

}  // namespace qf
