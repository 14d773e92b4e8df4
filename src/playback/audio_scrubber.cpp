/*
 * Renders a project's sound in a worker and plays short grains of the result from memory. A
 * preparation fingerprints the project, starts a render when the fingerprint is new, and the
 * finished mix comes back to the main thread, where it is swapped in if no later preparation has
 * overtaken it. Playing a grain merely sets a read position and a frame count under the lock; the
 * output's thread reads them, applies the fades and counts down. The preparation state belongs to
 * the main thread, while the samples and grain state are shared through that lock.
 */
#include "playback/audio_scrubber.h"

#include <algorithm>
#include <cmath>

#include <QObject>

#include "media/media_store.h"
#include "model/project.h"
#include "platform/audio/resampler.h"
#include "platform/av/audio_mix_reader.h"
#include "platform/core/hashing.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"
#include "render/composition/composition_builder.h"
#include "render/composition/composition_inputs.h"

namespace qf {

// A running render: cancelled by the next preparation.
struct AudioScrubber::Task {
    std::atomic<bool> cancelled{false};
    std::mutex lock;
    std::shared_ptr<av::AudioMixReader> reader;
    // The flag is set before the reader is looked up, while renderMix stores the reader before
    // testing the flag. Whichever side comes first, either the reader is cancelled here or the
    // render sees the flag.
    void cancel() {
        cancelled.store(true);
        std::lock_guard g(lock);
        if (reader) reader->cancel();
    }
};

// The main-thread context a finished render posts to; cleared when the
// scrubber goes, so a late render finds nobody and its mix is dropped.
struct AudioScrubber::Shared {
    std::mutex lock;
    QObject* context = nullptr;
    AudioScrubber* scrubber = nullptr;
};

namespace {

// The whole mix as 16-bit stereo at 32 kHz; none when cancelled or unreadable.
std::optional<std::vector<std::int16_t>> renderMix(const BuiltTimeline& built, AudioScrubber::Task& task) {
    if (!built.composition || built.composition->tracks(av::MediaType::audio).empty()) return std::nullopt;
    auto reader = av::AudioMixReader::open(built.composition, built.audioMix, av::TimeRange::toEnd(0));
    if (!reader) return std::nullopt;
    {
        std::lock_guard g(task.lock);
        task.reader = reader;
    }
    if (task.cancelled.load()) return std::nullopt;
    std::vector<std::int16_t> out;
    // Two samples a frame: 10 s reserves 640000 values plus some room for the resampler running
    // over.
    out.reserve(static_cast<std::size_t>(built.duration * AudioScrubber::kSampleRate * 2) + 4096);
    audio::LinearResampler resampler(av::AudioMixReader::kSampleRate, AudioScrubber::kSampleRate);
    std::vector<float> converted;
    av::AudioBuffer block;
    while (reader->next(block)) {
        if (task.cancelled.load()) return std::nullopt;
        converted.clear();
        resampler.push(block.floats(), block.frames, std::llround(block.pts * av::AudioMixReader::kSampleRate), converted);
        // Clamped before scaling so that loud mixes cannot wrap round: 0.5 becomes 16384, and 1.0
        // or more becomes 32767.
        for (float v : converted)
            out.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    }
    // A reader that stopped early for another reason also gives no mix, so a partial one is not
    // installed.
    if (task.cancelled.load() || reader->status() != av::ReaderStatus::completed) return std::nullopt;
    return out;
}

}  // namespace

AudioScrubber::AudioScrubber() : AudioScrubber(audio::makeDefaultOutput(kSampleRate)) {}

AudioScrubber::AudioScrubber(std::unique_ptr<audio::AudioOutput> output)
    : output_(std::move(output)), shared_(std::make_shared<Shared>()) {
    output_->setRender([this](float* out, int frames, std::int64_t, bool mayWait) { render(out, frames, mayWait); });
    shared_->context = new QObject;
    shared_->scrubber = this;
}

AudioScrubber::~AudioScrubber() {
    if (renderTask_) renderTask_->cancel();
    {
        // The context is deleted under the shared lock, which a worker holds while it checks and
        // posts. A worker therefore posts to a living context or sees null.
        std::lock_guard g(shared_->lock);
        delete shared_->context;
        shared_->context = nullptr;
        shared_->scrubber = nullptr;
    }
    output_->stop();
    output_->setRender({});
}

void AudioScrubber::prepare(const Project& project, MediaStore& media) {
    Hasher h;
    const auto& tracks = project.audioTracks.get();
    h.add(static_cast<long long>(tracks.size()));
    for (const Track& t : tracks) t.hashInto(h);
    for (const Clip& c : project.clips.get())
        if (c.kind == ClipKind::audio) c.hashInto(h);
    for (const MediaAsset& a : project.assets.get()) {
        if (a.kind == MediaKind::image) continue;
        h.add(a.id);
        const auto runtime = media.runtimes().find(a.id);
        // Whether the asset's runtime and its reversed audio are there is part of the fingerprint,
        // so a mix is rendered again once they appear.
        h.add(runtime != media.runtimes().end());
        h.add(runtime != media.runtimes().end() && runtime->second.reversedAudio.has_value());
    }
    const std::size_t fingerprint = h.value();
    if (fingerprint_ == fingerprint) return;  // up to date, or being rendered
    fingerprint_ = fingerprint;
    // Every preparation that gets this far makes any render still running
    // for an older mix stale: its sound is dropped, never installed over
    // what this preparation decides.
    const std::uint64_t generation = ++generation_;

    const double duration = project.duration();
    // An empty project or one of 2700 s and more falls through to the clearing below. Just under
    // the limit the mix takes about 346 MB: 2700 × 32000 frames of 4 bytes.
    if (duration > 0 && duration < kLongestProject) {
        // Sound only: no captions or mattes to read.
        const CompositionInputs inputs{media, media.renderContext(), {}, nullptr};
        auto built =
            CompositionBuilder::build(project, inputs, QSizeF(16, 16), false, true, std::nullopt, false, false);
        if (built && built->hasAudio) {
            // The earlier samples stay in place and can still be played until install() swaps in
            // the new ones.
            if (renderTask_) renderTask_->cancel();
            auto task = std::make_shared<Task>();
            renderTask_ = task;
            ++rendersStarted_;
            WorkerPool::shared().post([task, built = std::move(*built), shared = shared_, generation] {
                auto mix = renderMix(built, *task);
                if (!mix || task->cancelled.load()) return;
                std::lock_guard g(shared->lock);
                if (!shared->context) return;  // the scrubber is gone
                onMainThread(shared->context,
                             [shared, generation, mix = std::make_shared<std::vector<std::int16_t>>(std::move(*mix))] {
                                 if (shared->scrubber) shared->scrubber->install(std::move(*mix), generation);
                             });
            });
            return;
        }
    }
    if (renderTask_) renderTask_->cancel();
    renderTask_.reset();
    // Takes the old samples out by swap, so their memory is freed after the lock is released and
    // the output's thread finds it busy only briefly.
    std::vector<std::int16_t> old;
    {
        std::lock_guard g(lock);
        old.swap(samples_);
        remaining = 0;
    }
    ready_ = false;
}

// Runs on the main thread like prepare(), so the generation is compared without a lock.
void AudioScrubber::install(std::vector<std::int16_t> mix, std::uint64_t generation) {
    if (generation != generation_) return;  // rendered for an older mix
    {
        std::lock_guard g(lock);
        samples_.swap(mix);
    }
    renderTask_.reset();
    ready_ = true;
    // `mix` now holds the old sound and is freed here, outside the lock.
}

void AudioScrubber::warmUp() {
    if (!output_->isRunning()) output_->start();
}

void AudioScrubber::pauseEngine() { output_->stop(); }

void AudioScrubber::silence() {
    {
        std::lock_guard g(lock);
        remaining = 0;
    }
    pauseEngine();
}

// Replaces a grain still sounding, with a fresh fade-in. At 1.5 s reading starts at frame 48000.
void AudioScrubber::play(double time) {
    const auto frame = static_cast<std::int64_t>(std::trunc(std::max(time, 0.0) * kSampleRate));
    std::lock_guard g(lock);
    readFrame_ = frame;
    remaining = kGrainSamples;
    fadeIn_ = 0;
}

float AudioScrubber::peak(double time, double seconds) {
    const auto start = static_cast<std::int64_t>(std::trunc(time * kSampleRate));
    if (start < 0) return 0;
    // Counted in samples, not frames: a peak over 0.5 s from 1 s looks at samples 64000 up to
    // 96000, cut short at the end of the mix.
    const auto count = 2 * static_cast<std::int64_t>(std::trunc(seconds * kSampleRate));
    std::lock_guard g(lock);
    const auto size = static_cast<std::int64_t>(samples_.size());
    const std::int64_t from = 2 * start, to = std::min(size, from + count);
    if (from >= to) return 0;
    int largest = 0;
    for (std::int64_t i = from; i < to; ++i) {
        const int v = samples_[static_cast<std::size_t>(i)];
        // The lowest 16-bit value counts as 32767, so the result stays just below 1.
        largest = std::max(largest, v == -32768 ? 32767 : std::abs(v));
    }
    return static_cast<float>(largest) * kSampleScale;
}

// The output's thread. Never waits for the lock (except on a driven test
// output): a busy lock leaves this cycle silent.
void AudioScrubber::render(float* out, int frames, bool mayWait) {
    std::unique_lock g(lock, std::defer_lock);
    if (mayWait) {
        g.lock();
    } else if (!g.try_lock()) {
        return;
    }
    const auto total = static_cast<std::int64_t>(samples_.size() / 2);
    for (int i = 0; i < frames; ++i) {
        // Past the end of the mix the output is silent and `remaining` stops falling; the next
        // play() sets it anew.
        if (remaining > 0 && readFrame_ < total) {
            float gain = 1;
            // The gain climbs from 0 at the first frame through 0.5 at the 49th to 95/96, after
            // which the counter rests at 96 and the gain is 1.
            if (fadeIn_ <= kFadeIn - 1) {
                gain = static_cast<float>(fadeIn_) / kFadeIn;
                ++fadeIn_;
            }
            // With 80 frames left the gain is 0.5, and the last frame plays at 1/160.
            if (remaining < kFadeOut) gain *= static_cast<float>(remaining) / kFadeOut;
            const std::size_t s = static_cast<std::size_t>(readFrame_) * 2;
            out[2 * i] = gain * samples_[s] * kSampleScale;
            out[2 * i + 1] = gain * samples_[s + 1] * kSampleScale;
            --remaining;
            ++readFrame_;
        } else {
            out[2 * i] = 0;
            out[2 * i + 1] = 0;
        }
    }
}

}  // namespace qf
