#include "platform/av/video_frame.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace qf::av {

int bytesPerPixel(PixelFormat f) { return f == PixelFormat::bgra8 ? 4 : 8; }

namespace {

std::size_t strideFor(int width, PixelFormat f) {
    std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel(f));
    return (bytes + 63) / 64 * 64;
}

// Frame memory released by one reader is taken again by the next: large
// buffers fresh from the system cost a page fault per page on first touch,
// which costs more than decoding the frame. Idle buffers are kept by size, up
// to kIdleBytes in all; beyond that they go back to the system.
class Recycler {
public:
    static constexpr std::size_t kIdleBytes = 384u << 20;

    std::uint8_t* take(std::size_t bytes) {
        {
            std::lock_guard l(mutex_);
            auto it = idle_.find(bytes);
            if (it != idle_.end() && !it->second.empty()) {
                std::uint8_t* p = it->second.back();
                it->second.pop_back();
                idleBytes_ -= bytes;
                return p;
            }
        }
        void* p = std::aligned_alloc(64, bytes);
        if (!p) throw std::bad_alloc();
        return static_cast<std::uint8_t*>(p);
    }

    void give(std::uint8_t* p, std::size_t bytes) {
        {
            std::lock_guard l(mutex_);
            if (idleBytes_ + bytes <= kIdleBytes) {
                idle_[bytes].push_back(p);
                idleBytes_ += bytes;
                return;
            }
        }
        std::free(p);
    }

private:
    std::mutex mutex_;
    std::map<std::size_t, std::vector<std::uint8_t*>> idle_;
    std::size_t idleBytes_ = 0;
};

Recycler& recycler() {
    static Recycler* r = new Recycler;  // process-wide, never freed
    return *r;
}

std::size_t roundedBytes(std::size_t bytes) { return (std::max<std::size_t>(bytes, 64) + 63) / 64 * 64; }

std::shared_ptr<std::uint8_t> alignedBuffer(std::size_t bytes) {
    const std::size_t size = roundedBytes(bytes);
    return std::shared_ptr<std::uint8_t>(recycler().take(size), [size](std::uint8_t* q) { recycler().give(q, size); });
}

}  // namespace

std::shared_ptr<VideoFrame> VideoFrame::allocate(int width, int height, PixelFormat format) {
    auto f = std::make_shared<VideoFrame>();
    f->width = width;
    f->height = height;
    f->format = format;
    f->stride = strideFor(width, format);
    auto buffer = alignedBuffer(f->stride * static_cast<std::size_t>(std::max(height, 1)));
    f->data = buffer.get();
    f->storage = buffer;
    return f;
}

struct FramePool::Shared {
    std::mutex mutex;
    std::vector<std::uint8_t*> idle;
    std::size_t bytes = 0;
    int keep = 16;
    ~Shared() {
        for (auto* p : idle) recycler().give(p, bytes);
    }
};

FramePool::FramePool(int width, int height, PixelFormat format, int keep)
    : width_(width), height_(height), format_(format), shared_(std::make_shared<Shared>()) {
    shared_->bytes = roundedBytes(strideFor(width, format) * static_cast<std::size_t>(std::max(height, 1)));
    shared_->keep = keep;
}

std::shared_ptr<VideoFrame> FramePool::take() {
    std::uint8_t* memory = nullptr;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->idle.empty()) {
            memory = shared_->idle.back();
            shared_->idle.pop_back();
        }
    }
    if (!memory) memory = recycler().take(shared_->bytes);
    std::weak_ptr<Shared> pool = shared_;
    const std::size_t bytes = shared_->bytes;
    std::shared_ptr<std::uint8_t> buffer(memory, [pool, bytes](std::uint8_t* p) {
        if (auto s = pool.lock()) {
            std::lock_guard lock(s->mutex);
            if (static_cast<int>(s->idle.size()) < s->keep) {
                s->idle.push_back(p);
                return;
            }
        }
        recycler().give(p, bytes);
    });
    auto f = std::make_shared<VideoFrame>();
    f->width = width_;
    f->height = height_;
    f->format = format_;
    f->stride = strideFor(width_, format_);
    f->data = memory;
    f->storage = buffer;
    return f;
}

