/*
 * Owns the open tabs, one EditorModel each, and routes files, closing and quitting to the right
 * one. The constructor rebuilds the tabs from the settings, and remember() writes them back after
 * a selection or a close. tabs_ owns the models and active_ points at one of them. When the active
 * tab changes, the old model is suspended first, then active_ is set, the new model resumed,
 * watchActive() and assignActive() called, and activeChanged emitted after that. Files from
 * outside pass through openFromOutside(), waitThenRoute() and routeOutsideFiles() before they are
 * opened or imported.
 */
#include "app/workspace.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/key_commands.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "editor/scheduler.h"
#include "editor/shell.h"
#include "platform/core/defaults.h"
#include "platform/core/uuid.h"

namespace qf {

namespace {

// Returns a reference to the pointer itself, so that shared() can fill the slot and the destructor
// can empty it.
Workspace*& sharedSlot() {
    static Workspace* workspace = nullptr;
    return workspace;
}

Defaults& defaultsOf(const EditorEnvironment& env) { return env.defaults ? *env.defaults : Defaults::shared(); }

QStringList argumentsOf(const EditorEnvironment& env) {
    // QCoreApplication::arguments() needs an application object, hence the test; arguments given
    // in the environment take precedence over the process's own.
    return env.arguments.isEmpty() && QCoreApplication::instance() ? QCoreApplication::arguments() : env.arguments;
}

// Remembered slot names, in order, without repeats: a hand-edited or damaged list
// must not give two tabs one recovery file.
QStringList rememberedSlots(const Defaults& defaults) {
    QStringList names;
    const auto v = defaults.value("tabSlots");
    if (!v || !v->is_array()) return names;
    for (const auto& item : *v) {
        if (!item.is_string()) continue;
        const QString slot = QString::fromStdString(item.get<std::string>());
        if (!names.contains(slot)) names << slot;
    }
    return names;
}

// The path a file is known by: links resolved, so one file reached two ways
// is one tab.
QString canonicalPath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

Workspace::Workspace(EditorEnvironment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)), defaults_(defaultsOf(environment_)) {
    const QStringList arguments = argumentsOf(environment_);
    // A run with either flag neither reads the remembered slot names nor lets remember() overwrite
    // them.
    persists_ = !arguments.contains("--open") && !arguments.contains("--selftest");
    QStringList names = persists_ ? rememberedSlots(defaults_) : QStringList();
    if (names.isEmpty()) names << QString();
    const QString wanted = QString::fromStdString(defaults_.stringValue("activeTab"));
    // indexOf() gives -1 when the remembered active tab is not in the list, and the maximum turns
    // that into the first tab.
    const int shown = std::max(0, static_cast<int>(names.indexOf(wanted)));
    for (int i = 0; i < names.size(); ++i)
        tabs_.push_back(std::make_unique<EditorModel>(names[i], i != shown, environment_));
    active_ = tabs_[static_cast<std::size_t>(shown)].get();
    watchActive();
}

Workspace::~Workspace() {
    // The body runs before tabs_ is destroyed, so the active model can no longer signal this
    // object while it is torn down.
    QObject::disconnect(activeWatch_);
    // Workspaces can also be made directly, so the slot is emptied only when it holds this one.
    if (sharedSlot() == this) sharedSlot() = nullptr;
}

Workspace& Workspace::shared() {
    if (!sharedSlot()) sharedSlot() = new Workspace(EditorEnvironment::standard(), qApp);
    return *sharedSlot();
}

bool Workspace::exists() { return sharedSlot() != nullptr; }

std::vector<EditorModel*> Workspace::tabs() const {
    std::vector<EditorModel*> out;
    for (const auto& t : tabs_) out.push_back(t.get());
    return out;
}

int Workspace::indexOf(const EditorModel* model) const {
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].get() == model) return static_cast<int>(i);
    return -1;
}

int Workspace::activeIndex() const { return indexOf(active_); }

QString Workspace::freshSlot() const {
    // A random name can repeat an open tab's slot, or one whose settings a
    // closed tab left behind; either would share a recovery file.
    for (;;) {
        // The slot is the first eight characters of a random UUID, in capitals; that is short
        // enough for a repeat to be possible, hence the loop.
        const QString slot = QString::fromStdString(Uuid::random().toString()).left(8).toUpper();
        const bool taken = std::any_of(tabs_.begin(), tabs_.end(), [&](const auto& t) { return t->slot() == slot; }) ||
                           defaults_.has(("lastSession." + slot).toStdString()) ||
                           defaults_.has(("recoveryFor." + slot).toStdString());
        if (!taken) return slot;
    }
}

