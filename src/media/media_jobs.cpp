// The store's background jobs: waveforms, importing one file, and the
// reversed and voice-isolated sound of assets.

#include <QFileInfo>
#include <QImageReader>

#include "media/ffmpeg.h"
#include "media/media_store.h"
#include "media/media_work.h"
#include "model/clip.h"
#include "model/project.h"
#include "platform/core/main_thread.h"
#include "source/gate/blocking_work.h"
#include "source/reverse_audio.h"

namespace qf {

// ---- waveforms ----------------------------------------------------------------------------------

void MediaStore::makeWaveform(const Uuid& assetID, const MediaRuntime& runtime) {
    if (!runtime.hasAudioTrack || !runtime.file) return;
    // The mark goes in before the job starts, so a second call for the same asset returns here
    // while the first one runs. The completion clears it even when no waveform came out, which
    // lets a later call try again.
    if (!waveformJobs_.insert(assetID).second) return;
    // The job gets copies because it can outlast this call, while `runtime` is a reference to the
    // caller's object.
    const auto file = runtime.file;
    const int track = runtime.audioTrack;
    const QString cache = WaveformReader::fileFor(QString::fromStdString(runtime.path()));
    const std::uint64_t identity = runtime.identity;
    BlockingWork::run<std::optional<Waveform>>(
        this,
        [file, track, cache]() -> std::optional<Waveform> {
            if (auto loaded = WaveformReader::load(cache)) return loaded;
            auto made = WaveformReader::read(file, track, 200);
            if (made) WaveformReader::save(*made, cache);
            return made;
        },
        [this, assetID, identity](std::optional<Waveform> w) {
            // A job of an older opening leaves the newer one's mark alone.
            if (!isCurrent(assetID, identity)) return;
            waveformJobs_.erase(assetID);
            if (w) {
                waveforms_[assetID] = std::move(*w);
                // The reversed waveform is derived from the forward one, so it goes when that is
                // replaced; `waveform` builds it again for the next reversed clip that asks.
                reversedWaveforms_.erase(assetID);
            }
            notifyVisual();
        });
}

const Waveform* MediaStore::waveformOf(const Uuid& assetID) const {
    auto it = waveforms_.find(assetID);
    return it == waveforms_.end() ? nullptr : &it->second;
}

// Null means that no waveform is ready; this does not start a job. The reversed form is made on
// first use and kept per asset, so reversed clips of one asset share it. The result points into
// the store's maps, so use it before the entry is replaced or erased.
const Waveform* MediaStore::waveform(const Clip& clip) {
    if (!clip.assetID) return nullptr;
    auto it = waveforms_.find(*clip.assetID);
    if (it == waveforms_.end()) return nullptr;
    if (clip.reversed.value_or(false)) {
        auto r = reversedWaveforms_.find(*clip.assetID);
        if (r == reversedWaveforms_.end()) r = reversedWaveforms_.emplace(*clip.assetID, it->second.reversed()).first;
        return &r->second;
    }
    return &it->second;
}

// ---- importing one file ---------------------------------------------------------------------------

namespace {

// Goes by the name alone; the contents are read later by stillSize. The extension must come in
// lower case, since the supported names are lowered before they are compared: "jpg" can match,
// "JPG" cannot.
bool isStillExtension(const QString& extension) {
    if (extension.isEmpty()) return false;
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        if (QString::fromLatin1(f).toLower() == extension) return true;
    return false;
}

struct StillSize {
    int width = 0;
    int height = 0;
};

std::optional<StillSize> stillSize(const QString& path) {
    QImageReader reader(path);
    if (!reader.canRead()) return std::nullopt;
    QSize size = reader.size();
    if (!size.isValid()) {
        // Some formats know their size only once decoded.
        const QImage image = reader.read();
        if (image.isNull()) return std::nullopt;
        size = image.size();
    }
    // Every transformation with a quarter turn carries the Rotate90 bit, 270 degrees included, so
    // one test covers them. A photo stored as 4000 × 3000 with such a turn is reported as 3000 ×
    // 4000, the way it is shown.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    if (size.width() < 1 || size.height() < 1) return std::nullopt;
    return StillSize{size.width(), size.height()};
}

// What an import opened: `probed` describes the file that will be played, and `copy` is the path
// of the converted file, empty when the original is played as it is.
struct Playable {
    MediaStore::Probed probed;
    std::optional<std::string> copy;
};

// Probes, tests and, when our decoder cannot read the file, converts it.
std::optional<Playable> openForImport(const std::string& path, const CancelToken& cancel) {
    // A file that isn't there, or can't be read, fails at once: handing it to
    // the conversion would only run ffmpeg for seconds to learn the same.
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists() || !info.isReadable()) return std::nullopt;
    if (auto probed = MediaStore::probe(path)) {
        // A file that can be probed but whose video does not decode goes on to the conversion,
        // like one that cannot be probed. A file without video is accepted on the probe alone.
        if (!probed->runtime.hasVideoTrack || FFmpeg::videoDecodes(path)) return Playable{std::move(*probed), std::nullopt};
    }
    if (cancel && cancel->isCancelled()) return std::nullopt;
    auto copy = FFmpeg::makePlayable(path, cancel);
    if (!copy) return std::nullopt;
    // The copy is probed afresh because the record's duration, size and frame rate are taken from
    // the file that will be played.
    auto probed = MediaStore::probe(*copy);
    if (!probed) return std::nullopt;
    return Playable{std::move(*probed), copy};
}

}  // namespace

