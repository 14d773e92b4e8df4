// The export page's arithmetic and texts without a display: column widths,
// the form's labels and resolution choices, presets in force, the summary's
// facts and size estimates, file names, the preview's size, start and
// reframing window, and the export list's detail lines.

#include <gtest/gtest.h>

#include "ui/export/export_sheet_logic.h"

namespace qf::test {
namespace {

using namespace qf::exportsheet;
using Format = ExportSettings::Format;
using Codec = ExportSettings::Codec;
using Quality = ExportSettings::Quality;
using Shape = ExportSettings::Shape;

// Turns the UTF-8 bytes of a literal into a QString, for expected texts that hold a middle dot, a
// multiplication sign, a true minus or curly quotes. Plain ASCII expectations are compared without
// it.
QString u(const char* text) { return QString::fromUtf8(text); }

// The other project builders start from this one. It sets the frame alone, so the timeline is
// empty and the remaining fields keep their defaults; the tests below rely on 30 fps and two video
// and two audio tracks from there.
Project sized(int w, int h) {
    Project p;
    p.width = w;
    p.height = h;
    return p;
}

// A project whose timeline is `seconds` long: one solid on V1.
Project lasting(double seconds, int w = 1920, int h = 1080) {
    Project p = sized(w, h);
    // The clip takes the id of the project's own first video track. Summaries and estimates look
    // clips up by track, so a clip with an unknown id would belong nowhere.
    p.clips = std::vector<Clip>{Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 0, .duration = seconds}};
    return p;
}

TEST(ExportSheetLogic, TheSummaryColumnFollowsTheOfferedSize) {
    // The width is the smaller of two limits, one from the height and one from the width. Here
    // 1300 − 56 = 1244 is the looser one, so the height decides; at 900 wide, 844 is below 871.1
    // and the width decides.
    EXPECT_NEAR(summaryWidth({1300, 600}), 871.1, 0.05);  // (600 − 110) · 16 / 9
    EXPECT_DOUBLE_EQ(summaryWidth({900, 600}), 844);      // 900 − 56
    // Both limits stop at a floor of 200: 250 − 56 = 194 here, and (222 − 110) · 16 / 9 ≈ 199.1 in
    // the next check, are each lifted to it.
    EXPECT_DOUBLE_EQ(summaryWidth({250, 600}), 200);
    EXPECT_DOUBLE_EQ(summaryWidth({1300, 222}), 200);
    // 871.1111 · 9 / 16 is a hair under 490, so the height has to be rounded; cutting the fraction
    // off would give 489 and lose a row of pixels.
    EXPECT_EQ(previewHeight(871.1111), 490);
    EXPECT_EQ(previewHeight(200), 113);  // 112.5 rounds up
}

// The form of the text is picked from the exact length and the rounding comes after. That is why
// 9.96 reads "10.0s" with its decimal and 59.6 reads "60s" rather than "1:00". A change that
// rounds first would break both.
TEST(ExportSheetLogic, RangeLengthsAndTheInToOutLabel) {
    EXPECT_EQ(rangeLength(0.2), "0.2s");
    EXPECT_EQ(rangeLength(9.96), "10.0s");
    EXPECT_EQ(rangeLength(12.5), "13s");  // whole seconds from 10 s on
    EXPECT_EQ(rangeLength(45.4), "45s");
    EXPECT_EQ(rangeLength(59.6), "60s");
    EXPECT_EQ(rangeLength(75), "1:15");
    // 3725 = 3600 + 2 · 60 + 5. Minutes get a leading zero once hours stand before them, while 75
    // seconds reads "1:15" without one.
    EXPECT_EQ(rangeLength(3725), "1:02:05");
    // The label shows the distance between the two points, not the points: 15.5 − 3 = 12.5, which
    // the whole-second form turns into 13.
    EXPECT_EQ(inToOutLabel({3, 15.5}), u("In to out \u00b7 13s"));
    EXPECT_EQ(inToOutLabel({1, 3.5}), u("In to out \u00b7 2.5s"));
}

TEST(ExportSheetLogic, ResolutionChoicesForLandscapeAndPortraitProjects) {
    // One project frame, one shape and the full menu expected for them. The order of the choices
    // counts too, since the lists are compared as a whole.
    struct Case {
        int w, h;
        Shape shape;
        // The number beside a label is what gets stored as the settings' height; an empty one
        // stands for the source size. Its meaning depends on the shape: with the original shape it
        // is the frame's real height, 3840 for a 2160 × 3840 portrait frame, while with the other
        // shapes it is the short side, 2160 for the same frame.
        std::vector<HeightChoice> want;
    };
    // With a fixed shape the source size is built on the project's short side. From 1920 × 1080,
    // the 4:5 shape keeps 1080 as the width and gets 1080 · 5 / 4 = 1350 as the height; the square
    // is 1080 both ways.
    const std::vector<Case> cases{
        {1920, 1080, Shape::original,
         {{u("Source (1920 \u00d7 1080)"), std::nullopt},
          {u("4K (3840 \u00d7 2160)"), 2160},
          {u("1440p (2560 \u00d7 1440)"), 1440},
          {u("1080p (1920 \u00d7 1080)"), 1080},
          {u("720p (1280 \u00d7 720)"), 720}}},
        // The short side of a portrait frame gets the named number of pixels.
        {1080, 1920, Shape::original,
         {{u("Source (1080 \u00d7 1920)"), std::nullopt},
          {u("4K (2160 \u00d7 3840)"), 3840},
          {u("1440p (1440 \u00d7 2560)"), 2560},
          {u("1080p (1080 \u00d7 1920)"), 1920},
          {u("720p (720 \u00d7 1280)"), 1280}}},
        {1080, 1920, Shape::vertical,
         {{u("Source (1080 \u00d7 1920)"), std::nullopt},
          {u("4K (2160 \u00d7 3840)"), 2160},
          {u("1440p (1440 \u00d7 2560)"), 1440},
          {u("1080p (1080 \u00d7 1920)"), 1080},
          {u("720p (720 \u00d7 1280)"), 720}}},
        {1920, 1080, Shape::portrait,
         {{u("Source (1080 \u00d7 1350)"), std::nullopt},
          {u("4K (2160 \u00d7 2700)"), 2160},
          {u("1440p (1440 \u00d7 1800)"), 1440},
          {u("1080p (1080 \u00d7 1350)"), 1080},
          {u("720p (720 \u00d7 900)"), 720}}},
        {1920, 1080, Shape::square,
         {{u("Source (1080 \u00d7 1080)"), std::nullopt},
          {u("4K (2160 \u00d7 2160)"), 2160},
          {u("1440p (1440 \u00d7 1440)"), 1440},
          {u("1080p (1080 \u00d7 1080)"), 1080},
          {u("720p (720 \u00d7 720)"), 720}}},
    };
    for (const Case& c : cases) {
        ExportSettings s;
        s.shape = c.shape;
        EXPECT_EQ(heights(sized(c.w, c.h), s), c.want) << c.w << "x" << c.h << " " << rawText(c.shape);
    }
    // A stored height that matches no choice shows the Source label.
    const auto choices = heights(sized(1920, 1080), ExportSettings{});
    // Lookup goes by the stored height, not by the text, so a label can be reworded without losing
    // what a project has stored.
    EXPECT_EQ(resolutionLabel(choices, 1440), u("1440p (2560 \u00d7 1440)"));
    EXPECT_EQ(resolutionLabel(choices, std::nullopt), choices[0].label);
    EXPECT_EQ(resolutionLabel(choices, 1234), choices[0].label);
}

TEST(ExportSheetLogic, FormatCodecQualityShapeAndAudioLabels) {
    ExportSettings s;
    EXPECT_EQ(formatLabel(s).text, "MP4 Video");
    EXPECT_EQ(formatLabel(s).symbol, "film");
    EXPECT_EQ(extensionText(s), ".mp4");
    // The format field still says mp4 here. The codec alone moves the file to the MOV container,
    // so label and extension have to be worked out from both fields together.
    s.codec = Codec::proRes;
    EXPECT_EQ(formatLabel(s).text, "MOV Video");
    EXPECT_EQ(extensionText(s), ".mov");
    // The codec is still ProRes at this point, and for a sound file or a timeline file it must
    // have no say in the label or the extension.
    s.format = Format::wav;
    EXPECT_EQ(formatLabel(s).text, "WAV Audio");
    EXPECT_EQ(formatLabel(s).symbol, "waveform");
    EXPECT_EQ(extensionText(s), ".wav");
    s.format = Format::fcpxml;
    EXPECT_EQ(formatLabel(s).text, "FCPXML Timeline");
    EXPECT_EQ(extensionText(s), ".fcpxml");

    struct CodecCase {
        Codec codec;
        bool hdr;
        const char* want;
    };
    // In HDR a stored H.264 reads as HEVC, because that is what the file gets written with; the
    // stored value itself is left alone. The second and the fifth row show that a stored HEVC
    // keeps its name and gains the HDR note.
    for (const CodecCase& c : std::vector<CodecCase>{{Codec::h264, false, "H.264"},
                                                     {Codec::hevc, false, "HEVC"},
                                                     {Codec::proRes, false, "ProRes 422 HQ"},
                                                     {Codec::h264, true, "HEVC \u00b7 HDR (HLG)"},
                                                     {Codec::hevc, true, "HEVC \u00b7 HDR (HLG)"},
                                                     {Codec::proRes, true, "ProRes \u00b7 HDR (HLG)"}})
        EXPECT_EQ(codecLabel(ExportSettings{.codec = c.codec}, c.hdr), u(c.want)) << c.want;

    EXPECT_EQ(qualityLabel(Quality::master), "Master");
    EXPECT_EQ(qualityLabel(Quality::web), "Web");
    EXPECT_EQ(shapeLabel(Shape::original), "Sequence shape");
    EXPECT_EQ(shapeLabel(Shape::vertical), "Vertical 9:16");
    EXPECT_EQ(shapeLabel(Shape::square), "Square 1:1");
    EXPECT_EQ(shapeLabel(Shape::portrait), "Portrait 4:5");
}

TEST(ExportSheetLogic, LoudnessLabelsDropTheFractionAndUseTrueMinusSigns) {
    ExportSettings s;
    EXPECT_EQ(audioLabel(s), "As mixed");
    s.loudness = -14;
    EXPECT_EQ(audioLabel(s), u("\u221214 LUFS"));
    // The fraction is cut towards zero: −14.5 reads −14, where rounding down would give −15. The
    // label is shorter than the truth, so it must not be read back as the target.
    s.loudness = -14.5;
    EXPECT_EQ(audioLabel(s), u("\u221214 LUFS"));
    s.loudness = -23;
    EXPECT_EQ(audioLabel(s), u("\u221223 LUFS"));
    // "No audio" keeps the target; a sound file shows it regardless.
    s.includeAudio = false;
    EXPECT_EQ(audioLabel(s), "No audio");
    s.format = Format::wav;
    EXPECT_EQ(audioLabel(s), u("\u221223 LUFS"));
    // The sound switch is still off here. For a sound file it doesn't count, so clearing the
    // target leads to "As mixed" and not to "No audio".
    s.loudness.reset();
    EXPECT_EQ(audioLabel(s), "As mixed");
}

TEST(ExportSheetLogic, APresetStaysInForceUntilSomethingButRangeOrFramingChanges) {
    const Project p = sized(1920, 1080);
    // applied() starts from the settings it is given and lays the preset over them. The range flag
    // passes through untouched, while height, quality and the reframing point come from the
    // preset.
    ExportSettings s = applied(ExportPreset::youtube2160, ExportSettings{.rangeOnly = true}, p);
    EXPECT_TRUE(s.rangeOnly) << "the range choice is kept";
    EXPECT_EQ(s.height, 2160);
    // presetInForce() takes the preset that was picked and answers with it as long as the settings
    // still agree with what it would set. It keeps no state of its own, so the same arguments give
    // the same answer whatever edits came in between.
    EXPECT_EQ(presetInForce(ExportPreset::youtube2160, s, p), ExportPreset::youtube2160);
    // Range and framing both move away from the preset's values, and it must stay on: they belong
    // to the project at hand and not to the choice of a target.
    s.reframe = QPointF(0.2, 0.7);
    s.rangeOnly = false;
    EXPECT_EQ(presetInForce(ExportPreset::youtube2160, s, p), ExportPreset::youtube2160);
    s.quality = Quality::master;
    EXPECT_EQ(presetInForce(ExportPreset::youtube2160, s, p), std::nullopt);
    s.quality = Quality::high;  // undone by hand: the preset is on again
    EXPECT_EQ(presetInForce(ExportPreset::youtube2160, s, p), ExportPreset::youtube2160);
    // The settings match youtube2160 exactly at this point, yet with nothing picked no preset is
    // searched for. Custom settings that happen to equal a preset stay custom.
    EXPECT_EQ(presetInForce(std::nullopt, s, p), std::nullopt);
    // Applying a preset takes its reframing point (the centre).
    const ExportSettings moved{.reframe = QPointF(0.1, 0.1)};
    EXPECT_EQ(applied(ExportPreset::tiktok1080, moved, p).reframe, QPointF(0.5, 0.5));

    EXPECT_EQ(sizeChoiceLabel(ExportPreset::youtube1080), "1080p");
    EXPECT_EQ(sizeChoiceLabel(ExportPreset::youtube2160), "4K");
    EXPECT_EQ(sizeChoiceLabel(ExportPreset::tiktok720), "720p");
}

// A movie on V1 for `seconds`: the picture moves all along.
Project movieLasting(double seconds) {
    Project p = lasting(seconds);
    // The kind decides whether a stretch counts as moving. A video clip does from end to end, so
    // the estimates built on this project use the full bitrate.
    p.clips.at(0).kind = ClipKind::video;
    return p;
}

TEST(ExportSheetLogic, SizeEstimates) {
    // The unit is chosen before rounding, with 1000 MB to the GB. 999.6 is still below the limit
    // and shows as "~1000 MB", while 1000 itself turns into "~1.0 GB". Anything tiny is lifted to
    // 1 MB, so the text doesn't read zero.
    EXPECT_EQ(sizeText(95.232), "~95 MB");
    EXPECT_EQ(sizeText(999.6), "~1000 MB");
    EXPECT_EQ(sizeText(1000), "~1.0 GB");
    EXPECT_EQ(sizeText(1540), "~1.5 GB");
    EXPECT_EQ(sizeText(0.06), "~1 MB");

    // 1920 × 1080 at 30 fps, High H.264: 12,441,600 bit/s, plus 256 kbit/s of sound, for 60 s.
    const Project minute = movieLasting(60);
    ExportSettings s;
    // The sizes below rest on this rate, hence a check that ends the test. It equals 0.2 bits per
    // pixel and frame: 1920 · 1080 · 30 · 0.2. With the sound added, (12,441,600 + 256,000) · 60 /
    // 8,000,000 = 95.232 MB.
    ASSERT_EQ(s.videoBitrate(s.renderSize(minute), minute.fps), 12'441'600);
    EXPECT_EQ(estimatedSize(s, minute), "~95 MB");
    s.includeAudio = false;  // nothing for sound
    // The picture alone: 12,441,600 · 60 / 8,000,000 = 93.3 MB.
    EXPECT_EQ(estimatedSize(s, minute), "~93 MB");
    // ProRes: 3.54 bits per pixel and frame, with 24-bit PCM beside it.
    s.codec = ExportSettings::Codec::proRes;
    s.includeAudio = true;
    // The picture takes about 220.2 Mbit/s and the sound 48,000 · 24 · 2 = 2.304 Mbit/s. Over 60 s
    // that comes to about 1669 MB, past the limit where the text changes to GB.
    EXPECT_EQ(estimatedSize(s, minute), "~1.7 GB");
    // A sound file is uncompressed stereo, whatever the sound switch says.
    ExportSettings wav{.format = Format::wav};
    // 0.2 s at 2.304 Mbit/s is 0.0576 MB, which the floor lifts to 1; the full minute below is
    // 17.28 MB.
    EXPECT_EQ(estimatedSize(wav, lasting(0.2)), "~1 MB");
    EXPECT_EQ(estimatedSize(wav, minute), "~17 MB");
    wav.includeAudio = false;
    EXPECT_EQ(estimatedSize(wav, minute), "~17 MB");
    // Only the export range counts.
    Project ranged = minute;
    ranged.inPoint = 0;
    ranged.outPoint = 30;
    // Half of the minute lies in the range, so half of 95.232 MB is left: 47.6, shown as 48. Both
    // the flag and the two points are needed for the range to count.
    EXPECT_EQ(estimatedSize(ExportSettings{.rangeOnly = true}, ranged), "~48 MB");
}

// What moves and what holds still: the encoder spends far less on a still
// picture, so the estimate counts still stretches at a share of the rate;
// ProRes codes every frame whole and is not discounted.
TEST(ExportSheetLogic, StillStretchesCostLessThanMovingOnes) {
    Project p = sized(1920, 1080);
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id;
    // The clips below are laid end to end in steps of ten seconds, so the expected shares can be
    // read off as moving seconds over the timeline's length.
    const Clip movie{.trackID = v1, .kind = ClipKind::video, .start = 0, .duration = 10};
    const Clip photo{.trackID = v1, .kind = ClipKind::image, .start = 10, .duration = 10};
    Clip dissolved = photo;
    dissolved.start = 20;
    // The photo itself holds still, but during a dissolve the mix of two pictures changes from
    // frame to frame. One second of it therefore counts as moving.
    dissolved.transitionIn = Transition{TransitionKind::dissolve, 1};
    Clip moved = photo;
    moved.start = 30;
    // A default zoom move is enough to make the whole clip count as moving; its amounts are not
    // looked at here.
    moved.transform = ClipTransform{.zoom = ZoomMove{}};
    const Clip title{.trackID = v2, .kind = ClipKind::text, .start = 5, .duration = 10};
    struct Case {
        const char* what;
        std::vector<Clip> clips;
        std::vector<Uuid> hiddenTracks;
        double moving;
    };
    // An empty timeline answers 1, so there is no division by its zero length and no discount
    // either. In the row with the moved photo, seconds 20 to 30 are an empty gap: they count as
    // still but stay in the length, which gives (10 + 10) / 40.
    const std::vector<Case> cases{
        {"nothing", {}, {}, 1},
        {"a movie", {movie}, {}, 1},
        {"a movie then a photo", {movie, photo}, {}, 0.5},
        {"a title over both moves where the movie moves", {movie, photo, title}, {}, 0.5},
        {"a dissolve into a photo moves for its length", {movie, photo, dissolved}, {}, 11.0 / 30},
        {"a photo with a move moves", {movie, photo, moved}, {}, 20.0 / 40},
        {"a movie on a hidden track shows nothing", {movie, photo}, {v1}, 0},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps a track hidden in one row from staying hidden in the
        // next.
        Project q = p;
        q.clips = c.clips;
        for (const Uuid& id : c.hiddenTracks) q.updateTrack(id, [](Track& t) { t.hidden = true; });
        EXPECT_NEAR(movingShare(q), c.moving, 1e-9) << c.what;
    }

    Project stills = p;
    stills.clips = std::vector<Clip>{photo};
    // The photo started at 10 s. Moved to the front it gives a timeline of exactly ten seconds,
    // without an empty lead-in that would double the length.
    stills.clips.at(0).start = 0;
    ExportSettings s;
    s.includeAudio = false;
    // 1080p30 at High: a still picture needs about 6.8 Mbit/s of the 12.4 asked.
    EXPECT_NEAR(estimatedMegabytes(s, stills), 1920.0 * 1080 * 30 * 0.11 * 10 / 8e6, 0.01);
    // The same ten seconds of movie cost the whole rate, 15.55 MB, against about 8.55 MB for the
    // still.
    EXPECT_NEAR(estimatedMegabytes(s, movieLasting(10)), 12'441'600.0 * 10 / 8e6, 0.01);
    // At Web the rate is below what a still needs: it costs the whole rate.
    s.quality = Quality::web;
    // A still costs the smaller of its own need and the chosen rate. Without that cap a low
    // quality would estimate a photo as larger than a movie of the same length.
    EXPECT_DOUBLE_EQ(estimatedMegabytes(s, stills), estimatedMegabytes(s, movieLasting(10)));
    // HEVC codes a still in under half of what H.264 needs.
    s.quality = Quality::master;
    // Master puts the HEVC rate above what the still needs, so the need is what shows: 0.11 · 0.45
    // = 0.0495 bits per pixel and frame, about 3.85 MB for ten seconds.
    s.codec = ExportSettings::Codec::hevc;
    EXPECT_NEAR(estimatedMegabytes(s, stills), 1920.0 * 1080 * 30 * 0.11 * 0.45 * 10 / 8e6, 0.01);
    s.codec = ExportSettings::Codec::proRes;
    EXPECT_DOUBLE_EQ(estimatedMegabytes(s, stills), estimatedMegabytes(s, movieLasting(10)));
}

// ProRes codes each frame by its detail: a measure of the export's frames,
// in bits per pixel and frame, takes the place of the nominal 3.54; the
// sound beside it is counted as before, and other codecs ignore it.
TEST(ExportSheetLogic, AMeasuredProResRateReplacesTheNominalOne) {
    const Project tenSeconds = movieLasting(10);
    // Sound is off at first so that the sums hold the picture alone and a wrong rate can't hide
    // behind the audio share.
    ExportSettings s{.codec = ExportSettings::Codec::proRes, .includeAudio = false};
    EXPECT_TRUE(wantsProResSample(s));
    EXPECT_NEAR(estimatedMegabytes(s, tenSeconds), 1920.0 * 1080 * 30 * 3.54 * 10 / 8e6, 0.01);
    // The measure replaces the nominal rate outright, with no blending: 62,208,000 pixels a second
    // · 1.2 bits gives 93.3 MB, against some 275 MB at 3.54.
    EXPECT_NEAR(estimatedMegabytes(s, tenSeconds, 1.2), 1920.0 * 1080 * 30 * 1.2 * 10 / 8e6, 1e-6);
    // No measure, or a measure of nothing, leaves the nominal rate.
    EXPECT_DOUBLE_EQ(estimatedMegabytes(s, tenSeconds, 0.0), estimatedMegabytes(s, tenSeconds));
    s.includeAudio = true;
    EXPECT_NEAR(estimatedMegabytes(s, tenSeconds, 1.2), (1920.0 * 1080 * 30 * 1.2 + 2'304'000) * 10 / 8e6, 1e-6);
    // The summary has to pass the measure on to the estimate. If it dropped the third argument,
    // the page would go on showing the nominal size after a measurement.
    EXPECT_EQ(stats(s, tenSeconds, 1.2)[2].text, estimatedSize(s, tenSeconds, 1.2));

    // A measure may still be at hand when the user switches away from ProRes. These settings
    // neither ask for one nor let a leftover one change their size.
    for (const ExportSettings& other : {ExportSettings{}, ExportSettings{.codec = ExportSettings::Codec::hevc},
                                        ExportSettings{.format = Format::wav}, ExportSettings{.format = Format::fcpxml}}) {
        EXPECT_FALSE(wantsProResSample(other));
        EXPECT_DOUBLE_EQ(estimatedMegabytes(other, tenSeconds, 1.2), estimatedMegabytes(other, tenSeconds));
    }
}

TEST(ExportSheetLogic, StatsAndTheFcpxmlBox) {
    const Project p = movieLasting(60);
    auto facts = stats(ExportSettings{}, p);
    // The size is checked with a fatal assertion because the lines after it index into the list,
    // which would be undefined on a shorter one.
    ASSERT_EQ(facts.size(), 3u);
    EXPECT_EQ(facts[0].symbol, "display");
    EXPECT_EQ(facts[0].text, u("1920 \u00d7 1080"));
    EXPECT_EQ(facts[1].symbol, "");
    EXPECT_EQ(facts[1].text, "30 fps");
    EXPECT_EQ(facts[2].text, "~95 MB");
    facts = stats(ExportSettings{.format = Format::wav}, p);
    // A sound file has no picture facts, so the list is one shorter and the size moves from index
    // 2 to index 1. Code that reads the size by a fixed index has to know the format first.
    ASSERT_EQ(facts.size(), 2u);
    EXPECT_EQ(facts[0].text, u("48 kHz \u00b7 24-bit"));
    facts = stats(ExportSettings{.format = Format::fcpxml}, p);
    ASSERT_EQ(facts.size(), 3u);
    EXPECT_EQ(facts[1].text, u("1920 \u00d7 1080 \u00b7 30 fps"));
    EXPECT_EQ(facts[2].text, "1 clip");

    XmlSummary box = xmlSummary(p);
    EXPECT_EQ(box.length, "1:00");
    EXPECT_EQ(box.videoLine, u("2 video tracks \u00b7 1 clip"));
    EXPECT_EQ(box.audioLine, u("2 audio tracks \u00b7 0 clips"));
    EXPECT_EQ(box.effectsLine, "Cuts, transforms, speed, dissolves, audio levels");
    Project marked = p;
    marked.markers = CowVector<Marker>{Marker{.time = 1}, Marker{.time = 2}};
    EXPECT_EQ(xmlSummary(marked).effectsLine, "Cuts, transforms, speed, dissolves, audio levels, 2 markers");
    // One of each reads in the singular, none and many in the plural.
    Project single = marked;
    // The first video track is the one that holds the movie, so the clip count stays at 1 while
    // the track count drops. The audio line shows that zero takes the plural.
    single.videoTracks = CowVector<Track>{p.videoTracks[0]};
    single.audioTracks = CowVector<Track>{p.audioTracks[0]};
    single.markers = CowVector<Marker>{Marker{.time = 1}};
    EXPECT_EQ(xmlSummary(single).videoLine, u("1 video track \u00b7 1 clip"));
    EXPECT_EQ(xmlSummary(single).audioLine, u("1 audio track \u00b7 0 clips"));
    EXPECT_EQ(xmlSummary(single).effectsLine, "Cuts, transforms, speed, dissolves, audio levels, 1 marker");
}

TEST(ExportSheetLogic, CropAndTheUpscaleBadge) {
    const Project p = sized(1920, 1080);
    EXPECT_EQ(crop(ExportSettings{}, p), std::nullopt);
    // The answer is the exported frame in pixels, not a region of the source. A sound file in the
    // next check has no picture and so no crop, whatever shape is stored.
    EXPECT_EQ(crop(ExportSettings{.shape = Shape::vertical}, p), QSize(1080, 1920));
    EXPECT_EQ(crop(ExportSettings{.format = Format::wav, .shape = Shape::vertical}, p), std::nullopt);
    // An aspect off by no more than 0.01 is no crop.
    EXPECT_EQ(crop(ExportSettings{}, sized(1922, 1080)), std::nullopt);

    // The export's long side has to exceed the project's by more than one pixel: 3840 against 1920
    // + 1. The last argument can switch the badge off on its own, as the check with false shows.
    EXPECT_TRUE(showsUpscaleBadge(ExportSettings{.height = 2160}, p, true));
    EXPECT_EQ(upscaleText(p), "Upscaled from 1080p");
    EXPECT_FALSE(showsUpscaleBadge(ExportSettings{.height = 2160}, p, false));
    EXPECT_FALSE(showsUpscaleBadge(ExportSettings{}, p, true));
    EXPECT_FALSE(showsUpscaleBadge(ExportSettings{.height = 1080, .shape = Shape::vertical}, p, true))
        << "1920 is not larger than 1920 + 1";
    EXPECT_FALSE(showsUpscaleBadge(ExportSettings{.format = Format::wav, .height = 2160}, p, true));
}

TEST(ExportSheetLogic, NamesAreCleanedAndRefusalsNameWhatIsMissing) {
    // Outer blanks go and a slash turns into a dash, so a typed name can't reach into a subfolder.
    // The fallback is used when nothing is left after trimming, which covers names of tabs and
    // line breaks as well.
    EXPECT_EQ(cleanName("  a/b  ", "Untitled"), "a-b");
    EXPECT_EQ(cleanName(" \n\t ", "Untitled"), "Untitled");
    EXPECT_EQ(cleanName("", "Trailer"), "Trailer");
    EXPECT_EQ(cleanName("clip.mp4", "Untitled") + extensionText(ExportSettings{}), "clip.mp4.mp4");
    EXPECT_EQ(replaceTitle("a-b.mp4"), u("Replace \u201Ca-b.mp4\u201D?"));
    EXPECT_EQ(replaceText("Exports"), "A file with this name already exists in Exports.");
    // The folder's last part, however the path is written.
    for (const auto& [folder, shown] : std::vector<std::pair<QString, QString>>{
             {"/home/me/Exports", "Exports"}, {"/home/me/Exports/", "Exports"}, {"/home/me//Exports//", "Exports"},
             {"/", "/"}, {"/home/me/My Films.d", "My Films.d"}})
        EXPECT_EQ(folderName(folder), shown) << folder.toStdString();

    Project p = lasting(5);
    // The timeline holds a solid and no sound, so the same project is refused as WAV and accepted
    // as video or FCPXML.
    EXPECT_EQ(refusal(ExportSettings{.format = Format::wav}, p), "There's no audio on the timeline.");
    EXPECT_EQ(refusal(ExportSettings{}, p), std::nullopt);
    EXPECT_EQ(refusal(ExportSettings{.format = Format::fcpxml}, p), std::nullopt);
    EXPECT_EQ(refusal(ExportSettings{.format = Format::fcpxml}, Project{}), "There's nothing on the timeline.");
    // Any audio clip anywhere on the timeline will do, in the range or not.
    p.clips = std::vector<Clip>{p.clips[0], Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .start = 10, .duration = 2}};
    // The range ends at 4 s and the audio clip starts at 10. The check looks at the timeline as a
    // whole, so this export goes through although its range is silent.
    p.inPoint = 0;
    p.outPoint = 4;
    EXPECT_EQ(refusal(ExportSettings{.format = Format::wav, .rangeOnly = true}, p), std::nullopt);
}

