/*
 * Pins the arithmetic behind exports and the table of presets that fill in export settings.
 * Several tests walk a table of cases: each case builds fresh settings, changes a few fields and
 * compares the bit rate, frame size or cropped project with a number worked out beforehand. The
 * preset tests start one step earlier, asking a preset for settings to suit a project and then
 * checking what those settings yield for that same project. The last test samples the pixels of
 * drawn badges.
 */
#include <gtest/gtest.h>

#include "export/export_settings.h"

namespace qf {
namespace {

using Codec = ExportSettings::Codec;
using Quality = ExportSettings::Quality;
using Shape = ExportSettings::Shape;
using Format = ExportSettings::Format;

Project sized(int w, int h, double fps = 30) {
    Project p;
    p.width = w;
    p.height = h;
    p.fps = fps;
    return p;
}

TEST(ExportSettings, BitRatesFollowSizeRateCodecAndQuality) {
    struct Case {
        Codec codec;
        Quality quality;
        QSize size;
        double fps;
        long long expected;
    };
    // Each figure is width × height × counted frames × bits per pixel. The first row is 1920 ×
    // 1080 × 30 × 0.2 = 12441600, and HEVC takes 0.62 of that, 7713792. Master works out at 0.36
    // bits per pixel and web at 0.085. ProRes comes to 3.54 at master and web alike, so quality
    // leaves it unchanged. The 4K HEVC product is 111078604.8, and the expected value drops the
    // fraction.
    const Case cases[] = {
        {Codec::h264, Quality::high, {1920, 1080}, 30, 12441600},
        {Codec::hevc, Quality::high, {1920, 1080}, 30, 7713792},
        {Codec::h264, Quality::master, {3840, 2160}, 60, 179159040},
        {Codec::h264, Quality::web, {1920, 1080}, 30, 5287680},
        // Above 60 fps the compressed codecs count 60 frames, ProRes every frame.
        {Codec::h264, Quality::master, {3840, 2160}, 120, 179159040},
        {Codec::hevc, Quality::master, {3840, 2160}, 120, 111078604},
        {Codec::proRes, Quality::master, {1920, 1080}, 120, 880865280},
        {Codec::proRes, Quality::web, {1920, 1080}, 30, 220216320},
    };
    for (const Case& c : cases) {
        ExportSettings s;
        s.codec = c.codec;
        s.quality = c.quality;
        EXPECT_EQ(s.videoBitrate(c.size, c.fps), c.expected) << rawText(c.codec) << " " << c.fps;
    }
}

TEST(ExportSettings, SoundRatesAndKeyFrames) {
    ExportSettings s;
    s.quality = Quality::master;
    EXPECT_EQ(s.audioBitrate(), 320000);
    s.quality = Quality::high;
    EXPECT_EQ(s.audioBitrate(), 256000);
    s.quality = Quality::web;
    EXPECT_EQ(s.audioBitrate(), 160000);
    // The interval is two seconds of frames, rounded: 2 × 29.97 = 59.94 gives 60, and 2 × 23.976 =
    // 47.952 gives 48.
    EXPECT_EQ(ExportSettings::keyFrameInterval(29.97), 60);
    EXPECT_EQ(ExportSettings::keyFrameInterval(23.976), 48);
}

TEST(ExportSettings, RenderSizesKeepTheShapeAndStayEven) {
    struct Case {
        QSize project;
        Shape shape;
        std::optional<int> height;
        QSize expected;
    };
    // With the original shape, height is the frame's real height and the width follows: 1440 × 720
    // ÷ 1080 = 960. With the other shapes it sets the shorter side, so vertical at 1080 is 1080
    // wide and 1920 high, and portrait at 1080 is 1350 high. With no height the project's shorter
    // side is used, hence 2160 × 2160 from 3840 × 2160.
    const Case cases[] = {
        {{1920, 1080}, Shape::original, std::nullopt, {1920, 1080}},
        {{1920, 1080}, Shape::original, 720, {1280, 720}},
        {{1440, 1080}, Shape::original, 720, {960, 720}},
        {{1920, 1080}, Shape::vertical, std::nullopt, {1080, 1920}},
        {{3840, 2160}, Shape::square, std::nullopt, {2160, 2160}},
        {{1920, 1080}, Shape::vertical, 1080, {1080, 1920}},
        {{1920, 1080}, Shape::square, 1080, {1080, 1080}},
        {{1920, 1080}, Shape::portrait, 1080, {1080, 1350}},
        {{1920, 1080}, Shape::vertical, 720, {720, 1280}},
        // 1001 wide rounds up to 1002, 1000.9 down to 1000.
        {{1001, 1000}, Shape::original, std::nullopt, {1002, 1000}},
        {{10009, 10000}, Shape::original, 1000, {1000, 1000}},
        // An empty frame still gives 2 × 2.
        {{0, 0}, Shape::original, std::nullopt, {2, 2}},
        {{0, 0}, Shape::vertical, std::nullopt, {2, 2}},
    };
    for (const Case& c : cases) {
        ExportSettings s;
        s.shape = c.shape;
        s.height = c.height;
        EXPECT_EQ(s.renderSize(sized(c.project.width(), c.project.height())), c.expected)
            << c.project.width() << "x" << c.project.height() << " " << rawText(c.shape);
    }
}

TEST(ExportSettings, FileExtensions) {
    ExportSettings s;
    EXPECT_EQ(s.fileExtension(), "mp4");
    s.codec = Codec::hevc;
    EXPECT_EQ(s.fileExtension(), "mp4");
    s.codec = Codec::proRes;
    EXPECT_EQ(s.fileExtension(), "mov");
    // The same object is changed step by step, so the order matters: the codec is still ProRes
    // when the format becomes wav, which shows that the codec no longer decides the extension once
    // the format is not video.
    s.format = Format::wav;
    EXPECT_EQ(s.fileExtension(), "wav");
    s.format = Format::fcpxml;
    EXPECT_EQ(s.fileExtension(), "fcpxml");
}

TEST(ExportSettings, EqualityCountsEveryField) {
    ExportSettings a, b;
    EXPECT_EQ(a, b);
    b.reframe = QPointF(0.2, 0.5);
    EXPECT_NE(a, b);
}

TEST(ExportSettings, RawTextsNameTheCases) {
    EXPECT_EQ(rawText(Format::mp4), "Video");
    EXPECT_EQ(rawText(Codec::proRes), "ProRes 422 HQ");
    EXPECT_EQ(rawText(Quality::master), "Master");
    EXPECT_EQ(codecNamed("HEVC"), Codec::hevc);
    EXPECT_EQ(formatNamed("Audio"), Format::wav);
    EXPECT_EQ(shapeNamed("square"), Shape::square);
    EXPECT_FALSE(qualityNamed("high"));
}

// A project with one 20 s solid, so ranges have something to cut.
Project withClip() {
    Project p = sized(1920, 1080);
    p.clips.push_back(Clip{.trackID = p.videoTracks.get()[0].id, .kind = ClipKind::solid, .start = 0, .duration = 20});
    return p;
}

TEST(ExportSettings, RangeOnlyCropsToTheInOutRange) {
    struct Case {
        std::optional<double> in, out;
        double expectedDuration;
    };
    // A missing in point counts as 0 and a missing out point as the end of the project at 20: out
    // at 10 leaves 10 s, in at 5 leaves 20 − 5 = 15 s. In the last row the range is 0.5 ÷ 30 ≈
    // 0.017 s long, half a frame.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 20},
        {std::nullopt, 10, 10},
        {8, 3, 5},  // in after out: the range is 3…8
        {5, std::nullopt, 15},
        {5, 5, 20},                  // shorter than a frame: the whole project
        {5, 5 + 0.5 / 30, 20},       // still shorter than a frame
    };
    for (const Case& c : cases) {
        Project p = withClip();
        p.inPoint = c.in;
        p.outPoint = c.out;
        ExportSettings s;
        s.rangeOnly = true;
        const Project out = s.output(p);
        EXPECT_DOUBLE_EQ(out.duration(), c.expectedDuration) << c.in.value_or(-1) << "…" << c.out.value_or(-1);
        // Only the cropped cases end below 20 s. Their result must come without in and out points,
        // as these are times of the uncropped project: left at 3…8 on a 5 s result, they would cut
        // it again.
        if (c.expectedDuration < 20) {
            EXPECT_FALSE(out.inPoint);
            EXPECT_FALSE(out.outPoint);
            // Cropping again through the settings changes nothing.
            EXPECT_DOUBLE_EQ(s.output(out).duration(), c.expectedDuration);
        }
    }
    Project p = withClip();
    p.inPoint = 3;
    p.outPoint = 8;
    ExportSettings whole;
    EXPECT_DOUBLE_EQ(whole.output(p).duration(), 20) << "without rangeOnly the project is unchanged";
}

TEST(ExportPresets, IdsTitlesAndLookUp) {
    ASSERT_EQ(ExportPreset::allCases().size(), 12u);
    EXPECT_EQ(ExportPreset(ExportPreset::youtube2160).id(), "youtube_4k");
    EXPECT_EQ(ExportPreset(ExportPreset::finalCut).title(), "Final Cut Pro XML");
    EXPECT_EQ(ExportPreset::named("youtube_4k"), ExportPreset(ExportPreset::youtube2160));
    EXPECT_FALSE(ExportPreset::named("youtube_8k"));
    EXPECT_FALSE(ExportPreset::named("YouTube 4K"));
    // The round trip also fails if two presets share an id, since named() can return just one of
    // them.
    for (const ExportPreset& p : ExportPreset::allCases()) EXPECT_EQ(ExportPreset::named(p.id()), p) << p.id();
}

TEST(ExportPresets, SettingsForLandscapeAndPortraitProjects) {
    const Project landscape = sized(1920, 1080), portrait = sized(1080, 1920);
    struct Case {
        ExportPreset preset;
        const Project& project;
        QSize size;
        std::optional<double> loudness;
    };
    // The number in a preset's name is the shorter side: youtube1080 gives 1920 × 1080 for the
    // landscape project and 1080 × 1920 for the portrait one, and youtube1440 enlarges a smaller
    // project. TikTok stays upright even for a landscape project. The YouTube and TikTok rows
    // expect −14 loudness; the master and Vimeo rows expect none.
    const Case cases[] = {
        {ExportPreset::h264Master, landscape, {1920, 1080}, std::nullopt},
        {ExportPreset::youtube1080, landscape, {1920, 1080}, -14},
        {ExportPreset::youtube1080, portrait, {1080, 1920}, -14},
        {ExportPreset::youtube1440, landscape, {2560, 1440}, -14},
        {ExportPreset::youtube2160, portrait, {2160, 3840}, -14},
        {ExportPreset::vimeo1080, landscape, {1920, 1080}, std::nullopt},
        {ExportPreset::vimeo2160, landscape, {3840, 2160}, std::nullopt},
        {ExportPreset::tiktok1080, landscape, {1080, 1920}, -14},
        {ExportPreset::tiktok720, portrait, {720, 1280}, -14},
    };
    for (const Case& c : cases) {
        const ExportSettings s = c.preset.settings(c.project);
        EXPECT_EQ(s.renderSize(c.project), c.size) << c.preset.id();
        EXPECT_EQ(s.loudness, c.loudness) << c.preset.id();
    }
    // For an upright frame the height is the longer side. With the original shape, 1080 here would
    // give a width of 1080 × 1080 ÷ 1920 = 607.5, evened to 608.
    EXPECT_EQ(ExportPreset(ExportPreset::youtube1080).settings(portrait).height, 1920);

    const ExportSettings h265 = ExportPreset(ExportPreset::h265Master).settings(landscape);
    EXPECT_EQ(h265.codec, Codec::hevc);
    EXPECT_EQ(h265.quality, Quality::master);
    EXPECT_FALSE(h265.height);
    const ExportSettings pro = ExportPreset(ExportPreset::proRes).settings(landscape);
    EXPECT_EQ(pro.codec, Codec::proRes);
    EXPECT_EQ(pro.fileExtension(), "mov");
    EXPECT_EQ(ExportPreset(ExportPreset::finalCut).settings(landscape).format, Format::fcpxml);
    const ExportSettings sound = ExportPreset(ExportPreset::audioOnly).settings(landscape);
    EXPECT_EQ(sound.format, Format::wav);
    EXPECT_FALSE(sound.loudness);
    // Everything not listed keeps its default.
    ExportSettings expected;
    // Comparing whole objects catches a preset that sets a further field by accident; quality is
    // the one field this preset may change.
    expected.quality = Quality::master;
    EXPECT_EQ(ExportPreset(ExportPreset::h264Master).settings(landscape), expected);
}

TEST(ExportPresets, GroupsInListOrder) {
    const auto& groups = ExportPreset::groups();
    ASSERT_EQ(groups.size(), 8u);
    EXPECT_FALSE(groups[0].first);
    EXPECT_EQ(groups[3].first, "YouTube");
    EXPECT_EQ(groups[3].second.size(), 3u);
    EXPECT_EQ(groups[4].first, "Vimeo");
    EXPECT_EQ(groups[5].first, "TikTok");
    EXPECT_EQ(groups[5].second[1], ExportPreset(ExportPreset::tiktok720));
    EXPECT_EQ(groups[7].second[0], ExportPreset(ExportPreset::audioOnly));
    // Joining the groups in order must give back the full list, so no preset may be missing,
    // doubled or out of place between the two.
    std::vector<ExportPreset> flat;
    for (const auto& [title, presets] : groups) flat.insert(flat.end(), presets.begin(), presets.end());
    EXPECT_EQ(flat, ExportPreset::allCases());
}

TEST(ExportPresets, BadgesAreTwentyPointsWithTheirColours) {
    const QImage youtube = ExportPreset::icon(ExportPreset::youtube1080);
    // The badge measures 20 × 20 in device-independent units whatever its pixel density, while
    // width() and pixelColor() below count real pixels.
    EXPECT_EQ(youtube.deviceIndependentSize().toSize(), QSize(20, 20));
    // Near the top-left corner (inside the rounding) the gradient starts at its top colour.
    const QColor top = youtube.pixelColor(static_cast<int>(youtube.width() / 2), 3);
    EXPECT_NEAR(top.red(), 0xF0, 6);
    EXPECT_NEAR(top.green(), 0x42, 6);
    const QColor custom = ExportPreset::icon(std::nullopt).pixelColor(4, ExportPreset::icon(std::nullopt).height() - 4);
    EXPECT_NEAR(custom.red(), 0x2C, 8);
    // Made once and kept.
    EXPECT_EQ(ExportPreset::icon(ExportPreset::youtube1080).cacheKey(), youtube.cacheKey());
    // Written beside the test for a look.
    ExportPreset::icon(ExportPreset::h264Master).save("badge-h264.png");
    // The results of save() are ignored, so an unwritable working folder does not fail the test.
    ExportPreset::icon(ExportPreset::youtube1080).save("badge-youtube.png");
}

}  // namespace
}  // namespace qf
