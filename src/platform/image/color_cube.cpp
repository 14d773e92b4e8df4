#include "platform/image/color_cube.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "platform/image/thread_pool.h"

namespace qf::image {

ColorCube ColorCube::identity(int size) {
    auto v = std::make_shared<std::vector<float>>(static_cast<std::size_t>(size) * size * size * 4);
    float* p = v->data();
    float k = 1.0f / static_cast<float>(size - 1);
    for (int b = 0; b < size; ++b)
        for (int g = 0; g < size; ++g)
            for (int r = 0; r < size; ++r) {
                *p++ = r * k;
                *p++ = g * k;
                *p++ = b * k;
                *p++ = 1;
            }
    return {size, v};
}

namespace {

// Lattice cell and weight of one channel value already limited to 0…1:
// lo runs 0…size−2 so that the value 1 lands on the last cell with weight 1.
struct Axis {
    int lo;
    float t;
};

inline Axis axis(float x, int n) {
    if (!(x > 0)) x = 0;  // NaN counts as 0
    if (x > 1) x = 1;
    float f = x * static_cast<float>(n - 1);
    int lo = std::min(static_cast<int>(f), n - 2);
    return {lo, f - static_cast<float>(lo)};
}

// The first of the eight entries around a colour; the others lie one step
// further along red (4 floats), green (sg) and blue (sb).
inline const float* cellOf(const float* cube, int n, Axis r, Axis g, Axis b, std::size_t& sg, std::size_t& sb) {
    sg = static_cast<std::size_t>(n) * 4;
    sb = sg * static_cast<std::size_t>(n);
    return cube + 4 * static_cast<std::size_t>(r.lo) + sg * g.lo + sb * b.lo;
}

// One step of the blend, a + t·(b − a), the same at either width.
inline __m128 lerp(__m128 a, __m128 b, __m128 t) { return _mm_add_ps(a, _mm_mul_ps(t, _mm_sub_ps(b, a))); }
__attribute__((target("avx"))) inline __m256 lerp(__m256 a, __m256 b, __m256 t) {
    return _mm256_add_ps(a, _mm256_mul_ps(t, _mm256_sub_ps(b, a)));
}

// The table lookup of one colour: premultiplied RGBA of the blended entries.
inline __m128 lookup(const float* cube, int n, Axis r, Axis g, Axis b) {
    std::size_t sg = 0, sb = 0;
    const float* p = cellOf(cube, n, r, g, b, sg, sb);
    const __m128 tr = _mm_set1_ps(r.t), tg = _mm_set1_ps(g.t), tb = _mm_set1_ps(b.t);
    auto at = [p](std::size_t offset) { return _mm_loadu_ps(p + offset); };
    const __m128 c0 = lerp(lerp(at(0), at(4), tr), lerp(at(sg), at(sg + 4), tr), tg);
    const __m128 c1 = lerp(lerp(at(sb), at(sb + 4), tr), lerp(at(sb + sg), at(sb + sg + 4), tr), tg);
    return lerp(c0, c1, tb);
}

// RGBA floats scaled to 0…255 → one B, G, R, A word, rounded and saturated.
inline std::uint32_t packBGRA(__m128 rgba255) {
    __m128 bgra = _mm_shuffle_ps(rgba255, rgba255, _MM_SHUFFLE(3, 0, 1, 2));
    __m128i i = _mm_cvtps_epi32(bgra);  // round to nearest
    i = _mm_packs_epi32(i, i);
    i = _mm_packus_epi16(i, i);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(i));
}

__attribute__((target("avx"))) inline __m256 halves(const float* lo, const float* hi) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
}
__attribute__((target("avx"))) inline __m256 halfWeights(float lo, float hi) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_set1_ps(lo)), _mm_set1_ps(hi), 1);
}

