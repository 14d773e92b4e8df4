/*
 * Checks the text the exporter writes for a whole project: the resource list, escaping, file URLs
 * and numbers of extreme size. A test fills an FcpxmlProject with assets, then with clips that
 * refer to them by id, and calls xml() for the document. Exact text is checked line by line, while
 * structure is checked by parsing the string again, often through readBack. Expected ids such as
 * r2 follow the order of the addAsset calls, so moving one changes the expected lines.
 */
#include <gtest/gtest.h>

#include <map>

#include <QProcess>
#include <QUrl>
#include <QXmlStreamReader>

#include "export/fcpxml/fcpxml_exporter.h"
#include "fcpxml_fixture.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using test::FcpxmlProject;
using test::hasLine;
using test::trimmedLines;

// With no clips the sequence still has a length of one frame, 1/25s at 25 fps, and a gap fills it.
// The whole document is compared, so changes to indentation or attribute order show up here.
TEST(FcpxmlDocument, AnEmptyProjectIsOneFrameOfGap) {
    FcpxmlProject fx(25);
    EXPECT_EQ(fx.xml(""),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE fcpxml>\n"
              "<fcpxml version=\"1.10\">\n"
              "    <resources>\n"
              "        <format id=\"r1\" name=\"FFVideoFormat1080p25\" frameDuration=\"1/25s\" width=\"1920\" "
              "height=\"1080\" colorSpace=\"1-1-1 (Rec. 709)\"/>\n"
              "    </resources>\n"
              "    <library>\n"
              "        <event name=\"Untitled\">\n"
              "            <project name=\"Untitled\">\n"
              "                <sequence format=\"r1\" duration=\"1/25s\" tcStart=\"0s\" tcFormat=\"NDF\" "
              "audioLayout=\"stereo\" audioRate=\"48k\">\n"
              "                    <spine>\n"
              "                        <gap name=\"Gap\" offset=\"0s\" duration=\"1/25s\" start=\"0s\"/>\n"
              "                    </spine>\n"
              "                </sequence>\n"
              "            </project>\n"
              "        </event>\n"
              "    </library>\n"
              "</fcpxml>\n");
}

TEST(FcpxmlDocument, SequenceFormatFollowsRateSizeAndHdr) {
    struct Case {
        double fps;
        int w, h;
        std::optional<bool> hdr;
        const char* line;
    };
    // 23.976 gives frames of 1001/24000s but is named 23.98. The name takes the height even for a
    // portrait picture, so 1080 × 1920 at 48 fps is 1920p48. An unset hdr gives Rec. 709 just as
    // false does.
    const Case cases[] = {
        {23.976, 1920, 1080, std::nullopt,
         "<format id=\"r1\" name=\"FFVideoFormat1080p23.98\" frameDuration=\"1001/24000s\" width=\"1920\" height=\"1080\" "
         "colorSpace=\"1-1-1 (Rec. 709)\"/>"},
        {29.97, 1920, 1080, false,
         "<format id=\"r1\" name=\"FFVideoFormat1080p29.97\" frameDuration=\"1001/30000s\" width=\"1920\" height=\"1080\" "
         "colorSpace=\"1-1-1 (Rec. 709)\"/>"},
        {24, 3840, 2160, true,
         "<format id=\"r1\" name=\"FFVideoFormat2160p24\" frameDuration=\"1/24s\" width=\"3840\" height=\"2160\" "
         "colorSpace=\"9-18-9 (Rec. 2020 HLG)\"/>"},
        {48, 1080, 1920, std::nullopt,
         "<format id=\"r1\" name=\"FFVideoFormat1920p48\" frameDuration=\"1/48s\" width=\"1080\" height=\"1920\" "
         "colorSpace=\"1-1-1 (Rec. 709)\"/>"},
    };
    for (const auto& c : cases) {
        FcpxmlProject fx(c.fps, c.w, c.h);
        fx.p.hdr = c.hdr;
        EXPECT_EQ(trimmedLines(fx.xml())[4], c.line);
    }
}

