// What the stretches of an export cost, measured before writing, and the
// time left counted in that cost: on synthetic exports whose shots cost
// different times, and the measure on a real edit that goes from flat
// pictures to grain half way.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "export/export_cost.h"
#include "export/export_job.h"
#include "export/export_progress.h"
#include "export/prores_sample.h"
#include "export_fixture.h"

namespace qf {
namespace {

TEST(ExportCost, CostsUpToAPointOfTheTimeline) {
    const ExportCost cost{.duration = 8, .parts = {1, 3, 3, 1}};  // parts of 2 s
    struct Case {
        double seconds, upTo;
    };
    for (const Case& c : std::vector<Case>{{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 5}, {6, 14}, {7, 15}, {8, 16}, {9, 16}}) {
        EXPECT_DOUBLE_EQ(cost.upTo(c.seconds), c.upTo) << c.seconds;
        EXPECT_DOUBLE_EQ(cost.shareUpTo(c.seconds), c.upTo / 16) << c.seconds;
    }
    // Nothing measured: every second counts the same.
    const ExportCost none{.duration = 8, .parts = {}};
    EXPECT_DOUBLE_EQ(none.shareUpTo(2), 0.25);
    EXPECT_EQ(ExportCost::partsFor(0), 0);
    EXPECT_EQ(ExportCost::partsFor(2), ExportCost::kFewestParts);
    EXPECT_EQ(ExportCost::partsFor(80), 10);
    EXPECT_EQ(ExportCost::partsFor(3600), ExportCost::kMostParts);
}

// An export made of shots, each `seconds` of timeline whose pictures cost
// the encoder `cost` (processor seconds per second of timeline, as measured)
// beside what every picture costs whatever it holds; `fixed` is the share of
// the whole export's time that part takes. The progress starts after
// `before` seconds (sound measured first).
struct Shots {
    std::vector<double> seconds, cost;
    double fixed = 0.5;
    double before = 0;
    double after = 0;  // seconds of work after the last picture is written
    double length() const {
        double sum = 0;
        for (double s : seconds) sum += s;
        return sum;
    }
    // Seconds each shot takes to write: 100 s for all of them.
    std::vector<double> wall() const {
        double encoder = 0;
        for (std::size_t i = 0; i < seconds.size(); ++i) encoder += cost[i] * seconds[i];
        std::vector<double> out;
        for (std::size_t i = 0; i < seconds.size(); ++i)
            out.push_back(100 * (fixed * seconds[i] / length() + (1 - fixed) * cost[i] * seconds[i] / encoder));
        return out;
    }
    double total() const { return before + 100 + after; }
    double progressAt(double t) const {
        t -= before;
        if (t < 0) return 0;
        double done = 0;
        const std::vector<double> w = wall();
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (t < w[i]) return (done + seconds[i] * t / w[i]) / length();
            t -= w[i];
            done += seconds[i];
        }
        return 1;
    }
    // The share of the whole cost before a point of the progress, with the
    // cost of each shot measured `off` times its truth.
    TimeLeftEstimate::Share share(const std::vector<double>& off = {}) const {
        ExportCost measured;
        measured.duration = length();
        // Parts of a second.
        for (std::size_t i = 0; i < seconds.size(); ++i)
            for (int k = 0; k < static_cast<int>(seconds[i]); ++k)
                measured.parts.push_back(cost[i] * (off.empty() ? 1.0 : off[i]));
        return [measured](double progress) { return measured.shareUpTo(progress * measured.duration); };
    }
};

struct Reading {
    double at, shown, truth;
};

// Runs an export's progress through the estimate, one sample per 0.5 % as
// the job reports it; `setUp` gives the estimate what the queue would, and
// `at` runs before each sample.
std::vector<Reading> simulate(const Shots& shots, const std::function<void(TimeLeftEstimate&)>& setUp,
                              const std::function<void(TimeLeftEstimate&, double)>& at = {}) {
    TimeLeftEstimate estimate;
    estimate.start();
    if (setUp) setUp(estimate);
    std::vector<Reading> out;
    double reported = 0;
    const double total = shots.total();
    for (double t = 0; t < total; t += 0.05) {
        if (at) at(estimate, t);
        const double p = shots.progressAt(t);
        if (p - reported >= 0.005) {
            reported = p;
            estimate.sample(t, p);
        }
        if (auto left = estimate.reading(t)) out.push_back({t, *left, total - t});
    }
    return out;
}

// Shots of very different cost in every order: a grainy one six times as
// costly to the encoder as flat graphics first, last, between others, after
// a sound measured before the first picture; the encoder taking a third, a
// half or two thirds of the export's time. With each shot's cost known, the
// first figure is within a fifth of the truth, and once a second kind of
// shot has been written for 15 s every figure is within a tenth; going
// by seconds of timeline alone, the first figure of a grainy start is off
// by far more.
TEST(ExportTimeLeft, WithTheCostsMeasuredTheFirstFigureIsNearTheTruthWhateverTheOrderOfTheShots) {
    struct Case {
        const char* name;
        std::vector<double> seconds, cost;
        double before = 0;
    };
    const std::vector<Case> cases = {
        {"grain first", {25, 25, 25, 25}, {8, 1.3, 2.4, 3}},
        {"grain last", {25, 25, 25, 25}, {1.3, 2.4, 3, 8}},
        {"grain in the middle", {30, 30, 30}, {1.3, 8, 2.4}},
        {"grain after the sound is measured", {20, 20, 20, 20}, {8, 1.3, 2.4, 1.3}, 9},
        {"many short shots", {8, 8, 8, 8, 8, 8, 8, 8, 8, 8}, {8, 1.3, 1.3, 8, 1.3, 2.4, 8, 1, 1.3, 8}},
    };
    for (const Case& c : cases) {
        for (const double fixed : {0.35, 0.5, 0.65}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", the encoder's share " << 1 - fixed);
            const Shots shots{c.seconds, c.cost, fixed, c.before};
            const auto known = simulate(shots, [&](TimeLeftEstimate& e) { e.setCosts(shots.share()); });
            ASSERT_FALSE(known.empty());
            EXPECT_LE(known.front().at, c.before + TimeLeftEstimate::kWarmUp + TimeLeftEstimate::kLatestFirst);
            EXPECT_NEAR(known.front().shown / known.front().truth, 1, 0.2) << "the first figure at " << known.front().at;
            // Judged from 15 s into the second shot.
            const double judged = c.before + shots.wall()[0] + 15;
            for (const Reading& r : known) {
                if (r.at < judged || r.truth < 5) continue;
                EXPECT_NEAR(r.shown / r.truth, 1, 0.1) << "at " << r.at << " s: " << r.shown << " for " << r.truth;
            }
        }
    }
    // The same shots by seconds of timeline: the first figure of a grainy start reads half as much again.
    const Shots grainFirst{cases[0].seconds, cases[0].cost};
    const auto blind = simulate(grainFirst, nullptr);
    ASSERT_FALSE(blind.empty());
    EXPECT_GT(blind.front().shown / blind.front().truth, 1.3);
}

