#include "app/quillframe_app.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenuBar>

#include "analysis/analysis_warmer.h"
#include "analysis/scene_tag_store.h"
#include "app/about_panel.h"
#include "app/app_delegate.h"
#include "app/instance_channel.h"
#include "app/key_commands.h"
#include "app/launch_flags.h"
#include "app/launch_modes.h"
#include "app/main_window.h"
#include "app/menu_bar.h"
#include "app/qt_presenter.h"
#include "app/settings_window.h"
#include "app/shortcuts.h"
#include "app/update_notifier.h"
#include "app/window_frame.h"
#include "app/workspace.h"
#include "editor/editor_environment.h"
#include "editor/editor_model.h"
#include "editor/shell.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/show/show_player.h"
#include "mcp/mcp_server.h"
#include "mcp/tools/mcp_tools.h"
#include "media/ffmpeg.h"
#include "platform/core/app_paths.h"
#include "platform/core/c_numbers.h"
#include "platform/core/defaults.h"
#include "platform/core/stop_signals.h"
#include "platform/core/version.h"
#include "platform/core/work_folder.h"
#include "platform/core/worker_pool.h"
#include "playback/film_strip_cache.h"
#include "playback/scrub_frame_cache.h"
#include "prompt/agent/agent_run.h"
#include "source/gate/playback_gate.h"
#include "ui/export/export_sheet.h"
#include "ui/export/preview_player.h"
#include "ui/look/theme.h"

namespace qf {

namespace {

// The shell the editor models see in the running app.
class AppShell final : public EditorShell {
public:
    explicit AppShell(QuillframeApp& app) : app_(app) {}
    void openDocument(const QString& path) override { Workspace::shared().open(path); }
    void activateApplication() override {
        if (QWidget* w = app_.mainWindow()) {
            w->raise();
            w->activateWindow();
        }
    }
    bool isLaunching() const override { return AppDelegate::shared() && AppDelegate::shared()->launching(); }
    bool hasVisibleMainWindow() const override { return app_.mainWindow() && app_.mainWindow()->isVisible(); }
    bool hasViewerWindow() const override { return hasVisibleMainWindow(); }
    void enterViewerScreen() override {
        if (MainWindow* w = app_.mainWindow()) w->enterViewerScreen();
    }
    void exitViewerScreen() override {
        if (MainWindow* w = app_.mainWindow()) w->exitViewerScreen();
    }

private:
    QuillframeApp& app_;
};

bool anyDeveloperFlag(const QStringList& arguments) {
    for (int i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith("--")) return true;
    return false;
}

QStringList argumentsOf(int argc, char** argv) {
    QStringList out;
    for (int i = 0; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
    return out;
}

}  // namespace

QStringList fileArguments(const QStringList& arguments) {
    // Under "--open" the arguments belong to the developer chain, which opens
    // the project and reads its own files; opening them here too would open
    // the project twice and import its media twice.
    if (arguments.contains(QStringLiteral("--open"))) return {};
    QStringList files;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a.startsWith("--")) continue;
        if (QFileInfo(a).isFile()) files << QFileInfo(a).absoluteFilePath();
    }
    return files;
}

namespace {

void stopDeveloperMode(int status) {
    if (const auto& stop = developerModeHooks().stop) stop(status);
}

}  // namespace

QuillframeApp::QuillframeApp() = default;
QuillframeApp::~QuillframeApp() = default;

int QuillframeApp::run(int& argc, char** argv) {
    McpBridgeMode bridge;
    SelfTestMode selfTest;
    FormatCheckMode formatCheck;
    UpdateNotifierMode updates;
    LaunchModes modes;
    modes.bridge = &bridge;
    modes.carryOver = [] { carryOverFromPredecessor(CarryOverPlaces::standard()); };
    modes.selfTest = &selfTest;
    modes.formatCheck = &formatCheck;
    modes.updates = &updates;
    return run(argc, argv, modes);
}

