/*
 * Turns what the inspector's controls ask for into edits of the project's clips, and builds the
 * section and Add Effect menus that offer those edits. Menu builders read the clips and stored
 * copies when called and hand back actions that hold their own ids and values, so an action can
 * run after the builder has returned. Finished edits go through `mutate`; drags go through the
 * history's live path and stay open until `commit` closes them. Speed and ramp drags also keep a
 * snapshot of all clips, taken by their begin call, and rebuild from it on each step, so begin,
 * change and end must come in that order. Locked clips are filtered out before a clip edit is
 * applied.
 */
#include "editor/document_history.h"
#include "ui/inspector/inspector_edits.h"
#include "ui/inspector/inspector_controls.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/transport.h"
#include "platform/core/defaults.h"

namespace qf::inspector {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Inspector", text); }

// The fold state is stored under the plain title, as in "inspector.collapsed.Levels".
// `openSection`, `collapsed` and `setCollapsed` meet only through this key, so they must be given
// the same spelling; a renamed section starts again from its fallback.
std::string collapsedKey(const QString& title) { return "inspector.collapsed." + title.toStdString(); }

// Applies `change` to the clips whose id is in `ids` and makes no check for locks itself. Callers
// pass a set that has already been through `unlockedOf`, and a new caller must do the same. An
// empty set matches no clip.
void changeClips(Project& p, const std::set<Uuid>& ids, const ClipChange& change) {
    p.clips.mutateWhere([&](const Clip& c) { return ids.contains(c.id); }, change);
}

// Decides which visual clips can take the colour effects and the green screen. Visual clips of
// another kind can still get a mask, because `addEffectMenu` offers that from its wider `visual`
// list.
bool isPicture(const Clip& c) { return c.kind == ClipKind::video || c.kind == ClipKind::image; }

}  // namespace

// ---- menus as shown ----------------------------------------------------------------------------------

namespace {

// Paste, Reset and Remove Effect first make every value field drop its
// typing, so no half-typed number lands over what they set.
Action discardingFocus(const Action& a) {
    // An empty action has to stay empty: `menuEntries` tests the wrapped action to decide whether
    // its entry is live, and a wrapper around nothing would count as something to run.
    if (!a) return {};
    return [a] {
        FocusDiscard::post();
        a();
    };
}

}  // namespace

// Works on a copy of the section's menu, so the caller's actions stay unwrapped. Copy is left out
// of the wrapping because it changes no clip. Copy, Paste and Reset keep their rows even without
// an action, marked by whether one exists, while Remove Effect has no row at all without one.
std::vector<MenuEntry> menuEntries(const QString& title, const SectionMenu& section) {
    SectionMenu m = section;
    m.paste = discardingFocus(m.paste);
    m.reset = discardingFocus(m.reset);
    m.remove = discardingFocus(m.remove);
    std::vector<MenuEntry> out;
    if (m.copyable) {
        out.push_back({tr("Copy") + " " + title, bool(m.copy), false, m.copy});
        out.push_back({tr("Paste") + " " + title, bool(m.paste), false, m.paste});
        // The separator goes in only when Reset or Remove Effect will follow it. A section such as
        // the solid's, which has neither, ends after Paste with no dangling line.
        if (m.resettable || m.remove) out.push_back({{}, true, true, {}});
    }
    if (m.resettable) out.push_back({tr("Reset"), bool(m.reset), false, m.reset});
    if (m.remove) out.push_back({tr("Remove Effect"), true, false, m.remove});
    return out;
}

// Searches depth first, so an entry inside a submenu is found before a later one at the outer
// level. An entry with children is never the result itself, only the way to them. The pointer
// leads into the caller's vector and holds only while that vector lives unchanged; no match gives
// null.
const MenuEntry* findEntry(const std::vector<MenuEntry>& entries, const QString& title) {
    for (const MenuEntry& e : entries) {
        if (e.separator || e.heading) continue;
        if (e.title == title && e.children.empty()) return &e;
        if (const MenuEntry* inner = findEntry(e.children, title)) return inner;
    }
    return nullptr;
}

// Has to name each action the menu can hold. One added to `AddEffectMenu` but not here would leave
// a menu that offers only that action reporting itself as not shown.
bool AddEffectMenu::shown() const {
    return grade || hueSaturation || levels || mask || smartMask || greenScreen || voiceIsolation || !pastes.empty();
}

// Unlike the section menus, an effect without an action gets no row here. Paste titles were
// translated when `addEffectMenu` made them and go in as they are, whereas the fixed titles are
// translated on the way in.
std::vector<MenuEntry> menuEntries(const AddEffectMenu& m) {
    std::vector<MenuEntry> out;
    const auto item = [&](const Action& a, const char* title) {
        if (a) out.push_back({tr(title), true, false, a});
    };
    const auto separator = [&] { out.push_back({{}, true, true, {}}); };
    item(m.grade, "Color");
    item(m.hueSaturation, "Hue/Saturation");
    item(m.levels, "Levels");
    if ((m.grade || m.hueSaturation || m.levels) && (m.mask || m.greenScreen)) separator();
    item(m.mask, "Mask");
    item(m.smartMask, "Smart Mask (Follows a Subject)");
    item(m.greenScreen, "Green Screen");
    if (m.voiceIsolation && (m.grade || m.hueSaturation || m.levels || m.mask || m.greenScreen)) separator();
    item(m.voiceIsolation, "Voice Isolation");
    if (!m.pastes.empty()) {
        separator();
        for (const auto& [title, action] : m.pastes) out.push_back({title, true, false, action});
    }
    return out;
}

