// The "auto_edit" tool on the offscreen editor window: it waits for Magic
// that is already working, starts the local run, waits for its show and
// answers with the cut it made, one undo step.

#include <nlohmann/json.hpp>

#include "../magic_planning/planning_fixtures.h"
#include "magic/magic_state.h"
#include "magic/mcp_draft.h"
#include "mcp/tools/mcp_tools.h"
#include "run_fixture.h"

namespace qf::test {
namespace {

class AutoEdit : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        show::run::setAnalyzerForTesting(show::run::Analyzer{
            [](const QString&, MediaKind kind, int) -> std::optional<ClipAnalysis> {
                if (kind == MediaKind::image) return planning_test::photoAnalysis();
                return planning_test::evenClip(6, 0.25);
            },
            [](const QString&) -> std::optional<MusicAnalysis> { return planning_test::steadySong(30, 120, 60); }});
    }

    // Calls the tool through the real table; the outcome once it answered.
    std::shared_ptr<std::optional<MCPToolOutcome>> callTool(EditorModel& m, MCPDraft* draft = nullptr) {
        auto outcome = std::make_shared<std::optional<MCPToolOutcome>>();
        tools.call("auto_edit", nlohmann::json::object(), &m, nullptr, draft,
                   [outcome](MCPToolOutcome o) { *outcome = std::move(o); });
        return outcome;
    }

    MCPTools::ToolSet tools;
};

TEST_F(AutoEdit, MakesACutAsOneUndoStepAndAnswersWithIt) {
    EditorModel& m = editorWithLibrary();
    const std::size_t steps = m.history().undoStack().size();
    // Magic is already busy: the tool waits for it before starting its run.
    MagicState::shared().setBusy(true);
    auto outcome = callTool(m);
    runUntil([] { return false; }, 1);
    EXPECT_FALSE(*outcome) << "answered while Magic was busy";
    EXPECT_TRUE(m.project().clips.empty()) << "started while Magic was busy";
    MagicState::shared().setBusy(false);

    ASSERT_TRUE(runUntil([&] { return outcome->has_value(); }));
    ASSERT_FALSE((*outcome)->failure) << *(*outcome)->failure;
    EXPECT_FALSE(m.project().clips.empty());
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    const auto reply = nlohmann::json::parse((*outcome)->content.at(0).at("text").get<std::string>());
    EXPECT_EQ(reply.at("clips").size(), m.project().clips.size());
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_EQ(MagicShow::current(), nullptr);

    m.history().undo();
    EXPECT_TRUE(m.project().clips.empty()) << "one undo brings the empty timeline back";
}

TEST_F(AutoEdit, IsRefusedWhileMakingAMagicEdit) {
    EditorModel& m = editorWithLibrary();
    auto draft = MCPDraft::open(m.project(), &m);
    auto outcome = callTool(m, draft.get());
    ASSERT_TRUE(runUntil([&] { return outcome->has_value(); }, 1));
    EXPECT_EQ((*outcome)->failure, "auto_edit isn't available while making a Magic edit.");
    EXPECT_TRUE(m.project().clips.empty());
    draft->close();
}

}  // namespace
}  // namespace qf::test