int QuillframeApp::run(int& argc, char** argv, const LaunchModes& given) {
    const QStringList arguments = argumentsOf(argc, argv);
    // The bridge runs before anything else, without a window system: it ends
    // the process itself when its input ends. Then the carry-over, before
    // anything reads our settings or support folder; the other modes need the
    // application object.
    std::unique_ptr<QApplication> app;
    LaunchModes modes = given;
    auto carryOver = modes.carryOver;
    modes.carryOver = [&] {
        if (carryOver) carryOver();
        // The modes that need no window also run where no display exists
        // (the process entry has turned away everything else by then).
        if (!needsDisplay(arguments) && !displayAvailable()) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        keepNumbersInCLocale();
        QApplication::setApplicationName(kAppName);
        QApplication::setApplicationVersion(kAppVersion);
        installLookStyle();
    };
    if (!runLaunchModes(modes, arguments, &developerModeRunning_)) return 0;

    // A later start hands its files to the running instance and ends, unless
    // it runs a developer mode; so does a start that meets a copy still
    // starting (a second agent's bridge launching the app at the same moment).
    const QString socket = InstanceChannel::socketPath(appConfigDir());
    channel_ = std::make_unique<InstanceChannel>();
    if (!anyDeveloperFlag(arguments)) {
        if (channel_->handOverOrClaim(socket, fileArguments(arguments))) return 0;
        channel_->listen(socket);
    }

    // A shutdown, a logout, a closed terminal or Ctrl-C quits as Quit does but
    // without asking: the tabs' unsaved work is written first. A second
    // signal meanwhile only waits in the pipe, so the writing is never cut
    // short.
    // A developer mode stops where it is instead, with the status a shell
    // gives a process the signal ended (130 after Ctrl-C).
    StopSignals stops;
    QObject::connect(&stops, &StopSignals::arrived, &stops, [this](int signalNumber) {
        if (developerModeRunning_) stopDeveloperMode(128 + signalNumber);
        if (delegate_) delegate_->quitNow();
    });
    buildScenes(arguments);
    const int status = QApplication::exec();
    // Windows and the delegate go before the application object does; the
    // dialogs stay while the tabs, which the application object owns, go.
    menus_.reset();
    settings_.reset();
    main_.reset();
    delegate_.reset();
    channel_.reset();
    return status;
}

