#include "platform/av/yuv_conversion.h"

#include <algorithm>
#include <array>
#include <vector>

#include <immintrin.h>

#include "platform/av/cpu_features.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace qf::av {

namespace {

// BT.709 at video range, in 32768ths: luma takes 219/255 of the full
// range, chroma 224/255.
constexpr int kRY = 5983, kGY = 20127, kBY = 2032;
constexpr int kRU = -3298, kGU = -11094, kBU = 14392;
constexpr int kRV = 14392, kGV = -13073, kBV = -1320;

// Luma comes out in one step: black at 16, then rounded to the nearest
// level the way the two stages of the scaler round it. Chroma is kept at 64
// times its level (centred on 128) between the steps. The constants go in
// as a 256 beside each pixel's red, times these weights.
constexpr int kLumaAdd = (1 << 19) + (1 << 14) + (1 << 8);
constexpr int kLumaShift = 15;
constexpr int kChromaAdd = (256 << 14) + (1 << 8);
constexpr int kChromaShift = 9;
constexpr int kBeside = 256;
static_assert(kLumaAdd % kBeside == 0 && kChromaAdd % kBeside == 0 && kChromaAdd / kBeside < 32768);

// Halving with the bicubic kernel (a = -0.6), the new sample centred
// between two old ones: the eight taps at distances 1.75 … 0.25 … 1.75 of
// the new spacing, normalised to 16384 across a row and to 4096 down a
// column, each rounding error carried into the next tap.
constexpr std::array<int, 8> kAcross = {-230, -692, 1972, 7142, 7142, 1972, -692, -230};
constexpr int kAcrossShift = 13;
constexpr std::array<int, 8> kDown = {-58, -172, 492, 1786, 1786, 492, -172, -58};
constexpr int kDownAdd = 64 << 12;
constexpr int kDownShift = 19;

// Chroma rows at full width keep this many repeated edge values either
// side, for the taps that reach past the edge (the wide loads of the last
// whole block reach 2 past it).
constexpr int kEdge = 4;

struct Scratch {
    std::vector<std::int16_t> cb, cr;  // one row at full width, with its edges
    std::vector<std::int16_t> rows;    // the last eight rows at half width, both channels
    int rowStride = 0;

    void fit(int width, int half) {
        const std::size_t full = static_cast<std::size_t>(width) + 2 * kEdge;
        if (cb.size() < full) {
            cb.assign(full, 0);
            cr.assign(full, 0);
        }
        rowStride = (half + 15) / 16 * 16;
        const std::size_t ring = static_cast<std::size_t>(rowStride) * 16;
        if (rows.size() < ring) rows.assign(ring, 0);
    }
    std::int16_t* row(int channel, int y) { return rows.data() + static_cast<std::ptrdiff_t>((y & 7) * 2 + channel) * rowStride; }
};

std::uint8_t toByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Two neighbouring 16-bit weights as one 32-bit word, for `madd`.
__attribute__((target("avx2"))) inline __m256i weightPair(int first, int second) {
    return _mm256_set1_epi32(static_cast<int>((static_cast<std::uint32_t>(second) << 16) |
                                              static_cast<std::uint16_t>(first)));
}

// Sixteen 32-bit values to sixteen 16-bit ones, in order; the signed
// narrowing keeps them within 16 bits.
__attribute__((target("avx2"))) inline __m256i narrowInOrder(__m256i first, __m256i second) {
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(first, second), 0xD8);
}

// Eight pixels spread into 16-bit pairs: blue with green, and red with the
// constant beside it. The shuffles stay within 128-bit lanes, so pixels
// 0 to 3 stay before 4 to 7.
struct Spread {
    __m256i blueGreen, redBeside;
};

