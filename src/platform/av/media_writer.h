#pragma once

// Encodes pictures and sound into a movie or sound file: H.264, HEVC (8-bit,
// or Main10 for HLG pictures) or ProRes 422 HQ pictures, and AAC or 24-bit
// PCM sound, in MP4, QuickTime or WAVE. The compositor's output frames go in
// as they are (8-bit BGRA Rec. 709 values, or float RGBA HLG-encoded BT.2020
// values) and are converted to the encoder's YCbCr here, with the colour
// tags written to the stream. Pictures and sound may be appended from two
// threads at once (one thread each); `finish` is called once both are done.

#include <memory>
#include <optional>
#include <string>

#include "platform/av/media_file.h"
#include "platform/av/media_time.h"
#include "platform/image/frame.h"

struct AVFrame;

namespace qf::av {

struct VideoEncoding {
    enum class Codec { h264, hevc, proRes };
    Codec codec = Codec::h264;
    int width = 0;
    int height = 0;
    // Frame n is shown at n × frameDuration.
    std::int64_t frameNumerator = 1;  // seconds per frame = numerator / denominator
    std::int64_t frameDenominator = 30;
    long long bitRate = 0;  // average; not used by ProRes
    // H.264 and HEVC: a constant quality (the encoders' rate factor, lower
    // is finer) in place of the average bit rate.
    std::optional<double> rateFactor;
    int keyFrameInterval = 60;
    // HLG BT.2020 pictures: HEVC Main10 (or 10-bit ProRes) with HLG tags.
    bool hdr = false;
    // Threads the picture encoder codes on; 0: its own choice (all the
    // cores it can use). One keeps all of its work on the appending thread.
    int threads = 0;
};

struct AudioEncoding {
    enum class Codec { aac, pcm24 };
    Codec codec = Codec::aac;
    int bitRate = 256000;  // AAC only
    // Sound is 48 kHz stereo.
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
};

enum class Container { mp4, mov, wav };

// A picture already in the picture encoder's format (see MediaWriter::convert).
struct EncoderPicture {
    std::shared_ptr<AVFrame> frame;  // null: none
};

class MediaWriter {
public:
    // Creates the file at `path` (replacing what is there) and writes its
    // header. Null when the file or an encoder cannot be set up; `error`
    // then says why and `encoderRefused` tells a refused picture encoder
    // (an unsupported size) from other failures.
    static std::unique_ptr<MediaWriter> open(const std::string& path, Container container,
                                             const std::optional<VideoEncoding>& video,
                                             const std::optional<AudioEncoding>& audio, bool fastStart,
                                             std::string* error, bool* encoderRefused = nullptr);
    ~MediaWriter();
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    // The next picture (bgra8 or rgbaF32 of the encoding's size).
    bool appendVideo(const image::Frame& frame, std::string* error);
    // appendVideo in two steps. The conversion to the encoder's format may
    // run on any thread, several at once and beside the appending, so that
    // it happens where pictures are made, in parallel, and the thread that
    // feeds the encoder only encodes. None (and `error` says why) when the
    // frame is not one appendVideo takes.
    EncoderPicture convert(const image::Frame& frame, std::string* error) const;
    // The bytes one converted picture holds; 0 without a picture stream.
    std::size_t pictureBytes() const;
    // The bytes of encoded pictures handed to the file so far (read it from
    // the thread that appends pictures, or once the file is finished).
    std::int64_t encodedPictureBytes() const;
    // The pictures the encoder has given back coded and the file has taken
    // so far: an encoder holds pictures it was handed (to look ahead, on its
    // threads) and gives them back later, the last ones when finishing.
    // Read from any thread.
    std::int64_t encodedPictures() const;
    // The next picture, made by `convert` of this writer.
    bool appendConverted(const EncoderPicture& picture, std::string* error);
    // The next interleaved stereo float frames.
    bool appendAudio(const float* samples, int frames, std::string* error);
    // Drains the encoders and completes the file. False when anything could
    // not be written (a full disk shows here at the latest).
    bool finish(std::string* error);

    // Whether the HEVC encoder takes 10-bit pictures.
    static bool hevcTakesTenBit();

private:
    MediaWriter();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qf::av
