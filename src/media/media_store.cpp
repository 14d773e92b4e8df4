/*
 * Opens media files on workers and keeps what came of them by asset id on the main thread.
 * `restore` queues the movies and sounds, several `openNext` chains each run `openOne` on a
 * worker, and its `probe` builds the runtime that `adopt` then installs. Adoption numbers each
 * opening, so a late result can be matched against the current one with `isCurrent`, and starts
 * the poster, waveform and delayed warm-ups. Delayed work is tied to the store's life, and the
 * destructor cancels, waits and only then lets go of grabbers and runtimes.
 */
#include "media/media_store.h"

#include <sys/stat.h>

#include <cmath>

#include <QThread>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "media/bookmark.h"
#include "media/ffmpeg.h"
#include "media/media_work.h"
#include "model/clip.h"
#include "model/project.h"
#include "platform/core/main_thread.h"

namespace qf {

// ---- records --------------------------------------------------------------------------------

std::optional<FileStamp> FileStamp::of(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    FileStamp s;
    s.size = static_cast<std::int64_t>(st.st_size);
    s.modified = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    s.fileNumber = static_cast<std::uint64_t>(st.st_ino);
    return s;
}

ThumbKey ThumbKey::make(const Uuid& asset, double seconds) {
    // 1.2346 s becomes 1235 and 1.2344 s becomes 1234, so times that round to the same millisecond
    // share one cache entry.
    return {asset, static_cast<std::int64_t>(std::llround(seconds * 1000))};
}

std::size_t ThumbKeyHash::operator()(const ThumbKey& k) const {
    return std::hash<Uuid>{}(k.asset) * 31 + std::hash<std::int64_t>{}(k.ms);
}

std::shared_ptr<FrameGrabber> MediaRuntime::makeGenerator(int maximumWidth, int maximumHeight,
                                                          std::optional<double> tolerance) const {
    // None without a usable picture track. The render context is passed along as it is now, so it
    // must be set before the first grabber is made; `adopt` does so.
    if (!file || !hasVideoTrack) return nullptr;
    return std::shared_ptr<FrameGrabber>(makeFrameGrabber(file, sourceColor, maximumWidth, maximumHeight, tolerance, renderContext));
}

std::shared_ptr<FrameGrabber> MediaRuntime::scrubGenerator() const {
    std::lock_guard guard(lazy_->lock);
    // The outer optional says whether making was tried, the inner pointer what came of it, so a
    // null result is kept and not tried again. `makeGenerator` may be called under the lock
    // because it takes none itself; calling another of these lazy getters here would deadlock, as
    // they all share this one mutex.
    if (!lazy_->scrub) lazy_->scrub = makeGenerator(400, 240, 1.0 / 10);
    return *lazy_->scrub;
}

std::shared_ptr<FrameGrabber> MediaRuntime::viewerGenerator() const {
    std::lock_guard guard(lazy_->lock);
    if (!lazy_->viewer) lazy_->viewer = makeGenerator(1920, 1920, 1.0 / 30);
    return *lazy_->viewer;
}

std::shared_ptr<ReverseFrames> MediaRuntime::reverseFrames() const {
    std::lock_guard guard(lazy_->lock);
    // Anything but a standard source asks for the non-standard reading, with the read settings of
    // its own colour.
    if (!lazy_->reverse) {
        lazy_->reverse = (file && hasVideoTrack)
                             ? ReverseFrames::make(file, videoTrack, naturalWidth, naturalHeight,
                                                   sourceColor.kind() != SourceColor::Kind::standard,
                                                   sourceColor.readSettings())
                             : nullptr;
    }
    return *lazy_->reverse;
}

std::shared_ptr<ReverseFrames> MediaRuntime::hdrFrames() const {
    std::lock_guard guard(lazy_->lock);
    // Made for HDR sources only, and read with the HLG settings whatever the source's own are. An
    // SDR file stores null here and keeps answering none.
    if (!lazy_->hdr) {
        lazy_->hdr = (file && hasVideoTrack && sourceColor.isHDR())
                         ? ReverseFrames::make(file, videoTrack, naturalWidth, naturalHeight, true,
                                               SourceColor::hlgReadSettings())
                         : nullptr;
    }
    return *lazy_->hdr;
}

MediaStore::MediaStore()
    : strips_(std::make_unique<ScrubStrips>()),
      scrubCache_(std::make_unique<ScrubCache>()),
      workers_(std::make_unique<WorkQueue>("quillframe.media", std::max(QThread::idealThreadCount(), kOpenWindow))) {}

MediaStore::~MediaStore() {
    // Imports and conversions stop (a running ffmpeg is killed) and work not
    // yet started is dropped; what runs is waited for, so no worker of this
    // store is still reading files or decoding pictures once it is gone.
    // Their answers find the store gone and are dropped.
    lifetime_->cancel();
    // Voice isolations run on the shared pool, which the application waits
    // for as it quits: they stop at their next check instead of holding it up.
    for (auto& [id, cancel] : enhanceCancels_) cancel->cancel();
    // Comes after the cancelling above, or the wait would last as long as whole conversions.
    workers_->waitForIdle();
    // Grabbers answer what they were asked and stop, here on the main thread.
    posterGrabbers_.clear();
    runtimes_.clear();
}

void MediaStore::setScrubCaches(std::unique_ptr<ScrubStrips> strips, std::unique_ptr<ScrubCache> cache) {
    // A null argument leaves the present cache in place, since `strips()` and `scrubCache()`
    // dereference without a check.
    if (strips) strips_ = std::move(strips);
    if (cache) scrubCache_ = std::move(cache);
}

bool MediaStore::isOffline(const MediaAsset& asset) const {
    if (asset.kind == MediaKind::image) return !stills_.contains(asset.id);
    return !runtimes_.contains(asset.id);
}

// The opening mark only hides the offline state: an asset still marked but already open is not
// offline either way.
bool MediaStore::looksOffline(const MediaAsset& asset) const { return isOffline(asset) && !opening_.contains(asset.id); }

void MediaStore::expect(const std::vector<MediaAsset>& assets) {
    for (const auto& a : assets)
        if (isOffline(a)) opening_.insert(a.id);
}

void MediaStore::opened(const Uuid& assetID) {
    // Only the call that really removes the mark notifies; repeating it does nothing.
    if (opening_.erase(assetID)) notifyVisual();
}

std::map<Uuid, FileStamp> MediaStore::changedOnDisk(const std::vector<MediaAsset>& assets) const {
    std::map<Uuid, FileStamp> changed;
    for (const auto& a : assets) {
        auto it = stamps_.find(a.id);
        // Without a stamp from adoption there is nothing to compare with.
        if (it == stamps_.end()) continue;
        // The imported file itself: a playable copy changes only when we make it.
        auto now = FileStamp::of(a.path);
        // A file replaced by another of equal size and time still differs by its inode. The stored
        // stamp is left as it was, so the same change is reported on every call until the asset is
        // adopted again or forgotten.
        if (now && !(*now == it->second)) changed[a.id] = *now;
    }
    return changed;
}

void MediaStore::forget(const Uuid& assetID) {
    runtimes_.erase(assetID);
    if (posters_.erase(assetID)) emit postersChanged();
    waveforms_.erase(assetID);
    reversedWaveforms_.erase(assetID);
    stills_.erase(assetID);
    // These keys pair the asset with a time, so its entries can only be found by going through the
    // whole cache.
    std::erase_if(thumbs_, [&](const auto& e) { return e.first.asset == assetID; });
    std::erase_if(pendingThumbs_, [&](const ThumbKey& k) { return k.asset == assetID; });
    std::erase_if(scrubFrames_, [&](const auto& e) { return e.first.asset == assetID; });
    waveformJobs_.erase(assetID);
    stamps_.erase(assetID);
    strips_->forget(assetID);
    scrubCache_->forget(assetID);
}

std::optional<std::string> MediaStore::soundURL(const Uuid& assetID) const {
    auto it = runtimes_.find(assetID);
    if (it == runtimes_.end() || !it->second.hasAudioTrack) return std::nullopt;
    return it->second.path();
}

av::FramePtr MediaStore::still(const std::optional<Uuid>& assetID) const {
    if (!assetID) return nullptr;
    auto it = stills_.find(*assetID);
    return it == stills_.end() ? nullptr : it->second;
}

std::optional<std::string> MediaStore::tagURL(const Uuid& assetID) const {
    auto it = tagURLs_.find(assetID);
    if (it == tagURLs_.end()) return std::nullopt;
    return it->second;
}

std::optional<FileStamp> MediaStore::stamp(const Uuid& assetID) const {
    auto it = stamps_.find(assetID);
    if (it == stamps_.end()) return std::nullopt;
    return it->second;
}

void MediaStore::notifyVisual() {
    // Calls at 0, 20 and 40 ms lead to one callback at about 50 ms: the first starts the timer and
    // the others find it running.
    if (visualUpdateScheduled_) return;
    visualUpdateScheduled_ = true;
    QTimer::singleShot(kVisualUpdateMs, this, [this] {
        // Cleared before the callback, so a change reported from inside it schedules a new update
        // and is not lost.
        visualUpdateScheduled_ = false;
        if (onVisualUpdate_) onVisualUpdate_();
    });
}

void MediaStore::later(double seconds, std::function<void()> work) {
    // With the store as the timer's context, Qt drops the call when the store is destroyed, so
    // `work` may capture `this`.
    QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), this, std::move(work));
}

