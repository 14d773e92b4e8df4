#pragma once

// What the main window's progress pill reads of one tab's exports: whether
// there is anything to show, the running export's progress and time left,
// how many wait, and how the finished ones ended. The tab's export queue
// provides it; the pill only reads it, apart from holding finished exports
// on screen while its list is open.

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QObject>

#include "platform/av/media_writer.h"

namespace qf {

// The time left of a running export, from its progress as it comes in. An
// export does not start at the speed it goes on at: sound is prepared and
// measured before the first picture, the encoder takes its first pictures
// into buffers, and the decoders and the frame pipeline warm up. So nothing
// before the first progress counts, the first seconds after it are left out
// of the measure, and there is no figure until the speed has settled (the
// first and the second half of a short stretch agree); a figure far off at
// the start is worse than a few seconds more without one. The encoder's
// costs (below) are measured beside the export at its start, on its
// processors: while they are measured the export goes slower than it will,
// so the stretch its speed is read from begins once they have come.
//
// Shots differ in what they cost to render and to encode (a grainy shot
// takes the encoder three times as long as flat graphics), so the speed of
// the part written says little of the rest by itself. With the encoder's
// and the decoders' cost of each stretch of the timeline measured beforehand
// (ExportCost), the time left is the seconds of timeline left at a time per
// second, plus that cost left at a time per unit of it: every picture costs
// the export some work whatever it holds (composing, converting, writing),
// and the encoder and the decoders more the more it holds. The two rates are those
// that fit the export's progress since it settled best; until stretches of
// different cost have been written, that fit leaves them open, and each
// takes half of the time (of processor seconds, the cost nearly all: see
// kFixedOfProcessor). Without the costs, every second of timeline counts
// the same. The finishing time shown moves towards each new figure rather
// than jumping to it.
//
// The share of the machine the export gets comes and goes with other work.
// On a busy machine the seconds on the clock a stretch takes swing with it,
// while the processor seconds the export's process spends on it hold: so
// where the process's processor time is known, the work is counted in
// processor seconds, and what is left of it is turned into seconds on the
// clock by the processor seconds the process has been getting per second
// lately (kShareOver). Where the measure also gave the whole cost in its
// own processor seconds, the work left is that cost still to be written at
// one rate, kProcessorPerCost or what the export has been spending per unit
// of it (kPerCostWorth), rather than the fit above; without the processor
// time, the fit is of seconds on the clock.
//
// The progress counts the pictures written. The encoder holds a couple of
// seconds of pictures it has been handed, which are partly done, and as many
// more may wait for it rendered; where the queue tells how far the pictures
// have been handed over and rendered, those count partly done (kHeldDone,
// kRenderedDone), or the last seconds would read them as wholly left.
class TimeLeftEstimate {
public:
    // Seconds after the first progress left out of the measure.
    static constexpr double kWarmUp = 3;
    // The least stretch measured before a first figure.
    static constexpr double kFirstAfter = 4;
    // How far the speeds of the stretch's two halves may differ for a first figure.
    static constexpr double kSettled = 0.1;
    // The stretch of recent seconds looked at for the settling.
    static constexpr double kSettling = 8;
    // Seconds after the warm-up when a figure is given, settled or not.
    static constexpr double kLatestFirst = 20;
    // Seconds after the warm-up when a figure is given while the costs are
    // still being measured. Until then the first figure waits for them: a
    // figure by seconds of timeline alone is off by as much as the shots
    // written first cost more or less than the rest (half as much again for
    // a grainy start), and the speed read beside the measure is not the
    // export's own. On a machine busy on every processor the measure takes
    // half a minute to three quarters of one, and beside a load of 80 on 15
    // processors more than a minute (71 s, in an export of 337 s): a figure
    // given at 45 s read 1.70 of the time then left, the one after the costs
    // 0.97.
    static constexpr double kLatestWithoutCosts = 120;
    // How much faster the export goes once the measure beside it is over:
    // far more than the measure's own processor seconds account for (its
    // pictures are composed on the pipeline's threads, beside the export's,
    // and its encoders code on as many threads as the export's). A figure
    // read while the measure still runs counts the speed seen so much
    // faster (the speed read over all of the export since the warm-up).
    static constexpr double kBesideTheMeasure = 1.45;
    // Seconds after the costs came when a figure is given, settled or not
    // (and no sooner than kLatestFirst after the warm-up).
    static constexpr double kLatestAfterCosts = 12;
    // How far the finishing time shown moves towards each new figure.
    static constexpr double kFollow = 0.5;
    // How strongly the fit holds the time per second of timeline and per
    // unit of cost to each other where the progress cannot tell them apart.
    static constexpr double kTowardsEven = 0.001;
    // Seconds of the stretch measured after which the two rates are fitted
    // to its steps rather than to its running totals.
    static constexpr double kStepsAfter = 30;
    // The recent seconds over which the processor seconds the export's
    // process gets per second are read. The share swings with what is being
    // written as well as with the machine's other work: on an idle machine
    // of 15 processors a recorded export used 12 of them in its grainy shots
    // and 9 in the flat graphics between (the encoder has little to do there,
    // and the stages before it cannot use more), so a share read over the
    // last few seconds carries the stretch just written into all the rest
    // (a figure read in the graphics came out a quarter to a third high).
    // Half a minute spans a dear stretch and a cheap one and still follows a
    // lasting change of the machine's load within it; over the recorded
    // exports, busy and idle, it reads as many figures within a fifth as a
    // longer stretch and more than 10 s.
    static constexpr double kShareOver = 30;
    // Beside other work, the processor seconds the measure takes come out
    // of the other work's share of the machine rather than the export's: in
    // 24 recorded H.264 exports beside a hog on every processor, what the
    // export got beside the measure (the process's processor seconds less
    // the measure's own) came to 0.95 to 1.10 of what it got after, while
    // the share read over the first seconds after the measure came to 0.84
    // to 1.29 of what the export got from then on, in one series (in
    // stretches of 4 s, 4.2 to 6.4 processors a second where it got 5.5 in
    // all). So until the share has been read over kShareOver seconds, what
    // the export got beside the measure counts as this many seconds of it,
    // less by as much of kShareOver as has been read. On a machine the
    // process had to itself (kOwnMachine) the measure took the export's
    // processors, and only what comes after counts: idle, the export got
    // 0.82 to 0.92 of what it got after. Over the recorded
    // exports beside the hog, figures within a fifth of the time then left
    // rose from 83 to 97 % in one series of a camera's shots (its worst
    // figures 1.25 to 1.29, now 1.14 to 1.25) and from 90 to 100 % in
    // another; in one of ProRes, four shots whose first and grainiest got
    // half as much again as the rest, fell from 93 to 90 % (0.76 to 0.85,
    // now 0.74 to 0.83).
    static constexpr double kAloneWorth = 30;
    // The share of the processors it may run on above which the process,
    // export and measure together, is taken to have had the machine to
    // itself: recorded exports used 0.88 to 0.97 of 15 idle, and 0.5 to 0.6
    // beside a hog on every processor (H.264 and ProRes).
    static constexpr double kOwnMachine = 0.75;
    // Of the processor seconds an export spends, the share every picture
    // costs alike whatever it holds, until the fit can tell (and all along
    // where the work left is read by the whole cost): the encoder and
    // the decoders take nearly all of them, as the measure counts them
    // (recorded exports of shots of different cost: 0 and a tenth, the rest
    // one and a half times the cost measured). Of the seconds on the clock
    // the stages that do not scale with the cost take far more, half.
    static constexpr double kFixedOfProcessor = 0.1;
    // The processor seconds the export's process spends for each processor
    // second of the cost the measure counts (given with the costs): the
    // encoder over whole groups of pictures rather than the measure's short
    // runs, and every picture composed, converted and written. Twelve
    // recorded H.264 exports of two edits, a camera's shots and four shots
    // of very different cost, idle and beside a hog on every processor:
    // 1.05 to 1.39, ten of them 1.12 to 1.36, and steady from the first
    // stretch to the last (ExportCost::kBurst). Twelve more, recorded after,
    // read every first figure within a fifth of the time then left, and the
    // worst figure of 9 of them. The few seconds of progress read at a first figure
    // say far less: their processor seconds per unit of cost came out from
    // 0.8 to 1.7 times those of the rest of the export (the share of the
    // cost measured in a stretch is off by as much), and the processor
    // seconds left read from them a fifth high in most exports.
    static constexpr double kProcessorPerCost = 1.25;
    // The same for ProRes, whose every picture is coded on its own: the
    // measure's short runs cost its encoder what the export's pictures do,
    // and that encoder is so dear (five times H.264's on a camera's shots)
    // that composing, converting and writing add little to it. Eighteen
    // recorded ProRes 422 HQ exports of two edits, idle and beside a hog:
    // 0.97 to 1.19. Taken at kProcessorPerCost, 5 of their first figures
    // were within a fifth of the time then left (those of a camera's shots
    // read 1.2 to 1.4 for much of the export: the export's own rate takes
    // over only as the cost written grows); at this (and kRenderedDoneIntra), 13.
    static constexpr double kProcessorPerCostIntra = 1.0;
    // How much of the whole cost kProcessorPerCost counts as, against the
    // processor seconds the export has spent per processor second measured
    // on the cost it has written since its speed settled: by three tenths of
    // the cost written, the two count alike. What the measure reads of the
    // whole cost is off by much the same factor in every stretch from one
    // export to the next (three exports of one edit on an idle machine read
    // it a quarter apart), and the rate the export spends at reads that
    // factor from its first stretches on. What it reads of each stretch
    // against the others is off as well, by a sixth or so either way, and a
    // rate fitted to the time per second of timeline and per unit of cost,
    // stretch by stretch, takes that for the rest: over 50 recorded exports,
    // the one rate read every figure within a fifth in 11 against the fit's
    // 9 (of the 23 of 60 to 125 s, 9 against 7), and 69 % of all figures
    // against 66 %.
    static constexpr double kPerCostWorth = 0.3;
    // How far (by the logarithm) the export's own rate may go from
    // kProcessorPerCost before kPerCostWorth counts for less: an encoder
    // or a machine that spends otherwise than those recorded (the same
    // processor seconds as the measure, or two and a half times them) comes
    // to its own rate by three fifths of the cost written.
    static constexpr double kPerCostSpread = 0.15;
    // How much farther the export's own rate strays over a small share of
    // the work written, by the square of the spread, over that share. The
    // first stretch written after the costs came can be one the measure
    // misjudged by half (a recorded export read a grainy stretch at 1.7
    // where it cost the export what its neighbours of 4.2 did): read as far
    // off as that by so little, and counted for more the farther it is, it
    // took a first figure to 2.4 times the time then left.
    static constexpr double kPerCostSpreadEarly = 0.03;
    // How much of their work the pictures the encoder holds (handed over,
    // not yet written) count as done: they have been decoded, composed and
    // converted, the encoder has looked ahead over them, and it has begun
    // coding the first few on its threads. H.264 exports on 15 processors
    // hold 66 pictures (2.2 s of timeline) all through. Once the last was
    // handed over, finishing them took about a third less processor time
    // than writing as many had just before (three exports of a camera's
    // shots beside a hog on every processor: 0.34 to 0.36 done, and a
    // quarter less time on the clock).
    static constexpr double kHeldDone = 0.25;
    // How much of their work the pictures rendered for the encoder and
    // waiting for it count as done: decoded, composed and converted, with
    // the coding all still to do. H.264 exports on 15 processors have 1.8 s
    // of timeline rendered and waiting all through, idle or beside a hog on
    // every processor, and decoding is about a tenth of the processor time
    // measured. Once the last picture was rendered, finishing all those
    // held and waiting took, against writing as many just before, 0.7 to
    // 0.8 of the processor time in six exports of two edits beside the hog
    // and 0.8 to 1.1 in six idle ones (the last shot dearer than those
    // before it): a fifth done, in the middle. Counted a quarter done where
    // held and a tenth where waiting, they count for a little less than
    // that; 10 of those 12 exports read every figure within a fifth of the
    // time then left, and counted half and two fifths done, 6: the worst
    // figures of the six beside the hog, all in their last 11 to 21 s,
    // read 0.70 to 0.81 of the time then left, and now 0.75 to 1.19. Twelve
    // more, recorded after, read 7 against 5, those beside the hog 0.66 to
    // 1.33 against 0.58 to 1.32. H.265 exports spend alike: in three idle
    // ones of a camera's shots, finishing them took 0.8 to 0.9 of the
    // processor time, and their last figures, 0.71 and 0.75 of the time then
    // left counted half and two fifths done, read 0.81 and above.
    static constexpr double kRenderedDone = 0.1;
    // The same for ProRes: none. Its encoder takes nearly all of a
    // picture's work (kProcessorPerCostIntra), so a picture rendered and
    // waiting for it has hardly begun. Twelve recorded ProRes 422 HQ exports
    // of two edits of 20 s, idle and beside a hog, had 0.87 s of timeline
    // rendered and waiting all through; counted two fifths done, the
    // figures of the last quarter minute of six of them read as low as 0.54
    // to 0.77 of the time then left, counted as not begun, 0.71 to 0.86.
    static constexpr double kRenderedDoneIntra = 0;
    // What an export coded with `codec` spends per processor second
    // measured, until its own progress tells, and how much of their work
    // the pictures rendered for its encoder count as done.
    static double processorPerCost(av::VideoEncoding::Codec codec);
    static double renderedDone(av::VideoEncoding::Codec codec);
    // How many seconds of timeline, at the timeline's mean cost, the
    // export's rate over all it has written counts as, against what the shot
    // being written has cost it so far per processor second measured, for
    // the rest of that shot. What the measure misreads of a shot it mostly
    // misreads all through it: its pictures are of one kind, and a few of
    // them coded on their own cost the encoder otherwise than in the export
    // by much the same factor in most of it, while the shots after it are
    // misread each its own way (recorded exports of an edit of four shots of
    // very different cost: a zooming fractal cost the export, per processor
    // second measured, a tenth to a half more than the shots before it; a
    // sharp moving test pattern a sixth less). So the rest of the shot goes
    // at its own rate, counted the more the more of it is written, and the
    // shots after it at the export's. Over twelve such exports, idle and
    // beside a hog, it read 89 % of all figures within a fifth against 83 %;
    // figures in a fractal's last half minute that read 0.83 to 0.87 of the
    // time left read 0.96 to 1.08. Seconds rather than a share of the whole
    // cost: what a shot's own rate is worth goes with how much of it was
    // read, not with how long the timeline is. Counted as 0.03 of the whole
    // cost (6 s of the 200 s edit it was chosen on), three H.265
    // exports of a 36 s edit read the rest of their last shot, 9 s long, by
    // one second of it (kAhead at each end), which cost 1.1 to 1.2 per
    // processor second measured where the rest cost 0.75 to 0.95: their
    // figures some 10 s before the end read 1.25 to 1.27 of the time then
    // left, and counted so, 1.16 to 1.22 at the worst. Over 62 recorded
    // exports of H.264, H.265 and ProRes, 47 read every figure within a
    // fifth against 44; nine read better, one worse (1.18 to 0.83).
    static constexpr double kShotWorth = 6;
    // Seconds of timeline the work runs ahead of the progress: the pictures
    // rendered ahead for the encoder and those it holds. A shot's own rate
    // is read from this far into it, and no longer once the work is this
    // near its end (it is then on the next).
    static constexpr double kAhead = 4;

