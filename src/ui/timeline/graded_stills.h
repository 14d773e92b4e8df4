#pragma once

// Thumbnails and stills on the timeline show the clip's look: its colour
// grade (baked into one 32-point cube), its hue/saturation and levels (a
// second cube) and its quarter turns. Each source picture is graded once per
// set of adjustments and kept in a cache that drops its 300 least recently
// used entries whenever it would grow past 600, so the sort runs rarely.
//
// Grading runs on a worker (baking a cube may read a LUT file); a picture not
// graded yet is left out of the paint, or shown as last graded for the same
// source picture, and the clips waiting for it are named when it arrives so
// the canvas repaints just those.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QObject>

#include "model/clip.h"
#include "model/color_records.h"
#include "platform/av/video_frame.h"
#include "platform/core/uuid.h"

namespace qf {

class RenderContext;
class WorkQueue;

namespace timeline {

// What a picture is graded by, for one source picture.
struct GradedKey {
    const void* image = nullptr;                 // identity of the source picture
    std::optional<ColorGrade> grade{};             // only when it bakes into a cube
    std::optional<HueSaturation> hueSaturation{};  // only when present and on
    std::optional<LevelsAdjust> levels{};          // only when present and on
    int turns = 0;                               // quarter turns, 0…3
    friend bool operator==(const GradedKey&, const GradedKey&) = default;
};
struct GradedKeyHash {
    std::size_t operator()(const GradedKey& key) const;
};

// The adjustments of a clip that change its pictures.
struct GradedLook {
    std::optional<ColorGrade> grade{};
    std::optional<HueSaturation> hueSaturation{};
    std::optional<LevelsAdjust> levels{};
    int turns = 0;
    int orientation = 1;  // image orientation after the turns (1 up, 6 right, 3 down, 8 left)

    static GradedLook of(const Clip& clip);
    // Nothing to apply: the pictures show as they are.
    bool plain() const;
    GradedKey key(const void* image) const { return {image, grade, hueSaturation, levels, turns}; }
};

// The cache itself: graded pictures by key, each holding its source alive so
// the identity in its key stays valid, with the use clock of its last use.
class GradedCache {
public:
    static constexpr std::size_t kLargest = 599;  // more than this and the oldest go
    static constexpr std::size_t kDropped = 300;

    struct Entry {
        av::FramePtr source;
        QImage graded;
        std::int64_t used = 0;
    };

    // Advances the use clock for one request and returns it.
    std::int64_t tick() { return ++clock_; }
    std::int64_t clock() const { return clock_; }
    // The graded picture of a key when its entry holds that very source;
    // marks it used at `now`.
    const QImage* hit(const GradedKey& key, const av::FramePtr& source, std::int64_t now);
    // Stores an entry; first, when more than 599 are held, drops the 300 used
    // longest ago.
    void insert(const GradedKey& key, Entry entry);
    std::size_t size() const { return entries_.size(); }
    bool contains(const GradedKey& key) const { return entries_.contains(key); }

private:
    std::unordered_map<GradedKey, Entry, GradedKeyHash> entries_;
    std::int64_t clock_ = 0;
};

// The timeline canvas's graded pictures. Main thread only.
class GradedStills : public QObject {
    Q_OBJECT
public:
    explicit GradedStills(QObject* parent = nullptr);
    ~GradedStills() override;

    // The picture as `clip` shows it. The picture itself when nothing
    // applies; the graded one when made; otherwise grading starts and the
    // result is the last picture graded from the same source, or a null image
    // (the tile stays empty this time). `clip`'s id is reported by onReady
    // when the graded picture arrives.
    QImage graded(const av::FramePtr& image, const Clip& clip);

    // Grades a picture. Blocking: runs on a worker. None when nothing can be
    // made of it.
    static av::FramePtr render(const av::FramePtr& image, const GradedLook& look, RenderContext& context);

    // Called on the main thread with the clips whose pictures were graded.
    std::function<void(const std::set<Uuid>& clips)> onReady;

    const GradedCache& cache() const { return cache_; }
    std::size_t pending() const { return pending_.size(); }

private:
    struct Waiting {
        av::FramePtr source;
        GradedLook look;
        std::set<Uuid> clips;
        std::int64_t used = 0;
    };
    void finished(const GradedKey& key, av::FramePtr graded);

    GradedCache cache_;
    std::unordered_map<GradedKey, Waiting, GradedKeyHash> pending_;
    // Keys whose grading gave nothing: not tried again while the picture lives.
    std::unordered_map<GradedKey, av::FramePtr, GradedKeyHash> failed_;
    // The last graded picture of each source, shown while a new look grades.
    std::unordered_map<const void*, std::pair<std::weak_ptr<const av::VideoFrame>, QImage>> latest_;
    std::shared_ptr<RenderContext> context_;
    std::unique_ptr<WorkQueue> workers_;
};

}  // namespace timeline
}  // namespace qf