EditorModel& Workspace::newTab() {
    // While Magic works no tab is made and the current one is returned, so a caller can't count on
    // getting a blank tab.
    if (isMagicWorking()) return *active_;
    // The new tab goes right after the active one: with index 1 of three active it is inserted at
    // 2.
    const int at = activeIndex() < 0 ? static_cast<int>(tabs_.size()) : activeIndex() + 1;
    auto model = std::make_unique<EditorModel>(freshSlot(), true, environment_);
    EditorModel& made = *model;
    // The tab must be in tabs_ before select() is called, which ignores a model that indexOf()
    // does not find.
    tabs_.insert(tabs_.begin() + at, std::move(model));
    emit tabsChanged();
    select(made);
    return made;
}

void Workspace::select(EditorModel& model) {
    // The request can be dropped silently, for a model that is not a tab here or while Magic
    // works, so callers must not assume that the switch took place.
    if (&model == active_ || indexOf(&model) < 0 || isMagicWorking()) return;
    // A field being edited ends its edit in the tab it belongs to.
    if (QWidget* focus = QApplication::focusWidget(); focus && isTextEntry(focus)) focus->clearFocus();
    active_->suspend();
    active_ = &model;
    model.resume();
    watchActive();
    assignActive(active_);
    remember();
    emit activeChanged();
    emit changed();
}

bool Workspace::close(EditorModel& model) {
    // The last tab stays and only its project is closed, because active_ needs a model to point
    // at.
    if (tabs_.size() == 1) {
        if (isMagicWorking()) return false;
        const bool closed = model.history().closeProject();
        assignActive(active_);
        emit changed();
        return closed;
    }
    if (indexOf(&model) < 0 || (isMagicWorking() && &model == active_)) return false;
    if (model.history().needsRestore()) {
        // The question below must see what the sleeping tab holds.
        model.history().setNeedsRestore(false);
        model.history().restoreLastSession();
    }
    // A tab with unsaved work is brought to the front first, so that the user sees which project
    // the question is about.
    if (model.history().isDirty()) select(model);
    if (!model.history().confirmDiscard(false)) return false;
    // The index is looked up only now, since the tabs may have changed while the question was open
    // and an older index could erase the wrong one.
    const int index = indexOf(&model);
    if (index < 0) return false;
    model.suspend();
    model.history().forgetSlot();
    // The model may be the sender of what called us: let it go on the next turn.
    auto gone = std::move(tabs_[static_cast<std::size_t>(index)]);
    tabs_.erase(tabs_.begin() + index);
    gone.release()->deleteLater();
    if (&model == active_) {
        // Closing index 0 of three shows the tab that followed it; closing index 2 gives min(2, 1)
        // = 1, the tab before it.
        active_ = tabs_[static_cast<std::size_t>(std::min(index, static_cast<int>(tabs_.size()) - 1))].get();
        active_->resume();
        watchActive();
        assignActive(active_);
        emit activeChanged();
    }
    remember();
    emit tabsChanged();
    emit changed();
    return true;
}

void Workspace::closeOthers(EditorModel& keep) {
    // tabs() returns its own list of pointers, so close() can erase from tabs_ during the loop. A
    // tab whose close is refused stays, and the loop goes on.
    for (EditorModel* m : tabs())
        if (m != &keep) close(*m);
}

void Workspace::closeActive() {
    QWidget* key = QApplication::activeWindow();
    // A window whose object name does not begin with "main" takes the command itself. A sheet or
    // modal window is left alone, and no tab is closed behind it.
    if (key && !key->objectName().startsWith("main")) {
        if (key->windowType() == Qt::Sheet || key->isModal()) return;
        key->close();
        return;
    }
    close(*active_);
}

void Workspace::step(int offset) {
    const int n = static_cast<int>(tabs_.size());
    const int i = activeIndex();
    if (n < 2 || i < 0) return;
    // A remainder keeps its sign in C++, so n is added before the second modulo: from tab 0 of
    // three, a step of -1 gives (-1 + 3) % 3 = 2.
    select(*tabs_[static_cast<std::size_t>(((i + offset) % n + n) % n)]);
}

QString Workspace::pathOf(const EditorModel& model) const {
    // A tab that has not been restored yet knows its project only through the saved session;
    // without this, open() would miss it and open the file a second time.
    if (model.history().needsRestore()) {
        const auto session = model.history().lastSession();
        if (session && *session != "untitled") return canonicalPath(QString::fromStdString(*session));
    }
    return model.history().fileURL() ? canonicalPath(*model.history().fileURL()) : QString();
}