// The file is examined in a background job and the store's entries change in the completion alone,
// so a failed, cancelled or mismatched import leaves them as they were and hands `done` nothing.
// The extension picks the path: stills are measured through Qt, other files go through
// openForImport.
void MediaStore::importFile(const std::string& path, const std::optional<MediaAsset>& replacing,
                            std::function<void(std::optional<MediaAsset>)> done, CancelToken cancel) {
    if (!cancel) cancel = lifetime_;
    const QFileInfo info(QString::fromStdString(path));
    MediaAsset record;
    // A replacement keeps the id and the name, so clips that refer to the asset by id get the new
    // file without being edited.
    record.id = replacing ? replacing->id : Uuid::random();
    record.path = path;
    record.name = replacing ? replacing->name : info.completeBaseName().toStdString();
    const auto finish = [done](std::optional<MediaAsset> a) {
        if (done) done(std::move(a));
    };

    if (isStillExtension(info.suffix().toLower())) {
        const QString file = info.filePath();
        offMain<std::optional<StillSize>>([file] { return stillSize(file); },
                                          [this, record, replacing, finish, cancel](std::optional<StillSize> size) mutable {
                                              // Cancellation is tested again here because it may
                                              // have come while the size was being read.
                                              if (!size || (cancel && cancel->isCancelled())) return finish(std::nullopt);
                                              if (replacing && replacing->kind != MediaKind::image) return finish(std::nullopt);
                                              record.kind = MediaKind::image;
                                              record.width = size->width;
                                              record.height = size->height;
                                              forget(record.id);
                                              // Listed before its still is decoded: until the decode
                                              // ends it is being opened, not missing.
                                              opening_.insert(record.id);
                                              loadStill(record);
                                              finish(record);
                                          });
        return;
    }

    offMain<std::optional<Playable>>([path, cancel] { return openForImport(path, cancel); },
                                     [this, record, replacing, finish, cancel](std::optional<Playable> p) mutable {
                                         if (!p || (cancel && cancel->isCancelled())) return finish(std::nullopt);
                                         // `r` refers into `p`, whose runtime is handed to adopt
                                         // below, so whatever is needed from it must be read
                                         // before that call.
                                         const MediaRuntime& r = p->probed.runtime;
                                         const MediaKind kind = r.hasVideoTrack ? MediaKind::video : MediaKind::audio;
                                         // A replacement must be of the same kind: a video gives
                                         // way neither to a sound file here nor to a still in the
                                         // branch above.
                                         if (replacing && replacing->kind != kind) return finish(std::nullopt);
                                         record.playablePath = p->copy;
                                         record.kind = kind;
                                         record.duration = p->probed.info.duration;
                                         record.width = p->probed.info.width;
                                         record.height = p->probed.info.height;
                                         record.fps = p->probed.info.fps;
                                         record.hasAudio = r.hasAudioTrack;
                                         forget(record.id);
                                         adopt(std::move(p->probed.runtime), record);
                                         finish(record);
                                     });
}

