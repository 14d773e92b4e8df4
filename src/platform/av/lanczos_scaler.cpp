#include "platform/av/lanczos_scaler.h"

#include <algorithm>
#include <thread>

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
    av_opt_set_int(c, "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(c, "dstw", outWidth, 0);
    av_opt_set_int(c, "dsth", outHeight, 0);
    av_opt_set_int(c, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(c, "sws_flags", SWS_LANCZOS | SWS_ACCURATE_RND, 0);
    // Slices of the output run on swscale's own threads; an enlargement to
    // 4K is otherwise the slowest step of a frame.
    av_opt_set_int(c, "threads", std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 16), 0);
    if (sws_init_context(c, nullptr, nullptr) < 0) return nullptr;
    s->inW_ = inWidth;
    s->inH_ = inHeight;
    s->outW_ = outWidth;
    s->outH_ = outHeight;
    return s;
}

LanczosScaler::~LanczosScaler() = default;

bool LanczosScaler::scale(const std::uint8_t* in, std::size_t inStride, std::uint8_t* out, std::size_t outStride) {
    if (!context_ || !context_->sws || !in || !out) return false;
    AVFrame* src = av_frame_alloc();
    AVFrame* dst = av_frame_alloc();
    bool ok = src && dst;
    if (ok) {
        src->format = AV_PIX_FMT_BGRA;
        src->width = inW_;
        src->height = inH_;
        src->data[0] = const_cast<std::uint8_t*>(in);
        src->linesize[0] = static_cast<int>(inStride);
        dst->format = AV_PIX_FMT_BGRA;
        dst->width = outW_;
        dst->height = outH_;
        dst->data[0] = out;
        dst->linesize[0] = static_cast<int>(outStride);
        ok = sws_scale_frame(context_->sws, dst, src) >= 0;
    }
    // The frames only borrowed the pixels.
    if (src) src->data[0] = nullptr;
    if (dst) dst->data[0] = nullptr;
    av_frame_free(&src);
    av_frame_free(&dst);
    return ok;
}

}  // namespace qf::av
