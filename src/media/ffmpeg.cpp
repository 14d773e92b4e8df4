/*
 * Converts media files into .mov copies in a cache folder by running ffmpeg as a child process.
 * `makePlayable` tries the cheapest command first and accepts a result only after reading it back,
 * going from copying the streams, through encoding the sound, to encoding both. `run` executes
 * each command, watching for cancellation and for an output that has stopped growing. Work on one
 * output path is serialized by a lock, and each conversion writes to a private scratch file that
 * takes the final name only on success. `sweepLeftovers` picks out scratch files by the same
 * naming scheme, so that finished copies are not touched.
 */
#include "media/ffmpeg.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

#include "platform/av/audio_reader.h"
#include "platform/av/video_reader.h"
#include "platform/core/app_paths.h"
#include "platform/core/child_process.h"
#include "platform/core/part_file.h"
#include "source/reverse_audio.h"

namespace qf {

namespace {

std::mutex candidatesLock;
// None means the built-in list. A list that is set but empty is different: `binary` then finds no
// ffmpeg at all. Read and write it only under `candidatesLock`.
std::optional<QStringList> candidatesOverride;

// One lock per output path, so two conversions of one source take turns.
class OutputLocks {
public:
    // The map holds weak pointers, so a mutex lives only as long as some caller keeps the returned
    // pointer; hold on to it for as long as the mutex is locked. Callers that overlap get the same
    // mutex, and a later one gets a new mutex in the old slot.
    std::shared_ptr<std::mutex> lockFor(const QString& path) {
        std::lock_guard guard(lock_);
        auto& slot = locks_[path];
        auto held = slot.lock();
        if (!held) slot = held = std::make_shared<std::mutex>();
        return held;
    }

private:
    std::mutex lock_;
    std::map<QString, std::weak_ptr<std::mutex>> locks_;
};
OutputLocks outputLocks;

// The pieces of the commands.
QStringList head(const QString& src) { return {"-y", "-i", src, "-map", "0:v:0?", "-map", "0:a:0?"}; }
const QStringList kTagHvc1{"-tag:v", "hvc1"};
const QStringList kSoundToAac{"-c:a", "aac", "-b:a", "256k"};
// The hardware encoders of other platforms are not here; the software
// encoders take their place at comparable quality.
const QStringList kVideoHevc{"-c:v", "libx265", "-crf", "22", "-preset", "fast", "-profile:v", "main10",
                             "-pix_fmt", "yuv420p10le", "-tag:v", "hvc1"};
const QStringList kVideoH264{"-c:v", "libx264", "-crf", "20", "-preset", "fast", "-pix_fmt", "yuv420p"};

bool probes(const std::string& path) { return MediaStore::probe(path).has_value(); }

}  // namespace

// Limits the time without any change in the output's size, not the length of the whole run, so a
// long conversion that keeps writing is not stopped.
double FFmpeg::stallSeconds = 120;

// The order is the order of preference: an ffmpeg beside the program comes before the installed
// ones. The program's folder is known only once a QCoreApplication exists, so without one that
// entry is left out.
QStringList FFmpeg::candidates() {
    {
        std::lock_guard guard(candidatesLock);
        if (candidatesOverride) return *candidatesOverride;
    }
    QStringList list;
    if (QCoreApplication::instance()) list << QCoreApplication::applicationDirPath() + "/ffmpeg";
    list << "/usr/local/bin/ffmpeg" << "/usr/bin/ffmpeg";
    return list;
}

void FFmpeg::setCandidatesForTesting(std::optional<QStringList> candidates) {
    std::lock_guard guard(candidatesLock);
    candidatesOverride = std::move(candidates);
}

std::optional<QString> FFmpeg::binary() {
    for (const QString& c : candidates()) {
        const QFileInfo info(c);
        if (info.isFile() && info.isExecutable()) return c;
    }
    return std::nullopt;
}

QString FFmpeg::cacheDir() { return appDataSubdir("Converted"); }

// `run` puts these before the command's own arguments, hence before "-i", so that they apply to
// the input. The protocol list keeps an input that refers to other addresses from opening anything
// but files, and "-nostdin" keeps ffmpeg from reading the terminal.
QStringList FFmpeg::fixedArguments() {
    return {"-hide_banner", "-loglevel", "error", "-nostdin", "-protocol_whitelist", "file"};
}

// Blocks until the process ends. The last of `arguments` must be the output path, because its size
// is how progress is measured.
bool FFmpeg::run(const QString& program, const QStringList& arguments, const CancelToken& cancel) {
    if (cancel && cancel->isCancelled()) return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(fixedArguments() + arguments);
    // All three streams go to the null device: nobody reads them here, and output left unread in a
    // pipe would pile up.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    endWithThisProcess(process);
    process.start();
    if (!process.waitForStarted(10000)) return false;

    using Clock = std::chrono::steady_clock;
    const QString output = arguments.isEmpty() ? QString() : arguments.last();
    // -1 differs from any real size, so the first look at the output already counts as progress.
    qint64 lastSize = -1;
    auto lastProgress = Clock::now();
    // Wakes every 200 ms to look at the token and the output. A false result can also mean that
    // the process is no longer running, which the state test below sorts out.
    while (!process.waitForFinished(200)) {
        if (process.state() == QProcess::NotRunning) break;
        if (cancel && cancel->isCancelled()) {
            process.kill();
            process.waitForFinished(5000);
            return false;
        }
        // Without an output path the size stays -1, so the stall clock is never reset and the
        // whole run has to fit in `stallSeconds`.
        const qint64 size = output.isEmpty() ? -1 : QFileInfo(output).size();
        // Any change counts, also a shrinking file, as when a command starts over on what the one
        // before it left.
        if (size != lastSize) {
            lastSize = size;
            lastProgress = Clock::now();
        } else if (std::chrono::duration<double>(Clock::now() - lastProgress).count() > stallSeconds) {
            // Waits after the kill so that the process has normally ended, and no longer writes,
            // when the caller removes or reuses the output.
            process.kill();
            process.waitForFinished(5000);
            return false;
        }
    }
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

namespace {

constexpr const char* kScratchMark = ".convert-";
constexpr int kScratchTag = 8;

// A new private name beside the copy at `out`: "." + the copy's name without
// ".mov" + ".convert-" + 8 hex digits + ".mov" (ffmpeg goes by the extension).
QString scratchFor(const QString& out) {
    // For "/c/ab.mov" this gives a name like "/c/.ab.convert-0f3a9c1e.mov". Being in the same
    // folder, it can later be renamed into place without copying the data.
    const QFileInfo copy(out);
    return copy.absolutePath() + "/." + copy.completeBaseName() + kScratchMark +
           QUuid::createUuid().toString(QUuid::Id128).left(kScratchTag) + ".mov";
}

// Must stay in step with `scratchFor`, with which it shares the mark and the tag length. A
// finished copy such as "ab.mov" does not match, as it lacks both the leading dot and the mark.
bool isScratchName(const std::string& name) {
    static const QRegularExpression form(QStringLiteral("^\\..+") + QRegularExpression::escape(kScratchMark) +
                                         QStringLiteral("[0-9a-f]{%1}\\.mov$").arg(kScratchTag));
    return form.match(QString::fromStdString(name)).hasMatch();
}

}  // namespace

int FFmpeg::sweepLeftovers() {
    const QString folder = cacheDir();
    return sweepUnheld(folder.toStdString(), isScratchName);
}

// `makePlayable` uses this path as the key of its lock too, so two sources that map to one name
// also take turns.
QString FFmpeg::outputFor(const std::string& source) {
    return cacheDir() + "/" + ReverseAudio::cacheName(QString::fromStdString(source)) + ".mov";
}

std::optional<std::string> FFmpeg::makePlayable(const std::string& source, const CancelToken& cancel) {
    const auto program = binary();
    if (!program) return std::nullopt;
    if (QCoreApplication::instance() && QCoreApplication::arguments().contains("--import-test")) {
        const QByteArray line = "IMPORT converting with " + program->toUtf8() + "\n";
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
        std::fflush(stderr);
    }
    const QString out = outputFor(source);
    // Declared before the guard, so it is destroyed after it: the mutex must still exist when the
    // guard unlocks it.
    const auto lock = outputLocks.lockFor(out);
    std::lock_guard guard(*lock);

    // Each command writes a private file beside the copy; only a result that
    // passed its tests is moved to the copy's name. The file is held locked
    // while it may be written, so a sweep takes it only once a conversion
    // that was killed left it.
    std::unique_ptr<PartFile> held;
    // Every attempt draws a new random tag, so a name that is already taken does not end the
    // conversion.
    for (int attempt = 0; attempt < 8 && !held; ++attempt)
        held = PartFile::createNamed(scratchFor(out).toStdString());
    if (!held) return std::nullopt;
    const QString part = QString::fromStdString(held->path());
    const std::string partPath = part.toStdString();
    const QString src = QString::fromStdString(source);
    // An old copy is removed first because QFile::rename does not replace an existing file. If the
    // rename fails, the scratch file goes too, and the caller gets none.
    const auto accept = [&]() -> std::optional<std::string> {
        QFile::remove(out);
        if (!QFile::rename(part, out)) {
            QFile::remove(part);
            return std::nullopt;
        }
        return out.toStdString();
    };
    const auto ran = [&](const QStringList& args) { return run(*program, args, cancel); };
    // `part` comes last, where `run` looks for the output. All commands write the same scratch
    // file, each replacing what the one before it left.
    const auto copy = [&](const QStringList& tag) { return ran(head(src) + QStringList{"-c", "copy"} + tag + QStringList{part}); };
    const auto soundFix = [&](const QStringList& tag) {
        return ran(head(src) + QStringList{"-c:v", "copy"} + tag + kSoundToAac + QStringList{part});
    };

    // Set once the picture has proved to decode from a plain copy but no result could be kept;
    // trying the other tag is then skipped in favour of encoding.
    bool encodeNow = false;
    for (const QStringList& tag : {kTagHvc1, QStringList{}}) {
        if (encodeNow || (cancel && cancel->isCancelled())) break;
        // With the hvc1 tag the copy may fail or not decode, for instance when the picture is not
        // HEVC; the second round leaves the choice of tag to ffmpeg.
        if (!copy(tag) || !probes(partPath) || !FFmpeg::videoDecodes(partPath)) continue;
        if (FFmpeg::soundPlays(partPath)) return accept();
        // The picture is not decoded again, since it is copied with the same tag that has just
        // passed.
        if (soundFix(tag) && probes(partPath) && FFmpeg::soundPlays(partPath)) return accept();
        // Back to the copy whose picture decoded, sound or not.
        if (copy(tag) && probes(partPath)) return accept();
        // Reached when the sound could not be repaired and repeating the copy failed as well. The
        // repeat is needed because `soundFix` has written over the copy that decoded.
        encodeNow = true;
    }
    // HEVC comes first and keeps 10 bits per channel; the 8-bit H.264 form is the fallback when
    // that command fails or its result does not pass.
    for (const QStringList& video : {kVideoHevc, kVideoH264}) {
        if (cancel && cancel->isCancelled()) break;
        if (!ran(head(src) + video + kSoundToAac + QStringList{part})) continue;
        if (!probes(partPath)) continue;
        if (FFmpeg::videoDecodes(partPath)) return accept();
    }
    // Also reached after cancelling, so a conversion that was given up leaves no half-written file
    // behind.
    QFile::remove(part);
    return std::nullopt;
}

// Tries for a first frame only, which keeps the test quick on long files. A file that can't be
// opened, or has no video track, passes: `probes` judges the former, and sound alone must not fail
// a test of the picture.
bool FFmpeg::videoDecodes(const std::string& path) {
    auto file = av::MediaFile::open(path);
    if (!file) return true;  // as when the track list cannot be read: not this test's failure
    const av::TrackInfo* track = file->firstTrack(av::MediaType::video);
    if (!track) return true;
    auto reader = av::VideoReader::open(file, track->index, av::TimeRange{0, 2}, av::VideoOutputSettings{});
    if (!reader) return false;
    // The status is read after `next`, because a failure shows only once the reader has tried to
    // decode.
    const bool decoded = reader->next() != nullptr && reader->status() != av::ReaderStatus::failed;
    reader->cancel();
    return decoded;
}

// The same test for sound: one buffer from the start has to decode. A file without an audio track
// passes, so silent videos are not sent on to have their sound encoded.
bool FFmpeg::soundPlays(const std::string& path) {
    auto file = av::MediaFile::open(path);
    if (!file) return true;
    const av::TrackInfo* track = file->firstTrack(av::MediaType::audio);
    if (!track) return true;
    auto reader = av::AudioReader::open(file, track->index, av::TimeRange{0, 1}, av::AudioOutputSettings{});
    if (!reader) return false;
    av::AudioBuffer buffer;
    const bool decoded = reader->next(buffer) && reader->status() != av::ReaderStatus::failed;
    reader->cancel();
    return decoded;
}

}  // namespace qf