TEST(ExportSheetLogic, PreviewSizesStartsAndTheReframingWindow) {
    // The longer side is brought down to 960 and the other follows: 3840 / 4 and 2160 / 4. Smaller
    // frames are left as they are, since enlarging them would cost work and add no detail.
    EXPECT_EQ(previewSize(3840, 2160), QSize(960, 540));
    EXPECT_EQ(previewSize(640, 360), QSize(640, 360));
    EXPECT_EQ(previewSize(1080, 1920), QSize(540, 960));
    EXPECT_EQ(previewSize(1001, 1001), QSize(960, 960));

    EXPECT_DOUBLE_EQ(previewStart(12.5, 30, 30, 30, 30), 12.5);
    EXPECT_DOUBLE_EQ(previewStart(12.5, 10, 30, 10, 30), 0) << "a range-only preview starts at 0";
    EXPECT_DOUBLE_EQ(previewStart(45, 30, 30, 30, 30), 30 - 1.0 / 30) << "one frame before the end";
    EXPECT_DOUBLE_EQ(previewStart(-2, 30, 30, 30, 30), 0);
    // One frame before the end would be 0.01 − 1 / 30, which is negative. The lower bound of zero
    // has to be applied after the upper one.
    EXPECT_DOUBLE_EQ(previewStart(5, 0.01, 0.01, 0.01, 30), 0);

    // A 9:16 window in a 16:9 picture filling a 320 × 180 box.
    const double aspect = 16.0 / 9.0;
    auto g = geometry(QSizeF(1080, 1920), QSizeF(320, 180), aspect, QPointF(0.5, 0.5));
    EXPECT_EQ(g.picture, QRectF(0, 0, 320, 180));
    EXPECT_NEAR(g.window.height(), 180, 1e-9);
    EXPECT_NEAR(g.window.width(), 180 * 9.0 / 16.0, 1e-9);
    EXPECT_NEAR(g.window.center().x(), 160, 1e-9);
    // The reframing point names the window's centre as a share of the picture. A centre at 0 would
    // push half of the window outside, so it is held at the edge.
    g = geometry(QSizeF(1080, 1920), QSizeF(320, 180), aspect, QPointF(0, 0.5));
    EXPECT_NEAR(g.window.left(), 0, 1e-9) << "the window stays inside the picture";
    // The point comes back clamped too, to half the window: 101.25 / 2 / 320 ≈ 0.158. If it kept
    // the raw 0, a drag back to the right would first have to use up hidden travel.
    const QPointF left = dragged(QPointF(0, 0.5), QPointF(-50, 0), g);
    EXPECT_NEAR(left.x(), g.window.width() / 2 / 320, 1e-9) << "dragging further left leaves it at the edge";
    // 32 of 320 points is a tenth of the picture, hence 0.5 + 0.1. The 40 points downwards are
    // dropped because a window of full height has just one possible vertical place.
    const QPointF right = dragged(QPointF(0.5, 0.5), QPointF(32, 40), g);
    EXPECT_NEAR(right.x(), 0.6, 1e-9);
    EXPECT_NEAR(right.y(), 0.5, 1e-9) << "the window is as tall as the picture";
    // A box wider than the picture letterboxes it.
    g = geometry(QSizeF(1080, 1080), QSizeF(400, 180), aspect, QPointF(1, 1));
    EXPECT_NEAR(g.picture.left(), 40, 1e-9);
    // The picture is 320 wide in a box of 400, so it runs from 40 to 360. The window is held
    // against the picture's edge and not the box's.
    EXPECT_NEAR(g.window.right(), 360, 1e-9);
}

