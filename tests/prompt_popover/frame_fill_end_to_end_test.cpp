// "make it vertical" on an edit of 16:9 clips made here with ffmpeg: a white
// square on a dark ground at the left of one clip, at the right of another,
// and a plain grey clip with nothing in it; and two photos with writing on
// them: a car under a line of words that runs off to the right over a
// backdrop darkening there, and a short word right of the middle of a plain
// wall. Every shot covers the new frame; the two with a subject are moved
// toward it, the plain one and the photos stay on their middle (the car's).


#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/planning/frame_fill.h"
#include "media/media_store.h"
#include "magic/local/road/local_magic.h"
#include "support/media_fixtures.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class FrameFillEndToEnd : public WindowPopoverFixture {
protected:
    FrameFillEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }

    // A 320 × 180 clip of a slowly drifting white square, its middle `x`
    // pixels from the left (none: a plain grey clip).
    static QString clip(const QString& name, std::optional<int> x) {
        const QStringList encode = MediaFixtures::h264Video();
        if (!x)
            return MediaFixtures::shared().make(
                name, QStringList{"-f", "lavfi", "-i", "color=c=gray:size=320x180:rate=30:duration=4"} + encode);
        return MediaFixtures::shared().make(
            name, QStringList{"-f", "lavfi", "-i", "color=c=0x202020:size=320x180:rate=30:duration=4", "-f", "lavfi",
                              "-i", "color=c=white:size=60x60:rate=30:duration=4", "-filter_complex",
                              QString("[0][1]overlay=x='%1+4*t':y=55:shortest=1").arg(*x - 30 - 8)} +
                      encode);
    }
};

TEST_F(FrameFillEndToEnd, AVerticalFrameIsFilledTowardEachShotsSubject) {
    struct Row {
        const char* file;
        std::optional<int> subject;  // pixels from the left
        double offset;               // the transform's x: the picture moved right when positive
    } rows[] = {
        // A subject 60 px in sits 0.19 of the way across: the picture, 3.16
        // frames wide, moves 0.31 × 3.16 frames right.
        {"square_left.mp4", 60, 0.99},
        {"square_right.mp4", 260, -0.99},
        {"plain_grey.mp4", std::nullopt, 0},
    };
    const QString darkRight =
        "geq=r='if(lt(X,W*0.55),127,127-95*(X-W*0.55)/(W*0.45))':g='if(lt(X,W*0.55),160,160-115*(X-W*0.55)/(W*0.45))'"
        ":b='if(lt(X,W*0.55),208,208-110*(X-W*0.55)/(W*0.45))'";
    const struct Photo {
        const char* file;
        QString ground, filter;
    } photos[] = {
        {"car_show.png", "color=c=white:s=640x360",
         darkRight + ",drawbox=x=187:y=166:w=266:h=87:color=0x8b0000:t=fill,"
                     "drawbox=x=213:y=240:w=40:h=40:color=black:t=fill,drawbox=x=386:y=240:w=40:h=40:color=black:t=fill,"
                     "drawtext=text='BEST IN SHOW':x=221:y=58:fontsize=38:fontcolor=0xffd700"},
        {"word_right.png", "color=c=0x506070:s=640x360",
         "drawtext=text='SHOW':x=400:y=120:fontsize=72:fontcolor=0xffd020"},
    };
    QStringList files;
    for (const Row& r : rows) files << clip(r.file, r.subject);
    for (const Photo& ph : photos)
        files << MediaFixtures::shared().make(ph.file,
                                              {"-f", "lavfi", "-i", ph.ground, "-vf", ph.filter, "-frames:v", "1"});
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files);
    ASSERT_EQ(model.project().assets.size(), 5u);
    model.mutate([](Project& p) {
        double at = 0;
        for (const MediaAsset& a : std::vector<MediaAsset>(p.assets.begin(), p.assets.end())) {
            p.clips.push_back(Clip{.trackID = p.videoTracks[0].id,
                                   .kind = a.kind == MediaKind::image ? ClipKind::image : ClipKind::video,
                                   .assetID = a.id, .start = at, .duration = 4});
            at += 4;
        }
    });
    const Project before = model.project();
    const std::size_t steps = model.history().undoStack().size();

    MagicAgent::shared().setNote(std::nullopt);
    LocalMagic::run("make it vertical", model);
    ASSERT_TRUE(runUntil([] { return MagicAgent::shared().note().has_value(); }, 180));
    runUntil([] { return !MagicState::shared().busy() && !MagicShow::current(); }, 10);

    const Project& after = model.project();
    EXPECT_EQ(after.width, 1080);
    EXPECT_EQ(after.height, 1920);
    const double cover = fillScale(320, 180, 1080, 1920);
    std::vector<Row> all(std::begin(rows), std::end(rows));
    for (const Photo& ph : photos) all.push_back({ph.file, std::nullopt, 0});
    for (const Row& r : all) {
        SCOPED_TRACE(r.file);
        const auto asset = std::find_if(after.assets.begin(), after.assets.end(), [&](const MediaAsset& a) {
            return a.name + ".mp4" == r.file || a.name + ".png" == r.file;
        });
        ASSERT_NE(asset, after.assets.end());
        int shots = 0;
        for (const Clip& c : after.clips) {
            if (c.assetID != asset->id) continue;
            ++shots;
            ASSERT_TRUE(c.transform);
            EXPECT_GE(c.transform->scale, cover - 0.001) << "the shot covers the frame";
            EXPECT_NEAR(c.transform->x, r.offset, 0.06);
            EXPECT_LE(std::abs(c.transform->x), (c.transform->scale - 1) / 2 + 1e-9) << "no bar at either side";
            EXPECT_NEAR(c.transform->y, 0, 1e-9);
        }
        EXPECT_EQ(shots, 1);
    }

    ASSERT_EQ(model.history().undoStack().size(), steps + 1);
    model.history().undo();
    processEvents();
    EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    EXPECT_EQ(model.project().width, before.width);
}

}  // namespace
}  // namespace qf::test
