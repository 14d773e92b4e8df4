/*
 * Sorts key presses into commands, typing and keys left alone, and runs the commands on the active
 * editor model. The event filter judges a key at its shortcut-override and keeps a taken key's
 * answer in pending_ for the press that follows. handle judges in a fixed order: page digits, text
 * fields, windows other than the editor, the export page, Escape, and last the shortcut table,
 * where shortcut leads to perform. install puts one shared filter on the application and queues
 * the start-up tint and theme for the event loop.
 */
#include "app/key_commands.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "app/app_icon.h"
#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "ui/look/theme.h"
#include "app/workspace.h"
#include "editor/editor_model.h"
#include "editor/editor_page.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"

namespace qf {

namespace {

KeyCommands*& sharedSlot() {
    static KeyCommands* commands = nullptr;
    return commands;
}

// Leaves out the keypad flag, so Escape counts as plain when that alone is set.
constexpr Qt::KeyboardModifiers kHeld = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// A window laid over another one and tied to it: a window-modal dialog.
bool isSheet(const QWidget* w) {
    return w->windowType() == Qt::Sheet ||
           (qobject_cast<const QDialog*>(w) && w->parentWidget() && w->windowModality() != Qt::NonModal);
}

bool hasSheet(const QWidget* window) {
    const auto tops = QApplication::topLevelWidgets();
    return std::any_of(tops.begin(), tops.end(), [window](const QWidget* w) {
        // A dialog's parent may be a widget deep inside the window, so the parent's window is
        // compared.
        return w != window && w->isVisible() && isSheet(w) && w->parentWidget()->window() == window;
    });
}

bool isPanel(const QWidget* w) { return w->windowType() == Qt::Tool; }

bool isTransportOrTool(ShortcutAction a) {
    // Relies on the order of ShortcutAction: a value placed between playPause and cutTool joins
    // this group, and shortcut then runs it here even when a menu entry carries its first
    // combination.
    return a >= ShortcutAction::playPause && a <= ShortcutAction::cutTool;
}

// The file and tab commands still work on the export page; import does not.
bool isFileOrTab(ShortcutAction a) {
    using A = ShortcutAction;
    switch (a) {
        case A::new_: case A::open: case A::save: case A::saveAs: case A::export_:
        case A::closeTab: case A::previousTab: case A::nextTab:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool isTextEntry(const QWidget* w) {
    if (!w) return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

KeyCommands::KeyCommands(Workspace& workspace, ShortcutStore& keys, QObject* parent)
    : QObject(parent), workspace_(workspace), keys_(keys) {}

QColor startupWindowColor(AppTheme theme) {
    switch (theme) {
        case AppTheme::auto_: return colorOf(AppThemes::systemIsDark() ? 0x111111 : 0xF4F4F2);
        case AppTheme::dark: return colorOf(0x111111);
        case AppTheme::grey: return colorOf(0x232323);
        case AppTheme::amber: return colorOf(0x18120A);
        case AppTheme::light: return colorOf(0xF4F4F2);
    }
    return colorOf(0x111111);
}

void tintMainWindows(const QColor& color) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow*>(w)) continue;
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, color);
        w->setPalette(pal);
    }
}

void KeyCommands::install() {
    if (sharedSlot()) return;
    // Installing also does the two start-up jobs of that moment: the
    // application's icon, and the main windows tinted before the look is
    // applied in full.
    QApplication::setWindowIcon(appIcon());
    // A zero delay runs this from the event loop, so main windows made after this call but before
    // the loop starts are tinted too.
    QTimer::singleShot(0, qApp, [] {
        tintMainWindows(startupWindowColor(Theme::current()));
        ThemeStore::shared().apply();
    });
    sharedSlot() = new KeyCommands(Workspace::shared(), ShortcutStore::shared(), qApp);
    qApp->installEventFilter(sharedSlot());
}

KeyCommands* KeyCommands::installed() { return sharedSlot(); }

bool KeyCommands::eventFilter(QObject* watched, QEvent* event) {
    const bool override = event->type() == QEvent::ShortcutOverride;
    if (!override && event->type() != QEvent::KeyPress) return false;
    // A key is offered to the focused widget (the window without one) and
    // then to its parents; only the first offer counts.
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sits on the application and so also sees events sent to objects that are not
    // widgets, such as a QWindow; those offers are passed on.
    if (!widget) return false;
    QWidget* first = QApplication::focusWidget();
    if (first ? widget != first : !widget->isWindow()) return false;

    auto* key = static_cast<QKeyEvent*>(event);
    const int mods = static_cast<int>(key->modifiers());
    if (override) {
        // handle also runs the command, so by the time an override is answered the work is done.
        // The press must reuse the answer: Space bound to playPause starts playback here, and a
        // second call at the press would pause it again.
        const Route route = handle(*key, workspace_.active());
        pending_.reset();
        // A pass is not stored, so its key press is judged afresh below, as is a press that had no
        // override before it.
        if (route == Route::pass) return false;
        pending_ = Pending{key->key(), mods, route};
        key->accept();  // keeps the key from the menus' shortcuts
        return true;
    }
    Route route;
    if (pending_ && pending_->key == key->key() && pending_->modifiers == mods) {
        route = pending_->route;
        pending_.reset();
    } else {
        route = handle(*key, workspace_.active());
    }
    // A type answer lets the press through to the focused widget; the menus were already held off
    // at the override.
    return route == Route::consume;
}

KeyCommands::Route KeyCommands::typedOrPass(const std::optional<KeyCombo>& combo) const {
    return combo && keys_.isTypedMenuKey(*combo) ? Route::type : Route::pass;
}

KeyCommands::Route KeyCommands::handle(const QKeyEvent& event, EditorModel& model) {
    QWidget* key = QApplication::activeWindow();
    if (!key) return Route::pass;
    // While a shortcut is being recorded or a show plays, no key is taken as a command. The
    // callback may be unset, hence the test before the call.
    if (keys_.recording() || (magicShowPlaying && magicShowPlaying())) return Route::pass;
    const std::optional<KeyCombo> combo = KeyCombo::fromEvent(event);
    const bool escape = event.key() == Qt::Key_Escape;
    QWidget* canvasWindow = canvas_ ? canvas_->window() : nullptr;

    // Ctrl+1…4 switch pages, unless the user bound the combination to a command.
    if (combo && combo->command && !combo->shift && !combo->option && !combo->control) {
        bool isNumber = false;
        const int n = QString::fromStdString(combo->key).toInt(&isNumber);
        // A failed condition falls through to the ordinary rules, so a digit the user bound can
        // still be found in the shortcut table.
        if (isNumber && n >= 1 && n <= 4 && !keys_.action(*combo) && !model.state().viewerOnly() &&
            !(magicRunning && magicRunning()) && canvasWindow == key && !hasSheet(key)) {
            if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();  // ends a field's edit
            key->setFocus();
            // The digit minus one is taken as the page's enum value, so Ctrl+3 selects value 2;
            // reordering EditorPage changes what the digits open.
            model.state().setPage(static_cast<EditorPage>(n - 1));
            return Route::consume;
        }
    }

    // Placed after the page digits, which thus work from a text field too, and before the rules
    // that would take a typed key as a command.
    if (isTextEntry(QApplication::focusWidget())) return typedOrPass(combo);

    // Remembered because the canvas can be gone while its window stays open; commands then still
    // work there, though the page digits need the canvas itself.
    if (canvasWindow) editor_ = canvasWindow;
    if (!editor_ || editor_ != key || hasSheet(key) || isSheet(key) || isPanel(key)) return typedOrPass(combo);

    if (model.state().page() == EditorPage::exportPage && !model.state().viewerOnly()) {
        if (escape) {
            model.state().setPage(EditorPage::cut);
            return Route::consume;
        }
        if (!combo) return Route::pass;
        const auto action = keys_.action(*combo);
        if (!action) return Route::pass;
        if (!isFileOrTab(*action)) {
            if (*action == ShortcutAction::playPause) emit exportPreviewToggle();
            return Route::consume;  // editing keys do nothing on the export page
        }
        return shortcut(combo, model);
    }

    // One press leaves one mode: with balancing and subject picking both on, the first Escape ends
    // balancing and the second subject picking. On the colour page just the tool is reset and the
    // selection stays.
    if (escape && !(event.modifiers() & kHeld)) {
        // Leaves the innermost mode.
        if (model.state().viewerOnly()) {
            model.transport().toggleViewerFullScreen();
        } else if (model.state().balancing()) {
            model.state().setBalancing(std::nullopt);
        } else if (model.state().subjectPicking()) {
            model.state().setSubjectPicking(std::nullopt);
        } else if (model.state().page() == EditorPage::color) {
            model.state().setTool(Tool::move);
        } else {
            model.state().setSelection({});
            model.state().setMediaSelection({});
            model.state().setFolderSelection({});
            model.library().setIncomingSelection({});
            model.state().setTool(Tool::move);
        }
        return Route::consume;
    }
    return shortcut(combo, model);
}

KeyCommands::Route KeyCommands::shortcut(const std::optional<KeyCombo>& combo, EditorModel& model) {
    if (!combo) return Route::pass;
    const auto action = keys_.action(*combo);
    if (!action) return Route::pass;
    // For an action with two Command combinations, the first is passed to the menu entry and the
    // second is performed here. Transport and tool actions, and combinations without Command, skip
    // this test and are performed here.
    if (!isTransportOrTool(*action) && combo->command) {
        // The menu entry carries the first combination and runs it itself.
        const auto all = keys_.combos(*action);
        if (!all.empty() && all.front() == *combo) return Route::pass;
    }
    perform(*action, model);
    return Route::consume;
}

void KeyCommands::perform(ShortcutAction action, EditorModel& m) {
    using A = ShortcutAction;
    // One divided by this is the length of a frame, so it must not be zero: at 25 frames a second
    // a step is 0.04 s and the tolerance around an edit 0.02 s.
    const double fps = m.project().fps;
    const double playhead = m.transport().playhead();
    switch (action) {
        case A::new_: workspace_.newTab(); break;
        case A::open: m.history().openProject(); break;
        case A::save: m.history().saveInBackground(); break;
        case A::saveAs: m.history().saveAs(); break;
        case A::importMedia: m.library().showImportPanel(); break;
        case A::export_: m.state().setShowExport(true); break;
        case A::closeTab: workspace_.closeActive(); break;
        case A::previousTab: workspace_.step(-1); break;
        case A::nextTab: workspace_.step(1); break;
        case A::undo: m.history().undo(); break;
        case A::redo: m.history().redo(); break;
        case A::playPause:
            if (m.transport().isPlaying())
                m.transport().pause();
            else
                m.transport().play();
            break;
        case A::stepBack: m.transport().seek(playhead - 1 / fps); break;
        case A::stepForward: m.transport().seek(playhead + 1 / fps); break;
        case A::previousEdit: {
            // Half a frame of tolerance, so a playhead just past a point still
            // steps over it.
            const auto points = m.project().editPoints();
            // Walks back from the end, which needs ascending points. At 25 fps with points 0, 2
            // and 5 and the playhead at 5.01, the limit is 4.99, so 5 is passed over and 2 chosen.
            // With no earlier point the playhead stays.
            for (auto it = points.rbegin(); it != points.rend(); ++it) {
                if (*it < playhead - 0.5 / fps) {
                    m.transport().seek(*it);
                    break;
                }
            }
            break;
        }
        case A::nextEdit: {
            for (double p : m.project().editPoints()) {
                // The mirror case: from 1.99 with the same points the limit is 2.01, so 2 is
                // passed over and 5 chosen.
                if (p > playhead + 0.5 / fps) {
                    m.transport().seek(p);
                    break;
                }
            }
            break;
        }
        case A::goToStart: m.transport().seek(0); break;
        case A::goToEnd: m.transport().seek(m.project().duration()); break;
        case A::loop: m.transport().setLoop(!m.transport().loop()); break;
        case A::fullScreenViewer: m.transport().toggleViewerFullScreen(); break;
        case A::selectTool: m.state().setTool(Tool::move); break;
        case A::cutTool: m.state().setTool(Tool::cut); break;
        case A::split: m.splitAtPlayhead(); break;
        case A::addDissolve: m.addTransitionAtPlayhead(); break;
        case A::detachAudio: m.detachAudio(); break;
        case A::duplicate: m.duplicateSelection(); break;
        case A::freezeFrame: m.freezeFrame(2); break;
        case A::reverse: m.reverseSelection(); break;
        case A::copyProperties: m.copyProperties(); break;
        case A::pasteProperties: m.pasteProperties(); break;
        case A::copyGrade: m.copyGrade(); break;
        case A::pasteGrade: m.pasteGrade(); break;
        case A::delete_: m.deleteSelected(false); break;
        case A::rippleDelete: m.deleteSelected(true); break;
        case A::rippleTrimStart: m.rippleTrim(true); break;
        case A::rippleTrimEnd: m.rippleTrim(false); break;
        case A::addText: m.addAtPlayhead(DragPayload::text()); break;
        case A::revealInMedia: m.revealInMedia(std::nullopt); break;
        case A::addMarker: m.addMarker(); break;
        case A::setIn: m.setInPoint(); break;
        case A::setOut: m.setOutPoint(); break;
        case A::clearInOut: m.clearRange(); break;
        // 1 / 1.4 rather than 0.7, so in then out comes back to the same zoom.
        case A::zoomIn: m.view().setZoom(m.view().pps() * 1.4); break;
        // From 100 pixels a second, in gives 140 and out 100 again; a factor of 0.7 would give 98.
        case A::zoomOut: m.view().setZoom(m.view().pps() / 1.4); break;
        case A::zoomToFit: m.view().zoomToFit(); break;
        case A::snapping: m.state().setSnapping(!m.state().snapping()); break;
        case A::sticky: m.state().setSticky(!m.state().sticky()); break;
        case A::skimming: m.state().setSkimming(!m.state().skimming()); break;
        case A::audioScrubbing: m.state().setAudioScrub(!m.state().audioScrub()); break;
    }
}

}  // namespace qf
