// get_frame, search_media, analyze_media and look_at_media; the last two on
// real media made with ffmpeg and measured by the real analysers.

#include <cmath>

#include <QFile>
#include <QImage>

#include "analysis/media_notes.h"
#include "editor/transport.h"
#include "magic/planning/auto_planner.h"
#include "support/media_fixtures.h"
#include "tools_fixture.h"

namespace qf::test {
namespace {

class InspectionTest : public ToolsTest {};

QImage imageOf(const Json& item) {
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(item["data"].get<std::string>()));
    return QImage::fromData(bytes);
}

TEST_F(InspectionTest, GetFrameIsAPngOfTheCutAtMost640Wide) {
    EXPECT_EQ(failure("get_frame", {{"time", 1}}), "The timeline is empty.");
    Project p;
    p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 0, .duration = 2,
                           .color = {1, 0, 0, 1}});
    p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 2, .duration = 2,
                           .color = {0, 0, 1, 1}});
    setProject(p);
    model().transport().seek(0.5);

    MCPToolOutcome o = call("get_frame", {{"time", 2.5}});
    ASSERT_FALSE(o.failure);
    ASSERT_EQ(o.content.size(), 2u);
    EXPECT_EQ(o.content[0]["type"], "image");
    EXPECT_EQ(o.content[0]["mimeType"], "image/png");
    EXPECT_EQ(o.content[1], (Json{{"type", "text"}, {"text", "Frame at 2.5s."}}));
    QImage frame = imageOf(o.content[0]);
    EXPECT_EQ(frame.size(), QSize(640, 360));
    EXPECT_EQ(frame.pixelColor(320, 180), QColor(Qt::blue));
    frame.save(dir.file("get_frame.png"));

    // Without a time: the playhead; a portrait sequence stays within 640 too.
    p.width = 1080;
    p.height = 1920;
    setProject(p);
    o = call("get_frame");
    ASSERT_FALSE(o.failure);
    EXPECT_EQ(o.content[1]["text"], "Frame at 0.5s.");
    frame = imageOf(o.content[0]);
    EXPECT_EQ(frame.size(), QSize(360, 640));
    EXPECT_EQ(frame.pixelColor(10, 10), QColor(Qt::red));

    // During a Magic run: the draft's cut at the draft's playhead.
    Project draftCut = p;
    draftCut.clips.at(0).color = {0, 1, 0, 1};
    auto draft = MCPDraft::open(draftCut, &model());
    draft->playhead = 1;
    o = call("get_frame", Json::object(), draft.get());
    ASSERT_FALSE(o.failure);
    EXPECT_EQ(imageOf(o.content[0]).pixelColor(10, 10), QColor(Qt::green));
    draft->close();

    // Nothing rendered: the time as the platform writes doubles.
    auto services = std::make_shared<CommandServices>();
    model().setCommandServices(services);
    EXPECT_EQ(failure("get_frame", {{"time", 3}}), "Couldn't render a frame at 3.0s.");
    EXPECT_EQ(failure("get_frame", {{"time", 12.25}}), "Couldn't render a frame at 12.25s.");
}

TEST_F(InspectionTest, SearchByWhatShowsAndWhatIsSaid) {
    Project p;
    MediaAsset redCar = fileAsset("Red car.mov", MediaKind::video);
    MediaAsset beach = fileAsset("a1.mov", MediaKind::video);
    MediaAsset photo = fileAsset("p.jpg", MediaKind::image);
    MediaAsset song = fileAsset("s.wav", MediaKind::audio);
    p.assets = std::vector<MediaAsset>{redCar, beach, photo, song};
    setProject(p);
    giveTags(beach, {{"beach", 0.9}, {"dog", 0.7}});
    giveTags(photo, {{"dog", 0.8}});

    EXPECT_EQ(failure("search_media", {{"shows", " \t"}, {"said", 3}}), "Give shows and/or said.");

    // "the" alone is dropped: every item, none looked through counted.
    Json r = reply("search_media", {{"shows", "the"}});
    EXPECT_EQ(r["found"].size(), 4u);
    EXPECT_EQ(r["times"], "Seconds in each file, like source_start.");
    EXPECT_FALSE(r.contains("note"));

    // Every word must match, by name or by keyword; stop words do not count.
    r = reply("search_media", {{"shows", "  A Dog on THE beach "}});
    ASSERT_EQ(r["found"].size(), 1u);
    EXPECT_EQ(r["found"][0]["asset_id"], beach.id.toString());
    EXPECT_EQ(r["found"][0]["shows"],
              Json::parse(R"([{"tag":"dog","times":[1,2.5]},{"tag":"beach","times":[1,2.5]}])"));
    EXPECT_EQ(r["note"], "1 item hasn't been looked through yet.");

    r = reply("search_media", {{"shows", "red car"}});
    ASSERT_EQ(r["found"].size(), 1u);
    EXPECT_EQ(r["found"][0], (Json{{"asset_id", redCar.id.toString()}, {"name", "Red car.mov"}}));
    EXPECT_EQ(r["note"], "1 item hasn't been looked through yet.");

    // Said: photos are never searched; items not heard yet are counted.
    giveTranscript(song, transcriptOf({{0, 0.5, "we"}, {0.6, 1, "go"}, {1.2, 1.6, "home"}}));
    r = reply("search_media", {{"said", "Go Home"}});
    ASSERT_EQ(r["found"].size(), 1u);
    EXPECT_EQ(r["found"][0]["said"], Json::parse(R"([{"start":0.6,"end":1.6,"words":"we go home"}])"));
    EXPECT_EQ(r["note"], "2 haven't been heard yet (get_transcript hears one now).");

    // Both: shows and said must both hold.
    r = reply("search_media", {{"shows", "dog"}, {"said", "home"}});
    EXPECT_EQ(r["found"], Json::array());
    EXPECT_EQ(r["note"], "1 item hasn't been looked through yet; 1 haven't been heard yet (get_transcript hears one now).");
}

