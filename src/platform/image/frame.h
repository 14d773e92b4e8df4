#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qf::image {

// bgra8: 8-bit B, G, R, A in memory (32-bit little-endian ARGB words), the
//        SDR frame format and the layout QImage::Format_ARGB32_Premultiplied uses.
// rgbaF32: 32-bit float R, G, B, A, the HDR working format.
// gray8: one 8-bit channel, for masks.
// rgba16f: four IEEE half floats R, G, B, A, values 0…1 for the nominal range:
//        how the decoder delivers 10-bit and wider sources without losing
//        precision. The operations work in the other three; `converted`
//        brings a rgba16f frame into them.
// Colour frames hold premultiplied alpha.
enum class PixelFormat { bgra8, rgbaF32, gray8, rgba16f };

constexpr int bytesPerPixel(PixelFormat f) {
    switch (f) {
        case PixelFormat::bgra8: return 4;
        case PixelFormat::rgbaF32: return 16;
        case PixelFormat::gray8: return 1;
        case PixelFormat::rgba16f: return 8;
    }
    return 4;
}

// A rectangle of pixels. Rows are stored top row first; a frame may be a view
// into a larger one (crops share storage). Storage comes from a process-wide
// pool, so a steady stream of equally sized frames allocates nothing once warm.
// Copying a Frame copies the reference, not the pixels.
class Frame {
public:
    Frame() = default;
    // Uninitialised pixels.
    static Frame make(int width, int height, PixelFormat format);
    // Every byte 0 (transparent black).
    static Frame zeros(int width, int height, PixelFormat format);

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    std::size_t stride() const { return stride_; }
    bool empty() const { return width_ <= 0 || height_ <= 0 || !data_; }

    std::uint8_t* row(int y) { return data_ + stride_ * static_cast<std::size_t>(y); }
    const std::uint8_t* row(int y) const { return data_ + stride_ * static_cast<std::size_t>(y); }
    template <class T>
    T* rowAs(int y) {
        return reinterpret_cast<T*>(row(y));
    }
    template <class T>
    const T* rowAs(int y) const {
        return reinterpret_cast<const T*>(row(y));
    }

    // A view of the sub-rectangle (x, y from the top left), sharing storage.
    Frame view(int x, int y, int width, int height) const;
    // A deep copy with its own storage.
    Frame clone() const;
    void fill(std::uint8_t byte);
    // True when no other Frame shares this storage.
    bool unique() const { return storage_.use_count() == 1; }
    // True when the pixels are a whole buffer the pool made for this frame
    // (not a view into part of one, nor outside memory) and no other Frame
    // shares it: the frame can be handed on as it is instead of copied.
    bool ownsWholeBuffer() const { return whole_ && unique(); }

    // Wraps outside memory without copying; `keepAlive` owns it.
    static Frame wrap(std::uint8_t* data, int width, int height, std::size_t stride, PixelFormat format,
                      std::shared_ptr<void> keepAlive);

private:
    std::shared_ptr<void> storage_;
    std::uint8_t* data_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
    PixelFormat format_ = PixelFormat::bgra8;
    bool whole_ = false;  // made by make(), or a view of all of such a frame
};

// Half floats (IEEE 754 binary16), rounding to nearest even. halfFloats()
// is every half's value, for loops that convert many.
std::uint16_t floatToHalf(float f);
const float* halfFloats();
inline float halfToFloat(std::uint16_t h) { return halfFloats()[h]; }

// Bytes held idle by the frame pool (for tests and diagnostics).
std::size_t pooledBytes();

}  // namespace qf::image