// ---- reversed and enhanced sound ------------------------------------------------------------------

namespace {

// Gives nothing when the file does not open, has no audio track or has an empty one. The track's
// index and range are copied into the result together with the file, so callers need not look the
// track up again.
std::optional<OpenedSound> openSound(const QString& path) {
    auto file = av::MediaFile::open(path.toStdString());
    if (!file) return std::nullopt;
    const av::TrackInfo* t = file->firstTrack(av::MediaType::audio);
    if (!t || t->timeRange.isEmpty()) return std::nullopt;
    return OpenedSound{file, t->index, t->timeRange};
}

}  // namespace

// Does nothing for an unknown asset, one without sound, one whose reversed sound is installed or
// one whose job is running, so it can be called repeatedly. A failed job leaves no mark, and the
// next call starts a new one.
void MediaStore::prepareReversedAudio(const Uuid& assetID) {
    auto it = runtimes_.find(assetID);
    if (it == runtimes_.end() || it->second.reversedAudio || !it->second.hasAudioTrack) return;
    if (reverseJobs_.contains(assetID)) return;
    const MediaRuntime& r = it->second;
    // The name is derived from the path, so a rendering left by an earlier job is found by the
    // exists test below and opened without rendering again.
    const QString out = Reverser::folder() + "/" + ReverseAudio::cacheName(QString::fromStdString(r.path())) + ".wav";
    const std::uint64_t job = ++nextJob_;
    reverseJobs_[assetID] = job;
    const auto file = r.file;
    const int track = r.audioTrack;
    const std::uint64_t identity = r.identity;
    offMain<std::optional<OpenedSound>>(
        [file, track, out]() -> std::optional<OpenedSound> {
            if (!QFileInfo::exists(out)) {
                try {
                    ReverseAudio::render(file, track, out);
                } catch (const std::exception&) {
                    return std::nullopt;  // the clip plays without reversed sound until asked again
                }
            }
            return openSound(out);
        },
        [this, assetID, job, identity](std::optional<OpenedSound> sound) {
            // The number tells a cancelled job from its successor. If job 5 is cancelled and job 6
            // started for the same asset, the map holds 6 when 5 ends: 5 installs nothing and
            // leaves the entry of 6 in place.
            const bool mine = reverseJobs_.contains(assetID) && reverseJobs_.at(assetID) == job;
            if (mine) reverseJobs_.erase(assetID);
            // Dropped when cancelled, or when the asset was reopened or forgotten.
            if (mine && sound && isCurrent(assetID, identity)) {
                runtimes_.at(assetID).reversedAudio = std::move(*sound);
                if (onReverseReady_) onReverseReady_();
            }
            // Whoever waits (an export) goes on once the sound is in place.
            finishSoundJob(assetID, job, false);
        },
        true);
}

