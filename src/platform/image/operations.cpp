/*
 * Makes, converts, places, blends, recolours and filters pictures on the CPU. A picture is a frame
 * of pixels plus the canvas position of its lower left corner; canvas y grows upwards while memory
 * rows run top down, so code that mixes the two has to flip rows. Pixel work goes either through
 * row loops split up by parallelRows or to OpenCV, which works straight on the frame's memory.
 * Functions that return a picture may hand back their input or a view sharing its storage, while
 * those taking a non-const reference write into the storage itself, so other frames sharing it
 * change too. Blending goes through one source-over routine that assumes both pictures have the
 * same format and premultiplied alpha.
 */
#include "platform/image/operations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/core/stage_threads.h"
#include "platform/image/thread_pool.h"

namespace qf::image {
namespace {

// OpenCV's pool spreads one whole-picture resize or warp of a frame being
// composed, beside the other frames composed at once and the decoders: it
// gets that frame's share of the cores, set before any picture is made,
// instead of a thread for every CPU of its own.
[[maybe_unused]] const bool openCvPoolSized = [] {
    // Runs while this translation unit's globals are initialised; the bool exists only so that the
    // call has an initialiser to run in.
    cv::setNumThreads(stageThreads().opencv);
    return true;
}();

// The channel order is not part of an OpenCV type, so bgra8 and an RGBA byte layout would look
// alike to it. That is harmless for resizing and blurring, which treat the channels alike.
int cvType(PixelFormat f) {
    switch (f) {
        case PixelFormat::bgra8: return CV_8UC4;
        case PixelFormat::rgbaF32: return CV_32FC4;
        case PixelFormat::gray8: return CV_8UC1;
        case PixelFormat::rgba16f: return CV_16FC4;
    }
    return CV_8UC4;
}

// The Mat borrows the frame's pixels, so the frame must outlive it. OpenCV writes into a
// destination Mat only while its size and type already fit and otherwise allocates a new buffer,
// which is why callers first make a frame of the exact result size and format. The const_cast lets
// source frames pass through here too; they must then only be read.
cv::Mat asMat(const Frame& f) {
    return cv::Mat(f.height(), f.width(), cvType(f.format()), const_cast<std::uint8_t*>(f.row(0)), f.stride());
}

// Memory row of the canvas row `y` in a picture.
inline int memRow(const Picture& p, int y) { return p.y + p.frame.height() - 1 - y; }

// x / 255 rounded to nearest without a division, for products of two bytes (0 to 65025). For 200 ×
// 128 = 25600: 25728 >> 8 is 100, and (25728 + 100) >> 8 is 100, as 100.39 rounds to.
inline std::uint32_t div255(std::uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// The AVX2 functions are compiled through a target attribute whatever the build's baseline, so the
// CPU has to be asked at run time before one is called. The answer is kept after the first call.
bool hasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// Four pixels as 16-bit channels: the top's, plus the under's times (255 −
// the top's alpha) divided by 255, rounded.
__attribute__((target("avx2"))) inline __m256i overWords(__m256i t, __m256i u) {
    // Each pixel's alpha in all four of its channels.
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(t, 0xFF), 0xFF);
    // The largest product, 255 × 255 + 128 = 65153, fits 16 bits only as an unsigned value, and
    // adding its high byte (254) still does. The shifts must therefore be logical, not arithmetic.
    const __m256i scaled =
        _mm256_add_epi16(_mm256_mullo_epi16(u, _mm256_sub_epi16(_mm256_set1_epi16(255), a)), _mm256_set1_epi16(128));
    const __m256i divided = _mm256_srli_epi16(_mm256_add_epi16(scaled, _mm256_srli_epi16(scaled, 8)), 8);
    // The sum may reach 510; it is left unlimited here because the caller's pack to bytes
    // saturates it at 255.
    return _mm256_add_epi16(t, divided);
}

// One row of 8-bit premultiplied source-over, eight pixels at a time, to the
// same values as the pixel loop in overInto: each channel s + (d × (255 − α)
// divided by 255, rounded), limited to 255, and a pixel of α 0 left as it
// was. Returns how many of the row's `count` pixels it did (a multiple of eight).
__attribute__((target("avx2"))) int overRowAvx2(std::uint8_t* d, const std::uint8_t* s, int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i top = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * x));
        const __m256i under = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * x));
        // Unpacking and packing both work within 128-bit halves, so the pixels come back in their
        // original order without a permute.
        const __m256i lo = overWords(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(under, zero));
        const __m256i hi = overWords(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(under, zero));
        const __m256i mixed = _mm256_packus_epi16(lo, hi);
        // Without this mask a top pixel with alpha 0 but non-zero colour bytes would still add its
        // colour, unlike in the scalar loop. Opaque pixels need no such case: their factor is 0,
        // so the sum is the top pixel itself.
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(top, alphaBytes), zero);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * x), _mm256_blendv_epi8(mixed, under, clear));
    }
    return x;
}

// (w × k + 32768) >> 16 of each 16-bit value: the high half of the product,
// plus one where its low half reaches 32768.
__attribute__((target("avx2"))) inline __m256i scaledWords(__m256i w, __m256i k) {
    // With k = 32768 (one half), 201 × k = 100 × 65536 + 32768: the high half gives 100 and the
    // low half's top bit adds 1, so 100.5 becomes 101.
    return _mm256_add_epi16(_mm256_mulhi_epu16(w, k), _mm256_srli_epi16(_mm256_mullo_epi16(w, k), 15));
}

