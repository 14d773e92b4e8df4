#include "platform/av/media_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

bool isMatroska(const AVFormatContext* fmt) { return std::strncmp(fmt->iformat->name, "matroska", 8) == 0; }
bool isQuickTime(const AVFormatContext* fmt) { return std::strncmp(fmt->iformat->name, "mov,", 4) == 0; }

// The width a video stream's pictures are shown at: the coded width times
// the pixel aspect (the container's when it gives one, else the stream's own),
// halves rounded away from zero. An unknown or unusable aspect counts as
// square.
int naturalWidthOf(const AVStream* st) {
    const AVCodecParameters* par = st->codecpar;
    AVRational sar = st->sample_aspect_ratio;
    if (sar.num <= 0 || sar.den <= 0) sar = par->sample_aspect_ratio;
    if (sar.num <= 0 || sar.den <= 0 || par->width <= 0) return par->width;
    const double w = std::round(static_cast<double>(par->width) * sar.num / sar.den);
    if (!(w >= 1) || w > 16.0 * par->width || 16.0 * w < par->width) return par->width;
    return static_cast<int>(w);
}

// Where the container's stated length starts on the streams' clock: its first
// timestamp, except in Matroska, whose stated length is its segment's, from
// time 0 (a file written with an offset ends at its length, not after it).
double containerStartOf(const AVFormatContext* fmt) {
    return fmt->start_time != AV_NOPTS_VALUE && !isMatroska(fmt) ? static_cast<double>(fmt->start_time) / AV_TIME_BASE : 0;
}

TimeRange rangeOf(const AVFormatContext* fmt, const AVStream* st) {
    double start = st->start_time != AV_NOPTS_VALUE ? seconds(st->start_time, st->time_base) : 0;
    double duration = 0;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
        duration = seconds(st->duration, st->time_base);
    } else if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0) {
        duration = static_cast<double>(fmt->duration) / AV_TIME_BASE + containerStartOf(fmt) - start;
    }
    if (!std::isfinite(start)) start = 0;
    if (!std::isfinite(duration) || duration < 0) duration = 0;
    return {start, duration};
}

// A file cut short (an interrupted download or copy, a recorder stopped after
// it wrote its index at the front) states the length it was meant to have; it
// holds less. What it holds is found without decoding: from the index where
// the container has one that places every sample, else from the packets in
// the file's last bytes. A file that holds all its header promises costs a
// look at its size (and, in Matroska, at its first bytes again) and keeps its
// stated length.

// An EBML element size at the read position; -1 for the "unknown" size a
// writer leaves when it cannot come back to fill it in, and for bad bytes.
int64_t readEbmlSize(AVIOContext* pb) {
    const int first = avio_r8(pb);
    int length = 1;
    while (length <= 8 && !(first & (0x100 >> length))) ++length;
    if (length > 8) return -1;
    const int marker = 0x100 >> length;
    uint64_t value = static_cast<uint64_t>(first & (marker - 1));
    bool unknown = value == static_cast<uint64_t>(marker - 1);
    for (int i = 1; i < length; ++i) {
        const int b = avio_r8(pb);
        value = value << 8 | static_cast<uint64_t>(b);
        unknown = unknown && b == 0xFF;
    }
    if (unknown || avio_feof(pb) || value > static_cast<uint64_t>(INT64_MAX / 2)) return -1;
    return static_cast<int64_t>(value);
}

// How a Matroska file's header sizes its segment against the file's bytes:
// within them, past their end (a file cut short), or not at all: a live
// recording, or one whose writer was stopped (a crashed recorder, a killed
// screen capture) before it could come back to size it.
enum class MatroskaSegment { held, runsPast, unsized, unread };

MatroskaSegment matroskaSegmentOf(AVIOContext* pb, int64_t fileSize) {
    constexpr unsigned kEbmlHeader = 0x1A45DFA3, kSegment = 0x18538067;
    if (avio_seek(pb, 0, SEEK_SET) < 0 || avio_rb32(pb) != kEbmlHeader) return MatroskaSegment::unread;
    const int64_t headerSize = readEbmlSize(pb);
    if (headerSize < 0 || avio_skip(pb, headerSize) < 0 || avio_rb32(pb) != kSegment) return MatroskaSegment::unread;
    const int64_t segmentSize = readEbmlSize(pb);
    if (avio_feof(pb)) return MatroskaSegment::unread;
    if (segmentSize < 0) return MatroskaSegment::unsized;
    return avio_tell(pb) + segmentSize > fileSize ? MatroskaSegment::runsPast : MatroskaSegment::held;
}

// How many of a Matroska file's last bytes are read for its last packets: a
// cluster starts within the first window in any ordinary file; the second
// is for clusters of a few megabytes (high bit rates).
constexpr int64_t kTailWindows[] = {int64_t{1} << 20, int64_t{4} << 20};

