// "make it vertical" on an edit of 16:9 clips made here with ffmpeg: a white
// square on a dark ground at the left of one clip, at the right of another,
// and a plain grey clip with nothing in it. Every shot covers the new frame;
// the two with a subject are moved toward it, the plain one stays centred.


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
    QStringList files;
    for (const Row& r : rows) files << clip(r.file, r.subject);
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files);
    ASSERT_EQ(model.project().assets.size(), 3u);
    model.mutate([](Project& p) {
        double at = 0;
        for (const MediaAsset& a : std::vector<MediaAsset>(p.assets.begin(), p.assets.end())) {
            p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = a.id,
                                   .start = at, .duration = 4});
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
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        const auto asset = std::find_if(after.assets.begin(), after.assets.end(), [&](const MediaAsset& a) {
            return a.name + ".mp4" == r.file;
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
