/*
 * Prepares and runs the self-test. run checks the folders, setUp imports the media and builds the
 * base project, and runFrom then works through the check table one entry at a time, each after the
 * first on a later turn of the event loop. A shared SelfTestRun carries the assets, the project
 * and the verdict between them, so setUp must come before checks that read it. The caller's
 * callback receives the exit status: 1 when preparation fails, otherwise the one derived from the
 * verdict.
 */
#include "diagnostics/self_test.h"

#include <algorithm>
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTimer>

#include "analysis/audio_enhancer.h"
#include "diagnostics/log.h"
#include "diagnostics/machine_speed.h"
#include "diagnostics/result_line.h"
#include "diagnostics/waits.h"
#include "editor/saved_document.h"
#include "media/media_store.h"

namespace qf {

using diagnostics::CheckEntry;
using diagnostics::CheckTable;
using diagnostics::SelfTestRun;

namespace {

const char* kindName(MediaKind kind) {
    switch (kind) {
    case MediaKind::video: return "video";
    case MediaKind::audio: return "audio";
    case MediaKind::image: return "image";
    }
    return "video";
}

std::string importLine(const QString& name, const MediaAsset& a) {
    using diagnostics::number;
    return "IMPORT OK " + name.toStdString() + " kind=" + kindName(a.kind) + " dur=" + number(a.duration) + " " +
           std::to_string(a.width) + "x" + std::to_string(a.height) + " fps=" + number(a.fps) +
           " audio=" + (a.hasAudio ? "true" : "false") + " converted=" + (a.playablePath ? "true" : "false");
}

// The clips of the base project, from the run's picked assets.
void buildBaseProject(SelfTestRun& run) {
    Project& p = run.base;
    p.width = 1280;
    p.height = 720;
    p.fps = 30;
    // Relies on a new project having two video and two audio tracks. mainVideo must be set as
    // well, which setUp checks before calling.
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id;
    const Uuid a1 = p.audioTracks[0].id, a2 = p.audioTracks[1].id;
    const Uuid l1 = Uuid::random(), l2 = Uuid::random();
    const Uuid main = run.mainVideo->id;

    Clip c1{.trackID = v1, .kind = ClipKind::video, .assetID = main, .start = 0, .duration = 2};
    c1.linkID = l1, c1.fadeIn = 0.5, c1.fadeInCurve = FadeCurve::easeIn;
    Clip c2{.trackID = a1, .kind = ClipKind::audio, .assetID = main, .start = 0, .duration = 2};
    c2.linkID = l1, c2.fadeIn = 0.5, c2.fadeInCurve = FadeCurve::easeIn;
    // Picks up both the timeline and the source at 2, where c1 stops, so the dissolve joins two
    // neighbouring clips.
    Clip c3{.trackID = v1, .kind = ClipKind::video, .assetID = main, .start = 2, .duration = 1, .sourceStart = 2,
            .speed = 4};
    c3.linkID = l2, c3.transitionIn = Transition{TransitionKind::dissolve, 0.5};
    Clip c4{.trackID = a1, .kind = ClipKind::audio, .assetID = main, .start = 2, .duration = 1, .sourceStart = 2,
            .speed = 4};
    c4.linkID = l2;
    // c3 ends at 3, which leaves half a second of empty v1 before this clip. Its own end at 4.5 is
    // the latest of all, as the optional clips end by 3.5 and 4.
    Clip c5{.trackID = v1, .kind = ClipKind::solid, .start = 3.5, .duration = 1};
    c5.color = RGBA{0.9, 0.2, 0.2, 1}, c5.fadeIn = 0.5;
    c5.transform = ClipTransform{.scale = 0.5, .x = 0.25, .y = -0.25};
    Clip c6{.trackID = v2, .kind = ClipKind::text, .start = 0.5, .duration = 2};
    c6.text.string = "Quillframe";
    c6.fadeIn = 0.5, c6.fadeOut = 0.5, c6.fadeOutCurve = FadeCurve::smooth;
    ColorGrade grade;
    grade.look = "Mono";
    grade.lookIntensity = 1;
    grade.highlights = WheelPoint{1, 0};
    c6.grade = grade;
    std::vector<Clip> clips{c1, c2, c3, c4, c5, c6};
    // 2.5 is where the text on the same track ends (0.5 + 2), and min keeps a short file from
    // being asked for more than it has.
    if (run.secondVideo)
        clips.push_back(Clip{.trackID = v2, .kind = ClipKind::video, .assetID = run.secondVideo->id, .start = 2.5,
                             .duration = std::min(1.0, run.secondVideo->duration)});
    if (run.firstAudio) {
        Clip c8{.trackID = a2, .kind = ClipKind::audio, .assetID = run.firstAudio->id, .start = 1,
                .duration = std::min(3.0, run.firstAudio->duration)};
        c8.gainDB = -6, c8.fadeOut = 1;
        clips.push_back(c8);
    }
    p.clips = CowVector<Clip>(std::move(clips));
    p.sanitize();
}

void finishRun(const std::shared_ptr<SelfTestRun>& run, const std::function<void(int)>& finished) {
    SelfTest::log(run->verdict.closingLine());
    finished(diagnostics::Verdict::exitStatus(true, run->verdict.holds()));
}

void runFrom(std::shared_ptr<SelfTestRun> run, std::shared_ptr<const CheckTable> table, std::size_t index,
             std::function<void(int)> finished) {
    const auto next = [run, table, index, finished] {
        // A later turn, so a long run never deepens the stack.
        QTimer::singleShot(0, [run, table, index, finished] { runFrom(run, table, index + 1, finished); });
    };
    if (run->endedEarly() || index >= table->entries().size()) {
        if (run->endedEarly()) run->verdict.join(false);
        finishRun(run, finished);
        return;
    }
    // A reference into the shared table; next holds that table, so the entry lasts while a body
    // keeps its callback.
    const CheckEntry& entry = table->entries()[index];
    // The first missing need decides the reason; the body is skipped and the run goes on to the
    // next entry.
    for (const auto& need : entry.needs) {
        if (need.present(*run)) continue;
        SelfTest::log(entry.tag + " FAIL " + need.failReason);
        run->verdict.join(false);
        next();
        return;
    }
    // One flag shared by all copies of the callback. A second call would run the rest of the table
    // twice, so it is dropped. A body that never calls back leaves the run waiting, and finished
    // is not reached.
    auto called = std::make_shared<bool>(false);
    entry.body(*run, [called, next] {
        if (std::exchange(*called, true)) return;
        next();
    });
}

// The nearest folder or file that exists on the way up from a path.
QFileInfo nearestExisting(const QString& path) {
    QFileInfo at(path);
    while (!at.exists()) {
        const QString up = at.absolutePath();
        // The top folder is its own parent, which ends the climb even if it does not exist. With
        // only /a present, /a/b/c leads to /a/b and then /a.
        if (up == at.absoluteFilePath()) break;
        at = QFileInfo(up);
    }
    return at;
}

}  // namespace

std::optional<std::string> SelfTest::folderProblem(const QString& mediaDir, const QString& outDir) {
    const auto line = [](const char* which, const QString& folder, const std::string& cause) {
        return std::string("SELFTEST FAIL ") + which + " " + folder.toStdString() + ": " + cause;
    };
    const QFileInfo media(mediaDir);
    if (!media.exists()) return line("media folder", mediaDir, "it does not exist");
    if (!media.isDir()) return line("media folder", mediaDir, "it is a file, not a folder");
    // On Unix a folder needs execute permission for its entries to be opened, besides read
    // permission to list them.
    if (!media.isReadable() || !media.isExecutable() || !QDir(mediaDir).isReadable())
        return line("media folder", mediaDir, "it cannot be read (no permission)");

    const QFileInfo out(outDir);
    if (out.exists() && !out.isDir()) return line("out folder", outDir, "it is a file, not a folder");
    // Makes the folder, parents included, so a passing result also leaves it in place for the
    // checks.
    if (!out.exists() && !QDir().mkpath(outDir)) {
        const QFileInfo blocking = nearestExisting(outDir);
        const std::string cause = !blocking.isDir()
                                      ? "it cannot be made: " + blocking.absoluteFilePath().toStdString() + " is a file"
                                      : "it cannot be made in " + blocking.absoluteFilePath().toStdString() +
                                            " (not writable)";
        return line("out folder", outDir, cause);
    }
    // Permissions alone do not tell (a read-only mount, the superuser): try.
    QTemporaryFile probe(QDir(outDir).filePath(".selftest-XXXXXX"));
    // The write is buffered, so a full disk may show only at the flush. The probe file removes
    // itself when it goes out of scope.
    if (!probe.open() || probe.write("x", 1) != 1 || !probe.flush())
        return line("out folder", outDir, "it cannot be written (" + probe.errorString().toStdString() + ")");
    return std::nullopt;
}

bool SelfTest::setUp(SelfTestRun& run) {
    log(std::string("base track: ") + (diagnostics::loadBaseVideo() ? "true" : "false"));
    // The checks' wall-clock limits stretch by how busy the machine is now.
    diagnostics::setRunSpeed(diagnostics::measureMachineSpeed());
    log("machine speed: " + diagnostics::runSpeed().text());
    run.media = std::make_unique<MediaStore>();
    run.media->setEnhancer(&AudioEnhancer::render);  // clips with voice isolation play their stems

    // Every entry, hidden files and folders too, in code-point order of the name.
    QDir dir(run.mediaDir);
    QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::NoSort);
    // QString's own order compares UTF-16 units and puts U+1F600 (first unit D83D) before U+FF01;
    // code points give the reverse. The order matters because the first fitting assets become the
    // main video and first audio below.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const QVector<uint> x = a.toUcs4(), y = b.toUcs4();
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    });
    for (const QString& name : names) {
        const auto asset = diagnostics::importAndWait(*run.media, dir.filePath(name));
        // A failed import does not stop the set-up; only the lack of a main video does.
        if (!asset) {
            log("IMPORT FAIL " + name.toStdString());
            continue;
        }
        run.fixtures.push_back(*asset);
        log(importLine(name, *asset));
    }
    run.base.assets = CowVector<MediaAsset>(run.fixtures);
    // The main video must have sound, since the base project uses it for linked picture and sound
    // clips. The second video, picked further down, may be silent.
    for (const MediaAsset& a : run.fixtures) {
        if (!run.mainVideo && a.kind == MediaKind::video && a.hasAudio) run.mainVideo = a;
        if (!run.firstAudio && a.kind == MediaKind::audio) run.firstAudio = a;
    }
    if (!run.mainVideo) {
        log("SELFTEST FAIL no video asset");
        return false;
    }
    for (const MediaAsset& a : run.fixtures)
        if (a.kind == MediaKind::video && a.id != run.mainVideo->id) {
            run.secondVideo = a;
            break;
        }
    buildBaseProject(run);
    log("project duration " + diagnostics::number(run.base.duration()));

    SavedDocument document;
    document.project = run.base;
    QSaveFile file(run.out("selftest.room"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(document.encodeCompact());
        file.commit();
    }
    return true;
}

void SelfTest::run(const QString& mediaDir, const QString& outDir, CheckTable checks,
                   std::function<void(int status)> finished) {
    if (const auto problem = folderProblem(mediaDir, outDir)) {
        log(*problem);
        // Called before run returns, and the first check also starts within this call, so the
        // caller must have its state ready beforehand.
        finished(1);
        return;
    }
    auto state = std::make_shared<SelfTestRun>();
    state->mediaDir = mediaDir;
    state->outDir = outDir;
    if (!setUp(*state)) {
        finished(1);
        return;
    }
    runChecks(state, std::move(checks), std::move(finished));
}

void SelfTest::runChecks(std::shared_ptr<SelfTestRun> run, CheckTable checks, std::function<void(int status)> finished) {
    // The table moves into one shared constant object, so later turns pass a pointer and do not
    // copy the checks.
    runFrom(std::move(run), std::make_shared<const CheckTable>(std::move(checks)), 0, std::move(finished));
}

}  // namespace qf