// ---- the edit paths ---------------------------------------------------------------------------------------

InspectorEdits::InspectorEdits(EditorModel& model) : model_(model) {}

std::set<Uuid> InspectorEdits::unlockedOf(const std::set<Uuid>& ids) const { return model_.project().unlocked(ids); }

// Widens the ids to their linked partners first and drops locked clips second. In the other order
// a partner on a locked track would come back in. With a free video clip linked to a locked sound
// clip, only the video clip is left to retime.
std::set<Uuid> InspectorEdits::speedTargets(const std::set<Uuid>& ids) const {
    const Project& p = model_.project();
    return p.unlocked(p.linked(ids));
}

// The common path for one complete edit. Locks are checked when the action runs, so ids captured
// by a menu or an eye earlier are filtered against the project as it is at the click. When nothing
// is left, the model isn't called at all.
void InspectorEdits::effect(const std::set<Uuid>& ids, const ClipChange& change) {
    const std::set<Uuid> targets = unlockedOf(ids);
    if (targets.empty()) return;
    model_.mutate([&](Project& p) { changeClips(p, targets, change); });
}

// One step of a continuing edit, such as a slider being dragged; `commit` must follow to close it.
// The function handed to the history borrows `targets` and `change` by reference, so it has to run
// before this call returns.
void InspectorEdits::liveEffect(const std::set<Uuid>& ids, const ClipChange& change) {
    const std::set<Uuid> targets = unlockedOf(ids);
    if (targets.empty()) return;
    model_.history().live(false, [&](Project& p) { changeClips(p, targets, change); });
}

// Takes the same route as `liveEffect` but passes true to the history's `live`. Text changes come
// this way through `updateText`.
void InspectorEdits::settlingEffect(const std::set<Uuid>& ids, const ClipChange& change) {
    const std::set<Uuid> targets = unlockedOf(ids);
    if (targets.empty()) return;
    model_.history().live(true, [&](Project& p) { changeClips(p, targets, change); });
}

void InspectorEdits::commit() { model_.history().commitLive(); }

void InspectorEdits::openSection(const QString& title) { setCollapsed(title, false); }

void InspectorEdits::reveal(const QString& title) {
    if (onReveal) onReveal(title);
}

// A missing value and one that isn't a boolean are treated alike: the caller's fallback decides.
// The type check comes before `get<bool>`, which would throw on a value of another type.
bool InspectorEdits::collapsed(const QString& title, bool fallback) const {
    const auto v = model_.defaults().value(collapsedKey(title));
    if (!v || !v->is_boolean()) return fallback;
    return v->get<bool>();
}

void InspectorEdits::setCollapsed(const QString& title, bool collapsed) {
    model_.defaults().set(collapsedKey(title), collapsed);
}

// Gathers the subjects that the masks of these clips follow; a set, so two clips sharing one
// subject yield it once. It reads the project as it stands, so it must be called before an edit
// that removes or replaces those masks.
std::set<Uuid> InspectorEdits::subjectsOf(const std::set<Uuid>& ids) const {
    std::set<Uuid> subjects;
    for (const Clip& c : model_.project().clips.get())
        if (ids.contains(c.id) && c.mask && c.mask->subject) subjects.insert(c.mask->subject->id);
    return subjects;
}

// Call this after the edit with the subjects gathered before it. The parameter is a copy that gets
// whittled down: given A and B, with B still followed by a mask somewhere in the project, only A
// is stopped. Called before the edit, it would find the old masks in place and stop nothing.
void InspectorEdits::stopUnfollowed(std::set<Uuid> subjects) {
    // Only subjects no remaining mask follows: a split clip's halves share one.
    for (const Clip& c : model_.project().clips.get())
        if (c.mask && c.mask->subject) subjects.erase(c.mask->subject->id);
    for (const Uuid& id : subjects) model_.stopSubject(id);
}

// ---- section menus ---------------------------------------------------------------------------------------------

SectionMenu InspectorEdits::sectionMenu(const std::string& key, const std::optional<Clip>& source,
                                        const std::vector<Clip>& targets,
                                        const std::function<void(Clip&, const Clip&)>& apply, bool resettable,
                                        Action reset, Action remove) {
    // Copy exists only when the caller names a source, which the callers do for a single clip,
    // since several clips give no one value to copy. Paste needs a stored copy under the same key
    // and at least one unlocked target.
    SectionMenu m;
    if (source) {
        // The whole clip is stored, not just the effect. Which part of it counts is settled at
        // paste time by `apply`, so one kind of copy serves every section that uses this function.
        const Clip stored = *source;
        m.copy = [this, key, stored] {
            // The copies are read again at the click, so entries stored under other keys since the
            // menu was built are kept when the map is written back.
            auto copies = model_.state().sectionCopies();
            copies[key] = stored;
            model_.state().setSectionCopies(std::move(copies));
        };
    }
    const std::set<Uuid> unlocked = unlockedOf(idsOf(targets));
    const auto& copies = model_.state().sectionCopies();
    if (auto it = copies.find(key); it != copies.end() && !unlocked.empty()) {
        // Paste carries the copy and the targets as they were when the menu was built. Copying
        // something else afterwards changes what the next menu pastes, not this one.
        const Clip stored = it->second;
        m.paste = [this, unlocked, stored, apply] {
            model_.mutate([&](Project& p) { changeClips(p, unlocked, [&](Clip& c) { apply(c, stored); }); });
        };
    }
    m.copyable = true;
    m.resettable = resettable;
    m.reset = std::move(reset);
    m.remove = std::move(remove);
    return m;
}

