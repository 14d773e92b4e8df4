#pragma once

// The film strips of one media store: for each video, 24 to 120 small JPEG
// pictures spread evenly over it, so that a library tile shows a picture for
// any pointer position without decoding.
//
// File ".strip" (named by the media file's cache name, beside the scrub
// frames): a binary property list ("bplist00") whose root is an array of
// data objects, element i the JPEG file of picture i. Written atomically;
// read back with every offset checked, so a damaged file reads as absent
// and the strip is built again.

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QByteArray>
#include <QString>

#include "media/media_store.h"
#include "platform/av/video_frame.h"
#include "platform/core/uuid.h"
#include "playback/build_queue.h"
#include "source/gate/scrub_caches.h"

namespace qf {

class FilmStripCache final : public ScrubStrips {
public:
    static constexpr int kFewest = 24;
    static constexpr int kMost = 120;
    static constexpr double kPerSecond = 4;
    static constexpr int kQuality = 78;     // JPEG quality, of 100
    static constexpr int kLongestSide = 480;
    static constexpr double kTolerance = 1.0 / 15;
    static constexpr double kEndMargin = 0.05;  // the last picture is this far before the end
    static constexpr const char* kExtension = ".strip";

    struct Strip {
        std::vector<QByteArray> frames;  // JPEG files, picture 0 first
    };
    // What one build needs: the opened asset and its length.
    struct Request {
        MediaRuntime runtime;
        double duration = 0;
    };
    using Builds = BuildQueue<Request>;

    // Made while an application object exists, it stops building when the
    // application quits, as when it goes.
    FilmStripCache();
    // A running build is told to stop before its next picture; its result
    // is dropped.
    ~FilmStripCache() override;
    FilmStripCache(const FilmStripCache&) = delete;
    FilmStripCache& operator=(const FilmStripCache&) = delete;

    // Main thread only. Queues the asset's strip unless it is ready or being
    // built, the runtime has no video or `duration` is not above 0; `soon`
    // puts it at the front of the queue.
    void make(const Uuid& id, const MediaRuntime& runtime, double duration, bool soon) override;
    // Drops the asset's strip, queued build and decoded pictures; a running
    // build's result is dropped. The file on disk stays.
    void forget(const Uuid& id) override;
    // The picture at a fraction of the clip (0 start, 1 end), or none.
    av::FramePtr frame(const Uuid& id, double fraction) override;

    // The state, for reading on the main thread.
    const std::map<Uuid, Strip>& strips() const { return strips_; }
    const std::deque<Builds::Entry>& queue() const { return builds_.queue(); }
    const std::optional<Uuid>& working() const { return builds_.working(); }
    const std::set<Uuid>& stale() const { return builds_.stale(); }
    const std::map<Uuid, Request>& again() const { return builds_.again(); }
    const std::map<int, av::FramePtr>& decoded() const { return decoded_; }
    const std::optional<Uuid>& decodedFor() const { return decodedFor_; }

    // Called on the main thread when a build has ended, with whether the
    // asset's strip is now ready.
    std::function<void(const Uuid& id, bool ready)> onBuilt;

    // "Quillframe/Scrub" in the app data folder, created on each use.
    static QString folder();
    // The strip file of a media file.
    static QString fileFor(const QString& url);
    // clamp(⌊duration × 4⌋, 24, 120).
    static int pictureCount(double duration);
    // The time of picture i of n: min(i / (n − 1) × duration, max(duration − 0.05, 0)).
    static double pictureTime(int i, int n, double duration);
    // The picture for a fraction among `count`: fraction × (count − 1)
    // rounded half away from zero, clamped to the pictures there are.
    static int indexAt(double fraction, std::size_t count);

    // Reads the strip file of `url`, or grabs the pictures with `grabber`
    // and saves them. Blocking: runs on a worker. None when picture 0 cannot
    // be made, or when `cancelled` turns true.
    static std::optional<std::vector<QByteArray>> build(const QString& url, const std::shared_ptr<FrameGrabber>& grabber,
                                                        double duration,
                                                        const std::shared_ptr<const std::atomic<bool>>& cancelled = {});
    // One picture's JPEG bytes.
    static std::optional<QByteArray> jpeg(const av::FramePtr& image);

    // The strip file format: a binary property list of an array of data.
    static QByteArray encodeStrip(const std::vector<QByteArray>& frames);
    // None unless the bytes are a well-formed binary property list whose
    // root is an array of at most kMost data objects that together hold no
    // more bytes than the file (the writer never shares one).
    static std::optional<std::vector<QByteArray>> decodeStrip(const QByteArray& bytes);

private:
    struct Life;
    void next();
    void finished(const Uuid& id, std::optional<std::vector<QByteArray>> frames);

    std::map<Uuid, Strip> strips_;
    Builds builds_;
    std::map<int, av::FramePtr> decoded_;
    std::optional<Uuid> decodedFor_;
    std::shared_ptr<Life> life_;
};

}  // namespace qf
