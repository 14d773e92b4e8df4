#include "platform/av/media_file.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/av/av_internal.h"

namespace qf::av {

int orientationOf(const Transform& t) {
    if (std::abs(t.a) < 0.5) return t.b > 0 ? 6 : 8;
    return t.a < 0 ? 3 : 1;
}

namespace {

ColorPrimaries primariesOf(int p) {
    switch (p) {
        case AVCOL_PRI_BT709: return ColorPrimaries::bt709;
        case AVCOL_PRI_BT470BG:
        case AVCOL_PRI_SMPTE170M: return ColorPrimaries::bt601;
        case AVCOL_PRI_BT2020: return ColorPrimaries::bt2020;
        case AVCOL_PRI_UNSPECIFIED:
        case AVCOL_PRI_RESERVED0:
        case AVCOL_PRI_RESERVED: return ColorPrimaries::unspecified;
        default: return ColorPrimaries::other;
    }
}

TransferFunction transferOf(int t) {
    switch (t) {
        case AVCOL_TRC_BT709:
        case AVCOL_TRC_SMPTE170M:
        case AVCOL_TRC_BT2020_10:
        case AVCOL_TRC_BT2020_12: return TransferFunction::bt709;
        case AVCOL_TRC_ARIB_STD_B67: return TransferFunction::hlg;
        case AVCOL_TRC_SMPTE2084: return TransferFunction::pq;
        case AVCOL_TRC_UNSPECIFIED:
        case AVCOL_TRC_RESERVED0:
        case AVCOL_TRC_RESERVED: return TransferFunction::unspecified;
        default: return TransferFunction::other;
    }
}

YCbCrMatrix matrixOf(int m) {
    switch (m) {
        case AVCOL_SPC_BT709: return YCbCrMatrix::bt709;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M: return YCbCrMatrix::bt601;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL: return YCbCrMatrix::bt2020;
        case AVCOL_SPC_UNSPECIFIED:
        case AVCOL_SPC_RESERVED: return YCbCrMatrix::unspecified;
        default: return YCbCrMatrix::other;
    }
}

std::map<std::string, std::string> tagsOf(const AVDictionary* dict) {
    std::map<std::string, std::string> out;
    const AVDictionaryEntry* e = nullptr;
    while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX))) out[e->key] = e->value;
    return out;
}

// The display transform from the stream's display matrix, which holds the
// container's track matrix (a b u / c d v / x y w, 16.16 fixed point) as
// written. Only whole quarter turns are kept; anything else reads as up.
Transform transformOf(const AVStream* st) {
    size_t size = 0;
    const uint8_t* side = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!side || size < 9 * sizeof(int32_t)) return {};
    int32_t m[9];
    std::memcpy(m, side, sizeof m);
    double a = m[0] / 65536.0, b = m[1] / 65536.0, c = m[3] / 65536.0, d = m[4] / 65536.0;
    double scale = std::hypot(a, b);
    if (!(scale > 0) || !std::isfinite(scale)) return {};
    a /= scale;
    b /= scale;
    c /= scale;
    d /= scale;
    auto snap = [](double v) { return v > 0.5 ? 1.0 : v < -0.5 ? -1.0 : 0.0; };
    return {snap(a), snap(b), snap(c), snap(d)};
}

bool decoderOpens(const AVCodecParameters* params, AVRational tb) {
    std::string ignored;
    return openDecoder(params, tb, 1, &ignored) != nullptr;
}

TimeRange rangeOf(const AVFormatContext* fmt, const AVStream* st) {
    double start = st->start_time != AV_NOPTS_VALUE ? seconds(st->start_time, st->time_base) : 0;
    double duration = 0;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
        duration = seconds(st->duration, st->time_base);
    } else if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0) {
        // The container's length runs from its first timestamp, except in
        // Matroska, whose stated length is its segment's, from time 0 (a
        // file written with an offset ends at its length, not after it).
        const bool fromZero = std::strncmp(fmt->iformat->name, "matroska", 8) == 0;
        double containerStart = fmt->start_time != AV_NOPTS_VALUE && !fromZero ? static_cast<double>(fmt->start_time) / AV_TIME_BASE : 0;
        duration = static_cast<double>(fmt->duration) / AV_TIME_BASE + containerStart - start;
    }
    if (!std::isfinite(start)) start = 0;
    if (!std::isfinite(duration) || duration < 0) duration = 0;
    return {start, duration};
}