// Measured costs are never exact. With each shot's cost read a fifth high or
// low, the first figure is off by no more than a fifth, and no figure by
// more than the dearest misreading over the cheapest (1.2 / 0.8).
TEST(ExportTimeLeft, CostsMeasuredSomewhatOffMoveTheFiguresByNoMoreThanTheyAreOff) {
    const Shots shots{{25, 25, 25, 25}, {8, 1.3, 2.4, 3}};
    for (const std::vector<double>& off :
         std::vector<std::vector<double>>{{1.2, 0.8, 1.2, 0.8}, {0.8, 1.2, 0.8, 1.2}, {1, 1.2, 1.2, 1.2}}) {
        SCOPED_TRACE(::testing::Message() << off[0] << " " << off[1] << " " << off[2] << " " << off[3]);
        const auto readings = simulate(shots, [&](TimeLeftEstimate& e) { e.setCosts(shots.share(off)); });
        ASSERT_FALSE(readings.empty());
        EXPECT_NEAR(readings.front().shown / readings.front().truth, 1, 0.2) << "the first figure";
        for (const Reading& r : readings) {
            if (r.truth < 5) continue;
            EXPECT_NEAR(r.shown / r.truth, 1, 0.5) << "at " << r.at << " s: " << r.shown << " for " << r.truth;
        }
    }
}