// The end of each stream's last packet in a Matroska file's last bytes, in
// the stream's units (AV_NOPTS_VALUE where none was found): demuxed from the
// first cluster the demuxer finds after the window's start, nothing decoded.
std::vector<int64_t> matroskaTailEnds(AVFormatContext* fmt, int64_t fileSize) {
    std::vector<int64_t> ends(fmt->nb_streams, AV_NOPTS_VALUE);
    int stream = -1;
    for (unsigned i = 0; i < fmt->nb_streams && stream < 0; ++i) {
        const AVMediaType type = fmt->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) stream = static_cast<int>(i);
    }
    if (stream < 0) return ends;
    AVStream* st = fmt->streams[stream];
    PacketPtr packet(av_packet_alloc());
    if (!packet) return ends;
    for (const int64_t window : kTailWindows) {
        const int64_t from = std::max<int64_t>(0, fileSize - window);
        // A seek puts the demuxer at an index entry's place and on the next
        // cluster from there; a byte seek it does not follow. The first entry
        // is moved to the window's start, so that no packet after it is
        // passed over as lying before the time sought, and it must not be the
        // last entry, from which the demuxer would first read ahead on its own.
        const int count = avformat_index_get_entries_count(st);
        const int64_t at = count > 0 ? avformat_index_get_entry(st, 0)->timestamp
                                     : (st->start_time != AV_NOPTS_VALUE ? st->start_time : 0);
        if (av_add_index_entry(st, from, at, 0, 0, AVINDEX_KEYFRAME) < 0) return ends;
        if (avformat_index_get_entries_count(st) < 2 && av_add_index_entry(st, from, INT64_MAX / 4, 0, 0, AVINDEX_KEYFRAME) < 0)
            return ends;
        if (av_seek_frame(fmt, stream, at, AVSEEK_FLAG_ANY) < 0) return ends;
        bool found = false;
        while (av_read_frame(fmt, packet.get()) >= 0) {
            const int64_t pos = packet->pos;
            const int index = packet->stream_index;
            const int64_t t = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            const int64_t end = t != AV_NOPTS_VALUE ? t + std::max<int64_t>(packet->duration, 0) : AV_NOPTS_VALUE;
            av_packet_unref(packet.get());
            // Packets from before the window: the demuxer went elsewhere, and
            // reading on could read the whole file.
            if (pos >= 0 && pos < from) return std::vector<int64_t>(fmt->nb_streams, AV_NOPTS_VALUE);
            if (index < 0 || static_cast<unsigned>(index) >= fmt->nb_streams || end == AV_NOPTS_VALUE) continue;
            if (ends[index] == AV_NOPTS_VALUE || end > ends[index]) ends[index] = end;
            found = true;
        }
        if (found || from == 0) break;
    }
    return ends;
}

// A sound file with no index of its samples (WAV, AIFF, FLAC, MP3 and the
// like) states its length in its header, or has it worked out from the header
// and the file's size, before a byte of sound is read; cut short, it holds
// less. Where its one sound stream ends is read from its packets, nothing
// decoded: those after a seek to just before the stated end, or, where that
// seek lands past the bytes the file holds, after the latest seek that still
// finds packets, narrowed by halves. A whole file costs one seek and half a
// second of packets.

// How much is read after one seek, at most: past it the demuxer has gone
// somewhere it should not have, and reading on could read the whole file.
constexpr int kTailPackets = 4096;
constexpr int64_t kTailBytes = int64_t{16} << 20;

// What the packets of `stream` read after a seek tell, in its units: where
// the last of them ends, and where the last whose bytes the file holds whole
// ends (a file cut short ends inside its last packet, which does not decode).
struct PacketEnds {
    int64_t last = AV_NOPTS_VALUE, whole = AV_NOPTS_VALUE;  // none found
    bool limited = false;                                  // reading stopped at the limit
};

// The packets after a seek to `at` (the stream's units); with `few`, only up
// to the first timed one.
PacketEnds packetEndsAfter(AVFormatContext* fmt, int stream, int64_t at, bool few) {
    PacketEnds out;
    if (av_seek_frame(fmt, stream, at, AVSEEK_FLAG_BACKWARD) < 0) return out;
    PacketPtr packet(av_packet_alloc());
    if (!packet) return out;
    const int64_t fileSize = avio_size(fmt->pb);
    int64_t firstPos = -1;
    for (int count = 0; av_read_frame(fmt, packet.get()) >= 0; ++count) {
        const int64_t t = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const bool ours = packet->stream_index == stream && t != AV_NOPTS_VALUE;
        const int64_t end = ours ? t + std::max<int64_t>(packet->duration, 0) : AV_NOPTS_VALUE;
        const int64_t pos = packet->pos;
        const bool held = pos >= 0 && pos + packet->size < fileSize;
        av_packet_unref(packet.get());
        if (firstPos < 0) firstPos = pos;
        if (count >= kTailPackets || (firstPos >= 0 && pos - firstPos > kTailBytes)) {
            out.limited = true;
            return out;
        }
        if (!ours) continue;
        if (out.last == AV_NOPTS_VALUE || end > out.last) out.last = end;
        if (held && (out.whole == AV_NOPTS_VALUE || end > out.whole)) out.whole = end;
        if (few) break;
    }
    return out;
}

