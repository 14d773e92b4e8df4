#pragma once

// What the interface reads of the Magic agent runtime: whether an outside
// agent runs, who it is, its progress line, the note of the last run, and the
// two flags the Magic popover keeps here (the request form is wanted; a quick
// cut is ready). The runner that starts the agent programs fills these in.
// Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "platform/core/uuid.h"

namespace qf {

class EditorModel;
struct Project;
struct MagicPointers;

class MagicAgent : public QObject {
    Q_OBJECT
public:
    enum class Kind { claude, chatgpt };
    // "Claude" or "ChatGPT", as every status line and note names the agent.
    static QString name(Kind kind);

    // The result note of a run, shown until dismissed.
    struct Note {
        Uuid id = Uuid::random();
        std::optional<Kind> agent{};
        QString text{};
        bool changed = false;
        QString detail{};
        // The undo step the run committed, so the note's Undo takes back
        // exactly that step: the number of undo steps right after the commit
        // and the newest snapshot then. Unset when the run committed nothing.
        std::optional<std::size_t> stepDepth{};
        std::shared_ptr<const Project> stepBefore{};
        friend bool operator==(const Note& a, const Note& b) { return a.id == b.id; }
    };

    static MagicAgent& shared();

    // The Magic popover's tabs: the two agents and the on-device run.
    enum class Tab { claude, chatgpt, local };
    static QString name(Tab tab);
    static std::optional<Kind> kind(Tab tab);
    // Raw values are matched exactly: "Local" is no tab.
    static std::optional<Tab> tabFrom(const QString& raw);
    static QString raw(Tab tab);
    // Read from the defaults ("magicTab") when first asked, stored on every change.
    Tab tab() const;
    void setTab(Tab tab);
    // The popover's typed text, kept here; the runner never reads it.
    const QString& prompt() const { return prompt_; }
    void setPrompt(const QString& prompt);

    bool running() const { return running_; }
    void setRunning(bool running);
    const std::optional<Kind>& agent() const { return agent_; }
    void setAgent(std::optional<Kind> agent);
    // The agent's name followed by what it does (" is starting", " is thinking").
    const std::optional<QString>& status() const { return status_; }
    void setStatus(std::optional<QString> status);
    const std::optional<Note>& note() const { return note_; }
    void setNote(std::optional<Note> note);
    bool asking() const { return asking_; }
    void setAsking(bool asking);
    const std::optional<QString>& ready() const { return ready_; }
    void setReady(std::optional<QString> ready);

    // The prompt an outside agent reads on its standard input: its role, the
    // request (or a default one), where the user was pointing, the state of
    // the timeline and the working rules. Pure; reads only its arguments.
    static QString brief(const QString& request, const Project& project, const MagicPointers* pointers);
    // What "here", "this clip", "@selected" and the times of the request stand
    // for in the project. Nothing when the project has no clips and the
    // request no mention.
    static std::optional<QString> pointing(const MagicPointers& pointers, const QString& request,
                                           const Project& project);

    // Runs an outside agent on a draft of the model's project for the typed
    // request; `pointers` null means they are read when the run starts.
    // Returns at once. The runner, which lives above the show it plays into,
    // installs itself through `onStart`; without one nothing happens.
    void start(const QString& request, Kind kind, EditorModel& model, const MagicPointers* pointers = nullptr);
    std::function<void(const QString&, Kind, EditorModel&, const MagicPointers*)> onStart;

    // Stops the current run. The runner hooks its process in through
    // `onStop` (a running agent program still ends through its exit); the
    // published flags of a stopped run are cleared here at once.
    void stop();
    std::function<void()> onStop;

signals:
    // Any published value.
    void changed();

private:
    bool running_ = false;
    std::optional<Kind> agent_;
    std::optional<QString> status_;
    std::optional<Note> note_;
    bool asking_ = false;
    std::optional<QString> ready_;
    mutable std::optional<Tab> tab_;
    QString prompt_;
};

}  // namespace qf
