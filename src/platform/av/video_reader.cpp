#include "platform/av/video_reader.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

#include "platform/av/av_internal.h"
#include "platform/av/hdr_to_sdr.h"
#include "platform/av/scaler_threads.h"
#include "platform/av/yuv_halving.h"
#include "platform/core/worker_pool.h"
#include "platform/image/operations.h"

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace qf::av {

VideoOutputSettings laidOver(VideoOutputSettings base, const VideoReadOverrides& over) {
    if (over.pixelFormat) base.pixelFormat = *over.pixelFormat;
    if (over.colorProperties) base.colorProperties = over.colorProperties;
    if (over.decoderThreads) base.decoderThreads = *over.decoderThreads;
    if (over.scalerThreads) base.scalerThreads = *over.scalerThreads;
    if (over.preview) base.preview = *over.preview;
    return base;
}

DecodeLowering decodeLowering(int codedWidth, int codedHeight, int outWidth, int outHeight, int maxLowres) {
    DecodeLowering lowering;
    if (codedWidth <= 0 || codedHeight <= 0 || outWidth <= 0 || outHeight <= 0) return lowering;
    if (outWidth >= codedWidth || outHeight >= codedHeight) return lowering;
    // FFmpeg's reduced sizes round up: a 1/2^n picture is ceil(size / 2^n).
    const auto reduced = [](int size, int n) { return (size + (1 << n) - 1) >> n; };
    for (int n = std::clamp(maxLowres, 0, 3); n > 0; --n) {
        if (reduced(codedWidth, n) >= outWidth && reduced(codedHeight, n) >= outHeight) {
            lowering.lowres = n;
            break;
        }
    }
    lowering.skipLoopFilter = 2 * outWidth <= codedWidth && 2 * outHeight <= codedHeight;
    lowering.fastScaler = lowering.skipLoopFilter;
    return lowering;
}

namespace {

// The width from which a picture counts as large for its conversion.
constexpr int kLargePicture = 1280;

// How many halvings (each averaging the four samples under one) take a large
// 4:2:0 picture toward an output at most half its size each way: as many as
// leave it at least the output's size each way, each splitting evenly with a
// picture the halving takes, so that what is left is a stretch by less than
// half each way. 0 when no count does.
int halvingsFor(int width, int height, int outW, int outH) {
    constexpr int kMost = 5;
    int n = 0;
    while (n < kMost) {
        const int k = n + 1;
        if (width % (1 << k) != 0 || height % (1 << k) != 0) break;
        if ((width >> k) < outW || (height >> k) < outH) break;
        if (!yuv420HalvingTakes(width >> n, height >> n)) break;
        n = k;
    }
    if (n == 0 || (width >> n) >= 2 * outW || (height >> n) >= 2 * outH) return 0;
    return n;
}

struct SwsDeleter {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};

// A Y'CbCr matrix as the scaler names it and as its red and blue weights.
struct MatrixCode {
    int sws = SWS_CS_ITU709;
    double kr = 0.2126, kb = 0.0722;
};

MatrixCode matrixCode(YCbCrMatrix m, int height) {
    static constexpr MatrixCode bt709{SWS_CS_ITU709, 0.2126, 0.0722};
    static constexpr MatrixCode bt601{SWS_CS_ITU601, 0.299, 0.114};
    static constexpr MatrixCode bt2020{SWS_CS_BT2020, 0.2627, 0.0593};
    switch (m) {
        case YCbCrMatrix::bt709: return bt709;
        case YCbCrMatrix::bt601: return bt601;
        case YCbCrMatrix::bt2020: return bt2020;
        default:
            // Untagged pictures: HD and larger are Rec. 709 by convention, smaller ones BT.601.
            return height >= 720 ? bt709 : bt601;
    }
}

YCbCrMatrix matrixOfFrame(const AVFrame* f, YCbCrMatrix trackMatrix) {
    switch (enumCode(f->colorspace)) {
        case AVCOL_SPC_BT709: return YCbCrMatrix::bt709;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M: return YCbCrMatrix::bt601;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL: return YCbCrMatrix::bt2020;
        default: return trackMatrix;
    }
}

bool fullRange(const AVFrame* f) {
    if (enumCode(f->color_range) == AVCOL_RANGE_JPEG) return true;
    switch (f->format) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P: return true;
        default: return false;
    }
}

bool isRGB(int format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return d && (d->flags & AV_PIX_FMT_FLAG_RGB);
}

// 16-bit code → half float of code / 65535.
const std::vector<std::uint16_t>& unitHalves() {
    static const std::vector<std::uint16_t> table = [] {
        std::vector<std::uint16_t> t(65536);
        for (int i = 0; i < 65536; ++i) t[i] = floatToHalf(static_cast<float>(i / 65535.0));
        return t;
    }();
    return table;
}

}  // namespace