// Where the one sound stream of a file with no sample index ends on its
// clock (seconds), when that is before its stated end; infinity otherwise.
double soundHeldEnd(AVFormatContext* fmt, int stream, double statedStart, double statedEnd) {
    const double whole = std::numeric_limits<double>::infinity();
    const AVStream* st = fmt->streams[stream];
    const double unit = av_q2d(st->time_base);
    if (!(unit > 0) || !(statedEnd > statedStart) || !std::isfinite(statedEnd)) return whole;
    const auto ticks = [&](double t) { return static_cast<int64_t>(std::llround(t / unit)); };
    // A short file's held end, plainly short of the stated one: a whole
    // file's last packet may end a little before or after its stated end (an
    // encoder's padding).
    constexpr double kShort = 0.1;
    const auto shortEnd = [&](double held) { return std::isfinite(held) && held < statedEnd - kShort ? std::max(held, statedStart) : whole; };

    // Sound stored as plain samples (PCM in WAV, AIFF and the like) holds a
    // fixed number of bytes per sample: its bytes from its first tell its
    // length. A seek past them is not tried: some demuxers would read the
    // whole file looking for the time sought. Sound coded in blocks of many
    // samples (ADPCM from voice recorders) also has a size per sample, but
    // its block is no single sample: its end is read from its packets.
    const AVCodecParameters* par = st->codecpar;
    const int bits = av_get_bits_per_sample(par->codec_id);
    const int channels = par->ch_layout.nb_channels;
    if (bits > 0 && channels > 0 && par->block_align > 0 && par->block_align * 8 == bits * channels &&
        par->sample_rate > 0) {
        if (av_seek_frame(fmt, stream, ticks(statedStart), AVSEEK_FLAG_BACKWARD) < 0) return whole;
        PacketPtr packet(av_packet_alloc());
        if (!packet || av_read_frame(fmt, packet.get()) < 0) return whole;
        const int64_t first = packet->pos;
        av_packet_unref(packet.get());
        const int64_t fileSize = avio_size(fmt->pb);
        if (first < 0 || fileSize < first) return whole;
        const int64_t frames = (fileSize - first) / par->block_align;
        return shortEnd(statedStart + static_cast<double>(frames) / par->sample_rate);
    }

    constexpr double kLook = 0.5;  // seconds before the stated end
    const double from = std::max(statedStart, statedEnd - kLook);
    PacketEnds ends = packetEndsAfter(fmt, stream, ticks(from), false);
    if (ends.limited) return whole;
    if (ends.last == AV_NOPTS_VALUE) {
        // Narrowed to a quarter of a second between a time whose seek finds
        // packets and one whose seek lands past the file's end.
        double found = statedStart, lost = from;
        while (lost - found > 0.25) {
            const double middle = (found + lost) / 2;
            const PacketEnds e = packetEndsAfter(fmt, stream, ticks(middle), true);
            if (e.limited) return whole;
            (e.last != AV_NOPTS_VALUE ? found : lost) = middle;
        }
        ends = packetEndsAfter(fmt, stream, ticks(found), false);
        if (ends.limited || ends.last == AV_NOPTS_VALUE) return whole;
    }
    // Whether the file is short is told by all its packets; where its sound
    // ends, by those it holds whole.
    if (!std::isfinite(shortEnd(seconds(ends.last, st->time_base)))) return whole;
    return shortEnd(seconds(ends.whole != AV_NOPTS_VALUE ? ends.whole : ends.last, st->time_base));
}

