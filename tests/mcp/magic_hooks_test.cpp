// What an agent's tool calls during a Magic run show: the thinking overlay
// follows them and the shared Magic status names each call for a moment.
// Live calls from outside apps show neither.

#include <gtest/gtest.h>

#include "editor/editor_model.h"
#include "magic/magic_state.h"
#include "magic/magic_thinking.h"
#include "magic/mcp_draft.h"
#include "mcp/mcp_handler.h"
#include "mcp_fixture.h"

namespace qf::test {
namespace {

using Json = nlohmann::json;

class FakeOverlay : public MagicThinking {
public:
    bool ending() const override { return false; }
    void end(std::function<void()>) override {}
    void look() override { ++looks; }
    void focus(const Uuid& asset) override { focused.push_back(asset); }
    void advance(Stage to) override { stages.push_back(to); }
    void plan(const Project&) override { ++plans; }
    int looks = 0;
    std::vector<Uuid> focused;
    std::vector<Stage> stages;
    int plans = 0;
};

Json call(const std::string& tool, const Json& arguments, const std::optional<std::string>& draft, EditorModel* model) {
    Json answer;
    MCPHandler::handle({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
                        {"params", {{"name", tool}, {"arguments", arguments}}}},
                       std::nullopt, draft, model, [&](Json reply) { answer = std::move(reply); });
    EXPECT_TRUE(spinUntil([&] { return !answer.is_null(); }));
    return answer;
}

class MagicHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        MCPTools::install(std::make_shared<FakeTools>());
        draft = MCPDraft::open(Project{}, &model);
        MagicState::shared().setActivity(std::nullopt);
    }
    void TearDown() override {
        MagicThinking::setCurrent(nullptr);
        draft->close();
        MCPTools::install(nullptr);
        MagicState::shared().setActivity(std::nullopt);
    }
    EditorModel model{QStringLiteral("mcp-magic-hooks"), true};
    std::shared_ptr<MCPDraft> draft;
    FakeOverlay overlay;
};

TEST_F(MagicHooksTest, ARunsToolCallsMoveTheOverlayAndNameTheCallForAMoment) {
    MagicThinking::setCurrent(&overlay);
    MagicState& state = MagicState::shared();
    const int before = state.activityID;

    call("list_media", Json::object(), draft->token(), &model);
    EXPECT_EQ(overlay.looks, 1);
    EXPECT_EQ(state.activityID, before + 1);
    EXPECT_EQ(state.activity(), QString("going through the media"));

    const Uuid asset = Uuid::random();
    call("look_at_media", {{"asset_id", asset.toString()}}, draft->token(), &model);
    ASSERT_EQ(overlay.focused.size(), 1u);
    EXPECT_EQ(overlay.focused[0], asset);
    call("get_frame", Json::object(), draft->token(), &model);
    ASSERT_EQ(overlay.stages.size(), 1u);
    EXPECT_EQ(overlay.stages[0], MagicThinking::Stage::thinking);
    // An editing tool re-plans the overlay's ghosts after it ran, failed or not.
    call("add_clip", Json::object(), draft->token(), &model);
    EXPECT_EQ(overlay.plans, 1);

    // A tool without a text of its own clears the last one at once.
    call("echo", Json::object(), draft->token(), &model);
    EXPECT_EQ(state.activity(), std::nullopt);
    call("get_project", Json::object(), draft->token(), &model);
    EXPECT_EQ(state.activity(), QString("reading the timeline"));
    // And the text goes on its own once the call has finished.
    EXPECT_TRUE(spinUntil([&] { return !state.activity().has_value(); }, 20'000));
}

TEST_F(MagicHooksTest, LiveCallsAndRunsWithoutAnOverlayShowNothing) {
    MagicState& state = MagicState::shared();
    const int before = state.activityID;
    // A run whose overlay is not up.
    call("list_media", Json::object(), draft->token(), &model);
    // An outside app's live call while an overlay is up.
    MagicThinking::setCurrent(&overlay);
    call("list_media", Json::object(), std::nullopt, &model);
    call("add_clip", Json::object(), std::nullopt, &model);
    EXPECT_EQ(overlay.looks, 0);
    EXPECT_EQ(overlay.plans, 0);
    EXPECT_EQ(state.activityID, before);
    EXPECT_EQ(state.activity(), std::nullopt);
}

}  // namespace
}  // namespace qf::test