// Works in two passes. The first offers to add each effect to the unlocked clips that lack it,
// leaving the others' settings alone; the second offers pastes, which write to all suitable clips
// and overwrite what they had. `page` splits both between the colour effects and the rest.
AddEffectMenu InspectorEdits::addEffectMenu(const std::vector<Clip>& visualClips, const std::vector<Clip>& soundClips,
                                            EditorPage page) {
    std::set<Uuid> all = idsOf(visualClips);
    for (const Clip& c : soundClips) all.insert(c.id);
    const std::set<Uuid> unlocked = unlockedOf(all);
    std::vector<Clip> visual, sound, picture;
    for (const Clip& c : visualClips)
        if (unlocked.contains(c.id)) {
            visual.push_back(c);
            if (isPicture(c)) picture.push_back(c);
        }
    for (const Clip& c : soundClips)
        if (unlocked.contains(c.id)) sound.push_back(c);
    // Counts unlocked clips only, so selecting two clips of which one is locked counts as one, and
    // the single-clip rules below apply to the free one.
    const std::size_t n = visual.size();

    std::optional<EditorState::GradeCopy> gradeCopy = model_.state().copiedGrade();
    // A stored grade with nothing in it is treated like no copy, so no Paste Grade entry appears
    // for it.
    if (gradeCopy && gradeCopy->isEmpty()) gradeCopy.reset();

    // Fixes the ids now and leaves the lock check to `effect`, which makes it again when the
    // action runs.
    const auto each = [this](const std::vector<Clip>& list, ClipChange change) -> Action {
        const std::set<Uuid> ids = idsOf(list);
        return [this, ids, change] { effect(ids, change); };
    };
    // Unfolds the section before the action runs and reveals it afterwards, so the stored fold
    // state is already open when the effect appears. An empty action stays empty and gives no menu
    // row.
    const auto shown = [this](Action action, const QString& title) -> Action {
        if (!action) return {};
        return [this, action, title] {
            openSection(title);
            action();
            reveal(title);
        };
    };
    const auto lacking = [](const std::vector<Clip>& list, const std::function<bool(const Clip&)>& lacks) {
        std::vector<Clip> out;
        for (const Clip& c : list)
            if (lacks(c)) out.push_back(c);
        return out;
    };

    AddEffectMenu m;
    if (page == EditorPage::color) {
        if (auto list = lacking(picture, [](const Clip& c) { return !c.hueSaturation; }); !list.empty()) {
            Action add = each(list, [](Clip& c) { c.hueSaturation = newHueSaturation(); });
            m.hueSaturation = shown([this, add] {
                // The range being edited is put back to master before the effect is added, so a
                // new effect doesn't open on a range left over from another clip.
                hueRange = HueSaturation::Range::master;
                add();
            }, "Hue/Saturation");
        }
        if (auto list = lacking(picture, [](const Clip& c) { return !c.levels; }); !list.empty())
            m.levels = shown(each(list, [](Clip& c) { c.levels = newLevels(); }), "Levels");
    } else {
        if (auto list = lacking(visual, [](const Clip& c) { return !c.mask; }); !list.empty())
            m.mask = shown(each(list, [](Clip& c) { c.mask = newMask(); }), "Mask");
        // Following a subject needs exactly one unlocked visual clip, and it must be video. A clip
        // with a plain mask still qualifies, as only a mask that already has a subject rules it
        // out. The entry opens the Mask section, where the result shows.
        if (n == 1 && visual.front().kind == ClipKind::video &&
            (!visual.front().mask || !visual.front().mask->subject)) {
            const Uuid id = visual.front().id;
            m.smartMask = shown([this, id] { model_.toggleSubjectPicking(id, false); }, "Mask");
        }
        if (auto list = lacking(picture, [](const Clip& c) { return !c.greenScreen; }); !list.empty())
            m.greenScreen = shown(each(list, [](Clip& c) { c.greenScreen = newGreenScreen(); }), "Green Screen");
        if (auto list = lacking(sound, [](const Clip& c) { return !c.voiceIsolation; }); !list.empty())
            m.voiceIsolation =
                shown(each(list, [](Clip& c) { c.voiceIsolation = newVoiceIsolation(); }), "Voice Isolation");
    }

    // Paste items: offered when there is something to paste, somewhere to paste
    // it, and either several clips or one that lacks the effect. The sound paste
    // counts sound clips, not pictures.
    struct Candidate {
        QString title;
        bool present;
        std::vector<Clip> clips;
        // Consulted only for a single clip: the paste is then offered only if the clip lacks the
        // effect. With one clip that already has levels, Paste Levels is left out; with two such
        // clips it's offered and replaces both.
        std::function<bool(const Clip&)> lacks;
        ClipChange write;
        std::size_t count;
        // The first title does double duty: it decides which page the paste belongs to and is the
        // section revealed at the end. All the titles are unfolded before the write.
        std::vector<QString> sections;
    };
    std::vector<Candidate> candidates;
    if (gradeCopy) {
        const auto copy = *gradeCopy;
        candidates.push_back({tr("Paste Grade"), true, picture,
                              [](const Clip& c) { return !c.grade && !c.hueSaturation && !c.levels; },
                              [copy](Clip& c) {
                                  // The three parts are written together, including those the copy
                                  // doesn't have. Pasting a grade that holds only levels therefore
                                  // also clears the clip's colour and hue/saturation.
                                  c.grade = copy.color;
                                  c.hueSaturation = copy.hueSaturation;
                                  c.levels = copy.levels;
                              },
                              n, {"Color", "Hue/Saturation", "Levels"}});
    }
    const auto& copies = model_.state().sectionCopies();
    // The pointer leads into the editor state's map and is used only while the menu is being
    // built. Each branch below copies the effect out of it first, because the paste action lives
    // longer and the map may be replaced by then.
    const auto stored = [&](const std::string& key) -> const Clip* {
        auto it = copies.find(key);
        return it == copies.end() ? nullptr : &it->second;
    };
    if (const Clip* s = stored("Hue/Saturation"); s && s->hueSaturation) {
        const auto v = *s->hueSaturation;
        candidates.push_back({tr("Paste Hue/Saturation"), true, picture, [](const Clip& c) { return !c.hueSaturation; },
                              [v](Clip& c) { c.hueSaturation = v; }, n, {"Hue/Saturation"}});
    }
    if (const Clip* s = stored("Levels"); s && s->levels) {
        const auto v = *s->levels;
        candidates.push_back({tr("Paste Levels"), true, picture, [](const Clip& c) { return !c.levels; },
                              [v](Clip& c) { c.levels = v; }, n, {"Levels"}});
    }
    if (const Clip* s = stored("Mask"); s && s->mask) {
        const auto v = *s->mask;
        candidates.push_back({tr("Paste Mask"), true, visual, [](const Clip& c) { return !c.mask; },
                              [v](Clip& c) { c.mask = v; }, n, {"Mask"}});
    }
    if (const Clip* s = stored("Green Screen"); s && s->greenScreen) {
        const auto v = *s->greenScreen;
        candidates.push_back({tr("Paste Green Screen"), true, picture, [](const Clip& c) { return !c.greenScreen; },
                              [v](Clip& c) { c.greenScreen = v; }, n, {"Green Screen"}});
    }
    if (const Clip* s = stored("Voice Isolation"); s && s->voiceIsolation) {
        const auto v = *s->voiceIsolation;
        candidates.push_back({tr("Paste Voice Isolation"), true, sound,
                              [](const Clip& c) { return !c.voiceIsolation; },
                              [v](Clip& c) { c.voiceIsolation = v; }, sound.size(), {"Voice Isolation"}});
    }
    for (Candidate& c : candidates) {
        const bool colorPaste = c.sections.front() == "Color" || c.sections.front() == "Hue/Saturation" ||
                                c.sections.front() == "Levels";
        if (colorPaste != (page == EditorPage::color)) continue;
        if (c.clips.empty()) continue;
        if (c.count < 2 && std::none_of(c.clips.begin(), c.clips.end(), c.lacks)) continue;
        Action write = each(c.clips, c.write);
        const auto sections = c.sections;
        m.pastes.emplace_back(c.title, [this, write, sections] {
            for (const QString& s : sections) openSection(s);
            write();
            reveal(sections.front());
        });
    }
    return m;
}