bool MediaStore::isCurrent(const Uuid& assetID, std::uint64_t identity) const {
    auto it = runtimes_.find(assetID);
    // If an asset was adopted as 7 and again as 8, work begun for 7 gets false here, and so does
    // work for an asset forgotten since.
    return it != runtimes_.end() && it->second.identity == identity;
}

// The `qf::` is needed: unqualified, the name would find this member and call itself.
std::optional<json::Bytes> MediaStore::makeBookmark(const std::string& path) { return qf::makeBookmark(path); }

// ---- probing ----------------------------------------------------------------------------------

std::optional<MediaStore::Probed> MediaStore::probe(const std::string& path) {
    // Touches no store, only the file, so any worker can run it.
    auto file = av::MediaFile::open(path);
    if (!file || !file->isPlayable()) return std::nullopt;
    Probed out;
    MediaRuntime& r = out.runtime;
    // A clip reads each track from the file's start: a picture that starts
    // later shows its first frame until then and a sound is silent, so the
    // two stay where the file puts them against each other (and a source
    // time is the same file time for both).
    const auto fromFileStart = [](av::TimeRange range) { return range.start > 0 ? av::TimeRange::from(0, range.end()) : range; };
    r.asset.path = path;
    r.file = file;
    bool listsVideo = false;
    for (const av::TrackInfo& t : file->tracks()) {
        if (t.type == av::MediaType::video) {
            // Set before the track is judged, so a picture that cannot be decoded still counts as
            // listed in the test after the loop.
            listsVideo = true;
            // The first usable track wins; an unusable one before it is passed over.
            if (r.hasVideoTrack) continue;
            // Written as a negated comparison so that a NaN duration is refused too.
            if (!t.decodable || t.width <= 0 || !(t.timeRange.duration > 0)) continue;
            r.hasVideoTrack = true;
            r.videoTrack = t.index;
            // A picture lying at 2 to 10 s in the file gets the range 0 to 10 s, which keeps its
            // end and lengthens its duration.
            r.videoRange = fromFileStart(t.timeRange);
            r.naturalWidth = t.width;
            r.naturalHeight = t.height;
            r.orientation = t.orientation;
            r.sourceColor = SourceColor::of(&t);
            out.info.width = t.displayWidth;
            out.info.height = t.displayHeight;
            out.info.fps = t.nominalFrameRate;
        } else if (t.type == av::MediaType::audio) {
            if (r.hasAudioTrack) continue;
            if (!t.decodable || !(t.timeRange.duration > 0)) continue;
            r.hasAudioTrack = true;
            r.audioTrack = t.index;
            r.audioRange = fromFileStart(t.timeRange);
            r.audioRate = t.sampleRate;
        }
    }
    // A movie whose picture cannot be used is not taken as sound only: the
    // import then tries conversion.
    if (!r.hasVideoTrack && (!r.hasAudioTrack || listsVideo)) return std::nullopt;
    // The picture decides when there is one: 10 s of picture beside 12 s of sound gives 10 s.
    const double duration = r.hasVideoTrack ? r.videoRange.end() : std::max(r.videoRange.end(), r.audioRange.end());
    if (!std::isfinite(duration) || !(duration > 0)) return std::nullopt;
    out.info.duration = duration;
    return out;
}

