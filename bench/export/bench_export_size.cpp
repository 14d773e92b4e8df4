// How near the export page's size estimate comes to the file each preset
// writes, on three kinds of media made here: a talking head (a still room
// with camera grain, a face that moves a little, speech), busy motion (a
// moving pattern changing colour under heavy grain) and stills (three
// photographs shown in turn over music). Each export runs as the export
// queue runs it, and the bench prints, per kind and preset,
//   BENCH export_size <kind> <preset> estimate=… MB written=… MB ratio=…
// and at the end the widest ratio each way. QF_BENCH_SECONDS_EACH sets the
// length of each edit (12 s); QF_BENCH_PRESETS limits the presets to a
// comma-separated list of their raw names, QF_BENCH_KINDS the kinds
// (talking_head, busy_motion, stills). A ProRes estimate is made as the
// export page makes it, from frames of the export encoded alone; its line
// also gives the measure, how long it took, and the ratio the nominal rate
// alone would have given. This is a measure of size, not of speed: no load
// phases.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "export/export_settings.h"
#include "export/exporter.h"
#include "export/prores_sample.h"
#include "media/media_store.h"
#include "model/project.h"
#include "render/composition/composition_inputs.h"
#include "ui/export/export_sheet_logic.h"

namespace {

using namespace qf;

bool ffmpeg(const QStringList& args) {
    QProcess p;
    p.start("ffmpeg", QStringList{"-v", "error", "-y"} + args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "BENCH FAIL ffmpeg %s: %s\n", args.join(' ').toUtf8().constData(),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool speech(const QString& wav, double seconds) {
    if (QStandardPaths::findExecutable("espeak-ng").isEmpty()) return false;
    QString words;
    while (words.size() < seconds * 14)
        words += "Thanks for watching. Today I show you how the cut comes together, one shot after another. ";
    QProcess p;
    p.start("espeak-ng", {"-w", wav, words});
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

struct Kind {
    std::string name;
    Project project;
};

std::optional<MediaAsset> import(MediaStore& store, const QString& path) {
    std::optional<MediaAsset> got;
    bool answered = false;
    store.importFile(path.toStdString(), std::nullopt, [&](std::optional<MediaAsset> a) {
        got = std::move(a);
        answered = true;
    });
    while (!answered) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (got && got->kind == MediaKind::image) {
        QElapsedTimer t;
        t.start();
        while (!store.still(got->id) && t.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        if (!store.still(got->id)) return std::nullopt;
    }
    return got;
}

Project frame(double seconds) {
    Project p;
    p.width = 1920;
    p.height = 1080;
    p.fps = 30;
    (void)seconds;
    return p;
}

// A movie of `seconds` with its sound: the picture on V1, the sound on A1.
void movieEdit(Project& p, const MediaAsset& a, double seconds) {
    const Uuid v1 = p.videoTracks.get()[0].id, a1 = p.audioTracks.get()[0].id, link = Uuid::random();
    p.assets.push_back(a);
    p.clips = std::vector<Clip>{
        Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = 0, .duration = seconds, .linkID = link},
        Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = a.id, .start = 0, .duration = seconds, .linkID = link}};
}

double megabytes(const QString& path) { return static_cast<double>(QFileInfo(path).size()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const double seconds = qEnvironmentVariableIsSet("QF_BENCH_SECONDS_EACH")
                               ? qEnvironmentVariable("QF_BENCH_SECONDS_EACH").toDouble()
                               : 12.0;
    const QStringList only = qEnvironmentVariable("QF_BENCH_PRESETS").split(',', Qt::SkipEmptyParts);
    const QStringList onlyKinds = qEnvironmentVariable("QF_BENCH_KINDS").split(',', Qt::SkipEmptyParts);
    QTemporaryDir dir;
    const QString d = QString::number(seconds);

    // The media.
    const QString face = dir.filePath("face.mp4"), busy = dir.filePath("busy.mp4"), voice = dir.filePath("voice.wav"),
                  music = dir.filePath("music.m4a");
    const QString room =
        QString("color=c=0x5a6470:s=1920x1080:r=30:d=%1,noise=alls=7:allf=t+u,"
                "drawbox=x=0:y=620:w=1920:h=460:color=0x3a3026:t=fill,"
                "drawbox=x='820+24*sin(t*1.3)':y='250+10*sin(t*2.1)':w=300:h=400:color=0xc89878:t=fill,"
                "drawbox=x='925+24*sin(t*1.3)':y='540+10*sin(t*2.1)':w=90:h='8+22*abs(sin(t*7))':color=0x5a2020:t=fill,"
                "drawbox=x='760+24*sin(t*1.3)':y='650+10*sin(t*2.1)':w=420:h=430:color=0x2c4a6e:t=fill")
            .arg(d);
    const bool spoken = speech(voice, seconds);
    QStringList faceArgs{"-f", "lavfi", "-i", room};
    faceArgs += spoken ? QStringList{"-i", voice} : QStringList{"-f", "lavfi", "-i", "sine=frequency=220:duration=" + d};
    faceArgs += {"-map", "0:v", "-map", "1:a", "-t", d, "-c:v", "libx264", "-crf", "12", "-preset", "veryfast", "-pix_fmt",
                 "yuv420p", "-c:a", "aac", "-ac", "2", "-ar", "48000", face};
    const QString moving = QString("testsrc2=s=1920x1080:r=30:d=%1,hue=H=t*2,noise=alls=14:allf=t+u").arg(d);
    if (!ffmpeg(faceArgs) ||
        !ffmpeg({"-f", "lavfi", "-i", moving, "-f", "lavfi", "-i", "sine=frequency=440:duration=" + d, "-c:v", "libx264",
                 "-crf", "12", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", busy}) ||
        !ffmpeg({"-f", "lavfi", "-i", "aevalsrc=0.2*sin(2*PI*(220+40*floor(t))*t)|0.2*sin(2*PI*(330+40*floor(t))*t):d=" + d,
                 "-c:a", "aac", music}))
        return 1;
    const QString photos[] = {dir.filePath("photo1.png"), dir.filePath("photo2.png"), dir.filePath("photo3.png")};
    if (!ffmpeg({"-f", "lavfi", "-i", "mandelbrot=s=1920x1080", "-frames:v", "1", photos[0]}) ||
        !ffmpeg({"-f", "lavfi", "-i", "gradients=s=1920x1080:n=6,noise=alls=12:allf=u", "-frames:v", "1", photos[1]}) ||
        !ffmpeg({"-f", "lavfi", "-i", "cellauto=s=1920x1080:rule=18,scale=1920x1080", "-frames:v", "1", photos[2]}))
        return 1;

    MediaStore store;
    std::vector<Kind> kinds;
    for (const auto& [name, path] : {std::pair{"talking_head", face}, std::pair{"busy_motion", busy}}) {
        const auto a = import(store, path);
        if (!a) {
            std::fprintf(stderr, "BENCH FAIL could not open %s\n", name);
            return 1;
        }
        Kind k{name, frame(seconds)};
        movieEdit(k.project, *a, seconds);
        kinds.push_back(std::move(k));
    }
    {
        Kind k{"stills", frame(seconds)};
        Project& p = k.project;
        const Uuid v1 = p.videoTracks.get()[0].id, a1 = p.audioTracks.get()[0].id;
        std::vector<Clip> clips;
        const double each = seconds / 3;
        for (int i = 0; i < 3; ++i) {
            const auto a = import(store, photos[i]);
            if (!a) return 1;
            p.assets.push_back(*a);
            Clip c{.trackID = v1, .kind = ClipKind::image, .assetID = a->id, .start = i * each, .duration = each};
            if (i > 0) c.transitionIn = Transition{TransitionKind::dissolve, 0.5};
            clips.push_back(c);
        }
        const auto song = import(store, music);
        if (!song) return 1;
        p.assets.push_back(*song);
        clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = song->id, .start = 0, .duration = seconds});
        p.clips = clips;
        kinds.push_back(std::move(k));
    }

    double lowest = 1e9, highest = 0;
    for (const Kind& k : kinds) {
        if (!onlyKinds.isEmpty() && !onlyKinds.contains(QString::fromStdString(k.name))) continue;
        for (const ExportPreset& preset : ExportPreset::allCases()) {
            if (preset == ExportPreset::finalCut) continue;
            if (!only.isEmpty() && !only.contains(QString::fromStdString(preset.rawValue()))) continue;
            const ExportSettings settings = preset.settings(k.project);
            // A ProRes estimate comes from the export's own frames, measured
            // as the export page measures them.
            std::optional<double> sampled;
            QElapsedTimer sampling;
            sampling.start();
            if (exportsheet::wantsProResSample(settings))
                if (const auto built = ProResSample::build(k.project, settings, {store, store.renderContext(), {}, nullptr}))
                    sampled = ProResSample::measure(*built);
            const double sampleSeconds = sampling.elapsed() / 1000.0;
            const double estimate = exportsheet::estimatedMegabytes(settings, k.project, sampled);
            const QString out = dir.filePath(QString::fromStdString(k.name + "-" + preset.rawValue() + "." +
                                                                    settings.fileExtension()));
            Exporter exporter;
            QEventLoop loop;
            QObject::connect(&exporter, &Exporter::stateChanged, &loop, [&] {
                if (exporter.state().kind != Exporter::State::Kind::running) loop.quit();
            });
            QElapsedTimer took;
            took.start();
            exporter.start(k.project, {store, store.renderContext(), {}, nullptr}, settings, out.toStdString());
            if (exporter.state().kind == Exporter::State::Kind::running) loop.exec();
            if (exporter.state().kind != Exporter::State::Kind::done) {
                std::printf("BENCH export_size %s %s not measured: %s\n", k.name.c_str(), preset.rawValue().c_str(),
                            exporter.state().message.c_str());
                continue;
            }
            const double written = megabytes(out);
            const double ratio = estimate / written;
            lowest = std::min(lowest, ratio);
            highest = std::max(highest, ratio);
            std::printf("BENCH export_size %s %s estimate=%.1f MB written=%.1f MB ratio=%.2f (%s, %.0f s)",
                        k.name.c_str(), preset.rawValue().c_str(), estimate, written, ratio,
                        exportsheet::estimatedSize(settings, k.project, sampled).toUtf8().constData(),
                        took.elapsed() / 1000.0);
            if (sampled)
                std::printf(" sampled=%.2f bits/pixel in %.2f s, nominal estimate ratio=%.2f", *sampled, sampleSeconds,
                            exportsheet::estimatedMegabytes(settings, k.project) / written);
            std::printf("\n");
            std::fflush(stdout);
            QFile::remove(out);
        }
    }
    std::printf("BENCH export_size ratios estimate/written from %.2f to %.2f (%.0f s of each kind)\n", lowest, highest,
                seconds);
    return 0;
}