// ---- sections -------------------------------------------------------------------------------------------------------

std::vector<EffectSection> InspectorEdits::effectSections(const std::vector<Clip>& clips, EditorPage page) {
    struct EffectEntry {
        QString title;
        std::function<bool(const Clip&)> has;
        // Reads through the optional without a check, as `resetOffered` does for its effect, so
        // both may be asked only about a clip that `has` accepts. The loop asks them only about
        // the first carrier.
        std::function<bool(const Clip&)> on;
        std::function<void(Clip&, const Clip&)> copy;
        std::function<bool(const Clip&)> resetOffered;  // empty: no Reset entry at all
        ClipChange resetTo;                             // given first's on through the capture
        // Turns over each clip's own switch. A selection with one clip on and one off therefore
        // stays mixed, with the two swapped.
        ClipChange flip;
        ClipChange remove;
    };
    std::vector<EffectEntry> entries;
    if (page == EditorPage::color) {
        entries.push_back({"Hue/Saturation", [](const Clip& c) { return bool(c.hueSaturation); },
                         [](const Clip& c) { return c.hueSaturation->on; },
                         [](Clip& t, const Clip& s) { t.hueSaturation = s.hueSaturation; },
                         [](const Clip& c) { return !c.hueSaturation->isNeutral(); },
                         [](Clip& c) {
                             // Clears only the shifts, so each clip keeps its own on state. The
                             // resets for the mask and the green screen differ: they build a fresh
                             // value and give all carriers the first one's on state.
                             if (c.hueSaturation) c.hueSaturation->shifts.clear();
                         },
                         [](Clip& c) {
                             if (c.hueSaturation) c.hueSaturation->on = !c.hueSaturation->on;
                         },
                         [](Clip& c) { c.hueSaturation.reset(); }});
        entries.push_back({"Levels", [](const Clip& c) { return bool(c.levels); },
                         [](const Clip& c) { return c.levels->on; },
                         [](Clip& t, const Clip& s) { t.levels = s.levels; },
                         [](const Clip& c) { return !c.levels->isNeutral(); },
                         [](Clip& c) {
                             if (!c.levels) return;
                             c.levels->black = 0;
                             c.levels->white = 255;
                             c.levels->midtones.reset();
                         },
                         [](Clip& c) {
                             if (c.levels) c.levels->on = !c.levels->on;
                         },
                         [](Clip& c) { c.levels.reset(); }});
    } else {
        entries.push_back({"Mask", [](const Clip& c) { return bool(c.mask); }, [](const Clip& c) { return c.mask->on; },
                         [](Clip& t, const Clip& s) { t.mask = s.mask; },
                         [](const Clip& c) { return maskResetOffered(*c.mask); }, nullptr,
                         [](Clip& c) {
                             if (c.mask) c.mask->on = !c.mask->on;
                         },
                         [](Clip& c) { c.mask.reset(); }});
        entries.push_back({"Green Screen", [](const Clip& c) { return bool(c.greenScreen); },
                         [](const Clip& c) { return c.greenScreen->on; },
                         [](Clip& t, const Clip& s) { t.greenScreen = s.greenScreen; },
                         [](const Clip& c) { return greenScreenResetOffered(*c.greenScreen); }, nullptr,
                         [](Clip& c) {
                             if (c.greenScreen) c.greenScreen->on = !c.greenScreen->on;
                         },
                         [](Clip& c) { c.greenScreen.reset(); }});
        entries.push_back({"Drop Shadow", [](const Clip& c) { return bool(c.dropShadow); },
                         [](const Clip& c) { return c.dropShadow->on; },
                         [](Clip& t, const Clip& s) { t.dropShadow = s.dropShadow; }, nullptr, nullptr,
                         [](Clip& c) {
                             if (c.dropShadow) c.dropShadow->on = !c.dropShadow->on;
                         },
                         [](Clip& c) { c.dropShadow.reset(); }});
    }

    std::vector<EffectSection> out;
    for (const EffectEntry& entry : entries) {
        EffectSection s;
        s.title = entry.title;
        s.carriers = carriers(clips, entry.has);
        // Must come before `front()` and the table's accessors, which need at least one carrier.
        if (s.carriers.empty()) continue;
        s.ids = idsOf(s.carriers);
        s.first = s.carriers.front();
        s.on = entry.on(s.first);
        const std::set<Uuid> ids = s.ids;
        const bool firstOn = s.on;
        const bool isMask = entry.title == "Mask";
        Action reset;
        // Reset gets an action only when the first carrier has something to reset. The entry
        // itself remains as long as the effect has a reset test, because that is passed on as
        // `resettable`; Drop Shadow has none and so shows no Reset.
        if (entry.resetOffered && entry.resetOffered(s.first)) {
            ClipChange change = entry.resetTo;
            if (entry.title == "Mask")
                change = [firstOn](Clip& c) { c.mask = resetMask(firstOn); };
            else if (entry.title == "Green Screen")
                change = [firstOn](Clip& c) {
                    c.greenScreen = ChromaKey{.on = firstOn, .blue = false, .threshold = 40, .feather = 10};
                };
            reset = [this, ids, change, isMask] {
                // The order matters: the subjects are read while the masks still point to them,
                // the edit then takes the masks' links away, and only then can it be told which
                // subjects nothing follows any more.
                const std::set<Uuid> subjects = isMask ? subjectsOf(ids) : std::set<Uuid>{};
                effect(ids, change);
                stopUnfollowed(subjects);
            };
        }
        const ClipChange removeChange = entry.remove;
        Action remove = [this, ids, removeChange, isMask] {
            const std::set<Uuid> subjects = isMask ? subjectsOf(ids) : std::set<Uuid>{};
            effect(ids, removeChange);
            stopUnfollowed(subjects);
        };
        const auto copy = entry.copy;
        s.menu = sectionMenu(entry.title.toStdString(),
                             s.carriers.size() == 1 ? std::optional<Clip>(s.first) : std::nullopt, s.carriers,
                             copy, bool(entry.resetOffered), reset, remove);
        // Copied out of the table, which is local to this function, since the eye's action is
        // called after it has returned.
        const ClipChange flip = entry.flip;
        s.eye = [this, ids, flip] { effect(ids, flip); };
        out.push_back(std::move(s));
    }
    return out;
}

