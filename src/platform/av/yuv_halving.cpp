/*
 * Shrinks 8-bit 4:2:0 pictures to half size each way, either converting them to BGRA or halving
 * one plane alone. The two public functions clamp the requested band of rows, pick the vector or
 * scalar path once per call, and hand each output row to a row function. The vector row functions
 * work in whole blocks and pass the remaining columns to their scalar twins, so both must round
 * identically or a seam would show. Nothing is kept between calls, and an output row depends only
 * on its own source rows, so bands that don't overlap can run in parallel.
 */
#include "platform/av/yuv_halving.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

#include "platform/av/cpu_features.h"

namespace qf::av {

namespace {

// The conversion in 16-bit fixed point, the same steps on every path:
// each term is a level shifted up by 7 times a weight in 8192ths, rounded
// as the processor's rounding high multiply rounds it, which leaves it in
// 32ths of a level; the terms' sum is rounded to a level and clamped.
struct Weights {
    // Taken off the luma mean before weighting; zero for full range.
    int yOffset = 16;
    int y = 0;            // luma
    int rv = 0;           // red from Cr
    int gu = 0, gv = 0;   // green from Cb and Cr, taken away
    int bu = 0;           // blue from Cb
};

// Builds the weights from the red and blue luma shares; green's share is what remains of 1 and
// must not be zero, since two weights are divided by it. For BT.709 at video range, luma gets
// 255/219 × 8192 ≈ 9539 and blue from Cb gets 17305.
Weights weightsOf(const YuvMatrix& m) {
    const double kg = 1 - m.kr - m.kb;
    const double ys = m.fullRange ? 1.0 : 255.0 / 219.0;
    const double cs = m.fullRange ? 1.0 : 255.0 / 224.0;
    // With 8192 standing for 1.0, a signed 16-bit weight reaches just under 4, enough for the
    // largest BT.709 factor, about 2.11. The vector path narrows these values to 16 bits.
    const auto fixed = [](double w) { return static_cast<int>(std::lround(w * 8192)); };
    Weights w;
    w.yOffset = m.fullRange ? 0 : 16;
    w.y = fixed(ys);
    w.rv = fixed(cs * 2 * (1 - m.kr));
    w.gu = fixed(cs * 2 * m.kb * (1 - m.kb) / kg);
    w.gv = fixed(cs * 2 * m.kr * (1 - m.kr) / kg);
    w.bu = fixed(cs * 2 * (1 - m.kb));
    return w;
}

// The mean of the 2 × 2 block of luma under output sample `x`, rounded.
inline int blockMean(const std::uint8_t* y0, const std::uint8_t* y1, int x) {
    // Adding 2 rounds halves up: 10, 10, 11, 11 sum to 42, and 44 >> 2 gives 11.
    return (y0[2 * x] + y0[2 * x + 1] + y1[2 * x] + y1[2 * x + 1] + 2) >> 2;
}

// Output samples `from` to `to` of a halved luma row.
void lumaRowScalar(const std::uint8_t* y0, const std::uint8_t* y1, int from, int to, std::uint8_t* out) {
    for (int x = from; x < to; ++x) out[x] = static_cast<std::uint8_t>(blockMean(y0, y1, x));
}

// Luma 235 at video range: 219 × 128 = 28032, times 9539, rounded and shifted, gives 8160, which
// is 255 in 32ths.
inline int term(int shifted, int weight) { return (shifted * weight + (1 << 14)) >> 15; }
// Clamping comes after the shift, so negative sums end at 0 and large ones at 255.
inline std::uint8_t level(int thirtySeconds) { return static_cast<std::uint8_t>(std::clamp((thirtySeconds + 16) >> 5, 0, 255)); }

void rowScalar(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* cb, const std::uint8_t* cr, int from,
               int to, const Weights& w, std::uint8_t* out) {
    for (int x = from; x < to; ++x) {
        const int luma = blockMean(y0, y1, x);
        const int yt = term((luma - w.yOffset) * 128, w.y);
        // Neutral chroma, 128, makes both values zero, so all three colours equal the luma term
        // and greys stay grey.
        const int u = (cb[x] - 128) * 128, v = (cr[x] - 128) * 128;
        std::uint8_t* p = out + 4 * x;
        p[0] = level(yt + term(u, w.bu));
        // The two products are rounded separately, as the vector path does; rounding their sum
        // once could differ by a level.
        p[1] = level(yt - term(u, w.gu) - term(v, w.gv));
        p[2] = level(yt + term(v, w.rv));
        p[3] = 255;
    }
}

// Does the arithmetic of `rowScalar` on sixteen pixels at a time, in 16-bit lanes throughout.
__attribute__((target("avx2"))) void rowAvx2(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* cb,
                                             const std::uint8_t* cr, int width, const Weights& w, std::uint8_t* out) {
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i two = _mm256_set1_epi16(2);
    const __m256i sixteen = _mm256_set1_epi16(16);
    const __m256i offset = _mm256_set1_epi16(static_cast<short>(w.yOffset));
    const __m256i centre = _mm256_set1_epi16(128);
    const __m256i wy = _mm256_set1_epi16(static_cast<short>(w.y));
    const __m256i wrv = _mm256_set1_epi16(static_cast<short>(w.rv));
    const __m256i wgu = _mm256_set1_epi16(static_cast<short>(w.gu));
    const __m256i wgv = _mm256_set1_epi16(static_cast<short>(w.gv));
    const __m256i wbu = _mm256_set1_epi16(static_cast<short>(w.bu));
    const __m256i opaque = _mm256_set1_epi16(255);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        // Sixteen output pixels: 32 luma samples of each of two rows, 16 of each chroma plane.
        const __m256i top = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y0 + 2 * x));
        const __m256i bottom = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y1 + 2 * x));
        // The pixels must be the first operand, which is read as unsigned; the ones are signed.
        // Four samples sum to at most 1020, so 16 bits suffice.
        const __m256i sum = _mm256_add_epi16(_mm256_maddubs_epi16(top, ones), _mm256_maddubs_epi16(bottom, ones));
        const __m256i luma = _mm256_srli_epi16(_mm256_add_epi16(sum, two), 2);
        // Full-range luma 255 becomes 32640, just inside signed 16 bits; a shift of 8 would
        // overflow.
        const __m256i ys = _mm256_slli_epi16(_mm256_sub_epi16(luma, offset), 7);
        const __m256i u = _mm256_slli_epi16(
            _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + x))), centre), 7);
        const __m256i v = _mm256_slli_epi16(
            _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + x))), centre), 7);
        // This multiply computes (a × b + 2^14) >> 15, exactly what `term` does.
        const __m256i yt = _mm256_mulhrs_epi16(ys, wy);
        // With BT.709 at video range the sum peaks near 17507, so the plain 16-bit additions don't
        // wrap.
        const __m256i b = _mm256_srai_epi16(
            _mm256_add_epi16(_mm256_add_epi16(yt, _mm256_mulhrs_epi16(u, wbu)), sixteen), 5);
        const __m256i g = _mm256_srai_epi16(
            _mm256_add_epi16(
                _mm256_sub_epi16(_mm256_sub_epi16(yt, _mm256_mulhrs_epi16(u, wgu)), _mm256_mulhrs_epi16(v, wgv)), sixteen),
            5);
        const __m256i r = _mm256_srai_epi16(
            _mm256_add_epi16(_mm256_add_epi16(yt, _mm256_mulhrs_epi16(v, wrv)), sixteen), 5);
        // Each 128-bit half holds eight pixels: B…, G… and R…, A… as bytes,
        // interleaved to BG BG …, RA RA …, then to BGRA.
        const __m256i bg8 = _mm256_packus_epi16(b, g);
        // The unsigned narrowing saturates to 0–255, standing in for the clamp in `level`.
        const __m256i ra8 = _mm256_packus_epi16(r, opaque);
        const __m256i bg = _mm256_unpacklo_epi8(bg8, _mm256_srli_si256(bg8, 8));
        const __m256i ra = _mm256_unpacklo_epi8(ra8, _mm256_srli_si256(ra8, 8));
        const __m256i first = _mm256_unpacklo_epi16(bg, ra);   // pixels 0–3 and 8–11
        const __m256i second = _mm256_unpackhi_epi16(bg, ra);  // pixels 4–7 and 12–15
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x + 32), _mm256_permute2x128_si256(first, second, 0x31));
    }
    // Finishes from where the blocks stopped: at width 40, columns 32 to 39.
    rowScalar(y0, y1, cb, cr, x, width, w, out);
}

