/*
 * Checks the draft on which edits are collected: its undo and redo steps, and the registry that
 * finds an open draft by its token. One apply call makes one step, however many edits it holds,
 * and the project is the base with the assets and current steps on top. A draft can be found from
 * open until close, so the tests close what they open.
 */
#include <gtest/gtest.h>

#include <regex>

#include "../model/edit_fixtures.h"
#include "magic/mcp_draft.h"

namespace qf {
namespace {

using testing::Timeline;

struct DraftTest : ::testing::Test {
    Timeline t;
    Uuid a, b;
    // Two clips back to back on one track, 0 to 4 and 4 to 8, built anew for each test.
    void SetUp() override {
        a = t.video(t.v1, 0, 4);
        b = t.video(t.v1, 4, 4);
    }
};

TEST_F(DraftTest, StepsUndoRedoByRebuild) {
    auto draft = MCPDraft::open(t.p);
    const MediaAsset song{.path = "/m/song.m4a", .name = "song.m4a", .kind = MediaKind::audio, .duration = 60};

    draft->apply({});
    EXPECT_FALSE(draft->canUndo());
    draft->apply({MagicEdit::gain(a, 0, -6), MagicEdit::move({b}, 4, 6)});
    draft->addAsset(song);
    draft->addAsset(song);
    draft->apply({MagicEdit::remove({a}, false)});
    // Kept for comparison after undo and redo: replaying both steps must give exactly this
    // project. The two steps hold 2 + 1 = 3 edits.
    const Project twoSteps = draft->project();
    EXPECT_EQ(draft->edits().size(), 3u);
    EXPECT_EQ(draft->project().assets.size(), t.p.assets.size() + 1) << "an asset is added once";

    draft->undo();
    draft->undo();
    draft->undo();  // nothing left: no effect
    Project expected = t.p;
    // Assets are not part of the steps, so undoing everything leaves the song in place.
    expected.assets.push_back(song);
    EXPECT_EQ(draft->project(), expected) << "the base, with the asset added during the run";
    EXPECT_FALSE(draft->canUndo());
    EXPECT_TRUE(draft->canRedo());
    EXPECT_TRUE(draft->edits().empty());

    draft->redo();
    draft->redo();
    EXPECT_EQ(draft->project(), twoSteps);
    EXPECT_FALSE(draft->canRedo());

    draft->undo();
    ASSERT_TRUE(draft->canRedo());
    draft->apply({});
    EXPECT_TRUE(draft->canRedo()) << "an empty step records nothing";
    draft->apply({MagicEdit::fadeIn(b, 1)});
    EXPECT_FALSE(draft->canRedo()) << "a new step drops the undone ones";
    // The first step, with its two edits, survived the undo. The fade is the second step and so
    // the third edit, at index 2.
    ASSERT_EQ(draft->steps().size(), 2u);
    EXPECT_EQ(draft->edits().size(), 3u);
    EXPECT_EQ(draft->edits()[2].kind(), MagicEdit::Kind::fadeIn);
    draft->close();
}

TEST_F(DraftTest, TokensRegistryAndCalls) {
    auto one = MCPDraft::open(t.p);
    auto two = MCPDraft::open(t.p);
    const std::regex hex("[0-9a-f]{32}");
    EXPECT_TRUE(std::regex_match(one->token(), hex)) << one->token();
    EXPECT_NE(one->token(), two->token());
    EXPECT_EQ(MCPDraft::find(one->token()), one);
    EXPECT_EQ(MCPDraft::find(""), nullptr);
    // The right form is not enough: this token has 32 hex digits but belongs to no open draft.
    EXPECT_EQ(MCPDraft::find("0123456789abcdef0123456789abcdef"), nullptr);

    one->apply({MagicEdit::remove({a}, false)});
    EXPECT_EQ(two->project(), t.p) << "drafts share nothing";

    EXPECT_EQ(one->calls(), 0);
    EXPECT_FALSE(one->lastTool());
    one->called("get_project");
    one->called("remove_clips");
    EXPECT_EQ(one->calls(), 2);
    EXPECT_EQ(one->lastTool(), "remove_clips");
    EXPECT_EQ(one->playhead, 0);
    EXPECT_EQ(one->model(), nullptr);

    // Copied beforehand, so the lookup after close uses the same token the draft was registered
    // under.
    const std::string token = one->token();
    one->close();
    EXPECT_EQ(MCPDraft::find(token), nullptr);
    EXPECT_EQ(MCPDraft::find(two->token()), two);
    two->close();
}

}  // namespace
}  // namespace qf