// Needs at least one clip. Builds its menu by hand instead of through `sectionMenu`, since its
// paste follows another rule: it's offered only when the stored grade differs from the first
// clip's. The ids may include locked clips, which `effect` leaves out when an action runs.
InspectorEdits::ColorSection InspectorEdits::colorSection(const std::vector<Clip>& clips) {
    ColorSection s;
    const std::set<Uuid> ids = idsOf(clips);
    const Clip& first = clips.front();
    s.shown = first.grade.value_or(ColorGrade{});
    const bool anyOff = std::any_of(clips.begin(), clips.end(), [](const Clip& c) { return c.grade && c.grade->off; });
    s.on = !anyOff;
    // Unlike the other eyes, this one brings the clips to the same state. If one of two graded
    // clips is off, `anyOff` is true and the click turns both on; if both are on, it turns both
    // off. Clips without a grade stay without one.
    s.eye = [this, ids, anyOff] {
        effect(ids, [anyOff](Clip& c) {
            if (c.grade) c.grade->off = !anyOff;
        });
    };
    if (clips.size() == 1) {
        const Clip stored = first;
        s.menu.copy = [this, stored] {
            auto copies = model_.state().sectionCopies();
            copies["Color"] = stored;
            model_.state().setSectionCopies(std::move(copies));
        };
    }
    const auto& copies = model_.state().sectionCopies();
    if (auto it = copies.find("Color"); it != copies.end() && it->second.grade != first.grade) {
        // May be empty, when the copied clip had no grade. Pasting it onto graded clips then
        // removes their grades.
        const auto grade = it->second.grade;
        s.menu.paste = [this, ids, grade] { effect(ids, [grade](Clip& c) { c.grade = grade; }); };
    }
    s.menu.copyable = true;
    s.menu.resettable = true;
    // Reset leaves a default grade on the clips, whereas Remove below leaves none. A first clip
    // without a grade is judged by a default one.
    if (!s.shown.isNeutral()) s.menu.reset = [this, ids] { effect(ids, [](Clip& c) { c.grade = ColorGrade{}; }); };
    s.menu.remove = [this, ids] { effect(ids, [](Clip& c) { c.grade.reset(); }); };
    return s;
}

