#pragma once

#include <cstddef>
#include <cstdint>

namespace qf::av {

// Full-range BGRA to video-range 8-bit 4:2:0 in the BT.709 matrix, with
// chroma taken at full resolution and narrowed by a bicubic filter (centred
// siting), every step rounded as swscale rounds it with accurate rounding.
// For the sizes it takes, the bytes are swscale's, in about a third of the
// time. Alpha is ignored.

// Whether `convertBgraToYuv420` takes pictures of this size on this
// processor: even sizes of at least 12 × 12, where the processor has AVX2.
bool bgraToYuv420Takes(int width, int height);

// `planes` are Y, Cb and Cr, each `strides` bytes from row to row; the
// chroma planes are half the size either way.
void convertBgraToYuv420(const std::uint8_t* bgra, std::ptrdiff_t stride, int width, int height,
                         std::uint8_t* const planes[3], const int strides[3]);

// The same conversion through swscale, at any even size, with a scaler made
// for the call: what the fast one is held to and timed against.
void convertBgraToYuv420Swscale(const std::uint8_t* bgra, std::ptrdiff_t stride, int width, int height,
                                std::uint8_t* const planes[3], const int strides[3]);

}  // namespace qf::av
