#pragma once

#include <cstddef>
#include <cstdint>

namespace qf::vision {

// A picture the vision stand-ins look at without owning it: rows of four
// bytes per pixel in the order blue, green, red, alpha (the decoder's bgra8
// and QImage's RGB32/ARGB32 layout).
struct ImageView {
    const std::uint8_t* bgra = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;  // bytes per row

    bool empty() const { return !bgra || width <= 0 || height <= 0; }
};

}  // namespace qf::vision