// Two lookups side by side, one colour in each half of the wide registers:
// each half goes through exactly the operations of lookup(), in the same
// order, so each colour comes out as lookup() gives it.
__attribute__((target("avx"))) inline void lookupPair(const float* cube, int n, const Axis* first, const Axis* second,
                                                     __m128& out0, __m128& out1) {
    std::size_t sg = 0, sb = 0;
    const float* p = cellOf(cube, n, first[0], first[1], first[2], sg, sb);
    const float* q = cellOf(cube, n, second[0], second[1], second[2], sg, sb);
    const __m256 tr = halfWeights(first[0].t, second[0].t), tg = halfWeights(first[1].t, second[1].t),
                 tb = halfWeights(first[2].t, second[2].t);
    const std::size_t bg = sb + sg;  // one step along blue and green
    const __m256 c0 = lerp(lerp(halves(p, q), halves(p + 4, q + 4), tr),
                           lerp(halves(p + sg, q + sg), halves(p + sg + 4, q + sg + 4), tr), tg);
    const __m256 c1 = lerp(lerp(halves(p + sb, q + sb), halves(p + sb + 4, q + sb + 4), tr),
                           lerp(halves(p + bg, q + bg), halves(p + bg + 4, q + bg + 4), tr), tg);
    const __m256 c = lerp(c0, c1, tb);
    out0 = _mm256_castps256_ps128(c);
    out1 = _mm256_extractf128_ps(c, 1);
}

// The lattice cells and weights of one channel of eight pixels (bytes in
// 32-bit lanes), by exactly the steps of axis() for a byte over 255.
__attribute__((target("avx2"))) inline void axesOfEight(__m256i bytes, int n, __m256i& lo, __m256& t) {
    const __m256 f = _mm256_mul_ps(_mm256_div_ps(_mm256_cvtepi32_ps(bytes), _mm256_set1_ps(255.0f)),
                                   _mm256_set1_ps(static_cast<float>(n - 1)));
    lo = _mm256_min_epi32(_mm256_cvttps_epi32(f), _mm256_set1_epi32(n - 2));
    t = _mm256_sub_ps(f, _mm256_cvtepi32_ps(lo));
}

// The entries at red lo and red lo + 1 of one corner of two cells (`p` and
// `q`), each pair as the two halves of a wide register.
__attribute__((target("avx2"))) inline void cornerPair(const float* p, const float* q, std::size_t offset, __m256& lo,
                                                      __m256& hi) {
    const __m256 a = _mm256_loadu_ps(p + offset), b = _mm256_loadu_ps(q + offset);
    lo = _mm256_permute2f128_ps(a, b, 0x20);
    hi = _mm256_permute2f128_ps(a, b, 0x31);
}