void MediaStore::prepareEnhancedAudio(const Uuid& assetID) {
    auto it = runtimes_.find(assetID);
    if (it == runtimes_.end() || it->second.enhancedAudio || !it->second.hasAudioTrack) return;
    if (enhanceJobs_.contains(assetID)) return;
    const MediaRuntime& r = it->second;
    const VoiceStems stems = VoiceStems::of(QString::fromStdString(r.path()));
    // Progress is shown just for stems that have yet to be made; when they are ready, the job
    // merely opens them and no entry appears.
    if (!stems.ready()) {
        enhanceProgress_[assetID] = 0;
        emit enhanceProgressChanged();
    }
    const std::uint64_t job = ++nextJob_;
    enhanceJobs_[assetID] = job;
    const auto file = r.file;
    const int track = r.audioTrack;
    const std::uint64_t identity = r.identity;
    const auto separator = enhancer_;
    // Shared by the job and the store: cancelSoundJobs can erase the store's pointer while the job
    // goes on polling its own.
    const auto cancel = std::make_shared<CancelFlag>();
    enhanceCancels_[assetID] = cancel;
    QPointer<MediaStore> weak(this);
    // At most one report per hundredth, plus the last; never creates an entry.
    const auto progress = [weak, assetID, last = std::make_shared<double>(0.0)](double x) {
        // After a report at 0.30, 0.305 is dropped and 0.32 passes. The negated form drops NaN as
        // well. `last` is held by pointer so that copies of this callback count from the same
        // value.
        if (!(x >= 1 || x - *last >= 0.01)) return;
        *last = x;
        onMainThread(weak, [weak, assetID, x] {
            auto e = weak->enhanceProgress_.find(assetID);
            if (e == weak->enhanceProgress_.end()) return;
            e->second = x;
            emit weak->enhanceProgressChanged();
        });
    };
    offMain<std::optional<std::vector<OpenedSound>>>(
        [file, track, stems, separator, progress, cancel]() -> std::optional<std::vector<OpenedSound>> {
            if (!stems.ready()) {
                try {
                    separator(file, track, stems, progress, [cancel] { return cancel->isCancelled(); });
                } catch (const std::exception&) {
                    return std::nullopt;
                }
            }
            std::vector<OpenedSound> out;
            // The order is fixed, voice first and the rest second, so the position in the vector
            // tells the stems apart once both have opened.
            for (const QString& stem : {stems.voice, stems.rest})
                if (auto s = openSound(stem)) out.push_back(std::move(*s));
            return out;
        },
        [this, assetID, job, identity](std::optional<std::vector<OpenedSound>> sounds) {
            const bool mine = enhanceJobs_.contains(assetID) && enhanceJobs_.at(assetID) == job;
            if (mine) {
                enhanceJobs_.erase(assetID);
                enhanceCancels_.erase(assetID);
                if (enhanceProgress_.erase(assetID)) emit enhanceProgressChanged();
            }
            // Both stems or none: if one fails to open, the size is 1 and nothing is installed, so
            // a later request tries again.
            if (mine && sounds && sounds->size() == 2 && isCurrent(assetID, identity)) {
                runtimes_.at(assetID).enhancedAudio = std::move(*sounds);
                if (onEnhanceReady_) onEnhanceReady_();
            }
            // Whoever waits (an export) goes on once the stems are in place.
            finishSoundJob(assetID, job, true);
        },
        true);
}

void MediaStore::finishSoundJob(const Uuid&, std::uint64_t job, bool) {
    auto w = jobWaiters_.find(job);
    if (w == jobWaiters_.end()) return;
    // The list is taken out of the map before any callback runs, because a callback may start
    // another job and register with waitForJob, which changes the map.
    auto waiters = std::move(w->second);
    jobWaiters_.erase(w);
    for (auto& f : waiters) f();
}

// Waiting is tied to the job's number rather than the asset, so a callback still fires when its
// job was cancelled and a newer one took the asset's place. Register while the job is running,
// since its list is run when it ends.
void MediaStore::waitForJob(std::uint64_t job, std::function<void()> then) { jobWaiters_[job].push_back(std::move(then)); }

void MediaStore::cancelSoundJobs(const Uuid& assetID) {
    // The jobs run on; their results are not installed (they are no longer
    // the asset's jobs), and whoever waits for them still hears they ended.
    reverseJobs_.erase(assetID);
    enhanceJobs_.erase(assetID);
    if (auto c = enhanceCancels_.find(assetID); c != enhanceCancels_.end()) {
        // This asks the separation to stop early. A reverse render has no such flag and runs to
        // its end, leaving its file for a later request.
        c->second->cancel();
        enhanceCancels_.erase(c);
    }
    if (enhanceProgress_.erase(assetID)) emit enhanceProgressChanged();
}

// Returns at once: either the installed sound or nothing, with a job started if one is possible.
// The caller asks again after onReverseReady_ has been called; asking earlier does not start a
// second job while the first runs.
std::optional<OpenedSound> MediaStore::reversedAudio(const Uuid& assetID) {
    auto it = runtimes_.find(assetID);
    if (it != runtimes_.end() && it->second.reversedAudio) return it->second.reversedAudio;
    prepareReversedAudio(assetID);
    return std::nullopt;
}

std::optional<std::vector<OpenedSound>> MediaStore::enhancedAudio(const Uuid& assetID) {
    auto it = runtimes_.find(assetID);
    if (it != runtimes_.end() && it->second.enhancedAudio) return it->second.enhancedAudio;
    prepareEnhancedAudio(assetID);
    return std::nullopt;
}