// The file's time 0 on its streams' clock (MediaFile::origin), from the
// tracks' own starts.
double originOf(const std::vector<TrackInfo>& tracks) {
    double earliest = std::numeric_limits<double>::infinity();
    const TrackInfo* picture = nullptr;
    for (const auto& t : tracks) {
        if (t.type == MediaType::other) continue;
        earliest = std::min(earliest, t.timeRange.start);
        if (!picture && t.type == MediaType::video && t.decodable) picture = &t;
    }
    if (!(earliest > 0) || !std::isfinite(earliest)) return 0;
    return picture ? picture->timeRange.start : earliest;
}

}  // namespace

MediaFile::~MediaFile() = default;

std::shared_ptr<const MediaFile> MediaFile::open(const std::string& path, std::string* error) {
    auto input = openInput(path, error);
    if (!input) return nullptr;
    AVFormatContext* fmt = input->format;
    int rc = avformat_find_stream_info(fmt, nullptr);
    if (rc < 0) {
        if (error) *error = "cannot read the streams: " + errorText(rc);
        return nullptr;
    }
    std::shared_ptr<MediaFile> file(new MediaFile);
    file->path_ = path;
    file->formatName_ = fmt->iformat->name;
    file->tags_ = tagsOf(fmt->metadata);
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0) file->duration_ = static_cast<double>(fmt->duration) / AV_TIME_BASE;
    file->priv_ = std::make_unique<Private>();
    file->priv_->params.assign(fmt->nb_streams, nullptr);
    file->priv_->timeBases.assign(fmt->nb_streams, AVRational{1, 1});

    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        const AVCodecParameters* par = st->codecpar;
        TrackInfo t;
        t.index = static_cast<int>(i);
        t.tags = tagsOf(st->metadata);
        t.timeRange = rangeOf(fmt, st);
        if (const AVCodecDescriptor* d = avcodec_descriptor_get(par->codec_id)) t.codec = d->name;
        // Cover art is stored as a one-picture video stream; it is not a
        // picture track of the movie.
        bool attachedPicture = (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && !attachedPicture) {
            t.type = MediaType::video;
            t.width = par->width;
            t.height = par->height;
            t.transform = transformOf(st);
            t.orientation = orientationOf(t.transform);
            bool quarter = t.orientation == 6 || t.orientation == 8;
            t.displayWidth = quarter ? t.height : t.width;
            t.displayHeight = quarter ? t.width : t.height;
            AVRational rate = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
            if (rate.num > 0 && rate.den > 0)
                t.nominalFrameRate = static_cast<double>(static_cast<float>(static_cast<double>(rate.num) / rate.den));
            if (const AVPixFmtDescriptor* pd = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(par->format))) {
                t.pixelFormat = pd->name;
                t.bitDepth = pd->comp[0].depth;
            }
            t.color = {primariesOf(enumCode(par->color_primaries)), transferOf(enumCode(par->color_trc)),
                       matrixOf(enumCode(par->color_space))};
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            t.type = MediaType::audio;
            t.sampleRate = par->sample_rate;
            t.channels = par->ch_layout.nb_channels;
        } else {
            t.type = MediaType::other;
        }
        if (t.type != MediaType::other) {
            t.decodable = decoderOpens(par, st->time_base);
            AVCodecParameters* copy = avcodec_parameters_alloc();
            if (copy && avcodec_parameters_copy(copy, par) >= 0) {
                file->priv_->params[i] = copy;
            } else {
                avcodec_parameters_free(&copy);
            }
            file->priv_->timeBases[i] = st->time_base;
        }
        file->tracks_.push_back(std::move(t));
    }
    file->origin_ = originOf(file->tracks_);
    for (auto& t : file->tracks_) t.timeRange.start -= file->origin_;
    return file;
}

const TrackInfo* MediaFile::firstTrack(MediaType type) const {
    for (const auto& t : tracks_)
        if (t.type == type) return &t;
    return nullptr;
}

const TrackInfo* MediaFile::track(int index) const {
    for (const auto& t : tracks_)
        if (t.index == index) return &t;
    return nullptr;
}

bool MediaFile::isPlayable() const {
    for (const auto& t : tracks_)
        if (t.type != MediaType::other && t.decodable) return true;
    return false;
}

}  // namespace qf::av
