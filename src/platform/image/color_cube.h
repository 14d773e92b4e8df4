#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/image/picture.h"

namespace qf::image {

// A 3-D colour table: size³ entries of four floats (red, green, blue, alpha),
// red index fastest, then green, then blue; entry (ri, gi, bi) is the output
// for the input colour (ri, gi, bi) / (size − 1). Entries hold premultiplied
// colour, so a table can make colours transparent (a chroma key). Immutable
// once made and shared freely.
struct ColorCube {
    int size = 0;
    std::shared_ptr<const std::vector<float>> values;

    bool valid() const { return size >= 2 && values && values->size() == entryCount() * 4; }
    std::size_t entryCount() const { return static_cast<std::size_t>(size) * size * size; }
    std::size_t byteSize() const { return values ? values->size() * sizeof(float) : 0; }
    const float* data() const { return values ? values->data() : nullptr; }

    // The identity table of a size (alpha 1).
    static ColorCube identity(int size);

    // The one trilinear lookup of the program: each channel limited to 0…1
    // (not-a-number counts as 0), the blended entry as RGBA. Every cube
    // application (looks, LUT files, camera log conversion) samples through it.
    std::array<float, 4> sample(float red, float green, float blue) const;
    friend bool operator==(const ColorCube& a, const ColorCube& b) {
        return a.size == b.size && (a.values == b.values || (a.values && b.values && *a.values == *b.values));
    }
};

// Looks every pixel up in the table with trilinear interpolation: the colour is
// un-premultiplied and clamped to 0…1, looked up, and the looked-up entry is
// scaled by the pixel's alpha. `dst` may be `src` (in place); otherwise it must
// have the same size and format. Gray frames are copied unchanged.
void applyCube(const Frame& src, Frame& dst, const ColorCube& cube);
// The same on a picture, into a new pooled frame with the same extent.
Picture applyCube(const Picture& src, const ColorCube& cube);

}  // namespace qf::image
