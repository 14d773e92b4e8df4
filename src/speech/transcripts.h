#pragma once

// The process-wide transcript store: what was said in each media file, made
// on the device in the background and cached on disk. Main thread only.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

namespace qf {

// The words heard in one media file, in file time.
struct Transcript {
    struct Word {
        double start = 0;
        double end = 0;
        std::string text;
        friend bool operator==(const Word&, const Word&) = default;
    };
    std::vector<Word> words;
    friend bool operator==(const Transcript&, const Transcript&) = default;
};

class Transcripts : public QObject {
    Q_OBJECT
public:
    enum class State { waiting, working, ready, failed, unsupported };

    static Transcripts& shared();

    // Transcript key (the media file's path) → state.
    const std::map<std::string, State>& states() const { return states_; }
    // Queues the file for transcription (at the front when `soon`) unless a
    // transcript exists. Without a recogniser on this system it does nothing.
    virtual void make(const std::string& path, bool soon);
    // The file's state, or none when the store knows nothing of it.
    std::optional<State> state(const std::string& path) const;
    // The transcript of the file: the one in memory first, else the cached one.
    virtual std::optional<Transcript> load(const std::string& path);

signals:
    // The states map changed; delivered on the main thread.
    void statesChanged();

protected:
    void setState(const std::string& path, State s);

    std::map<std::string, State> states_;
    std::map<std::string, Transcript> loaded_;
};

}  // namespace qf
