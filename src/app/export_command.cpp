#include "app/export_command.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include "analysis/audio_enhancer.h"
#include "analysis/subject_mattes.h"
#include "app/command_project.h"
#include "editor/render_inputs.h"
#include "export/exporter.h"
#include "media/media_store.h"
#include "platform/core/c_numbers.h"
#include "platform/core/stop_signals.h"
#include "speech/transcripts.h"

namespace qf {

namespace {

constexpr const char* kFlag = "--export";

int fail(const QString& why, int code = 1) {
    std::fprintf(stderr, "EXPORT FAIL %s\n", why.toUtf8().constData());
    return code;
}

// Without a preset, the kind of file the output's extension names.
ExportSettings settingsFor(const QString& out) {
    ExportSettings s;
    const QString extension = QFileInfo(out).suffix().toLower();
    if (extension == "wav") s.format = ExportSettings::Format::wav;
    if (extension == "fcpxml") s.format = ExportSettings::Format::fcpxml;
    if (extension == "mov") s.codec = ExportSettings::Codec::proRes, s.quality = ExportSettings::Quality::master;
    return s;
}

}  // namespace

bool wantsExport(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], kFlag) == 0) return true;
    return false;
}

int runExport(int argc, char** argv) {
    int at = 1;
    while (at < argc && std::strcmp(argv[at], kFlag) != 0) ++at;
    constexpr const char* kUsage = "Usage: quillframe --export PROJECT OUT [--preset ID]";
    if (at + 2 >= argc) return fail(kUsage, 2);
    const QString projectPath = QString::fromLocal8Bit(argv[at + 1]);
    const QString outPath = QFileInfo(QString::fromLocal8Bit(argv[at + 2])).absoluteFilePath();
    std::optional<ExportPreset> preset;
    for (int i = at + 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--preset") != 0) continue;
        if (i + 1 >= argc) return fail(kUsage, 2);
        preset = ExportPreset::named(argv[i + 1]);
        if (!preset) return fail(QString("There's no preset \u201C%1\u201D.").arg(argv[i + 1]), 2);
    }

    // Titles are drawn with the GUI's fonts; no window opens.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    keepNumbersInCLocale();
    // Ctrl-C, a shutdown or a closed terminal stops the export through its own
    // cancel, which removes the partial file; the old file at OUT stays.
    StopSignals stops;
    bool interrupted = false;

    QString why;
    const auto project = readProjectFile(projectPath, &why);
    if (!project) return fail(why);
    MediaStore media;
    media.setEnhancer(&AudioEnhancer::render);  // clips with voice isolation export their stems
    openProjectMedia(media, *project, /*forSound=*/true);

    const ExportSettings settings = preset ? preset->settings(*project) : settingsFor(outPath);
    Exporter exporter;
    int shown = -1;
    QObject::connect(&exporter, &Exporter::progressChanged, [&] {
        const int percent = static_cast<int>(std::floor(exporter.progress() * 100));
        if (percent == shown) return;
        shown = percent;
        std::fprintf(stderr, "EXPORT PROGRESS %d%%\n", percent);
    });
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    // Preparing reversed or voice-isolated sound passes through idle on its
    // way to writing: look again once the step that changed the state is over.
    QObject::connect(&exporter, &Exporter::stateChanged, &loop, [&] {
        QTimer::singleShot(0, &loop, [&] {
            if (exporter.state().kind != Exporter::State::Kind::running) loop.quit();
        });
    });
    QObject::connect(&stops, &StopSignals::arrived, &loop, [&] {
        interrupted = true;
        exporter.setMeasuringCancelled(true);  // sound being prepared or measured stops when that step ends
        if (ExportJob* job = exporter.job()) job->cancel();
    });
    exporter.start(*project, renderInputs(media, Transcripts::shared(), SubjectMattes::shared()), settings,
                   outPath.toStdString());
    if (exporter.state().kind == Exporter::State::Kind::running) loop.exec();

    const Exporter::State& state = exporter.state();
    // A signal that came after the file was complete interrupted nothing.
    if (interrupted && state.kind != Exporter::State::Kind::done) return fail("The export was interrupted.");
    if (state.kind == Exporter::State::Kind::failed) return fail(QString::fromStdString(state.message));
    if (state.kind != Exporter::State::Kind::done) return fail("The export stopped.");
    if (const auto& reached = exporter.reached())
        std::fprintf(stderr, "EXPORT LOUDNESS %.1f LUFS true peak %.1f dBTP\n", reached->lufs, reached->truePeakDB);
    std::fprintf(stderr, "EXPORT DONE %s %.2fs\n", state.url.c_str(), clock.elapsed() / 1000.0);
    return 0;
}

}  // namespace qf