// The means of sixteen 2 × 2 blocks of luma, as 16-bit values.
__attribute__((target("avx2"))) inline __m256i blockMeans(const std::uint8_t* y0, const std::uint8_t* y1) {
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i top = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y0));
    const __m256i bottom = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y1));
    const __m256i sum = _mm256_add_epi16(_mm256_maddubs_epi16(top, ones), _mm256_maddubs_epi16(bottom, ones));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(2)), 2);
}

__attribute__((target("avx2"))) void lumaRowAvx2(const std::uint8_t* y0, const std::uint8_t* y1, int width,
                                                 std::uint8_t* out) {
    int x = 0;
    // Thirty-two output samples consume 64 luma samples from each row, so the loads end within the
    // row.
    for (; x + 32 <= width; x += 32) {
        // Packing works within each 128-bit half: the quarters are put back in order.
        const __m256i packed =
            _mm256_packus_epi16(blockMeans(y0 + 2 * x, y1 + 2 * x), blockMeans(y0 + 2 * x + 32, y1 + 2 * x + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    lumaRowScalar(y0, y1, x, width, out);
}

}  // namespace

// The halving functions don't check this themselves; the caller asks first. A width of 64 gives 32
// output samples, one full block of `lumaRowAvx2`.
bool yuv420HalvingTakes(int width, int height) {
    return hasAvx2() && width % 2 == 0 && height % 2 == 0 && width >= 64 && height >= 4;
}

void halveYuv420ToBgra(const std::uint8_t* const planes[3], const int strides[3], int width, int height,
                       const YuvMatrix& matrix, std::uint8_t* out, std::ptrdiff_t outStride, int firstRow, int endRow) {
    const Weights w = weightsOf(matrix);
    const int half = width / 2;
    // An odd last source row is dropped, and a band outside the picture writes nothing.
    endRow = std::min(endRow, height / 2);
    const bool avx2 = hasAvx2();
    for (int y = std::max(firstRow, 0); y < endRow; ++y) {
        // Widened before multiplying, so the offset into a large plane isn't limited to the range
        // of int.
        const std::uint8_t* y0 = planes[0] + static_cast<std::ptrdiff_t>(2 * y) * strides[0];
        const std::uint8_t* y1 = y0 + strides[0];
        const std::uint8_t* cb = planes[1] + static_cast<std::ptrdiff_t>(y) * strides[1];
        const std::uint8_t* cr = planes[2] + static_cast<std::ptrdiff_t>(y) * strides[2];
        std::uint8_t* row = out + static_cast<std::ptrdiff_t>(y) * outStride;
        if (avx2)
            rowAvx2(y0, y1, cb, cr, half, w, row);
        else
            rowScalar(y0, y1, cb, cr, 0, half, w, row);
    }
}

void halveLuma(const std::uint8_t* luma, int stride, int width, int height, std::uint8_t* out, std::ptrdiff_t outStride,
               int firstRow, int endRow) {
    // The band is limited as in `halveYuv420ToBgra`, in rows of the halved plane.
    endRow = std::min(endRow, height / 2);
    const bool avx2 = hasAvx2();
    for (int y = std::max(firstRow, 0); y < endRow; ++y) {
        const std::uint8_t* y0 = luma + static_cast<std::ptrdiff_t>(2 * y) * stride;
        const std::uint8_t* y1 = y0 + stride;
        std::uint8_t* row = out + static_cast<std::ptrdiff_t>(y) * outStride;
        if (avx2) {
            lumaRowAvx2(y0, y1, width / 2, row);
        } else {
            lumaRowScalar(y0, y1, 0, width / 2, row);
        }
    }
}

}  // namespace qf::av