struct VideoReader::Impl {
    std::shared_ptr<const MediaFile> file;
    std::unique_ptr<Input> input;
    AVStream* stream = nullptr;
    CodecContextPtr decoder;
    PacketPtr packet{av_packet_alloc()};
    TimeRange range;
    VideoOutputSettings settings;
    YCbCrMatrix trackMatrix = YCbCrMatrix::unspecified;
    // The height of the pictures as the file holds them, which decides the
    // matrix of an untagged picture even when it is decoded at a reduced size.
    int codedHeight = 0;
    // The track's natural and coded widths: with no output size given, a
    // picture with non-square pixels is widened to the natural width.
    int naturalWidth = 0, codedWidth = 0;
    TransferFunction trackTransfer = TransferFunction::unspecified;
    double frameStep = 1.0 / 30;

    bool eofSent = false;
    bool drained = false;
    bool started = false;
    bool reachedEnd = false;
    bool failed = false;
    FramePtrAV held;                  // latest frame at or before the start
    StreamTime heldTime;
    std::deque<std::pair<FramePtrAV, StreamTime>> ready;  // decoded frames to deliver, in order
    int64_t lastTicks = 0;
    bool anyTicks = false;
    int errorsInARow = 0;

    // Seeking: where the last seek aimed, how much earlier the next one aims
    // when the decoder's first frame comes after the start, and whether the
    // stream's own start has been reached (nothing earlier exists).
    bool seeked = false;
    double seekPoint = 0;
    double seekStep = 1.0;
    bool atStreamStart = true;
    bool triedByteStart = false;
    double streamStart = 0;
    // The file's origin in the stream's units: frame times are the file's.
    int64_t origin = 0;

    // Conversion state.
    std::unique_ptr<SwsContext, SwsDeleter> sws;
    int swsThreads = -1;
    struct Key {
        int srcW = 0, srcH = 0, srcFormat = -1, dstW = 0, dstH = 0, dstFormat = -1, matrix = -1;
        bool full = false;
        bool operator==(const Key&) const = default;
    } key;
    std::vector<std::uint16_t> wide;  // 16-bit RGBA intermediate
    DecodeLowering lowering;
    FramePtrAV scratch{av_frame_alloc()};
    FramePtrAV halfLuma;  // the halved luma of a strong shrink
    FramePtrAV halfView;  // that luma with the decoded chroma, as the scaler's input
    std::vector<std::vector<std::uint8_t>> between;  // the planes of a picture on its way through halvings
    image::Frame level;                              // the picture halved, before its stretch to the output

    // Positions the demuxer so that decoding yields the frame on screen at
    // `t`: the key frame at or before it, as far as the container's index
    // knows. fill() checks the first decoded frame and seeks earlier when
    // the container landed after it.
    void seekFor(double t) {
        seekPoint = t;
        atStreamStart = !(t > streamStart);
        seekTo(*input, stream, (atStreamStart ? streamStart : t) + file->origin());
        seeked = true;
        restartDecoding();
    }

