#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/av/media_time.h"

namespace qf::av {

enum class MediaType { video, audio, other };

enum class ColorPrimaries { unspecified, bt709, bt601, bt2020, other };
enum class TransferFunction { unspecified, bt709, hlg, pq, other };
enum class YCbCrMatrix { unspecified, bt709, bt601, bt2020, other };

// How a picture's values are to be read: the colour attachments of a frame.
struct ColorTags {
    ColorPrimaries primaries = ColorPrimaries::unspecified;
    TransferFunction transfer = TransferFunction::unspecified;
    YCbCrMatrix matrix = YCbCrMatrix::unspecified;
    friend bool operator==(const ColorTags&, const ColorTags&) = default;

    static ColorTags rec709() { return {ColorPrimaries::bt709, TransferFunction::bt709, YCbCrMatrix::bt709}; }
    static ColorTags hlg2020() { return {ColorPrimaries::bt2020, TransferFunction::hlg, YCbCrMatrix::bt2020}; }
};

// The display transform of a video track, as an affine matrix without
// translation: a display point is (a·x + c·y, b·x + d·y).
struct Transform {
    double a = 1, b = 0, c = 0, d = 1;
    friend bool operator==(const Transform&, const Transform&) = default;
};

// Image orientation that turns a decoded picture upright: 1 up, 3 down
// (half turn), 6 right (quarter turn clockwise), 8 left (quarter turn
// anticlockwise). From the transform's first row (a, b).
int orientationOf(const Transform& t);

struct TrackInfo {
    int index = -1;  // stream index in the container
    MediaType type = MediaType::other;
    std::string codec;       // decoder name, e.g. "h264"
    bool decodable = false;  // a decoder exists and opens
    // Video: natural (untransformed) size, the display transform, and the
    // upright size after it. The natural size is the picture as it is meant
    // to be seen before turning: a file with non-square pixels (DV, HDV,
    // anamorphic widescreen) is as wide as its coded width times its pixel
    // aspect, rounded, and as high as it is coded. `codedWidth` is the width
    // of the pictures as the file holds them.
    int width = 0, height = 0;
    int codedWidth = 0;
    Transform transform;
    int orientation = 1;
    int displayWidth = 0, displayHeight = 0;
    // Nominal frame rate as the file declares it, in single precision widened
    // to double (29.97 stays 29.97, it is not rounded to 30); 0 when unknown.
    double nominalFrameRate = 0;
    int bitDepth = 0;          // bits per component of the coded pictures
    std::string pixelFormat;   // coded pixel format name, e.g. "yuv420p10le"
    ColorTags color;
    // Audio.
    int sampleRate = 0;
    int channels = 0;
    // Seconds of media time the track covers, on the file's own clock (see
    // MediaFile::origin): a track that starts after the file does starts
    // after 0, one whose samples lead in before its picture before 0. In a
    // file cut short (an interrupted copy, a recorder stopped after writing
    // its index first) it ends where the track's samples in the file end,
    // not where the header says.
    TimeRange timeRange;
    // The stream's own metadata tags, keys as the file writes them.
    std::map<std::string, std::string> tags;
};

// An opened media file: what the probe found. Cheap to share between
// threads; every reader made from it opens the file again on its own, so
// readers never share demuxer state.
class MediaFile {
public:
    // Opens and probes a local file. Only the "file" protocol is allowed, and
    // formats that would read other files or addresses (playlists, concat
    // scripts) are refused: a media file is outside input. nullptr when the
    // file cannot be opened as media; `error` then says why.
    static std::shared_ptr<const MediaFile> open(const std::string& path, std::string* error = nullptr);

    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    const std::string& path() const { return path_; }
    const std::string& formatName() const { return formatName_; }
    const std::vector<TrackInfo>& tracks() const { return tracks_; }
    // The first track of a type, or nullptr.
    const TrackInfo* firstTrack(MediaType type) const;
    const TrackInfo* track(int index) const;
    // Container duration in seconds (0 when unknown); in a file cut short, as
    // far as its longest track is held.
    double duration() const { return duration_; }
    // Where the file's time 0 lies on its streams' timestamps, in seconds.
    // Every time this library hands out or takes (track ranges, reader
    // ranges, frame and sample times) is measured from it. A file whose
    // streams start at 0 (or only its sound before) keeps its timestamps as
    // they are; one whose streams all start later (a camcorder's transport
    // stream, a file written with an offset), or whose picture starts before
    // 0 (a broadcast clock that ran over its top during the recording),
    // counts from its first picture, or from its first sound when it has no
    // picture, so that time 0 is what the file shows first. The streams keep
    // their places against each other.
    double origin() const { return origin_; }
    // Container metadata tags.
    const std::map<std::string, std::string>& tags() const { return tags_; }
    // Some track of a picture or sound type decodes.
    bool isPlayable() const;

    // Opaque codec parameters of a track, for the readers of this library.
    struct Private;
    const Private& priv() const { return *priv_; }

private:
    MediaFile() = default;
    std::string path_;
    std::string formatName_;
    std::vector<TrackInfo> tracks_;
    double duration_ = 0;
    double origin_ = 0;
    std::map<std::string, std::string> tags_;
    std::unique_ptr<Private> priv_;
};

}  // namespace qf::av
