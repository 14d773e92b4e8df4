#pragma once

// Everything an editor model is given rather than makes up itself: its clock
// and timers, the dialogs, the application shell, the settings store, the
// process flags, the launch task and the factories of its services. The app
// runs on the standard environment; tests build their own with fakes.

#include <functional>
#include <memory>

#include <QStringList>

namespace qf {

class AnalysisWarmer;
class AudioScrubber;
class Defaults;
class EditorModel;
class EditorShell;
class ExportQueue;
class MediaStore;
class MeterState;
class PlaybackEngine;
class Presenter;
class SceneTagStore;
class Scheduler;
class SourcePreviewState;
class Transcripts;

struct EditorEnvironment {
    Scheduler* scheduler = nullptr;      // none: Scheduler::main()
    Presenter* presenter = nullptr;      // none: answers every question with "no"
    EditorShell* shell = nullptr;        // none: EditorShell::plain()
    Defaults* defaults = nullptr;        // none: Defaults::shared()
    Transcripts* transcripts = nullptr;  // none: Transcripts::shared()
    // The background analyses that opened media is queued for (scene
    // keywords; clip and music analysis). None: media is not queued. The app
    // gives the process-wide ones.
    SceneTagStore* sceneTags = nullptr;
    AnalysisWarmer* analysisWarmer = nullptr;
    // The process arguments; "--selftest" and "--open" change what a model
    // remembers and restores.
    QStringList arguments;
    // Runs once after construction, on the main loop (none: the standard
    // launch task, which restores the active tab's last session).
    std::function<void(EditorModel&)> launchTask;
    // The developer chain a start with "--open <project>" runs once that
    // project is open, given the model and the process arguments. Set at
    // start-up by the program; none: the project opens and nothing more runs.
    std::function<void(EditorModel&, const QStringList&)> scenarioChain;
    // Taken by the first model whose launch task opens "--open <project>":
    // one start opens that project and runs the chain once, and a tab made
    // later starts as any other. Copies of an environment share it.
    std::shared_ptr<bool> openRoadTaken = std::make_shared<bool>(false);
    // The standard launch task's wait for the built-in base video: prepares
    // it and calls `done` on the main thread with whether it loaded. None:
    // the process's one load, on a worker.
    std::function<void(std::function<void(bool loaded)> done)> loadBaseVideo;

    // Service factories; an empty one makes the standard service.
    std::function<std::unique_ptr<MediaStore>()> makeMediaStore;
    std::function<std::unique_ptr<PlaybackEngine>()> makeEngine;
    std::function<std::unique_ptr<AudioScrubber>()> makeScrubber;
    std::function<std::unique_ptr<MeterState>()> makeMeters;
    std::function<std::unique_ptr<SourcePreviewState>()> makeSourcePreview;
    std::function<std::unique_ptr<ExportQueue>()> makeExports;

    // The process-wide environment the app fills in at start-up (presenter,
    // shell); its arguments come from the application when left empty.
    static EditorEnvironment& standard();
};

}  // namespace qf
