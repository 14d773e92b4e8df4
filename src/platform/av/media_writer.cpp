/*
 * Turns finished pictures and interleaved stereo sound into encoded packets and muxes both into
 * one movie or sound file. A picture is converted into a pooled buffer in the encoder's pixel
 * format, stamped with the next frame number and sent; sound is gathered into encoder-sized chunks
 * first. Both roads end in the same send and drain pair, where the muxer lock lets a picture
 * thread and a sound thread work at once. Opening sets up the encoders, then the file, then the
 * header; finishing flushes the encoders before the trailer, and no append may follow it.
 */
#include "platform/av/media_writer.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/av/av_internal.h"
#include "platform/av/yuv_conversion.h"
#include "platform/core/stage_threads.h"
#include "platform/core/worker_pool.h"

namespace qf::av {

namespace {

// Returns false so that a caller can report and leave in one statement. A null `error` drops the
// text but not the failure.
bool failWith(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// The encoder context, the scaler's output and the plane layout in `convert` all take their format
// from here, so they agree. ProRes is tested first because its pictures are 10-bit 4:2:2 with or
// without HDR.
AVPixelFormat encoderFormat(const VideoEncoding& v) {
    if (v.codec == VideoEncoding::Codec::proRes) return AV_PIX_FMT_YUV422P10LE;
    if (v.hdr) return AV_PIX_FMT_YUV420P10LE;
    return AV_PIX_FMT_YUV420P;
}

// HDR asked of H.264 goes to the HEVC encoder, matching the 10-bit format `encoderFormat` picks
// for it. ProRes is tested first and so keeps its own encoder when `hdr` is set.
const char* encoderName(const VideoEncoding& v) {
    if (v.codec == VideoEncoding::Codec::proRes) return "prores_ks";
    if (v.codec == VideoEncoding::Codec::hevc || v.hdr) return "libx265";
    return "libx264";
}

// 0…1 floats as 16-bit values, for the converter's 16-bit RGBA input.
void widen(const image::Frame& in, std::vector<std::uint16_t>& out) {
    const int w = in.width(), h = in.height();
    out.resize(static_cast<std::size_t>(w) * h * 4);
    // The output is sized before the rows are shared out, and each row writes its own stretch of
    // it, so the workers need no lock.
    WorkerPool::shared().parallelFor(h, 16, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const float* s = in.rowAs<float>(y);
            std::uint16_t* d = out.data() + static_cast<std::size_t>(y) * w * 4;
            // Clamping comes before scaling because a value beyond 0…1 would not fit 16 bits and
            // would wrap: 1.2 becomes 65535, not a dark value. 0.5 gives 32767.5, which rounds to
            // 32768.
            for (int x = 0; x < 4 * w; ++x)
                d[x] = static_cast<std::uint16_t>(std::lround(std::clamp(s[x], 0.0f, 1.0f) * 65535.0f));
        }
    });
}

}  // namespace

// The encoding settings, the pattern frame and the picture pool are set while opening and stay put
// afterwards, which lets conversions on several threads read them without a lock. What changes
// later is either under one of the two mutexes, atomic, or touched by the one thread that feeds
// its stream.
struct MediaWriter::Impl {
    AVFormatContext* format = nullptr;
    bool headerWritten = false;
    std::mutex muxLock;  // the two streams share one muxer

    struct Stream {
        CodecContextPtr codec;
        AVStream* stream = nullptr;
        FramePtrAV frame;
        PacketPtr packet{av_packet_alloc()};
        // Counted in the encoder's time base: pictures for video, sample frames for sound.
        std::int64_t nextPts = 0;
        std::int64_t encodedBytes = 0;  // counted by the thread that feeds this stream
        std::atomic<std::int64_t> packets{0};  // written to the file; read from any thread
        std::optional<std::int64_t> lastDts;    // of the last picture written, in the encoder's time base
    };
    // Made in place: a stream's packet count is read from other threads.
    std::optional<Stream> video, audio;
    std::optional<VideoEncoding> videoEncoding;
    std::optional<AudioEncoding> audioEncoding;

