#pragma once

// What the program tries, in a fixed order, before its windows exist: the
// agents' standard-input bridge, the carry-over of the predecessor's settings,
// the developer modes and the format check, and the update notifier. Each mode
// looks at the arguments and returns at once when its flag is absent.

#include <functional>

#include <QString>
#include <QStringList>

namespace qf {

class LaunchMode {
public:
    virtual ~LaunchMode() = default;
    // Starts the mode when the arguments ask for it; true when it did.
    virtual bool runIfRequested(const QStringList& arguments) = 0;
};

// The standard-input bridge for agents ("--mcp"). When it runs it relays
// standard input and ends the process; here it only says whether it took over.
class McpBridgeMode final : public LaunchMode {
public:
    bool runIfRequested(const QStringList& arguments) override;
};

// The developer modes live in a library above the shell, which installs its
// dispatchers here; the two modes below hand over to them and answer "not
// mine" while nothing is installed.
struct DeveloperModeHooks {
    std::function<bool(const QStringList& arguments)> selfTest;
    std::function<bool(const QStringList& arguments)> formatCheck;
    // Ends the process of a running mode at once with `status`, leaving
    // nothing of the mode behind; the program's own quit would end the
    // mode's waits one after another as failures.
    std::function<void(int status)> stop;
};
DeveloperModeHooks& developerModeHooks();

// The self-test and benchmark dispatcher ("--selftest", "--bench",
// "--bench-files", "--reverse-bench", "--enhance-check").
class SelfTestMode final : public LaunchMode {
public:
    bool runIfRequested(const QStringList& arguments) override;
};

// The media format check ("--format-check").
class FormatCheckMode final : public LaunchMode {
public:
    bool runIfRequested(const QStringList& arguments) override;
};

class UpdateNotifier;

// Starts the update check (the shared one unless another is given): never in
// developer, agent or scenario runs (any argument beginning with "--").
class UpdateNotifierMode final : public LaunchMode {
public:
    explicit UpdateNotifierMode(UpdateNotifier* notifier = nullptr) : notifier_(notifier) {}
    bool runIfRequested(const QStringList& arguments) override;

private:
    UpdateNotifier* notifier_;
};

struct LaunchModes {
    LaunchMode* bridge = nullptr;
    std::function<void()> carryOver;
    LaunchMode* selfTest = nullptr;
    LaunchMode* formatCheck = nullptr;
    LaunchMode* updates = nullptr;
};

// Runs the modes in their order. False when the bridge took the process, so
// nothing else may start; true when the windows should be built. Only one
// developer mode runs in a process: once the self-test dispatcher started
// one, the format check is not tried. `developerModeStarted` tells whether
// one did.
bool runLaunchModes(const LaunchModes& modes, const QStringList& arguments, bool* developerModeStarted = nullptr);

// The folders the program and its predecessor keep their things in.
struct CarryOverPlaces {
    QString configBase;  // $XDG_CONFIG_HOME (the settings folders live below it)
    QString dataBase;    // $XDG_DATA_HOME (the support folders live below it)

    static CarryOverPlaces standard();
};

// Takes over the predecessor's settings when this program has none of its
// own, and its support folder when this program has none yet (renaming its
// untitled recovery file). Keeps no record: once both places are ours it
// does nothing. Never fails visibly.
void carryOverFromPredecessor(const CarryOverPlaces& places);

}  // namespace qf