std::uint16_t floatToHalf(float value) {
    std::uint32_t x;
    std::memcpy(&x, &value, 4);
    std::uint32_t sign = (x >> 16) & 0x8000u;
    std::uint32_t mant = x & 0x007fffffu;
    int exp = static_cast<int>((x >> 23) & 0xffu);
    if (exp == 0xff) return static_cast<std::uint16_t>(sign | 0x7c00u | (mant ? 0x200u : 0u));
    int e = exp - 127 + 15;
    if (e >= 0x1f) return static_cast<std::uint16_t>(sign | 0x7c00u);
    if (e <= 0) {
        if (e < -10) return static_cast<std::uint16_t>(sign);
        mant |= 0x00800000u;
        int shift = 14 - e;
        std::uint32_t half = mant >> shift;
        std::uint32_t rest = mant & ((1u << shift) - 1u);
        std::uint32_t mid = 1u << (shift - 1);
        if (rest > mid || (rest == mid && (half & 1u))) ++half;
        return static_cast<std::uint16_t>(sign | half);
    }
    std::uint32_t half = sign | (static_cast<std::uint32_t>(e) << 10) | (mant >> 13);
    std::uint32_t rest = mant & 0x1fffu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) ++half;  // may carry into the exponent, as it should
    return static_cast<std::uint16_t>(half);
}

namespace {
struct HalfTable {
    float values[65536];
    HalfTable() {
        for (std::uint32_t h = 0; h < 65536; ++h) {
            std::uint32_t sign = (h & 0x8000u) << 16;
            std::uint32_t exp = (h >> 10) & 0x1fu;
            std::uint32_t mant = h & 0x3ffu;
            std::uint32_t bits;
            if (exp == 0) {
                if (mant == 0) {
                    bits = sign;
                } else {
                    float v = std::ldexp(static_cast<float>(mant), -24);
                    std::memcpy(&bits, &v, 4);
                    bits |= sign;
                }
            } else if (exp == 0x1f) {
                bits = sign | 0x7f800000u | (mant << 13);
            } else {
                bits = sign | ((exp - 15 + 127) << 23) | (mant << 13);
            }
            std::memcpy(&values[h], &bits, 4);
        }
    }
};
const HalfTable& halfTable() {
    static const HalfTable table;
    return table;
}
}  // namespace

float halfToFloat(std::uint16_t h) { return halfTable().values[h]; }

FramePtr oriented(const FramePtr& frame, int orientation) {
    if (!frame || (orientation != 3 && orientation != 6 && orientation != 8)) return frame;
    bool quarter = orientation != 3;
    int w = quarter ? frame->height : frame->width;
    int h = quarter ? frame->width : frame->height;
    auto out = VideoFrame::allocate(w, h, frame->format);
    out->pts = frame->pts;
    out->time = frame->time;
    out->color = frame->color;
    const int bpp = bytesPerPixel(frame->format);
    const int sw = frame->width, sh = frame->height;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* dst = out->row(y);
        for (int x = 0; x < w; ++x) {
            int sx, sy;
            switch (orientation) {
                case 3: sx = sw - 1 - x; sy = sh - 1 - y; break;
                case 6: sx = y; sy = sh - 1 - x; break;   // turned a quarter clockwise
                default: sx = sw - 1 - y; sy = x; break;  // 8: a quarter anticlockwise
            }
            std::memcpy(dst + static_cast<std::size_t>(x) * bpp, frame->row(sy) + static_cast<std::size_t>(sx) * bpp, bpp);
        }
    }
    return out;
}

FramePtr toBGRA8(const FramePtr& frame) {
    if (!frame || frame->format == PixelFormat::bgra8) return frame;
    auto out = VideoFrame::allocate(frame->width, frame->height, PixelFormat::bgra8);
    out->pts = frame->pts;
    out->time = frame->time;
    out->color = frame->color;
    const auto& table = halfTable();
    auto to8 = [&](std::uint16_t h) {
        float v = table.values[h];
        if (!(v > 0)) return std::uint8_t{0};
        if (v >= 1) return std::uint8_t{255};
        return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
    };
    for (int y = 0; y < frame->height; ++y) {
        const auto* src = reinterpret_cast<const std::uint16_t*>(frame->row(y));
        std::uint8_t* dst = out->row(y);
        for (int x = 0; x < frame->width; ++x) {
            dst[4 * x + 0] = to8(src[4 * x + 2]);
            dst[4 * x + 1] = to8(src[4 * x + 1]);
            dst[4 * x + 2] = to8(src[4 * x + 0]);
            dst[4 * x + 3] = to8(src[4 * x + 3]);
        }
    }
    return out;
}

float componentAt(const VideoFrame& frame, int x, int y, int c) {
    if (frame.format == PixelFormat::bgra8) {
        static const int order[4] = {2, 1, 0, 3};
        return frame.row(y)[4 * x + order[c]] / 255.0f;
    }
    const auto* p = reinterpret_cast<const std::uint16_t*>(frame.row(y));
    return halfToFloat(p[4 * x + c]);
}

}  // namespace qf::av

namespace qf::av {

bool startsAtOrBefore(const VideoFrame& frame, double seconds) { return compareTime(frame.time, frame.pts, seconds) <= 0; }
bool startsBefore(const VideoFrame& frame, double seconds) { return compareTime(frame.time, frame.pts, seconds) < 0; }

}  // namespace qf::av
