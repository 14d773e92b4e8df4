#include "platform/av/audio_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/av/av_internal.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace qf::av {

namespace {

// A decoder starts cold after a seek: an MP3 frame leans on the bits of the
// frames before it and comes out silent without them (a clip starting inside
// an MP3 began with 15–25 ms of silence, a drop-out at every cut), and Opus
// asks for 80 ms before the first sample it gets right. Reading starts this
// much (or the stream's own pre-roll, if longer) before the range; what is
// decoded before the range's start is counted and dropped as always.
constexpr double kSeekPreroll = 0.1;

struct SwrDeleter {
    void operator()(SwrContext* c) const { swr_free(&c); }
};

// The weights a reader asked for two channels mixes `layout` down with: the
// resampler's own matrix, scaled as setUpResampler has it scaled (no sum past
// full scale). Empty for two channels or fewer, or when no matrix is made.
std::vector<double> stereoMixOf(const AVChannelLayout& layout) {
    const int n = layout.nb_channels;
    if (n <= 2) return {};
    AVChannelLayout stereo{};
    av_channel_layout_default(&stereo, 2);
    // The resampler scales every entry of a full 64 × 64 matrix, whatever the
    // layouts; one row per output channel, one column per input channel.
    constexpr int kMost = 64;
    if (n > kMost) return {};
    std::vector<double> matrix(static_cast<std::size_t>(kMost * kMost), 0.0);
    const int rc = swr_build_matrix2(&layout, &stereo, M_SQRT1_2, M_SQRT1_2, 0, 1.0, 1.0, matrix.data(), kMost,
                                     AV_MATRIX_ENCODING_NONE, nullptr);
    av_channel_layout_uninit(&stereo);
    if (rc < 0) return {};
    std::vector<double> mix(static_cast<std::size_t>(2 * n));
    for (int side = 0; side < 2; ++side)
        for (int ch = 0; ch < n; ++ch)
            mix[static_cast<std::size_t>(side * n + ch)] = matrix[static_cast<std::size_t>(side * kMost + ch)];
    return mix;
}

}  // namespace

struct AudioReader::Impl {
    std::shared_ptr<const MediaFile> file;
    std::unique_ptr<Input> input;
    AVStream* stream = nullptr;
    CodecContextPtr decoder;
    PacketPtr packet{av_packet_alloc()};
    FramePtrAV frame{av_frame_alloc()};
    std::unique_ptr<SwrContext, SwrDeleter> swr;
    AVChannelLayout frameLayout{};  // as the decoder reports it
    AVChannelLayout inLayout{};     // as the resampler is told
    std::vector<double> stereoMix;  // see AudioReader::stereoMix()
    int inRate = 0, inFormat = -1;
    TimeRange range;
    AudioOutputSettings settings;
    AVSampleFormat outFormat = AV_SAMPLE_FMT_FLT;
    int bytesPerSample = 4;

    bool eofSent = false, flushed = false, done = false, failed = false;
    int errorsInARow = 0;
    // Output position: frames produced so far and the time of the first.
    bool haveOrigin = false;
    double origin = 0;
    std::int64_t produced = 0;
    std::int64_t startFrame = 0;   // range start in output frames
    std::int64_t endFrame = 0;     // range end in output frames (INT64_MAX: open)
    // Where the stream's timestamps jump past the samples so far (a stretch of
    // the file lost or left out), the silence still owed before the decoded
    // frame held in `frame` is converted.
    std::int64_t owedSilence = 0;
    bool frameHeld = false;

