#pragma once

// The measures the self-test checks share: levels of a sound file over
// time, rank statistics and alignment of level lists, byte and pixel
// comparisons, and the small fixtures several checks build. They return the
// checks' sentinels (an empty list, 999, −1) instead of failing.

#include <cstdint>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QSize>
#include <QString>

#include "model/media_asset.h"
#include "model/clip.h"
#include "platform/image/frame.h"
#include "platform/image/picture.h"

namespace qf {
class RenderContext;
struct TimelineInstruction;
}  // namespace qf

namespace qf::diagnostics {

// The level in dB, 20·log10(RMS + 1e-9), of the first channel over
// consecutive windows of `seconds`, in the file's own sample rate. The last
// full window is left out when the length is a whole number of windows; a
// partial window is never measured. Empty when the file cannot be read.
std::vector<double> windows(const QString& path, double seconds);
// The same over samples already read.
std::vector<double> windowLevels(const std::vector<float>& samples, double sampleRate, double seconds);
// The first channel of a sound or movie file as floats at its own rate, and
// that rate; empty when it cannot be read.
std::vector<float> firstChannel(const QString& path, double* sampleRate = nullptr);
// The file's sound length in seconds (frames over rate); none when unreadable.
std::optional<double> soundDuration(const QString& path);

// The element at rank q (index ⌊q·(n−1)⌋) of the sorted values; 0 when empty.
double quantile(std::vector<double> values, double q);
// The shift in windows (−20…20) at which b lines up best with a, both
// floored at −60 dB; the smallest shift wins a tie.
int lag(std::vector<double> a, std::vector<double> b);

// Whether a file of that name exists in the folder (a missing folder: false).
bool fixturePresent(const QString& folder, const QString& name);

// Consecutive 32-bit floats of native byte order; trailing bytes are dropped.
std::vector<float> floats(const std::vector<std::uint8_t>& bytes);
// Two 1280-pixel-wide RGBA bitmaps agree within 13 in red, green and blue at (x, y).
bool pixelsMatch(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int x, int y);
// Mean absolute difference over every 7th byte, divided by ⌊n/7⌋; 999 when
// a is empty, the lengths differ or fewer than 7 bytes leave nothing to divide by.
double sampledDiff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);
// Mean absolute difference over every byte; 999 when a is empty or the lengths differ.
double fullDiff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);
// Pixels with red 71…184 on row 360, x 560…719, of a 1280 × 720 RGBA frame.
int soft(const std::vector<std::uint8_t>& frame);
// How many pixels the edge on row 360 of a 1280 × 720 RGBA frame takes to
// rise in red from a tenth to nine tenths of the way between the level left
// of it (x 560…589) and the level right of it (x 690…719), each crossing
// found between two pixels; 0 when there is no such rise. Finer than `soft`,
// which counts whole pixels and so gives a 4× bilinear and a 4× Lanczos
// enlargement the same 2.
double rise(const std::vector<std::uint8_t>& frame);
// Red + green + blue of a pixel of a bitmap.
int sum(const std::uint8_t* bytes, int bytesPerRow, int bytesPerPixel, int x, int y);
// Dark opaque pixels (alpha above 60, r + g + b at most 119) of every second
// row and column of an RGBA bitmap; −1 without a bitmap.
int dark(const std::uint8_t* bytes, int width, int height, int bytesPerRow);

// The bytes of a small exact-time frame of a movie (the frame at `seconds`,
// decoded forward to it; at most `maxWidth` × `maxHeight`, the track's
// display transform not applied), 8-bit BGRA rows; empty when none decodes.
std::vector<std::uint8_t> frameBytes(const QString& path, double seconds, int maxWidth = 160, int maxHeight = 90);
// The natural (untransformed) size of the first video track, (0, 0) without
// one, and the bytes of a frame at 1 s at most 90 wide and 160 high.
struct Probe {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};
Probe probe(const QString& path);
// One pixel of an 8-bit BGRA picture as red, green, blue, alpha in 0…1,
// with the origin at the bottom left; none outside the picture.
std::optional<std::array<double, 4>> pixelFromBottom(const image::Frame& picture, int x, int y);
// One pixel of a picture at canvas point (x, y) (origin at the bottom left)
// as premultiplied red, green, blue, alpha in 0…1 at 8-bit precision;
// transparent outside the picture's extent.
std::array<double, 4> pixel(const image::Picture& picture, int x, int y);
// One pixel of a composed picture: the compositor draws the instruction at
// `seconds` into `output` with no source frames (layers that read decoded
// frames draw nothing; image, solid-colour and title layers draw), and the
// pixel at (x, y), counted from the bottom left, comes back as its four
// bytes red, green, blue, alpha, premultiplied, unscaled.
std::array<int, 4> composedPixel(const TimelineInstruction& instruction, double seconds, QSize output,
                                 RenderContext& context, int x = 2, int y = 18);
// The part `area` of the canvas as 8-bit RGBA rows, top row first, zero where
// the picture does not reach: what a bitmap render of the picture gives.
std::vector<std::uint8_t> rgbaBitmap(const image::Picture& picture, const image::IntRect& area);

// A video asset that only names a file: "/tmp/NAME.mov", 8 s, 1920 × 1080,
// 30 fps, with sound.
MediaAsset fixtureAsset(const std::string& name);
// A video asset of a path: 5 s, 1920 × 1080, 30 fps, no sound.
MediaAsset pathAsset(const std::string& path);
// Two linked clips (video on `video`, sound on `audio`) from `start`, 2 s long.
std::vector<Clip> linkedPair(const Uuid& video, const Uuid& audio, double start);
// "start-end" of every clip with one decimal, sorted as texts, joined by blanks.
std::string spans(const std::vector<Clip>& clips);
// The ripple-trim fixture after one second came off its start on every track.
bool qShapeOK(const std::vector<Clip>& clips);

}  // namespace qf::diagnostics
