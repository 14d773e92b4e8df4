/*
 * Turns samples of the clock, the shown time and the playhead into gaps, wraps and printable
 * lines, and supplies the positions and summaries for the scrub measurement. LoopRecorder is the
 * one piece with state: begin resets it, take is fed samples in time order, and its gaps and wraps
 * then go to the two line builders. The other functions work from their arguments alone, with
 * times in seconds except in summarize.
 */
#include "diagnostics/scenarios/playback_measures.h"

#include <algorithm>
#include <cmath>

namespace qf::scenarios {

namespace {
// A playhead this far below the one before has wrapped to the loop start.
constexpr double kWrapDrop = 0.5;
// Samples this close to a wrap count towards its longest gap.
constexpr double kWrapReach = 0.5;
constexpr int kColourStep = 8;
}  // namespace

void LoopRecorder::begin(double now, double playhead) {
    gaps_.clear();
    wraps_.clear();
    // Below any real shown time, so the >= 0 test in take can tell that no frame has come yet.
    lastShown_ = -1;
    lastNewFrame_ = now;
    previousPlayhead_ = playhead;
}

bool LoopRecorder::take(double now, double shown, double playhead) {
    if (shown != lastShown_) {
        // The first frame seen only sets the reference.
        if (lastShown_ >= 0) gaps_.push_back({now, now - lastNewFrame_});
        lastShown_ = shown;
        lastNewFrame_ = now;
    }
    const bool wrapped = playhead < previousPlayhead_ - kWrapDrop;
    if (wrapped) wraps_.push_back(now);
    previousPlayhead_ = playhead;
    return wrapped;
}

std::optional<double> typicalGap(const std::vector<LoopRecorder::Gap>& gaps) {
    if (gaps.empty()) return std::nullopt;
    std::vector<double> sorted;
    sorted.reserve(gaps.size());
    for (const auto& g : gaps) sorted.push_back(g.gap);
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

double longestGapNear(const std::vector<LoopRecorder::Gap>& gaps, double wrap) {
    double longest = 0;
    for (const auto& g : gaps)
        if (std::abs(g.time - wrap) < kWrapReach) longest = std::max(longest, g.gap);
    return longest;
}

QString typicalFrameLine(const std::vector<LoopRecorder::Gap>& gaps) {
    const auto typical = typicalGap(gaps);
    if (!typical) return QStringLiteral("LOOP typical frame - ms");
    return QString::asprintf("LOOP typical frame %.0f ms", *typical * 1000);
}

QString wrapsLine(const std::vector<LoopRecorder::Gap>& gaps, const std::vector<double>& wraps) {
    QStringList each;
    for (double w : wraps) each << QString::asprintf("%.0f ms", longestGapNear(gaps, w) * 1000);
    return QStringLiteral("LOOP wraps=%1 longest gap at each: ").arg(wraps.size()) + each.join(QStringLiteral(", "));
}

double sweepPosition(int step, double duration) {
    // A 10 s project has a reach of 2.5, so the sweep starts at 2 s and peaks at 2 + 2 × 2.5 = 7 s
    // near step 86, where the cosine is −1.
    const double reach = std::min(0.35 * duration, 2.5);
    return std::min(0.2 * duration + (1 - std::cos(2.2 * step / 60)) * reach, duration - 0.1);
}

double seekTarget(int k, double duration) {
    // 7 and 24 share no factor, so 24 steps visit each slot once while jumping far: slots 0, 7,
    // 14, 21 and 4 give 2.4, 8, 13.6, 19.2 and 5.6 s of a 24 s project.
    return duration * (((7 * k) % 24) * 0.8 / 24 + 0.1);
}

Landings summarize(std::vector<double> milliseconds) {
    if (milliseconds.empty()) return {};
    std::sort(milliseconds.begin(), milliseconds.end());
    return {milliseconds[milliseconds.size() / 2], milliseconds.back()};
}

std::optional<std::array<double, 3>> meanColour(const av::VideoFrame& frame) {
    if (frame.empty()) return std::nullopt;
    std::array<double, 3> sum{0, 0, 0};
    double count = 0;
    const bool bytes = frame.format() == image::PixelFormat::bgra8;
    for (int y = 0; y < frame.height(); y += kColourStep) {
        const std::uint8_t* row = frame.row(y);
        for (int x = 0; x < frame.width(); x += kColourStep) {
            if (bytes) {
                // bgra8 stores blue first, so red is at offset 2; the other branch scales by 255
                // to bring its sums to the same range.
                const std::uint8_t* px = row + 4 * static_cast<std::size_t>(x);
                sum[0] += px[2];
                sum[1] += px[1];
                sum[2] += px[0];
            } else {
                for (int c = 0; c < 3; ++c) sum[c] += av::componentAt(frame, x, y, c) * 255.0;
            }
            ++count;
        }
    }
    return std::array<double, 3>{sum[0] / count, sum[1] / count, sum[2] / count};
}

}  // namespace qf::scenarios
