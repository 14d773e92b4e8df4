#include "app/workspace.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "editor/editor_model.h"
#include "platform/core/uuid.h"

namespace qf {

namespace {

Workspace*& sharedSlot() {
    static Workspace* workspace = nullptr;
    return workspace;
}

QString newSlotName() { return QString::fromStdString(Uuid::random().toString()).left(8); }

}  // namespace

Workspace::Workspace(EditorEnvironment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {
    // The first tab keeps the unnamed slot, so it reopens what the app showed last.
    tabs_.push_back(std::make_unique<EditorModel>(QString(), false, environment_));
    active_ = tabs_.front().get();
    watchActive();
}

Workspace::~Workspace() {
    QObject::disconnect(activeWatch_);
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

int Workspace::activeIndex() const {
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].get() == active_) return static_cast<int>(i);
    return -1;
}

EditorModel& Workspace::newTab() {
    const int at = activeIndex() < 0 ? static_cast<int>(tabs_.size()) : activeIndex() + 1;
    auto model = std::make_unique<EditorModel>(newSlotName(), true, environment_);
    EditorModel& made = *model;
    tabs_.insert(tabs_.begin() + at, std::move(model));
    emit tabsChanged();
    select(made);
    return made;
}

void Workspace::select(EditorModel& model) {
    if (&model != active_) {
        active_->suspend();
        active_ = &model;
        model.resume();
        watchActive();
        emit activeChanged();
    }
    assignActive(active_);
    emit changed();
}

bool Workspace::close(EditorModel& model) {
    if (tabs_.size() == 1) {
        const bool closed = model.closeProject();
        assignActive(active_);
        emit changed();
        return closed;
    }
    if (!model.confirmDiscard(false)) return false;
    const int index = [&] {
        for (std::size_t i = 0; i < tabs_.size(); ++i)
            if (tabs_[i].get() == &model) return static_cast<int>(i);
        return -1;
    }();
    if (index < 0) return false;
    if (&model == active_) {
        const int next = index + 1 < static_cast<int>(tabs_.size()) ? index + 1 : index - 1;
        select(*tabs_[static_cast<std::size_t>(next)]);
    }
    model.forgetSlot();
    // The model may be the sender of what called us: let it go on the next turn.
    auto gone = std::move(tabs_[static_cast<std::size_t>(index)]);
    tabs_.erase(tabs_.begin() + index);
    gone.release()->deleteLater();
    emit tabsChanged();
    emit changed();
    return true;
}

void Workspace::closeActive() {
    QWidget* key = QApplication::activeWindow();
    if (key && !key->objectName().startsWith("main")) {
        if (key->windowType() == Qt::Sheet || key->isModal()) return;
        key->close();
        return;
    }
    close(*active_);
}

void Workspace::step(int offset) {
    const int n = static_cast<int>(tabs_.size());
    if (n < 2) return;
    const int i = ((activeIndex() + offset) % n + n) % n;
    select(*tabs_[static_cast<std::size_t>(i)]);
}

void Workspace::open(const QString& path) {
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (const auto& t : tabs_) {
        if (t->fileURL() && QFileInfo(*t->fileURL()).absoluteFilePath() == wanted) {
            select(*t);
            return;
        }
    }
    if (active_->isBlank()) {
        active_->open(path);
        return;
    }
    newTab().open(path);
}

void Workspace::openFromOutside(const QStringList& paths, bool atLaunch) {
    (void)atLaunch;  // an opened file wins over the restored session either way
    QPointer<Workspace> weak(this);
    QTimer::singleShot(0, this, [weak, paths] {
        if (weak) weak->active().handleOpen(paths);
    });
}

bool Workspace::confirmQuit() {
    std::vector<EditorModel*> order{active_};
    for (const auto& t : tabs_)
        if (t.get() != active_) order.push_back(t.get());
    for (EditorModel* m : order) {
        if (!EditorModel::autosaves(m->defaults()) && m->isDirty()) select(*m);
        if (!m->confirmDiscard(true)) return false;
    }
    return true;
}

void Workspace::autosaveAll() {
    for (const auto& t : tabs_) t->autosaveNow();
}

void Workspace::watchActive() {
    QObject::disconnect(activeWatch_);
    activeWatch_ = connect(active_, &EditorModel::aboutToChange, this, &Workspace::changed);
}

void Workspace::assignActive(EditorModel* model) {
    if (onActiveAssigned) onActiveAssigned(model);
}

}  // namespace qf
