/*
 * Holds the Magic state the interface shows and announces each change to it. The setters other
 * than the tab's go through one compare-then-store helper, so `changed` fires after the new value
 * is in place and only when it differs. The tab is also written to the defaults and read back on
 * first use. Starting and stopping are handed to callbacks that a runner installs.
 */
#include "magic/magic_agent.h"

#include "platform/core/defaults.h"

namespace qf {

namespace {
// Returns whether the field changed, so a caller can emit only then.
template <typename T>
bool assign(T& field, T value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}
}  // namespace

QString MagicAgent::name(Kind kind) { return kind == Kind::claude ? QStringLiteral("Claude") : QStringLiteral("ChatGPT"); }

QString MagicAgent::name(Tab tab) {
    switch (tab) {
    case Tab::claude:
        return QStringLiteral("Claude");
    case Tab::chatgpt:
        return QStringLiteral("ChatGPT");
    case Tab::local:
        return QStringLiteral("Local");
    }
    return {};
}

std::optional<MagicAgent::Kind> MagicAgent::kind(Tab tab) {
    if (tab == Tab::claude) return Kind::claude;
    if (tab == Tab::chatgpt) return Kind::chatgpt;
    return std::nullopt;
}

std::optional<MagicAgent::Tab> MagicAgent::tabFrom(const QString& raw) {
    if (raw == QLatin1String("claude")) return Tab::claude;
    if (raw == QLatin1String("chatgpt")) return Tab::chatgpt;
    if (raw == QLatin1String("local")) return Tab::local;
    return std::nullopt;
}

QString MagicAgent::raw(Tab tab) {
    switch (tab) {
    case Tab::claude:
        return QStringLiteral("claude");
    case Tab::chatgpt:
        return QStringLiteral("chatgpt");
    case Tab::local:
        return QStringLiteral("local");
    }
    return {};
}

MagicAgent::Tab MagicAgent::tab() const {
    // Text that names no tab gives Claude. The result is cached, so later calls don't read the
    // defaults.
    if (!tab_) tab_ = tabFrom(QString::fromStdString(Defaults::shared().stringValue("magicTab"))).value_or(Tab::claude);
    return *tab_;
}

void MagicAgent::setTab(Tab tab) {
    // Written before the comparison, so the choice is stored even when the tab stays the same.
    Defaults::shared().set("magicTab", raw(tab).toStdString());
    // An unset `tab_` equals no tab, so a first call here emits.
    if (tab_ == tab) return;
    tab_ = tab;
    emit changed();
}

void MagicAgent::setPrompt(const QString& prompt) {
    if (assign(prompt_, prompt)) emit changed();
}

MagicAgent& MagicAgent::shared() {
    static MagicAgent* agent = new MagicAgent;  // lives as long as the process
    return *agent;
}


void MagicAgent::setRunning(bool running) {
    if (assign(running_, running)) emit changed();
}
void MagicAgent::setAgent(std::optional<Kind> agent) {
    if (assign(agent_, agent)) emit changed();
}
void MagicAgent::setStatus(std::optional<QString> status) {
    if (assign(status_, std::move(status))) emit changed();
}
// Notes compare by id alone: a note with the current one's id counts as unchanged and is not
// stored.
void MagicAgent::setNote(std::optional<Note> note) {
    if (assign(note_, std::move(note))) emit changed();
}
void MagicAgent::setAsking(bool asking) {
    if (assign(asking_, asking)) emit changed();
}
void MagicAgent::setReady(std::optional<QString> ready) {
    if (assign(ready_, std::move(ready))) emit changed();
}

void MagicAgent::start(const QString& request, Kind kind, EditorModel& model, const MagicPointers* pointers) {
    if (onStart) onStart(request, kind, model, pointers);
}

void MagicAgent::stop() {
    // Comes before the `running_` test, so a ready cut is withdrawn even when nothing runs.
    setReady(std::nullopt);
    if (onStop) onStop();
    // `onStop` may already have ended the run through setRunning; the status is then left as it
    // stands.
    if (!running_) return;
    setStatus(std::nullopt);
    setRunning(false);
}

}  // namespace qf
