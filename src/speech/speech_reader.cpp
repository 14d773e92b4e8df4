#include "speech/speech_reader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <functional>
#include <mutex>
#include <future>

#include "platform/av/audio_reader.h"
#include "platform/av/media_file.h"
#include "platform/core/worker_pool.h"
#include "platform/speech/recognizer.h"
#include "platform/speech/voice_activity.h"
#include "source/gate/stall_guard.h"

namespace qf {

namespace {

// Decoded sound handed from the reading loop to the recogniser's thread.
// Decoding runs far ahead of recognition, so the queue is bounded; a reader
// waiting for room is keeping pace with the recogniser, not stalled.
class SoundQueue {
public:
    static constexpr std::size_t kMaxSamples = 60 * speech::kSampleRate;

    // Waits for room, calling `waiting` about once a second meanwhile.
    void push(std::vector<float> samples, const std::function<void()>& waiting) {
        std::unique_lock lock(mutex_);
        while (queued_ >= kMaxSamples) {
            if (room_.wait_for(lock, std::chrono::seconds(1)) == std::cv_status::timeout) {
                lock.unlock();
                waiting();
                lock.lock();
            }
        }
        queued_ += samples.size();
        blocks_.push_back(std::move(samples));
        ready_.notify_one();
    }
    void finish() {
        std::lock_guard lock(mutex_);
        finished_ = true;
        ready_.notify_one();
    }
    // The next block; none once finished and drained.
    std::optional<std::vector<float>> pop() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !blocks_.empty() || finished_; });
        if (blocks_.empty()) return std::nullopt;
        auto block = std::move(blocks_.front());
        blocks_.pop_front();
        queued_ -= block.size();
        room_.notify_one();
        return block;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<std::vector<float>> blocks_;
    std::size_t queued_ = 0;
    bool finished_ = false;
};

// One channel of speech from interleaved samples. The channels are summed at
// the level FFmpeg's own fold to one channel gives (each at −3 dB, so a voice
// in both sides is heard as loud as it always was), unless summing cancels
// most of the sound: a pair recorded with one side's polarity reversed (a
// microphone wired backwards) sums to near silence, so the loudest channel is
// heard instead.
std::vector<float> speechChannel(const float* samples, int frames, int channels) {
    std::vector<float> out(static_cast<std::size_t>(frames));
    if (channels == 1) {
        std::copy(samples, samples + frames, out.begin());
        return out;
    }
    const double kFold = channels == 2 ? M_SQRT1_2 : 1.0 / channels;
    std::vector<double> energy(static_cast<std::size_t>(channels), 0.0);
    double mixed = 0;
    for (int f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
            const double v = samples[f * channels + c];
            energy[c] += v * v;
            sum += v;
        }
        out[f] = static_cast<float>(sum * kFold);
        mixed += double(out[f]) * out[f];
    }
    const auto loudest = std::max_element(energy.begin(), energy.end());
    double mean = 0;
    for (double e : energy) mean += e;
    mean /= channels;
    // In phase, the fold keeps about twice the channels' own energy; cancelled,
    // less than a fifth of it (−7 dB).
    if (mixed < 0.2 * mean) {
        const int c = static_cast<int>(loudest - energy.begin());
        for (int f = 0; f < frames; ++f) out[f] = samples[f * channels + c];
    }
    return out;
}

}  // namespace

std::optional<SpeechReader::Result> SpeechReader::read(const std::string& path, const std::string& locale,
                                                       std::string* error) {
    auto fail = [error](std::string why) -> std::optional<Result> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::string why;
    const auto file = av::MediaFile::open(path, &why);
    if (!file) return fail(why);
    const av::TrackInfo* track = file->firstTrack(av::MediaType::audio);
    if (!track) return Result{Transcript{{}, ""}, false};

    auto recognizer = speech::Recognizer::open(locale, &why);
    if (!recognizer) return fail(why);

    // Two channels stay two (more are mixed down to a pair), made one here
    // (see speechChannel).
    const av::AudioOutputSettings heard16k{av::SampleFormat::float32, speech::kSampleRate, track->channels >= 2 ? 2 : 1};
    const auto reader = av::AudioReader::open(file, track->index, av::TimeRange::toEnd(0), heard16k, &why);
    if (!reader) return fail(why);

    SoundQueue sound;
    auto listened = std::make_shared<std::promise<void>>();
    std::future<void> listener = listened->get_future();
    WorkerPool::shared().post([&sound, &recognizer, listened] {
        while (auto block = sound.pop()) recognizer->feed(block->data(), block->size());
        listened->set_value();
    });

    bool any = false;
    {
        StallGuard guard(reader, kStallLimit);
        av::AudioBuffer buffer;
        while (reader->next(buffer)) {
            guard.noteProgress();
            any = true;
            if (buffer.frames <= 0 || buffer.channels < 1) continue;
            sound.push(speechChannel(buffer.floats(), buffer.frames, buffer.channels), [&] { guard.noteProgress(); });
        }
        guard.disarm();
    }
    sound.finish();
    listener.wait();

    const auto status = reader->status();
    if (!any && status == av::ReaderStatus::failed) return fail("The sound could not be decoded.");
    Result result;
    result.partial = status == av::ReaderStatus::cancelled || status == av::ReaderStatus::failed;
    result.transcript.language = locale;
    for (auto& w : recognizer->finish()) result.transcript.words.push_back({w.start, w.end, std::move(w.text)});
    std::stable_sort(result.transcript.words.begin(), result.transcript.words.end(),
                     [](const Transcript::Word& a, const Transcript::Word& b) { return a.start < b.start; });
    return result;
}

