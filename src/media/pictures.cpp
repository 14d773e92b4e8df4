// Posters, stills, thumbnails, skimming, viewer and instant frames of the
// library's media. Grabbers answer on their own threads; every answer comes
// back to the main thread before it touches the store, and answers for an
// asset that was reopened meanwhile are dropped (viewer frames excepted).

#include <cmath>
#include <cstring>

#include <QImageReader>

#include "media/frame_image.h"
#include "media/media_store.h"
#include "media/media_work.h"
#include "platform/core/main_thread.h"

namespace qf {

QImage imageOf(const av::FramePtr& frame) {
    // Owns its pixels: posters and stills outlive the decoded frame.
    return frameImage(frame, FrameAlpha::straight).copy();
}

// A null image gives a null frame. Other images become ARGB32, whose bytes lie as blue, green,
// red, alpha on a little-endian machine, the order bgra8 names, so whole rows can be copied
// unchanged.
av::FramePtr frameOf(const QImage& source) {
    if (source.isNull()) return nullptr;
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    auto frame = av::VideoFrame::allocate(image.width(), image.height(), av::PixelFormat::bgra8);
    frame->color = av::ColorTags::rec709();
    // Copied row by row because frame and image may pad their rows differently; only width times 4
    // bytes of each row are picture.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame->row(y), image.constScanLine(y), static_cast<std::size_t>(image.width()) * 4);
    return frame;
}

namespace {

// Longest side of a decoded still.
constexpr int kStillMaxPixels = 3840;
// The poster is taken a tenth of the way in, but no later than one second: a 4 second clip gives
// 0.4 s, a 60 second clip 1.0 s instead of 6.
constexpr double kPosterTimeShare = 0.1;
constexpr double kPosterLatest = 1.0;

av::FramePtr decodeStill(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90)) size.transpose();
    if (size.isValid() && std::max(size.width(), size.height()) > kStillMaxPixels) {
        // The reader scales before turning, so scale the stored shape.
        QSize stored = reader.size();
        // The square bound holds whichever way the picture is turned afterwards: 6000 x 4000
        // stored becomes 3840 x 2560, or 2560 x 3840 after a quarter turn.
        stored.scale(kStillMaxPixels, kStillMaxPixels, Qt::KeepAspectRatio);
        reader.setScaledSize(stored);
    }
    QImage image;
    if (!reader.read(&image)) return nullptr;
    return frameOf(image);
}

}  // namespace

std::shared_ptr<FrameGrabber> MediaStore::posterGrabber(const MediaRuntime& runtime) {
    return runtime.makeGenerator(480, 480, std::nullopt);
}

void MediaStore::makePoster(const MediaAsset& asset, const MediaRuntime& runtime, int attempt) {
    auto grabber = posterGrabber(runtime);
    if (!grabber) return;
    const double at = std::min(kPosterTimeShare * asset.duration, kPosterLatest);
    QPointer<MediaStore> weak(this);
    const Uuid id = asset.id;
    // The id alone could not tell a reopened asset from the earlier one, so the answer is matched
    // by this number as well.
    const std::uint64_t identity = runtime.identity;
    // The grabber lives for this one attempt, held by the store until its
    // answer is back on the main thread.
    const std::uint64_t request = ++nextJob_;
    posterGrabbers_[request] = grabber;
    grabber->generateCGImageAsynchronously(
        at, [weak, asset, id, identity, attempt, request](av::FramePtr image, double, std::optional<std::string>) {
            onMainThread(weak, [weak, image, asset, id, identity, attempt, request] {
                MediaStore& store = *weak;
                // Released before the checks below, so that a dropped or failed answer gives up
                // its grabber too.
                store.posterGrabbers_.erase(request);
                if (!store.isCurrent(id, identity)) return;
                if (image) {
                    store.posters_[id] = imageOf(image);
                    emit store.postersChanged();
                    return;
                }
                // An attempt numbered kPosterRetries is the last. The wait doubles each time:
                // posterRetryBase_ after attempt 0, twice that after attempt 1, four times after
                // attempt 2.
                if (attempt >= kPosterRetries) return;
                store.later(store.posterRetryBase_ * std::pow(2.0, attempt), [weak, asset, id, identity, attempt] {
                    if (!weak || !weak->isCurrent(id, identity)) return;
                    weak->makePoster(asset, weak->runtimes_.at(id), attempt + 1);
                });
            });
        });
}

void MediaStore::loadStill(const MediaAsset& asset) {
    const std::string& url = asset.url();
    const Uuid id = asset.id;
    if (auto s = FileStamp::of(asset.path))
        stamps_[id] = *s;
    else
        stamps_.erase(id);
    tagURLs_[id] = url;
    if (warmSceneTags_) warmSceneTags_(url, false, 0);
    if (warmAnalysis_) warmAnalysis_(url, MediaKind::image, false);
    const QString path = QString::fromStdString(url);
    // The work captures only the path and touches no store state; the maps are filled by the
    // second function, back on the main thread.
    offMain<av::FramePtr>([path] { return decodeStill(path); },
                          [this, id](av::FramePtr still) {
                              if (!still) {
                                  opened(id);
                                  return;
                              }
                              // Both maps are filled before the signal and the callback go out, so
                              // their receivers find the picture already there.
                              stills_[id] = still;
                              posters_[id] = imageOf(still);
                              emit postersChanged();
                              if (onStillLoaded_) onStillLoaded_();
                              opening_.erase(id);
                              notifyVisual();
                          });
}