    ~Impl() {
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&frameLayout);
    }

    bool setUpResampler(const AVFrame* f) {
        if (swr && inRate == f->sample_rate && inFormat == f->format && av_channel_layout_compare(&frameLayout, &f->ch_layout) == 0)
            return true;
        av_channel_layout_uninit(&frameLayout);
        if (av_channel_layout_copy(&frameLayout, &f->ch_layout) < 0) return false;
        av_channel_layout_uninit(&inLayout);
        if (av_channel_layout_copy(&inLayout, &f->ch_layout) < 0) return false;
        if (inLayout.order == AV_CHANNEL_ORDER_UNSPEC) {
            int n = inLayout.nb_channels;
            av_channel_layout_uninit(&inLayout);
            av_channel_layout_default(&inLayout, n);
        }
        inRate = f->sample_rate;
        inFormat = f->format;
        // Wanted only of sound delivered in its own channels (see stereoMix()).
        stereoMix = settings.channels == inLayout.nb_channels ? stereoMixOf(inLayout) : std::vector<double>{};
        // Asked for the track's own count, the sound comes in its own layout,
        // unmixed (a quad file is not made 4.0, its back pair folded into one).
        AVChannelLayout outLayout{};
        if (settings.channels == inLayout.nb_channels) {
            if (av_channel_layout_copy(&outLayout, &inLayout) < 0) return false;
        } else {
            av_channel_layout_default(&outLayout, settings.channels);
        }
        SwrContext* raw = nullptr;
        int rc = swr_alloc_set_opts2(&raw, &outLayout, outFormat, settings.sampleRate, &inLayout,
                                     static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
        swr.reset(raw);
        if (rc < 0 || !swr) {
            av_channel_layout_uninit(&outLayout);
            return false;
        }
        // Surround mixed down to stereo: each output channel is a sum of several,
        // which the resampler's own matrix lets go past full scale (a loud 5.1
        // film clipped on export); scaled so no sum can. A mix to one channel,
        // which only the analyses read (as floats, never clipped), keeps the
        // level they are measured at.
        if (inLayout.nb_channels > settings.channels && settings.channels >= 2)
            av_opt_set_double(raw, "rematrix_maxval", 1.0, 0);
        // One channel in: every output channel carries it at full level.
        if (inLayout.nb_channels == 1 && settings.channels > 1) {
            std::vector<double> matrix(settings.channels, 1.0);
            swr_set_matrix(swr.get(), matrix.data(), 1);
        }
        av_channel_layout_uninit(&outLayout);
        return swr_init(swr.get()) >= 0;
    }

    // Decodes one more frame into `frame`; false at the end.
    bool decodeOne() {
        for (;;) {
            int rc = avcodec_receive_frame(decoder.get(), frame.get());
            if (rc == 0) {
                errorsInARow = 0;
                return true;
            }
            if (rc == AVERROR_EOF) return false;
            if (rc != AVERROR(EAGAIN)) {
                if (++errorsInARow > 64) {
                    failed = true;
                    return false;
                }
                continue;
            }
            if (eofSent) return false;
            rc = av_read_frame(input->format, packet.get());
            if (rc < 0) {
                if (input->cancelled->load()) return false;
                avcodec_send_packet(decoder.get(), nullptr);
                eofSent = true;
                continue;
            }
            if (packet->stream_index == stream->index) avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
        }
    }

    // Appends converted samples of `in` (null: flush) to out; trims to the range.
    void convert(const AVFrame* in, AudioBuffer& out) {
        if (!in) {
            // Drain what the resampler still holds.
            for (int round = 0; round < 64; ++round) {
                std::int64_t before = produced;
                convertBlock(nullptr, out, 4096);
                if (produced == before) break;
            }
            return;
        }
        convertBlock(in, out, swr_get_out_samples(swr.get(), in->nb_samples));
    }

    // Counts `n` more output frames and appends those inside the range to
    // `out`: from `data` (n frames), or silence when it is null.
    void append(AudioBuffer& out, std::int64_t n, const std::uint8_t* data) {
        std::int64_t first = produced, last = produced + n;
        produced = last;
        std::int64_t from = std::max(first, startFrame), to = std::min(last, endFrame);
        if (to <= from) return;
        std::size_t frameBytes = static_cast<std::size_t>(settings.channels) * bytesPerSample;
        if (out.frames == 0) out.pts = origin + static_cast<double>(from) / settings.sampleRate;
        if (data)
            out.data.insert(out.data.end(), data + (from - first) * frameBytes, data + (to - first) * frameBytes);
        else
            out.data.insert(out.data.end(), static_cast<std::size_t>(to - from) * frameBytes, std::uint8_t{0});
        out.frames += static_cast<int>(to - from);
    }

    // Appends up to `most` frames of the silence owed, trimmed to the range.
    void silence(AudioBuffer& out, std::int64_t most) {
        const std::int64_t n = std::min(owedSilence, most);
        owedSilence -= n;
        append(out, n, nullptr);
    }

    // The samples missing before decoded frame `f`, by its timestamp against
    // the samples produced and those the resampler still holds: none for the
    // jitter of timestamps rounded by the container, nor for frames that
    // overlap (those play on where the last one ended).
    std::int64_t missingBefore(const AVFrame* f) const {
        const int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        if (pts == AV_NOPTS_VALUE || f->sample_rate <= 0) return 0;
        const double rate = settings.sampleRate;
        const double at = (timeOf(pts) - origin) * rate;
        const double next = static_cast<double>(produced) + static_cast<double>(swr_get_delay(swr.get(), settings.sampleRate));
        const double length = f->nb_samples * rate / f->sample_rate;
        const double gap = at - next;
        if (!(gap > std::max(kLeastGap * rate, 0.5 * length))) return 0;
        return static_cast<std::int64_t>(std::llround(std::min(gap, kLongestGap * rate)));
    }
    // Shorter breaks are the container's rounding; longer ones are held to this.
    static constexpr double kLeastGap = 0.01, kLongestGap = 6 * 3600.0;

    // Output samples fall on the output rate's grid from the first decoded
    // sample, which a seek leaves on the input's grid: between two output
    // samples of the range's start, so a clip of a 44.1 kHz file that starts
    // inside it came out up to half a sample early or late (a click where a
    // clip cut in two meets itself). Silence of a few input samples before
    // the first one moves the grid to within 1/300 of a sample of the start;
    // it lies in what is dropped before the range.
    void alignToStart() {
        const int in = inRate, out = settings.sampleRate;
        if (in <= 0 || out <= 0 || in == out || !swr) return;
        const double at = (range.start - origin) * out;  // output samples from the first one to the start
        if (at < 0) return;
        int best = 0;
        double bestOff = 1;
        constexpr int kMost = 512;  // input samples of silence at most (about 10 ms)
        for (int m = 0; m <= kMost; ++m) {
            const double x = at + static_cast<double>(m) * out / in;
            const double off = std::fabs(x - std::round(x));
            if (off < bestOff - 1e-9) best = m, bestOff = off;
            if (off < 1e-6) break;
        }
        if (best == 0 || swr_inject_silence(swr.get(), best) < 0) return;
        origin -= static_cast<double>(best) / in;
    }

    // A timestamp of the stream as a time of the file.
    double timeOf(int64_t pts) const { return seconds(pts, stream->time_base) - file->origin(); }

    void convertBlock(const AVFrame* in, AudioBuffer& out, int capacity) {
        int inSamples = in ? in->nb_samples : 0;
        if (capacity <= 0) return;
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(capacity) * settings.channels * bytesPerSample);
        uint8_t* planes[1] = {buf.data()};
        int n = swr_convert(swr.get(), planes, capacity, in ? const_cast<const uint8_t**>(in->extended_data) : nullptr, inSamples);
        if (n <= 0) return;
        append(out, n, buf.data());
    }
};

