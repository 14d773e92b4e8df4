#pragma once

// A tab's editor model on a manual clock, with scripted dialogs, a recording
// shell and engine, and its settings, recovery files and project files in a
// fresh temporary folder.

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/presenter.h"
#include "editor/scheduler.h"
#include "editor/shell.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "playback/playback_engine.h"
#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"
#include "platform/core/serial_queue.h"
#include "speech/transcripts.h"
#include "support/temp_dir.h"

namespace qf {

struct EditorModelTestAccess {
    // A plain assignment of the project, as an import into the library makes.
    static void assign(EditorModel& m, Project p) { m.history().assignProject(std::move(p)); }
    static SerialQueue& autosaveQueue(EditorModel& m) { return *m.history().autosaveQueue_; }
    static void setViewerOnly(EditorModel& m, bool on) { m.state().setViewerOnly(on); }
    // What earlier syncs and imports of the library left behind.
    static std::set<Uuid>& droppedFromDisk(EditorModel& m) { return m.library().droppedFromDisk_; }
    static std::set<Uuid>& importingFolders(EditorModel& m) { return m.library().importingFolders_; }
};

}  // namespace qf

namespace qf::test {

class ScriptedPresenter final : public Presenter {
public:
    std::deque<std::optional<QString>> savePaths;  // answers of the save panel, in order
    std::deque<int> alertAnswers;                  // answers of alerts, in order
    std::vector<QString> savePanelNames;
    std::vector<AlertRequest> alerts;

    std::optional<QString> savePanel(const QString& suggestedName, const QStringList&) override {
        savePanelNames.push_back(suggestedName);
        if (savePaths.empty()) return std::nullopt;
        // Moved out and built anew: GCC's -O2 flow analysis otherwise warns
        // that the copied optional QString may be read uninitialized.
        std::optional<QString> p;
        if (savePaths.front()) p = *savePaths.front();
        savePaths.pop_front();
        return p;
    }
    std::optional<QString> openPanel(const QStringList&) override { return std::nullopt; }
    QStringList importPanel(const std::vector<std::string>&) override { return {}; }
    // Answers of the locate panels, in order (none: cancelled), and their messages.
    std::deque<std::optional<QString>> locatePaths;
    std::vector<QString> locateMessages;
    std::optional<QString> locatePanel(const QString& message, const QString&) override {
        locateMessages.push_back(message);
        return next(locatePaths);
    }
    std::optional<QString> folderPanel(const QString& message) override {
        locateMessages.push_back(message);
        return next(locatePaths);
    }
    static std::optional<QString> next(std::deque<std::optional<QString>>& answers) {
        if (answers.empty()) return std::nullopt;
        std::optional<QString> p;
        if (answers.front()) p = *answers.front();
        answers.pop_front();
        return p;
    }
    int runAlert(const AlertRequest& alert) override {
        alerts.push_back(alert);
        EXPECT_FALSE(alertAnswers.empty()) << "unexpected alert: " << alert.message.toStdString();
        if (alertAnswers.empty()) return kFirstButton + alert.cancelButton;
        int a = alertAnswers.front();
        alertAnswers.pop_front();
        return a;
    }
};

class RecordingShell final : public EditorShell {
public:
    QStringList opened;
    int activations = 0;
    bool launching = false;
    bool mainWindow = false;
    bool viewerWindow = false;
    QStringList recent;

    void openDocument(const QString& path) override { opened << path; }
    void activateApplication() override { ++activations; }
    bool isLaunching() const override { return launching; }
    bool hasVisibleMainWindow() const override { return mainWindow; }
    bool hasViewerWindow() const override { return viewerWindow; }
    QStringList recentDocuments() const override { return recent; }
    void noteRecentDocument(const QString& path) override {
        recent.removeAll(path);
        recent.prepend(path);
    }
};

// A stand-in engine with the least behaviour (times held to the duration,
// no players, no sound), counting what the model asks of it, so the
// model's rules are tested without media or clocks.
class RecordingEngine final : public PlaybackEngine {
public:
    int rebuilds = 0;
    std::vector<std::pair<double, bool>> seeks;  // (time, fast)
    std::vector<std::optional<double>> plays;
    int pauses = 0;
    int unloads = 0;
    bool scrubFrames = false;  // what showScrubFrame answers

