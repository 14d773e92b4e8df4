// The JSON-RPC handler: the handshake answers and the activity texts.

#include <gtest/gtest.h>

#include "mcp/mcp_handler.h"
#include "model/project.h"

namespace qf::test {
namespace {

using Json = nlohmann::json;

// Each request goes straight to the static handshake, with no server or socket. An answer comes
// back as a filled optional holding the whole JSON-RPC reply, while an empty one means handshake
// did not answer that method.
TEST(Handshake, InitializeVersionsAndFixedAnswers) {
    // Each pair is the version asked for and the version expected back. The first two are echoed;
    // an unlisted date, an absent version and a number are all answered with 2025-06-18 instead of
    // an error.
    const std::vector<std::pair<Json, std::string>> versions = {
        {"2024-11-05", "2024-11-05"}, {"2025-03-26", "2025-03-26"}, {"2099-01-01", "2025-06-18"},
        {Json(), "2025-06-18"},       {42, "2025-06-18"}};
    for (const auto& [asked, given] : versions) {
        Json params = Json::object();
        // A null entry leaves the key out altogether, so that row covers a client that sends
        // params without a version.
        if (!asked.is_null()) params["protocolVersion"] = asked;
        const auto answer = MCPHandler::handshake({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", params}});
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ((*answer)["result"]["protocolVersion"], given) << asked;
        EXPECT_EQ((*answer)["result"]["serverInfo"]["name"], "quillframe");
        EXPECT_EQ((*answer)["result"]["capabilities"], Json::parse(R"({"tools":{"listChanged":false}})"));
    }
    EXPECT_EQ(*MCPHandler::handshake({{"id", 7}, {"method", "ping"}}), Json::parse(R"({"jsonrpc":"2.0","id":7,"result":{}})"));
    EXPECT_EQ((*MCPHandler::handshake({{"id", nullptr}, {"method", "ping"}}))["id"], nullptr);
    // These two list requests carry no id and are still answered, each with an empty list.
    EXPECT_EQ((*MCPHandler::handshake({{"method", "prompts/list"}}))["result"]["prompts"], Json::array());
    EXPECT_EQ((*MCPHandler::handshake({{"method", "resources/templates/list"}}))["result"], Json::parse(R"({"resourceTemplates":[]})"));
    EXPECT_FALSE(MCPHandler::handshake({{"id", 1}, {"method", "tools/call"}}).has_value());
    EXPECT_FALSE(MCPHandler::handshake({{"id", 1}, {"method", "logging/setLevel"}}).has_value());
}

TEST(Describe, ActivityTexts) {
    Project project;
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.name = "A very long clip name of thirty.mov";  // 30 characters before the extension
    MediaAsset shortAsset;
    shortAsset.id = Uuid::random();
    shortAsset.name = "twenty-four characters!!.wav";  // 24 before the extension
    project.assets = std::vector<MediaAsset>{asset, shortAsset};
    Clip clip;
    clip.id = Uuid::random();
    clip.kind = ClipKind::video;
    clip.assetID = asset.id;
    Clip title;
    title.id = Uuid::random();
    title.kind = ClipKind::text;
    title.text.string = "Hello\nworld";
    Clip solid;
    solid.id = Uuid::random();
    solid.kind = ClipKind::solid;
    project.clips = std::vector<Clip>{clip, title, solid};

    const auto describe = [&](const std::string& tool, const Json& args) {
        return MCPHandler::describe(tool, args, project).value_or("<none>");
    };
    // The limit on a name is 24 characters with the ellipsis counted: 23 are kept here and the
    // ellipsis is the 24th. The next name has exactly 24 without its extension and stays whole.
    EXPECT_EQ(describe("trim_clip", {{"clip_id", clip.id.toString()}}), "trimming A very long clip name o\u2026");
    EXPECT_EQ(describe("add_clip", {{"asset_id", shortAsset.id.toString()}}), "placing twenty-four characters!!");
    // A text clip is named by its own words, with the line break turned into a space. The solid
    // has neither an asset nor text, so its kind names it.
    EXPECT_EQ(describe("move_clip", {{"clip_id", title.id.toString()}}), "moving Hello world");
    EXPECT_EQ(describe("set_grade", {{"clip_id", solid.id.toString()}}), "grading Solid");
    // An id that can't be parsed leaves the verb alone rather than failing the description.
    EXPECT_EQ(describe("split_clip", {{"clip_id", "not a uuid"}}), "splitting");
    // Search words have a tighter limit of 22: 22 letters pass whole, while 23 become 21 and an
    // ellipsis.
    EXPECT_EQ(describe("search_media", {{"said", std::string(22, 'a')}}), "searching for \u201C" + std::string(22, 'a') + "\u201D");
    EXPECT_EQ(describe("search_media", {{"said", std::string(23, 'a')}}), "searching for \u201C" + std::string(21, 'a') + "\u2026\u201D");
    EXPECT_EQ(describe("search_media", {{"shows", "  beach  "}}), "searching for \u201Cbeach\u201D");
    EXPECT_EQ(describe("search_media", Json::object()), "searching for a shot");
    EXPECT_EQ(describe("get_frame", Json::object()), "checking a frame");
    EXPECT_EQ(describe("get_frame", {{"asset_id", shortAsset.id.toString()}}), "checking a frame of twenty-four characters!!");
    // A well-formed id that no asset in the project has is treated like a missing one: the text
    // simply stops before the name.
    EXPECT_EQ(describe("get_transcript", {{"asset_id", Uuid::random().toString()}}), "reading what\u2019s said in");
    EXPECT_EQ(describe("download_media", {{"name", ""}}), "downloading");
    EXPECT_EQ(describe("history", Json::object()), "undoing a step");
    EXPECT_EQ(describe("export", Json::object()), "<none>");
    EXPECT_EQ(describe("unknown_tool", Json::object()), "<none>");
}

}  // namespace
}  // namespace qf::test
