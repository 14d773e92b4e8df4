#include "platform/image/frame.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace qf::image {
namespace {

// Pictures from this size up (a 1080p picture is nearly 8 MiB) get a mapping of
// their own, aligned to and advised for the kernel's 2 MiB pages where it
// offers them: one fault then maps 2 MiB instead of 4 KiB, a fault costs
// many microseconds on virtual machines, and a picture streamed through
// once per step of a frame takes far fewer TLB misses.
constexpr std::size_t kLargeFrom = std::size_t(4) << 20;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t mappedLength(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

void* mapLarge(std::size_t bytes) {
    const std::size_t length = mappedLength(bytes);
    // One huge page more than needed, so an aligned start lies inside.
    void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::size_t head = aligned - start;
    if (head > 0) ::munmap(raw, head);
    ::munmap(reinterpret_cast<void*>(aligned + length), kHugePage - head);
    void* p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the mapping works as any other.
    ::madvise(p, length, MADV_HUGEPAGE);
#endif
    return p;
}

void* allocateBuffer(std::size_t bytes) {
    if (bytes >= kLargeFrom) return mapLarge(bytes);
    return std::aligned_alloc(64, (bytes + 63) / 64 * 64);
}

void freeBuffer(void* p, std::size_t bytes) {
    if (bytes >= kLargeFrom)
        ::munmap(p, mappedLength(bytes));
    else
        std::free(p);
}

// Idle buffers by size. A released buffer goes back to its size's list unless
// the pool already holds too much, so steady playback reuses a handful of
// buffers while a burst of odd sizes cannot grow memory without bound.
class BufferPool {
public:
    static constexpr std::size_t kMaxIdleBytes = std::size_t(768) << 20;
    static constexpr std::size_t kMaxPerSize = 12;

    std::shared_ptr<void> acquire(std::size_t bytes) {
        void* p = nullptr;
        {
            std::lock_guard lock(mutex_);
            auto it = idle_.find(bytes);
            if (it != idle_.end() && !it->second.empty()) {
                p = it->second.back();
                it->second.pop_back();
                idleBytes_ -= bytes;
            }
        }
        if (!p) {
            p = allocateBuffer(bytes);
            if (!p) throw std::bad_alloc();
        }
        return std::shared_ptr<void>(p, [this, bytes](void* q) { release(q, bytes); });
    }

    std::size_t idleBytes() {
        std::lock_guard lock(mutex_);
        return idleBytes_;
    }

private:
    void release(void* p, std::size_t bytes) {
        {
            std::lock_guard lock(mutex_);
            auto& list = idle_[bytes];
            if (list.size() < kMaxPerSize && idleBytes_ + bytes <= kMaxIdleBytes) {
                list.push_back(p);
                idleBytes_ += bytes;
                return;
            }
        }
        freeBuffer(p, bytes);
    }

    std::mutex mutex_;
    std::map<std::size_t, std::vector<void*>> idle_;
    std::size_t idleBytes_ = 0;
};

BufferPool& bufferPool() {
    // Never destroyed: frames released during static destruction still find it.
    static BufferPool* pool = new BufferPool;
    return *pool;
}

}  // namespace

Frame Frame::make(int width, int height, PixelFormat format) {
    Frame f;
    if (width <= 0 || height <= 0) return f;
    f.width_ = width;
    f.height_ = height;
    f.format_ = format;
    // Rows padded to 64 bytes so each row starts on a cache line.
    f.stride_ = (static_cast<std::size_t>(width) * bytesPerPixel(format) + 63) / 64 * 64;
    f.storage_ = bufferPool().acquire(f.stride_ * static_cast<std::size_t>(height));
    f.data_ = static_cast<std::uint8_t*>(f.storage_.get());
    f.whole_ = true;
    return f;
}

Frame Frame::zeros(int width, int height, PixelFormat format) {
    Frame f = make(width, height, format);
    f.fill(0);
    return f;
}

Frame Frame::view(int x, int y, int width, int height) const {
    Frame f = *this;
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > width_ || y + height > height_) return Frame();
    f.data_ = data_ + stride_ * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * bytesPerPixel(format_);
    f.whole_ = whole_ && x == 0 && y == 0 && width == width_ && height == height_;
    f.width_ = width;
    f.height_ = height;
    return f;
}

Frame Frame::clone() const {
    if (empty()) return Frame();
    Frame f = make(width_, height_, format_);
    std::size_t n = static_cast<std::size_t>(width_) * bytesPerPixel(format_);
    for (int y = 0; y < height_; ++y) std::memcpy(f.row(y), row(y), n);
    return f;
}

void Frame::fill(std::uint8_t byte) {
    std::size_t n = static_cast<std::size_t>(width_) * bytesPerPixel(format_);
    for (int y = 0; y < height_; ++y) std::memset(row(y), byte, n);
}

Frame Frame::wrap(std::uint8_t* data, int width, int height, std::size_t stride, PixelFormat format,
                  std::shared_ptr<void> keepAlive) {
    Frame f;
    if (!data || width <= 0 || height <= 0) return f;
    f.storage_ = std::move(keepAlive);
    if (!f.storage_) f.storage_ = std::shared_ptr<void>(data, [](void*) {});
    f.data_ = data;
    f.width_ = width;
    f.height_ = height;
    f.stride_ = stride;
    f.format_ = format;
    return f;
}

std::size_t pooledBytes() { return bufferPool().idleBytes(); }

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

const float* halfFloats() { return halfTable().values; }

}  // namespace qf::image
