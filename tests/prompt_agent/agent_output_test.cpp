/*
 * Follows an agent's output through its stages: raw reads are cut into lines, a line is parsed
 * into a JSON object, and events are folded into an AgentReading that holds the last message and
 * any failure. The tool an event calls is returned beside the reading, and a separate table turns
 * tool names into activity words. The error stream takes another path, where a bounded tail of
 * bytes becomes text. Each stage is tested alone with literal input, so no agent runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prompt/agent/agent_output.h"

namespace qf {
namespace {

// The caller owns the framer, so an unfinished line stays in it from one call to the next. The
// callback copies each line into a string, so the result doesn't depend on how long the framer's
// view stays valid.
std::vector<std::string> frame(AgentLineFramer& framer, std::initializer_list<std::string_view> reads) {
    std::vector<std::string> lines;
    for (std::string_view read : reads)
        framer.feed(QByteArrayView(read.data(), qsizetype(read.size())),
                    [&](QByteArrayView line) { lines.emplace_back(line.data(), size_t(line.size())); });
    return lines;
}

TEST(AgentLineFramer, HandsOnEachLineOnceItsNewlineArrives) {
    const struct {
        const char* name;
        std::vector<std::string_view> reads;
        std::vector<std::string> lines;
        // Bytes held back since the last newline: "a\nbc" hands on "a" and leaves 2.
        qsizetype pending;
    } cases[] = {
        {"split over two reads", {R"({"type":"res)", "ult\"}\n"}, {R"({"type":"result"})"}, 0},
        {"two in one read", {"a\nb\n"}, {"a", "b"}, 0},
        {"last without newline waits", {"a\nbc"}, {"a"}, 2},
        {"empty lines kept", {"\n\nx\n"}, {"", "", "x"}, 0},
        {"split over three reads", {"ab", "cd", "e\nf"}, {"abcde"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentLineFramer framer;
        std::vector<std::string> lines;
        for (std::string_view read : c.reads) {
            // One call per read, so a line split over reads can only come out whole if the framer
            // itself keeps the first part.
            auto got = frame(framer, {read});
            lines.insert(lines.end(), got.begin(), got.end());
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(framer.pending(), c.pending);
    }
}

TEST(AgentLineFramer, DropsALineLongerThanTheLimitAndKeepsTheNext) {
    AgentLineFramer framer(8);
    // Over the limit inside one read, and over it across reads before its newline comes.
    EXPECT_EQ(frame(framer, {"0123456789\nok\n"}), std::vector<std::string>{"ok"});
    // With a limit of 8, the line is too long by the second read, at ten bytes. The "abc" after it
    // belongs to the same line and must go too; a framer that merely emptied its buffer would hand
    // on "abc" as a line.
    EXPECT_EQ(frame(framer, {"01234", "56789", "abc", "\nnext\n"}), std::vector<std::string>{"next"});
    EXPECT_EQ(framer.pending(), 0);
    // Exactly at the limit is still a line.
    EXPECT_EQ(frame(framer, {"0123", "4567\n"}), std::vector<std::string>{"01234567"});
}

TEST(AgentErrorTail, KeepsTheLastBytesAndCapsEachRead) {
    AgentErrorTail tail;
    // A read 500 bytes over the cap adds just perRead bytes, even though the tail is still empty.
    tail.append(QByteArray(AgentErrorTail::perRead + 500, 'a'));
    EXPECT_EQ(tail.bytes().size(), AgentErrorTail::perRead);
    for (int i = 0; i < 5; ++i) tail.append(QByteArray(AgentErrorTail::perRead, char('b' + i)));
    EXPECT_EQ(tail.bytes().size(), AgentErrorTail::limit);
    // The five reads are filled with 'b' to 'f', so an 'f' at the end shows that the newest bytes
    // stay when the tail is full.
    EXPECT_EQ(tail.bytes().back(), 'f');
}

TEST(AgentErrorTail, TextIsTrimmedAndNeverStartsInsideACharacter) {
    AgentErrorTail tail;
    tail.append("  boom\n");
    EXPECT_EQ(tail.text(), "boom");
    tail.reset();
    // 0xFF and 0xFE never occur in UTF-8. The expected text is empty, not the readable " bad" that
    // follows them.
    tail.append("\xff\xfe bad");
    EXPECT_EQ(tail.text(), "");

    // Fill to the limit with two-byte characters, then push one byte so the front is cut mid-character.
    AgentErrorTail cut;
    // U+00E9 takes two bytes in UTF-8, so each append offers 20000 bytes.
    const QByteArray e = QString(10000, QChar(0xE9)).toUtf8();
    for (int i = 0; i < 4; ++i) cut.append(e);
    cut.append("!");
    const QString text = cut.text();
    ASSERT_FALSE(text.isEmpty());
    // A leftover second byte at the front would not decode to this character, so the cut must have
    // moved on to the next whole one.
    EXPECT_EQ(text.front(), QChar(0xE9));
    EXPECT_EQ(text.back(), '!');
}

TEST(AgentOutput, ParseKeepsOnlyObjects) {
    EXPECT_TRUE(AgentOutput::parse(R"({"type":"x"})").has_value());
    // The array, the number and the string are valid JSON but not objects, so they are refused
    // along with the broken text.
    for (const char* line : {"", "not json", "[1,2]", "42", "\"text\"", "{\"open\":"})
        EXPECT_FALSE(AgentOutput::parse(line).has_value()) << line;
    // A line nested deeper than any event is never built: as long as a line
    // may be, it would take a gigabyte and seconds of the main thread.
    const auto nested = [](int depth) {
        // The brackets balance, so the line is valid JSON at every depth and a refusal can only
        // come from its depth.
        return QByteArray("{\"type\":\"assistant\",\"x\":") + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
    };
    // Each level costs two bytes, so half of maxLine nearly fills a line. Leaving out 64 levels
    // frees 128 bytes, more than the 25 around the brackets, which keeps the line within the
    // framer's limit.
    EXPECT_FALSE(AgentOutput::parse(nested(AgentLineFramer::maxLine / 2 - 64)).has_value());
    EXPECT_FALSE(AgentOutput::parse(nested(600)).has_value());
    // With 600 refused and 200 accepted, the depth limit must lie between the two.
    EXPECT_TRUE(AgentOutput::parse(nested(200)).has_value());
}

// For failure and tool, no value and an empty string are different results: a call without a name
// still reports a tool, named "".
struct ReadCase {
    const char* name;
    std::vector<const char*> events;
    QString lastMessage;
    std::optional<QString> failure;
    std::optional<QString> tool;  // the last tool reported
};

// One reading is carried through all events of a case, so a case can show what a later event
// overwrites and what it leaves alone. A line that fails to parse ends the whole table, because
// ASSERT_TRUE returns from this function.
void expectReading(bool claude, const std::vector<ReadCase>& cases) {
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        AgentReading reading;
        std::optional<QString> tool;
        for (const char* line : c.events) {
            auto event = AgentOutput::parse(QByteArrayView(line));
            ASSERT_TRUE(event.has_value()) << line;
            auto called = claude ? AgentOutput::readClaude(*event, reading) : AgentOutput::readCodex(*event, reading);
            // An event without a tool call must not clear the tool reported before it.
            if (called) tool = called;
        }
        EXPECT_EQ(reading.lastMessage, c.lastMessage);
        EXPECT_EQ(reading.failure, c.failure);
        EXPECT_EQ(tool, c.tool);
    }
}

// Tools of the app's own server lose their "mcp__quillframe__" prefix. An empty text block keeps
// the earlier message, while an empty "result" string replaces it. A result counts as a failure
// when its subtype isn't "success" or when is_error is the JSON value true; the string "true"
// doesn't count.
TEST(AgentOutput, ClaudeEvents) {
    expectReading(true, {
        {"last tool_use wins, later text wins",
         {R"({"type":"assistant","message":{"content":[{"type":"text","text":"one"},
             {"type":"tool_use","name":"mcp__quillframe__get_project"},
             {"type":"tool_use","name":"mcp__quillframe__split_clip"},{"type":"text","text":"two"}]}})"},
         "two", std::nullopt, "split_clip"},
        {"empty last text keeps the earlier message",
         {R"({"type":"assistant","message":{"content":[{"type":"text","text":"before"}]}})",
          R"({"type":"assistant","message":{"content":[{"type":"text","text":"ignored"},{"type":"text","text":""}]}})"},
         "before", std::nullopt, std::nullopt},
        {"outside tool passes unchanged",
         {R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"WebSearch"}]}})"},
         "", std::nullopt, "WebSearch"},
        {"success with empty result empties the message",
         {R"({"type":"assistant","message":{"content":[{"type":"text","text":"hi"}]}})",
          R"({"type":"result","subtype":"success","result":""})"},
         "", std::nullopt, std::nullopt},
        {"success keeps message without result string",
         {R"({"type":"assistant","message":{"content":[{"type":"text","text":"hi"}]}})",
          R"({"type":"result","subtype":"success"})"},
         "hi", std::nullopt, std::nullopt},
        {"other subtype without words",
         {R"({"type":"result","subtype":"error_max_turns"})"},
         "", "Claude stopped (error_max_turns).", std::nullopt},
        {"no subtype", {R"({"type":"result"})"}, "", "Claude stopped (error).", std::nullopt},
        {"is_error with success uses the words",
         {R"({"type":"result","subtype":"success","is_error":true,"result":"Credit balance is too low"})"},
         "Credit balance is too low", "Credit balance is too low", std::nullopt},
        {"is_error as text is not an error",
         {R"({"type":"result","subtype":"success","is_error":"true","result":"ok"})"}, "ok", std::nullopt,
         std::nullopt},
        {"wrong shapes change nothing",
         {R"({"type":"assistant","message":"text"})", R"({"type":"assistant","message":{"content":{}}})",
          R"({"type":7,"result":"x"})", R"({"type":"system","result":"x"})",
          R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":3}]}})"},
         "", std::nullopt, std::nullopt},
    });
}

// The tool is reported when the call starts, so its completion adds nothing. A turn.failed without
// words gets a stock sentence, but a wordless error after a failure with words must not overwrite
// them.
TEST(AgentOutput, CodexEvents) {
    expectReading(false, {
        {"started call reports the tool as named",
         {R"({"type":"item.started","item":{"type":"mcp_tool_call","tool":"add_clip"}})"}, "", std::nullopt,
         "add_clip"},
        {"started call without a name", {R"({"type":"item.started","item":{"type":"mcp_tool_call"}})"}, "",
         std::nullopt, ""},
        {"completed call changes nothing",
         {R"({"type":"item.completed","item":{"type":"mcp_tool_call","tool":"add_clip"}})"}, "", std::nullopt,
         std::nullopt},
        {"agent message, empty one ignored",
         {R"({"type":"item.completed","item":{"type":"agent_message","text":"Done."}})",
          R"({"type":"item.completed","item":{"type":"agent_message","text":""}})"},
         "Done.", std::nullopt, std::nullopt},
        {"turn.failed without error", {R"({"type":"turn.failed"})"}, "", "ChatGPT stopped.", std::nullopt},
        {"turn.failed with message", {R"({"type":"turn.failed","error":{"message":"quota"}})"}, "", "quota",
         std::nullopt},
        {"error without message keeps the earlier failure",
         {R"({"type":"turn.failed","error":{"message":"first"}})", R"({"type":"error"})"}, "", "first",
         std::nullopt},
        {"error with message", {R"({"type":"error","message":"boom"})"}, "", "boom", std::nullopt},
    });
}

// The lookup takes the whole name and minds case: "Get_project" falls back to "thinking", as do
// unknown and empty names. The set_ tools have different words, so the prefix alone decides
// nothing.
TEST(AgentOutput, ActivityWordsMatchToolNamesExactly) {
    const struct {
        const char* tool;
        const char* word;
    } cases[] = {{"split_clip", "cutting"},   {"get_project", "reading"},  {"Get_project", "thinking"},
                 {"WebSearch", "thinking"},   {"", "thinking"},            {"look_at_media", "watching"},
                 {"set_grade", "grading"},    {"set_in_out", "marking"},   {"set_track", "editing"},
                 {"set_transition", "finishing"}, {"history", "checking"}, {"set_speed", "thinking"},
                 {"get_transcript", "listening"}, {"add_title", "titling"}, {"search_media", "searching"}};
    for (const auto& c : cases) EXPECT_EQ(AgentOutput::doing(c.tool), c.word) << c.tool;
}

TEST(AgentOutput, FirstAndLastCharacters) {
    // The letter changes at 400 of 1000 characters, so the last 600 are all 'b' and the first 600
    // are 400 'a' and 200 'b'. A text shorter than the count comes back whole.
    const QString text = QString(400, 'a') + QString(600, 'b');
    EXPECT_EQ(AgentOutput::last(text, 600), QString(600, 'b'));
    EXPECT_EQ(AgentOutput::first(text, 600), QString(400, 'a') + QString(200, 'b'));
    EXPECT_EQ(AgentOutput::last("short", 600), "short");
}

}  // namespace
}  // namespace qf