ClipAnalysis::Sample sample(double time, double luma, double sharpness, double motion, double color, int faces) {
    ClipAnalysis::Sample s;
    s.time = time;
    s.luma = luma;
    s.sharpness = sharpness;
    s.motion = motion;
    s.color = color;
    s.faces = faces;
    return s;
}

TEST(Moments, WindowsScoresAndOverlaps) {
    ClipAnalysis a;
    a.duration = 12;
    for (int i = 0; i <= 24; ++i) a.samples.push_back(sample(i * 0.5, 0.45, 0, 0, 0, 0));
    const auto flat = [](const ClipAnalysis::Sample&) { return 1.0; };
    // 10 s windows on 12 s start at 0 … 2; equal scores keep time order.
    auto m = AutoPlanner::moments(a, 12, 10, 20, flat);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].start, 0);
    EXPECT_EQ(m[0].end, 10);
    ClipAnalysis empty;
    empty.duration = 5;
    // A length beyond the clip is the whole clip; no count, no samples, a negative length: nothing.
    EXPECT_EQ(AutoPlanner::moments(a, 100, 50, 5, flat)[0].end, 12);
    EXPECT_TRUE(AutoPlanner::moments(a, 12, 2, 0, flat).empty());
    EXPECT_TRUE(AutoPlanner::moments(a, 12, -1e12, 5, flat).empty());
    EXPECT_TRUE(AutoPlanner::moments(empty, 5, 2, 5, flat).empty());
    // The best window first; the next best that does not overlap it second.
    const auto peak = [](const ClipAnalysis::Sample& s) { return s.time >= 6 && s.time <= 7 ? 2.0 : 1.0 - s.time / 100; };
    m = AutoPlanner::moments(a, 12, 2, 2, peak);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_GE(m[0].start, 5);
    EXPECT_LE(m[0].start, 6);
    EXPECT_TRUE(m[1].end <= m[0].start || m[1].start >= m[0].end);

    // The scorer: the reference frame scores 0.98; a screenshot loses 0.35;
    // motion of 2.1 × the reference loses 0.3, of 1.1 × nothing.
    const ClipAnalysis::Sample best = sample(0, 0.45, 100, 0.02, 0.5, 1);
    std::vector<ClipAnalysis::Sample> set(10, sample(0, 0.45, 1, 0.02, 0.5, 0));
    set.push_back(best);
    const auto score = AutoPlanner::scorer(set);
    EXPECT_NEAR(score(best), 0.98, 1e-9);
    ClipAnalysis::Sample shot = best;
    shot.utility = true;
    EXPECT_NEAR(score(best) - score(shot), 0.35, 1e-9);
    ClipAnalysis::Sample moving = best;
    moving.motion = 0.02 * 2.1;
    EXPECT_NEAR(score(best) - score(moving), 0.3, 1e-9);
    moving.motion = 0.02 * 1.05;
    EXPECT_NEAR(score(best), score(moving), 1e-9);
    // Built from one frame, the sharpness range is a hair wide: no division by zero.
    EXPECT_TRUE(std::isfinite(AutoPlanner::scorer({best})(best)));
    EXPECT_EQ(AutoPlanner::percentile({5, 1, 4, 2, 3, 6, 7, 8, 9, 10, 11}, 0.1), 2);
}