// Eight opaque pixels looked up together, two in each wide register: each
// half goes through exactly the operations of lookup(), in the same order, so
// each pixel comes out as lookup() and packBGRA() give it alone. Each cell's
// two entries along red lie side by side, so one wide load takes both.
__attribute__((target("avx2"))) void lookupEight(const float* table, int n, const std::uint8_t* s, std::uint32_t* d) {
    const std::size_t sg = static_cast<std::size_t>(n) * 4, sb = sg * static_cast<std::size_t>(n);
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i byte = _mm256_set1_epi32(0xFF);
    __m256i loB, loG, loR;
    __m256 tb8, tg8, tr8;
    axesOfEight(_mm256_and_si256(pixels, byte), n, loB, tb8);
    axesOfEight(_mm256_and_si256(_mm256_srli_epi32(pixels, 8), byte), n, loG, tg8);
    axesOfEight(_mm256_and_si256(_mm256_srli_epi32(pixels, 16), byte), n, loR, tr8);
    // Each pixel's first entry, in floats from the table's start.
    alignas(32) std::int32_t first[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(first),
                       _mm256_add_epi32(_mm256_slli_epi32(loR, 2),
                                        _mm256_add_epi32(_mm256_mullo_epi32(loG, _mm256_set1_epi32(static_cast<int>(sg))),
                                                         _mm256_mullo_epi32(loB, _mm256_set1_epi32(static_cast<int>(sb))))));
    const __m256 k255 = _mm256_set1_ps(255.0f);
    __m256i words[4];
    for (int k = 0; k < 4; ++k) {
        const float* p = table + first[2 * k];
        const float* q = table + first[2 * k + 1];
        // The weights of pixel 2k in the low half, of pixel 2k + 1 in the high one.
        const __m256i pick = _mm256_setr_epi32(2 * k, 2 * k, 2 * k, 2 * k, 2 * k + 1, 2 * k + 1, 2 * k + 1, 2 * k + 1);
        const __m256 tr = _mm256_permutevar8x32_ps(tr8, pick), tg = _mm256_permutevar8x32_ps(tg8, pick),
                     tb = _mm256_permutevar8x32_ps(tb8, pick);
        __m256 e000, e100, e010, e110, e001, e101, e011, e111;
        cornerPair(p, q, 0, e000, e100);
        cornerPair(p, q, sg, e010, e110);
        cornerPair(p, q, sb, e001, e101);
        cornerPair(p, q, sb + sg, e011, e111);
        const __m256 c0 = lerp(lerp(e000, e100, tr), lerp(e010, e110, tr), tg);
        const __m256 c1 = lerp(lerp(e001, e101, tr), lerp(e011, e111, tr), tg);
        const __m256 c = _mm256_mul_ps(lerp(c0, c1, tb), k255);
        words[k] = _mm256_cvtps_epi32(_mm256_permute_ps(c, _MM_SHUFFLE(3, 0, 1, 2)));  // B, G, R, A; rounded
    }
    // Saturated to 16 bits, then to bytes, as packBGRA() does: pixels 0 2 4 6
    // land in the low half, 1 3 5 7 in the high one, and are put in order.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(words[0], words[1]), _mm256_packs_epi32(words[2], words[3]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                        _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
}

// Whether axesOfEight() gives every byte the cell and weight of `byByte`
// (the same steps, so always; checked, as the eight-pixel path relies on it).
__attribute__((target("avx2"))) bool eightAgrees(const Axis* byByte, int n) {
    for (int v = 0; v < 256; v += 8) {
        alignas(32) std::int32_t lo[8];
        alignas(32) float t[8];
        __m256i l;
        __m256 w;
        axesOfEight(_mm256_add_epi32(_mm256_set1_epi32(v), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)), n, l, w);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lo), l);
        _mm256_store_ps(t, w);
        for (int i = 0; i < 8; ++i)
            if (lo[i] != byByte[v + i].lo || std::memcmp(&t[i], &byByte[v + i].t, sizeof(float)) != 0) return false;
    }
    return true;
}

// Whether the eight pixels at `s` are all opaque.
inline bool eightOpaque(const std::uint8_t* s) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i opaque = _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(a, alpha), alpha),
                                         _mm_cmpeq_epi32(_mm_and_si128(b, alpha), alpha));
    return _mm_movemask_epi8(opaque) == 0xFFFF;
}

// Writes `answer` for each of the next pixels (at most `left`) that are the
// word `word`, four at a time, and says how many there were.
inline int fillRun(const std::uint8_t* s, std::uint32_t* d, int left, std::uint32_t word, std::uint32_t answer) {
    const __m128i want = _mm_set1_epi32(static_cast<int>(word));
    const __m128i out = _mm_set1_epi32(static_cast<int>(answer));
    int k = 0;
    for (; k + 4 <= left; k += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * k));
        const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, want)));
        if (same != 0xF) {
            const int n = __builtin_ctz(~same);
            for (int i = 0; i < n; ++i) d[k + i] = answer;
            return k + n;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), out);
    }
    for (; k < left; ++k) {
        std::uint32_t in;
        std::memcpy(&in, s + 4 * k, sizeof in);
        if (in != word) break;
        d[k] = answer;
    }
    return k;
}