namespace {

// Clips of other kinds do not count even when reversed, so a reversed video clip by itself does
// not cause its sound to be rendered.
bool isReversedSound(const Clip& c) { return c.kind == ClipKind::audio && c.reversed.value_or(false) && c.assetID; }
bool isIsolatedSound(const Clip& c) {
    return c.kind == ClipKind::audio && c.voiceIsolation && c.voiceIsolation->on && c.assetID;
}

}  // namespace

// Assets that are not open or have no audio track are passed over, matching the cases in which
// prepareReversedAudio starts no job. After a failed render this is still true, so it must not
// serve as the sole condition of a loop that waits.
bool MediaStore::needsReversedAudio(const Project& project) const {
    for (const Clip& c : project.clips) {
        if (!isReversedSound(c)) continue;
        auto it = runtimes_.find(*c.assetID);
        if (it != runtimes_.end() && it->second.hasAudioTrack && !it->second.reversedAudio) return true;
    }
    return false;
}

bool MediaStore::needsEnhancedAudio(const Project& project) const {
    for (const Clip& c : project.clips) {
        if (!isIsolatedSound(c)) continue;
        auto it = runtimes_.find(*c.assetID);
        if (it != runtimes_.end() && it->second.hasAudioTrack && !it->second.enhancedAudio) return true;
    }
    return false;
}

void MediaStore::prepareInTurn(std::vector<Uuid> ids, bool enhance, std::function<void()> done) {
    // One job after another: each step starts the next id's job and, when one
    // runs, continues once it has ended. Waiters hold the step; it holds itself weakly.
    QPointer<MediaStore> weak(this);
    // The position is kept behind a pointer because the closure's own captures are const, and it
    // must survive from one resumption to the next.
    auto next = std::make_shared<std::size_t>(0);
    auto step = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = step;
    *step = [weak, ids = std::move(ids), enhance, next, done = std::move(done), self] {
        while (weak && *next < ids.size()) {
            // The position moves on before the job starts, so a job that fails is not repeated and
            // the ids after it still get their turn.
            const Uuid id = ids[(*next)++];
            enhance ? weak->prepareEnhancedAudio(id) : weak->prepareReversedAudio(id);
            const auto& jobs = enhance ? weak->enhanceJobs_ : weak->reverseJobs_;
            // No entry means there is nothing to wait for. With ids A, B and C, where B is already
            // prepared, the first call starts A and returns; when A ends, the loop passes B and
            // starts C; when C ends, `done` runs. A job that another caller started earlier is
            // waited for in the same way.
            if (auto job = jobs.find(id); job != jobs.end()) {
                // The lock succeeds because whoever is running the step holds it: prepareInTurn's
                // local pointer the first time, the waiter's `again` later. Capturing `step`
                // itself in the closure would form a cycle that is not freed.
                weak->waitForJob(job->second, [again = self.lock()] { (*again)(); });
                return;
            }
        }
        // With an empty list this runs before prepareInTurn returns, so callers must be ready for
        // `done` during their own call. It reports that the turns are over, not that every job
        // succeeded.
        if (done) done();
    };
    (*step)();
}

// The set leaves one id per asset: three reversed clips of the same sound ask for one job. Assets
// already prepared may be among the ids, as prepareInTurn passes them without waiting.
void MediaStore::prepareReversedAudioFor(const Project& project, std::function<void()> done) {
    std::set<Uuid> ids;
    for (const Clip& c : project.clips)
        if (isReversedSound(c)) ids.insert(*c.assetID);
    prepareInTurn({ids.begin(), ids.end()}, false, std::move(done));
}

void MediaStore::prepareEnhancedAudioFor(const Project& project, std::function<void()> done) {
    std::set<Uuid> ids;
    for (const Clip& c : project.clips)
        if (isIsolatedSound(c)) ids.insert(*c.assetID);
    // Taking turns also means that this call has one separation under way at a time, however many
    // assets the project isolates.
    prepareInTurn({ids.begin(), ids.end()}, true, std::move(done));
}

}  // namespace qf