// `count` 8-bit values each times k65536 / 65536, rounded (k65536 below
// 65536), thirty-two at a time; returns how many were done.
__attribute__((target("avx2"))) int scaleBytesAvx2(std::uint8_t* r, int count, std::uint32_t k65536) {
    const __m256i zero = _mm256_setzero_si256();
    // The cast to short keeps the bit pattern, and the multiplications read it as unsigned. A
    // factor of 65536 would wrap to 0 here, hence the limit on k65536.
    const __m256i k = _mm256_set1_epi16(static_cast<short>(static_cast<std::uint16_t>(k65536)));
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + i));
        const __m256i out =
            _mm256_packus_epi16(scaledWords(_mm256_unpacklo_epi8(v, zero), k), scaledWords(_mm256_unpackhi_epi8(v, zero), k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(r + i), out);
    }
    return i;
}

// Source-over of `top` onto `dst` over their common area.
void overInto(Picture& dst, const Picture& top) {
    // Only the shared area is touched, so dst never grows. Just dst's format is looked at below;
    // top must have the same one or its rows would be read with the wrong pixel size.
    IntRect area = dst.extent().intersected(top.extent());
    if (area.empty()) return;
    const int x0d = area.x - dst.x, x0t = area.x - top.x;
    const PixelFormat fmt = dst.format();
    const bool avx2 = hasAvx2();
    parallelRows(area.h, area.w, [&](int b, int e) {
        for (int i = b; i < e; ++i) {
            int y = area.y + i;
            if (fmt == PixelFormat::bgra8) {
                std::uint8_t* d = dst.frame.row(memRow(dst, y)) + 4 * x0d;
                const std::uint8_t* s = top.frame.row(memRow(top, y)) + 4 * x0t;
                // The vector part does whole groups of eight and the loop below finishes the rest:
                // a row of 21 pixels gives done = 16 and leaves 5.
                const int done = avx2 ? overRowAvx2(d, s, area.w) : 0;
                d += 4 * done;
                s += 4 * done;
                for (int x = done; x < area.w; ++x, d += 4, s += 4) {
                    std::uint32_t sa = s[3];
                    if (sa == 255) {
                        std::memcpy(d, s, 4);
                    } else if (sa != 0) {
                        std::uint32_t k = 255 - sa;
                        // The limit of 255 matters for pixels whose colour exceeds their alpha;
                        // for proper premultiplied values the sum stays in range.
                        for (int c = 0; c < 4; ++c) d[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, s[c] + div255(d[c] * k)));
                    }
                }
            } else if (fmt == PixelFormat::rgbaF32) {
                float* d = dst.frame.rowAs<float>(memRow(dst, y)) + 4 * x0d;
                const float* s = top.frame.rowAs<float>(memRow(top, y)) + 4 * x0t;
                for (int x = 0; x < area.w; ++x, d += 4, s += 4) {
                    float k = 1 - s[3];
                    // Nothing is clamped, so HDR values above 1 survive blending.
                    for (int c = 0; c < 4; ++c) d[c] = s[c] + d[c] * k;
                }
            } else {
                // Masks have no alpha to blend by, so the top's values simply replace those below.
                std::uint8_t* d = dst.frame.row(memRow(dst, y)) + x0d;
                const std::uint8_t* s = top.frame.row(memRow(top, y)) + x0t;
                std::memcpy(d, s, area.w);
            }
        }
    });
}

// Hands f the start of each memory row and the width in pixels, not bytes. Rows come in bands [b,
// e), so f should depend on no other row and on no row order.
template <class F>
void forEachRow(Picture& p, F&& f) {
    parallelRows(p.frame.height(), p.frame.width(), [&](int b, int e) {
        for (int y = b; y < e; ++y) f(p.frame.row(y), p.frame.width());
    });
}

}  // namespace

// ---- making and converting -------------------------------------------------------

Picture solid(const IntRect& rect, const Color4& c, PixelFormat format) {
    // The colour is stored as given, not multiplied by its alpha, so c must already be
    // premultiplied.
    if (rect.empty()) return {};
    Picture p{Frame::make(rect.w, rect.h, format), rect.x, rect.y};
    if (format == PixelFormat::bgra8) {
        std::uint8_t px[4];
        // Bytes 0, 1, 2 take colour components 2, 1, 0, and alpha stays last. c = {0.5, 0, 0, 0.5}
        // gives the bytes 0, 0, 128, 128.
        for (int i = 0; i < 4; ++i) px[i] = static_cast<std::uint8_t>(std::lround(std::clamp(c[i == 3 ? 3 : 2 - i], 0.0f, 1.0f) * 255));
        forEachRow(p, [&](std::uint8_t* r, int w) {
            for (int x = 0; x < w; ++x) std::memcpy(r + 4 * x, px, 4);
        });
    } else if (format == PixelFormat::rgbaF32) {
        forEachRow(p, [&](std::uint8_t* r, int w) {
            for (int x = 0; x < w; ++x) std::memcpy(r + 16 * x, c.data(), 16);
        });
    } else {
        // A mask takes its value from the first component alone; alpha plays no part.
        auto v = static_cast<std::uint8_t>(std::lround(std::clamp(c[0], 0.0f, 1.0f) * 255));
        forEachRow(p, [&](std::uint8_t* r, int w) { std::memset(r, v, w); });
    }
    return p;
}