// Returns the cached picture or null without waiting for a decode. A miss starts one request per
// key, and notifyVisual announces when a later call will find the picture.
av::FramePtr MediaStore::thumbnail(const Uuid& assetID, double time) {
    if (!std::isfinite(time)) return nullptr;
    const ThumbKey key = ThumbKey::make(assetID, time);
    if (auto it = thumbs_.find(key); it != thumbs_.end()) return it->second;
    if (pendingThumbs_.contains(key)) return nullptr;
    auto it = runtimes_.find(assetID);
    if (it == runtimes_.end() || !it->second.generator) return nullptr;
    pendingThumbs_.insert(key);
    QPointer<MediaStore> weak(this);
    const std::uint64_t identity = it->second.identity;
    it->second.generator->generateCGImageAsynchronously(
        time, [weak, key, identity](av::FramePtr image, double, std::optional<std::string>) {
            onMainThread(weak, [weak, key, identity, image] {
                if (!weak->isCurrent(key.asset, identity)) return;
                MediaStore& store = *weak;
                // Erased for a failed picture too, so a later call can ask again.
                store.pendingThumbs_.erase(key);
                if (!image) return;
                // The size is tested before the insertion, so the map can reach kThumbLimit + 1
                // entries; the next picture stored then empties it and starts again from one.
                if (store.thumbs_.size() > kThumbLimit) store.thumbs_.clear();
                store.thumbs_[key] = image;
                store.notifyVisual();
            });
        });
    return nullptr;
}

// Calls completion at once for a cached picture, else on the main thread after decoding. It is not
// called when the time is not finite, there is no video or grabber, the decode fails or the asset
// was reopened, so a caller must not wait for it.
void MediaStore::scrubFrame(const Uuid& assetID, double time, std::function<void(av::FramePtr)> completion) {
    if (!std::isfinite(time)) return;
    const ThumbKey key = ThumbKey::make(assetID, time);
    if (auto it = scrubFrames_.find(key); it != scrubFrames_.end()) {
        if (completion) completion(it->second);
        return;
    }
    auto it = runtimes_.find(assetID);
    if (it == runtimes_.end() || !it->second.hasVideoTrack) return;
    auto grabber = it->second.scrubGenerator();
    if (!grabber) return;
    // Only the newest pointer position is worth decoding.
    grabber->cancelAllCGImageGeneration();
    QPointer<MediaStore> weak(this);
    const std::uint64_t identity = it->second.identity;
    grabber->generateCGImageAsynchronously(
        time, [weak, key, identity, completion](av::FramePtr image, double, std::optional<std::string>) {
            if (!image) return;
            onMainThread(weak, [weak, key, identity, image, completion] {
                if (!weak->isCurrent(key.asset, identity)) return;
                if (weak->scrubFrames_.size() > kScrubFrameLimit) weak->scrubFrames_.clear();
                weak->scrubFrames_[key] = image;
                if (completion) completion(image);
            });
        });
}

void MediaStore::viewerFrame(const Uuid& assetID, double time, bool cancelEarlier,
                             std::function<void(av::FramePtr)> completion) {
    // Every request is answered, with no picture when none can be made, so a
    // caller that waits for its answer never waits for ever.
    auto it = runtimes_.find(assetID);
    // One null test covers an unknown asset, an asset without a video track and a runtime that
    // gives no grabber; viewerGenerator is not called in the first two cases.
    auto grabber = it == runtimes_.end() || !it->second.hasVideoTrack ? nullptr : it->second.viewerGenerator();
    if (!grabber) {
        onMainThread(this, [completion] {
            if (completion) completion(nullptr);
        });
        return;
    }
    if (cancelEarlier) grabber->cancelAllCGImageGeneration();
    QPointer<MediaStore> weak(this);
    // Grabbers deliver Rec. 709 pictures already; delivered even when the
    // asset was reopened meanwhile.
    grabber->generateCGImageAsynchronously(time, [weak, completion](av::FramePtr image, double, std::optional<std::string>) {
        onMainThread(weak, [image, completion] {
            if (completion) completion(image);
        });
    });
}

// A miss asks for the strip to be made and returns null, so the picture can only come from a later
// call. An asset without a runtime starts nothing.
av::FramePtr MediaStore::instantFrame(const MediaAsset& asset, double fraction) {
    if (auto frame = strips_->frame(asset.id, fraction)) return frame;
    auto it = runtimes_.find(asset.id);
    if (it != runtimes_.end()) strips_->make(asset.id, it->second, asset.duration, true);
    return nullptr;
}

}  // namespace qf
