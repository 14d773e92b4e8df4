/*
 * Opens its own input and decoder for each call, seeks, and decodes forward until a frame falls
 * within the accepted span or the stream runs out. That frame is converted to P010 and its luma
 * rows are packed without padding into the result. A failure at any checked step gives an empty
 * optional; the error text from the helpers is dropped.
 */
#include "platform/av/luma_plane.h"

#include "platform/av/av_internal.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace qf::av {

std::optional<LumaPlane> readLumaPlane(const std::shared_ptr<const MediaFile>& file, double at) {
    if (!file) return std::nullopt;
    const TrackInfo* track = file->firstTrack(MediaType::video);
    if (!track || !track->decodable) return std::nullopt;
    std::string error;
    auto input = openInput(file->path(), &error);
    if (!input) return std::nullopt;
    AVStream* stream = prepareStream(*input, *file, track->index, &error);
    if (!stream) return std::nullopt;
    auto decoder = openDecoder(stream->codecpar, stream->time_base, 1, &error);
    if (!decoder) return std::nullopt;
    // Stream timestamps include the file's origin while `at` does not, so it is added for the seek
    // and subtracted again from each decoded frame's time.
    seekTo(*input, stream, at + file->origin());

    PacketPtr packet(av_packet_alloc());
    FramePtrAV frame(av_frame_alloc());
    FramePtrAV found;
    // True means the search is over, not that a frame was found; `found` tells the two apart. For
    // `at` 2.0, a frame at 1.96 is passed over, one at 2.0 is taken, and one at 2.25 ends the
    // search empty-handed.
    const auto take = [&]() -> bool {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            const double t = seconds(frame->best_effort_timestamp, stream->time_base) - file->origin();
            if (t > at + 0.2) return true;  // nothing within the span asked for
            if (t >= at - 1e-6) {
                // The clone holds its own reference to the picture, so it outlives the decoder's
                // reuse of `frame`.
                found.reset(av_frame_clone(frame.get()));
                return true;
            }
            av_frame_unref(frame.get());
        }
        return false;
    };
    bool done = false;
    while (!done && av_read_frame(input->format, packet.get()) >= 0) {
        if (packet->stream_index == stream->index && avcodec_send_packet(decoder.get(), packet.get()) == 0)
            done = take();
        av_packet_unref(packet.get());
    }
    if (!done) {
        // A null packet starts draining: frames the decoder held back for reordering come out only
        // now, which matters for times near the end.
        avcodec_send_packet(decoder.get(), nullptr);
        take();
    }
    if (!found) return std::nullopt;

    LumaPlane plane;
    plane.width = found->width;
    plane.height = found->height;
    // Input and output sizes match, so only the pixel format changes and no luma is resampled.
    SwsContext* sws = sws_getContext(found->width, found->height, static_cast<AVPixelFormat>(found->format),
                                     found->width, found->height, AV_PIX_FMT_P010LE, SWS_POINT, nullptr, nullptr,
                                     nullptr);
    if (!sws) return std::nullopt;
    FramePtrAV out(av_frame_alloc());
    out->format = AV_PIX_FMT_P010LE;
    out->width = found->width;
    out->height = found->height;
    if (av_frame_get_buffer(out.get(), 64) < 0) {
        sws_freeContext(sws);
        return std::nullopt;
    }
    sws_scale(sws, found->data, found->linesize, 0, found->height, out->data, out->linesize);
    sws_freeContext(sws);
    plane.samples.resize(static_cast<std::size_t>(plane.width) * plane.height);
    for (int y = 0; y < plane.height; ++y) {
        // linesize counts bytes and may include alignment padding, so the row offset is applied
        // before the cast and rows are copied singly: 1000 samples fill 2000 bytes, yet a stride
        // aligned to 64 is at least 2048.
        const auto* row = reinterpret_cast<const std::uint16_t*>(out->data[0] + static_cast<std::ptrdiff_t>(y) * out->linesize[0]);
        std::copy(row, row + plane.width, plane.samples.begin() + static_cast<std::ptrdiff_t>(y) * plane.width);
    }
    return plane;
}

}  // namespace qf::av