// Ids come from one running count, but lines are grouped by kind: C.jpg's format takes r4 just
// before the asset's r5, yet stands above r2 because formats are written ahead of assets. Two
// dissolves share r6 and three titles share r7.
TEST(FcpxmlDocument, ResourceIdsFollowLibraryOrderThenEffects) {
    FcpxmlProject fx(30);
    // No clip uses this asset, so it takes no id and A.mov becomes r2.
    auto& unused = fx.addAsset("Unused.mov");
    (void)unused;
    const auto A = fx.addAsset("A.mov");
    const auto B = fx.addAsset("B.wav", MediaKind::audio);
    const auto C = fx.addAsset("C.jpg", MediaKind::image, false, 4000, 3000);
    fx.video(A, 1, 0, 4);
    fx.sound(B, 1, 0, 4);
    fx.video(C, 1, 4, 2).transitionIn = Transition{.duration = 1};
    fx.video(A, 1, 6, 2).transitionIn = Transition{.duration = 0.5};
    fx.title("One", 2, 0, 2);
    fx.title("Two", 2, 3, 2);
    fx.title("Three", 2, 6, 2);
    const auto lines = trimmedLines(fx.xml());
    // Fifteen lines: two formats, three assets of three lines each, two effects, the closing tag
    // and the library line. The last two show that nothing else follows in the list.
    const std::vector<std::string> resources(lines.begin() + 4, lines.begin() + 19);
    EXPECT_EQ(test::joined(resources),
              "<format id=\"r1\" name=\"FFVideoFormat1080p30\" frameDuration=\"1/30s\" width=\"1920\" height=\"1080\" "
              "colorSpace=\"1-1-1 (Rec. 709)\"/>\n"
              "<format id=\"r4\" frameDuration=\"1/30s\" width=\"4000\" height=\"3000\"/>\n"
              "<asset id=\"r2\" name=\"A.mov\" start=\"0s\" duration=\"60s\" hasVideo=\"1\" format=\"r1\" hasAudio=\"1\" "
              "audioSources=\"1\" audioChannels=\"2\" audioRate=\"48000\">\n"
              "<media-rep kind=\"original-media\" src=\"file:///media/A.mov\"/>\n"
              "</asset>\n"
              "<asset id=\"r3\" name=\"B.wav\" start=\"0s\" duration=\"60s\" hasAudio=\"1\" audioSources=\"1\" "
              "audioChannels=\"2\" audioRate=\"48000\">\n"
              "<media-rep kind=\"original-media\" src=\"file:///media/B.wav\"/>\n"
              "</asset>\n"
              "<asset id=\"r5\" name=\"C.jpg\" start=\"0s\" duration=\"0s\" hasVideo=\"1\" format=\"r4\">\n"
              "<media-rep kind=\"original-media\" src=\"file:///media/C.jpg\"/>\n"
              "</asset>\n"
              "<effect id=\"r6\" name=\"Cross Dissolve\" uid=\"FxPlug:4731E73A-8DAC-4113-9A30-AE85B1761265\"/>\n"
              "<effect id=\"r7\" name=\"Basic Title\" uid=\".../Titles.localized/Bumper:Opener.localized/Basic "
              "Title.localized/Basic Title.moti\"/>\n"
              "</resources>\n"
              "<library>\n");
}

TEST(FcpxmlDocument, AssetFormatsSizesAndFlags) {
    FcpxmlProject fx(30);
    const auto near = fx.addAsset("near.mov", MediaKind::video, false, 1920, 1080, 29.96);
    // near.mov is 0.04 from 30 fps and uses r1. off.mov is 0.05 away and gets its own format, with
    // the frame time of 29.97.
    const auto off = fx.addAsset("off.mov", MediaKind::video, true, 1920, 1080, 29.95);
    const auto tiny = fx.addAsset("tiny.mov", MediaKind::video, false, 0, 0, 0, 0);
    const auto still = fx.addAsset("still.png", MediaKind::image, false, 1920, 1080);
    fx.addAsset("solid.png", MediaKind::image, false);  // used by no clip
    // The solid brings in the generator effect. It is r9 because near.mov takes one id and the
    // other three used assets take two each, a format and then the asset.
    fx.solid(2, 0, 1);
    for (const auto* a : {&near, &off, &tiny, &still}) fx.video(*a, 2, 0, 1);
    const std::string doc = fx.xml();
    // Within 0.05 of the sequence rate shares its format; 0.05 away does not.
    EXPECT_TRUE(hasLine(doc, "        <asset id=\"r2\" name=\"near.mov\" start=\"0s\" duration=\"60s\" hasVideo=\"1\" format=\"r1\">"));
    EXPECT_TRUE(hasLine(doc, "        <format id=\"r3\" frameDuration=\"1001/30000s\" width=\"1920\" height=\"1080\"/>"));
    // No size and no rate: a 2 × 2 format at the sequence rate, one frame long.
    EXPECT_TRUE(hasLine(doc, "        <format id=\"r5\" frameDuration=\"1/30s\" width=\"2\" height=\"2\"/>"));
    EXPECT_TRUE(hasLine(doc, "        <asset id=\"r6\" name=\"tiny.mov\" start=\"0s\" duration=\"1/30s\" hasVideo=\"1\" format=\"r5\">"));
    // A still has no rate, so it never shares the sequence's format.
    EXPECT_TRUE(hasLine(doc, "        <format id=\"r7\" frameDuration=\"1/30s\" width=\"1920\" height=\"1080\"/>"));
    EXPECT_TRUE(hasLine(doc, "        <effect id=\"r9\" name=\"Custom\" uid=\".../Generators.localized/Solids.localized/Custom.localized/Custom.motn\"/>"));
    EXPECT_EQ(doc.find("solid.png"), std::string::npos);
}

