#pragma once

// The runtime side of one tab's media library: which media files are open,
// their file stamps, the pictures and waveforms derived from them, and the
// callbacks that tell the editor when background media work has finished.
// The project's `assets` list is the library itself; this store only holds
// what was opened from it. Every member is used on the main thread; the slow
// work runs on workers and hands its results back through the event loop.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QImage>
#include <QObject>

#include "media/media_reads.h"
#include "media/voice_stems.h"
#include "media/waveform.h"
#include "model/media_asset.h"
#include "platform/av/media_file.h"
#include "platform/av/video_frame.h"
#include "platform/core/json_coding.h"
#include "platform/core/uuid.h"
#include "source/gate/scrub_caches.h"
#include "source/frame_grabber.h"
#include "source/reverse_frames.h"
#include "source/source_color.h"

namespace qf {

class MediaSnapshot;
class WorkQueue;

struct Clip;
struct Project;

// What identifies one version of a file on disk.
struct FileStamp {
    std::int64_t size = 0;
    double modified = 0;           // seconds since the Unix epoch
    std::uint64_t fileNumber = 0;  // inode
    friend bool operator==(const FileStamp&, const FileStamp&) = default;

    // The stamp of the file at `path` now; none when it cannot be examined.
    static std::optional<FileStamp> of(const std::string& path);
};

// The key of the thumbnail and skimming caches: an asset and a time in whole
// milliseconds.
struct ThumbKey {
    Uuid asset;
    std::int64_t ms = 0;
    // Milliseconds rounded to the nearest, halves away from zero.
    static ThumbKey make(const Uuid& asset, double seconds);
    friend bool operator==(const ThumbKey&, const ThumbKey&) = default;
};
struct ThumbKeyHash {
    std::size_t operator()(const ThumbKey& k) const;
};

// A sound file opened for one purpose (reversed sound, a voice stem).
struct OpenedSound {
    std::shared_ptr<const av::MediaFile> file;
    int track = -1;
    av::TimeRange range;
};

// One opened movie or sound file. A value: copies share the opened file and
// the grabbers and frame sources made on first use. `identity` tells one
// opening of an asset from the next, so results of work started for an older
// opening are dropped.
struct MediaRuntime {
    // The library item as it was opened; its url() is the file actually
    // opened (the playable copy for converted media).
    MediaAsset asset;
    std::shared_ptr<const av::MediaFile> file;
    bool hasVideoTrack = false;
    bool hasAudioTrack = false;
    int videoTrack = -1;  // stream index, -1 without
    int audioTrack = -1;
    av::TimeRange videoRange;
    av::TimeRange audioRange;
    double audioRate = 0;
    int orientation = 1;  // 1…8, the image-orientation standard
    int naturalWidth = 0;
    int naturalHeight = 0;
    SourceColor sourceColor = SourceColor::standard();
    std::optional<OpenedSound> reversedAudio;
    std::optional<std::vector<OpenedSound>> enhancedAudio;  // voice, then rest
    std::shared_ptr<FrameGrabber> generator;                // thumbnails, from adoption
    std::shared_ptr<RenderContext> renderContext;           // the store's, set on adoption
    std::uint64_t identity = 0;

    // The opened file's path.
    const std::string& path() const { return asset.url(); }

