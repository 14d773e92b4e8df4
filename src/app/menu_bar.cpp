/*
 * Fills a QMenuBar with eight menus and replaces all of them when the workspace or the shortcut
 * table announces a change. MenuBar::rebuild drops the old menus and runs one build function per
 * menu; these add entries through a Builder, which reads enabled states, check marks and keys
 * once, at build time. Command entries are handed the active model when chosen, while toggles stay
 * with the state they were built from. Change signals pass through scheduleRebuild and
 * rebuildWhenClosed, which merge bursts and wait for open popups. The standard entries of the Edit
 * menu act on the focused widget instead of the model.
 */
#include "app/menu_bar.h"

#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include "app/key_commands.h"
#include "app/shortcuts.h"
#include "app/workspace.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/timeline_view_state.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf {

namespace {

// Zoom steps of the View menu; 0.7142857142857143 is the double nearest 1/1.4.
constexpr double kZoomInFactor = 1.4;
constexpr double kZoomOutFactor = 0.7142857142857143;
constexpr double kFreezeSeconds = 2;
constexpr int kOpenMenuRetryMs = 100;

// All titles share the "Menu" translation context, so a text must match its entry there exactly;
// without a translation Qt returns the text itself.
QString t(const char* text) { return QCoreApplication::translate("Menu", text); }

// Builds the entries of one menu against the workspace and the shortcut table.
class Builder {
public:
    // A Builder lives only inside one build function and keeps plain references. The handlers it
    // connects must therefore capture what they need themselves and never the Builder.
    Builder(QMenu& menu, Workspace& workspace, const ShortcutStore& keys)
        : menu_(menu), workspace_(workspace), keys_(keys) {}

    // A button: `name` names the action (the menu dump shows it), `run`
    // acts on the model that is active when the entry is chosen.
    QAction* button(const QString& title, std::optional<ShortcutAction> key, const char* name,
                    std::function<void(EditorModel&)> run, bool disabled = false) {
        QAction* a = menu_.addAction(title);
        a->setObjectName(name);
        // An entry gets a key only if it names a command and the table has a menu sequence for
        // that command; otherwise it works by mouse alone.
        if (key) {
            if (auto seq = keys_.menu(*key)) a->setShortcut(*seq);
        }
        a->setEnabled(!disabled);
        // Guards against a workspace that is destroyed before the menu is; the entry then does
        // nothing. The handler copies this pointer and `run`, since both the Builder and the
        // argument are gone by the time it fires.
        QPointer<Workspace> ws(&workspace_);
        QObject::connect(a, &QAction::triggered, &menu_, [ws, run] {
            if (ws) run(ws->active());
        });
        return a;
    }

    // A switch bound to a Bool of the model active now: shows its value,
    // choosing it writes the opposite to that same model.
    QAction* toggle(const QString& title, std::optional<ShortcutAction> key, const char* name, bool (EditorState::*get)() const,
                    void (EditorState::*set)(bool)) {
        // Taken once, at build time, unlike in button(): the check mark describes this state, so
        // the click has to change this one too, even if another tab has come to the front.
        EditorState* bound = &workspace_.active().state();
        QAction* a = menu_.addAction(title);
        a->setObjectName(name);
        a->setCheckable(true);
        a->setChecked((bound->*get)());
        if (key) {
            if (auto seq = keys_.menu(*key)) a->setShortcut(*seq);
        }
        // The tab that owns the state may close before the menus are built again; the pointer is
        // then null and the click is ignored.
        QPointer<EditorState> state(bound);
        // The new value comes from the state and not from the action's check mark, which Qt has
        // already flipped by now. If snapping was switched off elsewhere after the build, choosing
        // the entry still turns it on.
        QObject::connect(a, &QAction::triggered, &menu_, [state, get, set] {
            if (state) ((*state).*set)(!((*state).*get)());
        });
        return a;
    }