    void restartDecoding() {
        avcodec_flush_buffers(decoder.get());
        av_packet_unref(packet.get());
        eofSent = false;
        drained = false;
        anyTicks = false;
        errorsInARow = 0;
    }

    // A seek landed after the start (or found nothing to decode): aim
    // earlier, twice as far each time, down to the stream's start. False
    // when there is nowhere earlier to go.
    bool seekEarlier() {
        if (!seeked) return false;
        if (atStreamStart) {
            // A transport stream has no index: its timestamp search may still
            // land late at its start. Read such a file from its first byte
            // once.
            const int flags = input->format->iformat->flags;
            if (triedByteStart || !(flags & AVFMT_TS_DISCONT) || (flags & AVFMT_NO_BYTE_SEEK)) return false;
            triedByteStart = true;
            if (av_seek_frame(input->format, -1, 0, AVSEEK_FLAG_BYTE) < 0) return false;
            restartDecoding();
            return true;
        }
        double earlier = seekPoint - seekStep;
        seekStep *= 2;
        seekFor(earlier);
        return true;
    }

    // The next decoded frame, or null at the end of the stream.
    FramePtrAV decodeOne() {
        for (;;) {
            FramePtrAV frame(av_frame_alloc());
            int rc = avcodec_receive_frame(decoder.get(), frame.get());
            if (rc == 0) {
                errorsInARow = 0;
                return frame;
            }
            if (rc == AVERROR_EOF) {
                drained = true;
                return nullptr;
            }
            if (rc != AVERROR(EAGAIN)) {
                // A damaged picture: skip it, but give up on a stream that
                // yields nothing but errors.
                if (++errorsInARow > 64) {
                    failed = true;
                    return nullptr;
                }
                continue;
            }
            errorsInARow = 0;
            if (eofSent) {
                drained = true;
                return nullptr;
            }
            rc = av_read_frame(input->format, packet.get());
            if (rc < 0) {
                if (input->cancelled->load()) return nullptr;
                // End of file (or a damaged tail): flush what the decoder holds.
                avcodec_send_packet(decoder.get(), nullptr);
                eofSent = true;
                continue;
            }
            if (packet->stream_index != stream->index) {
                av_packet_unref(packet.get());
                continue;
            }
            // Every packet is decoded: whether a picture is still on screen
            // at the start is known only from the next decoded picture's
            // time, never from a packet's duration.
            rc = avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
            // A damaged packet is skipped; decoding goes on with the next.
            (void)rc;
        }
    }

    // The frame's presentation time in the stream's units: its best-effort
    // timestamp, or one frame step after the previous frame when it has none.
    // None for a frame without a time that follows a seek before any frame
    // with one: nothing tells where it belongs, so it is not shown.
    std::optional<StreamTime> timeOf(const AVFrame* f) {
        int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        if (pts == AV_NOPTS_VALUE) {
            if (!anyTicks && seeked) return std::nullopt;
            const double step = frameStep * stream->time_base.den / stream->time_base.num;
            const int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
            pts = anyTicks ? lastTicks + std::max<int64_t>(1, std::llround(step)) : first;
        }
        lastTicks = pts;
        anyTicks = true;
        return StreamTime{pts - origin, stream->time_base.num, stream->time_base.den};
    }

    // Fills `ready` with at least `want` frames unless the range is done.
    void fill(std::size_t want = 1) {
        while (ready.size() < want && !reachedEnd) {
            FramePtrAV f = decodeOne();
            if (!f) {
                // Nothing decoded since the seek: the container landed too
                // late (past the last key frame it could reach).
                if (!started && !held && !failed && !input->cancelled->load() && seekEarlier()) continue;
                // The stream ended: the frame on screen at the start still counts.
                if (held) ready.emplace_back(std::move(held), heldTime);
                reachedEnd = true;
                return;
            }
            const std::optional<StreamTime> placed = timeOf(f.get());
            if (!placed) continue;
            const StreamTime t = *placed;
            const double secs = seconds(t.ticks, stream->time_base);
            f->opaque = nullptr;
            if (!started) {
                if (compareTime(t, secs, range.start) <= 0) {
                    held = std::move(f);
                    heldTime = t;
                    continue;
                }
                // The first frame after a seek starts after the start: the
                // frame on screen then lies before the seek's landing.
                if (!held && seekEarlier()) continue;
                started = true;
                if (held) ready.emplace_back(std::move(held), heldTime);
            }
            if (compareTime(t, secs, range.end()) >= 0) {
                reachedEnd = true;
                return;
            }
            ready.emplace_back(std::move(f), t);
        }
    }