    // Converters not in use, each with the input format it was made for;
    // conversions running at once take one each.
    std::mutex scalerLock;
    // A scaler keeps working state while it runs, so two conversions can't share one. The list
    // grows to at most the number of scalers that were in use at the same time.
    std::vector<std::pair<AVPixelFormat, SwsContext*>> idleScalers;
    std::vector<float> pendingSound;  // interleaved, waiting for a whole encoder frame
    // Memory of converted pictures, used again once the encoder has taken
    // them: pictures waiting for the encoder come and go all through an
    // export, and fresh memory for each costs a page fault per page.
    AVBufferPool* pictures = nullptr;
    std::size_t pictureBytes = 0;
    static constexpr int kPictureAlign = 64;

    ~Impl() {
        // Buffers still held elsewhere keep the pool until they come back.
        if (pictures) av_buffer_pool_uninit(&pictures);
        // The codecs go before the container. The stream pointers beside them belong to the
        // container and are freed with it, so they are not released here.
        for (auto& [input, scaler] : idleScalers) sws_freeContext(scaler);
        video.reset();
        audio.reset();
        if (format) {
            // After a successful `finish` the I/O context is already closed and null. It is still
            // open here when writing failed or was given up, and then the file is closed without a
            // trailer.
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Picture size and output format are fixed for the writer, so the input format is enough to
    // tell scalers apart. The lock covers the search alone: making a new scaler is slow, and other
    // conversions need not wait for it. The caller owns the result until `giveBack`.
    SwsContext* takeScaler(AVPixelFormat input) {
        {
            std::lock_guard hold(scalerLock);
            for (auto it = idleScalers.begin(); it != idleScalers.end(); ++it) {
                if (it->first != input) continue;
                SwsContext* scaler = it->second;
                idleScalers.erase(it);
                return scaler;
            }
        }
        const VideoEncoding& v = *videoEncoding;
        SwsContext* scaler = sws_getContext(v.width, v.height, input, v.width, v.height, encoderFormat(v),
                                            SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
        if (!scaler) return nullptr;
        // The matrix has to match the `colorspace` tag set in `setUpVideo`, BT.2020 for HDR and
        // BT.709 otherwise, or players would decode the colours with different coefficients from
        // those used here.
        const int* matrix = sws_getCoefficients(v.hdr ? SWS_CS_BT2020 : SWS_CS_ITU709);
        // Full-range RGB in, video-range YCbCr out.
        sws_setColorspaceDetails(scaler, matrix, 1, matrix, 0, 0, 1 << 16, 1 << 16);
        return scaler;
    }
    void giveBack(AVPixelFormat input, SwsContext* scaler) {
        std::lock_guard hold(scalerLock);
        idleScalers.emplace_back(input, scaler);
    }

    // The HEVC encoder gives a picture coded on its own a decoding time of
    // no meaning, far before its presentation (trillions of frames), and the
    // muxer refuses the file for it. A decoding time that is missing, after
    // the presentation, or further before it than any encoder holds pictures
    // back is replaced: the picture is decoded after the one before it, and
    // no later than it is shown. (The encoder's time base is a frame.)
    static constexpr std::int64_t kFurthestReordered = 1000;
    static void mendDecodingTime(Stream& s) {
        AVPacket* p = s.packet.get();
        if (p->pts == AV_NOPTS_VALUE) return;
        // With a last decoding time of 3, a picture shown at 5 with a senseless decoding time gets
        // min(4, 5) = 4. The first picture has no predecessor and takes its own presentation time.
        if (p->dts == AV_NOPTS_VALUE || p->dts > p->pts || p->dts < p->pts - kFurthestReordered)
            p->dts = s.lastDts ? std::min(*s.lastDts + 1, p->pts) : p->pts;
        s.lastDts = p->dts;
    }

    // Takes every packet the encoder has ready and hands it to the muxer.
    bool drain(Stream& s, std::string* error) {
        for (;;) {
            // "Again" means the encoder wants more input and "end of file" that it has been
            // flushed; both are the normal way out of this loop.
            const int rc = avcodec_receive_packet(s.codec.get(), s.packet.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return failWith(error, "the encoder failed: " + errorText(rc));
            if (&s == &*video) mendDecodingTime(s);
            // The muxer may replace the stream's time base while writing the header, so packet
            // times are converted from the encoder's units here. With 1/30 in the encoder and
            // 1/15360 in the stream, picture 2 becomes 1024.
            av_packet_rescale_ts(s.packet.get(), s.codec->time_base, s.stream->time_base);
            s.packet->stream_index = s.stream->index;
            // The size must be read before the write: av_interleaved_write_frame takes over the
            // packet's data and leaves the packet blank, ready for the next round.
            s.encodedBytes += s.packet->size;
            std::lock_guard hold(muxLock);
            const int wrote = av_interleaved_write_frame(format, s.packet.get());
            if (wrote < 0) return failWith(error, "the file couldn't be written: " + errorText(wrote));
            s.packets.fetch_add(1, std::memory_order_relaxed);
        }
    }

    // A null frame tells the encoder that no more input comes, and the drain then collects what it
    // still held. Draining after each frame is also what keeps room for the next one, since an
    // encoder that is full answers with an error that counts as a failure here.
    bool send(Stream& s, AVFrame* frame, std::string* error) {
        const int rc = avcodec_send_frame(s.codec.get(), frame);
        if (rc < 0 && rc != AVERROR_EOF) return failWith(error, "the encoder failed: " + errorText(rc));
        return drain(s, error);
    }

    bool setUpVideo(const VideoEncoding& v, bool globalHeader, std::string* error, bool* refused) {
        const AVCodec* codec = avcodec_find_encoder_by_name(encoderName(v));
        if (!codec) return failWith(error, std::string("no encoder ") + encoderName(v));
        Stream& s = video.emplace();
        s.codec.reset(avcodec_alloc_context3(codec));
        AVCodecContext* c = s.codec.get();
        c->width = v.width;
        c->height = v.height;
        // One tick is one frame, so presentation times are plain frame numbers. At 1001/24000,
        // picture 3 has time 3 and is shown at 3003/24000 s, with no rounding. The frame rate is
        // the same fraction turned over.
        c->time_base = AVRational{static_cast<int>(v.frameNumerator), static_cast<int>(v.frameDenominator)};
        c->framerate = AVRational{static_cast<int>(v.frameDenominator), static_cast<int>(v.frameNumerator)};
        c->pix_fmt = encoderFormat(v);
        c->sample_aspect_ratio = AVRational{1, 1};
        c->color_range = AVCOL_RANGE_MPEG;
        c->color_primaries = v.hdr ? AVCOL_PRI_BT2020 : AVCOL_PRI_BT709;
        c->color_trc = v.hdr ? AVCOL_TRC_ARIB_STD_B67 : AVCOL_TRC_BT709;
        c->colorspace = v.hdr ? AVCOL_SPC_BT2020_NCL : AVCOL_SPC_BT709;
        if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (v.codec == VideoEncoding::Codec::proRes) {
            av_opt_set_int(c->priv_data, "profile", 3, 0);  // 422 HQ
            av_opt_set(c->priv_data, "vendor", "apl0", 0);
            // The ProRes encoder works on one thread unless told otherwise,
            // and it is by far the slowest stage of a ProRes export; each
            // frame's slices are coded side by side on the allowed cores.
            // (The H.264 and HEVC encoders thread themselves.)
            c->thread_count = v.threads > 0 ? v.threads : stageThreads().encoder;
            c->thread_type = FF_THREAD_SLICE;
        } else {
            // A rate factor wins over the bit rate; the two are not combined.
            if (v.rateFactor)
                av_opt_set_double(c->priv_data, "crf", *v.rateFactor, 0);
            else
                c->bit_rate = v.bitRate;
            c->gop_size = v.keyFrameInterval;
            if (v.threads > 0) c->thread_count = v.threads;
            // Asked of the encoder actually chosen, not of `v.codec`, because an HDR request for
            // H.264 arrives here with libx265.
            if (std::string(codec->name) == "libx264") {
                av_opt_set(c->priv_data, "profile", "high", 0);
            } else {
                if (v.hdr) av_opt_set(c->priv_data, "profile", "main10", 0);
                // libx265 runs its own thread pools whatever the context's thread count says, so a
                // single thread has to be asked for in its own options.
                av_opt_set(c->priv_data, "x265-params",
                           v.threads == 1 ? "log-level=error:pools=none:frame-threads=1" : "log-level=error", 0);
                // Players on other systems look for this tag to play HEVC in MP4.
                c->codec_tag = MKTAG('h', 'v', 'c', '1');
            }
        }
        const int rc = avcodec_open2(c, codec, nullptr);
        // `refused` is written at this one place and only to true, so the caller has to clear it
        // beforehand. A missing encoder or lack of memory leaves it untouched.
        if (rc < 0) {
            if (refused) *refused = true;
            return failWith(error, "the picture encoder refused the settings: " + errorText(rc));
        }
        s.stream = avformat_new_stream(format, nullptr);
        if (!s.stream) return failWith(error, "cannot add a picture stream");
        // Copied after the encoder is open, because opening it fills in the global headers that
        // the container stores.
        avcodec_parameters_from_context(s.stream->codecpar, c);
        s.stream->time_base = c->time_base;
        s.stream->avg_frame_rate = c->framerate;
        s.frame.reset(av_frame_alloc());
        s.frame->format = c->pix_fmt;
        s.frame->width = c->width;
        s.frame->height = c->height;
        // Every picture carries the tags too: some encoders (ProRes) write
        // them from the frame, not from the stream. This frame is the pattern
        // each converted picture copies.
        s.frame->color_range = c->color_range;
        s.frame->color_primaries = c->color_primaries;
        s.frame->color_trc = c->color_trc;
        s.frame->colorspace = c->colorspace;
        // The size and the plane layout in `convert` must use the same alignment, or the planes
        // would run past the buffer. For 1920×1080 in 8-bit 4:2:0 the rows are already multiples
        // of 64, giving 1920 × 1080 × 3 / 2 = 3110400 bytes.
        const int bytes = av_image_get_buffer_size(c->pix_fmt, c->width, c->height, kPictureAlign);
        if (bytes <= 0) return failWith(error, "cannot make the pictures");
        pictureBytes = static_cast<std::size_t>(bytes);
        pictures = av_buffer_pool_init(pictureBytes, av_buffer_allocz);
        if (!pictures) return failWith(error, "out of memory");
        videoEncoding = v;
        return true;
    }

    bool setUpAudio(const AudioEncoding& a, bool globalHeader, std::string* error) {
        const AVCodec* codec = avcodec_find_encoder_by_name(a.codec == AudioEncoding::Codec::aac ? "aac" : "pcm_s24le");
        if (!codec) return failWith(error, "no sound encoder");
        Stream& s = audio.emplace();
        s.codec.reset(avcodec_alloc_context3(codec));
        AVCodecContext* c = s.codec.get();
        c->sample_rate = AudioEncoding::kSampleRate;
        av_channel_layout_default(&c->ch_layout, AudioEncoding::kChannels);
        // AAC takes floats with one plane per channel, while the 24-bit PCM encoder takes
        // interleaved 32-bit integers. `encodeSound` tells the two apart by this format.
        c->sample_fmt = a.codec == AudioEncoding::Codec::aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S32;
        c->time_base = AVRational{1, AudioEncoding::kSampleRate};
        if (a.codec == AudioEncoding::Codec::aac) c->bit_rate = a.bitRate;
        if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int rc = avcodec_open2(c, codec, nullptr);
        if (rc < 0) return failWith(error, "the sound encoder refused the settings: " + errorText(rc));
        s.stream = avformat_new_stream(format, nullptr);
        if (!s.stream) return failWith(error, "cannot add a sound stream");
        avcodec_parameters_from_context(s.stream->codecpar, c);
        s.stream->time_base = c->time_base;
        s.frame.reset(av_frame_alloc());
        audioEncoding = a;
        return true;
    }

    // Encodes `frames` interleaved frames from `samples` as one encoder frame.
    bool encodeSound(const float* samples, int frames, std::string* error) {
        Stream& s = *audio;
        AVFrame* f = s.frame.get();
        // The encoder may still hold the last frame's samples, so that buffer is let go and a new
        // one taken instead of being overwritten. Unreferencing also resets the frame's fields,
        // which is why format, rate and layout are set again each time.
        av_frame_unref(f);
        f->format = s.codec->sample_fmt;
        f->sample_rate = AudioEncoding::kSampleRate;
        av_channel_layout_copy(&f->ch_layout, &s.codec->ch_layout);
        f->nb_samples = frames;
        if (av_frame_get_buffer(f, 0) < 0) return failWith(error, "out of memory");
        if (s.codec->sample_fmt == AV_SAMPLE_FMT_FLTP) {
            auto* left = reinterpret_cast<float*>(f->data[0]);
            auto* right = reinterpret_cast<float*>(f->data[1]);
            for (int i = 0; i < frames; ++i) {
                left[i] = samples[2 * i];
                right[i] = samples[2 * i + 1];
            }
        } else {
            // 24-bit PCM travels in the top bits of 32-bit samples.
            auto* out = reinterpret_cast<std::int32_t*>(f->data[0]);
            constexpr double kScale = 8388608.0;  // 2^23
            for (int i = 0; i < 2 * frames; ++i) {
                // The top is one step below 2^23 because 2^23 × 256 would overflow 32 bits. 1.0
                // becomes 8388607 and then 2147483392; 0.5 becomes 4194304 and then 1073741824.
                const double v = std::clamp(static_cast<double>(samples[i]) * kScale, -kScale, kScale - 1);
                out[i] = static_cast<std::int32_t>(std::lround(v)) * 256;
            }
        }
        f->pts = s.nextPts;
        s.nextPts += frames;
        return send(s, f, error);
    }
};

MediaWriter::MediaWriter() : impl_(std::make_unique<Impl>()) {}
MediaWriter::~MediaWriter() = default;

std::unique_ptr<MediaWriter> MediaWriter::open(const std::string& path, Container container,
                                               const std::optional<VideoEncoding>& video,
                                               const std::optional<AudioEncoding>& audio, bool fastStart,
                                               std::string* error, bool* encoderRefused) {
    // The writer owns everything from the start, so each early return below releases what was set
    // up so far.
    std::unique_ptr<MediaWriter> writer(new MediaWriter);
    Impl& m = *writer->impl_;
    const char* formatName = container == Container::wav ? "wav" : container == Container::mov ? "mov" : "mp4";
    if (avformat_alloc_output_context2(&m.format, nullptr, formatName, path.c_str()) < 0 || !m.format) {
        failWith(error, "cannot make the container");
        return nullptr;
    }
    const bool globalHeader = (m.format->oformat->flags & AVFMT_GLOBALHEADER) != 0;
    // The encoders are set up before the file is opened, so refused settings leave a file already
    // at `path` as it was. Pictures are ignored for WAVE, and a WAVE request without sound ends as
    // "nothing to write".
    if (video && container != Container::wav && !m.setUpVideo(*video, globalHeader, error, encoderRefused)) return nullptr;
    if (audio && !m.setUpAudio(*audio, globalHeader, error)) return nullptr;
    if (!m.video && !m.audio) {
        failWith(error, "nothing to write");
        return nullptr;
    }
    // Only the named file is written: no other protocol than "file".
    AVDictionary* ioOptions = nullptr;
    av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
    int rc = avio_open2(&m.format->pb, path.c_str(), AVIO_FLAG_WRITE, nullptr, &ioOptions);
    av_dict_free(&ioOptions);
    if (rc < 0) {
        failWith(error, "the file couldn't be created: " + errorText(rc));
        return nullptr;
    }
    AVDictionary* options = nullptr;
    // These flags belong to the MP4 and QuickTime muxer. Fast start moves the index to the front
    // in a second pass over the file, which happens when `finish` writes the trailer.
    if (container != Container::wav) av_dict_set(&options, "movflags", fastStart ? "+faststart+write_colr" : "+write_colr", 0);
    rc = avformat_write_header(m.format, &options);
    av_dict_free(&options);
    if (rc < 0) {
        failWith(error, "the file couldn't be written: " + errorText(rc));
        return nullptr;
    }
    m.headerWritten = true;
    return writer;
}

bool MediaWriter::appendVideo(const image::Frame& frame, std::string* error) {
    const EncoderPicture picture = convert(frame, error);
    // A failed conversion stops here, before a frame number is used up, so the next good picture
    // follows without a gap.
    return picture.frame && appendConverted(picture, error);
}

// Works on several threads at once because it changes no stream state: the pool does its own
// locking, each call holds its own scaler, and the frame number is left to `appendConverted`.
EncoderPicture MediaWriter::convert(const image::Frame& frame, std::string* error) const {
    Impl& m = *impl_;
    auto none = [error](const char* why) {
        failWith(error, why);
        return EncoderPicture{};
    };
    if (!m.video) return none("no picture stream");
    const VideoEncoding& v = *m.videoEncoding;
    if (frame.width() != v.width || frame.height() != v.height) return none("a frame of the wrong size");
    const bool wideInput = frame.format() == image::PixelFormat::rgbaF32;
    if (!wideInput && frame.format() != image::PixelFormat::bgra8)
        return none("a frame of an unknown format");
    const AVPixelFormat input = wideInput ? AV_PIX_FMT_RGBA64LE : AV_PIX_FMT_BGRA;

    std::shared_ptr<AVFrame> out(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    const AVFrame& pattern = *m.video->frame;
    if (!out) return none("out of memory");
    out->format = pattern.format;
    out->width = pattern.width;
    out->height = pattern.height;
    out->color_range = pattern.color_range;
    out->color_primaries = pattern.color_primaries;
    out->color_trc = pattern.color_trc;
    out->colorspace = pattern.colorspace;
    out->buf[0] = av_buffer_pool_get(m.pictures);
    if (!out->buf[0]) return none("out of memory");
    // Points the planes into the pooled buffer and allocates nothing; the frame's reference in
    // `buf[0]` keeps that memory alive and returns it to the pool when the last holder lets go.
    if (av_image_fill_arrays(out->data, out->linesize, out->buf[0]->data, encoderFormat(v), v.width, v.height,
                             Impl::kPictureAlign) < 0)
        return none("cannot convert the pictures");

    // 8-bit 4:2:0, the usual export, has a faster road to the same bytes.
    if (!wideInput && encoderFormat(v) == AV_PIX_FMT_YUV420P && bgraToYuv420Takes(v.width, v.height)) {
        convertBgraToYuv420(frame.row(0), static_cast<std::ptrdiff_t>(frame.stride()), v.width, v.height, out->data,
                            out->linesize);
        return EncoderPicture{std::move(out)};
    }
    SwsContext* scaler = m.takeScaler(input);
    if (!scaler) return none("cannot convert the pictures");
    const std::uint8_t* source[4] = {};
    int strides[4] = {};
    std::vector<std::uint16_t> wide;
    if (wideInput) {
        widen(frame, wide);
        source[0] = reinterpret_cast<const std::uint8_t*>(wide.data());
        // Four channels of two bytes with no padding between rows, as `widen` lays them out: 15360
        // bytes for a width of 1920.
        strides[0] = v.width * 8;
    } else {
        source[0] = frame.row(0);
        strides[0] = static_cast<int>(frame.stride());
    }
    sws_scale(scaler, source, strides, 0, v.height, out->data, out->linesize);
    m.giveBack(input, scaler);
    return EncoderPicture{std::move(out)};
}

std::size_t MediaWriter::pictureBytes() const { return impl_->video ? impl_->pictureBytes : 0; }

std::int64_t MediaWriter::encodedPictureBytes() const { return impl_->video ? impl_->video->encodedBytes : 0; }

std::int64_t MediaWriter::encodedPictures() const {
    // Relaxed order is enough because the count stands alone: no other data is read on the
    // strength of it.
    return impl_->video ? impl_->video->packets.load(std::memory_order_relaxed) : 0;
}

bool MediaWriter::appendConverted(const EncoderPicture& picture, std::string* error) {
    Impl& m = *impl_;
    if (!m.video) return failWith(error, "no picture stream");
    if (!picture.frame) return failWith(error, "no picture");
    Impl::Stream& s = *m.video;
    // Pictures are numbered in the order they are appended, not the order they were converted, so
    // the caller must append them in display order. The number is written into the shared frame
    // itself.
    picture.frame->pts = s.nextPts++;
    return m.send(s, picture.frame.get(), error);
}

bool MediaWriter::appendAudio(const float* samples, int frames, std::string* error) {
    Impl& m = *impl_;
    if (!m.audio) return failWith(error, "no sound stream");
    if (frames <= 0) return true;
    // AAC demands a fixed number of frames at a time, usually 1024. PCM reports 0 and gets 4800, a
    // tenth of a second.
    const int chunk = m.audio->codec->frame_size > 0 ? m.audio->codec->frame_size : 4800;
    m.pendingSound.insert(m.pendingSound.end(), samples, samples + 2 * static_cast<std::size_t>(frames));
    std::size_t used = 0;
    const std::size_t whole = static_cast<std::size_t>(chunk) * 2;
    // With chunks of 1024, an append of 3000 frames encodes two and leaves 952 waiting for the
    // next call. Sizes here count floats, two to a frame. The used part is erased once after the
    // loop, so the remainder moves just once.
    while (m.pendingSound.size() - used >= whole) {
        if (!m.encodeSound(m.pendingSound.data() + used, chunk, error)) return false;
        used += whole;
    }
    m.pendingSound.erase(m.pendingSound.begin(), m.pendingSound.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
}

bool MediaWriter::finish(std::string* error) {
    Impl& m = *impl_;
    if (m.audio) {
        if (!m.pendingSound.empty()) {
            // The remainder is shorter than a chunk, which an encoder with a fixed frame size
            // accepts only as its last frame. It therefore has to go out here, right before the
            // flush.
            const int rest = static_cast<int>(m.pendingSound.size() / 2);
            if (!m.encodeSound(m.pendingSound.data(), rest, error)) return false;
            m.pendingSound.clear();
        }
        if (!m.send(*m.audio, nullptr, error)) return false;
    }
    // Flushing brings out the pictures the encoder was holding back. Their packets must reach the
    // muxer before the trailer, which writes the index.
    if (m.video && !m.send(*m.video, nullptr, error)) return false;
    int rc = 0;
    {
        std::lock_guard hold(m.muxLock);
        rc = av_write_trailer(m.format);
    }
    if (rc < 0) return failWith(error, "the file couldn't be written: " + errorText(rc));
    // Writes are buffered, so a failure on disk can be recorded in the I/O context without showing
    // in the trailer's own result.
    if (m.format->pb && m.format->pb->error < 0)
        return failWith(error, "the file couldn't be written: " + errorText(m.format->pb->error));
    // Closing writes out what is still buffered, so it can fail too. It also nulls the pointer,
    // which keeps the destructor from closing the file again.
    rc = avio_closep(&m.format->pb);
    if (rc < 0) return failWith(error, "the file couldn't be written: " + errorText(rc));
    return true;
}

// The answer depends on how libx265 was built, so it is read from the encoder's own list of
// formats, which ends with AV_PIX_FMT_NONE. A missing encoder or list counts as no.
bool MediaWriter::hevcTakesTenBit() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx265");
    if (!codec || !codec->pix_fmts) return false;
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_YUV420P10LE) return true;
    return false;
}

}  // namespace qf::av
