#pragma once

// The scrub frames of one media store: for each Rec. 709 video, one file of
// small stills, twelve per second of source time, so that scrubbing,
// trimming and hovering show a picture at once without decoding the video.
//
// File ".scrub709" (named by the media file's cache name), all integers
// unsigned 64-bit little-endian: n (at least 1), then n cumulative frame ends
// E[0] < E[1] < … counted from the end of the header (8 + 8·n), then the
// frames back to back. Frame k is one complete JPEG still for source time
// k/12 s, at most 1920 pixels on its longer side, in the track's coded
// orientation. Files are written to "<name>.scrub709.part" and moved into
// place, and read back with every offset checked, so a damaged file reads as
// absent and is built again.
//
// Builds run one at a time per cache on a worker, yielding to playback
// through the playback gate. After each build that puts a file in place the
// folder is trimmed to kFolderLimit bytes of ".scrub709" files, least
// recently used first, by the folder's own record of when each file was last
// loaded (file access times are not kept reliably here).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/av/video_frame.h"
#include "platform/core/uuid.h"
#include "playback/build_queue.h"
#include "source/gate/scrub_caches.h"

namespace qf {

// A whole file mapped read-only; unmapped when the last holder lets go.
class MappedFile {
public:
    // None when the file cannot be opened or mapped (an empty file maps as
    // zero bytes).
    static std::shared_ptr<const MappedFile> open(const QString& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    MappedFile() = default;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapping_ = nullptr;
};

class ScrubFrameCache final : public ScrubCache {
public:
    static constexpr int kFramesPerSecond = 12;
    static constexpr int kLongestSide = 1920;
    static constexpr int kQuality = 86;  // JPEG quality, of 100
    static constexpr std::uint64_t kFolderLimit = 6'000'000'000ull;
    // Files claiming more frames than a day of video are refused rather
    // than loaded: no build writes one, and the count sizes what is read.
    static constexpr std::uint64_t kMostFrames = 24ull * 3600 * kFramesPerSecond + 1;
    static constexpr const char* kExtension = ".scrub709";

    // Each frame's half-open byte range in a file.
    using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;
    // One loaded file: its mapped bytes and each frame's half-open byte range.
    struct Store {
        std::shared_ptr<const MappedFile> data;
        Ranges ranges;
        std::size_t count() const { return ranges.size(); }
        // The bytes of frame k (k within range).
        QByteArray bytes(std::size_t k) const;
    };
    struct LastImage {
        Uuid id;
        int index = 0;
        av::FramePtr image;
    };
    // What one build needs: the media file to decode and its length.
    struct Request {
        std::string url;
        double duration = 0;
        friend bool operator==(const Request&, const Request&) = default;
    };
    using Builds = BuildQueue<Request>;

    // Made while an application object exists, it stops building when the
    // application quits, as when it goes.
    ScrubFrameCache();
    // A running build is told to stop; it deletes its part file and its
    // result is dropped.
    ~ScrubFrameCache() override;
    ScrubFrameCache(const ScrubFrameCache&) = delete;
    ScrubFrameCache& operator=(const ScrubFrameCache&) = delete;

    // Main thread only. Queues the asset's build unless it is loaded, being
    // built or queued, or `duration` is not above 0.
    void make(const Uuid& id, const std::string& url, double duration) override;
    // Drops the asset's frames and queued build; a running build's result is
    // dropped. The file on disk stays.
    void forget(const Uuid& id) override;
    // The cached still nearest to a source time (bgra8, Rec. 709), or none.
    av::FramePtr image(const Uuid& id, double seconds) override;
    std::optional<int> frameIndex(const Uuid& id, double seconds) override;

    // The state, for reading on the main thread.
    const std::map<Uuid, Store>& frames() const { return frames_; }
    const std::optional<LastImage>& lastImage() const { return lastImage_; }
    const std::deque<Builds::Entry>& queue() const { return builds_.queue(); }
    const std::optional<Uuid>& working() const { return builds_.working(); }
    const std::set<Uuid>& stale() const { return builds_.stale(); }
    const std::map<Uuid, Request>& again() const { return builds_.again(); }

    // Called on the main thread when a build has ended, with whether the
    // asset's frames are now loaded.
    std::function<void(const Uuid& id, bool loaded)> onBuilt;

    // "Quillframe/Scrub" in the app data folder, created on each use.
    static QString folder();
    // The cache file of a media file.
    static QString fileFor(const QString& url);
    // ⌈duration × 12⌉ + 1.
    static std::size_t frameCount(double duration);
    // The frame for a source time among `count` frames: seconds × 12 rounded
    // half away from zero, clamped to the frames there are.
    static int indexAt(double seconds, std::size_t count);

    // Loads the media file's cache file, or makes it and then loads it.
    // Blocking: runs on a worker. Stops, deleting its part file, when
    // `cancelled` turns true.
    static std::optional<Store> build(const QString& url, double duration,
                                      const std::shared_ptr<const std::atomic<bool>>& cancelled = {});
    // Reads and checks a cache file; none when any check fails.
    static std::optional<Store> load(const QString& file);
    // The frames of a cache file's bytes; none when any check fails.
    static std::optional<Ranges> frameRanges(const std::uint8_t* data, std::size_t size);
    // One picture's JPEG bytes, scaled to at most 1920 pixels on its longer side.
    static std::optional<QByteArray> encode(const av::FramePtr& pixels);
    // Deletes files no version writes any more ("scrubhd", "scrub10") and the
    // least recently used ".scrub709" files until they total at most `limit`.
    static void trim(std::uint64_t limit = kFolderLimit);
    // Records that a cache file was used at a time (ms since the epoch; now
    // when negative): loaded or written.
    static void markUsed(const QString& file, qint64 atMs = -1);
    // The use record's file in the folder.
    static QString useRecordFile();
    // The use record's entries (file name, last use) from its bytes; none
    // at all when the record is damaged.
    static std::map<QString, qint64> decodeUses(const QByteArray& bytes);

private:
    struct Life;
    void next();
    void finished(const Uuid& id, std::optional<Store> store);

    std::map<Uuid, Store> frames_;
    std::optional<LastImage> lastImage_;
    Builds builds_;
    // Shared with the running build: the build's answer checks it is still
    // alive, and the cache's end tells the build to stop.
    std::shared_ptr<Life> life_;
};

// A JPEG still decoded to a bgra8 frame, refused when the picture is larger
// than `longestSide` either way (no cache writes one) or does not decode.
av::FramePtr decodeCachedJpeg(const QByteArray& bytes, int longestSide);
// A picture as JPEG at a quality of 0…100; none when it cannot be encoded.
std::optional<QByteArray> encodeJpeg(const av::FramePtr& pixels, int quality);

}  // namespace qf