// Goes through four floats per pixel in R, G, B, A order, so one decoding and one encoding step
// per format cover all pairs. When nothing needs converting, the result shares p's storage; clone
// its frame before writing if p must stay as it is.
Picture converted(const Picture& p, PixelFormat format) {
    if (p.empty() || p.format() == format) return p;
    Picture out{Frame::make(p.frame.width(), p.frame.height(), format), p.x, p.y};
    const PixelFormat from = p.format();
    parallelRows(p.frame.height(), p.frame.width(), [&](int b, int e) {
        for (int y = b; y < e; ++y) {
            const std::uint8_t* s = p.frame.row(y);
            std::uint8_t* d = out.frame.row(y);
            for (int x = 0; x < p.frame.width(); ++x) {
                float rgba[4];
                if (from == PixelFormat::bgra8) {
                    rgba[0] = s[4 * x + 2] / 255.0f, rgba[1] = s[4 * x + 1] / 255.0f;
                    rgba[2] = s[4 * x] / 255.0f, rgba[3] = s[4 * x + 3] / 255.0f;
                } else if (from == PixelFormat::rgbaF32) {
                    std::memcpy(rgba, s + 16 * x, 16);
                } else if (from == PixelFormat::rgba16f) {
                    const auto* h = reinterpret_cast<const std::uint16_t*>(s) + 4 * x;
                    for (int c = 0; c < 4; ++c) rgba[c] = halfToFloat(h[c]);
                } else {
                    // A mask becomes an opaque grey, so its value ends up in the colour channels
                    // and not in alpha.
                    rgba[0] = rgba[1] = rgba[2] = s[x] / 255.0f;
                    rgba[3] = 1;
                }
                if (format == PixelFormat::bgra8) {
                    float a = std::clamp(rgba[3], 0.0f, 1.0f);
                    // Limiting colour to alpha rather than to 1 keeps the result valid as
                    // premultiplied: red 0.8 with alpha 0.5 is stored as 128, the same as its
                    // alpha. Values above 1 are lost here.
                    auto q = [&](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, a) * 255)); };
                    d[4 * x] = q(rgba[2]), d[4 * x + 1] = q(rgba[1]), d[4 * x + 2] = q(rgba[0]);
                    d[4 * x + 3] = static_cast<std::uint8_t>(std::lround(a * 255));
                } else if (format == PixelFormat::rgbaF32) {
                    std::memcpy(d + 16 * x, rgba, 16);
                } else if (format == PixelFormat::rgba16f) {
                    auto* h = reinterpret_cast<std::uint16_t*>(d) + 4 * x;
                    for (int c = 0; c < 4; ++c) h[c] = floatToHalf(rgba[c]);
                } else {
                    // Only red is kept, not a weighted brightness, so coloured input loses its
                    // green and blue.
                    d[x] = static_cast<std::uint8_t>(std::lround(std::clamp(rgba[0], 0.0f, 1.0f) * 255));
                }
            }
        }
    });
    return out;
}

// ---- geometry ----------------------------------------------------------------------

Picture cropped(const Picture& p, const IntRect& rect) {
    // The result is a view into p's pixels, or p itself when the rectangle covers it, so no pixels
    // are copied and an in-place operation on the crop alters p as well.
    IntRect r = p.extent().intersected(rect);
    if (r.empty()) return {};
    if (r == p.extent()) return p;
    int col = r.x - p.x;
    // Counts memory rows from the picture's top edge down to the crop's. With p.y = 0 and height
    // 100, a crop from y = 20 to 50 starts at memory row 50.
    int row = p.y + p.frame.height() - r.top();
    return {p.frame.view(col, row, r.w, r.h), r.x, r.y};
}

Picture sourceIn(const Picture& p, const IntRect& rect) { return cropped(p, rect); }

// Moves the position only; the pixels stay shared with p.
Picture translated(const Picture& p, int dx, int dy) { return {p.frame, p.x + dx, p.y + dy}; }