std::shared_ptr<AudioReader> AudioReader::open(const std::shared_ptr<const MediaFile>& file, int trackIndex, TimeRange range,
                                               const AudioOutputSettings& settings, std::string* error) {
    if (!file) return nullptr;
    const TrackInfo* info = file->track(trackIndex);
    if (!info || info->type != MediaType::audio) {
        if (error) *error = "not a sound track";
        return nullptr;
    }
    std::shared_ptr<AudioReader> reader(new AudioReader);
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    impl->range = range;
    impl->settings = settings;
    if (impl->settings.sampleRate <= 0) impl->settings.sampleRate = info->sampleRate > 0 ? info->sampleRate : 48000;
    if (impl->settings.channels <= 0) impl->settings.channels = info->channels > 0 ? info->channels : 2;
    impl->outFormat = settings.format == SampleFormat::int16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLT;
    impl->bytesPerSample = settings.format == SampleFormat::int16 ? 2 : 4;
    impl->input = openInput(file->path(), error);
    if (!impl->input) return nullptr;
    impl->stream = prepareStream(*impl->input, *file, trackIndex, error);
    if (!impl->stream) return nullptr;
    impl->decoder = openDecoder(impl->stream->codecpar, impl->stream->time_base, 1, error);
    if (!impl->decoder) return nullptr;
    if (range.start > info->timeRange.start + 1e-6) {
        const AVCodecParameters* codec = impl->stream->codecpar;
        const double ownPreroll = codec->seek_preroll > 0 && codec->sample_rate > 0
                                      ? static_cast<double>(codec->seek_preroll) / codec->sample_rate
                                      : 0.0;
        const double from = std::max(info->timeRange.start, range.start - std::max(kSeekPreroll, ownPreroll));
        seekTo(*impl->input, impl->stream, from + file->origin());
    }
    reader->rate_ = impl->settings.sampleRate;
    reader->channels_ = impl->settings.channels;
    reader->impl_ = std::move(impl);
    return reader;
}