__attribute__((target("avx2"))) inline Spread spread(const std::uint8_t* bgra) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bgra));
    constexpr char z = static_cast<char>(0x80);
    const __m256i toBlueGreen = _mm256_setr_epi8(0, z, 1, z, 4, z, 5, z, 8, z, 9, z, 12, z, 13, z,  //
                                                 0, z, 1, z, 4, z, 5, z, 8, z, 9, z, 12, z, 13, z);
    const __m256i toRed = _mm256_setr_epi8(2, z, z, z, 6, z, z, z, 10, z, z, z, 14, z, z, z,  //
                                           2, z, z, z, 6, z, z, z, 10, z, z, z, 14, z, z, z);
    const __m256i beside = _mm256_set1_epi32(kBeside << 16);
    return {_mm256_shuffle_epi8(pixels, toBlueGreen), _mm256_or_si256(_mm256_shuffle_epi8(pixels, toRed), beside)};
}

// One weighted sum per pixel, with its constant, shifted down.
struct Weights {
    __m256i blueGreen, redBeside;
    int shift;
};

__attribute__((target("avx2"))) inline __m256i weighted(const Spread& p, const Weights& w) {
    return _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(p.blueGreen, w.blueGreen), _mm256_madd_epi16(p.redBeside, w.redBeside)),
        w.shift);
}

// One row: luma straight to its plane, both chroma channels at full width.
__attribute__((target("avx2"))) void splitRow(const std::uint8_t* bgra, int width, std::uint8_t* luma, std::int16_t* cb,
                                              std::int16_t* cr) {
    const Weights toY{weightPair(kBY, kGY), weightPair(kRY, kLumaAdd / kBeside), kLumaShift};
    const Weights toCb{weightPair(kBU, kGU), weightPair(kRU, kChromaAdd / kBeside), kChromaShift};
    const Weights toCr{weightPair(kBV, kGV), weightPair(kRV, kChromaAdd / kBeside), kChromaShift};
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const Spread first = spread(bgra + 4 * x), second = spread(bgra + 4 * x + 32);
        const __m256i y = narrowInOrder(weighted(first, toY), weighted(second, toY));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(y, y), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(luma + x), _mm256_castsi256_si128(bytes));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cb + x),
                            narrowInOrder(weighted(first, toCb), weighted(second, toCb)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cr + x),
                            narrowInOrder(weighted(first, toCr), weighted(second, toCr)));
    }
    for (; x < width; ++x) {
        const int b = bgra[4 * x], g = bgra[4 * x + 1], r = bgra[4 * x + 2];
        luma[x] = static_cast<std::uint8_t>((kRY * r + kGY * g + kBY * b + kLumaAdd) >> kLumaShift);
        cb[x] = static_cast<std::int16_t>((kRU * r + kGU * g + kBU * b + kChromaAdd) >> kChromaShift);
        cr[x] = static_cast<std::int16_t>((kRV * r + kGV * g + kBV * b + kChromaAdd) >> kChromaShift);
    }
}

// Samples i to i + 7 of a halved row: read as 32-bit pairs from 2i - 3,
// each pair meets two taps at once.
__attribute__((target("avx2"))) inline __m256i halvedEight(const std::int16_t* in, int i, const __m256i taps[4]) {
    __m256i sum = _mm256_setzero_si256();
    for (int k = 0; k < 4; ++k) {
        const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i - 3 + 2 * k));
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(pairs, taps[k]));
    }
    return _mm256_srai_epi32(sum, kAcrossShift);
}

// A full-width chroma row (its edges repeated) to half width: sample i
// takes the eight values from 2i - 3 to 2i + 4.
__attribute__((target("avx2"))) void halveRow(const std::int16_t* in, int half, std::int16_t* out) {
    __m256i taps[4];
    for (int k = 0; k < 4; ++k) taps[k] = weightPair(kAcross[2 * k], kAcross[2 * k + 1]);
    int i = 0;
    // The signed narrowing keeps the scaler's ceiling of 32767.
    for (; i + 16 <= half; i += 16)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            narrowInOrder(halvedEight(in, i, taps), halvedEight(in, i + 8, taps)));
    for (; i < half; ++i) {
        int sum = 0;
        for (int k = 0; k < 8; ++k) sum += kAcross[k] * in[2 * i - 3 + k];
        out[i] = static_cast<std::int16_t>(std::min(sum >> kAcrossShift, 32767));
    }
}