void Workspace::open(const QString& path) {
    const QString wanted = canonicalPath(path);
    // The open tabs are searched before the file's existence is tested, so a project that is
    // already open is shown even if its file is gone from disk.
    for (const auto& t : tabs_) {
        if (pathOf(*t) == wanted) {
            select(*t);
            return;
        }
    }
    if (!QFileInfo::exists(wanted)) {
        active_->library().setImportError(QString::fromUtf8("“") + QFileInfo(path).fileName() +
                                QString::fromUtf8("” can't be found. It may have been moved or deleted."));
        return;
    }
    // A tab change waits while Magic works (an agent's edit playing as the
    // app starts, say); the file opens once it is done, never dropped.
    if (isMagicWorking()) {
        QPointer<Workspace> weak(this);
        // The retry starts again at the top of open(), so a file that vanished or got its own tab
        // in the meantime is handled accordingly.
        scheduler().post(0.1, [weak, path] {
            if (weak) weak->open(path);
        });
        return;
    }
    // A blank tab is reused. newTab() also selects what it makes, so active_ below is the new tab;
    // that holds only because Magic was ruled out above.
    if (!active_->history().isBlank()) newTab();
    active_->history().open(path);
}

void Workspace::openFromOutside(const QStringList& paths, bool atLaunch) {
    QPointer<Workspace> weak(this);
    scheduler().post(0, [weak, paths, atLaunch] {
        if (weak) weak->waitThenRoute(paths, atLaunch, 0);
    });
}

void Workspace::waitThenRoute(const QStringList& paths, bool atLaunch, int checks) {
    // Waits (20 ms at a time, 3 s at most) for the shown tab to reopen its last
    // project, so the files land after it rather than being replaced by it.
    if (checks < 150 && active_->history().needsRestore()) {
        QPointer<Workspace> weak(this);
        scheduler().post(0.02, [weak, paths, atLaunch, checks] {
            if (weak) weak->waitThenRoute(paths, atLaunch, checks + 1);
        });
        return;
    }
    routeOutsideFiles(paths, atLaunch);
}

Scheduler& Workspace::scheduler() const {
    return environment_.scheduler ? *environment_.scheduler : Scheduler::main();
}

void Workspace::routeOutsideFiles(const QStringList& paths, bool atLaunch) {
    QStringList others;
    // Projects are opened as they are met and the remaining files gathered for a single import,
    // which goes to the tab that the projects left active.
    for (const QString& p : paths) {
        if (DocumentHistory::projectExtensions().contains(QFileInfo(p).suffix().toLower()))
            open(p);
        else
            others << p;
    }
    if (!others.isEmpty()) {
        // At launch the files get a tab of their own if the shown one already holds something;
        // later they join the active tab.
        if (atLaunch && !active_->history().isBlank()) newTab();
        active_->library().importFiles(others, true);
    }
    (environment_.shell ? *environment_.shell : EditorShell::plain()).activateApplication();
}

bool Workspace::confirmQuit() {
    // The order is fixed here with the shown tab first, so select() can change active_ inside the
    // loop without a tab being asked twice or missed.
    std::vector<EditorModel*> order{active_};
    for (const auto& t : tabs_)
        if (t.get() != active_) order.push_back(t.get());
    for (EditorModel* m : order) {
        if (!DocumentHistory::autosaves(m->defaults()) && m->history().isDirty()) select(*m);
        // The first refusal makes the whole answer false, and the tabs after it are not asked.
        if (!m->history().confirmDiscard(true)) return false;
    }
    return true;
}

void Workspace::autosaveAll() {
    for (const auto& t : tabs_) t->history().autosaveNow();
}

void Workspace::remember() {
    if (!persists_) return;
    // The array follows the tabs' order, which is the order in which the constructor makes them
    // again.
    Defaults::Json names = Defaults::Json::array();
    for (const auto& t : tabs_) names.push_back(t->slot().toStdString());
    defaults_.set("tabSlots", names);
    defaults_.set("activeTab", active_->slot().toStdString());
}

void Workspace::watchActive() {
    // The earlier connection has to go first, or the tab left behind would keep emitting changed()
    // through this workspace.
    QObject::disconnect(activeWatch_);
    activeWatch_ = connect(active_, &EditorModel::aboutToChange, this, &Workspace::changed);
}

void Workspace::assignActive(EditorModel* model) {
    if (onActiveAssigned) onActiveAssigned(model);
}

}  // namespace qf