    void start();
    // The export's encoder (H.264 until told): what the export is taken to
    // spend per processor second measured, and how far the pictures
    // rendered for the encoder count as done. Told after start().
    void setCodec(av::VideoEncoding::Codec codec);
    // The processors the export's process may run on (none told: what it
    // got beside the measure is not read; kAloneWorth). Told after start().
    void setProcessors(int processors);
    // The costs are being measured: the first figure waits for them (until kLatestWithoutCosts).
    void expectCosts();
    // The costs measured, by the share of the whole cost before each point
    // of the timeline (0 to 1 of the progress in, 0 to 1 out); none when
    // they could not be measured, and every second counts the same.
    using Share = std::function<double(double progress)>;
    // `processorSeconds`: the whole cost in the measure's processor seconds,
    // when known: where the export's effort is counted in processor seconds
    // too, the work left is read by it (at processorPerCost() of the
    // export's codec) until the progress has told more. `measuring`: the
    // processor seconds the measure itself took (kAloneWorth).
    void setCosts(Share share, std::optional<double> processorSeconds = std::nullopt, double measuring = 0);
    // Where the shots of the timeline meet (seconds of timeline, of a
    // timeline of `duration` seconds): each shot's own rate is read for its
    // rest (kShotWorth). None given: the export's rate goes for all.
    void setShots(std::vector<double> edges, double duration);
    // Seconds of work after the last picture is written (measuring the file
    // written), counted as left until the export is done.
    void setTail(double seconds);
    // The progress (0 to 1) reached at `now`, with the processor seconds the
    // export's process had used by then (counted from anywhere) when known.
    // Give them with every sample of an export or with none. `handedOver`:
    // how far the encoder has been handed the pictures, when it holds some
    // back (kHeldDone); `rendered`: how far they have been rendered for it
    // (kRenderedDone).
    void sample(double now, double progress, std::optional<double> processor = std::nullopt,
                std::optional<double> handedOver = std::nullopt, std::optional<double> rendered = std::nullopt);
    // Seconds left at `now`; none before the first figure.
    std::optional<double> reading(double now) const;
    // The work left as the latest figure read it, in the units of the
    // effort: processor seconds where they are given, else seconds on the
    // clock (the tail left out); none before the first figure.
    std::optional<double> workLeft() const;

private:
    // A reading: when, the progress, and the effort spent by then: the
    // process's processor seconds where they are known, else the seconds on
    // the clock.
    struct Sample {
        double at = 0, progress = 0, effort = 0;
    };
    bool settled() const;
    // The share of the work taken to be the same for every picture until
    // the fit tells: kFixedOfProcessor of processor seconds, half of the
    // seconds on the clock.
    double fixedShare() const;
    // The work done by `progress`: seconds of timeline and the encoder's
    // cost, split by fixedShare(), as far as anything is known before the fit.
    double work(double progress) const;
    // Adds a reading to the fit's sums.
    void add(const Sample& s);
    void update(const Sample& s);
    // The work left after `progress` (in the units of effort), fitted to
    // the progress since it settled.
    std::optional<double> fittedLeft(double progress) const;
    // Seconds on the clock per unit of effort, lately: 1 where the effort is
    // the seconds on the clock.
    std::optional<double> secondsPerEffort() const;