    void separator() { menu_.addSeparator(); }

private:
    QMenu& menu_;
    Workspace& workspace_;
    const ShortcutStore& keys_;
};

// Adapts a hook without arguments to the handler type of Builder::button; the model is ignored.
// The function is copied into the entry, and an empty hook makes the entry do nothing.
std::function<void(EditorModel&)> hook(const std::function<void()>& f) {
    return [f](EditorModel&) {
        if (f) f();
    };
}

// Whether the user gave the key of an entry outside the shortcut table to a
// command. Such a key then belongs to that command alone: two entries with
// one key would both be dead.
bool takenByCommand(const ShortcutStore& keys, const QKeySequence& sequence) {
    // An empty sequence has no first combination to read below. It arises when the platform
    // defines no key for a standard action, and it counts as not taken.
    if (sequence.isEmpty()) return false;
    // Only the first combination is compared, so a sequence of several strokes is judged by its
    // first one.
    const QKeyCombination first = sequence[0];
    const auto combo = KeyCombo::fromKey(first.key(), first.keyboardModifiers());
    // A key that KeyCombo cannot express yields no combo and so cannot belong to a command.
    return combo && keys.action(*combo);
}

// When the key is taken, the entry stays in the menu and simply shows no key. If the user puts
// Ctrl+X on a command, Cut can still be chosen with the mouse.
void setFixedShortcut(QAction* action, const ShortcutStore& keys, const QKeySequence& sequence) {
    if (!takenByCommand(keys, sequence)) action->setShortcut(sequence);
}

void buildAppMenu(QMenu& menu, Workspace& ws, const ShortcutStore& keys, const MenuHooks& hooks) {
    Builder b(menu, ws, keys);
    // Ctrl+, is where desktops here keep the settings; the platform's own
    // Preferences key is often none.
    setFixedShortcut(b.button(t("Settings…"), std::nullopt, "showSettings", hook(hooks.settings)), keys,
                     QKeySequence(Qt::CTRL | Qt::Key_Comma));
    b.separator();
    setFixedShortcut(b.button(t("Quit Quillframe"), std::nullopt, "quit", hook(hooks.quit)), keys,
                     QKeySequence(QKeySequence::Quit));
}

// About and the update check live under Help, where people here look for them.
void buildHelpMenu(QMenu& menu, Workspace& ws, const ShortcutStore& keys, const MenuHooks& hooks) {
    Builder b(menu, ws, keys);
    b.button(t("Check for Updates…"), std::nullopt, "checkForUpdates", hook(hooks.checkForUpdates));
    b.separator();
    b.button(t("About Quillframe"), std::nullopt, "showAbout", hook(hooks.about));
}

void buildFileMenu(QMenu& menu, Workspace& ws, const ShortcutStore& keys) {
    using A = ShortcutAction;
    Builder b(menu, ws, keys);
    // Read only while building, for the recent list and the state of Clear Menu. The handlers use
    // the model passed to them and must not capture this reference, as the tab may be closed by
    // then.
    EditorModel& m = ws.active();
    // New and Close act on the workspace itself, so their handlers carry their own guarded pointer
    // and ignore the model argument.
    QPointer<Workspace> weak(&ws);
    b.button(t("New"), A::new_, "newTab", [weak](EditorModel&) { if (weak) weak->newTab(); });
    b.button(t("Open…"), A::open, "openProject", [](EditorModel& e) { e.history().openProject(); });

    QMenu* recent = menu.addMenu(t("Open Recent"));
    Builder r(*recent, ws, keys);
    for (const QString& path : m.history().recentProjects()) {
        // Shown as is: a file name is not translated.
        r.button(QFileInfo(path).completeBaseName(), std::nullopt, "openRecent",
                 [path](EditorModel& e) { e.history().openRecent(path); });
    }
    // tidyMenu is run on the File menu but not on this submenu, so a separator above a lone Clear
    // Menu has to be avoided here.
    if (!m.history().recentProjects().isEmpty()) r.separator();
    r.button(t("Clear Menu"), std::nullopt, "clearRecent", [](EditorModel& e) { e.history().clearRecentProjects(); },
             m.history().recentProjects().isEmpty());

    b.separator();
    b.button(t("Save"), A::save, "save", [](EditorModel& e) { e.history().saveInBackground(); });
    b.button(t("Save As…"), A::saveAs, "saveAs", [](EditorModel& e) { e.history().saveAs(); });
    b.separator();
    b.button(t("Import Media…"), A::importMedia, "showImportPanel",
             [](EditorModel& e) { e.library().showImportPanel(); });
    // Only raises a flag in the editor state; nothing is exported by the menu entry itself.
    b.button(t("Export…"), A::export_, "showExport", [](EditorModel& e) { e.state().setShowExport(true); });
    b.separator();
    b.button(t("Close"), A::closeTab, "closeActive", [weak](EditorModel&) { if (weak) weak->closeActive(); });
}

// The standard editing entries act where the keyboard focus is: on the
// timeline's clips while the timeline has it, else on the text of a field
// being typed in (a field takes the keys itself; this serves the menu).
struct StandardEdit {
    const char* title;
    std::optional<QKeySequence::StandardKey> key;  // Delete leaves its keys to the Clip menu's entry
    const char* name;
    TimelineCanvas::EditAction action;
    const char* textSlot;  // the field's slot, none when it has none
};
// The rows appear in the menu in this order. Titles are kept untranslated and go through t() on
// each build. Handlers and entry lists keep references to the rows, so the table must keep static
// storage and not become a local.
constexpr StandardEdit kStandardEdits[] = {
    {"Cut", QKeySequence::Cut, "cut", TimelineCanvas::EditAction::cut, "cut"},
    {"Copy", QKeySequence::Copy, "copy", TimelineCanvas::EditAction::copy, "copy"},
    {"Paste", QKeySequence::Paste, "paste", TimelineCanvas::EditAction::paste, "paste"},
    {"Delete", std::nullopt, "delete", TimelineCanvas::EditAction::deleteSelection, nullptr},
    {"Select All", QKeySequence::SelectAll, "selectAll", TimelineCanvas::EditAction::selectAll, "selectAll"},
};

// The field under the focus and whether it has the slot.
QWidget* textTarget(const char* slot) {
    QWidget* focus = QApplication::focusWidget();
    // A null slot, as in the Delete row, ends the search at once: Delete is never passed on to a
    // text field.
    if (!slot || !isTextEntry(focus)) return nullptr;
    // Qt looks slots up by full signature, so "cut" becomes "cut()". A field that lacks the slot
    // gives index -1 and counts as no target.
    const QByteArray signature = QByteArray(slot) + "()";
    return focus->metaObject()->indexOfSlot(signature.constData()) >= 0 ? focus : nullptr;
}

bool standardEditPossible(const StandardEdit& edit) {
    // A focused timeline decides alone; when it refuses, no text field is tried.
    if (auto* canvas = qobject_cast<TimelineCanvas*>(QApplication::focusWidget())) return canvas->canPerform(edit.action);
    return textTarget(edit.textSlot) != nullptr;
}

void performStandardEdit(const StandardEdit& edit) {
    if (auto* canvas = qobject_cast<TimelineCanvas*>(QApplication::focusWidget())) {
        // Entries are enabled while the menu is closed, so a key can arrive when the timeline has
        // nothing to act on. This check stops it.
        if (!canvas->canPerform(edit.action)) return;
        switch (edit.action) {
            case TimelineCanvas::EditAction::cut: canvas->cut(); break;
            case TimelineCanvas::EditAction::copy: canvas->copy(); break;
            case TimelineCanvas::EditAction::paste: canvas->paste(); break;
            case TimelineCanvas::EditAction::deleteSelection: canvas->deleteSelection(); break;
            case TimelineCanvas::EditAction::selectAll: canvas->selectAll(); break;
        }
        return;
    }
    // invokeMethod takes the bare slot name, without the parentheses used in the lookup. With no
    // suitable field in focus the command is dropped.
    if (QWidget* field = textTarget(edit.textSlot)) QMetaObject::invokeMethod(field, edit.textSlot);
}

void buildEditMenu(QMenu& menu, Workspace& ws, const ShortcutStore& keys) {
    Builder b(menu, ws, keys);
    b.button(t("Undo"), ShortcutAction::undo, "undo", [](EditorModel& e) { e.history().undo(); });
    b.button(t("Redo"), ShortcutAction::redo, "redo", [](EditorModel& e) { e.history().redo(); });
    b.separator();
    // Both handlers below copy this list. The raw action pointers stay valid because the menu owns
    // the actions and is also the sender of the two signals.
    std::vector<std::pair<QAction*, const StandardEdit*>> entries;
    for (const StandardEdit& edit : kStandardEdits) {
        QAction* a = menu.addAction(t(edit.title));
        a->setObjectName(edit.name);
        // A combination the user gave to a command belongs to that command.
        if (edit.key) setFixedShortcut(a, keys, QKeySequence(*edit.key));
        // These entries bypass Builder::button because they need the focused widget and not a
        // model. Capturing the row by reference works because the table outlives every menu.
        QObject::connect(a, &QAction::triggered, &menu, [&edit] { performStandardEdit(edit); });
        entries.emplace_back(a, &edit);
    }
    // Shown, the entries say what the focus allows; closed, they stay enabled
    // so their keys always reach the focus, which checks again.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [entries] {
        for (const auto& [action, edit] : entries) action->setEnabled(standardEditPossible(*edit));
    });
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [entries] {
        for (const auto& [action, edit] : entries) action->setEnabled(true);
    });
}