    std::shared_ptr<VideoFrame> frameFor(int width, int height, const StreamTime& time, YCbCrMatrix matrix,
                                         TransferFunction transfer) {
        std::shared_ptr<VideoFrame> out = VideoFrame::allocate(width, height, settings.pixelFormat);
        out->time = time;
        out->pts = seconds(time.ticks, stream->time_base);
        out->color = {ColorPrimaries::unspecified, transfer, matrix};
        if (auto* t = file->track(stream->index)) out->color.primaries = t->color.primaries;
        return out;
    }

    // `src` (8-bit 4:2:0) shrunk by `halvings` halvings, each averaging the
    // four samples under one, to BGRA: its luma halved `halvings` times and
    // its chroma one time fewer, the last halving converting as it goes
    // (halveYuv420ToBgra). Delivered at that size when it is the output's,
    // else stretched from it to the output by bilinear sampling, a shrink by
    // less than half where every sample still counts: a mip level taken to
    // its drawn size, not a filter over the whole picture.
    FramePtr shrunkByHalvings(const AVFrame* src, int halvings, int outW, int outH, const StreamTime& time,
                              YCbCrMatrix matrix, TransferFunction transfer) {
        const int n = halvings;
        const int levelW = src->width >> n, levelH = src->height >> n;
        std::shared_ptr<VideoFrame> out = frameFor(outW, outH, time, matrix, transfer);
        const bool exact = levelW == outW && levelH == outH;
        if (!exact && (level.width() != levelW || level.height() != levelH))
            level = image::Frame::make(levelW, levelH, PixelFormat::bgra8);
        image::Frame& target = exact ? static_cast<image::Frame&>(*out) : level;
        // The planes on the way: luma halved k times and, a quarter of its
        // size, the chroma that goes with it (the decoded planes for k = 0),
        // for k up to n − 1, whose last halving converts.
        struct Plane {
            std::uint8_t* data;
            int stride, width, height;
        };
        std::vector<Plane> luma{{src->data[0], src->linesize[0], src->width, src->height}};
        std::vector<Plane> cb{{src->data[1], src->linesize[1], src->width / 2, src->height / 2}};
        std::vector<Plane> cr{{src->data[2], src->linesize[2], src->width / 2, src->height / 2}};
        between.resize(n);
        for (int k = 1; k < n; ++k) {
            const int w = src->width >> k, h = src->height >> k;
            const int wc = w / 2, hc = h / 2;
            const auto bytes = static_cast<std::size_t>(w) * h + 2 * static_cast<std::size_t>(wc) * hc;
            if (between[k].size() < bytes) between[k].resize(bytes);
            std::uint8_t* base = between[k].data();
            luma.push_back({base, w, w, h});
            cb.push_back({base + static_cast<std::size_t>(w) * h, wc, wc, hc});
            cr.push_back({base + static_cast<std::size_t>(w) * h + static_cast<std::size_t>(wc) * hc, wc, wc, hc});
        }
        const MatrixCode code = matrixCode(matrix, conventionHeight(src));
        YuvMatrix m;
        m.kr = code.kr;
        m.kb = code.kb;
        m.fullRange = fullRange(src);
        std::uint8_t* dst = target.row(0);
        const auto dstStride = static_cast<std::ptrdiff_t>(target.stride());
        const auto halve = [](const Plane& from, const Plane& to, int first, int end) {
            halveLuma(from.data, from.stride, from.width, from.height, to.data, to.stride, first, end);
        };
        // Bands of output rows side by side, each halving down only the rows
        // under its own.
        WorkerPool::shared().parallelFor(levelH, std::max(1, 32 >> (n - 1)), [&](int begin, int end) {
            for (int k = 1; k < n; ++k) {
                const int shift = n - 1 - k;
                halve(luma[k - 1], luma[k], begin << (shift + 1), end << (shift + 1));
                halve(cb[k - 1], cb[k], begin << shift, end << shift);
                halve(cr[k - 1], cr[k], begin << shift, end << shift);
            }
            const std::uint8_t* planes[3] = {luma[n - 1].data, cb[n - 1].data, cr[n - 1].data};
            const int strides[3] = {luma[n - 1].stride, cb[n - 1].stride, cr[n - 1].stride};
            halveYuv420ToBgra(planes, strides, luma[n - 1].width, luma[n - 1].height, m, dst, dstStride, begin, end);
        });
        if (!exact) image::stretchBilinear(level, *out);
        if (settings.colorProperties) out->color = *settings.colorProperties;
        return out;
    }

