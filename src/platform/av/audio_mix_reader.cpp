#include "platform/av/audio_mix_reader.h"

#include "platform/av/volume_curve.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace qf::av {

namespace {

constexpr int kRate = AudioMixReader::kSampleRate;
constexpr int kCh = AudioMixReader::kChannels;

// The timeline sample at a composition time (ticks of 1/60000 s).
std::int64_t sampleAt(Ticks t) {
    return static_cast<std::int64_t>(std::llround(static_cast<double>(t) * kRate / static_cast<double>(kTimescale)));
}

// The one limit of the tempo filter that matters here: it takes tempos from
// 0.5 up, so slower speeds are made by a chain of halvings.
constexpr double kSlowestTempo = 0.5;

// The tempo filter holds back the last stretch of what it was given and lets
// it out only partly when flushed: it is given this much more of the source
// after the segment's end (as far as the file has it), and then as much
// silence, so the segment's own sound comes out whole to its last sample and
// a slowed clip cut in two plays on across the cut as it does uncut.
constexpr double kTempoRunOut = 0.25;

// A tempo filter that slows its sound down starts its output half a window
// into what it is given (its window is 1/24 s rounded up to a power of two
// samples), so slowed sound came out early against its picture: 20 ms at
// 0.8×, 40 ms at half speed, over 100 ms at a quarter (two filters). One
// that speeds its sound up keeps to time within a few milliseconds.
constexpr int tempoHalfWindow() {
    int window = 1;
    while (window < kRate / 24) window *= 2;
    return window / 2;
}

// Changes the tempo of 48 kHz stereo float sound while keeping its pitch
// (libavfilter's "atempo" filters in a chain).
class TempoFilter {
public:
    static std::unique_ptr<TempoFilter> make(double tempo) {
        auto f = std::unique_ptr<TempoFilter>(new TempoFilter);
        f->graph_ = avfilter_graph_alloc();
        if (!f->graph_) return nullptr;
        char args[160];
        std::snprintf(args, sizeof args, "sample_rate=%d:sample_fmt=flt:channel_layout=stereo:time_base=1/%d", kRate, kRate);
        if (avfilter_graph_create_filter(&f->source_, avfilter_get_by_name("abuffer"), "in", args, nullptr, f->graph_) < 0)
            return nullptr;
        if (avfilter_graph_create_filter(&f->sink_, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, f->graph_) < 0)
            return nullptr;
        AVFilterContext* last = f->source_;
        std::vector<double> steps;
        double rest = tempo;
        while (rest < kSlowestTempo) {
            steps.push_back(kSlowestTempo);
            rest /= kSlowestTempo;
        }
        steps.push_back(rest);
        // The half window of every slowing filter, counted in the chain's
        // input: the lead of sound the chain must be given before the first
        // sample it is to play.
        double pace = 1;
        for (double step : steps) {
            if (step < 1) f->lead_ += tempoHalfWindow() * pace;
            pace *= step;
        }
        int n = 0;
        for (double step : steps) {
            AVFilterContext* ctx = nullptr;
            char a[64];
            std::snprintf(a, sizeof a, "tempo=%.12g", step);
            char name[32];
            std::snprintf(name, sizeof name, "tempo%d", n++);
            if (avfilter_graph_create_filter(&ctx, avfilter_get_by_name("atempo"), name, a, nullptr, f->graph_) < 0)
                return nullptr;
            if (avfilter_link(last, 0, ctx, 0) < 0) return nullptr;
            last = ctx;
        }
        if (avfilter_link(last, 0, f->sink_, 0) < 0) return nullptr;
        if (avfilter_graph_config(f->graph_, nullptr) < 0) return nullptr;
        f->frame_ = av_frame_alloc();
        return f;
    }
    ~TempoFilter() {
        av_frame_free(&frame_);
        avfilter_graph_free(&graph_);
    }

