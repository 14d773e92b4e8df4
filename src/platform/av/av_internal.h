#pragma once

// FFmpeg plumbing shared by the readers of this library. Private to
// platform/av: no header outside this folder includes it.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/av/media_file.h"

namespace qf::av {

std::string errorText(int code);

// An input opened for reading, closed on destruction.
struct Input {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    ~Input();
};

// Opens a local file for demuxing. The file alone is read: only the "file"
// protocol is allowed, every nested open a demuxer attempts is refused, and
// formats that name other files or addresses (concat scripts, playlists,
// manifests) are rejected before their header is read. `cancelled`, when
// set, interrupts blocking reads.
std::unique_ptr<Input> openInput(const std::string& path, std::string* error,
                                 std::shared_ptr<std::atomic<bool>> cancelled = nullptr);

struct MediaFile::Private {
    // Codec parameters per stream index, as probed (null for streams the
    // probe did not keep).
    std::vector<AVCodecParameters*> params;
    std::vector<AVRational> timeBases;
    ~Private();
};

struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtrAV = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// Opens a decoder for a stream. `threads` 0 lets the codec pick (frame and
// slice threads on every core); 1 decodes on the calling thread. `configure`,
// when given, sets the context up further just before it opens.
CodecContextPtr openDecoder(const AVCodecParameters* params, AVRational timeBase, int threads, std::string* error,
                            const std::function<void(AVCodecContext*)>& configure = {});

// Prepares an input to read one stream: every other stream is discarded, and
// the codec parameters of the probe are used when the container lists the
// stream the same way (so a reader does not probe the file again).
// Returns the stream, or nullptr.
AVStream* prepareStream(Input& input, const MediaFile& file, int index, std::string* error);

// Seeks so that reading yields the packets needed to decode from `seconds`
// (on the stream's own clock, not the file's).
void seekTo(Input& input, AVStream* stream, double seconds);

double seconds(int64_t pts, AVRational tb);

// The file's origin (MediaFile::origin) in a stream's units: what is taken
// from the stream's timestamps to give the file's own times.
int64_t originTicks(const MediaFile& file, const AVStream* stream);

// An FFmpeg enumeration field read as the integer it holds. Files may carry
// codes the enumeration does not name (a colour matrix of 97): such a value
// must not be loaded as the enumeration type, so it is copied out as an int.
template <class Enum>
int enumCode(const Enum& field) {
    static_assert(sizeof(Enum) == sizeof(int));
    int code;
    std::memcpy(&code, &field, sizeof code);
    return code;
}

}  // namespace qf::av