    // A new grabber of this file's pictures within the maximum size.
    std::shared_ptr<FrameGrabber> makeGenerator(int maximumWidth, int maximumHeight,
                                                std::optional<double> tolerance) const;
    // Made on first use, then kept (also when none can be made).
    std::shared_ptr<FrameGrabber> scrubGenerator() const;
    std::shared_ptr<FrameGrabber> viewerGenerator() const;
    std::shared_ptr<ReverseFrames> reverseFrames() const;
    std::shared_ptr<ReverseFrames> hdrFrames() const;

private:
    struct Lazy {
        std::mutex lock;
        std::optional<std::shared_ptr<FrameGrabber>> scrub, viewer;
        std::optional<std::shared_ptr<ReverseFrames>> reverse, hdr;
    };
    std::shared_ptr<Lazy> lazy_ = std::make_shared<Lazy>();
};

// Stops slow media work from another thread: conversions and imports check
// it between their steps, and a running ffmpeg is killed.
struct CancelFlag {
    std::atomic<bool> cancelled{false};
    void cancel() { cancelled = true; }
    bool isCancelled() const { return cancelled.load(); }
};
using CancelToken = std::shared_ptr<CancelFlag>;

class MediaStore : public QObject, public MediaReads {
    Q_OBJECT
public:
    // The caches of graded, titled and effected pictures shared by everything that renders this store's media.
    RenderContext& renderContext() const { return *renderContext_; }
    // The same, held by work that may outlive the store.
    std::shared_ptr<RenderContext> sharedRenderContext() const { return renderContext_; }
    using FileStamp = qf::FileStamp;

    // What the probe measured of a movie or sound file.
    struct ProbeInfo {
        double duration = 0;  // seconds, finite and above 0
        int width = 0;        // display size after the track's transform
        int height = 0;
        double fps = 0;  // nominal, as declared
    };
    struct Probed {
        MediaRuntime runtime;
        ProbeInfo info;
    };

    MediaStore();
    ~MediaStore() override;
    MediaStore(const MediaStore&) = delete;
    MediaStore& operator=(const MediaStore&) = delete;

    // ---- records -------------------------------------------------------------------------
    // The opened files, by asset id.
    const std::map<Uuid, MediaRuntime>& runtimes() const override { return runtimes_; }
    // Puts an opened file in place as it is, without anything an adoption
    // starts (stamp, pictures, warm-ups): for callers that opened it themselves.
    void setRuntime(const Uuid& assetID, MediaRuntime runtime) { runtimes_[assetID] = std::move(runtime); }
    // Replaces every opened file at once, likewise.
    void setRuntimes(std::map<Uuid, MediaRuntime> runtimes) { runtimes_ = std::move(runtimes); }

    // An image is offline while it has no decoded still; anything else while
    // it has no runtime.
    bool isOffline(const MediaAsset& asset) const;
    // Offline and not being opened.
    bool looksOffline(const MediaAsset& asset) const;
    // Marks the assets not yet open as being opened, so nothing shows them as
    // missing until their opening ends.
    virtual void expect(const std::vector<MediaAsset>& assets);
    // Ends an asset's opening mark.
    void opened(const Uuid& assetID);
    // True while an expected asset has not been opened yet.
    bool isOpening(const Uuid& assetID) const { return opening_.contains(assetID); }
    // By asset id, the new stamp of every stamped asset whose imported file
    // changed since it was opened; files now missing are left out.
    virtual std::map<Uuid, FileStamp> changedOnDisk(const std::vector<MediaAsset>& assets) const;
    // Drops the asset's runtime and caches.
    void forget(const Uuid& assetID);
    // The file of the asset's opened media when it is open with sound.
    std::optional<std::string> soundURL(const Uuid& assetID) const override;
    // The decoded still of an image asset.
    av::FramePtr still(const std::optional<Uuid>& assetID) const override;
    const std::map<Uuid, QImage>& posters() const { return posters_; }
    std::optional<std::string> tagURL(const Uuid& assetID) const;
    std::optional<FileStamp> stamp(const Uuid& assetID) const;

    // Schedules one coalesced onVisualUpdate call 50 ms from now.
    void notifyVisual();
    static constexpr int kVisualUpdateMs = 50;

    // ---- opening ----------------------------------------------------------------------------
    // Installs an opened runtime for the asset and starts what follows from
    // it: stamp, thumbnail grabber, poster, waveform (and the music analysis
    // of a long sound file), and 3 s later scene keywords, analysis, the film
    // strip, the scrub cache and the transcript.
    void adopt(MediaRuntime runtime, const MediaAsset& asset);
    // Opens every asset (images through the still loader, at most four
    // movies and sounds at a time off the main thread, converting where the
    // stored playable copy is missing or broken). `done` receives, on the
    // main thread, the path of each new playable copy by asset id.
    virtual void restore(const std::vector<MediaAsset>& assets,
                         std::function<void(std::map<Uuid, std::string>)> done);
    static constexpr int kOpenWindow = 4;
    static constexpr double kWarmUpDelay = 3.0;