// ---- opening ----------------------------------------------------------------------------------

void MediaStore::adopt(MediaRuntime runtime, const MediaAsset& asset) {
    // The probe knew only the path it opened. From here on `path()` follows the library item,
    // including its playable copy.
    runtime.asset = asset;
    // A fresh number for each adoption, also of the same asset, makes results of the earlier
    // opening stale.
    runtime.identity = ++nextIdentity_;
    runtime.generator.reset();
    // Must precede `makeGenerator` below, which hands it to the grabber.
    runtime.renderContext = renderContext_;
    const Uuid id = asset.id;
    // Stamps the imported file, not the playable copy, because `changedOnDisk` compares against
    // `asset.path`.
    if (auto s = FileStamp::of(asset.path))
        stamps_[id] = *s;
    else
        stamps_.erase(id);
    if (runtime.hasVideoTrack) runtime.generator = runtime.makeGenerator(320, 120, 1.0 / 4);
    // Stored only now, so that the entry already holds its thumbnail grabber; it is a copy because
    // the local one is still used below.
    runtimes_[id] = runtime;
    if (runtime.hasVideoTrack) {
        makePoster(asset, runtime, 0);
        tagURLs_[id] = runtime.path();
        // Holds its own copy of the runtime, so the file and path stay valid if the entry is
        // replaced or erased during the wait.
        later(kWarmUpDelay, [this, id, runtime, asset] {
            if (warmSceneTags_) warmSceneTags_(runtime.path(), true, asset.duration);
            if (warmAnalysis_) warmAnalysis_(asset.url(), asset.kind, false);
            strips_->make(id, runtime, asset.duration, false);
            // Only Rec. 709 sources have the small scrub frames.
            if (runtime.sourceColor.kind() == SourceColor::Kind::standard)
                scrubCache_->make(id, runtime.path(), asset.duration);
        });
    }
    // A silent movie is done here; the rest concerns sound, whether or not there is a picture.
    if (!runtime.hasAudioTrack) return;
    makeWaveform(id, runtime);
    // Sound files long enough to be songs are analysed for their music at once.
    if (!runtime.hasVideoTrack && asset.duration >= kSongShortest && warmAnalysis_)
        warmAnalysis_(asset.url(), asset.kind, true);
    // The callback is looked up when the timer fires, so one installed during the delay is still
    // used.
    later(kWarmUpDelay, [this, path = runtime.path()] {
        if (warmSound_) warmSound_(path);
    });
}