    // Feeds interleaved frames (none: the end) and appends what comes out.
    bool push(const float* samples, int frames, std::vector<float>& out) {
        if (samples && frames > 0) {
            AVFrame* in = av_frame_alloc();
            in->format = AV_SAMPLE_FMT_FLT;
            in->sample_rate = kRate;
            av_channel_layout_default(&in->ch_layout, kCh);
            in->nb_samples = frames;
            in->pts = fed_;
            fed_ += frames;
            if (av_frame_get_buffer(in, 0) < 0) {
                av_frame_free(&in);
                return false;
            }
            std::memcpy(in->data[0], samples, static_cast<std::size_t>(frames) * kCh * sizeof(float));
            const int rc = av_buffersrc_add_frame(source_, in);
            av_frame_free(&in);
            if (rc < 0) return false;
        } else if (!flushed_) {
            flushed_ = true;
            if (av_buffersrc_add_frame(source_, nullptr) < 0) return false;
        }
        while (av_buffersink_get_frame(sink_, frame_) >= 0) {
            const auto* p = reinterpret_cast<const float*>(frame_->data[0]);
            out.insert(out.end(), p, p + static_cast<std::size_t>(frame_->nb_samples) * kCh);
            av_frame_unref(frame_);
        }
        return true;
    }

    // How many frames of input the chain takes in before its output begins
    // with the next one.
    int lead() const { return static_cast<int>(std::lround(lead_)); }

private:
    TempoFilter() = default;
    double lead_ = 0;
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::int64_t fed_ = 0;
    bool flushed_ = false;
};

// The sound of one segment from a timeline sample on: decoded, stretched to
// the segment's pace, delivered exactly sample for sample (silence once the
// source runs dry).
class SegmentStream {
public:
    SegmentStream(const CompositionSegment& segment, std::int64_t fromSample, TimePitchAlgorithm algorithm)
        : segment_(&segment) {
        const double speed = segment.speed();
        const bool plain = std::fabs(speed - 1) < 1e-9;
        const double from = segment.sourceSeconds(static_cast<double>(fromSample) / kRate);
        TimeRange range = TimeRange::from(from, fromTicks(segment.source.end()));
        AudioOutputSettings settings{SampleFormat::float32, kRate, kCh};
        int missingLead = 0;
        if (!plain && algorithm == TimePitchAlgorithm::spectral) {
            tempo_ = TempoFilter::make(speed);
            if (range.duration > 0) range.duration += kTempoRunOut;
            if (tempo_ && range.duration > 0) {
                // The filter's lead: the source before `from` where the
                // file has it, before the file's start its opening mirrored.
                const int lead = tempo_->lead();
                const int before = static_cast<int>(std::clamp(std::floor(from * kRate), 0.0, static_cast<double>(lead)));
                range.start -= static_cast<double>(before) / kRate;
                range.duration += static_cast<double>(before) / kRate;
                missingLead = lead - before;
            }
        } else if (!plain) {
            // Varispeed: resampling the source to fewer (or more) samples and
            // playing them at the output rate plays it faster (or slower).
            settings.sampleRate = std::max(1, static_cast<int>(std::lround(kRate / speed)));
        }
        if (range.duration > 0 && (plain || algorithm != TimePitchAlgorithm::spectral || tempo_))
            reader_ = AudioReader::open(segment.file, segment.sourceTrack, range, settings);
        if (reader_ && tempo_ && missingLead > 0) leadFromTheFilesStart(missingLead);
    }

    const CompositionSegment* segment() const { return segment_; }
    std::shared_ptr<AudioReader> reader() const { return reader_; }

    // Adds `frames` frames times the gains into `mix`.
    void mixInto(float* mix, int frames, const float* gains) {
        while (static_cast<int>(pending_.size() - pos_) < frames * kCh && refill()) {
        }
        const int have = std::min(frames, static_cast<int>((pending_.size() - pos_) / kCh));
        const float* p = pending_.data() + pos_;
        for (int i = 0; i < have; ++i) {
            mix[i * kCh] += p[i * kCh] * gains[i];
            mix[i * kCh + 1] += p[i * kCh + 1] * gains[i];
        }
        pos_ += static_cast<std::size_t>(have) * kCh;
        if (pos_ > (1u << 16)) {
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pos_));
            pos_ = 0;
        }
    }