    // `src` (8-bit 4:2:0, even sizes) as 4:4:4 at half its size: its luma
    // halved into a buffer of the reader's own, its chroma planes shared.
    // Null when no buffer could be had.
    const AVFrame* lumaHalved(const AVFrame* src) {
        const int w = src->width / 2, h = src->height / 2;
        if (!halfLuma || halfLuma->width != w || halfLuma->height != h) {
            halfLuma.reset(av_frame_alloc());
            if (!halfLuma) return nullptr;
            halfLuma->format = AV_PIX_FMT_GRAY8;
            halfLuma->width = w;
            halfLuma->height = h;
            if (av_frame_get_buffer(halfLuma.get(), 64) < 0) {
                halfLuma.reset();
                return nullptr;
            }
        }
        if (!halfView) halfView.reset(av_frame_alloc());
        if (!halfView || av_frame_make_writable(halfLuma.get()) < 0) return nullptr;
        std::uint8_t* luma = halfLuma->data[0];
        const int stride = halfLuma->linesize[0];
        WorkerPool::shared().parallelFor(h, 32, [&](int begin, int end) {
            halveLuma(src->data[0], src->linesize[0], src->width, src->height, luma, stride, begin, end);
        });
        AVFrame* v = halfView.get();
        av_frame_unref(v);
        v->format = src->format == AV_PIX_FMT_YUVJ420P ? AV_PIX_FMT_YUVJ444P : AV_PIX_FMT_YUV444P;
        v->width = w;
        v->height = h;
        v->colorspace = src->colorspace;
        v->color_range = src->color_range;
        v->data[0] = luma;
        v->linesize[0] = stride;
        for (int i = 1; i < 3; ++i) {
            v->data[i] = src->data[i];
            v->linesize[i] = src->linesize[i];
        }
        // References to every buffer the planes lie in, so the scaler takes
        // the picture as it is instead of copying it.
        v->buf[0] = av_buffer_ref(halfLuma->buf[0]);
        for (int i = 0; i + 1 < AV_NUM_DATA_POINTERS && src->buf[i]; ++i) v->buf[i + 1] = av_buffer_ref(src->buf[i]);
        return v;
    }

    int conventionHeight(const AVFrame* src) const { return codedHeight > 0 ? codedHeight : src->height; }

    int naturalWidthOf(const AVFrame* src) const {
        if (naturalWidth <= 0 || codedWidth <= 0 || naturalWidth == codedWidth) return src->width;
        if (src->width == codedWidth) return naturalWidth;
        return std::max(1, static_cast<int>(std::lround(static_cast<double>(src->width) * naturalWidth / codedWidth)));
    }