void buildClipMenu(QMenu& menu, Workspace& ws, const ShortcutStore& keys) {
    using A = ShortcutAction;
    Builder b(menu, ws, keys);
    // Supplies the enabled states, which are a snapshot of the moment of building. The commands
    // themselves go to the model that is active when they run.
    const EditorModel& m = ws.active();
    b.button(t("Split at Playhead"), A::split, "splitAtPlayhead", [](EditorModel& e) { e.splitAtPlayhead(); });
    b.button(t("Add Dissolve"), A::addDissolve, "addTransitionAtPlayhead",
             [](EditorModel& e) { e.addTransitionAtPlayhead(); }, !m.canAddDissolve());
    b.button(t("Even Out Audio Levels"), std::nullopt, "evenOutLevels", [](EditorModel& e) { e.evenOutLevels(); });
    b.button(t("Detach Audio"), A::detachAudio, "detachAudio", [](EditorModel& e) { e.detachAudio(); },
             !m.selectionIsLinked());
    b.button(t("Duplicate"), A::duplicate, "duplicateSelection", [](EditorModel& e) { e.duplicateSelection(); },
             !m.canDuplicate());
    b.button(t("Freeze Frame"), A::freezeFrame, "freezeFrame", [](EditorModel& e) { e.freezeFrame(kFreezeSeconds); },
             !m.canFreezeFrame());
    b.button(t("Reverse"), A::reverse, "reverseSelection", [](EditorModel& e) { e.reverseSelection(); },
             !m.canReverse());
    b.separator();
    b.button(t("Copy Properties"), A::copyProperties, "copyProperties", [](EditorModel& e) { e.copyProperties(); },
             !m.canCopyProperties());
    b.button(t("Paste Properties"), A::pasteProperties, "pasteProperties", [](EditorModel& e) { e.pasteProperties(); },
             !m.canPasteProperties());
    b.button(t("Copy Grade"), A::copyGrade, "copyGrade", [](EditorModel& e) { e.copyGrade(); }, !m.canCopyGrade());
    b.button(t("Paste Grade"), A::pasteGrade, "pasteGrade", [](EditorModel& e) { e.pasteGrade(); },
             !m.canPasteGrade());
    b.separator();
    // May be empty. The condition for the entry tests that first, so the asset is only
    // dereferenced when there is one. The entry is also off when the sequence already matches the
    // clip.
    const auto matchable = m.matchableAsset();
    b.button(t("Match Sequence to Clip"), std::nullopt, "matchSequence",
             [](EditorModel& e) {
                 // Asked again: the selection may have changed since the menu was built.
                 if (auto asset = e.matchableAsset()) e.matchSequence(*asset);
             },
             !matchable || m.sequenceMatches(*matchable));
    b.button(t("Reveal in Media"), A::revealInMedia, "revealInMedia",
             [](EditorModel& e) { e.revealInMedia(std::nullopt); }, !m.revealableAsset());
    b.separator();
    b.button(t("Delete"), A::delete_, "deleteSelected", [](EditorModel& e) { e.deleteSelected(false); },
             !m.canDeleteSelected());
    // Differs from Delete only in the argument passed to deleteSelected; both share one enabling
    // condition, so they go on and off together.
    b.button(t("Ripple Delete"), A::rippleDelete, "rippleDeleteSelected", [](EditorModel& e) { e.deleteSelected(true); },
             !m.canDeleteSelected());
    // One condition serves both trim entries: they are off only when neither side has a range to
    // trim. If just one side has one, both remain enabled.
    const bool noTrim = !m.rippleTrimRange(true) && !m.rippleTrimRange(false);
    b.button(t("Ripple Trim Start to Playhead"), A::rippleTrimStart, "rippleTrimStart",
             [](EditorModel& e) { e.rippleTrim(true); }, noTrim);
    b.button(t("Ripple Trim End to Playhead"), A::rippleTrimEnd, "rippleTrimEnd",
             [](EditorModel& e) { e.rippleTrim(false); }, noTrim);
    b.button(t("Close All Gaps"), std::nullopt, "closeAllGaps", [](EditorModel& e) { e.closeAllGaps(); });
    b.separator();
    b.button(t("Add Text"), A::addText, "addText", [](EditorModel& e) { e.addAtPlayhead(DragPayload::text()); });
    b.button(t("Add Solid"), std::nullopt, "addSolid", [](EditorModel& e) { e.addAtPlayhead(DragPayload::solid()); });
    // A title made at run time, shown as is.
    b.button(m.captionsMenuTitle(), std::nullopt, "captionsFromMenu", [](EditorModel& e) { e.captionsFromMenu(); },
             !m.canCaption());
    b.separator();
    b.button(t("Add Video Track"), std::nullopt, "addVideoTrack", [](EditorModel& e) { e.addTrack(TrackKind::video); });
    b.button(t("Add Audio Track"), std::nullopt, "addAudioTrack", [](EditorModel& e) { e.addTrack(TrackKind::audio); });
}