// Gives no section when no clip carries the effect. Reset is live only while the first carrier's
// amount isn't 100, and it gives all carriers the first one's on state: if the first is off at 60,
// they all end up off at 100.
std::optional<InspectorEdits::VoiceSection> InspectorEdits::voiceIsolationSection(const std::vector<Clip>& audio) {
    VoiceSection s;
    s.carriers = carriers(audio, [](const Clip& c) { return bool(c.voiceIsolation); });
    if (s.carriers.empty()) return std::nullopt;
    s.ids = idsOf(s.carriers);
    s.first = *s.carriers.front().voiceIsolation;
    const std::set<Uuid> ids = s.ids;
    const bool firstOn = s.first.on;
    Action reset;
    if (s.first.amount != 100)
        reset = [this, ids, firstOn] {
            effect(ids, [firstOn](Clip& c) { c.voiceIsolation = VoiceIsolation{.on = firstOn, .amount = 100}; });
        };
    s.menu = sectionMenu("Voice Isolation",
                         s.carriers.size() == 1 ? std::optional<Clip>(s.carriers.front()) : std::nullopt, s.carriers,
                         [](Clip& t, const Clip& st) { t.voiceIsolation = st.voiceIsolation; }, true, reset,
                         [this, ids] { effect(ids, [](Clip& c) { c.voiceIsolation.reset(); }); });
    s.eye = [this, ids] {
        effect(ids, [](Clip& c) {
            if (c.voiceIsolation) c.voiceIsolation->on = !c.voiceIsolation->on;
        });
    };
    return s;
}

SectionMenu InspectorEdits::solidMenu(const Clip& clip) {
    return sectionMenu("Solid", clip, {clip}, [](Clip& t, const Clip& s) { t.color = s.color; }, false, {}, {});
}

SectionMenu InspectorEdits::transformMenu(const std::vector<Clip>& clips) {
    const ClipTransform t = clips.front().transform.value_or(ClipTransform{});
    const std::set<Uuid> ids = idsOf(clips);
    Action reset;
    // Resetting drops the transform instead of storing a default one, in keeping with
    // `updateTransform`, so a reset clip is the same as one that was never moved. Pasting from a
    // clip without a transform has the same effect.
    if (!(t == ClipTransform{})) reset = [this, ids] { effect(ids, [](Clip& c) { c.transform.reset(); }); };
    return sectionMenu("Transform", clips.size() == 1 ? std::optional<Clip>(clips.front()) : std::nullopt, clips,
                       [](Clip& t, const Clip& s) { t.transform = s.transform; }, true, reset, {});
}

SectionMenu InspectorEdits::titlePositionMenu(const Clip& clip) {
    // The centre is compared with a small tolerance, because a position that was calculated or
    // dragged may miss 0.5 by a rounding error. 0.5000004 counts as centred and leaves Reset
    // without an action; 0.501 doesn't.
    const bool centred = std::fabs(clip.text.x - 0.5) < 0.000001 && std::fabs(clip.text.y - 0.5) < 0.000001;
    const Uuid id = clip.id;
    Action reset;
    if (!centred)
        reset = [this, id] {
            effect({id}, [](Clip& c) {
                c.text.x = 0.5;
                c.text.y = 0.5;
            });
        };
    return sectionMenu("Title position", clip, {clip},
                       [](Clip& t, const Clip& s) {
                           t.text.x = s.text.x;
                           t.text.y = s.text.y;
                       },
                       true, reset, {});
}

// `name` is also the key the copy is stored under, so fades copied from a section with one name
// can't be pasted in a section with another. Reset has an action only if the first clip has a fade
// at either end, but clears both ends on all clips.
SectionMenu InspectorEdits::fadeMenu(const QString& name, const std::vector<Clip>& clips) {
    const Clip& first = clips.front();
    const std::set<Uuid> ids = idsOf(clips);
    Action reset;
    if (first.fadeIn > 0 || first.fadeOut > 0)
        reset = [this, ids] {
            effect(ids, [](Clip& c) {
                c.fadeIn = 0;
                c.fadeOut = 0;
            });
        };
    return sectionMenu(name.toStdString(), clips.size() == 1 ? std::optional<Clip>(first) : std::nullopt, clips,
                       pasteFades, true, reset, {});
}

SectionMenu InspectorEdits::textMenu(const Clip& clip) {
    // Pastes the look alone. The position lives in the same text record but is left as it is; it
    // has its own menu under "Title position".
    return sectionMenu("Text", clip, {clip},
                       [](Clip& t, const Clip& s) {
                           t.text.fontName = s.text.fontName;
                           t.text.bold = s.text.bold;
                           t.text.size = s.text.size;
                           t.text.color = s.text.color;
                       },
                       false, {}, {});
}

