#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/av/media_file.h"
#include "platform/av/media_time.h"
#include "platform/av/reader.h"
#include "platform/av/video_frame.h"

namespace qf::av {

// What a video reader delivers.
struct VideoOutputSettings {
    PixelFormat pixelFormat = PixelFormat::bgra8;
    // Output size; 0 keeps the track's natural size (the coded size, widened
    // for non-square pixels). Frames are scaled, never turned: orientation is
    // the caller's.
    int width = 0;
    int height = 0;
    // When set, the frames are delivered in these colour properties. An HLG
    // or PQ source asked for Rec. 709 is converted here (tone mapped, gamut
    // mapped, Rec. 709 encoded) and a PQ source asked for as HLG is
    // re-encoded to HLG; any other request only selects the Y'CbCr matrix,
    // values otherwise pass as they are.
    std::optional<ColorTags> colorProperties;
    // Threads the decoder runs on; 0 lets FFmpeg take one for each CPU.
    int decoderThreads = 0;
    // Slice threads of the scaler; 0 takes FFmpeg's own count (one for each
    // allowed CPU, exactly one on a single CPU). A caller reading several
    // files at a time gives each fewer, as it does its decoders.
    int scalerThreads = 0;
    // Every value of a same-size conversion rounded to the nearest, as a
    // scaled one is (about twice the conversion's time): for frames that are
    // measured. Off, the fast converter may land a value one below.
    bool exactRounding = false;
    // Frames for a picture on screen drawn much smaller than the source (a
    // preview): when the output is at most half the source's size each way,
    // the decoder works at a reduced size where it can and leaves out its
    // loop filter, and the scaler takes its fast path: the shrinking hides
    // what they leave out. Never for frames that are
    // kept (an export) or measured.
    bool preview = false;
};

// What a preview read lowers in the decoder (see VideoOutputSettings::preview).
struct DecodeLowering {
    // FFmpeg's "lowres": the picture decoded at 1/2^lowres of its size.
    int lowres = 0;
    // The deblocking filter left out.
    bool skipLoopFilter = false;
    // The scaler's plain bilinear path: neither exactly rounded nor with
    // chroma interpolated at the full output width (a third of a 4K read's
    // time), for a picture that is shrunk at least by half.
    bool fastScaler = false;
    friend bool operator==(const DecodeLowering&, const DecodeLowering&) = default;
};
// For a coded size read out at an output size, with a decoder that decodes
// at most at 1/2^maxLowres of the size: the largest reduction whose picture
// still covers the output each way, and the loop filter left out and the
// fast scaler taken when the output is at most half the coded size each way. Nothing for an output of
// the coded size (0: none given) or larger.
DecodeLowering decodeLowering(int codedWidth, int codedHeight, int outWidth, int outHeight, int maxLowres);

// Settings a caller lays over its own (a source colour's read settings, a
// reader's share of the cores): each present entry wins.
struct VideoReadOverrides {
    std::optional<PixelFormat> pixelFormat;
    std::optional<ColorTags> colorProperties;
    std::optional<int> decoderThreads = std::nullopt;
    std::optional<int> scalerThreads = std::nullopt;
    std::optional<bool> preview = std::nullopt;
    friend bool operator==(const VideoReadOverrides&, const VideoReadOverrides&) = default;
};

VideoOutputSettings laidOver(VideoOutputSettings base, const VideoReadOverrides& over);

// Reads the frames of one video track over a time range, in presentation
// order. Times are the file's (as in TrackInfo::timeRange: from
// MediaFile::origin). A frame shows from its best-effort timestamp until the
// next decoded frame's, the last one until the stream ends; each delivered
// frame carries that time exactly (VideoFrame::time). The first frame is the one on screen at the
// range's start (the latest that starts at or before it, or the first frame
// when the range starts before any); frames starting at or after the range's
// end are not delivered. A seek that lands after the start is repeated
// further back until the first decoded frame is at or before it. Decoding
// uses frame and slice threads, on every core unless the settings ask for
// fewer.
class VideoReader : public Cancellable {
public:
    // nullptr when the file cannot be read, the track is not a video track
    // or its decoder does not open.
    static std::shared_ptr<VideoReader> open(const std::shared_ptr<const MediaFile>& file, int trackIndex, TimeRange range,
                                             const VideoOutputSettings& settings, std::string* error = nullptr);
    ~VideoReader() override;

    // The next frame, or nullptr at the end of the range, on an error or once
    // cancelled (see status()). Blocking; one caller at a time.
    FramePtr next();
    // The same, passing over (never converting) every frame that a later
    // frame starting at or before `passUntil` (track time) replaces: the
    // frame delivered is the one on screen at `passUntil` or a later one.
    FramePtr next(double passUntil);
    ReaderStatus status() const { return status_.load(); }
    void cancel() override;

    int outputWidth() const;
    int outputHeight() const;
    // The "threads" its scaler was last made with (0: FFmpeg's own count);
    // -1 before the first frame was converted.
    int scalerThreads() const;
    // The threads the decoder runs on, as FFmpeg counted them.
    int decoderThreads() const;
    // What the decoder lowers for a preview read (nothing otherwise).
    DecodeLowering lowering() const;
    const TrackInfo& track() const { return track_; }

private:
    VideoReader() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    TrackInfo track_;
    std::atomic<ReaderStatus> status_{ReaderStatus::reading};
};

}  // namespace qf::av
