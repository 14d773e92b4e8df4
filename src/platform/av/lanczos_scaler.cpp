#include "platform/av/lanczos_scaler.h"

#include "platform/core/stage_threads.h"

#include <algorithm>

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace qf::av {

struct LanczosScaler::Context {
    SwsContext* sws = nullptr;
    ~Context() { sws_freeContext(sws); }
};

std::unique_ptr<LanczosScaler> LanczosScaler::make(int inWidth, int inHeight, int outWidth, int outHeight) {
    if (inWidth <= 0 || inHeight <= 0 || outWidth <= 0 || outHeight <= 0) return nullptr;
    std::unique_ptr<LanczosScaler> s(new LanczosScaler);
    s->context_ = std::make_unique<Context>();
    SwsContext* c = sws_alloc_context();
    if (!c) return nullptr;
    s->context_->sws = c;
    av_opt_set_int(c, "srcw", inWidth, 0);
    av_opt_set_int(c, "srch", inHeight, 0);
    // Each channel is scaled as a grey plane: swscale would otherwise take
    // packed RGB through its internal Y'CbCr and shift the colours.
    av_opt_set_int(c, "src_format", AV_PIX_FMT_GRAY8, 0);
    av_opt_set_int(c, "dstw", outWidth, 0);
    av_opt_set_int(c, "dsth", outHeight, 0);
    av_opt_set_int(c, "dst_format", AV_PIX_FMT_GRAY8, 0);
    av_opt_set_int(c, "sws_flags", SWS_LANCZOS | SWS_ACCURATE_RND, 0);
    // Slices of the output run on swscale's own threads; an enlargement to
    // 4K is otherwise the slowest step of a frame. One per allowed core: more
    // would only take turns on the same ones.
    s->threads_ = stageThreads().scaler(1);
    av_opt_set_int(c, "threads", s->threads_, 0);
    if (sws_init_context(c, nullptr, nullptr) < 0) return nullptr;
    s->inW_ = inWidth;
    s->inH_ = inHeight;
    s->outW_ = outWidth;
    s->outH_ = outHeight;
    s->in_.resize(static_cast<std::size_t>(inWidth) * inHeight);
    s->out_.resize(static_cast<std::size_t>(outWidth) * outHeight);
    return s;
}

LanczosScaler::~LanczosScaler() = default;

bool LanczosScaler::scale(const std::uint8_t* in, std::size_t inStride, std::uint8_t* out, std::size_t outStride) {
    if (!context_ || !context_->sws || !in || !out) return false;
    const std::uint8_t* src[4] = {in_.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {inW_, 0, 0, 0};
    std::uint8_t* dst[4] = {out_.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {outW_, 0, 0, 0};
    for (int channel = 0; channel < 4; ++channel) {
        for (int y = 0; y < inH_; ++y) {
            const std::uint8_t* s = in + inStride * static_cast<std::size_t>(y) + channel;
            std::uint8_t* d = in_.data() + static_cast<std::size_t>(inW_) * y;
            for (int x = 0; x < inW_; ++x) d[x] = s[4 * x];
        }
        if (sws_scale(context_->sws, src, srcStride, 0, inH_, dst, dstStride) != outH_) return false;
        for (int y = 0; y < outH_; ++y) {
            const std::uint8_t* s = out_.data() + static_cast<std::size_t>(outW_) * y;
            std::uint8_t* d = out + outStride * static_cast<std::size_t>(y) + channel;
            for (int x = 0; x < outW_; ++x) d[4 * x] = s[x];
        }
    }
    return true;
}

}  // namespace qf::av