    FramePtr convert(const AVFrame* src, const StreamTime& time) {
        const int outW = settings.width > 0 ? settings.width : naturalWidthOf(src);
        const int outH = settings.height > 0 ? settings.height : src->height;
        const PixelFormat outFormat = settings.pixelFormat;
        const TransferFunction transfer = trackTransfer;
        const bool hdrSource = transfer == TransferFunction::hlg || transfer == TransferFunction::pq;
        const bool toRec709 = hdrSource && settings.colorProperties &&
                              settings.colorProperties->transfer == TransferFunction::bt709;
        // PQ asked for as HLG (an HDR source read for HLG work) is re-encoded;
        // passing the PQ values on under an HLG label would misread them.
        const bool pqToHlg = transfer == TransferFunction::pq && settings.colorProperties &&
                             settings.colorProperties->transfer == TransferFunction::hlg;
        // 8-bit output converts straight; everything else goes through 16-bit RGBA.
        const bool direct = outFormat == PixelFormat::bgra8 && !toRec709 && !pqToHlg;
        const AVPixelFormat dstFormat = direct ? AV_PIX_FMT_BGRA : AV_PIX_FMT_RGBA64LE;
        const YCbCrMatrix matrix = matrixOfFrame(src, trackMatrix);

        // A large 8-bit 4:2:0 picture shrunk at least by half each way, to
        // BGRA and not for measuring, has its luma halved by the halving's
        // own averaging rather than by the scaler's filters at full size.
        const bool halvable = direct && !settings.exactRounding && src->width >= kLargePicture &&
                              (src->format == AV_PIX_FMT_YUV420P || src->format == AV_PIX_FMT_YUVJ420P) &&
                              2 * outW <= src->width && 2 * outH <= src->height &&
                              yuv420HalvingTakes(src->width, src->height);
        // It is halved as often as it stays at least the output's size (4K
        // drawn at 1920×1080 once, a picture-in-picture of it twice or more),
        // each halving averaging luma and the last leaving chroma as it is,
        // then stretched the rest of the way: not the scaler's filters over
        // every plane at full size, several times the work for a picture
        // that looks the same.
        if (halvable)
            if (const int n = halvingsFor(src->width, src->height, outW, outH))
                return shrunkByHalvings(src, n, outW, outH, time, matrix, transfer);
        // Otherwise (an odd size on the way, or squeezed one way twice as
        // much as the other), its luma is halved first and it
        // enters the scaler as 4:4:4 at half its size, its chroma planes as
        // they are: a quarter of the luma to filter. The scaler's settings
        // stay those of the picture as decoded.
        const AVFrame* in = halvable ? lumaHalved(src) : src;
        if (!in) return nullptr;

        Key k{in->width, in->height, in->format, outW, outH, dstFormat, static_cast<int>(matrix), fullRange(src)};
        if (!sws || !(k == key)) {
            sws.reset(sws_alloc_context());
            if (!sws) return nullptr;
            av_opt_set_int(sws.get(), "srcw", in->width, 0);
            av_opt_set_int(sws.get(), "srch", in->height, 0);
            av_opt_set_int(sws.get(), "src_format", in->format, 0);
            av_opt_set_int(sws.get(), "dstw", outW, 0);
            av_opt_set_int(sws.get(), "dsth", outH, 0);
            av_opt_set_int(sws.get(), "dst_format", dstFormat, 0);
            // Scaling goes through the generic path, where accurate rounding keeps
            // greys where they were; unscaled conversion keeps its fast path
            // unless the frames are to be measured.
            const bool scaling = outW != src->width || outH != src->height;
            const bool accurate = (scaling && !lowering.fastScaler) || settings.exactRounding;
            // A large picture shrunk to no wider than its chroma plane (a 4K
            // source at the 1920 preview) has no chroma to interpolate, and
            // the interpolating path, which costs three times the plain one,
            // only rounds a grey a level closer there: it is left out. Small
            // pictures keep it, and every grey exactly where it was.
            const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(src->format));
            const int chromaWidth = layout ? -((-src->width) >> layout->log2_chroma_w) : src->width;
            const bool fullChroma = accurate && (outW > chromaWidth || outW < kLargePicture || settings.exactRounding);
            av_opt_set_int(sws.get(), "sws_flags",
                           SWS_BILINEAR | (accurate ? SWS_ACCURATE_RND : 0) | (fullChroma ? SWS_FULL_CHR_H_INT : 0), 0);
            // Slice threads on every allowed core, except on a single one, where
            // FFmpeg 5.1's scaler leaks frames of contexts made with "auto";
            // or as many as the settings give.
            swsThreads = settings.scalerThreads > 0 ? settings.scalerThreads : av::scalerThreads();
            av_opt_set_int(sws.get(), "threads", swsThreads, 0);
            if (sws_init_context(sws.get(), nullptr, nullptr) < 0) {
                sws.reset();
                return nullptr;
            }
            if (!isRGB(src->format)) {
                const int* coefficients = sws_getCoefficients(matrixCode(matrix, conventionHeight(src)).sws);
                sws_setColorspaceDetails(sws.get(), coefficients, k.full ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                                         1 << 16, 1 << 16);
            }
            key = k;
        }
        std::shared_ptr<VideoFrame> out = frameFor(outW, outH, time, matrix, transfer);

