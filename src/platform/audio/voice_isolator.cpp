#include "platform/audio/voice_isolator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include <fftw3.h>

#include "platform/audio/fft_planner.h"

namespace qf {

namespace {

constexpr int kBins = VoiceIsolator::kFrame / 2 + 1;
// Minimum statistics: 8 sub-windows of 16 frames, 1.37 s in all.
constexpr int kSubWindows = 8;
constexpr int kSubFrames = 16;
// Smoothing of the power over frames (about 70 ms at a 10.7 ms hop).
constexpr float kSmoothing = 0.85f;
// The minimum of a smoothed power lies below its mean; this brings it back.
constexpr float kMinimumBias = 1.8f;
// Decision-directed a-priori ratio: weight of the last frame's estimate.
constexpr float kDecision = 0.98f;
constexpr float kLeastRatio = 0.003f;  // −25 dB
constexpr float kGainFloor = 0.01f;    // −40 dB: what is left of the noise
// Below this the bin counts as silent rather than as a quiet noise.
constexpr float kLeastNoise = 1e-12f;
// A run this long of samples this small is digital silence (a file's lead-in,
// an edit's gap), not a quiet room: frames that touch one would pin the noise
// minimum near zero, and the noise after it would pass for a second and a half.
constexpr int kSilentRun = 64;
constexpr float kSilentSample = 1e-7f;

struct FftBuffers {
    float* time = nullptr;
    fftwf_complex* spectrum = nullptr;
    FftBuffers()
        : time(static_cast<float*>(fftwf_malloc(sizeof(float) * VoiceIsolator::kFrame))),
          spectrum(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * kBins))) {}
    ~FftBuffers() {
        fftwf_free(time);
        fftwf_free(spectrum);
    }
    FftBuffers(const FftBuffers&) = delete;
    FftBuffers& operator=(const FftBuffers&) = delete;
};

}  // namespace

double VoiceIsolator::bandWeight(double hz) {
    constexpr double lowZero = 60, lowFull = 100, highFull = 8000, highZero = 12000;
    const auto rise = [](double x) { return 0.5 - 0.5 * std::cos(std::numbers::pi * x); };
    if (hz <= lowZero || hz >= highZero) return 0;
    if (hz < lowFull) return rise((hz - lowZero) / (lowFull - lowZero));
    if (hz <= highFull) return 1;
    return rise((highZero - hz) / (highZero - highFull));
}

struct VoiceIsolator::Impl {
    std::array<FftBuffers, 2> buffers;
    std::array<fftwf_plan, 2> forward{}, inverse{};
    std::vector<float> window = std::vector<float>(kFrame);
    std::vector<float> weight = std::vector<float>(kBins);

    // The last kFrame input samples of each channel; the newest kHop arrive at the end.
    std::array<std::vector<float>, 2> input{std::vector<float>(kFrame), std::vector<float>(kFrame)};
    std::array<std::vector<float>, 2> sum{std::vector<float>(kFrame), std::vector<float>(kFrame)};
    std::array<std::vector<float>, 2> ready{std::vector<float>(kHop), std::vector<float>(kHop)};
    int rover = kFrame - kHop;
    // Samples counted from the start of the frame-aligned stream, whose first
    // kFrame − kHop samples are the silence before the sound.
    long long count = kFrame - kHop;
    long long lastSilent = kFrame - kHop - 1;
    int silentRun = kSilentRun;

    std::vector<float> power = std::vector<float>(kBins);
    std::vector<float> smooth = std::vector<float>(kBins);
    std::vector<float> current = std::vector<float>(kBins, std::numeric_limits<float>::infinity());
    std::vector<std::vector<float>> subMinima;  // the last kSubWindows sub-window minima
    int subFrame = 0;
    std::vector<float> clean = std::vector<float>(kBins);  // last frame's estimated speech power
    bool tracking = false;