    // ---- probing (blocking; call off the main thread) ------------------------------------------
    static std::optional<Probed> probe(const std::string& path);

    // ---- importing --------------------------------------------------------------------------
    // Turns one file into a library item, converting it through ffmpeg when
    // our decoder cannot read it, and installs it in the store. The slow steps
    // run on workers; `done` runs on the main thread with the record, or none
    // when the file holds no usable media (or the work was cancelled, by
    // `cancel` or by the store going).
    void importFile(const std::string& path, const std::optional<MediaAsset>& replacing,
                    std::function<void(std::optional<MediaAsset>)> done, CancelToken cancel = {});

    // Drops what was derived from the asset's files (scene keywords,
    // transcripts, the analysis mark, sound jobs) and imports its file again
    // in its place; `done` gets the asset as imported anew, or none.
    // (library_reload.cpp)
    virtual void reload(const MediaAsset& asset, std::function<void(std::optional<MediaAsset>)> done);

    // ---- waveforms ------------------------------------------------------------------------------
    void makeWaveform(const Uuid& assetID, const MediaRuntime& runtime);
    // The waveform to draw or measure for a clip (back to front for a reversed clip).
    const Waveform* waveform(const Clip& clip) override;
    const Waveform* waveformOf(const Uuid& assetID) const;
    bool waveformRunning(const Uuid& assetID) const { return waveformJobs_.contains(assetID); }

    // ---- pictures ------------------------------------------------------------------------------
    // Grabs the poster of a movie; a picture that does not come is asked for
    // again after 0.5, 1, 2, 4 and 8 s (`posterRetryBase` doubled each time).
    void makePoster(const MediaAsset& asset, const MediaRuntime& runtime, int attempt);
    void loadStill(const MediaAsset& asset);
    av::FramePtr thumbnail(const Uuid& assetID, double time);
    void scrubFrame(const Uuid& assetID, double time, std::function<void(av::FramePtr)> completion);
    // `completion` runs on the main thread, with no picture when none can be made.
    virtual void viewerFrame(const Uuid& assetID, double time, bool cancelEarlier,
                             std::function<void(av::FramePtr)> completion);
    av::FramePtr instantFrame(const MediaAsset& asset, double fraction);
    bool thumbPending(const ThumbKey& key) const { return pendingThumbs_.contains(key); }
    std::size_t thumbCount() const { return thumbs_.size(); }
    // The thumbnails made so far, for looking one up without asking for it.
    const std::unordered_map<ThumbKey, av::FramePtr, ThumbKeyHash>& thumbs() const { return thumbs_; }
    static constexpr std::size_t kThumbLimit = 1500;
    static constexpr std::size_t kScrubFrameLimit = 600;
    static constexpr int kPosterRetries = 5;
    // The wait before poster attempt n + 1 (seconds); tests shorten it.
    double posterRetryBase() const { return posterRetryBase_; }
    void setPosterRetryBase(double seconds) { posterRetryBase_ = seconds; }

