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
    EXPECT_EQ(ExportCost::partsFor(60), 15);
    EXPECT_EQ(ExportCost::partsFor(3600), ExportCost::kMostParts);
}

// An export made of shots, each `seconds` of timeline that take `wall`
// seconds to write at the share of the machine the export gets; the
// progress starts after `before` seconds (sound measured first).
struct Shots {
    std::vector<double> seconds, wall;
    double before = 0;
    double length() const {
        double sum = 0;
        for (double s : seconds) sum += s;
        return sum;
    }
    double total() const {
        double sum = before;
        for (double w : wall) sum += w;
        return sum;
    }
    double progressAt(double t) const {
        t -= before;
        if (t < 0) return 0;
        double done = 0;
        for (std::size_t i = 0; i < wall.size(); ++i) {
            if (t < wall[i]) return (done + seconds[i] * t / wall[i]) / length();
            t -= wall[i];
            done += seconds[i];
        }
        return 1;
    }
    // The share of the whole cost before a point of the progress, with the
    // cost of each shot measured `off` times its truth.
    TimeLeftEstimate::Share share(const std::vector<double>& off = {}) const {
        ExportCost cost;
        cost.duration = length();
        // Parts of a second, each costing its shot's wall seconds per second.
        for (std::size_t i = 0; i < seconds.size(); ++i)
            for (int k = 0; k < static_cast<int>(seconds[i]); ++k)
                cost.parts.push_back(wall[i] / seconds[i] * (off.empty() ? 1.0 : off[i]));
        return [cost](double progress) { return cost.shareUpTo(progress * cost.duration); };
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

// Shots of very different cost in every order: a grainy one three times as
// costly as flat graphics first, last, between others, and a sound measured
// before the first picture. With each shot's cost known, the first figure
// and every one after it are within a tenth of the truth; going by seconds
// of timeline alone, the first figure is off by far more.
TEST(ExportTimeLeft, WithTheCostsMeasuredTheFirstFigureIsNearTheTruthWhateverTheOrderOfTheShots) {
    struct Case {
        const char* name;
        Shots shots;
    };
    const std::vector<Case> cases = {
        {"grain first", {{25, 25, 25, 25}, {75, 25, 35, 30}}},
        {"grain last", {{25, 25, 25, 25}, {25, 30, 35, 75}}},
        {"grain in the middle", {{30, 30, 30}, {20, 66, 24}}},
        {"grain after the sound is measured", {{20, 20, 20, 20}, {60, 20, 24, 20}, 9}},
        {"many short shots", {{8, 8, 8, 8, 8, 8, 8, 8, 8, 8}, {24, 8, 8, 24, 8, 10, 24, 6, 8, 24}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto known = simulate(c.shots, [&](TimeLeftEstimate& e) { e.setCosts(c.shots.share()); });
        ASSERT_FALSE(known.empty());
        EXPECT_LE(known.front().at, c.shots.before + TimeLeftEstimate::kWarmUp + TimeLeftEstimate::kLatestFirst);
        EXPECT_NEAR(known.front().shown / known.front().truth, 1, 0.1) << "the first figure at " << known.front().at;
        for (const Reading& r : known) {
            if (r.truth < 5) continue;
            EXPECT_NEAR(r.shown / r.truth, 1, 0.1) << "at " << r.at << " s: " << r.shown << " for " << r.truth;
        }
    }
    // The same shots by seconds of timeline: the first figure of a grainy start reads half as much again.
    const Shots grainFirst = cases[0].shots;
    const auto blind = simulate(grainFirst, nullptr);
    ASSERT_FALSE(blind.empty());
    EXPECT_GT(blind.front().shown / blind.front().truth, 1.3);
}

// Measured costs are never exact. With each shot's cost read a fifth high or
// low, the first figure is off by no more than a fifth, and no figure by
// more than the dearest misreading over the cheapest (1.2 / 0.8).
TEST(ExportTimeLeft, CostsMeasuredSomewhatOffMoveTheFiguresByNoMoreThanTheyAreOff) {
    const Shots shots{{25, 25, 25, 25}, {75, 25, 35, 30}};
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

// The first figure waits for costs being measured, and comes as soon as they
// do; costs that never come, or could not be measured, hold it back no
// longer than the latest first figure.
TEST(ExportTimeLeft, TheFirstFigureWaitsForTheCostsButNotForever) {
    const Shots shots{{25, 25, 25, 25}, {75, 25, 35, 30}};
    struct Case {
        const char* name;
        std::optional<double> arrive;  // when the costs come
        bool measured;                 // or that they could not be measured
        double firstFrom, firstBy;     // the first figure comes between these
    };
    const double latest = TimeLeftEstimate::kWarmUp + TimeLeftEstimate::kLatestFirst;
    // The next progress after a moment comes at most 1.5 s later (0.5 % of
    // the grainy shot), and the first comes 1.5 s after the start.
    for (const Case& c : std::vector<Case>{{"costs at 12 s", 12, true, 12, 13.6},
                                           {"none measured, at 12 s", 12, false, 12, 13.6},
                                           {"costs never come", std::nullopt, true, latest, latest + 3.1}}) {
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
        if (c.measured && c.arrive) {
            EXPECT_NEAR(readings.front().shown / readings.front().truth, 1, 0.1);
        }
    }
}

// The last seconds: the file written, a levelled export measures it before
// it is done. Those seconds are counted as left, so the reading reaches
// nought when the export is done rather than seconds before.
TEST(ExportTimeLeft, WorkAfterTheLastPictureIsCountedAsLeft) {
    constexpr double kTail = 3;
    Shots shots{{60}, {60}};
    const double written = shots.total();
    shots.wall.push_back(kTail);  // no progress: all of it written already
    shots.seconds.push_back(1e-9);
    const auto readings = simulate(shots, [&](TimeLeftEstimate& e) { e.setTail(kTail); });
    ASSERT_FALSE(readings.empty());
    for (const Reading& r : readings) {
        if (r.at < written - 5) continue;
        EXPECT_NEAR(r.shown, r.truth, 0.75) << "at " << r.at << " s";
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
// in ProRes.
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
    }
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