void buildMarkMenu(QMenu& menu, Workspace& ws, const ShortcutStore& keys) {
    using A = ShortcutAction;
    Builder b(menu, ws, keys);
    // Used only for the enabled states below; no handler holds on to the project.
    const Project& p = ws.active().project();
    b.button(t("Add Marker"), A::addMarker, "addMarker", [](EditorModel& e) { e.addMarker(); });
    // Markers may be absent as well as empty, and both turn the entry off. Absence is tested first
    // because the list is dereferenced after it.
    b.button(t("Clear All Markers"), std::nullopt, "clearMarkers", [](EditorModel& e) { e.clearMarkers(); },
             !p.markers || p.markers->empty());
    b.separator();
    b.button(t("Set In"), A::setIn, "setInPoint", [](EditorModel& e) { e.setInPoint(); });
    b.button(t("Set Out"), A::setOut, "setOutPoint", [](EditorModel& e) { e.setOutPoint(); });
    // One point is enough: with only an in point set, the entry is already available.
    b.button(t("Clear In and Out"), A::clearInOut, "clearRange", [](EditorModel& e) { e.clearRange(); },
             !p.inPoint && !p.outPoint);
}

void buildViewMenu(QMenu& menu, Workspace& ws, const ShortcutStore& keys) {
    using A = ShortcutAction;
    Builder b(menu, ws, keys);
    // The scale is read when the entry is chosen, so each use multiplies it.
    b.button(t("Zoom In"), A::zoomIn, "zoomIn",
             [](EditorModel& e) { e.view().setZoom(e.view().pps() * kZoomInFactor); });
    // The two factors are reciprocals. From a scale of 100, Zoom In asks for 140, and Zoom Out
    // from 140 asks for 100 again, apart from rounding.
    b.button(t("Zoom Out"), A::zoomOut, "zoomOut",
             [](EditorModel& e) { e.view().setZoom(e.view().pps() * kZoomOutFactor); });
    b.button(t("Zoom to Fit"), A::zoomToFit, "zoomToFit", [](EditorModel& e) { e.view().zoomToFit(); });
    b.separator();
    // Getter and setter must belong to the same property, since the toggle writes the opposite of
    // what the getter returns. A mixed pair would compile and change the wrong switch.
    b.toggle(t("Filmstrips"), std::nullopt, "thumbnails", &EditorState::thumbnails, &EditorState::setThumbnails);
    b.toggle(t("Snapping"), A::snapping, "snapping", &EditorState::snapping, &EditorState::setSnapping);
    b.toggle(t("Sticky Edges"), A::sticky, "sticky", &EditorState::sticky, &EditorState::setSticky);
    b.toggle(t("Skimming"), A::skimming, "skimming", &EditorState::skimming, &EditorState::setSkimming);
    b.toggle(t("Audio Scrubbing"), A::audioScrubbing, "audioScrub", &EditorState::audioScrub,
             &EditorState::setAudioScrub);
}

