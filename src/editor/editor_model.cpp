#include "editor/editor_model.h"

#include <mutex>

#include <QCoreApplication>
#include <QPointer>

#include "analysis/analysis_warmer.h"
#include "analysis/audio_enhancer.h"
#include "analysis/scene_tag_store.h"
#include "editor/command_services.h"
#include "editor/document_history.h"
#include "editor/editor_internal.h"
#include "editor/editor_state.h"
#include "editor/launch_task.h"
#include "editor/library_upkeep.h"
#include "editor/presenter.h"
#include "editor/shell.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "editor/write_guard.h"
#include "export/export_queue.h"
#include "media/media_store.h"
#include "media/source_preview_state.h"
#include "playback/audio_scrubber.h"
#include "playback/playback_engine.h"
#include "platform/core/defaults.h"
#include "speech/transcripts.h"

namespace qf {

namespace {

HeadlessPresenter& headlessPresenter() {
    static HeadlessPresenter presenter;
    return presenter;
}

}  // namespace

EditorEnvironment& EditorEnvironment::standard() {
    static EditorEnvironment environment;
    return environment;
}

EditorModel::EditorModel(QString slot, bool background, const EditorEnvironment& env, QObject* parent)
    : QObject(parent),
      scheduler_(env.scheduler ? *env.scheduler : Scheduler::main()),
      presenter_(env.presenter ? *env.presenter : static_cast<Presenter&>(headlessPresenter())),
      shell_(env.shell ? *env.shell : EditorShell::plain()),
      defaults_(env.defaults ? *env.defaults : Defaults::shared()),
      transcripts_(env.transcripts ? *env.transcripts : Transcripts::shared()) {
    const QStringList arguments =
        env.arguments.isEmpty() && QCoreApplication::instance() ? QCoreApplication::arguments() : env.arguments;
    const bool selftest = arguments.contains("--selftest");
    const bool openFlag = arguments.contains("--open");
    history_ = std::make_unique<DocumentHistory>(*this, scheduler_, presenter_, shell_, defaults_, slot, selftest,
                                                 openFlag);
    // The parts' change notices are the model's, and a committed change of
    // the project brings the rest of the tab in line.
    connect(history_.get(), &DocumentHistory::aboutToChange, this, &EditorModel::aboutToChange);
    connect(history_.get(), &DocumentHistory::didChange, this, &EditorModel::didChange);
    connect(history_.get(), &DocumentHistory::gainsMoved, this, [this] { pushAudioLevels(false); });

    // Every part's initial state, reading the stored switches on the way.
    state_ = std::make_unique<EditorState>(*this);
    connect(state_.get(), &EditorState::aboutToChange, this, &EditorModel::aboutToChange);
    view_ = std::make_unique<TimelineViewState>(*this);
    library_ = std::make_unique<LibraryUpkeep>(*this, madeBy(env.makeMediaStore), madeBy(env.makeSourcePreview));
    connect(library_.get(), &LibraryUpkeep::aboutToChange, this, &EditorModel::aboutToChange);
    transport_ = std::make_unique<Transport>(*this, env, scheduler_, shell_, defaults_);
    exports_ = madeBy(env.makeExports);

    // Which tab this is, and whether it waits in the background.
    slot_ = std::move(slot);
    isBackground_ = background;

    // The transport's notices; the end of playback is the transport's own.
    connect(transport_.get(), &Transport::aboutToChange, this, &EditorModel::aboutToChange);
    connect(transport_.get(), &Transport::rebuilding, this, [this] { findMissingSubjects(); });
    connect(transport_.get(), &Transport::viewerOnlyRequested, this, [this](bool on) { state_->setViewerOnly(on); });
    QPointer<EditorModel> weak(this);

    // Leaving the system's full screen, and the app becoming active.
    connect(&AppEvents::shared(), &AppEvents::didExitFullScreen, this, [this] {
        if (!state_->viewerOnly()) return;
        state_->setViewerOnly(false);
        shell_.exitViewerScreen();
    });
    connect(&AppEvents::shared(), &AppEvents::collectUsedMedia, this,
            [this](std::set<std::string>* into) { library_->noteUsedMedia(*into); });
    connect(&AppEvents::shared(), &AppEvents::didBecomeActive, this, [this, weak] {
        if (isBackground_) return;  // it checks its media when woken
        library_->reloadChangedMedia();
        scheduler_.post(0, [weak] {
            if (weak) weak->library_->syncFolders();
        });
    });

    // Transcripts: only later changes count.
    connect(&transcripts_, &Transcripts::statesChanged, this, [this] {
        if (!project().captions) return;
        ++transcriptVersion_;
        emit aboutToChange();
        transport_->setNeedsRebuild();
    });

    // Media finishing in the background asks for a rebuild.
    auto mediaReady = [weak] {
        if (weak) weak->transport_->setNeedsRebuild();
    };
    MediaStore& media = library_->media();
    media.setOnStillLoaded(mediaReady);
    media.setOnReverseReady(mediaReady);
    media.setOnEnhanceReady(mediaReady);
    // Opened sound is queued for transcription a little after it opens.
    media.setWarmSound([weak](const std::string& path) {
        if (weak) weak->transcripts_.make(path, false);
    });
    // Voice isolation makes its stems with the analysis library's pipeline.
    media.setEnhancer(&AudioEnhancer::render);
    // Opened media is queued for scene keywords and analysis ahead of use.
    if (SceneTagStore* tags = env.sceneTags) {
        media.setWarmSceneTags([tags](const std::string& path, bool isVideo, double duration) {
            tags->make(QString::fromStdString(path), isVideo, duration);
        });
    }
    if (AnalysisWarmer* warmer = env.analysisWarmer) {
        media.setWarmAnalysis([warmer](const std::string& path, MediaKind kind, bool song) {
            warmer->warm(QString::fromStdString(path), kind, song);
        });
    }
    // A file reloaded after it changed is transcribed and analysed anew.
    media.setForgetDerived([weak, tags = env.sceneTags, warmer = env.analysisWarmer](const std::string& path) {
        if (!weak) return;
        if (tags) tags->forget(QString::fromStdString(path));
        weak->transcripts_.forget(path);
        if (warmer) warmer->forgetQueued(QString::fromStdString(path));
    });

    // The launch task, on the next turn of the main loop.
    std::function<void(EditorModel&)> task = env.launchTask;
    if (!task) {
        task = [inputs = LaunchInputs{arguments, env.scenarioChain, env.openRoadTaken, env.loadBaseVideo}](EditorModel& m) {
            runLaunchTask(m, inputs);
        };
    }
    scheduler_.post(0, [weak, task] {
        if (weak) task(*weak);
    });

    // A tab in front that scrubs with sound has its scrubber ready.
    if (state_->audioScrub() && !isBackground_) transport_->scrubber().warmUp();

    history_->startAutosave();

    // The library's hover preview shows through the tab's engine.
    library_->sourcePreview().engine = &transport_->engine();
}

EditorModel::~EditorModel() { library_->sourcePreview().engine = nullptr; }

// ---- the document's verbs, used everywhere ------------------------------------------

const Project& EditorModel::project() const { return history_->project(); }
void EditorModel::mutate(const Edit& edit) { history_->mutate(edit); }

}  // namespace qf