    std::optional<double> progressFrom_;  // when the first progress came
    std::optional<bool> processor_;       // whether the effort is processor time, from the first sample on
    // The readings after the warm-up, the last kSettling seconds' until it settled
    std::deque<Sample> samples_;
    // Every reading of the last kShareOver seconds (and the one before them).
    std::deque<Sample> recent_;
    std::optional<Sample> first_;  // the first reading of all
    int processors_ = 0;
    // The processor seconds a second the export got beside the measure, where
    // other work held part of the machine (kAloneWorth).
    std::optional<double> alone_;
    std::optional<Sample> afterWarmUp_;  // the first reading after the warm-up
    std::optional<Sample> from_;         // where the speed is measured from, once settled
    // The least-squares sums of the readings from there on: x the share of
    // the timeline, y of the cost, t the effort, each counted from there
    // (the totals), and the same of each step from one reading to the next.
    struct Fit {
        int count = 0;
        double xx = 0, yy = 0, xy = 0, xt = 0, yt = 0;
        void add(double x, double y, double t) {
            xx += x * x, yy += y * y, xy += x * y, xt += x * t, yt += y * t;
            ++count;
        }
    };
    Fit totals_, steps_;
    // The last reading added, counted from there (and its seconds on the clock).
    struct Reached {
        double x = 0, y = 0, t = 0, seconds = 0;
    };
    Reached reached_;
    bool refresh_ = false;  // the stretch started afresh; its figure is not in yet
    std::optional<double> finishAt_;
    std::optional<double> workLeft_;
    bool costsAwaited_ = false;
    std::optional<double> costsCame_;  // when the costs came, before a first figure
    std::optional<double> latest_;     // the time of the latest sample
    Share share_;
    std::optional<double> costSeconds_;  // the whole cost in the measure's processor seconds
    double perCost_ = kProcessorPerCost;  // what the export is taken to spend per unit of it at first
    double renderedDone_ = kRenderedDone;  // how far a picture rendered for the encoder counts as done
    // The shots' edges by the progress (0 and 1 among them), and the
    // progress the work runs ahead by; empty: no shots.
    std::vector<double> shots_;
    double ahead_ = 0;
    double shotWorth_ = 0;  // kShotWorth, as a share of the timeline
    // Of the shot being written: its index, where its own rate is read from,
    // and that rate as last read (while the work was still within it).
    struct Shot {
        std::size_t index = 0;
        Sample from;
        std::optional<double> seen;
        double written = 0;  // the cost it was read over, a share of the whole
    };
    std::optional<Shot> shot_;
    // The shot a point of the progress lies in, by its index; none without shots.
    std::optional<std::size_t> shotAt(double progress) const;
    // The processor seconds per processor second measured for the rest of
    // shot `index`, at `s`, given the export's rate `perCost`.
    double shotRate(const Sample& s, std::size_t index, double perCost);
    double tail_ = 0;
};

struct ExportProgress {
    // No export queued, running or finished: the pill shows nothing.
    bool empty = true;
    // The running export's progress, 0 to 1; none when nothing runs.
    std::optional<double> running;
    // Estimated seconds left of the running export, once known.
    std::optional<double> timeLeft;
    int waiting = 0;
    // How finished exports ended: a failure outranks any success.
    bool anyFailed = false;
    bool anyDone = false;
};

class ExportProgressSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual ExportProgress exportProgress() const = 0;
    // True while the export list is open: finished exports stay listed until
    // it closes.
    virtual void setHoldOpen(bool hold) = 0;

signals:
    void progressChanged();
};

}  // namespace qf