TEST(FcpxmlDocument, NamesAndPathsAreEscapedAndMissingFilesFallBackToPlayableCopies) {
    test::TempDir dir;
    const std::string present = dir.str("Rock & Roll's clip.mov");
    // The file has to exist: with both paths set, the original is expected because it is found on
    // disk.
    test::writeFile(QString::fromStdString(present), "x");
    FcpxmlProject fx(30);
    auto& a = fx.addAsset("Rock & Roll's <\"best\">.mov");
    a.path = present;
    a.playablePath = "/elsewhere/copy.mov";
    auto& b = fx.addAsset("gone.mov");
    b.path = "/no/such/file.mov";
    // The test does not create this file, yet its path is expected in the document, because the
    // original is missing.
    b.playablePath = dir.str("playable copy.mov");
    auto& c = fx.addAsset("lost.mov");
    // No playable path is given here, so the missing original's own path is written. The # must
    // become %23, or a reader would take what follows for a URL fragment.
    c.path = "/no/such/lost #1.mov";
    for (const auto* x : {&a, &b, &c}) fx.video(*x, 2, 0, 1);
    const std::string doc = fx.xml("Rock & Roll's");
    EXPECT_NE(doc.find("name=\"Rock &amp; Roll&apos;s &lt;&quot;best&quot;&gt;.mov\""), std::string::npos);
    EXPECT_TRUE(hasLine(doc, "        <event name=\"Rock &amp; Roll&apos;s\">"));
    EXPECT_TRUE(hasLine(doc, "            <project name=\"Rock &amp; Roll&apos;s\">"));
    // Paths are encoded twice: percent-encoded as a URL, then escaped as XML. A space becomes %20,
    // while the ampersand and apostrophe stay as they are in the URL and become entities in the
    // XML step.
    const std::string encodedDir = QUrl::fromLocalFile(QString::fromStdString(dir.str())).toString(QUrl::FullyEncoded).toStdString();
    EXPECT_TRUE(hasLine(doc, "            <media-rep kind=\"original-media\" src=\"" + encodedDir + "/Rock%20&amp;%20Roll&apos;s%20clip.mov\"/>"));
    EXPECT_TRUE(hasLine(doc, "            <media-rep kind=\"original-media\" src=\"" + encodedDir + "/playable%20copy.mov\"/>"));
    EXPECT_TRUE(hasLine(doc, "            <media-rep kind=\"original-media\" src=\"file:///no/such/lost%20%231.mov\"/>"));
}

// Reads a document back as XML: whether it is well formed, and how many
// clip elements the sequence holds (connected ones included).
struct ReadBack {
    bool ok = false;
    QString error;
    // Titles are counted here as well as in their own field; gaps and transitions are not.
    int clips = 0;
    int gaps = 0;
    int titles = 0;
    int transitions = 0;
    int markers = 0;
};
ReadBack readBack(const std::string& doc) {
    ReadBack r;
    QXmlStreamReader xml(QByteArray::fromStdString(doc));
    // Set at the spine's opening tag and never cleared. The resources come earlier and are
    // skipped, and only closing tags follow the spine.
    bool inSpine = false;
    // atEnd() is also true after a parse error, so a broken document ends the loop with partial
    // counts. Check ok before using the numbers.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"spine") inSpine = true;
            if (!inSpine) continue;
            if (name == u"asset-clip" || name == u"video" || name == u"audio" || name == u"title") ++r.clips;
            if (name == u"title") ++r.titles;
            if (name == u"gap") ++r.gaps;
            if (name == u"transition") ++r.transitions;
            if (name == u"marker") ++r.markers;
        }
    }
    r.ok = !xml.hasError();
    r.error = xml.errorString();
    return r;
}