class RealMediaTest : public ToolsTest {
protected:
    MediaAsset movie, photo, click;
    void SetUp() override {
        MediaFixtures& f = MediaFixtures::shared();
        const QString moviePath = f.make("moving.mp4", {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=4",
                                                        "-c:v", "libx264", "-pix_fmt", "yuv420p"});
        const QString photoPath = f.make("still.png", {"-f", "lavfi", "-i", "testsrc2=size=320x240", "-frames:v", "1"});
        // A click every half second: 120 beats a minute.
        const QString clickPath = f.make("click.wav", {"-f", "lavfi", "-i",
                                                       "aevalsrc='if(lt(mod(t\\,0.5)\\,0.03)\\,sin(2*PI*1000*t)\\,0)':s=44100:d=12",
                                                       "-ac", "1"});
        ASSERT_FALSE(moviePath.isEmpty() || photoPath.isEmpty() || clickPath.isEmpty());
        movie = MediaAsset{.path = moviePath.toStdString(), .name = "moving.mp4", .kind = MediaKind::video,
                           .duration = 4, .width = 320, .height = 180, .fps = 30};
        photo = MediaAsset{.path = photoPath.toStdString(), .name = "still.png", .kind = MediaKind::image,
                           .width = 320, .height = 240};
        click = MediaAsset{.path = clickPath.toStdString(), .name = "click.wav", .kind = MediaKind::audio,
                           .duration = 12};
        Project p;
        p.assets = std::vector<MediaAsset>{movie, photo, click};
        setProject(p);
    }
};

TEST_F(RealMediaTest, AnalyzeFindsMomentsOfPicturesAndBeatsOfSound) {
    Json v = reply("analyze_media", {{"asset_id", movie.id.toString()}, {"moment_length", 1}});
    EXPECT_EQ(v["duration"], 4);
    ASSERT_GE(v["best_moments"].size(), 1u);
    ASSERT_LE(v["best_moments"].size(), 5u);
    for (const Json& m : v["best_moments"]) {
        EXPECT_NEAR(m["end"].get<double>() - m["start"].get<double>(), 1, 1e-9);
        EXPECT_TRUE(m["faces"].is_number_integer());
    }
    EXPECT_GT(v["average_brightness"].get<double>(), 0);
    EXPECT_EQ(v["has_faces"], false);
    // A moment length given as text is the default of 2 s.
    v = reply("analyze_media", {{"asset_id", movie.id.toString()}, {"moment_length", "1"}});
    EXPECT_NEAR(v["best_moments"][0]["end"].get<double>() - v["best_moments"][0]["start"].get<double>(), 2, 1e-9);

    v = reply("analyze_media", {{"asset_id", "still.png"}});
    EXPECT_EQ(v["duration"], 0);  // the smaller of the analysis's 5 s and the item's 0
    EXPECT_FALSE(v.contains("filmed") && !v["filmed"].is_string());

    v = reply("analyze_media", {{"asset_id", click.id.toString()}});
    // The beat grid: a tempo, its beat length, and a bar start every fourth beat.
    const double bpm = v["bpm"].get<double>();
    ASSERT_GT(bpm, 30);
    EXPECT_NEAR(v["beat_length"].get<double>(), 60 / bpm, 0.001);
    EXPECT_GE(v["beat_count"].get<int>(), 4);
    ASSERT_GE(v["bar_starts"].size(), 2u);
    EXPECT_NEAR(v["bar_starts"][1].get<double>() - v["bar_starts"][0].get<double>(), 4 * 60 / bpm, 0.15);
    EXPECT_LE(v["first_beat"].get<double>(), v["bar_starts"][0].get<double>());

    MediaAsset gone = click;
    gone.path = dir.str("gone.wav");
    gone.name = "gone.wav";
    gone.id = Uuid::random();
    model().mutate([&gone](Project& p) { p.assets.push_back(gone); });
    EXPECT_EQ(failure("analyze_media", {{"asset_id", "gone.wav"}}), "Couldn't read the sound in gone.wav.");
}

TEST_F(RealMediaTest, LookAtShowsASheetWithItsCaption) {
    EXPECT_EQ(failure("look_at_media", {{"asset_id", "click.wav"}}), "click.wav is sound only; analyze_media finds its beats.");
    MCPToolOutcome o = call("look_at_media", {{"asset_id", movie.id.toString()}, {"frames", 4}});
    ASSERT_FALSE(o.failure) << *o.failure;
    ASSERT_EQ(o.content.size(), 2u);
    EXPECT_EQ(o.content[0]["mimeType"], "image/jpeg");
    const QImage sheet = imageOf(o.content[0]);
    EXPECT_FALSE(sheet.isNull());
    sheet.save(dir.file("look_at_media.png"));
    EXPECT_EQ(o.content[1]["text"],
              "moving.mp4, 4s long. Frames at 0.5s, 1.5s, 2.5s, 3.5s, left to right, top to bottom. Save what you see "
              "with note_media.");

    // Exact times: only the numbers count; the saved note is read back.
    MediaNotes::save(QStringLiteral("Colour bars."), QString::fromStdString(movie.path));
    o = call("look_at_media", {{"asset_id", movie.id.toString()}, {"times", {"x", 2}}});
    ASSERT_FALSE(o.failure);
    EXPECT_EQ(o.content[1]["text"],
              "moving.mp4, 4s long. Frames at 2.0s, left to right, top to bottom. Its saved notes: Colour bars. "
              "Update them with note_media if you see more.");

    o = call("look_at_media", {{"asset_id", "still.png"}});
    ASSERT_FALSE(o.failure);
    EXPECT_EQ(o.content[1]["text"], "still.png, a photo. Save what you see with note_media.");
}

}  // namespace
}  // namespace qf::test
