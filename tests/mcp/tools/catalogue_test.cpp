// The catalogue as agents receive it, and the dispatch around the branches.

#include <set>

#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>

#include "tools_fixture.h"

namespace qf::test {
namespace {

// Holds the tool list to one fixed order and schema shape, and compares what a fresh tool set, the
// stdio bridge and the installed tool set list. The dispatch tests then send unknown names,
// unusable arguments and calls on a draft, and the last test pins how replies write JSON and
// numbers. This list is what the first test compares names with, and the fixed indices there rest
// on its order: moving or adding a tool in the middle means changing both.
const std::vector<std::string> kOrder = {
    "get_project",   "list_media",     "import_media",   "download_media", "analyze_media", "get_transcript",
    "look_at_media", "note_media",     "get_frame",      "add_clip",       "add_title",     "move_clip",
    "trim_clip",     "set_speed",      "set_speed_ramp", "set_captions",   "split_clip",    "delete_clips",
    "set_grade",     "list_looks",     "set_audio",      "set_transition", "add_track",     "set_sequence",
    "playback",      "history",        "auto_edit",      "save_project",   "export",        "export_status",
    "search_media",  "set_marker",     "delete_markers", "set_in_out",     "set_effects",   "set_transform",
    "set_title_style", "freeze_frame", "reverse_clip",   "detach_audio",   "duplicate_clip", "set_track",
    "add_solid",     "set_solid_color"};

// Only these keys may appear in a property schema.
void checkSchema(const Json& schema, const std::string& where) {
    // The sets are static because the function calls itself for nested schemas and would otherwise
    // build them anew at each level.
    static const std::set<std::string> allowed = {"type", "description", "enum", "items", "properties", "required"};
    static const std::set<std::string> types = {"string", "number", "integer", "boolean", "array", "object"};
    // This has to stop the call, since value() below throws on anything but an object. It returns
    // from this level only; the caller goes on with its next property.
    ASSERT_TRUE(schema.is_object()) << where;
    for (const auto& [key, value] : schema.items()) {
        EXPECT_TRUE(allowed.count(key)) << where << " has " << key;
    }
    // A missing type reads as "", which is not in the set, so a schema without a type fails as
    // well.
    EXPECT_TRUE(types.count(schema.value("type", ""))) << where;
    if (schema.contains("description")) {
        EXPECT_TRUE(schema["description"].is_string()) << where;
    }
    // The path grows with the depth, as in "look_at_media.times.items", so a failure names the
    // exact spot.
    if (schema.contains("items")) checkSchema(schema["items"], where + ".items");
    // The names of properties are free; only the schemas under them are held to the allowed keys.
    if (schema.contains("properties"))
        for (const auto& [key, value] : schema["properties"].items()) checkSchema(value, where + "." + key);
}

TEST(Catalogue, FortyFourToolsInOrderWithFiveKeysAndNineReadOnly) {
    const Json list = MCPTools::ToolSet().definitions();
    // The loop indexes kOrder by the same i, so a longer list must stop here before it reads past
    // the end.
    ASSERT_EQ(list.size(), 44u);
    std::vector<std::string> readOnly;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& tool = list[i];
        EXPECT_EQ(tool["name"], kOrder[i]);
        EXPECT_EQ(tool.size(), 5u) << kOrder[i];
        EXPECT_TRUE(tool["title"].is_string());
        // The conversion throws if the description is missing or not a string.
        const std::string description = tool["description"];
        EXPECT_FALSE(description.empty());
        const Json& a = tool["annotations"];
        EXPECT_EQ(a.size(), 3u);
        EXPECT_EQ(a["destructiveHint"], false);
        EXPECT_EQ(a["openWorldHint"], false);
        if (a["readOnlyHint"] == true) readOnly.push_back(kOrder[i]);
        const Json& schema = tool["inputSchema"];
        // The three keys are type, properties and required. A tool without arguments still has the
        // last two, as an empty object and an empty array.
        EXPECT_EQ(schema.size(), 3u) << kOrder[i];
        EXPECT_EQ(schema["type"], "object");
        ASSERT_TRUE(schema["properties"].is_object()) << kOrder[i];
        ASSERT_TRUE(schema["required"].is_array()) << kOrder[i];
        for (const Json& r : schema["required"]) {
            // A required name that no property declares would ask agents for an argument they
            // can't look up.
            EXPECT_TRUE(schema["properties"].contains(r)) << kOrder[i] << " " << r;
        }
        for (const auto& [key, value] : schema["properties"].items()) checkSchema(value, kOrder[i] + "." + key);
        // The extension lists each tool by its first sentence: no platform names there or anywhere.
        EXPECT_EQ(description.find("Mac"), std::string::npos) << kOrder[i];
    }
    // The names were gathered in list order, so this checks their order as well as which tools are
    // read-only.
    EXPECT_EQ(readOnly, (std::vector<std::string>{"get_project", "list_media", "analyze_media", "get_transcript",
                                                  "look_at_media", "get_frame", "list_looks", "export_status",
                                                  "search_media"}));
    // get_project takes no arguments, yet its properties must be an empty object and not null.
    EXPECT_EQ(list[0]["inputSchema"]["properties"], Json::object());
    EXPECT_EQ(list[0]["inputSchema"]["required"], Json::array());
    // A few entries exactly as agents read them.
    EXPECT_EQ(list[4]["inputSchema"]["properties"]["moment_length"],
              (Json{{"type", "number"}, {"description", "Length of moments to look for, in seconds (default 2)."}}));
    // Index 6 is look_at_media in kOrder. The lines below reach download_media at 3, set_transform
    // at 35 and delete_clips at 17 the same way.
    EXPECT_EQ(list[6]["inputSchema"]["properties"]["times"]["items"], (Json{{"type", "number"}}));
    EXPECT_EQ(list[3]["inputSchema"]["required"], (Json{"url", "source_page", "licence"}));
    // The allowed rotations are numbers and not strings.
    EXPECT_EQ(list[35]["inputSchema"]["properties"]["rotation"]["enum"], (Json{0, 90, 180, 270}));
    EXPECT_EQ(list[17]["inputSchema"]["properties"]["clip_ids"], (Json{{"type", "array"}, {"items", {{"type", "string"}}}}));
}

// The stdio bridge is its own program, linked without the tool set: with no
// app on its port it answers "tools/list" from the catalogue alone, and that
// answer is what the app's installed tool set lists, definition for definition.
TEST(Catalogue, TheBridgeWithoutTheAppListsWhatTheInstalledToolSetLists) {
    QTcpServer probe;
    // Port 0 lets the system pick a free port, so the test doesn't depend on a fixed one being
    // unused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // The port is read before close(), after which the server no longer reports it.
    const quint16 port = probe.serverPort();
    probe.close();  // nobody answers there now

    QProcess bridge;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QF_TEST_MCP_PORT", QString::number(port));
    env.insert("QF_TEST_LAUNCH_FILE", QString());
    bridge.setProcessEnvironment(env);
    bridge.start(QStringLiteral(QF_TEST_BRIDGE), {});
    ASSERT_TRUE(bridge.waitForStarted(5000));
    // Each message is one line ending in a newline. The middle one is a notification without an id
    // and gets no answer, so the reply to "tools/list" is the second line of output.
    bridge.write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})" "\n"
                 R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n"
                 R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})" "\n");
    // Closing the channel gives the bridge the end of its input, and the wait below counts on it
    // finishing after that.
    bridge.closeWriteChannel();
    ASSERT_TRUE(bridge.waitForFinished(30'000));
    // Splitting at newlines leaves an empty last entry when the output ends in one, so the size is
    // checked as a minimum.
    const QList<QByteArray> lines = bridge.readAllStandardOutput().split('\n');
    ASSERT_GE(lines.size(), 2);
    // The false turns off exceptions, so output that isn't JSON gives a discarded value instead of
    // a throw from the parser.
    const Json listed = Json::parse(lines[1].toStdString(), nullptr, false);
    ASSERT_EQ(listed.value("id", Json()), 2) << lines[1].toStdString();

    // The app installs its tool set before anything is listed.
    MCPTools::installStandard();
    const Json installed = MCPTools::definitions();
    // The installed set is shared by the whole process. It is taken off again once its definitions
    // are held in a local value, so the comparison at the end runs without it.
    MCPTools::install(nullptr);
    ASSERT_EQ(installed.size(), 44u);
    const Json& offline = listed["result"]["tools"];
    // Equal sizes are needed before the loop, which indexes both lists by the same i.
    ASSERT_EQ(offline.size(), installed.size());
    for (std::size_t i = 0; i < installed.size(); ++i) EXPECT_EQ(offline[i], installed[i]) << installed[i]["name"];
    // Before any table is installed, this process lists the same.
    EXPECT_EQ(MCPTools::definitions(), installed);
}

class DispatchTest : public ToolsTest {};

TEST_F(DispatchTest, NamesThatAreNoToolFailAndEveryToolHasABranch) {
    // Names are matched exactly: another case, an empty name or a trailing space all miss, and the
    // refusal repeats the name as it was sent.
    for (const std::string name : {"No_Such_Tool", "", "Get_project", "get_project "}) {
        EXPECT_EQ(failure(name), "No tool called " + name + ".");
    }
    // Every tool of the catalogue runs its own branch: called with arguments
    // it cannot use, none answers that it is missing or unknown.
    for (const Json& tool : MCPTools::catalogue()) {
        const std::string name = tool["name"];
        const MCPToolOutcome outcome = call(name, {{"clip_id", "x"}, {"asset_id", "x"}, {"paths", Json::array()}});
        // A tool that manages without these arguments answers with content and no failure, so
        // whichever of the two is there gets searched.
        const std::string said = outcome.failure ? *outcome.failure : outcome.content.dump();
        EXPECT_EQ(said.find("isn't available in this version"), std::string::npos) << name << ": " << said;
        EXPECT_EQ(said.find("No tool called"), std::string::npos) << name << ": " << said;
    }
}

TEST_F(DispatchTest, AMagicRunCountsEveryCallAndRefusesWhatIsNotForIt) {
    Project p;
    // One solid clip is enough to tell the draft from the open project when the reply is read
    // below.
    p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 0, .duration = 2});
    auto draft = MCPDraft::open(p, &model());
    draft->playhead = 1.5;
    EXPECT_EQ(failure("save_project", Json::object(), draft.get()), "save_project isn't available while making a Magic edit.");
    // A refused call still counts and is recorded as the last tool, and the unknown name below
    // counts too.
    EXPECT_EQ(draft->calls(), 1);
    EXPECT_EQ(draft->lastTool(), "save_project");
    EXPECT_EQ(failure("nothing", Json::object(), draft.get()), "No tool called nothing.");
    EXPECT_EQ(draft->calls(), 2);
    // Reads go to the draft: its clip and its playhead, with the editor's title.
    const Json view = reply("get_project", Json::object(), draft.get());
    EXPECT_EQ(view["clips"].size(), 1u);
    EXPECT_EQ(view["playhead"], 1.5);
    EXPECT_EQ(view["name"], "Untitled");
    EXPECT_EQ(draft->calls(), 3);
    draft->close();
}