private:
    // The lead the tempo filter takes before the first sample it plays, for
    // a segment that starts too near its file's start to have it: the file's
    // opening mirrored about its first sample (silence past what a very short
    // file has). Silence there came out faded into the sound over the
    // filter's first windows: a slowed clip from the start of its file began
    // silent and came in over 20-30 ms, a click on its first sample faint.
    void leadFromTheFilesStart(int frames) {
        std::vector<float> head;
        bool ended = false;
        while (static_cast<int>(head.size() / kCh) <= frames) {
            AudioBuffer buf;
            if (!reader_->next(buf)) {
                ended = true;
                break;
            }
            head.insert(head.end(), buf.floats(), buf.floats() + static_cast<std::size_t>(buf.frames) * kCh);
        }
        const int have = static_cast<int>(head.size() / kCh);
        std::vector<float> lead(static_cast<std::size_t>(frames) * kCh, 0.0f);
        for (int i = 0; i < frames; ++i) {
            const int source = frames - i;  // the first sample itself is not doubled
            if (source >= have) continue;
            for (int ch = 0; ch < kCh; ++ch)
                lead[static_cast<std::size_t>(i * kCh + ch)] = head[static_cast<std::size_t>(source * kCh + ch)];
        }
        tempo_->push(lead.data(), frames, pending_);
        if (have > 0) tempo_->push(head.data(), have, pending_);
        if (ended) finish();
    }

    // The source has run dry: the filter is given its run-out and flushed.
    void finish() {
        done_ = true;
        if (!tempo_) return;
        const std::vector<float> silence(static_cast<std::size_t>(kTempoRunOut * kRate) * kCh, 0.0f);
        tempo_->push(silence.data(), static_cast<int>(silence.size() / kCh), pending_);
        tempo_->push(nullptr, 0, pending_);
    }

    bool refill() {
        if (done_ || !reader_) return false;
        AudioBuffer buf;
        if (!reader_->next(buf)) {
            finish();
            return tempo_ != nullptr;
        }
        if (tempo_) {
            tempo_->push(buf.floats(), buf.frames, pending_);
        } else {
            pending_.insert(pending_.end(), buf.floats(), buf.floats() + static_cast<std::size_t>(buf.frames) * kCh);
        }
        return true;
    }

    const CompositionSegment* segment_;
    std::shared_ptr<AudioReader> reader_;
    std::unique_ptr<TempoFilter> tempo_;
    std::vector<float> pending_;
    std::size_t pos_ = 0;
    bool done_ = false;
};

}  // namespace

struct AudioMixReader::Impl {
    struct Track {
        const CompositionTrack* track = nullptr;
        const AudioMixInputParameters* params = nullptr;
        std::optional<VolumeCurve> volume;  // of params
        std::unique_ptr<SegmentStream> stream;
        std::int64_t streamEnd = 0;  // timeline sample where the stream's segment ends
    };
    std::shared_ptr<const Composition> composition;
    std::shared_ptr<const AudioMix> mix;
    std::vector<Track> tracks;
    std::int64_t position = 0;  // next timeline sample
    std::int64_t end = 0;
    std::vector<float> gains;
    std::mutex lock;  // guards the stream readers against cancel()
    bool cancelled = false;