void buildWindowMenu(QMenu& menu, Workspace& ws, const ShortcutStore& keys) {
    Builder b(menu, ws, keys);
    QPointer<Workspace> weak(&ws);
    // With fewer than two tabs there is nothing to step to, so both entries are off.
    const bool single = ws.tabs().size() < 2;
    b.button(t("Show Previous Tab"), ShortcutAction::previousTab, "previousTab",
             [weak](EditorModel&) { if (weak) weak->step(-1); }, single);
    b.button(t("Show Next Tab"), ShortcutAction::nextTab, "nextTab", [weak](EditorModel&) { if (weak) weak->step(1); },
             single);
    b.separator();
    b.button(t("Minimize"), std::nullopt, "minimize", [](EditorModel&) {
        // The window is looked up when the entry is chosen, and there may be none active.
        if (QWidget* w = QApplication::activeWindow()) w->showMinimized();
    });
}

}  // namespace

// The bar, the workspace and the shortcut store are held by reference and have to outlive this
// object. The first build runs right here, so the bar is filled before any signal arrives.
MenuBar::MenuBar(QMenuBar& bar, Workspace& workspace, ShortcutStore& keys, MenuHooks hooks, QObject* parent)
    : QObject(parent), bar_(bar), workspace_(workspace), keys_(keys), hooks_(std::move(hooks)) {
    connect(&workspace_, &Workspace::changed, this, &MenuBar::scheduleRebuild);
    connect(&keys_, &ShortcutStore::changedChanged, this, &MenuBar::scheduleRebuild);
    rebuild();
}

