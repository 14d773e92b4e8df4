// The measure of a ProRes export's frames against the files ProRes exports
// really write: flat pictures, grain, and an edit that goes from one to the
// other half way, where only frames spread over the whole edit can tell.

#include <gtest/gtest.h>

#include <QFileInfo>

#include "export/prores_sample.h"
#include "export_fixture.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using Kind = Exporter::State::Kind;

// 640×360 at 30 fps, 2 s of heavy grain over a test pattern, kept fine by a low CRF.
QString grainMovie() {
    return test::MediaFixtures::shared().make(
        "prores-sample-grain.mp4", {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=2,noise=alls=30:allf=t+u",
                                    "-c:v", "libx264", "-crf", "8", "-preset", "veryfast", "-pix_fmt", "yuv420p"});
}

struct Edit {
    test::OpenedMedia media;
    explicit Edit(const std::string& kind) {
        Project& p = media.project;
        p.width = 640;
        p.height = 360;
        p.fps = 30;
        const Uuid v1 = p.videoTracks.get()[0].id, v2 = p.videoTracks.get()[1].id;
        std::vector<Clip> clips;
        if (kind == "flat" || kind == "half") {
            Clip solid{.trackID = v1, .kind = ClipKind::solid, .start = 0, .duration = kind == "half" ? 1.0 : 2.0};
            clips.push_back(solid);
            Clip title{.trackID = v2, .kind = ClipKind::text, .start = 0, .duration = solid.duration};
            title.text.string = "Harbour";
            title.text.size = 60;
            clips.push_back(title);
        }
        if (kind == "grain" || kind == "half") {
            const MediaAsset a = media.open(grainMovie());
            const double start = kind == "half" ? 1.0 : 0.0;
            clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = start,
                                 .duration = 2 - start});
        }
        p.clips = clips;
    }
};

ExportSettings proRes() {
    return ExportSettings{.format = ExportSettings::Format::mp4, .codec = ExportSettings::Codec::proRes,
                          .includeAudio = false};
}

TEST(ProResSample, TheMeasuredFramesSayWhatTheExportWrites) {
    test::TempDir dir;
    std::map<std::string, double> measured;
    for (const std::string kind : {"flat", "grain", "half"}) {
        SCOPED_TRACE(kind);
        Edit edit(kind);
        const ExportSettings settings = proRes();
        const auto built = ProResSample::build(edit.media.project, settings, edit.media.inputs());
        ASSERT_TRUE(built);
        const auto bitsPerPixel = ProResSample::measure(*built);
        ASSERT_TRUE(bitsPerPixel);
        measured[kind] = *bitsPerPixel;

        Exporter exporter;
        const std::string out = dir.str(QString::fromStdString(kind + ".mov"));
        const auto state = test::exportAndWait(exporter, edit.media.project, edit.media.inputs(), settings, out);
        ASSERT_EQ(state.kind, Kind::done) << state.message;
        const double frames = 60, pixels = 640.0 * 360;
        const double predicted = *bitsPerPixel * pixels * frames / 8;
        const double written = static_cast<double>(QFileInfo(QString::fromStdString(out)).size());
        EXPECT_GT(predicted / written, 0.8) << "predicted " << predicted << " written " << written;
        EXPECT_LT(predicted / written, 1.25) << "predicted " << predicted << " written " << written;
    }
    // The nominal rate is 3.54 bits per pixel: flat pictures take a small
    // part of it, grain most of it, and half of each lies between.
    EXPECT_LT(measured["flat"], 1.0);
    EXPECT_GT(measured["grain"], 2.0);
    EXPECT_GT(measured["half"], measured["flat"] * 1.5);
    EXPECT_LT(measured["half"], measured["grain"] * 0.8);
}

TEST(ProResSample, TimesSpreadOverTheEditAndACancelMeasuresNothing) {
    EXPECT_EQ(ProResSample::times(8, 4), (std::vector<double>{1, 3, 5, 7}));
    EXPECT_EQ(ProResSample::times(2, 1), (std::vector<double>{1}));
    EXPECT_TRUE(ProResSample::times(0).empty());
    EXPECT_EQ(ProResSample::times(10).size(), static_cast<std::size_t>(ProResSample::kFrames));

    Edit edit("flat");
    const auto built = ProResSample::build(edit.media.project, proRes(), edit.media.inputs());
    ASSERT_TRUE(built);
    std::atomic<bool> cancelled{true};
    EXPECT_FALSE(ProResSample::measure(*built, &cancelled));

    // An empty timeline has nothing to build.
    Edit empty("none");
    EXPECT_FALSE(ProResSample::build(empty.media.project, proRes(), empty.media.inputs()));
}

}  // namespace
}  // namespace qf
