// The question asked before library items used on the timeline are removed.

#include "commands_fixture.h"

namespace qf::test {
namespace {

using RemovalTexts = CommandsFixture;

// The count in the question is of link groups, so a picture and its linked sound are one clip to
// the user although the project stores two.
TEST_F(RemovalTexts, TheQuestionCountsLinkGroupsAndNamesTheItems) {
    Project p;
    const Uuid v1 = p.videoTracks[0].id, a1 = p.audioTracks[0].id;
    MediaAsset beach = asset("/clips/Beach.mov");
    beach.name = "Beach.mov";
    MediaAsset b = asset("/clips/b.mov"), c = asset("/clips/c.mov");
    const Uuid link = Uuid::random();
    p.assets = std::vector<MediaAsset>{beach, b, c};
    // Beach.mov has a linked pair and a loose clip, so three stored clips count as 2. b.mov has
    // one clip and c.mov has none.
    p.clips = std::vector<Clip>{
        Clip{.trackID = v1, .kind = ClipKind::video, .assetID = beach.id, .start = 0, .duration = 2, .linkID = link},
        Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = beach.id, .start = 0, .duration = 2, .linkID = link},
        Clip{.trackID = v1, .kind = ClipKind::video, .assetID = beach.id, .start = 2, .duration = 2},
        Clip{.trackID = v1, .kind = ClipKind::video, .assetID = b.id, .start = 4, .duration = 2}};
    setProject(model(), p);

    // Answers are used up in order. The buttons are Delete then Cancel, so the first question is
    // cancelled and the second confirmed.
    presenter.alertAnswers = {kSecondButton, kFirstButton};
    model().removeAssets({beach.id}, {});
    ASSERT_EQ(presenter.alerts.size(), 1u);
    EXPECT_EQ(presenter.alerts[0].message, "Delete \u201CBeach.mov\u201D?");
    EXPECT_EQ(presenter.alerts[0].text,
              "2 clips on the timeline use it and will be deleted too. The files stay on this computer, and Undo "
              "brings everything back.");
    EXPECT_EQ(presenter.alerts[0].buttons, (QStringList{"Delete", "Cancel"}));
    EXPECT_EQ(model().project().clips.size(), 4u) << "Cancel changes nothing";

    // Three items are named, but the clip count is 2 for beach, 1 for b and 0 for the unused c.
    model().removeAssets({b.id, c.id, beach.id}, {});
    ASSERT_EQ(presenter.alerts.size(), 2u);
    EXPECT_EQ(presenter.alerts[1].message, "Delete 3 items?");
    EXPECT_TRUE(presenter.alerts[1].text.startsWith("3 clips on the timeline use them and will be deleted too."));
    EXPECT_TRUE(model().project().clips.empty());
    EXPECT_TRUE(model().project().assets.empty());
}

}  // namespace
}  // namespace qf::test