// The first figure waits for costs being measured, and comes once the speed
// has been measured for a while after them (the measure slows the export it
// runs beside); costs that never come hold it back no longer than the latest
// first figure. Costs that come after it replace the figure (which went by
// seconds of timeline) once the speed has been measured afresh with them.
TEST(ExportTimeLeft, TheFirstFigureWaitsForTheCostsButNotForever) {
    const Shots shots{{25, 25, 25, 25}, {8, 1.3, 2.4, 3}};
    struct Case {
        const char* name;
        std::optional<double> arrive;  // when the costs come
        bool measured;                 // or that they could not be measured
        double firstFrom, firstBy;     // the first figure comes between these
    };
    const double latest = TimeLeftEstimate::kWarmUp + TimeLeftEstimate::kLatestFirst;
    // The next progress after a moment comes at most 1.5 s later (0.5 % of
    // the grainy shot), and the first comes 1.5 s after the start.
    const double after = 12 + TimeLeftEstimate::kFirstAfter;
    for (const Case& c : std::vector<Case>{{"costs at 12 s", 12, true, after, after + 1.6},
                                           {"none measured, at 12 s", 12, false, after, after + 1.6},
                                           {"costs never come", std::nullopt, true, latest, latest + 3.1},
                                           {"costs after the first figure", 40, true, latest, latest + 3.1}}) {
        SCOPED_TRACE(c.name);
        bool given = false;
        const auto readings = simulate(
            shots, [](TimeLeftEstimate& e) { e.expectCosts(); },
            [&](TimeLeftEstimate& e, double t) {
                if (given || !c.arrive || t < *c.arrive) return;
                given = true;
                e.setCosts(c.measured ? shots.share() : nullptr);
            });
        ASSERT_FALSE(readings.empty());
        EXPECT_GE(readings.front().at, c.firstFrom);
        EXPECT_LE(readings.front().at, c.firstBy);
        if (!c.measured || !c.arrive) continue;
        const double counted = *c.arrive + TimeLeftEstimate::kFirstAfter + 1.6;
        for (const Reading& r : readings) {
            if (r.at < counted || r.truth < 5) continue;
            EXPECT_NEAR(r.shown / r.truth, 1, 0.1) << "at " << r.at << " s: " << r.shown << " for " << r.truth;
        }
    }
}

// The last seconds: the file written, a levelled export measures it before
// it is done. Those seconds are counted as left, so the reading reaches
// nought when the export is done rather than seconds before.
TEST(ExportTimeLeft, WorkAfterTheLastPictureIsCountedAsLeft) {
    constexpr double kTail = 3;
    const Shots shots{{60}, {1}, 0.5, 0, kTail};
    const auto readings = simulate(shots, [&](TimeLeftEstimate& e) { e.setTail(kTail); });
    ASSERT_FALSE(readings.empty());
    for (const Reading& r : readings) {
        if (r.at < 95) continue;
        EXPECT_NEAR(r.shown, r.truth, 0.75) << "at " << r.at << " s";
    }
}