// One row stretch of 8-bit BGRA through the table. With `pairs`, two
// neighbouring opaque pixels that both need a lookup take it together; with
// `eight`, eight opaque pixels in a row take it together (lookupEight).
template <bool pairs, bool eight = false>
inline void cubeRowsBGRA8With(const Frame& src, Frame& dst, const ColorCube& cube, int y0, int y1) {
    const int n = cube.size;
    const float* table = cube.data();
    // Opaque pixels take their cell and weight from a per-byte table.
    Axis byByte[256];
    for (int v = 0; v < 256; ++v) byByte[v] = axis(static_cast<float>(v) / 255.0f, n);
    bool eights = false;
    // Entry offsets are 32-bit there: tables up to 812 points a side.
    if constexpr (eight) eights = cube.entryCount() * 4 <= std::size_t{INT32_MAX} && eightAgrees(byByte, n);
    const __m128 k255 = _mm_set1_ps(255.0f);
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* s = src.row(y);
        std::uint32_t* d = dst.rowAs<std::uint32_t>(y);
        const int w = src.width();
        // Runs of one colour (flat backgrounds, titles, graphics) look up once:
        // the last opaque pixel's answer is kept for the next.
        std::uint32_t lastIn = 0;  // never an opaque pixel
        std::uint32_t lastOut = 0;
        for (int x = 0; x < w; ++x, s += 4) {
            if constexpr (eight) {
                // A run going on or starting is filled below, four pixels at a time.
                std::uint32_t first, second;
                if (x + 8 <= w) {
                    std::memcpy(&first, s, sizeof first);
                    std::memcpy(&second, s + 4, sizeof second);
                }
                if (eights && x + 8 <= w && first != lastIn && second != first && eightOpaque(s)) {
                    lookupEight(table, n, s, d + x);
                    std::memcpy(&lastIn, s + 28, sizeof lastIn);
                    lastOut = d[x + 7];
                    x += 7;
                    s += 28;
                    continue;
                }
            }
            const std::uint8_t a = s[3];
            if (a == 255) {
                std::uint32_t in;
                std::memcpy(&in, s, sizeof in);
                if (in == lastIn) {
                    // The rest of the run takes the same answer, several pixels at a time.
                    const int same = fillRun(s, d + x, w - x, lastIn, lastOut);
                    x += same - 1;
                    s += 4 * (same - 1);
                    continue;
                }
                // The next pixel opaque and of another colour: it misses too.
                std::uint32_t next = 0;  // none: an opaque pixel's word is never 0
                if constexpr (pairs) {
                    if (x + 1 < w && s[7] == 255) std::memcpy(&next, s + 4, sizeof next);
                }
                if (next != 0 && next != in) {
                    const Axis first[3] = {byByte[s[2]], byByte[s[1]], byByte[s[0]]};
                    const Axis second[3] = {byByte[s[6]], byByte[s[5]], byByte[s[4]]};
                    __m128 c0, c1;
                    lookupPair(table, n, first, second, c0, c1);
                    d[x] = packBGRA(_mm_mul_ps(c0, k255));
                    lastIn = next;
                    lastOut = packBGRA(_mm_mul_ps(c1, k255));
                    d[++x] = lastOut;
                    s += 4;
                    continue;
                }
                __m128 c = lookup(table, n, byByte[s[2]], byByte[s[1]], byByte[s[0]]);
                lastIn = in;
                lastOut = packBGRA(_mm_mul_ps(c, k255));
                d[x] = lastOut;
            } else if (a == 0) {
                d[x] = 0;
            } else {
                float inv = 1.0f / static_cast<float>(a);
                __m128 c = lookup(table, n, axis(s[2] * inv, n), axis(s[1] * inv, n), axis(s[0] * inv, n));
                d[x] = packBGRA(_mm_mul_ps(c, _mm_set1_ps(static_cast<float>(a))));
            }
        }
    }
}

__attribute__((target("avx"))) void cubeRowsBGRA8Avx(const Frame& src, Frame& dst, const ColorCube& cube, int y0, int y1) {
    cubeRowsBGRA8With<true>(src, dst, cube, y0, y1);
}

void cubeRowsBGRA8(const Frame& src, Frame& dst, const ColorCube& cube, int y0, int y1) {
    static const bool avx = __builtin_cpu_supports("avx");
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        cubeRowsBGRA8With<true, true>(src, dst, cube, y0, y1);
    else if (avx)
        cubeRowsBGRA8Avx(src, dst, cube, y0, y1);
    else
        cubeRowsBGRA8With<false>(src, dst, cube, y0, y1);
}