void MenuBar::scheduleRebuild() {
    // Never at once: the change may come from an action of the menu being rebuilt.
    if (pending_) return;
    // Stays set through every wait in rebuildWhenClosed, so further changes in that time start no
    // second timer. Nothing is lost by this, because the build reads the state current when it
    // finally runs.
    pending_ = true;
    QTimer::singleShot(0, this, [this] { rebuildWhenClosed(); });
}

// Reached from the timer in scheduleRebuild, from its own retry and as the callback given to
// pace_. Each exit before the end leaves pending_ set, since a build is still owed.
void MenuBar::rebuildWhenClosed() {
    // A menu the user is looking through is not pulled away; it is built anew
    // once it closes.
    if (QApplication::activePopupWidget()) {
        // Any popup holds the build back, not just one of these menus. Being bound to `this`, the
        // timer does not fire once the object is destroyed.
        QTimer::singleShot(kOpenMenuRetryMs, this, [this] { rebuildWhenClosed(); });
        return;
    }
    if (pace_.postpone(workspace_.active().library().importCount() > 0)) return;
    // Cleared before building, so a change announced during the build schedules another one
    // instead of being swallowed.
    pending_ = false;
    rebuild();
}

void MenuBar::rebuild() {
    // Being a named object, it lasts until the function returns and spans the whole build; an
    // unnamed temporary would end on this line.
    const RebuildPace::Run run(pace_);
    // Collected before the new menus join the bar, or they would be deleted too. Only direct
    // children are wanted: Open Recent belongs to its File menu and goes with it.
    const auto old = bar_.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    bar_.clear();
    // clear() only takes the entries off the bar, so the menus must be deleted separately.
    // Deletion waits for the event loop because rebuild() may be called from a handler of one of
    // these menus.
    for (QMenu* m : old) m->deleteLater();

    // A menu is filled and tidied before it joins the bar. The bar is its parent, which is how the
    // next rebuild finds it.
    auto add = [this](const QString& title, auto build) {
        QMenu* menu = new QMenu(title, &bar_);
        build(*menu);
        tidyMenu(*menu);
        bar_.addMenu(menu);
    };
    add("Quillframe", [this](QMenu& m) { buildAppMenu(m, workspace_, keys_, hooks_); });
    add(t("File"), [this](QMenu& m) { buildFileMenu(m, workspace_, keys_); });
    add(t("Edit"), [this](QMenu& m) { buildEditMenu(m, workspace_, keys_); });
    add(t("Clip"), [this](QMenu& m) { buildClipMenu(m, workspace_, keys_); });
    add(t("Mark"), [this](QMenu& m) { buildMarkMenu(m, workspace_, keys_); });
    add(t("View"), [this](QMenu& m) { buildViewMenu(m, workspace_, keys_); });
    add(t("Window"), [this](QMenu& m) { buildWindowMenu(m, workspace_, keys_); });
    add(t("Help"), [this](QMenu& m) { buildHelpMenu(m, workspace_, keys_, hooks_); });
}

