#pragma once

// What each stretch of an export costs, measured before it is written. Shots
// differ in what their pictures cost: a grainy shot takes the encoder three
// times as long as flat moving graphics, a dense source takes longer to
// decode, a dissolve decodes two. An export's speed so far says little of
// the rest unless the rest is known to cost the same. So a few pictures from
// a few places in each stretch of the timeline are rendered as the export
// renders them and encoded by the export's own encoder on as many threads, at
// the quality its bit rate buys over the export (a constant rate factor,
// found on the way), and,
// on a second thread, a few frames of every source where it plays in the
// stretch are decoded as the export decodes them: the stretch's cost is the
// processor time the encoder took a picture, and the decoders a second.
// Processor time, not the time on the clock: the measure runs beside the
// export and other work, and the share of the machine it gets says nothing
// of the pictures. (Composing runs on the pipeline's threads, whose time is
// not this thread's to read; what it costs beside the encoder and the
// decoders the time left learns from the export's own progress.)

#include <atomic>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/av/media_writer.h"
#include "render/composition/composition_builder.h"

namespace qf {

// The cost of a timeline, by equal parts: each part's cost in processor
// seconds per second of timeline, the encoder's and the decoders'.
struct ExportCost {
    double duration = 0;
    std::vector<double> parts;
    // Of each part's cost, the decoders' share.
    std::vector<double> decoding = {};
    // Where the shots meet, in seconds: where a layer that plays media or
    // covers the canvas comes in or goes (titles over a shot are of it).
    std::vector<double> shots = {};
    // The encoder the runs were coded with, the export's.
    av::VideoEncoding::Codec codec = av::VideoEncoding::Codec::h264;
    // What measuring took: seconds on the clock and of processor time (on
    // all of its threads).
    double measuredIn = 0;
    double processorSeconds = 0;
    // H.264 and HEVC: the rate factor the runs came to, at which they cost
    // the export's bit rate, and the bytes a picture they were coded in
    // (each run at the rate factor it was coded at); none for ProRes.
    std::optional<double> rateFactor = {};
    std::optional<double> codedBytes = {};
    // Each run as measured, in the order the export meets them: the part it
    // was counted for, the time of its first picture and the encoder's
    // processor seconds per second of timeline it read (none where it could
    // not be coded), and the rate factor it was coded at. For looking into
    // the measure.
    struct Measured {
        int part = 0;
        double from = 0;
        std::optional<double> cost;
        // H.264 and HEVC: the rate factor it was last coded at.
        std::optional<double> rateFactor = {};
    };
    std::vector<Measured> runs = {};
    // How far from the timeline's mean cost each stretch is taken to cost,
    // as a share of how far from it the stretch was measured to
    // (believedFrom()).
    double believed = kBelieved;

    // The cost of the timeline from its start up to `seconds` (each part
    // costs evenly over its span).
    double upTo(double seconds) const;
    double total() const { return upTo(duration); }
    // The share of the whole cost that lies before `seconds`, 0 to 1.
    double shareUpTo(double seconds) const;
    // The most of `believed`, however well the runs agree. A few
    // pictures of a stretch, coded on their own beside other work, read it
    // a sixth off either way (the same stretch measured in different
    // exports, and set beside what writing it took), while the stretches of
    // an edit differ in cost by twice and more: taken at their word, the
    // dearest stretches measured are read too dear and the cheapest too
    // cheap. Recorded exports of shots of different cost fit what writing
    // them took best at 0.7 to 0.9 of the difference measured.
    static constexpr double kBelieved = 0.8;
    // What the runs measured say of the parts' costs `parts`, by the costs
    // the runs of each stretch read (`stretches`, a part's stretches each on
    // its own): kBelieved, or less where the parts differ by little more than
    // the runs of one stretch do among themselves. Those runs read pictures
    // of one kind, and how far apart they come is how far off a part's cost
    // can be read by chance: so much of the spread between the parts is
    // taken as chance. Half of H.264's runs came within a tenth of their
    // stretch's mean, and a camera's shots, which cost much the same all
    // through, differ from part to part by little more (believed 0 to 0.44
    // in 18 recorded exports, which read as they did at kBelieved, every
    // phase within a fifth at the median); H.265 codes six pictures on
    // their own so differently from one place to the next that half its
    // runs came at 0.6 or 1.4 times their stretch's mean or farther, in the
    // same places in every export. Taken at kBelieved, three recorded H.265
    // exports of a camera's shots read their last 20 s a quarter high (1.23
    // to 1.27); at what their runs left (0), 1.17 at most. (Three recorded
    // after read 1.25 to 1.27 either way 10 s before the end, where the rest
    // of their last shot went at what a second of it had cost: see
    // TimeLeftEstimate::kShotWorth.) Shots of very different cost, whose
    // runs agree within each, keep kBelieved.
    static double believedFrom(const std::vector<double>& parts, const std::vector<std::vector<double>>& stretches);
    // The share of the whole cost before `seconds` as the export is likely
    // to spend it: `believed` of the share measured, the rest spread evenly
    // over the timeline.
    double likelyShareUpTo(double seconds) const;