// The progress of a real export as it came in (every report, 0.5 %): 100 s
// of 1080p30 cut from four shots with dissolves and two titles (a grainy
// quarter, then sharp moving graphics, a cellular pattern, a fractal zoom),
// written beside a processor hog on every core of a machine that others kept
// busy as well (load 40), 130.3 s from the button to done, with the costs of
// its twelve stretches as they were measured, 25.1 s after the button. The
// grain costs the encoder four to seven times what the graphics do: by
// seconds of timeline alone the first figure reads far too high; counted in
// the costs it is within a fifth of the time then left.
TEST(ExportTimeLeft, ARecordedExportOfShotsOfDifferentCostReadsWithinAFifthFromItsFirstFigure) {
    const std::vector<std::pair<double, double>> reported = {
        {0.00, 0.0000}, {5.47, 0.0050}, {5.93, 0.0100}, {6.81, 0.0153}, {7.60, 0.0207}, {9.31, 0.0260},
        {10.05, 0.0313}, {10.91, 0.0363}, {11.56, 0.0413}, {12.48, 0.0467}, {13.30, 0.0520}, {14.18, 0.0573},
        {15.42, 0.0627}, {15.99, 0.0677}, {17.17, 0.0727}, {18.25, 0.0780}, {19.16, 0.0830}, {19.81, 0.0880},
        {20.75, 0.0930}, {21.47, 0.0983}, {22.66, 0.1037}, {23.37, 0.1087}, {24.77, 0.1140}, {25.57, 0.1190},
        {26.85, 0.1243}, {28.22, 0.1297}, {28.67, 0.1350}, {30.33, 0.1400}, {30.84, 0.1453}, {32.18, 0.1507},
        {32.50, 0.1557}, {33.58, 0.1610}, {34.01, 0.1660}, {35.13, 0.1710}, {35.74, 0.1760}, {36.86, 0.1810},
        {37.40, 0.1860}, {38.40, 0.1913}, {39.46, 0.1963}, {40.21, 0.2013}, {41.24, 0.2063}, {41.78, 0.2117},
        {43.20, 0.2167}, {43.57, 0.2217}, {45.24, 0.2267}, {45.75, 0.2317}, {46.10, 0.2367}, {47.15, 0.2420},
        {47.49, 0.2470}, {47.94, 0.2520}, {48.27, 0.2570}, {48.59, 0.2620}, {48.83, 0.2670}, {49.05, 0.2720},
        {49.32, 0.2773}, {49.61, 0.2823}, {49.97, 0.2873}, {50.23, 0.2923}, {50.59, 0.2973}, {50.84, 0.3023},
        {51.11, 0.3073}, {51.40, 0.3123}, {51.80, 0.3173}, {52.06, 0.3223}, {52.36, 0.3273}, {52.61, 0.3323},
        {52.95, 0.3377}, {53.29, 0.3427}, {53.66, 0.3477}, {53.95, 0.3527}, {54.56, 0.3580}, {54.87, 0.3630},
        {55.22, 0.3680}, {55.52, 0.3730}, {55.90, 0.3783}, {56.25, 0.3833}, {56.60, 0.3883}, {56.88, 0.3933},
        {57.36, 0.3983}, {57.70, 0.4033}, {58.05, 0.4083}, {58.34, 0.4137}, {58.57, 0.4187}, {58.87, 0.4237},
        {59.13, 0.4287}, {59.42, 0.4340}, {59.83, 0.4390}, {60.14, 0.4440}, {60.47, 0.4490}, {60.79, 0.4543},
        {61.11, 0.4593}, {61.37, 0.4643}, {61.60, 0.4693}, {62.16, 0.4747}, {62.84, 0.4797}, {63.23, 0.4847},
        {64.98, 0.4897}, {66.14, 0.4947}, {67.00, 0.4997}, {67.60, 0.5047}, {68.32, 0.5097}, {69.09, 0.5147},
        {69.44, 0.5197}, {70.07, 0.5247}, {70.67, 0.5297}, {71.14, 0.5347}, {71.61, 0.5397}, {72.06, 0.5450},
        {72.73, 0.5500}, {73.23, 0.5550}, {73.52, 0.5600}, {74.06, 0.5653}, {74.48, 0.5703}, {75.12, 0.5753},
        {75.45, 0.5803}, {75.93, 0.5857}, {76.22, 0.5907}, {76.70, 0.5957}, {76.92, 0.6007}, {77.38, 0.6057},
        {77.65, 0.6107}, {78.01, 0.6157}, {78.36, 0.6207}, {78.61, 0.6257}, {78.93, 0.6307}, {79.28, 0.6357},
        {79.72, 0.6410}, {80.01, 0.6460}, {80.39, 0.6510}, {80.68, 0.6560}, {80.93, 0.6610}, {81.27, 0.6660},
        {81.55, 0.6710}, {81.88, 0.6760}, {82.24, 0.6810}, {82.55, 0.6860}, {82.97, 0.6910}, {83.24, 0.6960},
        {83.55, 0.7010}, {83.83, 0.7060}, {84.22, 0.7110}, {84.55, 0.7160}, {85.09, 0.7210}, {85.63, 0.7260},
        {86.18, 0.7310}, {86.67, 0.7360}, {87.46, 0.7410}, {88.71, 0.7460}, {89.45, 0.7513}, {90.25, 0.7563},
        {91.09, 0.7613}, {93.06, 0.7663}, {93.39, 0.7713}, {94.32, 0.7763}, {95.13, 0.7813}, {96.35, 0.7863},
        {96.77, 0.7913}, {98.00, 0.7963}, {98.62, 0.8013}, {100.29, 0.8067}, {100.66, 0.8117}, {101.51, 0.8167},
        {102.23, 0.8217}, {103.31, 0.8270}, {103.73, 0.8320}, {104.17, 0.8370}, {104.91, 0.8420}, {106.39, 0.8473},
        {106.94, 0.8523}, {107.69, 0.8573}, {108.76, 0.8623}, {109.49, 0.8677}, {110.12, 0.8727}, {110.68, 0.8777},
        {111.98, 0.8827}, {112.45, 0.8880}, {113.07, 0.8930}, {113.73, 0.8980}, {115.07, 0.9030}, {115.50, 0.9083},
        {116.11, 0.9133}, {116.69, 0.9183}, {118.07, 0.9233}, {118.58, 0.9287}, {119.23, 0.9337}, {119.91, 0.9387},
        {121.33, 0.9437}, {121.64, 0.9490}, {122.79, 0.9540}, {124.00, 0.9590}, {125.12, 0.9640}, {125.77, 0.9690},
        {126.51, 0.9740}, {130.34, 1.0000}};
    constexpr double kDone = 130.34, kCostsAt = 25.1;
    ExportCost measured{.duration = 100,
                        .parts = {4.966, 8.877, 7.348, 1.213, 1.761, 1.170, 2.125, 2.108, 1.159, 4.950, 3.214, 4.174}};
    const auto share = [measured](double progress) { return measured.shareUpTo(progress * measured.duration); };
    struct Case {
        const char* name;
        bool costs;
        double lowest, highest;  // the first figure over the time then left
    };
    for (const Case& c : std::vector<Case>{{"with the costs", true, 0.8, 1.2}, {"by seconds alone", false, 1.25, 10}}) {
        SCOPED_TRACE(c.name);
        TimeLeftEstimate estimate;
        estimate.start();
        if (c.costs) estimate.expectCosts();
        std::optional<double> first;
        bool given = false;
        for (const auto& [at, progress] : reported) {
            if (c.costs && !given && at >= kCostsAt) {
                given = true;
                estimate.setCosts(share);
            }
            estimate.sample(at, progress);
            if (const auto left = estimate.reading(at)) {
                first = *left / (kDone - at);
                break;
            }
        }
        ASSERT_TRUE(first);
        EXPECT_GE(*first, c.lowest);
        EXPECT_LE(*first, c.highest);
    }
}