TEST(FcpxmlDocument, ADocumentWithEveryKindOfClipReadsBackAsXml) {
    FcpxmlProject fx(29.97);
    // XML 1.0 does not allow bytes such as 0x01, 0x0b or 0x1b, even as character references. One
    // left in an asset name, title, marker or project name would make the document unreadable.
    const auto cam = fx.addAsset("cam\x01\x02 take \"1\" & <2>.mov", MediaKind::video, true, 1920, 1080, 29.97);
    const auto music = fx.addAsset("music\x7f.wav", MediaKind::audio);
    const auto photo = fx.addAsset("photo.jpg", MediaKind::image, false, 4000, 3000);
    // Adds a picture on V1 and its sound on A1 with one linkID. The pair is written as one
    // element, so eight clips on the timeline give a count of seven.
    fx.linked(cam, 0, 5, 1);
    fx.video(cam, 1, 5, 5, 10).transitionIn = Transition{.duration = 1};
    fx.video(photo, 1, 12, 3);
    fx.video(cam, 2, 2, 2);
    fx.sound(music, 2, 0, 14);
    fx.title("Line one\nline \x0b two & more", 2, 6, 2);
    fx.solid(3, 1, 1);
    fx.p.markers = CowVector<Marker>{Marker{.time = 3, .name = "cue\x03"}, Marker{.time = 13}};
    const std::string doc = fx.xml("Name with \x1b escape");
    const auto r = readBack(doc);
    ASSERT_TRUE(r.ok) << r.error.toStdString() << "\n" << doc;
    // Primary: two video clips and a photo; connected: a picture, music, a title, a solid.
    EXPECT_EQ(r.clips, 7);
    EXPECT_EQ(r.titles, 1);
    EXPECT_EQ(r.gaps, 1);  // 10 s to 12 s
    EXPECT_EQ(r.transitions, 1);
    EXPECT_EQ(r.markers, 2);

    // The stricter outside check, with the document written to a file.
    test::TempDir dir;
    const QString path = dir.file("timeline.fcpxml");
    test::writeFile(path, QByteArray::fromStdString(doc));
    QProcess lint;
    // With --noout the exit code alone gives the result. If xmllint cannot be started,
    // waitForFinished returns false and the test fails rather than being skipped.
    lint.start("xmllint", {"--noout", path});
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST(FcpxmlDocument, TimesFarBeyondAnyTimelineStillWriteAWellFormedDocument) {
    test::FcpxmlProject fx(29.97);
    const auto cam = fx.addAsset("cam.mov", MediaKind::video, false, 1920, 1080, 29.97, 1e300);
    fx.video(cam, 1, 0, 1e300, 1e200);
    // At 29.97 fps, 1e18 s is about 3e19 frames, more than the 9.2e18 a signed 64-bit integer
    // holds, so a plain conversion to a frame count would overflow.
    fx.video(cam, 2, 1e18, 5).speed = 1e10;
    const std::string doc = fx.xml();
    QXmlStreamReader xml(QByteArray::fromStdString(doc));
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // This matches any attribute that begins with a minus sign, lanes included, so the test must
    // not gain sound clips, which get lanes such as -1.
    EXPECT_EQ(doc.find("=\"-"), std::string::npos) << doc;  // nothing wrapped round to a negative time
}

// A hand-edited project may hold any finite number: a frame rate, a font size,
// a colour or a position hundreds of digits long is still written as plain
// digits, and the document stays readable.
TEST(FcpxmlDocument, NumbersOfAnySizeAreWrittenAsPlainDigits) {
    test::FcpxmlProject fx(1e300);
    const auto cam = fx.addAsset("cam.mov", MediaKind::video, false, 1920, 1080, 1e300);
    fx.video(cam, 1, 0, 5).transform = ClipTransform{.scale = 1e250, .x = 1e300, .y = -1.5e300};
    fx.title("big", 2, 0, 2).text.size = 1e200;
    // Every component is huge, and one is negative, so the length check below also shows that
    // colours are not clamped to 0 to 1.
    fx.solid(3, 0, 2, RGBA{1e300, -1e300, 2e299, 3e301});
    const std::string doc = fx.xml();
    const auto r = readBack(doc);
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    const std::string formatName = "name=\"FFVideoFormat1080p";
    const auto at = doc.find(formatName);
    ASSERT_NE(at, std::string::npos);
    // Takes the text between the prefix and the closing quote. 1e300 has 301 digits before the
    // decimal point, so the rate must be exactly that long, with no exponent or point.
    const std::string rate = doc.substr(at + formatName.size(), doc.find('"', at + formatName.size()) - at - formatName.size());
    EXPECT_EQ(rate.size(), 301u) << rate;
    EXPECT_EQ(rate.find_first_not_of("0123456789"), std::string::npos) << rate;
    QXmlStreamReader xml(QByteArray::fromStdString(doc));
    int checked = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        for (const auto& a : xml.attributes()) {
            const QString key = a.name().toString();
            // The value attribute counts only on a param, since markers have an attribute of that
            // name too.
            if (key != "fontSize" && key != "position" && key != "scale" && (key != "value" || xml.name() != u"param"))
                continue;
            ++checked;
            for (const QString& number : a.value().toString().split(' ')) {
                bool ok = false;
                number.toDouble(&ok);
                EXPECT_TRUE(ok) << key.toStdString() << " = " << number.toStdString();
                EXPECT_GT(number.size(), 100) << key.toStdString() << " = " << number.toStdString();
            }
        }
    }
    // Counts attributes, not single numbers, and shows that the loop did not pass by finding
    // nothing.
    EXPECT_EQ(checked, 4);  // position, scale, fontSize, the solid's colour
}