// Speed and volume can come from different clips, so this section keeps two copies, one under
// "Playback" and one under "Playback volume". Paste applies whichever of them has a copy and an
// unlocked target, both within one `mutate`.
SectionMenu InspectorEdits::playbackMenu(const std::vector<Clip>& selected, const std::vector<Clip>& sourced,
                                         const std::vector<Clip>& audio, Action reset) {
    SectionMenu m;
    m.copyable = true;
    m.resettable = true;
    m.reset = std::move(reset);
    if (distinctCount(selected) == 1) {
        const std::optional<Clip> speedSource = sourced.empty() ? std::nullopt : std::optional<Clip>(sourced.front());
        const std::optional<Clip> volumeSource = audio.empty() ? std::nullopt : std::optional<Clip>(audio.front());
        m.copy = [this, speedSource, volumeSource] {
            auto copies = model_.state().sectionCopies();
            // A missing source erases its key instead of leaving it. Otherwise copying a clip that
            // has no sound would leave the volume of an earlier copy in place, and the next paste
            // would mix values from two clips.
            const auto store = [&](const std::string& key, const std::optional<Clip>& clip) {
                if (clip)
                    copies[key] = *clip;
                else
                    copies.erase(key);
            };
            store("Playback", speedSource);
            store("Playback volume", volumeSource);
            model_.state().setSectionCopies(std::move(copies));
        };
    }
    const auto& copies = model_.state().sectionCopies();
    std::optional<Clip> copiedSpeed, copiedVolume;
    if (auto it = copies.find("Playback"); it != copies.end()) copiedSpeed = it->second;
    if (auto it = copies.find("Playback volume"); it != copies.end()) copiedVolume = it->second;
    const std::set<Uuid> sourcedTargets = unlockedOf(idsOf(sourced));
    const std::set<Uuid> audioTargets = unlockedOf(idsOf(audio));
    if ((copiedSpeed && !sourcedTargets.empty()) || (copiedVolume && !audioTargets.empty())) {
        m.paste = [this, copiedSpeed, copiedVolume, sourcedTargets, audioTargets] {
            const bool sticky = model_.state().sticky();
            // Partners follow the retimed clips, but never onto a locked track.
            const std::set<Uuid> retimed = speedTargets(sourcedTargets);
            model_.mutate([&](Project& p) {
                // The target check matters when only the volume can be pasted: there may be a
                // copied speed but no clip to retime, and the retiming is then skipped while the
                // gain still goes in.
                if (copiedSpeed && !retimed.empty()) {
                    const double speed = copiedSpeed->speed;
                    p.retime(retimed, sticky, [speed](Clip& c) {
                        // Sets one constant speed and drops any ramp on the target, so that the
                        // pasted speed holds over its whole length.
                        c.speed = speed;
                        c.ramp.reset();
                    });
                }
                if (copiedVolume) {
                    const double gain = copiedVolume->gainDB;
                    changeClips(p, audioTargets, [gain](Clip& c) { c.gainDB = gain; });
                }
            });
        };
    }
    return m;
}

// ---- Playback rows --------------------------------------------------------------------------------------------------

void InspectorEdits::setVolume(const std::vector<Clip>& audio, double value) {
    // Rounds to tenths, so a slider position of 2.26 becomes 2.3. The change is a live step and
    // needs `commit` when the gesture ends.
    const double gain = std::round(value * 10) / 10;
    liveEffect(idsOf(audio), [gain](Clip& c) { c.gainDB = gain; });
}

// Keeps all the project's clips, not just those being retimed, because a speed change can move
// others along the timeline and each step has to put them all back.
void InspectorEdits::beginSpeed() { speedOrigin = model_.project().clips.toVector(); }

void InspectorEdits::applySpeed(double factor, const std::set<Uuid>& ids) {
    if (!speedOrigin) return;
    const std::set<Uuid> targets = speedTargets(ids);
    const bool sticky = model_.state().sticky();
    const std::vector<Clip> origin = *speedOrigin;
    model_.history().live(false, [&](Project& p) {
        // Starts from the snapshot on each step, so steps never add up. Dragging to 2 and then to
        // 1.5 gives exactly what going straight to 1.5 would, including the places of clips that
        // had shifted at 2.
        p.clips = CowVector<Clip>(origin);
        p.setSpeed(targets, factor, sticky);
    });
}

// Takes percent and passes on a factor, so 150 becomes 1.5. Between `beginSpeed` and `endSpeed` it
// makes live steps on the given ids; outside them it's a single change through the model, which
// isn't given the ids.
void InspectorEdits::speedChanged(double percent, const std::set<Uuid>& ids) {
    if (speedOrigin)
        applySpeed(percent / 100, ids);
    else
        model_.setSpeed(percent / 100);
}

// Drops the snapshot and closes the live edit. A later `applySpeed` then does nothing until
// `beginSpeed` takes a new snapshot.
void InspectorEdits::endSpeed() {
    speedOrigin.reset();
    commit();
}

// The given clip alone decides the direction for all targets: if it's ramped, all ramps go;
// otherwise all targets get the same new ramp, even those that already had one.
void InspectorEdits::toggleRamp(const Clip& clip, const std::set<Uuid>& ids) {
    const std::set<Uuid> targets = speedTargets(ids);
    if (targets.empty()) return;
    const bool sticky = model_.state().sticky();
    if (clip.ramp && clip.playsSource()) {
        model_.mutate([&](Project& p) { p.retime(targets, sticky, [](Clip& c) { c.ramp.reset(); }); });
        return;
    }
    // A new ramp starts and ends at speed 1, so a middle of 1 would give a flat curve that changes
    // nothing. Clips at normal speed, within 0.001, therefore dip to 0.5 in the middle; a clip at
    // speed 2 keeps 2 there.
    const double mid = std::fabs(clip.speed - 1) <= 0.001 ? 0.5 : clip.speed;
    model_.mutate([&](Project& p) { p.setRamp(targets, mid, {0.3, 0.6, 1, 1}, 1, 1, sticky); });
}