        // Destination picture for the scaler: the pooled frame itself, or
        // the 16-bit intermediate.
        std::size_t wideStride = static_cast<std::size_t>(outW) * 4;
        uint8_t* dstData = out->row(0);
        int dstLinesize = static_cast<int>(out->stride());
        if (!direct) {
            wide.resize(wideStride * static_cast<std::size_t>(outH));
            dstData = reinterpret_cast<uint8_t*>(wide.data());
            dstLinesize = static_cast<int>(wideStride * 2);
        }
        AVFrame* dst = scratch.get();
        av_frame_unref(dst);
        dst->format = dstFormat;
        dst->width = outW;
        dst->height = outH;
        dst->data[0] = dstData;
        dst->linesize[0] = dstLinesize;
        dst->buf[0] = av_buffer_create(dstData, static_cast<size_t>(dstLinesize) * outH, [](void*, uint8_t*) {}, nullptr, 0);
        int rc = sws_scale_frame(sws.get(), dst, in);
        av_frame_unref(dst);
        if (in != src) av_frame_unref(halfView.get());
        if (rc < 0) return nullptr;

        if (toRec709) {
            hdrRowsToRec709(wide.data(), wideStride, transfer, *out);
            out->color = ColorTags::rec709();
        } else if (pqToHlg) {
            pqRowsToHlg(wide.data(), wideStride, *out);
            out->color = *settings.colorProperties;
        } else if (!direct) {
            const auto& halves = unitHalves();
            for (int y = 0; y < outH; ++y) {
                const std::uint16_t* s = wide.data() + wideStride * y;
                auto* d = reinterpret_cast<std::uint16_t*>(out->row(y));
                for (std::size_t i = 0; i < wideStride; ++i) d[i] = halves[s[i]];
            }
            if (settings.colorProperties) out->color = *settings.colorProperties;
        } else if (settings.colorProperties) {
            out->color = *settings.colorProperties;
        }
        return out;
    }
};

