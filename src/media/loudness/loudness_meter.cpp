/*
 * Measures gated loudness after ITU-R BS.1770, together with the sample peak and the true peak. A
 * path is first made into a composition of its audio tracks, which a mix reader turns into blocks
 * of samples. measureSamples pulls these blocks, applies the gain and then the optional limiter,
 * and feeds the Accumulator, whose result is read only after the delayed ends have been flushed.
 * Samples are interleaved left and right floats throughout, and the filter constants hold for 48
 * kHz only.
 */
#include "media/loudness/loudness_meter.h"

#include <algorithm>
#include <cmath>

#include "media/loudness/peak_limiter.h"
#include "media/loudness/true_peak_detector.h"
#include "platform/av/audio_mix_reader.h"
#include "platform/av/composition.h"
#include "platform/av/media_file.h"

namespace qf {

namespace {

// The floor keeps the logarithm finite: digital silence gives about -120.7.
double blockLoudness(double power) { return 10 * std::log10(std::max(power, 1e-12)) - 0.691; }

// Level 0.5 gives about -6 dB; 0 gives -120 in place of minus infinity.
double toDB(float level) { return level > 0 ? 20 * std::log10(static_cast<double>(level)) : -120; }

// Runs the K-weighting, the peak meters and the 100 ms sub-block powers over
// a stream of frames.
class Accumulator {
public:
    // Filters, sum and frame count carry on from call to call, so the block sizes do not affect
    // the result. Both peaks are taken from the samples before the weighting.
    void add(const float* samples, std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) {
            const float l = samples[2 * i];
            const float r = samples[2 * i + 1];
            samplePeak_ = std::max({samplePeak_, std::fabs(l), std::fabs(r)});
            truePeak_ = std::max(truePeak_, detector_.push(l, r));
            const double yl = highL_.process(shelfL_.process(static_cast<double>(l)));
            const double yr = highR_.process(shelfR_.process(static_cast<double>(r)));
            // The powers of the two channels are added, not averaged, as the standard weights left
            // and right with 1 each.
            sum_ += yl * yl + yr * yr;
            // An unfinished sub-block at the very end is not stored, so it counts for the peaks
            // but not for the loudness.
            if (++count_ == LoudnessMeter::kSubBlockFrames) {
                subBlocks_.push_back(sum_ / LoudnessMeter::kSubBlockFrames);
                sum_ = 0;
                count_ = 0;
            }
        }
    }

    std::optional<LoudnessMeter::Result> result() const {
        // Less than one full 400 ms block gives no loudness. The check also keeps the unsigned
        // size() - 3 below from wrapping round.
        if (subBlocks_.size() < 4) return std::nullopt;
        // 400 ms blocks moving in 100 ms steps.
        std::vector<double> powers;
        powers.reserve(subBlocks_.size() - 3);
        // Ten sub-blocks give seven blocks, each sharing three sub-blocks with the next.
        for (std::size_t j = 0; j + 3 < subBlocks_.size(); ++j)
            powers.push_back((subBlocks_[j] + subBlocks_[j + 1] + subBlocks_[j + 2] + subBlocks_[j + 3]) * 0.25);

        // The first gate drops near-silent blocks, so that pauses do not pull down the mean on
        // which the second gate rests.
        std::vector<double> audible;
        for (double z : powers)
            if (blockLoudness(z) > LoudnessMeter::kAbsoluteGate) audible.push_back(z);
        if (audible.empty()) return std::nullopt;
        // Powers are averaged before the step to decibels. Powers 0.1 and 0.001 have the mean
        // 0.0505, about -13.7, whereas averaging their two loudness values would give about -20.7.
        const double threshold = blockLoudness(mean(audible)) + LoudnessMeter::kRelativeGate;
        std::vector<double> kept;
        for (double z : audible)
            if (blockLoudness(z) > threshold) kept.push_back(z);
        if (kept.empty()) return std::nullopt;

        LoudnessMeter::Result r;
        r.lufs = blockLoudness(mean(kept));
        r.peakDB = toDB(samplePeak_);
        // The detector's estimate can lie below the largest sample, so the larger of the two is
        // reported.
        r.truePeakDB = toDB(std::max(truePeak_, samplePeak_));
        return r;
    }

private:
    // Needs a list that is not empty, as it divides by the size; both callers test for that first.
    static double mean(const std::vector<double>& v) {
        double s = 0;
        for (double x : v) s += x;
        return s / static_cast<double>(v.size());
    }

    // Each channel has its own filters because a filter's output depends on the samples that went
    // before.
    LoudnessMeter::Biquad shelfL_ = LoudnessMeter::shelvingFilter(), shelfR_ = LoudnessMeter::shelvingFilter();
    LoudnessMeter::Biquad highL_ = LoudnessMeter::highPassFilter(), highR_ = LoudnessMeter::highPassFilter();
    TruePeakDetector detector_;
    double sum_ = 0;
    int count_ = 0;
    std::vector<double> subBlocks_;
    float samplePeak_ = 0;
    float truePeak_ = 0;
};

}  // namespace