// Goes one level deep: Open Recent shows up as a single line named "-" and its entries are not
// listed.
QStringList dumpMenu(const QMenuBar& bar) {
    QStringList lines;
    for (QAction* top : bar.actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        lines << "MENU " + menu->title();
        for (QAction* a : menu->actions()) {
            QString key;
            unsigned mods = 0;
            // Only the first combination is printed, with the key in lower case and the modifiers
            // as Qt's numeric mask. An enabled Save on Ctrl+S reads "MENU    Save [s 67108864]
            // save"; without a shortcut the brackets hold "[ 0]".
            if (!a->shortcut().isEmpty()) {
                const QKeyCombination c = a->shortcut()[0];
                key = QKeySequence(c.key()).toString(QKeySequence::PortableText).toLower();
                mods = static_cast<unsigned>(c.keyboardModifiers().toInt());
            }
            const QString name = a->isSeparator() || a->menu() || a->objectName().isEmpty() ? "-" : a->objectName();
            lines << QString("MENU    %1 [%2 %3] %4%5")
                         .arg(a->text(), key)
                         .arg(mods)
                         .arg(name, a->isEnabled() ? "" : " (off)");
        }
    }
    return lines;
}

void tidyMenu(QMenu& menu) {
    // Asked afresh each time, because the two loops below test the ends of a menu they are
    // shrinking. A menu of nothing but separators ends up empty.
    auto items = [&] { return menu.actions(); };
    while (!items().isEmpty() && items().back()->isSeparator()) menu.removeAction(items().back());
    while (!items().isEmpty() && items().front()->isSeparator()) menu.removeAction(items().front());
    // This copy keeps its indexes while the menu loses entries. For A, sep, sep, sep, B the loop
    // removes items 3 and 2 and keeps item 1, whose neighbour is A, so the first separator of a
    // run survives.
    auto list = items();
    for (qsizetype i = list.size() - 1; i >= 1; --i)
        if (list[i]->isSeparator() && list[i - 1]->isSeparator()) menu.removeAction(list[i]);
}

}  // namespace qf