    // Runs of pictures taken in each stretch the timeline is cut in, spread
    // evenly over it (and as many more at most for the stretches of other
    // layers they miss: a dissolve, a title coming in), and the pictures of
    // each, taken one after another: a key frame and those after it, whose
    // kinds cost differently. Four rather than two: a camera's shots, whose
    // pictures cost more or less as the light and the motion change within
    // a shot, were read with two runs a stretch 0.08 apart from one export
    // to the next (each stretch's share of the whole, by the logarithm) and
    // each stretch cost the export 0.13 to 0.20 off its share measured; with
    // four, 0.03 to 0.05 and 0.07 to 0.18, for a third more of the measure's
    // processor time. Six pictures a run rather than three: an export codes
    // most pictures between others it predicts them from, and how much those
    // cost against the first after a key frame goes with what they hold. Two
    // after the key frame read a zooming fractal a tenth to a half cheaper,
    // against the shots before it, than the export found it (what the
    // export spent per processor second measured on an edit of four such
    // shots: 1.28 to 1.82 from one export to the next); five read the
    // fractal as the shots before it, and the edit at 1.20 to 1.56, idle
    // or beside a hog on every processor. The measure takes twice the
    // processor time (a twentieth of an H.264 export's beside it, a tenth
    // beside a hog) and the costs come a few seconds later.
    static constexpr int kRuns = 4;
    static constexpr int kBurst = 6;
    // Runs encoded at once at most, each on a thread of its own.
    static constexpr int kEncoders = 3;
    // Runs rendered at once at most, each by a renderer of its own: one renderer
    // seeking from run to run kept the encoders waiting (it took four fifths
    // of the measure's time on a camera's shots; two, a tenth).
    static constexpr int kRenderers = 2;
    // What the pictures of the runs being rendered and encoded may hold
    // together, where more than two runs are held: large pictures (4K,
    // HDR's floating-point pixels) are rendered and encoded fewer at a time,
    // one renderer and one encoder at the least (a run rendered while the
    // one before it is encoded). Each encoder at work holds far more than its
    // run besides: an H.264 or HEVC encoder coding six 4K pictures takes
    // 500 to 600 MB of its own, so a second one beside the export's encoder
    // would cost more than all the pictures here.
    static constexpr std::size_t kHeldBytes = std::size_t{256} << 20;
    struct AtOnce {
        int renderers = 1;
        int encoders = 2;
    };
    // The renderers and encoders at work at once for pictures of `frameBytes` each.
    static AtOnce atOnce(std::size_t frameBytes);
    // The rate factors of the encoders' constant quality the runs are coded
    // at: the first guess (the encoders' own default), the finest and the
    // coarsest taken (the finest short of lossless coding, which the
    // export's profile does not allow).
    static constexpr double kFirstRateFactor = 23;
    static constexpr double kFinestRateFactor = 1;
    static constexpr double kCoarsestRateFactor = 51;
    // Steps of the rate factor that halve the bytes of a picture, until a
    // run coded twice tells, and the fewest and most taken from one.
    static constexpr double kStepsPerHalving = 6;
    static constexpr double kFewestStepsPerHalving = 1;
    static constexpr double kMostStepsPerHalving = 12;
    // The fewest steps a halving that carry the runs measured so far. Grain
    // near where its detail goes can halve its bytes in a step or two, and
    // the run that tells so is coded again by it; but carried over the
    // whole history, a step a halving took every shot after the grain to
    // come near the grain's rate factor: in one series of exports of an edit
    // of grain, moving graphics, a cellular pattern and a fractal zoom, the
    // runs of the zoom came ten steps coarser than in the other series, and
    // the zoom read at two thirds of its cost (the worst figures of the time
    // left 0.54 to 0.57 of the time then left).
    static constexpr double kFewestStepsCarried = kStepsPerHalving;
    // How far off the target bit rate a run may come (as a ratio) before it
    // is coded again, and how many times a run is coded at most.
    static constexpr double kNearEnough = 1.3;
    static constexpr int kMostCodings = 4;
    // Frames decoded one after another, after the first, where each stretch
    // of media plays in a part.
    static constexpr int kDecoded = 8;

    // How many parts a timeline of `duration` seconds is sampled in: one
    // for every kSecondsPerPart, no fewer than kFewestParts, no more than
    // kMostParts.
    static constexpr double kSecondsPerPart = 8;
    static constexpr int kFewestParts = 6;
    static constexpr int kMostParts = 12;
    static int partsFor(double duration);

    // Where the runs of a timeline of `duration` seconds cut in `count`
    // parts are taken, in the order the export meets them: the part each is
    // counted for and the time of its first picture (the others follow a
    // frame apart). `changes`: where a layer comes in or goes.
    struct Run {
        int part = 0;
        double from = 0;
    };
    static std::vector<Run> runsFor(double duration, int count, std::vector<double> changes, double frameSeconds);

    // The processor seconds spent so far by the other threads of this
    // process named as the calling thread is (the threads it started).
    static double helperSeconds();

    // Measures `built` as encoded with `encoding`, on its threads; none when no picture could be rendered or encoded, or when
    // `cancelled` turns true on the way. Waits for the frames: call it on a
    // worker.
    static std::optional<ExportCost> measure(const BuiltTimeline& built, av::VideoEncoding encoding,
                                             const std::atomic<bool>* cancelled = nullptr);
};

}  // namespace qf
