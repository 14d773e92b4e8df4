#include "magic/magic_agent.h"

namespace qf {

QString MagicAgent::name(Kind kind) { return kind == Kind::claude ? QStringLiteral("Claude") : QStringLiteral("ChatGPT"); }

MagicAgent& MagicAgent::shared() {
    static MagicAgent* agent = new MagicAgent;  // lives as long as the process
    return *agent;
}

namespace {
template <typename T>
bool assign(T& field, T value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}
}  // namespace

void MagicAgent::setRunning(bool running) {
    if (assign(running_, running)) emit changed();
}
void MagicAgent::setAgent(std::optional<Kind> agent) {
    if (assign(agent_, agent)) emit changed();
}
void MagicAgent::setStatus(std::optional<QString> status) {
    if (assign(status_, std::move(status))) emit changed();
}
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
    setReady(std::nullopt);
    if (onStop) onStop();
    if (!running_) return;
    setStatus(std::nullopt);
    setRunning(false);
}

}  // namespace qf