namespace {

std::optional<SpeechReader::Voice> measuredVoice(const std::string& path, double seconds) {
    using Voice = SpeechReader::Voice;
    const auto file = av::MediaFile::open(path);
    if (!file) return std::nullopt;
    const av::TrackInfo* track = file->firstTrack(av::MediaType::audio);
    if (!track) return Voice{};
    const av::AudioOutputSettings heard16k{av::SampleFormat::float32, speech::kSampleRate, track->channels >= 2 ? 2 : 1};
    const auto reader = av::AudioReader::open(file, track->index, av::TimeRange::from(0, seconds), heard16k);
    if (!reader) return std::nullopt;
    // A frame every 10 ms over 30 ms of sound: each minute is measured with
    // the 30 ms after it and its own frames kept, so an hour of sound never
    // sits in memory at once.
    constexpr std::size_t kChunk = std::size_t(speech::kSampleRate) * 60;
    constexpr std::size_t kHop = speech::kSampleRate / 100, kWindow = 3 * kHop;
    std::vector<speech::VoiceFrame> frames;
    std::vector<std::int16_t> pending;
    const auto measure = [&](std::size_t count, std::size_t keep) {
        const auto measured = speech::voiceFrames(pending.data(), count);
        frames.insert(frames.end(), measured.begin(), measured.begin() + long(std::min(keep, measured.size())));
    };
    {
        StallGuard guard(reader, SpeechReader::kStallLimit);
        av::AudioBuffer buffer;
        while (reader->next(buffer)) {
            guard.noteProgress();
            if (buffer.frames <= 0 || buffer.channels < 1) continue;
            for (const float v : speechChannel(buffer.floats(), buffer.frames, buffer.channels))
                pending.push_back(std::int16_t(std::clamp(v, -1.0f, 1.0f) * 32767));
            while (pending.size() >= kChunk + kWindow) {
                measure(kChunk + kWindow, kChunk / kHop);
                pending.erase(pending.begin(), pending.begin() + long(kChunk));
            }
        }
        guard.disarm();
    }
    if (frames.empty() && pending.empty() && reader->status() == av::ReaderStatus::failed) return std::nullopt;
    measure(pending.size(), pending.size() / kHop + 1);
    return Voice{speech::soundsLikeSpeech(frames), speech::voicedStretches(frames)};
}

}  // namespace

std::optional<SpeechReader::Voice> SpeechReader::voiceIn(const std::string& path, double seconds) {
    struct Known {
        double seconds = 0;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type changed;
        Voice voice;
    };
    struct Answers {
        std::mutex mutex;
        std::map<std::string, Known> known;
        std::deque<std::string> order;  // oldest first, each path once
    };
    constexpr std::size_t kKnownFiles = 256;
    // Never destroyed: a worker may still be listening as the program ends.
    static auto* answers = new Answers;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    const auto changed = error ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, error);
    const bool stamped = !error;
    if (stamped) {
        std::lock_guard lock(answers->mutex);
        if (const auto it = answers->known.find(path); it != answers->known.end() && it->second.seconds == seconds &&
                                                        it->second.size == size && it->second.changed == changed)
            return it->second.voice;
    }
    auto voice = measuredVoice(path, seconds);
    // What could not be read is tried again next time.
    if (voice && stamped) {
        std::lock_guard lock(answers->mutex);
        if (!answers->known.contains(path)) answers->order.push_back(path);
        answers->known[path] = Known{seconds, size, changed, *voice};
        while (answers->order.size() > kKnownFiles) {
            answers->known.erase(answers->order.front());
            answers->order.pop_front();
        }
    }
    return voice;
}

}  // namespace qf