    void renderTrack(Track& t, std::int64_t from, int frames, float* out) {
        std::int64_t at = from;
        const std::int64_t until = from + frames;
        while (at < until) {
            // The segment holding this sample (or the next one after it).
            // Segments lie back to back in time order.
            const auto& segments = t.track->segments();
            const auto found = std::partition_point(segments.begin(), segments.end(), [&](const CompositionSegment& s) {
                return sampleAt(s.target.end()) <= at;
            });
            if (found == segments.end()) return;
            const CompositionSegment* seg = &*found;
            const std::int64_t segStart = sampleAt(seg->target.start), segEnd = sampleAt(seg->target.end());
            if (segStart > at) {
                at = segStart;
                continue;
            }
            const std::int64_t stop = std::min(until, segEnd);
            if (seg->isEmpty()) {
                at = stop;
                continue;
            }
            if (!t.stream || t.stream->segment() != seg) {
                const auto algorithm = t.params ? t.params->timePitchAlgorithm : TimePitchAlgorithm::varispeed;
                auto stream = std::make_unique<SegmentStream>(*seg, at, algorithm);
                std::lock_guard<std::mutex> g(lock);
                if (cancelled) return;
                t.stream = std::move(stream);
                t.streamEnd = segEnd;
            }
            const int n = static_cast<int>(stop - at);
            gains.resize(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                gains[static_cast<std::size_t>(i)] = t.volume ? t.volume->at(static_cast<double>(at + i) / kRate) : 1.0f;
            t.stream->mixInto(out + (at - from) * kCh, n, gains.data());
            at = stop;
        }
    }
};

std::shared_ptr<AudioMixReader> AudioMixReader::open(std::shared_ptr<const Composition> composition,
                                                     std::shared_ptr<const AudioMix> mix, TimeRange range,
                                                     const std::vector<TrackID>& tracks, std::string* error) {
    if (!composition) {
        if (error) *error = "no composition";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->composition = composition;
    impl->mix = mix;
    for (const CompositionTrack* t : composition->tracks(MediaType::audio)) {
        if (!tracks.empty() && std::find(tracks.begin(), tracks.end(), t->trackID()) == tracks.end()) continue;
        Impl::Track track;
        track.track = t;
        track.params = mix ? mix->parameters(t->trackID()) : nullptr;
        if (track.params) track.volume.emplace(*track.params);
        impl->tracks.push_back(std::move(track));
    }
    if (impl->tracks.empty()) {
        if (error) *error = "the composition has no sound";
        return nullptr;
    }
    const double total = fromTicks(composition->duration());
    const double end = std::isfinite(range.end()) ? std::min(range.end(), total) : total;
    impl->position = std::llround(std::max(0.0, range.start) * kRate);
    impl->end = std::llround(end * kRate);
    std::shared_ptr<AudioMixReader> reader(new AudioMixReader);
    reader->impl_ = std::move(impl);
    return reader;
}

AudioMixReader::~AudioMixReader() = default;

void AudioMixReader::cancel() {
    {
        std::lock_guard<std::mutex> g(impl_->lock);
        impl_->cancelled = true;
        for (auto& t : impl_->tracks)
            if (t.stream && t.stream->reader()) t.stream->reader()->cancel();
    }
    ReaderStatus expected = ReaderStatus::reading;
    status_.compare_exchange_strong(expected, ReaderStatus::cancelled);
}

bool AudioMixReader::next(AudioBuffer& out) {
    out = AudioBuffer{};
    out.channels = kCh;
    out.sampleRate = kRate;
    out.format = SampleFormat::float32;
    auto& s = *impl_;
    if (status_.load() != ReaderStatus::reading) return false;
    if (s.position >= s.end) {
        status_.store(ReaderStatus::completed);
        return false;
    }
    const int frames = static_cast<int>(std::min<std::int64_t>(kBlockFrames, s.end - s.position));
    out.pts = static_cast<double>(s.position) / kRate;
    out.frames = frames;
    out.data.assign(static_cast<std::size_t>(frames) * kCh * sizeof(float), 0);
    auto* mix = reinterpret_cast<float*>(out.data.data());
    for (auto& t : s.tracks) s.renderTrack(t, s.position, frames, mix);
    s.position += frames;
    if (status_.load() == ReaderStatus::cancelled) return false;
    return true;
}

}  // namespace qf::av