// Whole moves reuse the pixels; other transforms resample into a new frame that covers the mapped
// corners. An empty picture comes back when a corner is not finite, when nothing is left inside
// the clip, or when a side of the result would exceed 32768 pixels, so a large enlargement needs a
// clip to get through.
Picture transformed(const Picture& p, const Affine& t, std::optional<IntRect> clip) {
    if (p.empty()) return {};
    if (t.isWholeTranslation()) {
        // A move far off any canvas stays far off, without overflowing.
        constexpr double kFar = 1 << 28;
        Picture moved = translated(p, static_cast<int>(std::clamp(t.tx, -kFar, kFar)),
                                   static_cast<int>(std::clamp(t.ty, -kFar, kFar)));
        return clip ? cropped(moved, *clip) : moved;
    }
    IntRect e = p.extent();
    double xs[4], ys[4];
    int i = 0;
    for (double cx : {double(e.x), double(e.right())})
        for (double cy : {double(e.y), double(e.top())}) {
            auto m = t.map(cx, cy);
            xs[i] = m[0], ys[i] = m[1], ++i;
        }
    double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    // One infinite or NaN corner makes the whole sum non-finite, so a single test covers the four
    // values. It must come before the clamps, which would turn an infinity into an ordinary
    // far-off number.
    if (!std::isfinite(minX + maxX + minY + maxY)) return {};
    // Keep the numbers in int range before making the rectangle integral.
    constexpr double kFar = 1 << 28;
    minX = std::clamp(minX, -kFar, kFar), maxX = std::clamp(maxX, -kFar, kFar);
    minY = std::clamp(minY, -kFar, kFar), maxY = std::clamp(maxY, -kFar, kFar);
    IntRect out = RectF{minX, minY, maxX - minX, maxY - minY}.integral();
    if (clip) out = out.intersected(*clip);
    if (out.empty() || out.w > 32768 || out.h > 32768) return {};

    // Memory coordinates (pixel centres at whole numbers, rows top down) of the
    // source and of the result, around the canvas transform.
    Affine srcToCanvas{1, 0, 0, -1, e.x + 0.5, e.y + e.h - 0.5};
    // Each of these two matrices flips y between memory and canvas, and the halves put pixel
    // centres at whole memory coordinates. For e at (10, 20) with height 4, memory pixel (0, 0)
    // lies at canvas (10.5, 23.5).
    Affine canvasToDst{1, 0, 0, -1, -(out.x + 0.5), out.y + out.h - 0.5};
    Affine m = srcToCanvas.then(t).then(canvasToDst);
    // OpenCV wants the matrix row by row, so the x terms a, c, tx come first and then b, d, ty.
    cv::Matx23d mat(m.a, m.c, m.tx, m.b, m.d, m.ty);
    Picture result{Frame::make(out.w, out.h, p.format()), out.x, out.y};
    cv::Mat dst = asMat(result.frame);
    // The matrix maps source to result; warpAffine inverts it itself. Places outside the source
    // read as 0, so slanted or fractional edges fade to transparent.
    cv::warpAffine(asMat(p.frame), dst, mat, dst.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    return result;
}

// Draws upright, unmirrored pictures more sharply than transformed does: a shrunk one is averaged
// down with INTER_AREA, since bilinear sampling skips source pixels at strong reductions, and is
// then moved into place. With wholePixels the move is rounded, which avoids a second resampling.
// Cases outside this go to transformed.
Picture placed(const Picture& p, const Affine& t, std::optional<IntRect> clip, bool wholePixels) {
    if (p.empty()) return {};
    const bool axisAligned = t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0;
    if (!axisAligned || !std::isfinite(t.a + t.d + t.tx + t.ty) || p.format() == PixelFormat::rgba16f)
        return transformed(p, t, clip);
    const IntRect e = p.extent();
    // Where the picture lands, in canvas pixels.
    const double x = t.a * e.x + t.tx, y = t.d * e.y + t.ty;
    const double w = t.a * e.w, h = t.d * e.h;
    constexpr double kFar = 1 << 28;
    if (std::abs(x) > kFar || std::abs(y) > kFar || w > kFar || h > kFar) return transformed(p, t, clip);
    // Moves q so that its lower left corner lands at the given canvas point. An offset within a
    // thousandth of whole pixels counts as whole, so rounding noise from the transform does not
    // cause a softening bilinear pass.
    const auto moveTo = [&](const Picture& q, double toX, double toY) -> Picture {
        const double dx = toX - q.x, dy = toY - q.y;
        const bool whole = wholePixels || (std::abs(dx - std::round(dx)) < 1e-3 && std::abs(dy - std::round(dy)) < 1e-3);
        if (whole) {
            Picture moved = translated(q, static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)));
            return clip ? cropped(moved, *clip) : moved;
        }
        return transformed(q, Affine::translation(dx, dy), clip);
    };
    // Within half a pixel of its size over the whole picture: only moved.
    if (std::abs(w - e.w) < 0.5 && std::abs(h - e.h) < 0.5) return moveTo(p, x, y);
    // Averaging is used only when both sides shrink; if one grows or keeps its size, the bilinear
    // transform does the work.
    if (!(w < e.w && h < e.h)) return transformed(p, t, clip);
    // Rounding could give 0 for a sliver, so at least one pixel is kept. A width of 100.4 at x =
    // 10 becomes 100 pixels, moved to x = 10.2 to hold the centre, or to 10 when wholePixels is
    // set.
    const int tw = std::max(1, static_cast<int>(std::lround(w))), th = std::max(1, static_cast<int>(std::lround(h)));
    // A picture drawn far outside the clip is not resized at all.
    if (clip && RectF{x, y, w, h}.integral().intersected(*clip).empty()) return {};
    Picture small{Frame::make(tw, th, p.format()), 0, 0};
    cv::Mat dst = asMat(small.frame);
    cv::resize(asMat(p.frame), dst, dst.size(), 0, 0, cv::INTER_AREA);
    // The drawn size is whole pixels; its position keeps the picture's centre.
    return moveTo(small, x + (w - tw) / 2, y + (h - th) / 2);
}

// Fills the target exactly, stretching each axis on its own, so the aspect ratio is kept only if
// the target has it.
Picture resizedTo(const Picture& p, const IntRect& target) {
    if (p.empty() || target.empty()) return {};
    Picture result{Frame::make(target.w, target.h, p.format()), target.x, target.y};
    cv::Mat dst = asMat(result.frame);
    bool shrink = target.w < p.frame.width() && target.h < p.frame.height();
    cv::resize(asMat(p.frame), dst, dst.size(), 0, 0, shrink ? cv::INTER_AREA : cv::INTER_LINEAR);
    return result;
}

// Writes into dst's existing storage, so other frames sharing it change as well. On an empty
// frame, differing formats or rgba16f it returns without a sign and dst keeps its old pixels.
void stretchBilinear(const Frame& src, Frame& dst) {
    if (src.empty() || dst.empty() || src.format() != dst.format() || src.format() == PixelFormat::rgba16f) return;
    cv::Mat out = asMat(dst);
    cv::resize(asMat(src), out, out.size(), 0, 0, cv::INTER_LINEAR);
}

