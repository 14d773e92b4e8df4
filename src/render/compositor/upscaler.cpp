/*
 * Enlarges 8-bit pictures with a Lanczos scaler looked up by its pair of sizes. upscale checks the
 * request, finds or makes the scaler, scales into a new frame and then limits colour to alpha. The
 * one lock covers the map and the scaling itself, so purge waits for an enlargement under way.
 */
#include "render/compositor/upscaler.h"

#include <algorithm>
#include <cmath>

#include "platform/image/thread_pool.h"

namespace qf {

std::string Upscaler::sizeKey(int inW, int inH, int outW, int outH) {
    return std::to_string(inW) + "x" + std::to_string(inH) + ">" + std::to_string(outW) + "x" + std::to_string(outH);
}

std::optional<image::Picture> Upscaler::upscale(const image::Picture& picture, QSizeF to, int slot) {
    (void)slot;  // every result is a fresh picture, so slots need no buffers of their own
    if (picture.empty() || picture.format() != image::PixelFormat::bgra8) return std::nullopt;
    // Infinities and NaN are turned away before the casts to int below, which are undefined for
    // them.
    if (!std::isfinite(to.width()) || !std::isfinite(to.height())) return std::nullopt;
    const int inW = picture.frame.width(), inH = picture.frame.height();
    const double ow = std::round(to.width()), oh = std::round(to.height());
    // Compared after rounding: 100 wide to 100.4 rounds to 100, does not grow and gives none.
    // 1280x720 to 1280x1080 gives none too, as both sides must grow.
    if (!(inW > 1 && inH > 1 && inW < ow && inH < oh && ow <= kLargestSide && oh <= kLargestSide)) return std::nullopt;
    const int outW = static_cast<int>(ow), outH = static_cast<int>(oh);

    std::lock_guard guard(lock_);
    const std::string key = sizeKey(inW, inH, outW, outH);
    auto it = scalers_.find(key);
    if (it == scalers_.end()) {
        auto scaler = av::LanczosScaler::make(inW, inH, outW, outH);
        if (!scaler) return std::nullopt;
        if (scalers_.size() > kScalerLimit) scalers_.clear();
        it = scalers_.emplace(key, std::move(scaler)).first;
    }
    image::Frame out = image::Frame::make(outW, outH, image::PixelFormat::bgra8);
    if (!it->second->scale(picture.frame.row(0), picture.frame.stride(), out.row(0), out.stride())) return std::nullopt;
    // The filter's lobes can push colour past its alpha at hard edges, which
    // premultiplied compositing cannot take.
    image::parallelRows(outH, outW, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::uint8_t* p = out.row(y);
            for (int x = 0; x < outW; ++x, p += 4) {
                const std::uint8_t a = p[3];
                // No byte exceeds 255, so opaque pixels need no limiting.
                if (a == 255) continue;
                // With alpha 100, a channel of 120 comes down to 100 and one of 80 stays.
                p[0] = std::min(p[0], a), p[1] = std::min(p[1], a), p[2] = std::min(p[2], a);
            }
        }
    });
    return image::Picture{out, 0, 0};
}

void Upscaler::purge() {
    std::lock_guard guard(lock_);
    scalers_.clear();
}

std::size_t Upscaler::scalerCount() {
    std::lock_guard guard(lock_);
    return scalers_.size();
}

bool Upscaler::hasScaler(const std::string& key) {
    std::lock_guard guard(lock_);
    return scalers_.contains(key);
}

}  // namespace qf