// State of one `restore` call, shared by its chains through the callbacks that hold it. It needs
// no lock, as `openNext` and the answers it gets run on the main thread.
struct RestoreRun {
    std::vector<MediaAsset> pending;
    std::size_t next = 0;
    int running = 0;
    std::map<Uuid, std::string> converted;
    std::function<void(std::map<Uuid, std::string>)> done;
};

namespace {

// What a worker hands back for one asset. Without a runtime the opening failed; `newPath` is set
// only when a new playable copy was made, whether or not it then opened.
struct Opening {
    MediaAsset asset;
    std::optional<MediaRuntime> runtime;
    std::optional<std::string> newPath;
};

bool exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Opens one asset of a loaded project; runs off the main thread.
Opening openOne(MediaAsset asset, const CancelToken& cancel) {
    Opening out{asset, std::nullopt, std::nullopt};
    // Converting needs the original. When that is gone, the stored copy is opened as it is, if it
    // exists.
    if (asset.playablePath && exists(asset.path)) {
        if (!(exists(*asset.playablePath) && FFmpeg::soundPlays(*asset.playablePath))) {
            // If conversion fails, the old copy's path stays and gets its chance below.
            if (auto copy = FFmpeg::makePlayable(asset.path, cancel)) {
                out.asset.playablePath = *copy;
                out.newPath = *copy;
            }
        }
    }
    // Read only after the step above, so that it names the new copy.
    const std::string& path = out.asset.url();
    if (!exists(path)) return out;
    if (auto probed = MediaStore::probe(path)) out.runtime = std::move(probed->runtime);
    return out;
}

}  // namespace

void MediaStore::restore(const std::vector<MediaAsset>& assets, std::function<void(std::map<Uuid, std::string>)> done) {
    // Marked before any work starts, so no asset shows as missing in the meantime.
    expect(assets);
    auto run = std::make_shared<RestoreRun>();
    run->done = std::move(done);
    for (const MediaAsset& a : assets) {
        // Already open assets keep their runtime. Stills load on their own: `done` does not wait
        // for them.
        if (runtimes_.contains(a.id)) continue;
        if (a.kind == MediaKind::image)
            loadStill(a);
        else
            run->pending.push_back(a);
    }
    if (run->pending.empty()) {
        // Still answered through the event loop, like every other restore.
        onMainThread(this, [run] {
            if (run->done) run->done({});
        });
        return;
    }
    // With one pending asset the first call takes it, and the other three find the list used up
    // with one still running and simply return.
    for (int i = 0; i < kOpenWindow; ++i) openNext(run);
}

void MediaStore::openNext(std::shared_ptr<RestoreRun> run) {
    if (run->next >= run->pending.size()) {
        // Chains that run out earlier leave; only the one whose answer brings `running` to 0
        // reports.
        if (run->running == 0 && run->done) {
            auto done = std::move(run->done);
            // A moved-from function has no defined content, so it is emptied explicitly to let the
            // check above prevent a second report.
            run->done = nullptr;
            done(std::move(run->converted));
        }
        return;
    }
    const MediaAsset asset = run->pending[run->next++];
    ++run->running;
    // The worker gets the asset and the cancel token by value and never reads the store.
    offMain<Opening>([asset, cancel = lifetime_] { return openOne(asset, cancel); },
                     [this, run](Opening o) {
                         // The order matters. Counting down comes before `openNext`, or the last
                         // chain would never see 0. `adopt` comes before `opened`, so the asset is
                         // not briefly offline and unmarked. A failed opening also ends its mark
                         // and moves its chain on to the next asset.
                         --run->running;
                         if (o.newPath) run->converted[o.asset.id] = *o.newPath;
                         if (o.runtime) adopt(std::move(*o.runtime), o.asset);
                         opened(o.asset.id);
                         openNext(run);
                     });
}

}  // namespace qf