// Scales about the canvas origin, so the position scales too: a 100 × 100 picture at (10, 10)
// scaled by 0.5 becomes 50 × 50 at (5, 5). When both factors lie between 0 and 1 the pixels are
// averaged to fill the rounded rectangle; other factors, including negative ones that mirror, go
// to transformed.
Picture scaled(const Picture& p, double sx, double sy) {
    if (p.empty()) return {};
    if (sx > 0 && sy > 0 && sx < 1 && sy < 1) {
        IntRect e = p.extent();
        IntRect out = RectF{e.x * sx, e.y * sy, e.w * sx, e.h * sy}.integral();
        if (out.empty()) return {};
        Picture result{Frame::make(out.w, out.h, p.format()), out.x, out.y};
        cv::Mat dst = asMat(result.frame);
        cv::resize(asMat(p.frame), dst, dst.size(), 0, 0, cv::INTER_AREA);
        return result;
    }
    return transformed(p, Affine::scale(sx, sy));
}

// The numbers follow the EXIF orientation values. 1 and values outside 1 to 8 return p itself,
// sharing its storage. From 5 on the sides are swapped, and the lower left corner stays where it
// was.
Picture oriented(const Picture& p, int orientation) {
    if (p.empty() || orientation <= 1 || orientation > 8) return p;
    bool swap = orientation >= 5;
    int w = swap ? p.frame.height() : p.frame.width();
    int h = swap ? p.frame.width() : p.frame.height();
    Picture out{Frame::make(w, h, p.format()), p.x, p.y};
    cv::Mat src = asMat(p.frame), dst = asMat(out.frame);
    switch (orientation) {
        case 2: cv::flip(src, dst, 1); break;
        case 3: cv::rotate(src, dst, cv::ROTATE_180); break;
        case 4: cv::flip(src, dst, 0); break;
        case 5: cv::transpose(src, dst); break;
        case 6: cv::rotate(src, dst, cv::ROTATE_90_CLOCKWISE); break;
        // Transposing and then flipping both axes mirrors about the other diagonal. The transpose
        // has already filled dst at its final size, so the flip can run in place.
        case 7:
            cv::transpose(src, dst);
            cv::flip(dst, dst, -1);
            break;
        case 8: cv::rotate(src, dst, cv::ROTATE_90_COUNTERCLOCKWISE); break;
        default: break;
    }
    return out;
}

// ---- compositing -----------------------------------------------------------------

Picture over(const Picture& top, const Picture& bottom) {
    // When one side is empty the other is returned as it is, sharing its storage; otherwise a new
    // frame covers the union of both, in top's format.
    if (top.empty()) return bottom;
    if (bottom.empty()) return top;
    IntRect u = top.extent().united(bottom.extent());
    Picture out{Frame::make(u.w, u.h, top.format()), u.x, u.y};
    out.frame.fill(0);
    // The order matters: drawn onto transparent black, the bottom is merely laid down, and the top
    // then blends over it. The frame has to be cleared first because make() leaves its pixels
    // uninitialised.
    overInto(out, bottom);
    overInto(out, top);
    return out;
}

// Draws in place. The canvas keeps its extent, so parts of top beyond it are dropped.
void drawOver(Picture& canvas, const Picture& top) {
    if (canvas.empty() || top.empty()) return;
    overInto(canvas, top);
}

// Each channel becomes fg × m + bg × (1 − m) over the union of both pictures. Outside the mask m
// is 0, so the background stays; outside the foreground its pixels count as transparent, so a mask
// of 1 there erases the background. fg and bg must share a format when neither is empty, while the
// mask may have its own.
Picture blendWithMask(const Picture& fg, const Picture& bg, const Picture& mask, MaskChannel channel) {
    if (fg.empty() && bg.empty()) return {};
    IntRect u = fg.extent().united(bg.extent());
    const PixelFormat fmt = fg.empty() ? bg.format() : fg.format();
    Picture out{Frame::zeros(u.w, u.h, fmt), u.x, u.y};
    if (!bg.empty()) overInto(out, bg);
    const IntRect fe = fg.extent(), me = mask.extent();
    const int mbpp = mask.empty() ? 1 : bytesPerPixel(mask.format());
    // The index of the mask channel inside a pixel: red is third in bgra8 but first in rgbaF32,
    // and alpha is last in both. It counts channels, so for floats it is multiplied by 4 below to
    // get bytes.
    const int moff = mask.empty() || mask.format() == PixelFormat::gray8 ? 0
                     : mask.format() == PixelFormat::bgra8 ? (channel == MaskChannel::red ? 2 : 3)
                                                            : (channel == MaskChannel::red ? 0 : 3);
    parallelRows(u.h, u.w, [&](int b, int e) {
        for (int i = b; i < e; ++i) {
            int y = u.y + i;
            bool fgRow = !fg.empty() && y >= fe.y && y < fe.top();
            bool mRow = !mask.empty() && y >= me.y && y < me.top();
            const std::uint8_t* mrow = mRow ? mask.frame.row(memRow(mask, y)) : nullptr;
            const std::uint8_t* frow = fgRow ? fg.frame.row(memRow(fg, y)) : nullptr;
            std::uint8_t* drow = out.frame.row(memRow(out, y));
            for (int x = u.x; x < u.right(); ++x) {
                float m = 0;
                if (mrow && x >= me.x && x < me.right()) {
                    const std::uint8_t* mp = mrow + static_cast<std::size_t>(x - me.x) * mbpp + (mask.format() == PixelFormat::rgbaF32 ? 4 * moff : moff);
                    m = mask.format() == PixelFormat::rgbaF32 ? std::clamp(*reinterpret_cast<const float*>(mp), 0.0f, 1.0f) : *mp / 255.0f;
                }
                bool inFg = frow && x >= fe.x && x < fe.right();
                if (fmt == PixelFormat::rgbaF32) {
                    float* d = reinterpret_cast<float*>(drow) + 4 * (x - u.x);
                    const float* s = inFg ? reinterpret_cast<const float*>(frow) + 4 * (x - fe.x) : nullptr;
                    for (int c = 0; c < 4; ++c) d[c] = (s ? s[c] : 0.0f) * m + d[c] * (1 - m);
                } else {
                    int bpp = bytesPerPixel(fmt);
                    std::uint8_t* d = drow + bpp * (x - u.x);
                    const std::uint8_t* s = inFg ? frow + bpp * (x - fe.x) : nullptr;
                    // Full coverage copies exactly, and m = 0 leaves the background already in out
                    // untouched.
                    if (m >= 1) {
                        if (s) std::memcpy(d, s, bpp); else std::memset(d, 0, bpp);
                    } else if (m > 0) {
                        // The two weights add up to exactly 255, so the sum stays within the range
                        // div255 handles. With mi = 128, s = 200 and d = 100: 25600 + 12700 =
                        // 38300, which gives 150.
                        const std::uint32_t mi = static_cast<std::uint32_t>(std::lround(m * 255)), ki = 255 - mi;
                        for (int c = 0; c < bpp; ++c)
                            d[c] = static_cast<std::uint8_t>(div255((s ? s[c] : 0u) * mi + d[c] * ki));
                    }
                }
            }
        }
    });
    return out;
}