// Per stream, the time on its clock (seconds) up to which a file cut short
// holds its samples, or a file that states no length ends; infinity where it
// holds all it states, and for every stream of a whole file.
std::vector<double> heldEnds(AVFormatContext* fmt) {
    const double whole = std::numeric_limits<double>::infinity();
    std::vector<double> held(fmt->nb_streams, whole);
    AVIOContext* pb = fmt->pb;
    const int64_t fileSize = pb ? avio_size(pb) : -1;
    if (fileSize <= 0) return held;

    // An index that places the samples by their bytes in the file (MP4 and
    // MOV sample tables, Matroska cues written first): a stream is held up to
    // its first sample whose bytes lie past the end. That sample's time is
    // its decode time, never after the picture it shows, so every picture
    // before it is there. The check of the last entry alone is what a whole
    // file pays.
    for (unsigned i = 0; i < fmt->nb_streams && (isQuickTime(fmt) || isMatroska(fmt)); ++i) {
        AVStream* st = fmt->streams[i];
        const int count = avformat_index_get_entries_count(st);
        if (count <= 0) continue;
        const AVIndexEntry* last = avformat_index_get_entry(st, count - 1);
        if (!last || last->pos + last->size <= fileSize) continue;
        int64_t missing = INT64_MAX;
        for (int k = 0; k < count; ++k) {
            const AVIndexEntry* e = avformat_index_get_entry(st, k);
            if (e && e->pos + e->size > fileSize) missing = std::min(missing, e->timestamp);
        }
        if (missing != INT64_MAX) held[i] = seconds(missing, st->time_base);
    }

    // A file whose only picture or sound is one sound stream, in a container
    // without a sample index.
    if (!isQuickTime(fmt) && !isMatroska(fmt)) {
        int sound = -1, streams = 0;
        for (unsigned i = 0; i < fmt->nb_streams; ++i) {
            const AVStream* st = fmt->streams[i];
            const AVMediaType type = st->codecpar->codec_type;
            if (type == AVMEDIA_TYPE_AUDIO) {
                sound = static_cast<int>(i);
                ++streams;
            } else if (type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                ++streams;
            }
        }
        if (streams == 1 && sound >= 0) {
            const TimeRange stated = rangeOf(fmt, fmt->streams[sound]);
            held[static_cast<std::size_t>(sound)] = soundHeldEnd(fmt, sound, stated.start, stated.end());
        }
        return held;
    }

    // Matroska writes its cues and its length last, so a cut file has no
    // cues, and one whose writer never came back to size its segment has no
    // length either: its last packets tell where each stream ends. A stream
    // with no packet there ended before the others' last ones. An unsized
    // segment that states its length keeps it.
    const bool statesLength = fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0;
    const MatroskaSegment segment = isMatroska(fmt) ? matroskaSegmentOf(pb, fileSize) : MatroskaSegment::unread;
    if (segment == MatroskaSegment::runsPast || (segment == MatroskaSegment::unsized && !statesLength)) {
        const std::vector<int64_t> ends = matroskaTailEnds(fmt, fileSize);
        double latest = -whole;
        for (unsigned i = 0; i < fmt->nb_streams; ++i)
            if (ends[i] != AV_NOPTS_VALUE) latest = std::max(latest, seconds(ends[i], fmt->streams[i]->time_base));
        if (latest > -whole) {
            for (unsigned i = 0; i < fmt->nb_streams; ++i) {
                const double end = ends[i] != AV_NOPTS_VALUE ? seconds(ends[i], fmt->streams[i]->time_base) : latest;
                held[i] = std::min(held[i], end);
            }
        }
    }
    return held;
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
    if (!std::isfinite(earliest)) return 0;
    // A picture timed before 0 is shown all the same: a broadcast recording
    // whose clock ran over its top while it recorded has what came before
    // that timed before 0 by the demuxer, and the recording shows from there.
    if (picture && picture->timeRange.start < 0) return picture->timeRange.start;
    if (!(earliest > 0)) return 0;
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
            t.codedWidth = par->width;
            t.width = naturalWidthOf(st);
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
    // Read last: it moves the demuxer about. A track runs no further than the
    // file holds it, and the file no further than its longest track. A track
    // whose length the file does not state runs to its last sample found.
    const std::vector<double> held = heldEnds(fmt);
    double latest = -std::numeric_limits<double>::infinity();
    bool cut = false, found = false;
    for (auto& t : file->tracks_) {
        const double end = held[static_cast<std::size_t>(t.index)];
        if (t.type != MediaType::other && end < t.timeRange.end()) {
            t.timeRange.duration = std::max(0.0, end - t.timeRange.start);
            cut = true;
        } else if (t.type != MediaType::other && !(t.timeRange.duration > 0) && std::isfinite(end) && end > t.timeRange.start) {
            t.timeRange.duration = end - t.timeRange.start;
            found = true;
        }
        if (t.type != MediaType::other) latest = std::max(latest, t.timeRange.end());
    }
    if (cut && std::isfinite(latest)) file->duration_ = std::max(0.0, std::min(file->duration_, latest - containerStartOf(fmt)));
    if (found && !(file->duration_ > 0) && std::isfinite(latest)) file->duration_ = std::max(0.0, latest - containerStartOf(fmt));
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