std::shared_ptr<VideoReader> VideoReader::open(const std::shared_ptr<const MediaFile>& file, int trackIndex, TimeRange range,
                                               const VideoOutputSettings& settings, std::string* error) {
    if (!file) return nullptr;
    const TrackInfo* info = file->track(trackIndex);
    if (!info || info->type != MediaType::video) {
        if (error) *error = "not a video track";
        return nullptr;
    }
    std::shared_ptr<VideoReader> reader(new VideoReader);
    reader->track_ = *info;
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    impl->range = range;
    impl->settings = settings;
    impl->trackMatrix = info->color.matrix;
    impl->codedHeight = info->height;
    impl->naturalWidth = info->width;
    impl->codedWidth = info->codedWidth;
    impl->trackTransfer = info->color.transfer;
    if (info->nominalFrameRate > 1) impl->frameStep = 1.0 / info->nominalFrameRate;
    impl->input = openInput(file->path(), error);
    if (!impl->input) return nullptr;
    impl->stream = prepareStream(*impl->input, *file, trackIndex, error);
    if (!impl->stream) return nullptr;
    if (settings.preview) {
        const AVCodecParameters* params = impl->stream->codecpar;
        const AVCodec* codec = avcodec_find_decoder(params->codec_id);
        const int outW = settings.width > 0 ? settings.width : params->width;
        const int outH = settings.height > 0 ? settings.height : params->height;
        impl->lowering = decodeLowering(params->width, params->height, outW, outH, codec ? codec->max_lowres : 0);
    }
    const DecodeLowering lowering = impl->lowering;
    impl->decoder = openDecoder(impl->stream->codecpar, impl->stream->time_base, std::max(settings.decoderThreads, 0), error,
                                [lowering](AVCodecContext* ctx) {
                                    ctx->lowres = lowering.lowres;
                                    if (lowering.skipLoopFilter) ctx->skip_loop_filter = AVDISCARD_ALL;
                                });
    if (!impl->decoder) return nullptr;
    impl->streamStart = info->timeRange.start;
    impl->origin = originTicks(*file, impl->stream);
    if (range.start > info->timeRange.start) impl->seekFor(range.start);
    reader->impl_ = std::move(impl);
    return reader;
}

VideoReader::~VideoReader() = default;

void VideoReader::cancel() {
    if (impl_) impl_->input->cancelled->store(true);
    ReaderStatus expected = ReaderStatus::reading;
    status_.compare_exchange_strong(expected, ReaderStatus::cancelled);
}

FramePtr VideoReader::next() { return next(-std::numeric_limits<double>::infinity()); }

FramePtr VideoReader::next(double passUntil) {
    if (status_.load() != ReaderStatus::reading) return nullptr;
    for (;;) {
        impl_->fill();
        // A frame that the next one replaces by `passUntil` is never seen:
        // it is dropped before its conversion.
        while (std::isfinite(passUntil) && !impl_->ready.empty()) {
            if (impl_->input->cancelled->load()) break;
            const StreamTime& t = impl_->ready.front().second;
            if (compareTime(t, seconds(t.ticks, impl_->stream->time_base), passUntil) > 0) break;
            impl_->fill(2);
            if (impl_->ready.size() < 2) break;
            const StreamTime& following = impl_->ready[1].second;
            if (compareTime(following, seconds(following.ticks, impl_->stream->time_base), passUntil) > 0) break;
            impl_->ready.pop_front();
        }
        if (impl_->input->cancelled->load()) {
            status_.store(ReaderStatus::cancelled);
            return nullptr;
        }
        if (impl_->ready.empty()) {
            ReaderStatus expected = ReaderStatus::reading;
            status_.compare_exchange_strong(expected, impl_->failed ? ReaderStatus::failed : ReaderStatus::completed);
            return nullptr;
        }
        auto [f, time] = std::move(impl_->ready.front());
        impl_->ready.pop_front();
        if (FramePtr out = impl_->convert(f.get(), time)) return out;
        // A frame that cannot be converted is skipped.
    }
}

int VideoReader::outputWidth() const { return impl_->settings.width > 0 ? impl_->settings.width : track_.width; }
int VideoReader::outputHeight() const { return impl_->settings.height > 0 ? impl_->settings.height : track_.height; }
int VideoReader::scalerThreads() const { return impl_->swsThreads; }
int VideoReader::decoderThreads() const { return impl_->decoder->thread_count; }
DecodeLowering VideoReader::lowering() const { return impl_->lowering; }

}  // namespace qf::av
