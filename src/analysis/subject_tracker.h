#pragma once

// Finds the subject the user clicked in one video frame and follows it through
// neighbouring frames: every analysed frame is split into numbered foreground
// instances, the clicked instance is chosen in the first frame, and in each
// later frame the instances that overlap the subject of the frame before are
// taken as the subject.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/av/media_file.h"
#include "platform/vision/foreground_instances.h"

namespace qf {

class SubjectTracker {
public:
    // The fewest seconds between two analysed frames (about 32 a second,
    // whatever the source's rate).
    static constexpr double kLeastSpacing = 0.03133333333333333;

    // One analysed frame.
    struct Frame {
        double time = 0;  // presentation time in the source, seconds
        // The frame's foreground instances; none when nothing was found.
        std::shared_ptr<const vision::InstanceMask> observation;
        // The size of the analysed picture, which mattes are rendered for.
        int width = 0;
        int height = 0;
    };
    // The subject within one frame.
    struct Choice {
        std::vector<int> labels;        // the instances (1…255) that make up the subject
        std::vector<std::uint8_t> map;  // one entry per mask pixel, row by row: 1 on the subject
        int width = 0;                  // instance mask columns
        int height = 0;                 // and rows
        int area = 0;                   // subject pixels

        friend bool operator==(const Choice&, const Choice&) = default;
    };

    virtual ~SubjectTracker() = default;

    // The frames of one video track from `from` to `to` (source seconds),
    // decoded at width × height and analysed, in presentation order; none when
    // the span is empty or the media cannot be read. Slow: runs off the main
    // thread, and stops early with the frames so far once `cancelled` is set.
    virtual std::optional<std::vector<Frame>> read(const std::shared_ptr<const av::MediaFile>& file, int track,
                                                   double from, double to, int width, int height,
                                                   const std::atomic<bool>* cancelled);
    // The instance at or near a point (fractions of the frame's width and
    // height from its top-left corner); none when nothing stands out there.
    virtual std::optional<Choice> chosen(const Frame& in, double x, double y);
    // The same subject in the next frame, by overlap; none when it is lost.
    virtual std::optional<Choice> follow(const Choice& previous, const Frame& in);
    // The matte of those instances at width × height, row by row from the
    // top, 0…255 (all zero without labels or instances).
    virtual std::vector<std::uint8_t> matte(const Frame& frame, const std::vector<int>& labels, int width, int height);
};

}  // namespace qf
