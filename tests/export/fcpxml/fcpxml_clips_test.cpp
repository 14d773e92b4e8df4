/*
 * Builds small projects with FcpxmlProject, writes them out as XML and compares the text. Most
 * tests look at the spine alone, either as one exact string, where indentation and order count, or
 * by searching for single elements. Times on the timeline become offsets, and a clip that hangs
 * off another is nested in it, with a lane above or below zero and an offset counted in the source
 * time of the clip that carries it. The project can be changed between two calls, since each call
 * writes the document afresh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fcpxml_fixture.h"

namespace qf {
namespace {

using test::FcpxmlProject;
using test::joined;
using test::spineLines;

// Returns the spine's lines with their indentation and line breaks, so expected strings must match
// the nesting depth too.
std::string spineOf(const FcpxmlProject& fx) { return joined(spineLines(fx.xml())); }

// A linked sound folds into its picture's asset-clip only when the times agree exactly. Its gain
// is then written on the picture.
TEST(FcpxmlClips, LinkedSoundIsWrittenInsideItsPictureOnlyWhenItMatches) {
    FcpxmlProject fx(30);
    const auto cam = fx.addAsset("cam.mov");
    const Uuid snd = fx.linked(cam, 0, 2, 1).second;
    // Clip and track gains add up: -4 dB on the clip and +1 dB on its track are written as -3 dB.
    // The second pair has no clip gain, so there only the track's 1 dB remains.
    fx.p.clips.mutateWhere([&](const Clip& c) { return c.id == snd; }, [](Clip& c) { c.gainDB = -4; });
    fx.p.audioTracks.at(0).gainDB = 1;
    // Linked but 0.001 s apart: not a pair; the picture is a video element
    // (the file's own sound left out) and the sound its own clip.
    const Uuid snd2 = fx.linked(cam, 2, 2, 5).second;
    // The shift is far below one frame at 30 fps and vanishes in the written times, where the
    // sound still sits at the picture's start. The pairing is decided on the unrounded values.
    fx.p.clips.mutateWhere([&](const Clip& c) { return c.id == snd2; }, [](Clip& c) { c.start += 0.001; });
    EXPECT_EQ(spineOf(fx),
              "                        <asset-clip ref=\"r2\" offset=\"0s\" name=\"cam.mov\" duration=\"2s\" start=\"1s\" format=\"r1\">\n"
              "                            <adjust-volume amount=\"-3dB\"/>\n"
              "                        </asset-clip>\n"
              "                        <video ref=\"r2\" offset=\"2s\" name=\"cam.mov\" duration=\"2s\" start=\"5s\" format=\"r1\">\n"
              "                            <audio ref=\"r2\" lane=\"-1\" offset=\"5s\" name=\"cam.mov\" duration=\"2s\" start=\"5s\" role=\"dialogue\">\n"
              "                                <adjust-volume amount=\"1dB\"/>\n"
              "                            </audio>\n"
              "                        </video>\n");
}

// Both sounds carry the same link and the same times, so either could be folded in. Only one may
// be, and the other must survive as a connected clip instead of being dropped.
TEST(FcpxmlClips, TwoQualifyingSoundClipsPairOnlyTheFirst) {
    FcpxmlProject fx(30);
    const auto cam = fx.addAsset("cam.mov");
    fx.linked(cam, 0, 2);
    Clip& again = fx.sound(cam, 2, 0, 2);
    again.linkID = fx.p.clips.front().linkID;
    const std::string s = spineOf(fx);
    EXPECT_NE(s.find("<asset-clip ref=\"r2\" offset=\"0s\" name=\"cam.mov\" duration=\"2s\" start=\"0s\" format=\"r1\">"), std::string::npos) << s;
    EXPECT_NE(s.find("<audio ref=\"r2\" lane=\"-2\""), std::string::npos) << s;
    // Nothing in lane -1 shows that the folded sound on the first audio track is not written a
    // second time.
    EXPECT_EQ(s.find("lane=\"-1\""), std::string::npos) << s;
}

// Silencing takes two forms. A sound clip of its own is disabled and set to -96 dB, whereas a
// picture with folded sound only gets the -96 dB, because disabling it would hide the picture as
// well.
TEST(FcpxmlClips, MutedSoloedAndHiddenTracks) {
    FcpxmlProject fx(30);
    const auto cam = fx.addAsset("cam.mov");
    const auto music = fx.addAsset("music.wav", MediaKind::audio);
    fx.linked(cam, 0, 2);
    fx.sound(music, 2, 0, 1).gainDB = 2;
    fx.sound(music, 1, 1, 1).gainDB = 0.04;  // too small to write
    fx.video(cam, 2, 0, 1);
    fx.p.audioTracks.at(0).muted = true;
    fx.p.videoTracks.at(1).hidden = true;
    std::string s = spineOf(fx);
    // The linked picture's sound is muted: silenced, but the picture stays on.
    EXPECT_NE(s.find("<asset-clip ref=\"r2\" offset=\"0s\" name=\"cam.mov\" duration=\"2s\" start=\"0s\" format=\"r1\">\n"
                     "                            <adjust-volume amount=\"-96dB\"/>\n"
                     "                            <asset-clip ref=\"r3\" lane=\"-2\""),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("<asset-clip ref=\"r3\" lane=\"-2\" offset=\"0s\" name=\"music.wav\" duration=\"1s\" start=\"0s\" role=\"dialogue\">\n"
                     "                                <adjust-volume amount=\"2dB\"/>"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("<asset-clip ref=\"r3\" lane=\"-1\" offset=\"1s\" name=\"music.wav\" duration=\"1s\" start=\"0s\" role=\"dialogue\" enabled=\"0\">\n"
                     "                                <adjust-volume amount=\"-96dB\"/>"),
              std::string::npos)
        << s;
    // A clip on a hidden track is still written, but disabled. It is a video element because the
    // file has sound and no sound clip is linked to this picture.
    EXPECT_NE(s.find("<video ref=\"r2\" lane=\"1\" offset=\"0s\" name=\"cam.mov\" duration=\"1s\" start=\"0s\" format=\"r1\" enabled=\"0\"/>"),
              std::string::npos)
        << s;

    // Solo on A2: A1 is silenced although not muted, A2 keeps its gain.
    fx.p.audioTracks.at(0).muted = false;
    // A solo on one audio track silences the others just as muting does, so the clip on A1 is
    // expected in the same disabled form as before.
    fx.p.audioTracks.at(1).solo = true;
    s = spineOf(fx);
    EXPECT_NE(s.find("lane=\"-1\" offset=\"1s\" name=\"music.wav\" duration=\"1s\" start=\"0s\" role=\"dialogue\" enabled=\"0\">"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("lane=\"-2\" offset=\"0s\" name=\"music.wav\" duration=\"1s\" start=\"0s\" role=\"dialogue\">\n"
                     "                                <adjust-volume amount=\"2dB\"/>"),
              std::string::npos)
        << s;
}

TEST(FcpxmlClips, RetimingWritesATimeMap) {
    FcpxmlProject fx(30);
    // The last argument says the file has no sound. There is nothing to leave out, so an unpaired
    // picture stays an asset-clip here instead of becoming a video element.
    const auto cam = fx.addAsset("cam.mov", MediaKind::video, false);
    // From source second 2, three timeline seconds at double speed use six seconds of the file, so
    // the map runs from 2 s to 2 + 3 * 2 = 8 s.
    fx.video(cam, 1, 0, 3, 2).speed = 2;
    Clip& still = fx.video(cam, 1, 3, 1, 1.5);
    // A frozen clip maps both of its ends to the same source time, 1.5 s, written as the fraction
    // 3/2s. Its start attribute is 0s, so only the map tells which frame is held.
    still.freeze = true;
    EXPECT_EQ(spineOf(fx),
              "                        <asset-clip ref=\"r2\" offset=\"0s\" name=\"cam.mov\" duration=\"3s\" start=\"2s\" format=\"r1\">\n"
              "                            <timeMap>\n"
              "                                <timept time=\"0s\" value=\"2s\" interp=\"smooth2\"/>\n"
              "                                <timept time=\"3s\" value=\"8s\" interp=\"smooth2\"/>\n"
              "                            </timeMap>\n"
              "                        </asset-clip>\n"
              "                        <asset-clip ref=\"r2\" offset=\"3s\" name=\"cam.mov\" duration=\"1s\" start=\"0s\" format=\"r1\">\n"
              "                            <timeMap>\n"
              "                                <timept time=\"0s\" value=\"3/2s\" interp=\"smooth2\"/>\n"
              "                                <timept time=\"1s\" value=\"3/2s\" interp=\"smooth2\"/>\n"
              "                            </timeMap>\n"
              "                        </asset-clip>\n");
}

// A reversed clip counts its source start from the file's end; written as if
// it played forwards it still names the stretch of the file it shows, and so
// do its time map and the clips connected to it.
TEST(FcpxmlClips, AReversedClipIsWrittenWithTheStretchOfTheFileItShows) {
    // The expected start is file length - source start - duration * speed. With a 60 s file that
    // is 60 - 50 - 4 = 6, 60 - 40 - 6 = 14 and 60 - 58 - 2 = 0.
    const struct {
        const char* name;
        double sourceStart, duration, speed;
        std::vector<std::string> parts;  // expected in the document
    } cases[] = {
        {"at normal speed", 50, 4, 1,
         {"<video ref=\"r2\" offset=\"0s\" name=\"cam.mov\" duration=\"4s\" start=\"6s\" format=\"r1\">",
          "lane=\"1\" offset=\"7s\" name=\"Over\""}},
        {"at twice the speed", 40, 3, 2,
         {"<video ref=\"r2\" offset=\"0s\" name=\"cam.mov\" duration=\"3s\" start=\"14s\" format=\"r1\">",
          "<timept time=\"0s\" value=\"14s\" interp=\"smooth2\"/>",
          "<timept time=\"3s\" value=\"20s\" interp=\"smooth2\"/>"}},
        {"reaching the file's start", 58, 2, 1,
         {"<video ref=\"r2\" offset=\"0s\" name=\"cam.mov\" duration=\"2s\" start=\"0s\" format=\"r1\">"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FcpxmlProject fx(30);
        const auto cam = fx.addAsset("cam.mov", MediaKind::video, true, 1920, 1080, 30, 60);
        Clip& back = fx.video(cam, 1, 0, c.duration, c.sourceStart);
        back.speed = c.speed;
        back.reversed = true;
        // The title begins 1 s into the reversed clip, so its offset counts from that clip's
        // written start: 6 + 1 = 7 s in the first case.
        fx.title("Over", 2, 1, 1);
        const std::string doc = fx.xml();
        for (const std::string& want : c.parts) EXPECT_NE(doc.find(want), std::string::npos) << want << "\n" << doc;
    }
}

TEST(FcpxmlClips, TransformsWritePositionScaleAndRotation) {
    FcpxmlProject fx(30);
    const auto cam = fx.addAsset("cam.mov", MediaKind::video, false);
    // A quarter turn makes a 16:9 picture upright, and it is scaled by 9/16 = 0.5625 to fit the
    // frame's height, written as 0.563. The sign of the rotation is reversed.
    fx.video(cam, 1, 0, 1).transform = ClipTransform{.quarterTurns = 1};
    // Positions are written in hundredths of the frame's height on both axes. A quarter of the
    // width is 0.25 * 16 / 9 * 100 = 44.444.
    fx.video(cam, 1, 1, 1).transform = ClipTransform{.x = 0.25};
    // Up and down are swapped, so y = -0.1 becomes 10. Half a turn keeps the picture's shape, so
    // the scale stays at 1.5.
    fx.video(cam, 1, 2, 1).transform = ClipTransform{.scale = 1.5, .y = -0.1, .quarterTurns = 2};
    fx.video(cam, 1, 3, 1).transform = ClipTransform{};  // the identity: nothing to write
    // A solid has no picture to turn: the quarter turn leaves neither a rotation nor a reduced
    // scale in its transform.
    fx.solid(1, 4, 1).transform = ClipTransform{.quarterTurns = 1};
    fx.title("t", 1, 5, 1).transform = ClipTransform{.scale = 2};  // titles get no transform
    const std::string s = spineOf(fx);
    EXPECT_NE(s.find("<adjust-transform position=\"0 0\" scale=\"0.563 0.563\" rotation=\"-90\"/>"), std::string::npos) << s;
    EXPECT_NE(s.find("<adjust-transform position=\"44.444 0\" scale=\"1 1\"/>"), std::string::npos) << s;
    EXPECT_NE(s.find("<adjust-transform position=\"0 10\" scale=\"1.5 1.5\" rotation=\"-180\"/>"), std::string::npos) << s;
    EXPECT_NE(s.find("<asset-clip ref=\"r2\" offset=\"3s\" name=\"cam.mov\" duration=\"1s\" start=\"0s\" format=\"r1\"/>"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("value=\"1 0 0 1\"/>\n                            <adjust-transform position=\"0 0\" scale=\"1 1\"/>\n"),
              std::string::npos)
        << s;
    EXPECT_EQ(s.find("scale=\"2 2\""), std::string::npos) << s;
}

TEST(FcpxmlClips, TitlesCarryTheirTextAndStyle) {
    FcpxmlProject fx(30);
    // The text appears both as an attribute and as element content. The ampersand and the
    // apostrophe are escaped in both, and the line break is kept as it is.
    Clip& t = fx.title("Rock & Roll's\nsecond line", 1, 0, 2);
    // An empty font name falls back to Helvetica, and a title that is not bold has no bold
    // attribute at all.
    t.text.fontName = "";
    t.text.bold = false;
    t.text.size = 62.5;
    t.text.color = RGBA{1, 0.5, 0.25, 1};
    // Style ids are built from the first eight characters of the title's id, so the expected text
    // has to be put together at run time.
    const std::string style = "ts_" + t.id.toString().substr(0, 8);
    Clip& u = fx.title("Bold", 2, 0, 1);
    u.text.fontName = "DejaVu Sans";
    // The second title overlaps the first on a higher track, so it is nested inside it in lane 1,
    // after the first one's style definition. Its size, colour and weight are the defaults.
    EXPECT_EQ(spineOf(fx),
              "                        <title ref=\"r2\" offset=\"0s\" name=\"Rock &amp; Roll&apos;s\nsecond line\" duration=\"2s\" start=\"0s\">\n"
              "                            <text>\n"
              "                                <text-style ref=\"" + style + "\">Rock &amp; Roll&apos;s\nsecond line</text-style>\n"
              "                            </text>\n"
              "                            <text-style-def id=\"" + style + "\">\n"
              "                                <text-style font=\"Helvetica\" fontSize=\"62.5\" fontColor=\"1 0.5 0.25 1\" alignment=\"center\"/>\n"
              "                            </text-style-def>\n"
              "                            <title ref=\"r2\" lane=\"1\" offset=\"0s\" name=\"Bold\" duration=\"1s\" start=\"0s\">\n"
              "                                <text>\n"
              "                                    <text-style ref=\"ts_" + u.id.toString().substr(0, 8) + "\">Bold</text-style>\n"
              "                                </text>\n"
              "                                <text-style-def id=\"ts_" + u.id.toString().substr(0, 8) + "\">\n"
              "                                    <text-style font=\"DejaVu Sans\" fontSize=\"110\" fontColor=\"1 1 1 1\" bold=\"1\" alignment=\"center\"/>\n"
              "                                </text-style-def>\n"
              "                            </title>\n"
              "                        </title>\n");
}

TEST(FcpxmlClips, MissingMediaBecomesAGapOrIsLeftOut) {
    FcpxmlProject fx(30);
    const auto cam = fx.addAsset("cam.mov", MediaKind::video, false);
    fx.add(Clip{.trackID = fx.v(1), .kind = ClipKind::video, .assetID = Uuid::random(), .start = 0, .duration = 2});
    // No asset id at all is treated like an id that no asset has.
    fx.add(Clip{.trackID = fx.v(1), .kind = ClipKind::image, .start = 2, .duration = 1});
    fx.add(Clip{.trackID = fx.a(1), .kind = ClipKind::audio, .assetID = Uuid::random(), .start = 0, .duration = 1});
    fx.video(cam, 2, 0.5, 1);  // hangs off the missing clip: lost with it
    // The marker at 1 s falls inside the first gap, which is written without any content, so it
    // does not appear either.
    fx.p.markers = CowVector<Marker>{Marker{.time = 1}};
    EXPECT_EQ(spineOf(fx),
              "                        <gap offset=\"0s\" duration=\"2s\"/>\n"
              "                        <gap offset=\"2s\" duration=\"1s\"/>\n");
}


// A person duplicating a title by copying its block in the project file keeps
// its id; ids may also share their first eight characters. Each title still
// defines a style id of its own and refers to it.
TEST(FcpxmlClips, EveryTitleDefinesAStyleIdOfItsOwn) {
    FcpxmlProject fx(25);
    // Taken as a copy, so its id stays available while more titles are added.
    const Clip first = fx.title("One", 1, 0, 2);
    fx.title("Two", 1, 2, 2).id = first.id;
    fx.title("Three", 2, 0, 1).id = first.id;
    const std::string idText = first.id.toString();
    // Replaces the four characters after the first hyphen. The id differs from the first title's
    // but starts with the same eight characters, so a style name made from those alone would
    // clash.
    fx.title("Four", 2, 3, 1).id = *Uuid::parse(idText.substr(0, 9) + "FFFF" + idText.substr(13));
    const std::string doc = fx.xml();

    std::vector<std::string> defs, refs;
    for (const std::string& line : test::trimmedLines(doc)) {
        // 20 and 17 are the lengths of the two prefixes, so each cut runs from the opening quote
        // to the next one. The inner text-style lines, which begin with a font, match neither
        // prefix.
        if (line.rfind("<text-style-def id=\"", 0) == 0) defs.push_back(line.substr(20, line.find('"', 20) - 20));
        if (line.rfind("<text-style ref=\"", 0) == 0) refs.push_back(line.substr(17, line.find('"', 17) - 17));
    }
    ASSERT_EQ(defs.size(), 4u) << doc;
    // Each title writes its reference before its definition and before the next title begins, so
    // both lists are in title order and can be compared item by item.
    EXPECT_EQ(refs, defs) << doc;  // each title refers to the style it defines
    // A set drops repeats, so four entries mean four different ids.
    EXPECT_EQ(std::set<std::string>(defs.begin(), defs.end()).size(), 4u) << doc;
    const std::string style = "ts_" + idText.substr(0, 8);
    EXPECT_NE(std::find(defs.begin(), defs.end(), style), defs.end()) << "one keeps the plain name";
}

}  // namespace
}  // namespace qf