// Eight half-width rows (the edge ones repeated) to one row of the plane.
__attribute__((target("avx2"))) void narrowColumns(const std::int16_t* const rows[8], int half, std::uint8_t* out) {
    __m256i taps[4];
    for (int k = 0; k < 4; ++k) taps[k] = weightPair(kDown[2 * k], kDown[2 * k + 1]);
    const __m256i add = _mm256_set1_epi32(kDownAdd);
    int i = 0;
    for (; i + 16 <= half; i += 16) {
        __m256i lo = add, hi = add;
        for (int k = 0; k < 4; ++k) {
            const __m256i upper = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * k] + i));
            const __m256i lower = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * k + 1] + i));
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(upper, lower), taps[k]));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(upper, lower), taps[k]));
        }
        // Narrowing the low and high halves together undoes the
        // interleaving's lane order; the unsigned step clamps to a byte.
        const __m256i words = _mm256_packs_epi32(_mm256_srai_epi32(lo, kDownShift), _mm256_srai_epi32(hi, kDownShift));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(bytes));
    }
    for (; i < half; ++i) {
        int sum = kDownAdd;
        for (int k = 0; k < 8; ++k) sum += kDown[k] * rows[k][i];
        out[i] = toByte(sum >> kDownShift);
    }
}

void repeatEdges(std::int16_t* row, int width) {
    std::fill(row - kEdge, row, row[0]);
    std::fill(row + width, row + width + kEdge, row[width - 1]);
}

}  // namespace

bool bgraToYuv420Takes(int width, int height) {
    // Below 12 the scaler's taps reach both edges at once and it folds
    // them differently; odd sizes don't halve evenly.
    return hasAvx2() && width >= 12 && height >= 12 && width % 2 == 0 && height % 2 == 0;
}

void convertBgraToYuv420(const std::uint8_t* bgra, std::ptrdiff_t stride, int width, int height,
                         std::uint8_t* const planes[3], const int strides[3]) {
    const int half = width / 2;
    thread_local Scratch scratch;
    scratch.fit(width, half);
    std::int16_t* const cb = scratch.cb.data() + kEdge;
    std::int16_t* const cr = scratch.cr.data() + kEdge;

    // Each row of chroma output takes eight rows of input around it; the
    // input rows are split and halved across as they are first needed.
    int taken = 0;
    auto take = [&](int y) {
        splitRow(bgra + y * stride, width, planes[0] + static_cast<std::ptrdiff_t>(y) * strides[0], cb, cr);
        repeatEdges(cb, width);
        repeatEdges(cr, width);
        halveRow(cb, half, scratch.row(0, y));
        halveRow(cr, half, scratch.row(1, y));
    };
    for (int j = 0; j < height / 2; ++j) {
        for (const int last = std::min(2 * j + 4, height - 1); taken <= last; ++taken) take(taken);
        const std::int16_t* cbRows[8];
        const std::int16_t* crRows[8];
        for (int k = 0; k < 8; ++k) {
            const int y = std::clamp(2 * j - 3 + k, 0, height - 1);
            cbRows[k] = scratch.row(0, y);
            crRows[k] = scratch.row(1, y);
        }
        narrowColumns(cbRows, half, planes[1] + static_cast<std::ptrdiff_t>(j) * strides[1]);
        narrowColumns(crRows, half, planes[2] + static_cast<std::ptrdiff_t>(j) * strides[2]);
    }
}

void convertBgraToYuv420Swscale(const std::uint8_t* bgra, std::ptrdiff_t stride, int width, int height,
                                std::uint8_t* const planes[3], const int strides[3]) {
    SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P,
                                        SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
    if (!scaler) return;
    const int* matrix = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(scaler, matrix, 1, matrix, 0, 0, 1 << 16, 1 << 16);
    const std::uint8_t* source[4] = {bgra};
    const int sourceStrides[4] = {static_cast<int>(stride)};
    std::uint8_t* out[4] = {planes[0], planes[1], planes[2]};
    const int outStrides[4] = {strides[0], strides[1], strides[2]};
    sws_scale(scaler, source, sourceStrides, 0, height, out, outStrides);
    sws_freeContext(scaler);
}

}  // namespace qf::av
