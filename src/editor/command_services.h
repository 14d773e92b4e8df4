#pragma once

// The outside services the editing commands lean on that belong to other
// parts of the program: the sound-level measure of the export pipeline, the
// subject tracker and matte store of media analysis, and the still render of
// the renderer; plus how work leaves and comes back to the main thread and
// how the keyboard's modifier state is read. The app fills in the real ones as
// those parts land; tests hand in their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QImage>
#include <QObject>

#include "model/project.h"
#include "platform/core/uuid.h"
#include "render/still_render.h"

namespace qf {

class MediaStore;
struct MediaRuntime;

// Finds a subject in the frames of a movie and follows it from frame to frame.
class SubjectTracker {
public:
    // One frame read for tracking, with its foreground-instance segmentation
    // (none when the segmentation found nothing). The payload is the tracker's own.
    struct Frame {
        double time = 0;  // source seconds
        std::shared_ptr<const void> segmentation;
    };
    // The subject chosen in one frame.
    struct Choice {
        std::vector<int> labels;            // the instances that make up the subject
        std::vector<std::uint8_t> pixels;   // the subject's pixel map, width × height
        int width = 0;
        int height = 0;
        double area = 0;
    };

    virtual ~SubjectTracker() = default;
    // Every frame whose time lies in [from − 0.001, to − 0.0001), scaled to
    // width × height, in time order; none when the media cannot be read.
    // Runs off the main thread.
    virtual std::optional<std::vector<Frame>> read(const MediaRuntime& media, double from, double to, int width,
                                                   int height) = 0;
    // The instance under a point (fractions of the stored frame from its
    // top-left corner), or none when nothing stands out there.
    virtual std::optional<Choice> chosen(const Frame& in, double x, double y) = 0;
    // The same subject in the next frame, by overlap; none when it is lost.
    virtual std::optional<Choice> follow(const Choice& previous, const Frame& in) = 0;
    // The mask bytes of those instances at that size (no labels: an empty mask).
    virtual std::vector<std::uint8_t> matte(const Frame& frame, const std::vector<int>& labels, int width,
                                            int height) = 0;
};

// The process-wide store of subject mattes the renderer reads.
class SubjectMatteStore {
public:
    // One subject's run of mattes; `range` is set once it is finished.
    struct Track {
        virtual ~Track() = default;
        std::optional<Project::ClosedRange> range;
    };

    virtual ~SubjectMatteStore() = default;

    // Guards the store's state and `count`; callers raise `count` by one under
    // it whenever new mattes arrived, so the renderer knows to look again.
    std::mutex lock;
    std::uint64_t count = 0;

    // Starts a new track of mattes of that size for the subject.
    virtual std::shared_ptr<Track> begin(const Uuid& subject, int width, int height) = 0;
    // Appends one frame's mask at a source time.
    virtual void add(std::vector<std::uint8_t> mask, double at, Track& to, const Uuid& of) = 0;
    // Records the track's range, makes it the subject's current track and
    // writes the subject's matte file.
    virtual void finish(Track& track, const Uuid& of, Project::ClosedRange range) = 0;
    // Discards an unfinished track.
    virtual void abandon(Track& track, const Uuid& of) = 0;
    // Called under `lock`: the subject's current track, read from its file on
    // first use; none when there is none.
    virtual std::shared_ptr<Track> loaded(const Uuid& subject) = 0;
};

struct CommandServices {
    // A clip's loudness and peak in dB from its media's waveform; none without
    // a waveform or a usable peak.
    std::function<std::optional<double>(const Clip&, MediaStore&)> envelopeDB;
    std::function<std::optional<double>(const Clip&, MediaStore&)> peakDB;

    std::shared_ptr<SubjectTracker> tracker;
    std::shared_ptr<SubjectMatteStore> mattes;
    std::shared_ptr<StillRender> stills;

    // Runs work off the main thread.
    std::function<void(std::function<void()>)> background;
    // Hands work back to the main thread; it runs only while `context` lives.
    std::function<void(QObject* context, std::function<void()>)> toMain;
    // The keyboard modifiers held at this moment.
    std::function<Qt::KeyboardModifiers()> modifiers;
    // Ends the editing of a text field that has the keyboard (a rename or a
    // search in the library), so a click elsewhere in the library commits it.
    std::function<void()> endTextEditing;

    // The services the app runs with: the parts that have not landed yet are
    // empty, and the commands then act as if nothing could be measured,
    // tracked or rendered.
    static CommandServices& standard();
};

}  // namespace qf
