#pragma once

// Enlarging source pictures that are smaller than the canvas when a sequence
// asks for upscaling: a Lanczos scaler per pair of sizes, made once and kept
// (at most 16; more empties the map first). One enlargement runs at a time.
// It lives in the render context of whoever renders (context.cache<Upscaler>()),
// and an export purges it when it ends.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <QSizeF>

#include "platform/av/lanczos_scaler.h"
#include "platform/image/picture.h"

namespace qf {

class Upscaler {
public:
    static constexpr int kLargestSide = 16384;
    static constexpr std::size_t kScalerLimit = 16;

    // Always true: the scaler runs on the processor.
    bool available() const { return true; }

    // The picture (8-bit; its extent is taken from (0, 0)) enlarged to the
    // target size, or none: sizes are rounded, both sides must grow, the
    // input must be larger than 1 × 1 and the output at most 16384 a side.
    // The result is the caller's own picture at (0, 0); no later upscale
    // touches it. `slot` is the layer's index in its instruction.
    std::optional<image::Picture> upscale(const image::Picture& picture, QSizeF to, int slot);

    // Forgets every scaler.
    void purge();

    // The size key of a scaler: "1280x720>3840x2160".
    static std::string sizeKey(int inW, int inH, int outW, int outH);
    std::size_t scalerCount();
    bool hasScaler(const std::string& key);

private:
    std::mutex lock_;
    std::map<std::string, std::unique_ptr<av::LanczosScaler>> scalers_;
};

}  // namespace qf