    Impl() {
        {
            std::lock_guard guard(fftPlannerLock());
            for (int c = 0; c < 2; ++c) {
                forward[c] = fftwf_plan_dft_r2c_1d(kFrame, buffers[c].time, buffers[c].spectrum, FFTW_ESTIMATE);
                inverse[c] = fftwf_plan_dft_c2r_1d(kFrame, buffers[c].spectrum, buffers[c].time, FFTW_ESTIMATE);
            }
        }
        for (int n = 0; n < kFrame; ++n)
            window[n] = static_cast<float>(std::sqrt(0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / kFrame)));
        for (int k = 0; k < kBins; ++k)
            weight[k] = static_cast<float>(bandWeight(static_cast<double>(k) * kSampleRate / kFrame));
    }
    ~Impl() {
        std::lock_guard guard(fftPlannerLock());
        for (int c = 0; c < 2; ++c) {
            fftwf_destroy_plan(forward[c]);
            fftwf_destroy_plan(inverse[c]);
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    float noiseOf(int k) const {
        float m = current[k];
        for (const auto& s : subMinima) m = std::min(m, s[k]);
        return std::max(kMinimumBias * m, kLeastNoise);
    }

    void note(float l, float r) {
        silentRun = std::abs(l) < kSilentSample && std::abs(r) < kSilentSample ? silentRun + 1 : 0;
        if (silentRun >= kSilentRun) lastSilent = count;
        ++count;
    }

    void followNoise() {
        // Frames that reach into digital silence say nothing about the noise.
        if (lastSilent >= count - kFrame) return;
        if (!tracking) {
            tracking = true;
            smooth = power;
        }
        for (int k = 0; k < kBins; ++k) {
            smooth[k] = kSmoothing * smooth[k] + (1 - kSmoothing) * power[k];
            current[k] = std::min(current[k], smooth[k]);
        }
        if (++subFrame == kSubFrames) {
            subMinima.push_back(current);
            if (static_cast<int>(subMinima.size()) > kSubWindows) subMinima.erase(subMinima.begin());
            std::fill(current.begin(), current.end(), std::numeric_limits<float>::infinity());
            subFrame = 0;
        }
    }

    void frame() {
        for (int c = 0; c < 2; ++c) {
            for (int n = 0; n < kFrame; ++n) buffers[c].time[n] = input[c][n] * window[n];
            fftwf_execute(forward[c]);
        }
        const fftwf_complex* l = buffers[0].spectrum;
        const fftwf_complex* r = buffers[1].spectrum;
        for (int k = 0; k < kBins; ++k)
            power[k] = 0.5f * (l[k][0] * l[k][0] + l[k][1] * l[k][1] + r[k][0] * r[k][0] + r[k][1] * r[k][1]);
        followNoise();

        for (int k = 0; k < kBins; ++k) {
            float gain = 0;
            if (tracking) {
                const float noise = noiseOf(k);
                const float posterior = power[k] / noise;
                const float prior =
                    std::max(kDecision * clean[k] / noise + (1 - kDecision) * std::max(posterior - 1, 0.0f), kLeastRatio);
                gain = prior / (1 + prior);
            }
            gain = std::max(gain * weight[k], kGainFloor);
            clean[k] = gain * gain * power[k];
            for (int c = 0; c < 2; ++c) {
                buffers[c].spectrum[k][0] *= gain;
                buffers[c].spectrum[k][1] *= gain;
            }
        }

        // Square-root Hann windows at a quarter-frame hop overlap to twice
        // the signal; the inverse transform adds a factor of kFrame.
        const float scale = 1.0f / (2.0f * kFrame);
        for (int c = 0; c < 2; ++c) {
            fftwf_execute(inverse[c]);
            for (int n = 0; n < kFrame; ++n) sum[c][n] += buffers[c].time[n] * window[n] * scale;
            std::copy_n(sum[c].begin(), kHop, ready[c].begin());
            std::copy(sum[c].begin() + kHop, sum[c].end(), sum[c].begin());
            std::fill(sum[c].end() - kHop, sum[c].end(), 0.0f);
            std::copy(input[c].begin() + kHop, input[c].end(), input[c].begin());
        }
    }
};

VoiceIsolator::VoiceIsolator() : impl_(std::make_unique<Impl>()) {}
VoiceIsolator::~VoiceIsolator() = default;

void VoiceIsolator::process(float* left, float* right, int frames) {
    Impl& s = *impl_;
    for (int i = 0; i < frames; ++i) {
        s.input[0][s.rover] = left[i];
        s.input[1][s.rover] = right[i];
        s.note(left[i], right[i]);
        const int out = s.rover - (kFrame - kHop);
        left[i] = s.ready[0][out];
        right[i] = s.ready[1][out];
        if (++s.rover == kFrame) {
            s.frame();
            s.rover = kFrame - kHop;
        }
    }
}

}  // namespace qf