// ---- colour --------------------------------------------------------------------------

void applyColorMatrix(Picture& p, const ColorMatrix& m) {
    // Works in place. The matrix is meant for plain colours, so each pixel is divided by its
    // alpha, transformed, and multiplied by the new alpha. A mask value goes in as an opaque grey
    // and only the red row and its bias decide the result.
    if (p.empty()) return;
    const PixelFormat fmt = p.format();
    auto dot = [](const std::array<float, 4>& row, const float* v) {
        return row[0] * v[0] + row[1] * v[1] + row[2] * v[2] + row[3] * v[3];
    };
    forEachRow(p, [&](std::uint8_t* r, int w) {
        for (int x = 0; x < w; ++x) {
            if (fmt == PixelFormat::gray8) {
                float v = r[x] / 255.0f;
                float in[4] = {v, v, v, 1};
                float o = std::clamp(dot(m.r, in) + m.bias[0], 0.0f, 1.0f);
                r[x] = static_cast<std::uint8_t>(std::lround(o * 255));
                continue;
            }
            float in[4];
            if (fmt == PixelFormat::bgra8) {
                std::uint8_t* px = r + 4 * x;
                float a = px[3] / 255.0f;
                // Combines the division by 255 with that by alpha. Byte 64 with alpha byte 128
                // gives 0.5. A pixel of alpha 0 has no colour to recover and enters as black, yet
                // the biases can still make it visible.
                float inv = a > 0 ? 1.0f / (255.0f * a) : 0.0f;
                in[0] = px[2] * inv, in[1] = px[1] * inv, in[2] = px[0] * inv, in[3] = a;
                float oa = std::clamp(dot(m.a, in) + m.bias[3], 0.0f, 1.0f);
                float orgb[3] = {dot(m.r, in) + m.bias[0], dot(m.g, in) + m.bias[1], dot(m.b, in) + m.bias[2]};
                for (int c = 0; c < 3; ++c)
                    px[2 - c] = static_cast<std::uint8_t>(std::lround(std::clamp(orgb[c], 0.0f, 1.0f) * oa * 255));
                px[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
            } else {
                float* px = reinterpret_cast<float*>(r) + 4 * x;
                float a = px[3];
                float inv = a > 0 ? 1.0f / a : 0.0f;
                in[0] = px[0] * inv, in[1] = px[1] * inv, in[2] = px[2] * inv, in[3] = a;
                // Unlike in bgra8, neither colour nor alpha is limited here, so out-of-range
                // results stay in the float frame until something such as clampColors limits them.
                float oa = dot(m.a, in) + m.bias[3];
                px[0] = (dot(m.r, in) + m.bias[0]) * oa;
                px[1] = (dot(m.g, in) + m.bias[1]) * oa;
                px[2] = (dot(m.b, in) + m.bias[2]) * oa;
                px[3] = oa;
            }
        }
    });
}

// Affects rgbaF32 only. Alpha is limited first because it is then the upper bound for the colours:
// {1.4, 0.2, −0.1, 0.8} becomes {0.8, 0.2, 0, 0.8}.
void clampColors(Picture& p) {
    if (p.empty() || p.format() != PixelFormat::rgbaF32) return;
    forEachRow(p, [](std::uint8_t* r, int w) {
        float* px = reinterpret_cast<float*>(r);
        for (int x = 0; x < w; ++x, px += 4) {
            float a = std::clamp(px[3], 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c) px[c] = std::clamp(px[c], 0.0f, a);
            px[3] = a;
        }
    });
}

// For premultiplied colour the inverse of c / a, multiplied by a again, is a − c, so alpha stays
// and no division is needed: colour 28 with alpha 128 becomes 100. The byte path stops at 0 so
// that a colour above its alpha cannot wrap round; the float path has no such limit.
void invertColors(Picture& p) {
    if (p.empty()) return;
    const PixelFormat fmt = p.format();
    forEachRow(p, [&](std::uint8_t* r, int w) {
        if (fmt == PixelFormat::gray8) {
            for (int x = 0; x < w; ++x) r[x] = static_cast<std::uint8_t>(255 - r[x]);
        } else if (fmt == PixelFormat::bgra8) {
            for (int x = 0; x < w; ++x, r += 4)
                for (int c = 0; c < 3; ++c) r[c] = static_cast<std::uint8_t>(r[3] > r[c] ? r[3] - r[c] : 0);
        } else {
            float* px = reinterpret_cast<float*>(r);
            for (int x = 0; x < w; ++x, px += 4)
                for (int c = 0; c < 3; ++c) px[c] = px[3] - px[c];
        }
    });
}

// Keeps the picture's shape and replaces its colour: c, already premultiplied, is scaled by each
// pixel's alpha. A gray8 picture has no alpha, so it counts as fully opaque whatever its values
// and yields a bgra8 rectangle.
Picture silhouette(const Picture& p, const Color4& c) {
    if (p.empty()) return {};
    Picture out{Frame::make(p.frame.width(), p.frame.height(), p.format() == PixelFormat::gray8 ? PixelFormat::bgra8 : p.format()), p.x, p.y};
    const PixelFormat from = p.format(), to = out.format();
    std::uint32_t k[4];
    for (int i = 0; i < 4; ++i) k[i] = static_cast<std::uint32_t>(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255));
    parallelRows(p.frame.height(), p.frame.width(), [&](int b, int e) {
        for (int y = b; y < e; ++y) {
            const std::uint8_t* s = p.frame.row(y);
            std::uint8_t* d = out.frame.row(y);
            for (int x = 0; x < p.frame.width(); ++x) {
                if (to == PixelFormat::rgbaF32) {
                    float a = reinterpret_cast<const float*>(s)[4 * x + 3];
                    float* o = reinterpret_cast<float*>(d) + 4 * x;
                    for (int i = 0; i < 4; ++i) o[i] = c[i] * a;
                } else {
                    std::uint32_t a = from == PixelFormat::gray8 ? 255 : s[4 * x + 3];
                    std::uint8_t* o = d + 4 * x;
                    // k is in R, G, B, A order and the output bytes are B, G, R, A, hence the
                    // crossed indices.
                    o[0] = static_cast<std::uint8_t>(div255(k[2] * a));
                    o[1] = static_cast<std::uint8_t>(div255(k[1] * a));
                    o[2] = static_cast<std::uint8_t>(div255(k[0] * a));
                    o[3] = static_cast<std::uint8_t>(div255(k[3] * a));
                }
            }
        }
    });
    return out;
}