void cubeRowsF32(const Frame& src, Frame& dst, const ColorCube& cube, int y0, int y1) {
    const int n = cube.size;
    const float* table = cube.data();
    for (int y = y0; y < y1; ++y) {
        const float* s = src.rowAs<float>(y);
        float* d = dst.rowAs<float>(y);
        const int w = src.width();
        for (int x = 0; x < w; ++x, s += 4, d += 4) {
            float a = s[3];
            if (!(a > 0)) {
                std::memset(d, 0, 16);
                continue;
            }
            float inv = a >= 1 ? 1.0f : 1.0f / a;
            __m128 c = lookup(table, n, axis(s[0] * inv, n), axis(s[1] * inv, n), axis(s[2] * inv, n));
            if (a < 1) c = _mm_mul_ps(c, _mm_set1_ps(a));
            _mm_storeu_ps(d, c);
        }
    }
}

// Decoded half-float frames, graded as they are (straight from the decoder,
// before they meet the float working format).
void cubeRowsF16(const Frame& src, Frame& dst, const ColorCube& cube, int y0, int y1) {
    const int n = cube.size;
    const float* table = cube.data();
    const float* halves = halfFloats();
    for (int y = y0; y < y1; ++y) {
        const std::uint16_t* s = src.rowAs<std::uint16_t>(y);
        std::uint16_t* d = dst.rowAs<std::uint16_t>(y);
        const int w = src.width();
        for (int x = 0; x < w; ++x, s += 4, d += 4) {
            float a = halves[s[3]];
            if (!(a > 0)) {
                std::memset(d, 0, 8);
                continue;
            }
            float inv = a >= 1 ? 1.0f : 1.0f / a;
            __m128 c = lookup(table, n, axis(halves[s[0]] * inv, n), axis(halves[s[1]] * inv, n), axis(halves[s[2]] * inv, n));
            if (a < 1) c = _mm_mul_ps(c, _mm_set1_ps(a));
            float rgba[4];
            _mm_storeu_ps(rgba, c);
            for (int i = 0; i < 3; ++i) d[i] = floatToHalf(rgba[i]);
            d[3] = s[3];
        }
    }
}

}  // namespace

std::array<float, 4> ColorCube::sample(float red, float green, float blue) const {
    std::array<float, 4> out{};
    _mm_storeu_ps(out.data(), lookup(data(), size, axis(red, size), axis(green, size), axis(blue, size)));
    return out;
}

void applyCube(const Frame& src, Frame& dst, const ColorCube& cube) {
    if (src.empty() || !cube.valid()) return;
    if (dst.empty() || dst.width() != src.width() || dst.height() != src.height() || dst.format() != src.format())
        dst = Frame::make(src.width(), src.height(), src.format());
    switch (src.format()) {
        case PixelFormat::bgra8:
            parallelRows(src.height(), src.width(), [&](int b, int e) { cubeRowsBGRA8(src, dst, cube, b, e); });
            break;
        case PixelFormat::rgbaF32:
            parallelRows(src.height(), src.width(), [&](int b, int e) { cubeRowsF32(src, dst, cube, b, e); });
            break;
        case PixelFormat::rgba16f:
            parallelRows(src.height(), src.width(), [&](int b, int e) { cubeRowsF16(src, dst, cube, b, e); });
            break;
        case PixelFormat::gray8:
            if (dst.row(0) != src.row(0))
                for (int y = 0; y < src.height(); ++y) std::memcpy(dst.row(y), src.row(y), src.width());
            break;
    }
}

Picture applyCube(const Picture& src, const ColorCube& cube) {
    if (src.empty() || !cube.valid()) return src;
    Picture out{Frame::make(src.frame.width(), src.frame.height(), src.format()), src.x, src.y};
    applyCube(src.frame, out.frame, cube);
    return out;
}

}  // namespace qf::image
