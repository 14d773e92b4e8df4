// The crash test's child: a real editor model on Qt's own timers, with its
// settings, recovery files and project file in the XDG folders it is given.
//
//   qf_crash_child edit <kind> <ms> [<project file>]
//                           edits steadily, adding a clip every <ms>, until it
//                           is killed. <kind> is "untitled", "titled" (autosave
//                           writes the project file) or "titled-off" (autosave
//                           off: unsaved changes go to the recovery file); the
//                           titled kinds first save the empty project as the
//                           file given. Prints "READY <time>" when the project
//                           is set up and "EDIT <n> <time>" after edit n, times
//                           in ms since the epoch.
//   qf_crash_child restore  starts as the app does after a crash and prints
//                           "CLIPS <n>" for the project it brought back

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/presenter.h"
#include "platform/core/c_numbers.h"
#include "platform/core/defaults.h"

namespace {

// The save panel answers with the project file the test chose.
class SavingPresenter final : public qf::Presenter {
public:
    explicit SavingPresenter(QString path) : path_(std::move(path)) {}
    std::optional<QString> savePanel(const QString&, const QStringList&) override { return path_; }
    std::optional<QString> openPanel(const QStringList&) override { return std::nullopt; }
    QStringList importPanel(const std::vector<std::string>&) override { return {}; }
    int runAlert(const qf::AlertRequest&) override { return qf::kSecondButton; }

private:
    QString path_;
};

long long msNow() { return static_cast<long long>(QDateTime::currentMSecsSinceEpoch()); }

// Runs `then` once the launch task has taken its road (the base video is in
// and the last session, if any, is back); it waits on a worker, so it can
// take a while on a busy machine.
template <typename Then>
void whenLaunched(qf::EditorModel& model, Then then) {
    auto* poll = new QTimer(&model);
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(poll, &QTimer::timeout, [poll, waited, &model, then] {
        if (model.history().needsRestore()) {
            if (waited->elapsed() < 25000) return;
            std::fprintf(stderr, "the launch task didn't end in 25 s\n");
            QCoreApplication::exit(1);
        } else {
            then();
        }
        poll->stop();
        delete waited;
    });
    poll->start(10);
}

int usage() {
    std::fprintf(stderr, "usage: qf_crash_child edit untitled|titled|titled-off <ms> [<project file>] | restore\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qf::keepNumbersInCLocale();
    if (argc < 2) return usage();
    const bool restore = std::strcmp(argv[1], "restore") == 0;
    if (!restore && (std::strcmp(argv[1], "edit") != 0 || argc < 4)) return usage();
    const QString kind = restore ? QString() : QString::fromUtf8(argv[2]);
    const bool titled = kind == "titled" || kind == "titled-off";
    if (!restore && !titled && kind != "untitled") return usage();
    if (titled && argc < 5) return usage();
    const int rhythmMs = restore ? 0 : std::atoi(argv[3]);
    if (!restore && rhythmMs <= 0) return usage();

    SavingPresenter presenter(titled ? QString::fromUtf8(argv[4]) : QString());
    qf::EditorEnvironment env;
    env.arguments = {"qf_crash_child"};
    if (titled) env.presenter = &presenter;
    if (!restore) {
        // Set before the model reads it; the settings file is this run's own.
        qf::Defaults::shared().set("autosave", kind != "titled-off");
    }
    qf::EditorModel model(QString(), false, env);

    if (restore) {
        whenLaunched(model, [&model] {
            std::printf("CLIPS %zu\n", model.project().clips.size());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        return QCoreApplication::exec();
    }

    int edits = 0;
    QTimer editor;
    editor.setTimerType(Qt::PreciseTimer);
    QObject::connect(&editor, &QTimer::timeout, [&] {
        model.mutate([](qf::Project& p) {
            p.clips.push_back(qf::Clip{.trackID = p.videoTracks[0].id, .kind = qf::ClipKind::video,
                                       .start = p.duration(), .duration = 1});
        });
        ++edits;
        std::printf("EDIT %d %lld\n", edits, msNow());
        std::fflush(stdout);
    });
    // After the launch task, which would otherwise restore over a titled
    // project just saved, as a person starts once the window is up.
    whenLaunched(model, [&] {
        if (titled) model.history().saveAs();
        if (titled && model.history().fileURL() != QString::fromUtf8(argv[4])) {
            std::fprintf(stderr, "the project file could not be saved\n");
            QCoreApplication::exit(1);
            return;
        }
        editor.start(rhythmMs);
        std::printf("READY %lld\n", msNow());
        std::fflush(stdout);
    });
    return QCoreApplication::exec();
}