TEST(Replies, JsonIsPrettySortedWithEscapedSlashesAndThreeDecimalNumbers) {
    // The keys are given as b, a, c so that the sorted output differs from the order they went in.
    const Json items = MCPTools::json({{"b", MCPTools::three(2.0)}, {"a", "x/y \u00e9"}, {"c", MCPTools::three(1.23456)}});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["type"], "text");
    EXPECT_EQ(items[0]["text"], "{\n  \"a\" : \"x\\/y \u00e9\",\n  \"b\" : 2,\n  \"c\" : 1.235\n}");
    // Invalid UTF-8 in a value gives "{}"; a number without a JSON form gives "".
    EXPECT_EQ(MCPTools::json({{"a", std::string("\xff")}})[0]["text"], "{}");
    // Even when the value can't be written, the reply still has its one text item.
    EXPECT_EQ(MCPTools::json({{"a", std::nan("")}})[0]["text"], "");
    // Trailing zeros are dropped, so 12.5 stays "12.5" and 3 has no point. -0.0001 rounds to zero
    // and loses its sign, and the half in 0.0005 rounds up to 0.001.
    const std::vector<std::pair<double, std::string>> cases = {
        {12.3456, "12.346"}, {12.5, "12.5"}, {3, "3"}, {-0.0001, "0"}, {0.0005, "0.001"}, {-2.25, "-2.25"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(MCPTools::threeText(value), text) << value;
    EXPECT_EQ(MCPTools::three(12.3456), 12.346);
    // Unlike threeText, roundTrip keeps a decimal on whole numbers, so 3 reads "3.0", and it
    // doesn't cut to three places.
    EXPECT_EQ(MCPTools::roundTrip(3), "3.0");
    EXPECT_EQ(MCPTools::roundTrip(12.25), "12.25");
    EXPECT_EQ(MCPTools::roundTrip(0.1), "0.1");
}

}  // namespace
}  // namespace qf::test