void InspectorEdits::rampBegan() {
    model_.state().setShowPlayheadTime(true);
    rampOrigin = model_.project().clips.toVector();
}

void InspectorEdits::rampChanged(const RampShape& shape, std::optional<double> position, const Uuid& graph,
                                 const std::set<Uuid>& ids) {
    if (!rampOrigin) return;  // a stray report after the drag ended
    const std::set<Uuid> targets = speedTargets(ids);
    const bool sticky = model_.state().sticky();
    const std::vector<Clip> origin = *rampOrigin;
    // As with the speed drag, the clips are restored from the snapshot before the new shape is
    // set, so each report replaces the one before it.
    model_.history().live(false, [&](Project& p) {
        p.clips = CowVector<Clip>(origin);
        p.setRamp(targets, shape.mid, {shape.p1, shape.p2, shape.p3, shape.p4}, shape.start, shape.end, sticky);
    });
    // From here on it's only the preview: the playhead shows the frame under the handle being
    // dragged. Without a position, or while playing, the shape has been applied and the playhead
    // is left alone.
    if (!position || model_.transport().isPlaying()) return;
    const auto clip = model_.project().clip(graph);
    if (!clip) return;
    // Remembers the playhead just once, before the first preview moves it. Saving it on later
    // reports would store a preview position, and `rampEnded` would return there instead of to
    // where the user was.
    if (!rampPlayhead) rampPlayhead = model_.transport().playhead();
    // The position is a fraction of the clip's source range and must be turned into timeline time.
    // With a source start of 2, a source length of 10 and a position of 0.25, `s` is 4.5; at a
    // constant speed of 2 those 2.5 source units take 1.25 on the timeline. A ramped clip has no
    // single speed to divide by, so it's asked for the span.
    const double s = clip->sourceStart + std::clamp(*position, 0.0, 1.0) * clip->sourceLength();
    const double d = clip->isRamped() ? clip->timelineSpan(clip->sourceStart, s) : (s - clip->sourceStart) / clip->speed;
    model_.transport().previewAt(clip->start + d);
}

// Clearing the snapshot first makes `rampChanged` ignore reports that still arrive. If a preview
// moved the playhead, it goes back to the saved place; if none did and nothing is playing, the
// preview is ended where the playhead already is.
void InspectorEdits::rampEnded() {
    model_.state().setShowPlayheadTime(false);
    rampOrigin.reset();
    commit();
    if (rampPlayhead) {
        const double back = *rampPlayhead;
        rampPlayhead.reset();
        model_.transport().endPreview(back);
    } else if (!model_.transport().isPlaying()) {
        model_.transport().endPreview(model_.transport().playhead());
    }
}

// Sets a shape as one complete edit on the current clips. It uses neither the snapshot nor the
// live path, so it needs no begin or end call around it.
void InspectorEdits::rampFinal(const RampShape& shape, const std::set<Uuid>& ids) {
    const std::set<Uuid> targets = speedTargets(ids);
    if (targets.empty()) return;
    const bool sticky = model_.state().sticky();
    model_.mutate([&](Project& p) {
        p.setRamp(targets, shape.mid, {shape.p1, shape.p2, shape.p3, shape.p4}, shape.start, shape.end, sticky);
    });
}

// ---- other rows --------------------------------------------------------------------------------------------------------

void InspectorEdits::updateTransform(const std::set<Uuid>& ids, const std::function<void(ClipTransform&)>& change) {
    liveEffect(ids, [&](Clip& c) {
        // The change is made on a copy, starting from the default when the clip has no transform.
        // A result equal to the default is stored as none, so moving a clip away and back leaves
        // it as if untouched, and tests for a transform stay meaningful.
        ClipTransform t = c.transform.value_or(ClipTransform{});
        change(t);
        if (t == ClipTransform{})
            c.transform.reset();
        else
            c.transform = t;
    });
}

void InspectorEdits::updateText(const Uuid& id, const std::function<void(TextStyle&)>& change) {
    settlingEffect({id}, [&](Clip& c) { change(c.text); });
}

// A size out of range is refused with a message before the model is asked; otherwise the model's
// own answer is passed on.
std::optional<QString> InspectorEdits::typeSequenceSize(int width, int height) {
    if (!typedFrameSizeAccepted(width, height))
        return tr("The frame size must be between %1 and %2 pixels on each side.").arg(kMinTypedSide).arg(kMaxTypedSide);
    return model_.setSequence(width, height);
}

void InspectorEdits::maskShape(const std::set<Uuid>& ids) {
    // Read before the edit below, which clears the very links this looks through. Locked clips are
    // left out, as their masks won't be changed.
    const std::set<Uuid> subjects = subjectsOf(unlockedOf(ids));
    for (const Uuid& id : subjects) model_.stopSubject(id);
    effect(ids, [](Clip& c) {
        if (c.mask) c.mask->subject.reset();
    });
}

void InspectorEdits::maskFlip(const std::set<Uuid>& ids) {
    effect(ids, [](Clip& c) {
        if (c.mask) c.mask->keepOutside = !c.mask->keepOutside;
    });
}

void InspectorEdits::maskMode(const std::set<Uuid>& ids) {
    effect(ids, [](Clip& c) {
        if (!c.mask) return;
        // The flag is either true or absent: switching off clears it instead of storing false, and
        // a stored false is read as off, so the next switch makes it true.
        if (c.mask->colorOnly.value_or(false))
            c.mask->colorOnly.reset();
        else
            c.mask->colorOnly = true;
    });
}

}  // namespace qf::inspector
