/*
 * Supplies clip pictures with the clip's colour settings and turn applied, without making the
 * drawing code wait. A request reduces the clip to a look, then tries the cache, the list of
 * failed gradings and the jobs under way before it queues a new one. Workers run render, which
 * uses just what it is handed; the result returns to the main thread in finished, which files it
 * and calls onReady with the clips that asked. Until then a request gets the frame's last graded
 * picture, or an empty image.
 */
#include "ui/timeline/graded_stills.h"

#include <algorithm>

#include "platform/core/hashing.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"
#include "platform/image/color_cube.h"
#include "render/clip_effects.h"
#include "render/composition/composition_builder.h"
#include "render/grade_baking.h"
#include "source/render_context.h"
#include "ui/timeline/clip_strips.h"

namespace qf::timeline {

std::size_t GradedKeyHash::operator()(const GradedKey& key) const {
    Hasher h;
    // The frame counts by its address, not its pixels, so hashing stays cheap however large the
    // picture is.
    h.add(static_cast<long long>(reinterpret_cast<std::uintptr_t>(key.image)));
    h.add(key.grade);
    h.add(key.hueSaturation);
    h.add(key.levels);
    h.add(key.turns);
    return h.value();
}

// Settings that are switched off are left out, so clips differing just in those share one graded
// picture.
GradedLook GradedLook::of(const Clip& clip) {
    GradedLook look;
    if (clip.grade && !clip.grade->off && !clip.grade->isNeutral()) look.grade = clip.grade;
    if (clip.hueSaturation && clip.hueSaturation->on) look.hueSaturation = clip.hueSaturation;
    if (clip.levels && clip.levels->on) look.levels = clip.levels;
    // Keeps the turns within 0 to 3: 5 becomes 1 and -1 becomes 3.
    if (clip.transform && clip.transform->quarterTurns) look.turns = *clip.transform->quarterTurns & 3;
    look.orientation = turned(1, clip);
    return look;
}

// Hue and levels that are on but neutral count as nothing here, so such a clip is shown directly
// instead of being queued for a grading that changes nothing. Orientation 1 means no turn.
bool GradedLook::plain() const {
    const bool table = (hueSaturation && !hueSaturation->isNeutral()) || (levels && !levels->isNeutral());
    return !grade && !table && orientation == 1;
}

// ---- the cache ------------------------------------------------------------------------------------------------

const QImage* GradedCache::hit(const GradedKey& key, const av::FramePtr& source, std::int64_t now) {
    auto it = entries_.find(key);
    // The key holds a bare address, which a later frame could reuse, so the frame itself must
    // match as well.
    if (it == entries_.end() || it->second.source != source) return nullptr;
    it->second.used = now;
    // Points into the entry, so the caller has to copy the image before the cache changes again.
    return &it->second.graded;
}

// Makes room before adding, so the cache can reach kLargest + 1 entries. The longest unused
// kDropped go in one sweep, which spares the next insertions from sorting again.
void GradedCache::insert(const GradedKey& key, Entry entry) {
    if (entries_.size() > kLargest) {
        std::vector<std::pair<std::int64_t, GradedKey>> byUse;
        byUse.reserve(entries_.size());
        // Keys are copied out first, since erasing while walking the map would upset the walk.
        for (const auto& [k, e] : entries_) byUse.emplace_back(e.used, k);
        const std::size_t drop = std::min(byUse.size(), kDropped);
        std::partial_sort(byUse.begin(), byUse.begin() + static_cast<std::ptrdiff_t>(drop), byUse.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < drop; ++i) entries_.erase(byUse[i].second);
    }
    entries_.insert_or_assign(key, std::move(entry));
}

// ---- grading --------------------------------------------------------------------------------------------------

GradedStills::GradedStills(QObject* parent)
    : QObject(parent), context_(std::make_shared<RenderContext>()),
      workers_(std::make_unique<WorkQueue>("quillframe.timeline-pictures", 2)) {}

// The queue waits for the gradings that run; their answers find no object and are dropped.
GradedStills::~GradedStills() { workers_.reset(); }

// Runs on a worker. The order is fixed: grade, then the hue and levels table, then the turn. Null
// means there is no picture that differs from the source, whether a step failed or nothing
// applied, and finished handles both alike.
av::FramePtr GradedStills::render(const av::FramePtr& image, const GradedLook& look, RenderContext& context) {
    if (!image || image->empty()) return nullptr;
    av::FramePtr source = av::toBGRA8(image);
    if (!source || source->empty()) return nullptr;
    const std::optional<image::ColorCube> cube = GradeBaker::cube(context, look.grade);
    const std::optional<image::ColorCube> table = ClipEffects::adjustTable(context, look.hueSaturation, look.levels);
    if (!cube && !table && look.orientation == 1) return nullptr;
    av::FramePtr out = source;
    auto applied = [](const av::FramePtr& from, const image::ColorCube& c) -> av::FramePtr {
        // Writes into a new frame, because the one passed in may be the shared source; time and
        // colour description are carried over by hand.
        auto to = av::VideoFrame::allocate(from->width(), from->height(), image::PixelFormat::bgra8);
        if (!to) return nullptr;
        image::applyCube(from->picture(), *to, c);
        to->pts = from->pts;
        to->color = from->color;
        return to;
    };
    if (cube && cube->valid()) out = applied(out, *cube);
    if (out && table && table->valid()) out = applied(out, *table);
    if (out && look.orientation != 1) out = av::oriented(out, look.orientation);
    // Still being the source means that no table was valid and no turn was needed.
    if (!out || out->empty() || out == source) return nullptr;
    return out;
}

QImage GradedStills::graded(const av::FramePtr& image, const Clip& clip) {
    if (!image) return {};
    const GradedLook look = GradedLook::of(clip);
    if (look.plain()) return imageOfFrame(image);
    const GradedKey key = look.key(image.get());
    const std::int64_t now = cache_.tick();
    if (const QImage* made = cache_.hit(key, image, now)) return *made;
    // A grading that gave nothing is not tried again for the same frame and look; otherwise every
    // redraw would queue it anew.
    if (auto failed = failed_.find(key); failed != failed_.end() && failed->second == image) return imageOfFrame(image);

    // One job serves all clips that want the same key. Later callers add their id and refresh the
    // time of use, and just the first one queues work.
    auto [waiting, added] = pending_.try_emplace(key);
    waiting->second.clips.insert(clip.id);
    waiting->second.used = now;
    if (added) {
        waiting->second.source = image;
        waiting->second.look = look;
        // The job holds its own reference to the context, and copies of the frame and look, so it
        // reads no members from the worker thread.
        std::shared_ptr<RenderContext> context = context_;
        runThenOnMain(
            *workers_, this, [image, look, context] { return render(image, look, *context); },
            [this, key](av::FramePtr result) { finished(key, result); });
    }
    // Meanwhile the source's last graded picture, which is usually the same
    // look a step of a slider ago.
    if (auto it = latest_.find(image.get()); it != latest_.end() && it->second.first.lock() == image)
        return it->second.second;
    // Nothing to show yet; the clip is already listed, so onReady will name it when the job ends.
    return {};
}

void GradedStills::finished(const GradedKey& key, av::FramePtr graded) {
    auto it = pending_.find(key);
    if (it == pending_.end()) return;
    Waiting waiting = std::move(it->second);
    // Removed whatever the result: a key left here would make later requests join a job that has
    // ended, and none would be queued again.
    pending_.erase(it);
    if (!graded) {
        // Emptying the whole list keeps it bounded and costs at most some repeated attempts.
        if (failed_.size() > GradedCache::kLargest) failed_.clear();
        failed_[key] = waiting.source;
    } else {
        QImage picture = imageOfFrame(graded);
        // Stamped with the last request, not the moment of finishing, so a picture nobody has
        // asked for lately is among the first to be dropped.
        cache_.insert(key, {waiting.source, picture, waiting.used});
        if (latest_.size() > 2 * GradedCache::kLargest)
            std::erase_if(latest_, [](const auto& e) { return e.second.first.expired(); });
        // If the frames still alive are too many by themselves, all go; requests then get an empty
        // image until their own grading is done.
        if (latest_.size() > 2 * GradedCache::kLargest) latest_.clear();
        latest_[key.image] = {waiting.source, picture};
    }
    // Called after a failure too, so the waiting clips are drawn again and get the ungraded
    // picture.
    if (onReady) onReady(waiting.clips);
}

}  // namespace qf::timeline