    // ---- reversed and enhanced sound ---------------------------------------------------------
    // Start, once per asset at a time, making its sound reversed (voice
    // stems); nothing when the asset is not open, has no sound or has it.
    virtual void prepareReversedAudio(const Uuid& assetID);
    void prepareEnhancedAudio(const Uuid& assetID);
    std::optional<OpenedSound> reversedAudio(const Uuid& assetID) override;
    std::optional<std::vector<OpenedSound>> enhancedAudio(const Uuid& assetID) override;
    bool needsReversedAudio(const Project& project) const;
    bool needsEnhancedAudio(const Project& project) const;
    // Calls `done` on the main thread once every job the project needs has ended.
    void prepareReversedAudioFor(const Project& project, std::function<void()> done);
    void prepareEnhancedAudioFor(const Project& project, std::function<void()> done);
    bool reverseRunning(const Uuid& assetID) const { return reverseJobs_.contains(assetID); }
    bool enhanceRunning(const Uuid& assetID) const { return enhanceJobs_.contains(assetID); }
    // Cancels the asset's sound jobs: their results are dropped when they
    // end, and a voice isolation stops at its next check.
    void cancelSoundJobs(const Uuid& assetID);
    const std::map<Uuid, double>& enhanceProgress() const { return enhanceProgress_; }
    // Makes the voice stems of a sound track (asset, track, stems, progress,
    // cancel check). The editor installs the analysis library's
    // `AudioEnhancer::render`; without it voice isolation is unavailable and
    // clips keep their own sound.
    using Enhancer = VoiceStems::Maker;
    const Enhancer& enhancer() const { return enhancer_; }
    void setEnhancer(Enhancer enhancer) { enhancer_ = std::move(enhancer); }

    // ---- a still copy for workers -------------------------------------------------------------
    // What a build of `project` reads of this store now, to be read on any
    // thread while the store goes on changing (media_snapshot.h).
    std::shared_ptr<MediaSnapshot> snapshot(const Project& project);

    // ---- caches of the playback engine -------------------------------------------------------
    ScrubCache& scrubCache() { return *scrubCache_; }
    ScrubStrips& strips() { return *strips_; }
    void setScrubCaches(std::unique_ptr<ScrubStrips> strips, std::unique_ptr<ScrubCache> cache);

    // Called on the main thread when a still picture of a library item was
    // loaded, a reversed sound finished, or an enhanced sound finished.
    void setOnStillLoaded(std::function<void()> call) { onStillLoaded_ = std::move(call); }
    void setOnReverseReady(std::function<void()> call) { onReverseReady_ = std::move(call); }
    void setOnEnhanceReady(std::function<void()> call) { onEnhanceReady_ = std::move(call); }
    // The coalesced "something visible changed" signal.
    void setOnVisualUpdate(std::function<void()> call) { onVisualUpdate_ = std::move(call); }
    // Called 3 s after a file with sound was opened, with its path: the
    // editor queues it for transcription.
    using WarmSound = std::function<void(const std::string& path)>;
    void setWarmSound(WarmSound warm) { warmSound_ = std::move(warm); }
    // The process-wide analyses that opened media is queued for: scene
    // keywords (path, whether it is a video, duration in seconds) and the
    // clip or music analysis (path, kind, song). The editor installs them, as
    // the media library does not link the analysis one. Stills are queued as
    // they load, movies 3 s after they open, sound files of 8 s or more for
    // the music analysis as they open.
    using WarmSceneTags = std::function<void(const std::string& path, bool isVideo, double duration)>;
    using WarmAnalysis = std::function<void(const std::string& path, MediaKind kind, bool song)>;
    void setWarmSceneTags(WarmSceneTags warm) { warmSceneTags_ = std::move(warm); }
    void setWarmAnalysis(WarmAnalysis warm) { warmAnalysis_ = std::move(warm); }
    static constexpr double kSongShortest = 8.0;
    // Called by `reload` for each file of a changed asset: the editor drops
    // the file's scene keywords and transcript and lets it be analysed again.
    using ForgetDerived = std::function<void(const std::string& path)>;
    void setForgetDerived(ForgetDerived forget) { forgetDerived_ = std::move(forget); }