TEST(ExportSheetLogic, ExportListDetails) {
    ExportQueue::Item item;
    item.project = sized(1920, 1080);
    item.url = "/tmp/a.mp4";
    item.status.kind = ExportQueue::Status::Kind::waiting;
    EXPECT_EQ(listDetail(item, 0), u("H.264 \u00b7 1080p \u00b7 waiting"));
    item.status.kind = ExportQueue::Status::Kind::running;
    // The percentage is cut and not rounded, 37.6 to 37, so a row can't claim 100% while the
    // export is still at work.
    EXPECT_EQ(listDetail(item, 0.376), u("H.264 \u00b7 1080p \u00b7 37%"));
    item.settings.codec = Codec::proRes;
    item.settings.height = 2160;
    item.status.kind = ExportQueue::Status::Kind::cancelled;
    EXPECT_EQ(listDetail(item, 0), u("ProRes 422 HQ \u00b7 2160p \u00b7 cancelled"));
    item.status = {ExportQueue::Status::Kind::failed, "The disk is full."};
    EXPECT_EQ(listDetail(item, 0), "The disk is full.") << "the message alone";
    item.settings = ExportSettings{.format = Format::wav};
    item.status = {ExportQueue::Status::Kind::done, ""};
    EXPECT_EQ(listDetail(item, 1), u("WAV \u00b7 done"));
    item.settings.loudness = -14;
    item.reached = LoudnessMeter::Result{.lufs = -14.1};
    // Once a measured loudness is there, it takes the place of "done" and keeps its decimal. It is
    // the level reached, −14.1, and not the target of −14.
    EXPECT_EQ(listDetail(item, 1), u("WAV \u00b7 \u221214.1 LUFS"));
    item.settings = ExportSettings{.format = Format::fcpxml};
    // The measured loudness from the sound file is still stored in the item; a waiting timeline
    // export must not show it.
    item.status.kind = ExportQueue::Status::Kind::waiting;
    EXPECT_EQ(listDetail(item, 0), u("FCPXML \u00b7 waiting"));
}