void QuillframeApp::buildScenes(const QStringList& arguments) {
    presenter_ = std::make_unique<QtPresenter>();
    static AppShell* shell = nullptr;
    if (!shell) shell = new AppShell(*this);  // lives as long as the process, as the models may
    EditorEnvironment& env = EditorEnvironment::standard();
    env.presenter = presenter_.get();
    env.shell = shell;
    env.sceneTags = &SceneTagStore::shared();
    env.analysisWarmer = &AnalysisWarmer::shared();
    if (env.arguments.isEmpty()) env.arguments = arguments;
    // Each tab's media store keeps its film strips and scrub frames on disk.
    if (!env.makeMediaStore)
        env.makeMediaStore = [] {
            auto store = std::make_unique<MediaStore>();
            store->setScrubCaches(std::make_unique<FilmStripCache>(), std::make_unique<ScrubFrameCache>());
            return store;
        };

    // What conversions of a killed copy left in the shared Converted folder,
    // and the work folders of its export measures in the temporary folder,
    // go now; what another running copy still writes is left alone.
    backgroundWork().async([] {
        FFmpeg::sweepLeftovers();
        sweepWorkFolders();
    });

    delegate_ = std::make_unique<AppDelegate>(Defaults::shared());
    Workspace& workspace = Workspace::shared();
    ShortcutStore& keys = ShortcutStore::shared();
    ThemeStore::shared().resolve();

    delegate_->openInWorkspace = [&workspace](const QStringList& files, bool atLaunch) {
        workspace.openFromOutside(files, atLaunch);
    };
    // What the tabs keep is never a show's frame part way through its moves:
    // while they are asked about, Magic holds still (and carries on when the
    // quit is cancelled); once the quit is certain, Magic ends before the
    // writing, also for a quit by a signal.
    delegate_->confirmQuit = [&workspace] {
        return MagicShow::askingToQuit([&workspace] { return workspace.confirmQuit(); });
    };
    delegate_->autosaveAll = [this, &workspace] {
        // Quitting (the window closed, Quit chosen) before a developer mode
        // ended is a run that did not finish; the mode's work is its own.
        if (developerModeRunning_) stopDeveloperMode(1);
        MagicShow::endForQuit();
        workspace.autosaveAll();
    };
    delegate_->beforeQuit = [this] {
        // The background work the process finishes as it ends may be parked
        // behind a viewer or an export that will never end now.
        PlaybackGate::openForGood();
        if (channel_) channel_->close();
        if (main_) rememberWindowFrame(*main_, Defaults::shared());
    };
    // Tab changes, and keys during a show, wait while Magic works.
    workspace.magicWorking = [] { return MagicState::shared().stage().has_value() || MagicShow::current(); };
    workspace.onActiveAssigned = [this](EditorModel* m) {
        if (delegate_) delegate_->setModel(m);
    };
    // The show sits below the interface's look: it asks for the theme's colours when it paints.
    show::Palette::setSource([] { return show::Palette{Theme::panel(), Theme::text(), Theme::textDim(), Theme::textFaint()}; });
    MCPTools::installStandard();
    // Typed Magic requests for Claude Code and Codex run here.
    AgentRun::install();
    // The agents' server edits the model the delegate was handed last.
    delegate_->onModel = [](EditorModel* m) {
        MCPServer& server = MCPServer::shared();
        server.setModel(m);
        if (server.enabled()) server.start();
    };
    if (channel_) {
        QObject::connect(channel_.get(), &InstanceChannel::filesArrived, delegate_.get(),
                         [this](const QStringList& files) { delegate_->openFiles(files); });
        QObject::connect(channel_.get(), &InstanceChannel::activated, delegate_.get(), [this] {
            if (main_) {
                main_->show();
                main_->raise();
                main_->activateWindow();
            }
        });
    }

    WindowServices services;
    services.openSettings = [this] { showSettings(); };
    // The export page; the play/pause key on it plays or pauses its preview.
    services.makeExportSheet = [](EditorModel& model) -> QWidget* {
        auto* sheet = new ExportSheet(model);
        if (KeyCommands* keys = KeyCommands::installed())
            QObject::connect(keys, &KeyCommands::exportPreviewToggle, sheet, [sheet] { sheet->player().toggle(); });
        return sheet;
    };
    main_ = std::make_unique<MainWindow>(workspace, std::move(services));
    presenter_->setWindow(main_.get());
    KeyCommands::install();
    KeyCommands::installed()->setTimelineCanvas(main_->root().timelineCanvas());
    KeyCommands::installed()->magicShowPlaying = [] { return MagicShow::current() != nullptr; };
    KeyCommands::installed()->magicRunning = [] { return MagicState::shared().stage().has_value(); };
    main_->onClose = [this] { return delegate_->requestQuit(); };

    MenuHooks hooks;
    hooks.about = [this] { AboutPanel::show(main_.get()); };
    hooks.checkForUpdates = checkForUpdatesAction(UpdateNotifier::shared());
    hooks.settings = [this] { showSettings(); };
    hooks.quit = [this] { delegate_->requestQuit(); };
    menus_ = std::make_unique<MenuBar>(*main_->menuBar(), workspace, keys, std::move(hooks));

    // A developer mode's files are its own input, not documents for a tab.
    const QStringList files = developerModeRunning_ ? QStringList() : fileArguments(arguments);
    if (!files.isEmpty()) delegate_->openFiles(files);
    restoreWindowFrame(*main_, Defaults::shared());
    main_->show();
    ThemeStore::shared().apply();
    delegate_->finishLaunching(arguments, main_->menuBar());
}

void QuillframeApp::showSettings() {
    if (!settings_) {
        SettingsServices services;
        services.presenter = presenter_.get();
        services.relaunch = [this] { delegate_->relaunch(); };
        settings_ = std::make_unique<SettingsWindow>(std::move(services));
        ThemeStore::shared().apply();
    }
    settings_->setModel(&Workspace::shared().active());
    settings_->present(main_.get());
}

}  // namespace qf
