#pragma once

#include <cstddef>
#include <cstdint>

namespace qf::av {

// 8-bit 4:2:0 pictures read out at exactly half their size each way as
// BGRA (a 4K source drawn at 1920×1080): each output pixel's luma is the
// mean of the four it covers and its chroma the one sample the chroma plane
// already holds at that size, so nothing is filtered but the luma and no
// chroma is interpolated. A general scaler filters every plane at full
// size, several times the work, for a picture that looks the same.

// The conversion's Y'CbCr matrix and range.
struct YuvMatrix {
    double kr = 0.2126, kb = 0.0722;  // BT.709
    bool fullRange = false;
};

// Whether `halveYuv420ToBgra` takes a picture of this size on this
// processor: sizes that halve evenly, at least 32 × 2 output pixels, where
// the processor has AVX2.
bool yuv420HalvingTakes(int width, int height);

// `planes` are Y, Cb and Cr of a `width` × `height` picture, each `strides`
// bytes from row to row; writes `height / 2` rows of `width / 2` BGRA
// pixels (alpha opaque), `outStride` bytes apart, the rows from `firstRow`
// to `endRow` (output rows), so that bands may be done side by side.
void halveYuv420ToBgra(const std::uint8_t* const planes[3], const int strides[3], int width, int height,
                       const YuvMatrix& matrix, std::uint8_t* out, std::ptrdiff_t outStride, int firstRow, int endRow);

// The luma plane alone halved the same way (each sample the mean of the
// four it covers), the rows from `firstRow` to `endRow` of the halved plane:
// a 4:2:0 picture shrunk to a quarter or less has its planes (any 8-bit
// plane: chroma ones too) halved down toward its size before the last
// halving converts it. Takes what `yuv420HalvingTakes` takes.
void halveLuma(const std::uint8_t* luma, int stride, int width, int height, std::uint8_t* out, std::ptrdiff_t outStride,
               int firstRow, int endRow);

}  // namespace qf::av