// The 48 kHz K-weighting coefficients of ITU-R BS.1770.
LoudnessMeter::Biquad LoudnessMeter::shelvingFilter() {
    // The order is b0, b1, b2, a1, a2.
    return {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585, 0, 0};
}

LoudnessMeter::Biquad LoudnessMeter::highPassFilter() { return {1, -2, 1, -1.99004745483398, 0.99007225036621, 0, 0}; }

std::optional<LoudnessMeter::Result> LoudnessMeter::measureSamples(const Source& next, double gainDB,
                                                                   std::optional<double> limitDB) {
    // A gain of 6 dB gives a factor of about 1.995; 0 dB gives exactly 1, and the multiplication
    // is then skipped.
    const float g = static_cast<float>(std::pow(10.0, gainDB / 20));
    std::optional<PeakLimiter> limiter;
    if (limitDB) limiter.emplace(*limitDB);
    Accumulator meter;

    // Overwrites the samples in place with the limiter's delayed output. It uses the optional
    // limiter unchecked, so it may be called only when there is one.
    auto limit = [&](std::vector<float>& samples, std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) {
            const auto [l, r] = limiter->step(samples[2 * i], samples[2 * i + 1]);
            samples[2 * i] = l;
            samples[2 * i + 1] = r;
        }
    };

    std::vector<float> block;
    while (true) {
        block.clear();
        // When the source returns false, whatever it left in the block is dropped.
        if (!next(block)) break;
        const std::size_t frames = block.size() / 2;
        // The gain comes before the limiter; the other way round it could lift peaks back over the
        // limit.
        if (g != 1.0f)
            for (float& v : block) v *= g;
        if (limiter) limit(block, frames);
        meter.add(block.data(), frames);
    }

    // The limiter's delay line still holds the end of the sound, and the
    // detector reports 8 frames late: flush both with silence.
    std::vector<float> tail;
    if (limiter) {
        // The silence pushed in here is replaced by the last frames of real sound coming out of
        // the limiter.
        tail.assign(2 * PeakLimiter::kLatency, 0.0f);
        limit(tail, PeakLimiter::kLatency);
    }
    // Added after the limiter's tail, so that the real frames reach the detector before the
    // silence that pushes them through.
    tail.resize(tail.size() + 2 * TruePeakDetector::kLatency, 0.0f);
    meter.add(tail.data(), tail.size() / 2);
    return meter.result();
}

std::optional<LoudnessMeter::Result> LoudnessMeter::measure(std::shared_ptr<const av::Composition> asset,
                                                            std::shared_ptr<const av::AudioMix> mix, double gainDB,
                                                            std::optional<double> limitDB) {
    // Also catches the null that soundOf gives for a file it cannot use.
    if (!asset || asset->tracks(av::MediaType::audio).empty()) return std::nullopt;
    auto reader = av::AudioMixReader::open(std::move(asset), std::move(mix), av::TimeRange::toEnd(0));
    if (!reader) return std::nullopt;
    av::AudioBuffer buffer;
    auto next = [&](std::vector<float>& block) {
        if (!reader->next(buffer)) return false;
        const float* f = buffer.floats();
        // Copied out, since the gain and the limiter change the block in place and the buffer is
        // filled anew on the next read.
        block.assign(f, f + static_cast<std::ptrdiff_t>(buffer.frames) * buffer.channels);
        return true;
    };
    auto result = measureSamples(next, gainDB, limitDB);
    // A read that broke off measured only part of the sound: no measurement.
    if (reader->status() == av::ReaderStatus::failed) return std::nullopt;
    return result;
}

std::optional<LoudnessMeter::Result> LoudnessMeter::measure(const std::string& path, double gainDB,
                                                            std::optional<double> limitDB) {
    return measure(soundOf(path), nullptr, gainDB, limitDB);
}

// Gives each usable audio track of the file a composition track of its own, so that they sound
// together and not one after another. Null when the file does not open or has no such track.
std::shared_ptr<const av::Composition> LoudnessMeter::soundOf(const std::string& path) {
    auto file = av::MediaFile::open(path);
    if (!file) return nullptr;
    auto composition = std::make_shared<av::Composition>();
    for (const auto& track : file->tracks()) {
        if (track.type != av::MediaType::audio || !track.decodable || track.timeRange.isEmpty()) continue;
        auto& into = composition->addTrack(av::MediaType::audio);
        const auto range = av::TickRange::seconds(track.timeRange.start, track.timeRange.duration);
        // A track that starts at 0.5 s keeps its place, with silence before it; one that starts at
        // -0.02 s is put in at 0 with its whole range.
        const av::Ticks at = std::max<av::Ticks>(0, range.start);
        into.insertTimeRange(range, file, track.index, at);
    }
    if (composition->tracks(av::MediaType::audio).empty()) return nullptr;
    return composition;
}

}  // namespace qf