// Every resource id is written once, whatever the library holds.
TEST(FcpxmlDocument, AnAssetListedTwiceIsWrittenOnceAsTheFirstCopy) {
    test::FcpxmlProject fx(25);
    const auto cam = fx.addAsset("cam.mov", MediaKind::video, true, 1280, 720, 25);
    // The second entry differs in name, size and rate, so any use of it would show in the
    // document.
    auto& copy = fx.addAsset("cam copy.mov", MediaKind::video, true, 640, 360, 50);
    copy.id = cam.id;
    const auto music = fx.addAsset("music.wav", MediaKind::audio);
    auto& musicCopy = fx.addAsset("music copy.wav", MediaKind::audio);
    musicCopy.id = music.id;
    fx.video(cam, 1, 0, 4);
    fx.sound(music, 1, 0, 4);
    fx.title("T", 2, 0, 1);
    const std::string doc = fx.xml();
    ASSERT_TRUE(readBack(doc).ok);

    std::map<QString, int> ids;
    QXmlStreamReader xml(QByteArray::fromStdString(doc));
    // Gathers the id of every element, so a clash between a format, an asset and an effect is
    // found too.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.attributes().hasAttribute("id"))
            ++ids[xml.attributes().value("id").toString()];
    for (const auto& [id, count] : ids) EXPECT_EQ(count, 1) << id.toStdString() << "\n" << doc;
    EXPECT_EQ(doc.find("copy"), std::string::npos) << doc;
    // cam.mov differs in size from the sequence and takes r2 for its format and r3 for itself; the
    // music is r4 and the title effect r5. The copies use up no ids.
    EXPECT_TRUE(hasLine(doc, "        <format id=\"r2\" frameDuration=\"1/25s\" width=\"1280\" height=\"720\"/>")) << doc;
    EXPECT_TRUE(hasLine(doc, "        <asset id=\"r3\" name=\"cam.mov\" start=\"0s\" duration=\"60s\" hasVideo=\"1\" format=\"r2\" "
                             "hasAudio=\"1\" audioSources=\"1\" audioChannels=\"2\" audioRate=\"48000\">"))
        << doc;
    // This is a video element, not an asset-clip, because cam.mov has sound but the timeline holds
    // no linked sound clip for it.
    EXPECT_NE(doc.find("<video ref=\"r3\" offset=\"0s\" name=\"cam.mov\""), std::string::npos) << doc;
    EXPECT_NE(doc.find("<asset-clip ref=\"r4\" lane=\"-1\" offset=\"0s\" name=\"music.wav\""), std::string::npos) << doc;
    EXPECT_TRUE(hasLine(doc, "        <effect id=\"r5\" name=\"Basic Title\" uid=\".../Titles.localized/Bumper:Opener.localized/Basic "
                             "Title.localized/Basic Title.moti\"/>"))
        << doc;
}

}  // namespace
}  // namespace qf