// An HDR sequence is written with HEVC or ProRes whatever codec is stored:
// the row names the codec of the file.
TEST(ExportSheetLogic, ExportListNamesTheCodecAnHdrExportIsWrittenWith) {
    // The texts are shorter than those of the form: the row gives the bare codec without the HDR
    // note. The last case is the counterpart in SDR, where a stored H.264 keeps its name.
    const struct {
        Codec stored;
        bool hdr;
        const char* shown;
    } cases[] = {
        {Codec::h264, true, "HEVC"},           {Codec::hevc, true, "HEVC"},
        {Codec::proRes, true, "ProRes 422 HQ"}, {Codec::h264, false, "H.264"},
    };
    for (const auto& c : cases) {
        ExportQueue::Item item;
        // The HDR flag is read from the project held by the item, so the row describes the
        // sequence that was queued with it.
        item.project = sized(1920, 1080);
        item.project.hdr = c.hdr;
        item.url = "/tmp/a.mp4";
        item.settings.codec = c.stored;
        item.status.kind = ExportQueue::Status::Kind::waiting;
        EXPECT_EQ(listDetail(item, 0), QString::fromUtf8(c.shown) + u(" \u00b7 1080p \u00b7 waiting"))
            << "stored " << static_cast<int>(c.stored) << (c.hdr ? " in HDR" : " in SDR");
    }
}

}  // namespace
}  // namespace qf::test
