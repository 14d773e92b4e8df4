#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/av/av_internal.h"

namespace qf::av {

std::string errorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

Input::~Input() {
    if (format) avformat_close_input(&format);
    // Our own I/O context: the format never owned it.
    if (io) avio_closep(&io);
}

namespace {

int interrupted(void* opaque) {
    auto* flag = static_cast<std::atomic<bool>*>(opaque);
    return flag && flag->load(std::memory_order_relaxed) ? 1 : 0;
}

// Demuxers that would read other files or addresses named inside the file
// (or, for a subtitle index, the file of the same name beside it). Some of
// them open those through their own inner demuxer, past our nested-open
// guard, so they are refused by name.
bool referencesOtherResources(const char* names) {
    static const char* const refused[] = {"concat", "hls", "applehttp", "dash", "imf", "sdp", "rtsp", "rtp",
                                          "webm_dash_manifest", "tee", "ffmetadata", "vobsub"};
    std::string list = names ? names : "";
    std::size_t pos = 0;
    for (;;) {
        std::size_t comma = list.find(',', pos);
        std::string name = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        for (const char* r : refused)
            if (name == r) return true;
        if (comma == std::string::npos) return false;
        pos = comma + 1;
    }
}

// Every nested open is refused: the file we were given is the only input.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

}  // namespace

std::unique_ptr<Input> openInput(const std::string& path, std::string* error,
                                 std::shared_ptr<std::atomic<bool>> cancelled) {
    // Failures reach callers as results; FFmpeg's own chatter on standard
    // error is wanted only when looking into a file (QF_AV_LOG=1).
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(std::getenv("QF_AV_LOG") ? AV_LOG_INFO : AV_LOG_QUIET); });
    auto fail = [&](const std::string& why) -> std::unique_ptr<Input> {
        if (error) *error = why;
        return nullptr;
    };
    auto input = std::make_unique<Input>();
    if (cancelled) input->cancelled = std::move(cancelled);

    // A plain path is handed to FFmpeg as a file: URL, so that a name that
    // happens to look like "proto:..." can never select another protocol.
    std::string url = "file:" + path;

    AVIOInterruptCB interrupt{interrupted, input->cancelled.get()};
    AVDictionary* ioOptions = nullptr;
    av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
    int rc = avio_open2(&input->io, url.c_str(), AVIO_FLAG_READ, &interrupt, &ioOptions);
    av_dict_free(&ioOptions);
    if (rc < 0) return fail("cannot open the file: " + errorText(rc));

    // Pick the demuxer ourselves, so that one that would read other files is
    // refused before it reads its header.
    const AVInputFormat* format = nullptr;
    rc = av_probe_input_buffer2(input->io, &format, url.c_str(), nullptr, 0, 0);
    if (rc < 0 || !format) return fail("not a media file");
    if (referencesOtherResources(format->name))
        return fail(std::string("refused format \u201c") + format->name + "\u201d: it reads other files");

    input->format = avformat_alloc_context();
    if (!input->format) return fail("out of memory");
    // Our context reads the file; the demuxer may open nothing else.
    input->format->pb = input->io;
    input->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    input->format->io_open = refuseNestedOpen;
    input->format->interrupt_callback = interrupt;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "enable_drefs", "0", 0);
    rc = avformat_open_input(&input->format, url.c_str(), format, &options);
    av_dict_free(&options);
    if (rc < 0) {
        input->format = nullptr;  // freed by avformat_open_input on failure
        return fail("cannot read the file: " + errorText(rc));
    }
    return input;
}

MediaFile::Private::~Private() {
    for (auto* p : params) avcodec_parameters_free(&p);
}

CodecContextPtr openDecoder(const AVCodecParameters* params, AVRational timeBase, int threads, std::string* error,
                            const std::function<void(AVCodecContext*)>& configure) {
    const AVCodec* codec = avcodec_find_decoder(params->codec_id);
    if (!codec) {
        if (error) *error = "no decoder";
        return nullptr;
    }
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) return nullptr;
    if (avcodec_parameters_to_context(ctx.get(), params) < 0) return nullptr;
    ctx->pkt_timebase = timeBase;
    ctx->thread_count = threads;
    ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (configure) configure(ctx.get());
    int rc = avcodec_open2(ctx.get(), codec, nullptr);
    if (rc < 0) {
        if (error) *error = "cannot open the decoder: " + errorText(rc);
        return nullptr;
    }
    return ctx;
}

AVStream* prepareStream(Input& input, const MediaFile& file, int index, std::string* error) {
    AVFormatContext* fmt = input.format;
    const auto& priv = file.priv();
    bool known = index >= 0 && static_cast<std::size_t>(index) < priv.params.size() && priv.params[index] &&
                 static_cast<unsigned>(index) < fmt->nb_streams &&
                 fmt->streams[index]->codecpar->codec_id == priv.params[index]->codec_id;
    if (!known) {
        // The header alone does not describe the stream; probe packets.
        if (avformat_find_stream_info(fmt, nullptr) < 0 || index < 0 || static_cast<unsigned>(index) >= fmt->nb_streams) {
            if (error) *error = "the track is missing";
            return nullptr;
        }
    } else {
        avcodec_parameters_copy(fmt->streams[index]->codecpar, priv.params[index]);
    }
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        fmt->streams[i]->discard = static_cast<int>(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    return fmt->streams[index];
}

double seconds(int64_t pts, AVRational tb) {
    return static_cast<double>(pts) * tb.num / tb.den;
}

int64_t originTicks(const MediaFile& file, const AVStream* stream) {
    const double ticks = std::round(file.origin() * stream->time_base.den / stream->time_base.num);
    return std::isfinite(ticks) && std::fabs(ticks) < 9.2e18 ? static_cast<int64_t>(ticks) : 0;
}

void seekTo(Input& input, AVStream* stream, double t) {
    // Saturated: a time far outside the file (or not a number) must not
    // overflow the conversion; it lands at the start or the end.
    const double ticks = std::floor(t * stream->time_base.den / stream->time_base.num);
    int64_t target = ticks >= 9.2e18 ? INT64_MAX : ticks > -9.2e18 ? static_cast<int64_t>(ticks) : INT64_MIN;
    if (stream->start_time != AV_NOPTS_VALUE && target < stream->start_time) target = stream->start_time;
    if (t <= 0 && stream->start_time != AV_NOPTS_VALUE) target = stream->start_time;
    int rc = avformat_seek_file(input.format, stream->index, INT64_MIN, target, target, 0);
    if (rc < 0) av_seek_frame(input.format, stream->index, target, AVSEEK_FLAG_BACKWARD);
}

}  // namespace qf::av