// ---- the measure on a real edit ---------------------------------------------------------------

// 640×360 at 30 fps, 3 s of heavy grain, kept fine by a low CRF.
QString grainMovie() {
    return test::MediaFixtures::shared().make(
        "export-cost-grain.mp4", {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=3,noise=alls=40:allf=t+u",
                                  "-c:v", "libx264", "-crf", "6", "-preset", "veryfast", "-pix_fmt", "yuv420p"});
}

// Three seconds of a still title over a solid, then three of grain.
struct FlatThenGrain {
    test::OpenedMedia media;
    FlatThenGrain() {
        Project& p = media.project;
        p.width = 640;
        p.height = 360;
        p.fps = 30;
        const Uuid v1 = p.videoTracks.get()[0].id, v2 = p.videoTracks.get()[1].id;
        Clip solid{.trackID = v1, .kind = ClipKind::solid, .start = 0, .duration = 3};
        Clip title{.trackID = v2, .kind = ClipKind::text, .start = 0, .duration = 3};
        title.text.string = "Harbour";
        title.text.size = 60;
        const MediaAsset a = media.open(grainMovie());
        Clip grain{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = 3, .duration = 3};
        p.clips = std::vector<Clip>{solid, title, grain};
    }
};

ExportSettings h264() {
    return ExportSettings{.format = ExportSettings::Format::mp4, .codec = ExportSettings::Codec::h264,
                          .includeAudio = false};
}

std::optional<ExportCost> measureOf(FlatThenGrain& edit, const ExportSettings& settings,
                                    const std::atomic<bool>* cancelled = nullptr) {
    const auto built = ProResSample::build(edit.media.project, settings, edit.media.inputs());
    if (!built || !built->videoComposition) return std::nullopt;
    const QSize size = settings.renderSize(settings.output(edit.media.project));
    return ExportCost::measure(*built, ExportJob::pictureEncoding(settings, size, 30, *built->videoComposition),
                               cancelled);
}