    void rebuild(const Project& p, const CompositionInputs&, double at, bool) override {
        ++rebuilds;
        setDuration(p.duration());
        hasItem_ = duration() > 0;
        currentTime_ = std::clamp(at, 0.0, std::max(duration(), 0.0));
        setShownTime(currentTime_);
        if (!hasItem_) rate_ = 0;
    }
    void seek(double to, bool fast) override {
        seeks.emplace_back(to, fast);
        currentTime_ = std::clamp(to, 0.0, std::max(duration(), 0.0));
        setShownTime(currentTime_);
        if (releasesScrubOnSeek()) setReleaseScrubOnSeek(false);
    }
    void play(std::optional<double> from) override {
        plays.push_back(from);
        if (!hasItem_) return;
        if (from) currentTime_ = std::clamp(*from, 0.0, duration());
        rate_ = 1;
    }
    void pause() override {
        ++pauses;
        rate_ = 0;
    }
    void setPausedTime(double time) override {
        if (rate_ != 0 || isSeeking()) return;
        currentTime_ = std::clamp(time, 0.0, std::max(duration(), 0.0));
    }
    void unload() override {
        ++unloads;
        hasItem_ = false;
        rate_ = 0;
        setIsSeeking(false);
        setReleaseScrubOnSeek(false);
        setAfterSeek(AfterSeek::none);
        setAwaitingAudioStart(false);
        loop_.reset();
    }
    void serviceLoop() override {}
    void scheduleAudioPrime(double, double) override {}
    bool showScrubFrame(double, ScrubCache&) override { return scrubFrames; }
    void setLoopSpan(std::optional<Span> span) override { loop_ = span; }
    std::optional<Span> loopSpan() const override { return loop_; }
    double currentTime() const override { return currentTime_; }
    bool hasCurrentItem() const override { return hasItem_; }
    double rate() const override { return rate_; }
    void setCurrentTime(double t) { currentTime_ = t; }
    using PlaybackEngine::setShownTime;
    // Playback reaching the end, as the engine reports it.
    void reachEnd() { reportEnded(); }

private:
    double currentTime_ = 0;
    bool hasItem_ = false;
    double rate_ = 0;
    std::optional<Span> loop_;
};

class EditorFixture : public ::testing::Test {
protected:
    EditorFixture() {
        setAppDataDirForTesting(temp.file("data"));
        setAppConfigDirForTesting(temp.file("config"));
        defaults = std::make_unique<Defaults>(temp.file("config/defaults.json"));
    }
    ~EditorFixture() override {
        models.clear();
        setAppDataDirForTesting({});
        setAppConfigDirForTesting({});
    }

    // A model for `slot`, after its launch task ran (an active tab restores
    // its last session; a background one waits for its first wake).
    EditorModel& makeModel(const QString& slot = "", bool background = false, QStringList arguments = {"test"}) {
        EditorEnvironment env = environment(&transcripts);
        env.arguments = std::move(arguments);
        models.push_back(std::make_unique<EditorModel>(slot, background, env));
        engines.push_back(lastEngine);
        clock.runDue();  // the launch task
        return *models.back();
    }
    // The fixture's clock, dialogs, shell and settings, and a recording engine
    // that becomes `lastEngine` when made.
    EditorEnvironment environment(Transcripts* withTranscripts) {
        EditorEnvironment env;
        env.scheduler = &clock;
        env.presenter = &presenter;
        env.shell = &shell;
        env.defaults = defaults.get();
        env.transcripts = withTranscripts;
        env.arguments = {"test"};
        // The base video is ready at once; the launch task goes straight on.
        env.loadBaseVideo = [](std::function<void(bool)> done) { done(true); };
        RecordingEngine** slotEngine = &lastEngine;
        env.makeEngine = [slotEngine] {
            auto e = std::make_unique<RecordingEngine>();
            *slotEngine = e.get();
            return std::unique_ptr<PlaybackEngine>(std::move(e));
        };
        return env;
    }
    RecordingEngine& engineOf(std::size_t i = 0) { return *engines.at(i); }

    // Lets the background autosave writes finish and report back.
    void settle(EditorModel& m) {
        m.history().finishAutosaveWrites();
        clock.runDue();
    }

    // A remembered per-tab value ("lastSession", "recoveryFor").
    std::optional<std::string> keyOf(const char* name, const QString& slot) const {
        const std::string key = slot.isEmpty() ? std::string(name) : std::string(name) + "." + slot.toStdString();
        auto v = defaults->value(key);
        if (!v || !v->is_string()) return std::nullopt;
        return v->get<std::string>();
    }
    std::optional<std::string> lastSessionOf(const QString& slot) const { return keyOf("lastSession", slot); }
    std::optional<std::string> recoveryForOf(const QString& slot) const { return keyOf("recoveryFor", slot); }

    // A project holding `n` video clips of 2 s back to back on V1.
    static Project projectWithClips(int n, double length = 2) {
        Project p;
        for (int i = 0; i < n; ++i)
            p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .start = i * length,
                                   .duration = length});
        return p;
    }
    static Clip videoClip(const Project& p, double start, double length, std::size_t track = 0) {
        return Clip{.trackID = p.videoTracks[track].id, .kind = ClipKind::video, .start = start, .duration = length};
    }
    static MediaAsset asset(const std::string& path) {
        return MediaAsset{.path = path, .name = "clip", .kind = MediaKind::video, .duration = 10, .width = 1920,
                          .height = 1080, .fps = 30, .hasAudio = true};
    }
    // Adds a 2 s clip at the end of V1 as one edit step.
    static void addClip(EditorModel& m, double length = 2) {
        m.mutate([length](Project& p) { p.clips.push_back(videoClip(p, p.duration(), length)); });
    }

    TempDir temp;
    ManualScheduler clock;
    ScriptedPresenter presenter;
    RecordingShell shell;
    Transcripts transcripts;
    std::unique_ptr<Defaults> defaults;
    RecordingEngine* lastEngine = nullptr;
    std::vector<RecordingEngine*> engines;
    std::vector<std::unique_ptr<EditorModel>> models;
};

}  // namespace qf::test