    // The stamp of the file at `path` now, or none when nothing is there.
    static std::optional<FileStamp> stampOf(const std::string& path) { return FileStamp::of(path); }
    // A small record that finds the file at `path` again (its path and file
    // number); none when nothing is there.
    static std::optional<json::Bytes> makeBookmark(const std::string& path);

signals:
    void postersChanged();
    void enhanceProgressChanged();

protected:
    // Runs `work` on the main thread `seconds` from now while the store lives.
    void later(double seconds, std::function<void()> work);
    // Runs `work` on one of the store's workers, then `then` with its result
    // on the main thread while the store lives. The store waits for its
    // workers when it goes, so none of them outlives it; long sound jobs,
    // which a closing window need not wait for, run on the shared pool
    // instead (`outlastsStore`).
    template <class T>
    void offMain(std::function<T()> work, std::function<void(T)> then, bool outlastsStore = false);
    void waitForJob(std::uint64_t job, std::function<void()> then);
    void prepareInTurn(std::vector<Uuid> ids, bool enhance, std::function<void()> done);
    bool isCurrent(const Uuid& assetID, std::uint64_t identity) const;
    // A new grabber for one poster attempt.
    virtual std::shared_ptr<FrameGrabber> posterGrabber(const MediaRuntime& runtime);
    void openNext(std::shared_ptr<struct RestoreRun> run);
    void finishSoundJob(const Uuid& assetID, std::uint64_t job, bool enhance);

    std::map<Uuid, QImage> posters_;
    std::map<Uuid, Waveform> waveforms_;
    std::unordered_map<ThumbKey, av::FramePtr, ThumbKeyHash> thumbs_;
    std::unordered_set<ThumbKey, ThumbKeyHash> pendingThumbs_;
    std::map<Uuid, av::FramePtr> stills_;
    std::set<Uuid> waveformJobs_;
    std::map<Uuid, Waveform> reversedWaveforms_;
    std::map<Uuid, std::uint64_t> reverseJobs_;
    std::map<Uuid, std::uint64_t> enhanceJobs_;
    std::map<Uuid, CancelToken> enhanceCancels_;  // of the running voice isolations
    std::map<std::uint64_t, std::vector<std::function<void()>>> jobWaiters_;  // by job number
    std::map<Uuid, double> enhanceProgress_;
    std::unique_ptr<ScrubStrips> strips_;
    std::unique_ptr<ScrubCache> scrubCache_;
    bool visualUpdateScheduled_ = false;
    std::set<Uuid> opening_;
    std::map<Uuid, std::string> tagURLs_;
    std::map<Uuid, FileStamp> stamps_;
    std::unordered_map<ThumbKey, av::FramePtr, ThumbKeyHash> scrubFrames_;
    std::uint64_t nextIdentity_ = 0;
    // Caches of the pictures the store makes (camera-log cubes), shared by its runtimes.
    std::shared_ptr<RenderContext> renderContext_ = std::make_shared<RenderContext>();
    std::uint64_t nextJob_ = 0;
    // Set when the store goes: its imports and conversions stop (a running
    // ffmpeg is killed) instead of working for a closed window.
    CancelToken lifetime_ = std::make_shared<CancelFlag>();
    // The store's own slow work (openings, reads, probes), on the shared worker
    // pool: when the store goes it drops what has not started and waits for
    // exactly what runs, not for other stores' work.
    std::unique_ptr<WorkQueue> workers_;
    // Poster grabbers, by request, until they answer: owned here rather than
    // by their own answer, so a store that goes stops them on the main thread.
    std::map<std::uint64_t, std::shared_ptr<FrameGrabber>> posterGrabbers_;

private:
    friend class MediaSnapshot;
    std::map<Uuid, MediaRuntime> runtimes_;
    double posterRetryBase_ = 0.5;
    // Without one installed voice isolation is unavailable.
    Enhancer enhancer_ = [](const std::shared_ptr<const av::MediaFile>&, int, const VoiceStems&,
                            const VoiceStems::Progress&, const VoiceStems::CancelCheck&) {
        throw VoiceStems::Failure("Voice isolation isn't available.");
    };
    std::function<void()> onStillLoaded_;
    std::function<void()> onReverseReady_;
    std::function<void()> onEnhanceReady_;
    std::function<void()> onVisualUpdate_;
    WarmSound warmSound_;
    WarmSceneTags warmSceneTags_;
    WarmAnalysis warmAnalysis_;
    ForgetDerived forgetDerived_;
};

}  // namespace qf
