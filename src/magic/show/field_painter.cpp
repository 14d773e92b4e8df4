/*
 * Paints the thinking field on a worker and passes pictures to the main thread through three
 * slots: one shown, one finished and one being painted. advance() takes the finished field if it
 * is near enough, leaves a request for the next and paints here only when neither fits;
 * paintWanted() works until no request is left. Slots change hands under mutex_, but pixels are
 * painted with it unlocked, since a slot being painted belongs to one thread.
 */
#include "magic/show/field_painter.h"

#include <algorithm>
#include <cmath>

namespace qf::show::thinking {

bool fieldServes(const FieldRequest& painted, const FieldRequest& wanted, double slack) {
    // All but the time must match exactly. With a slack of 0.1, a field painted for 5.00 serves
    // 5.08 but not 5.12.
    return painted.pixels == wanted.pixels && painted.scale == wanted.scale && painted.tint == wanted.tint &&
           painted.shade == wanted.shade &&
           std::abs(painted.time - wanted.time) <= slack;
}

void paintField(QImage& image, const FieldRequest& request, DotSprites& sprites) {
    if (request.pixels.isEmpty()) return;
    if (image.size() != request.pixels || image.devicePixelRatio() != request.scale) {
        image = QImage(request.pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(request.scale);
    }
    const double w = request.pixels.width() / request.scale, h = request.pixels.height() / request.scale;
    // Sizes here are in points: 20 pixels at scale 2 make 10 points, so that picture is only
    // cleared.
    if (!(w > 10 && h > 10)) image.fill(Qt::transparent);
    else drawDotField(image, request.time, QColor::fromRgba(request.tint), sprites);
    if (request.shade <= 0) return;
    // The field over black: only the alpha grows (premultiplied colour
    // stays), by the shade's share of what the field leaves through.
    const uint shade = uint(std::min(request.shade, 255));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const uint a = qAlpha(p);
            // Adding 127 rounds to the nearest step: alpha 100 under a shade of 128 grows by 78 to
            // 178, and a shade of 255 always ends at 255.
            line[x] = (p & 0x00ffffffu) | ((a + (shade * (255 - a) + 127) / 255) << 24);
        }
    }
}

FieldPainter::FieldPainter() = default;

FieldPainter::~FieldPainter() {
    // The worker reads stop_ under this lock and quits after the field in hand instead of starting
    // another.
    std::lock_guard lock(mutex_);
    stop_ = true;
}

void FieldPainter::advance(const FieldRequest& request, double ahead) {
    std::unique_lock lock(mutex_);
    // The worker's newest field, when it may stand in for this frame's.
    if (ready_ && fieldServes(painted_[std::size_t(*ready_)], request, kSlack)) {
        // Moving shown_ frees the slot shown until now for the worker.
        shown_ = *ready_;
        ready_.reset();
    }
    const auto shown = std::size_t(shown_);
    const bool close = !images_[shown].isNull() && fieldServes(painted_[shown], request, kSlack);
    FieldRequest next = request;
    next.time += ahead;
    // Replaces a request the worker hasn't taken yet, so a slow worker skips stale times instead
    // of falling further behind.
    wanted_ = next;
    // Keeps one job at a time on the queue. The worker clears posted_ under the same lock in which
    // it saw no request, so a request left here is always picked up.
    const bool post = !posted_;
    posted_ = true;
    lock.unlock();
    if (post) queue_.async([this] { paintWanted(); });
    if (close) return;
    // Nothing near enough: this frame paints its own. The worker never
    // touches the picture shown.
    paintField(images_[shown], request, hereSprites_);
    ++paintedHere_;
    lock.lock();
    painted_[shown] = request;
}

void FieldPainter::paintWanted() {
    std::unique_lock lock(mutex_);
    while (!stop_ && wanted_) {
        const FieldRequest request = *wanted_;
        wanted_.reset();
        // At most two of the three slots are taken, so the search ends within the array: with 0
        // shown and 1 ready, it picks 2.
        int free = 0;
        while (free == shown_ || (ready_ && free == *ready_)) ++free;
        busy_ = free;
        lock.unlock();
        paintField(images_[std::size_t(free)], request, workerSprites_);
        lock.lock();
        painted_[std::size_t(free)] = request;
        busy_.reset();
        // A finished field that was never shown is passed over here, and its slot becomes free for
        // the next round.
        ready_ = free;
    }
    posted_ = false;
}

}  // namespace qf::show::thinking
