#include "speech/transcripts.h"

namespace qf {

Transcripts& Transcripts::shared() {
    static Transcripts* store = new Transcripts;  // lives as long as the process
    return *store;
}

void Transcripts::make(const std::string&, bool) {}

std::optional<Transcripts::State> Transcripts::state(const std::string& path) const {
    auto it = states_.find(path);
    if (it == states_.end()) return std::nullopt;
    return it->second;
}

std::optional<Transcript> Transcripts::load(const std::string& path) {
    auto it = loaded_.find(path);
    if (it == loaded_.end()) return std::nullopt;
    return it->second;
}

void Transcripts::setState(const std::string& path, State s) {
    states_[path] = s;
    emit statesChanged();
}

}  // namespace qf