// Processor time, not time on the clock: the grain costs the encoder many
// times what the still title does, however busy the machine, in H.264 and
// in ProRes; only the movie has frames to decode.
TEST(ExportCost, GrainCostsTheEncoderFarMoreThanAStillTitle) {
    FlatThenGrain edit;
    for (const ExportSettings::Codec codec : {ExportSettings::Codec::h264, ExportSettings::Codec::proRes}) {
        ExportSettings settings = h264();
        settings.codec = codec;
        SCOPED_TRACE(rawText(codec));
        const auto cost = measureOf(edit, settings);
        ASSERT_TRUE(cost);
        ASSERT_EQ(cost->parts.size(), static_cast<std::size_t>(ExportCost::kFewestParts));
        EXPECT_DOUBLE_EQ(cost->duration, 6);
        const auto half = cost->parts.begin() + ExportCost::kFewestParts / 2;
        const double flat = *std::max_element(cost->parts.begin(), half);
        const double grain = *std::min_element(half, cost->parts.end());
        EXPECT_GT(flat, 0);
        EXPECT_GT(grain, 2 * flat) << "flat " << flat << ", grain " << grain;
        EXPECT_GT(cost->shareUpTo(3), 0);
        EXPECT_LT(cost->shareUpTo(3), 1.0 / 3) << "the flat half is the cheap one";
        EXPECT_GT(cost->processorSeconds, 0);
        // The decoders' share: nothing to decode under the title, the movie's frames under the grain.
        ASSERT_EQ(cost->decoding.size(), cost->parts.size());
        const auto decodedHalf = cost->decoding.begin() + ExportCost::kFewestParts / 2;
        EXPECT_DOUBLE_EQ(*std::max_element(cost->decoding.begin(), decodedHalf), 0);
        EXPECT_GT(*std::min_element(decodedHalf, cost->decoding.end()), 0);
    }
}

// Three seconds of grain alone.
struct GrainOnly {
    test::OpenedMedia media;
    GrainOnly() {
        Project& p = media.project;
        p.width = 640;
        p.height = 360;
        p.fps = 30;
        const MediaAsset a = media.open(grainMovie());
        p.clips = std::vector<Clip>{
            Clip{.trackID = p.videoTracks.get()[0].id, .kind = ClipKind::video, .assetID = a.id, .start = 0, .duration = 3}};
    }
};

// An encoder held to an average bit rate, given a few pictures and no
// history, codes detailed pictures far finer than it settles at over an
// export, and finer costs it more. The runs are coded at the quality the
// export's bit rate buys: their pictures come to about the bytes a picture
// that rate allows, and a lower rate is a coarser quality, cheaper to code.
TEST(ExportCost, TheRunsAreCodedAtTheQualityTheExportsBitRateBuys) {
    GrainOnly edit;
    const auto built = ProResSample::build(edit.media.project, h264(), edit.media.inputs());
    ASSERT_TRUE(built && built->videoComposition);
    std::optional<ExportCost> finer;
    for (const ExportSettings::Quality quality :
         {ExportSettings::Quality::master, ExportSettings::Quality::high, ExportSettings::Quality::web}) {
        SCOPED_TRACE(rawText(quality));
        ExportSettings settings = h264();
        settings.quality = quality;
        const QSize size = settings.renderSize(settings.output(edit.media.project));
        const av::VideoEncoding encoding = ExportJob::pictureEncoding(settings, size, 30, *built->videoComposition);
        const auto cost = ExportCost::measure(*built, encoding);
        ASSERT_TRUE(cost);
        ASSERT_TRUE(cost->rateFactor && cost->codedBytes);
        const double target = static_cast<double>(encoding.bitRate) / 8 / 30;
        EXPECT_GT(*cost->codedBytes, target / 1.5) << "a picture's bytes for " << target;
        EXPECT_LT(*cost->codedBytes, target * 1.5) << "a picture's bytes for " << target;
        if (finer) {
            EXPECT_GT(*cost->rateFactor, *finer->rateFactor);
            EXPECT_LT(cost->total(), finer->total());
        }
        finer = cost;
    }
    // ProRes codes every picture at its one quality: there is no rate to meet.
    ExportSettings proRes = h264();
    proRes.codec = ExportSettings::Codec::proRes;
    const QSize size = proRes.renderSize(proRes.output(edit.media.project));
    const auto cost = ExportCost::measure(*built, ExportJob::pictureEncoding(proRes, size, 30, *built->videoComposition));
    ASSERT_TRUE(cost);
    EXPECT_FALSE(cost->rateFactor);
}

TEST(ExportCost, AMeasureCancelledOrOfNothingGivesNone) {
    FlatThenGrain edit;
    std::atomic<bool> cancelled{true};
    EXPECT_FALSE(measureOf(edit, h264(), &cancelled));
    BuiltTimeline empty;
    EXPECT_FALSE(ExportCost::measure(empty, av::VideoEncoding{}));
}

}  // namespace
}  // namespace qf
