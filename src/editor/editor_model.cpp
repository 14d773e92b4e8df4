#include "editor/editor_model.h"

#include <mutex>

#include <QCoreApplication>
#include <QPointer>

#include "analysis/analysis_warmer.h"
#include "analysis/audio_enhancer.h"
#include "analysis/scene_tag_store.h"
#include "editor/command_services.h"
#include "editor/editor_internal.h"
#include "editor/launch_task.h"
#include "editor/presenter.h"
#include "editor/shell.h"
#include "editor/timeline_view_state.h"
#include "editor/write_guard.h"
#include "export/export_queue.h"
#include "media/media_store.h"
#include "media/source_preview_state.h"
#include "playback/audio_scrubber.h"
#include "source/gate/playback_gate.h"
#include "playback/meter_state.h"
#include "playback/playback_engine.h"
#include "platform/core/defaults.h"
#include "platform/core/serial_queue.h"
#include "speech/transcripts.h"

namespace qf {

namespace {

template <class T>
std::unique_ptr<T> make(const std::function<std::unique_ptr<T>()>& factory) {
    if (factory) {
        if (auto made = factory()) return made;
    }
    return std::make_unique<T>();
}

HeadlessPresenter& headlessPresenter() {
    static HeadlessPresenter presenter;
    return presenter;
}

}  // namespace

EditorEnvironment& EditorEnvironment::standard() {
    static EditorEnvironment environment;
    return environment;
}

const QStringList& EditorModel::projectExtensions() {
    static const QStringList extensions{"room", "gatepak"};
    return extensions;
}

EditorModel::EditorModel(QString slot, bool background, const EditorEnvironment& env, QObject* parent)
    : QObject(parent),
      scheduler_(env.scheduler ? *env.scheduler : Scheduler::main()),
      presenter_(env.presenter ? *env.presenter : static_cast<Presenter&>(headlessPresenter())),
      shell_(env.shell ? *env.shell : EditorShell::plain()),
      defaults_(env.defaults ? *env.defaults : Defaults::shared()),
      transcripts_(env.transcripts ? *env.transcripts : Transcripts::shared()),
      writeGuard_(std::make_shared<WriteGuard>()) {
    const QStringList arguments =
        env.arguments.isEmpty() && QCoreApplication::instance() ? QCoreApplication::arguments() : env.arguments;
    selftest_ = arguments.contains("--selftest");
    openFlag_ = arguments.contains("--open");

    // 1. Every field's initial value, reading the stored switches on the way.
    skimming_ = storedBool(defaults_, "skimming").value_or(true);
    thumbnails_ = storedBool(defaults_, "thumbnails").value_or(true);
    audioScrub_ = defaults_.boolValue("audioScrub", false);
    scrubber_ = make(env.makeScrubber);
    sticky_ = defaults_.boolValue("stickyEdges", false);
    loop_ = defaults_.boolValue("loopPlayback", false);
    view_ = std::make_unique<TimelineViewState>();
    clock_ = std::make_unique<Clock>();
    media_ = make(env.makeMediaStore);
    meters_ = make(env.makeMeters);
    sourcePreview_ = make(env.makeSourcePreview);
    engine_ = make(env.makeEngine);
    exports_ = make(env.makeExports);
    autosaveQueue_ = std::make_unique<SerialQueue>("quillframe.autosave");
    recentProjects_ = shell_.recentDocuments();

    // 2.–3.
    slot_ = std::move(slot);
    isBackground_ = background;
    needsRestore_ = !selftest_ && !openFlag_;

    // 4. End of playback. The engine is owned by this model, so the callback
    // cannot outlive it; the guard is for calls that arrive during teardown.
    QPointer<EditorModel> weak(this);
    engine_->onEnded = [weak] {
        if (weak) weak->playbackEnded();
    };

    // 5.–6. Leaving the system's full screen, and the app becoming active.
    connect(&AppEvents::shared(), &AppEvents::didExitFullScreen, this, [this] {
        if (!viewerOnly_) return;
        setViewerOnly(false);
        shell_.exitViewerScreen();
    });
    connect(&AppEvents::shared(), &AppEvents::collectUsedMedia, this,
            [this](std::set<std::string>* into) { noteUsedMedia(*into); });
    connect(&AppEvents::shared(), &AppEvents::didBecomeActive, this, [this, weak] {
        if (isBackground_) return;  // it checks its media when woken
        reloadChangedMedia();
        scheduler_.post(0, [weak] {
            if (weak) weak->syncFolders();
        });
    });

    // 7. Transcripts: only later changes count.
    connect(&transcripts_, &Transcripts::statesChanged, this, [this] {
        if (!project_.captions) return;
        ++transcriptVersion;
        emit aboutToChange();
        setNeedsRebuild();
    });

    // 8. Media finishing in the background asks for a rebuild.
    auto mediaReady = [weak] {
        if (weak) weak->setNeedsRebuild();
    };
    media_->onStillLoaded = mediaReady;
    media_->onReverseReady = mediaReady;
    media_->onEnhanceReady = mediaReady;
    // Opened sound is queued for transcription a little after it opens.
    media_->warmSound = [weak](const std::string& path) {
        if (weak) weak->transcripts_.make(path, false);
    };
    // Voice isolation makes its stems with the analysis library's pipeline.
    media_->enhancer = &AudioEnhancer::render;
    // Opened media is queued for scene keywords and analysis ahead of use.
    if (SceneTagStore* tags = env.sceneTags) {
        media_->warmSceneTags = [tags](const std::string& path, bool isVideo, double duration) {
            tags->make(QString::fromStdString(path), isVideo, duration);
        };
    }
    if (AnalysisWarmer* warmer = env.analysisWarmer) {
        media_->warmAnalysis = [warmer](const std::string& path, MediaKind kind, bool song) {
            warmer->warm(QString::fromStdString(path), kind, song);
        };
    }
    // A file reloaded after it changed is transcribed and analysed anew.
    media_->forgetDerived = [weak, tags = env.sceneTags, warmer = env.analysisWarmer](const std::string& path) {
        if (!weak) return;
        if (tags) tags->forget(QString::fromStdString(path));
        weak->transcripts_.forget(path);
        if (warmer) warmer->forgetQueued(QString::fromStdString(path));
    };

    // 9. The launch task, on the next turn of the main loop.
    auto task = env.launchTask ? env.launchTask : std::function<void(EditorModel&)>(runLaunchTask);
    scheduler_.post(0, [weak, task] {
        if (weak) task(*weak);
    });

    // 10.
    if (audioScrub_ && !isBackground_) scrubber_->warmUp();

    // 11.
    if (!selftest_) {
        autosaveTimer_ = scheduler_.every(kAutosaveTick, [weak] {
            if (weak) weak->autosaveIfIdle();
        });
    }

    // 12.
    sourcePreview_->engine = engine_.get();
}

EditorModel::~EditorModel() {
    // Background writes only hold values; let the queued ones finish before
    // the model goes (their results are then dropped with its events).
    autosaveQueue_.reset();
    if (gateActive_) PlaybackGate::endPlayback();
    sourcePreview_->engine = nullptr;
    engine_->onEnded = nullptr;
}

// ---- published assignments ---------------------------------------------------------

void EditorModel::assignProject(Project project) {
    emit aboutToChange();
    project_ = std::move(project);
    ++generation_;
    if (!unwrittenSince_) unwrittenSince_ = scheduler_.now().sinceReferenceDate;
    emit projectChanged();
}

void EditorModel::setIsDirty(bool dirty) {
    if (!dirty) unwrittenSince_.reset();
    publish(isDirty_, dirty, &EditorModel::isDirtyChanged);
}
void EditorModel::setFileURL(std::optional<QString> url) { publish(fileURL_, std::move(url), &EditorModel::fileURLChanged); }
void EditorModel::setViewerOnly(bool on) { publish(viewerOnly_, on, &EditorModel::viewerOnlyChanged); }
void EditorModel::setRecentProjects(QStringList list) {
    publish(recentProjects_, std::move(list), &EditorModel::recentProjectsChanged);
}
void EditorModel::setCaptionSelection(std::set<std::string> keys) {
    publish(captionSelection_, std::move(keys), &EditorModel::captionSelectionChanged);
}
void EditorModel::setCaptionsFocused(bool focused) {
    publish(captionsFocused_, focused, &EditorModel::captionsFocusedChanged);
}
void EditorModel::setCaptionEditRequest(std::optional<std::string> key) {
    publish(captionEditRequest_, std::move(key), &EditorModel::captionEditRequestChanged);
}
void EditorModel::setMediaSelection(std::set<Uuid> ids) {
    publish(mediaSelection_, std::move(ids), &EditorModel::mediaSelectionChanged);
}
void EditorModel::setFolderSelection(std::set<std::string> folders) {
    publish(folderSelection_, std::move(folders), &EditorModel::folderSelectionChanged);
}
void EditorModel::setIncomingSelection(std::set<Uuid> ids) {
    publish(incomingSelection_, std::move(ids), &EditorModel::incomingSelectionChanged);
}
void EditorModel::setImportDropHover(bool hover) {
    publish(importDropHover_, hover, &EditorModel::importDropHoverChanged);
}
void EditorModel::setIncomingFiles(std::vector<Uuid> ids) {
    publish(incomingFiles_, std::move(ids), &EditorModel::incomingFilesChanged);
}
void EditorModel::setMediaReveal(std::optional<MediaReveal> reveal) {
    publish(mediaReveal_, std::move(reveal), &EditorModel::mediaRevealChanged);
}
void EditorModel::setMediaFolder(std::optional<std::string> folder) {
    publish(mediaFolder_, std::move(folder), &EditorModel::mediaFolderChanged);
}
void EditorModel::setTool(Tool tool) { publish(tool_, tool, &EditorModel::toolChanged); }
void EditorModel::setSnapping(bool on) { publish(snapping_, on, &EditorModel::snappingChanged); }
void EditorModel::setShowExport(bool show) { publish(showExport_, show, &EditorModel::showExportChanged); }
void EditorModel::setShowAgents(bool show) { publish(showAgents_, show, &EditorModel::showAgentsChanged); }
void EditorModel::setBalancing(std::optional<std::set<Uuid>> clips) {
    publish(balancing_, std::move(clips), &EditorModel::balancingChanged);
}
void EditorModel::setBalanceNote(std::optional<QString> note) {
    publish(balanceNote_, std::move(note), &EditorModel::balanceNoteChanged);
}
void EditorModel::setSubjectPicking(std::optional<Uuid> clip) {
    publish(subjectPicking_, std::move(clip), &EditorModel::subjectPickingChanged);
}
void EditorModel::setSubjectNote(std::optional<QString> note) {
    publish(subjectNote_, std::move(note), &EditorModel::subjectNoteChanged);
}
void EditorModel::setSubjectProgress(std::map<Uuid, double> progress) {
    publish(subjectProgress_, std::move(progress), &EditorModel::subjectProgressChanged);
}
void EditorModel::setImportCount(int count) { publish(importCount_, count, &EditorModel::importCountChanged); }
void EditorModel::setImportError(std::optional<QString> error) {
    publish(importError_, std::move(error), &EditorModel::importErrorChanged);
}
void EditorModel::setEditingMarker(std::optional<Uuid> marker) {
    publish(editingMarker_, std::move(marker), &EditorModel::editingMarkerChanged);
}
void EditorModel::setShowPlayheadTime(bool show) {
    publish(showPlayheadTime_, show, &EditorModel::showPlayheadTimeChanged);
}
void EditorModel::setCopiedProperties(std::optional<CopiedProperties> copied) {
    publish(copiedProperties_, std::move(copied), &EditorModel::copiedPropertiesChanged);
}
void EditorModel::setSectionCopies(std::map<std::string, Clip> copies) {
    publish(sectionCopies_, std::move(copies), &EditorModel::sectionCopiesChanged);
}
void EditorModel::setCopiedGrade(std::optional<GradeCopy> grade) {
    publish(copiedGrade_, std::move(grade), &EditorModel::copiedGradeChanged);
}

}  // namespace qf