AudioReader::~AudioReader() = default;

const std::vector<double>& AudioReader::stereoMix() const {
    static const std::vector<double> none;
    if (!impl_ || impl_->inLayout.nb_channels != impl_->settings.channels) return none;
    return impl_->stereoMix;
}

void AudioReader::cancel() {
    if (impl_) impl_->input->cancelled->store(true);
    ReaderStatus expected = ReaderStatus::reading;
    status_.compare_exchange_strong(expected, ReaderStatus::cancelled);
}

bool AudioReader::next(AudioBuffer& out) {
    out = AudioBuffer{};
    out.channels = impl_->settings.channels;
    out.sampleRate = impl_->settings.sampleRate;
    out.format = impl_->settings.format;
    auto& s = *impl_;
    while (status_.load() == ReaderStatus::reading && out.frames == 0) {
        // A second of the silence owed at a time, then the frame after it.
        if (s.owedSilence > 0) {
            s.silence(out, s.settings.sampleRate);
            if (s.produced >= s.endFrame) s.done = true;
            continue;
        }
        if (s.frameHeld) {
            s.frameHeld = false;
            s.convert(s.frame.get(), out);
            av_frame_unref(s.frame.get());
            if (s.produced >= s.endFrame) s.done = true;
            continue;
        }
        if (s.done) {
            status_.store(s.failed ? ReaderStatus::failed : ReaderStatus::completed);
            break;
        }
        if (!s.decodeOne()) {
            if (s.input->cancelled->load()) {
                status_.store(ReaderStatus::cancelled);
                break;
            }
            if (s.swr && !s.flushed) s.convert(nullptr, out);
            s.flushed = true;
            s.done = true;
            continue;
        }
        const AVFrame* f = s.frame.get();
        if (!s.setUpResampler(f)) {
            s.failed = true;
            s.done = true;
            continue;
        }
        if (s.haveOrigin) {
            // Samples are placed by count from the first one's time, and by the
            // timestamps where those jump ahead: sound after a lost stretch stays
            // with its picture.
            if (const std::int64_t missing = s.missingBefore(f); missing > 0) {
                s.owedSilence = missing;
                s.frameHeld = true;
                continue;
            }
        } else {
            // Output frames are counted from the first decoded sample's time,
            // or from the range's start when the sound begins later (a track
            // that starts after the file's picture, or a seek that landed
            // late): silence until its first sample keeps it in its place.
            int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
            const double first = pts != AV_NOPTS_VALUE ? s.timeOf(pts) : 0;
            const bool late = std::isfinite(s.range.start) && first - s.range.start > Impl::kLeastGap;
            s.origin = late ? s.range.start : first;
            s.haveOrigin = true;
            double rate = s.settings.sampleRate;
            if (!late && std::isfinite(s.range.start)) s.alignToStart();
            s.startFrame = static_cast<std::int64_t>(std::llround((s.range.start - s.origin) * rate));
            s.endFrame = std::isfinite(s.range.end()) ? static_cast<std::int64_t>(std::llround((s.range.end() - s.origin) * rate))
                                                      : INT64_MAX;
            if (late) {
                s.owedSilence = static_cast<std::int64_t>(std::llround(std::min(first - s.range.start, Impl::kLongestGap) * rate));
                s.frameHeld = true;
                continue;
            }
        }
        s.convert(f, out);
        av_frame_unref(s.frame.get());
        if (s.produced >= s.endFrame) s.done = true;
    }
    if (s.input->cancelled->load() && status_.load() == ReaderStatus::reading) status_.store(ReaderStatus::cancelled);
    return out.frames > 0 && status_.load() != ReaderStatus::cancelled;
}

}  // namespace qf::av