// Scales the colours along with alpha, as premultiplied pixels need; fading alpha alone would
// leave them too bright. In byte formats k is limited to 0…1, while in rgbaF32 it is used as
// given.
void multiplyAlpha(Picture& p, float k) {
    if (p.empty() || k == 1) return;
    const PixelFormat fmt = p.format();
    const std::uint32_t k256 = static_cast<std::uint32_t>(std::lround(std::clamp(k, 0.0f, 1.0f) * 65536));
    // The factor is in 65536ths. At a full 65536, reached when k exceeds 1 or rounds up to it, it
    // does not fit a 16-bit lane, so the scalar loop below takes over.
    const bool avx2 = hasAvx2() && k256 < 65536;
    forEachRow(p, [&](std::uint8_t* r, int w) {
        if (fmt == PixelFormat::rgbaF32) {
            float* px = reinterpret_cast<float*>(r);
            for (int i = 0; i < 4 * w; ++i) px[i] *= k;
        } else {
            int n = w * bytesPerPixel(fmt);
            for (int i = avx2 ? scaleBytesAvx2(r, n, k256) : 0; i < n; ++i)
                r[i] = static_cast<std::uint8_t>((r[i] * k256 + 32768) >> 16);
        }
    });
}

// ---- filters ---------------------------------------------------------------------------

namespace {

// Widest blur run at full size. The cost of a direct blur grows with sigma
// (a 4K mask at sigma 200 took seconds); past this the picture is blurred at
// a reduced size, where the result is so smooth that scaling it back up
// loses nothing visible.
constexpr double kDirectBlurSigma = 16;
// The blur strength aimed for on the reduced picture: the reduction factor is chosen so that sigma
// divided by it is at most this.
constexpr double kReducedBlurSigma = 8;

// src and dst may be the same Mat. dst must already have src's size and type, so that the result
// lands in the frame behind it.
void blurInto(const cv::Mat& src, cv::Mat& dst, double sigma, int border) {
    if (sigma <= kDirectBlurSigma) {
        cv::GaussianBlur(src, dst, cv::Size(0, 0), sigma, sigma, border);
        return;
    }
    // Sigma 100 gives 100 / 8 = 12.5, rounded up to 13, and so a blur of about 7.7 on a picture a
    // thirteenth as wide and high.
    const double factor = std::ceil(sigma / kReducedBlurSigma);
    const int sw = std::max(1, static_cast<int>(std::lround(src.cols / factor)));
    const int sh = std::max(1, static_cast<int>(std::lround(src.rows / factor)));
    cv::Mat wide, small;
    // Reducing, blurring and enlarging in float keeps 8-bit rounding from adding up into visible
    // steps; rounding happens once, at the end.
    src.convertTo(wide, CV_MAKETYPE(CV_32F, src.channels()));
    // Area averaging already blurs by about one small pixel (a box of width
    // 1, variance 1/12); the Gaussian that follows makes up the rest.
    cv::resize(wide, small, cv::Size(sw, sh), 0, 0, cv::INTER_AREA);
    // Variances add, so the averaging's share is subtracted from the squared sigma. For sigma 100
    // and a width reduced from 1300 to 100: 7.692² − 0.083 = 59.09, whose root is 7.687. The floor
    // of 0.25 keeps the root real and at least 0.5.
    auto reduced = [](double s, double scale) { return std::sqrt(std::max(s * s * scale * scale - 1.0 / 12, 0.25)); };
    // Each axis uses its true ratio, since rounding the reduced width and height can make them
    // differ.
    const double sx = reduced(sigma, double(sw) / src.cols), sy = reduced(sigma, double(sh) / src.rows);
    cv::GaussianBlur(small, small, cv::Size(0, 0), sx, sy, border);
    cv::resize(small, wide, src.size(), 0, 0, cv::INTER_LINEAR);
    wide.convertTo(dst, src.type());  // rounds and saturates
}

}  // namespace

