#pragma once

// Enlarging 8-bit BGRA pictures with a Lanczos filter (libswscale), for the
// renderer's upscaler. One scaler serves one pair of sizes; it is not safe
// to use from two threads at once (its owner locks).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qf::av {

class LanczosScaler {
public:
    // Null when the sizes are not positive or the scaler cannot be made.
    static std::unique_ptr<LanczosScaler> make(int inWidth, int inHeight, int outWidth, int outHeight);
    ~LanczosScaler();
    LanczosScaler(const LanczosScaler&) = delete;
    LanczosScaler& operator=(const LanczosScaler&) = delete;

    // Scales rows of in-width × in-height BGRA pixels into out-width ×
    // out-height ones. Premultiplied colour may ring past its alpha at hard
    // edges; callers clamp when that matters. False on failure.
    bool scale(const std::uint8_t* in, std::size_t inStride, std::uint8_t* out, std::size_t outStride);

    // The slice threads it was made with.
    int threads() const { return threads_; }

private:
    LanczosScaler() = default;
    struct Context;
    std::unique_ptr<Context> context_;
    int inW_ = 0, inH_ = 0, outW_ = 0, outH_ = 0;
    int threads_ = 1;
    std::vector<std::uint8_t> in_, out_;  // one channel at a time
};

}  // namespace qf::av
