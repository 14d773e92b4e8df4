// The zoom and pan switches and the jumps to where a move arrives.

#include "commands_fixture.h"

namespace qf::test {
namespace {

// Switches zooms and pans on and off for clips in the model, then checks the transform each clip
// ends up with and where the playhead lands. SetUp gives the model a fresh project and keeps the
// ids of its first video and audio track. Clips from put start at 20 s, so a moment inside one is
// 20 plus the time within the clip. The checks read clips back from the project by id, because the
// Clip that put returns is a copy the commands don't change.
class ZoomTest : public CommandsFixture {
protected:
    void SetUp() override {
        Project p;
        v1 = p.videoTracks[0].id;
        a1 = p.audioTracks[0].id;
        setProject(model(), p);
    }
    // With scale 1 and no offset the transform stays unset, so the commands also meet clips that
    // have none. Repeated calls stack clips at the same time on one track, so find them by id.
    Clip put(double length, double scale = 1, double x = 0) {
        Clip c = clipOn(v1, ClipKind::video, 20, length);
        if (scale != 1 || x != 0) c.transform = ClipTransform{.scale = scale, .x = x};
        model().mutate([&](Project& p) { p.clips.push_back(c); });
        return c;
    }
    Uuid v1, a1;
};

TEST_F(ZoomTest, TheDefaultZoomRampsOverAQuarterOfTheClipWithinLimits) {
    struct Case {
        double length;
        double scale;
        double ramp;
        double endScale;
    };
    // A quarter of 10 s is 2.5 s, held to 2; a quarter of 1.2 s is 0.3 s, raised to 0.5; at 0.6 s
    // that minimum gives way to half the clip, 0.3. Scale 1.5 is kept as the zoomed size, while
    // 1.01 is too close to 1 and becomes 2.
    for (const auto& c : {Case{10, 1, 2, 2}, Case{1.2, 1, 0.5, 2}, Case{0.6, 1, 0.3, 2}, Case{10, 1.5, 2, 1.5},
                          Case{10, 1.01, 2, 2}, Case{4, 1, 1, 2}}) {
        auto& m = model();
        const Clip clip = put(c.length, c.scale);
        placePlayhead(m, 0);
        m.toggleZoom(clip.id);
        const auto t = m.project().clip(clip.id)->transform;
        ASSERT_TRUE(t && t->zoom) << c.length;
        EXPECT_DOUBLE_EQ(t->scale, c.endScale) << c.length << " " << c.scale;
        EXPECT_EQ(t->zoom->mode, ZoomMove::Mode::zoomIn);
        EXPECT_FALSE(t->zoom->from);
        EXPECT_DOUBLE_EQ(t->zoom->p1, 0);
        EXPECT_DOUBLE_EQ(t->zoom->p2, c.ramp) << c.length;
        EXPECT_DOUBLE_EQ(t->zoom->p3, c.length);
        EXPECT_DOUBLE_EQ(t->zoom->p4, c.length);
        EXPECT_TRUE(t->zoom->smooth);
        // The playhead went to where the zoom is fully in.
        EXPECT_NEAR(m.transport().playhead(), m.transport().snapToFrame(20 + t->zoom->zoomedTime(c.length)), 1e-9);
    }
}

TEST_F(ZoomTest, TurningTheZoomOffKeepsTheScale) {
    auto& m = model();
    const Clip clip = put(10);
    // The two toggles after this must end with the zoom off, so expectOneStep has to leave the
    // clip without one.
    expectOneStep(m, [&] { m.toggleZoom(clip.id); }, "zoom on");
    m.toggleZoom(clip.id);
    m.toggleZoom(clip.id);
    const auto t = m.project().clip(clip.id)->transform;
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->zoom);
    EXPECT_DOUBLE_EQ(t->scale, 2);
}

TEST_F(ZoomTest, SeveralClipsSwitchTogetherAndTitlesAndSoundAreIgnored) {
    auto& m = model();
    const Clip zoomed = put(10);
    m.toggleZoom(zoomed.id);
    const ZoomMove zoom = *m.project().clip(zoomed.id)->transform->zoom;
    const Clip plain = put(6);
    const Clip title = Clip{.trackID = v1, .kind = ClipKind::text, .start = 40, .duration = 2};
    const Clip sound = Clip{.trackID = a1, .kind = ClipKind::audio, .start = 40, .duration = 2};
    m.mutate([&](Project& p) {
        p.clips.push_back(title);
        p.clips.push_back(sound);
    });
    const std::vector<Uuid> ids{zoomed.id, plain.id, title.id, sound.id, Uuid::random()};
    // One clip in the list still lacks a zoom, so this call only adds. The unknown id must be
    // passed over without harm.
    m.toggleZoom(ids);
    EXPECT_EQ(*m.project().clip(zoomed.id)->transform->zoom, zoom);  // left as it was
    EXPECT_TRUE(m.project().clip(plain.id)->transform->zoom);
    EXPECT_FALSE(m.project().clip(title.id)->transform);
    // Now both video clips have a zoom, and the same call removes them.
    m.toggleZoom(ids);
    EXPECT_FALSE(m.project().clip(zoomed.id)->transform->zoom);
    EXPECT_FALSE(m.project().clip(plain.id)->transform->zoom);
    EXPECT_FALSE(m.project().clip(sound.id)->transform);
}

TEST_F(ZoomTest, PanTargets) {
    struct Case {
        double scale;
        double x;
        double target;
    };
    // From the centre, an unscaled clip pans to 0.25, while enlarged ones go the other way: scale
    // 1.4 gives -0.1 and scale 2 gives -0.25. An offset already set, 0.3, is itself the target.
    for (const auto& c : {Case{1, 0, 0.25}, Case{2, 0, -0.25}, Case{1.4, 0, -0.1}, Case{1, 0.3, 0.3}}) {
        auto& m = model();
        const Clip clip = put(10, c.scale, c.x);
        m.toggleAxisMove(EditorModel::TransformAxis::x, {clip.id});
        const auto t = m.project().clip(clip.id)->transform;
        ASSERT_TRUE(t && t->xMove);
        EXPECT_NEAR(t->x, c.target, 1e-12) << c.scale;
        EXPECT_FALSE(t->yMove);
        EXPECT_DOUBLE_EQ(t->xMove->from, 0);
        EXPECT_DOUBLE_EQ(t->xMove->p2, 2);
        EXPECT_DOUBLE_EQ(t->scale, c.scale);
        m.toggleAxisMove(EditorModel::TransformAxis::x, {clip.id});
        // Either outcome passes: no transform at all, or one without the move.
        EXPECT_FALSE(m.project().clip(clip.id)->transform && m.project().clip(clip.id)->transform->xMove);
        if (c.target != 0) {
            EXPECT_NEAR(m.project().clip(clip.id)->transform->x, c.target, 1e-12);  // the offset stays
        }
    }
}

TEST_F(ZoomTest, ThePlayheadOnlyJumpsWhenTheMoveHasNotArrived) {
    auto& m = model();
    const Clip clip = put(10);
    placePlayhead(m, 25);  // 5 s in: a 2 s pan has arrived
    // Seeks are counted as well, since a seek to the current position would leave the playhead at
    // 25 unnoticed.
    const auto seeks = engineOf().seeks.size();
    m.toggleAxisMove(EditorModel::TransformAxis::y, {clip.id});
    EXPECT_EQ(engineOf().seeks.size(), seeks);
    EXPECT_DOUBLE_EQ(m.transport().playhead(), 25);

    placePlayhead(m, 3);
    m.showAxisTarget(clip.id, EditorModel::TransformAxis::y);
    EXPECT_NEAR(m.transport().playhead(), m.transport().snapToFrame(20 + m.project().clip(clip.id)->transform->yMove->targetTime(10)), 1e-9);

    // Without a pan on that axis but with a zoom: the zoomed point.
    m.toggleZoom(std::vector<Uuid>{clip.id});
    placePlayhead(m, 3);
    m.showAxisTarget(clip.id, EditorModel::TransformAxis::x);
    EXPECT_NEAR(m.transport().playhead(), m.transport().snapToFrame(20 + m.project().clip(clip.id)->transform->zoom->zoomedTime(10)), 1e-9);
}

}  // namespace
}  // namespace qf::test