// With Edge::clamp the extent stays and border pixels are repeated outwards; otherwise the picture
// grows on all sides so that the blur can fade into transparency. A sigma of 0, below 0 or NaN
// returns p itself, sharing its storage.
Picture gaussianBlur(const Picture& p, double sigma, Edge edge) {
    if (p.empty() || !(sigma > 0)) return p;
    if (edge == Edge::clamp) {
        Picture out{Frame::make(p.frame.width(), p.frame.height(), p.format()), p.x, p.y};
        cv::Mat dst = asMat(out.frame);
        blurInto(asMat(p.frame), dst, sigma, cv::BORDER_REPLICATE);
        return out;
    }
    // Three sigmas hold nearly all of a Gaussian's weight. Sigma 2.5 adds 8 pixels on each side,
    // and the origin moves by the same amount so that the content stays in place.
    int pad = static_cast<int>(std::ceil(3 * sigma));
    Picture out{Frame::zeros(p.frame.width() + 2 * pad, p.frame.height() + 2 * pad, p.format()), p.x - pad, p.y - pad};
    cv::Mat dst = asMat(out.frame);
    // The region has the source's size and type, so copyTo fills it in place inside the padded
    // frame.
    asMat(p.frame).copyTo(dst(cv::Rect(pad, pad, p.frame.width(), p.frame.height())));
    blurInto(dst, dst, sigma, cv::BORDER_CONSTANT);
    return out;
}

// Each channel takes its minimum over a disc, which shrinks bright or opaque areas. Colours stay
// within alpha, because where the alpha is smallest the colour is no larger. The radius is
// rounded: 1.5 gives a 5 × 5 kernel, and below 0.5 p comes back unchanged. Edge pixels are
// repeated outwards, so the picture's own border does not eat into it.
Picture erode(const Picture& p, double radius) {
    int r = static_cast<int>(std::lround(radius));
    if (p.empty() || r < 1) return p;
    Picture out{Frame::make(p.frame.width(), p.frame.height(), p.format()), p.x, p.y};
    cv::Mat dst = asMat(out.frame);
    cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1));
    cv::erode(asMat(p.frame), dst, kernel, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    return out;
}

// ---- shapes --------------------------------------------------------------------------

Picture roundedRectMask(const IntRect& area, const RoundedRect& s, bool inverted) {
    // The result covers just the given area, with the shape placed by its centre in canvas
    // coordinates. The half sizes must not be negative, or the radius would be clamped to an upper
    // bound below its lower one.
    if (area.empty()) return {};
    Picture out{Frame::make(area.w, area.h, PixelFormat::gray8), area.x, area.y};
    // Turning the sample point back by the rotation, in radians, lets the rest treat the rectangle
    // as upright.
    const double cr = std::cos(-s.rotation), sr = std::sin(-s.rotation);
    const double radius = std::clamp(s.radius, 0.0, std::min(s.halfWidth, s.halfHeight));
    // The rectangle that remains after taking the radius off each side; the outline is the set of
    // points at distance radius from it.
    const double bx = s.halfWidth - radius, by = s.halfHeight - radius;
    // Signed distance to the outline (negative inside), in the shape's frame.
    auto distance = [&](double px, double py) {
        // The shape is symmetric about both axes, so the absolute values fold the four corners
        // into one. With half sizes 50 and 30 and radius 10, the point (55, 0) gives dx = 15 and
        // dy = −20, so its distance is 15 − 10 = 5.
        double qx = std::abs(cr * px - sr * py), qy = std::abs(sr * px + cr * py);
        double dx = qx - bx, dy = qy - by;
        return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) + std::min(std::max(dx, dy), 0.0) - radius;
    };
    parallelRows(area.h, area.w, [&](int b, int e) {
        for (int row = b; row < e; ++row) {
            // The canvas height of this memory row's pixel centres, relative to the shape's
            // centre; row 0 is the topmost.
            const double py = area.y + area.h - 1 - row + 0.5 - s.cy;
            std::uint8_t* d = out.frame.row(row);
            for (int col = 0; col < area.w; ++col) {
                const double px = area.x + col + 0.5 - s.cx;
                const double sd = distance(px, py);
                double cov;
                // A pixel's corner is about 0.707 from its centre, so beyond 0.75 the outline
                // cannot cross it and the sixteen samples can be skipped.
                if (sd <= -0.75) {
                    cov = 1;
                } else if (sd >= 0.75) {
                    cov = 0;
                } else {
                    // Near the outline: the covered share of 4 × 4 sub-samples.
                    int inside = 0;
                    // The samples lie 0.125 and 0.375 to either side of the centre on both axes.
                    // If 8 of the 16 are inside, coverage is 0.5 and the stored byte is 128.
                    for (int j = 0; j < 4; ++j)
                        for (int i = 0; i < 4; ++i)
                            inside += distance(px - 0.5 + (i + 0.5) / 4, py - 0.5 + (j + 0.5) / 4) <= 0;
                    cov = inside / 16.0;
                }
                // Inverting the coverage before rounding keeps the outline antialiased in the
                // inverted mask too.
                if (inverted) cov = 1 - cov;
                d[col] = static_cast<std::uint8_t>(std::lround(cov * 255));
            }
        }
    });
    return out;
}

}  // namespace qf::image
