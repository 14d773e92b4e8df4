// The MCP server over real loopback sockets: the ordered request checks,
// sessions, notifications, the switched-off mode, limits and the port fallback.

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTimer>
#include <QTcpSocket>
#include <QTcpServer>
#include <gtest/gtest.h>

#include "editor/editor_model.h"
#include "magic/mcp_draft.h"
#include "mcp/mcp_server.h"
#include "mcp_fixture.h"
#include "platform/core/defaults.h"

namespace qf::test {
namespace {

using Json = nlohmann::json;

// Each test runs a real MCPServer on a loopback port and compares the raw reply with the expected
// status line, headers and JSON. The fixture starts the server on a port the system picks, and
// requests go there through sendRaw. State outside the server is shared between tests: the
// settings in Defaults and the tool table given to MCPTools::install, so the fixture resets the
// first before the server is built and the second after the test. A test that calls tools lends
// the server an EditorModel from its own stack and sets the model back to null before returning,
// because the server member outlives the test body.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.listen(0);
        // Stops the test here on failure, since the next line reads an optional that would be
        // empty.
        ASSERT_TRUE(server.running());
        port = *server.listeningPort();
    }
    // The table is installed through a static call, not on this server, so without the reset one
    // test's tools would still be there for the next.
    void TearDown() override { MCPTools::install(nullptr); }

    // Cleared before the server is made, since it reads "agentsEnabled" then.
    struct CleanSettings {
        // Two tests leave these keys changed: switching the server off stores agentsEnabled as
        // false, and the refused app test sets claudeAppDisconnected to true. Neither puts them
        // back, so each new fixture starts by removing both.
        CleanSettings() {
            Defaults::shared().remove("agentsEnabled");
            Defaults::shared().remove("claudeAppDisconnected");
        }
    } clean;
    // Must stay declared below clean: members are built in declaration order, and the server reads
    // its setting while it is being built.
    MCPServer server;
    quint16 port = 0;
};

// The id 7 is what later tests look for to know that this very request was answered.
const char* const kPing = R"({"jsonrpc":"2.0","id":7,"method":"ping"})";

// Each header passed in brings its own line break; the last one added here makes the blank line
// that ends the head. Nothing is added for the body, so a caller that sends one must announce its
// length itself. For example, GET, /mcp and one Host header give a request line, the Host line and
// an empty line.
std::string head(const std::string& method, const std::string& path, const std::string& headers) {
    return method + " " + path + " HTTP/1.1\r\n" + headers + "\r\n";
}

// A table of raw requests, one per row, most with a single thing wrong. A row with two faults
// shows which check comes first.
TEST_F(ServerTest, OrderedChecksAnswerWithTheirStatus) {
    const std::string body = kPing;
    // Taken from the body rather than written out; for kPing it is 40.
    const std::string len = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
        std::string bodyText;  // exact, when given
    };
    // The order shows in the foreign host sent to /elsewhere, which gets 403 and not 404. The
    // accepted forms are deliberately uneven: header names match in any case but the host value
    // does not, and [::1] passes as a host but not as an origin. The path is matched by its
    // beginning, so /mcpanything is served while / is not.
    const std::vector<Case> cases = {
        {"no host", head("POST", "/mcp", len) + body, 403, ""},
        {"other host", head("POST", "/mcp", "Host: example.com\r\n" + len) + body, 403, ""},
        {"host in capitals is another host", head("POST", "/mcp", "Host: LOCALHOST\r\n" + len) + body, 403, ""},
        {"host check before path", head("POST", "/elsewhere", "Host: evil.test\r\n" + len) + body, 403, ""},
        {"localhost with port", head("POST", "/mcp", "Host: localhost:9\r\n" + len) + body, 200, ""},
        {"ipv6 loopback with port", head("POST", "/mcp", "Host: [::1]:47920\r\n" + len) + body, 200, ""},
        {"header names in any case, no blank", head("POST", "/mcp", "HOST:127.0.0.1\r\ncontent-LENGTH:" + std::to_string(body.size()) + "\r\n") + body, 200, ""},
        {"origin on localhost", head("POST", "/mcp", "Host: localhost\r\nOrigin: http://localhost:3000\r\n" + len) + body, 200, ""},
        {"empty origin counts as absent", head("POST", "/mcp", "Host: localhost\r\nOrigin: \r\n" + len) + body, 200, ""},
        {"ipv6 origin", head("POST", "/mcp", "Host: localhost\r\nOrigin: http://[::1]:3000\r\n" + len) + body, 403, ""},
        {"null origin", head("POST", "/mcp", "Host: localhost\r\nOrigin: null\r\n" + len) + body, 403, ""},
        {"foreign origin", head("POST", "/mcp", "Host: localhost\r\nOrigin: https://evil.test\r\n" + len) + body, 403, ""},
        {"root path", head("POST", "/", "Host: localhost\r\n" + len) + body, 404, ""},
        {"longer path with the prefix", head("POST", "/mcpanything", "Host: localhost\r\n" + len) + body, 200, ""},
        {"get", head("GET", "/mcp", "Host: localhost\r\n"), 405, ""},
        {"put", head("PUT", "/mcp", "Host: localhost\r\n" + len) + body, 405, ""},
        {"array body", head("POST", "/mcp", "Host: localhost\r\nContent-Length: 2\r\n") + "[]", 400,
         R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
        {"broken json", head("POST", "/mcp", "Host: localhost\r\nContent-Length: 5\r\n") + "{nope", 400, ""},
        {"content length not a number", head("POST", "/mcp", "Host: localhost\r\nContent-Length: abc\r\n") + body, 400, ""},
        {"negative content length", head("POST", "/mcp", "Host: localhost\r\nContent-Length: -5\r\n") + body, 400, ""},
        {"notification", head("POST", "/mcp", "Host: localhost\r\nContent-Length: 40\r\n") + R"({"jsonrpc":"2.0","method":"initialized"})", 202, ""},
        {"ping", head("POST", "/mcp", "Host: localhost\r\n" + len) + body, 200, R"({"id":7,"jsonrpc":"2.0","result":{}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RawReply reply = sendRaw(port, QByteArray::fromStdString(c.request));
        // The lines below look up headers with at(), which throws when there is no reply to read.
        // A failure here ends the whole table, not just this row.
        ASSERT_TRUE(reply.answered);
        EXPECT_EQ(reply.status, c.status);
        // Holds for empty bodies as well, where the header has to say 0.
        EXPECT_EQ(reply.headers.at("content-length"), std::to_string(reply.body.size()));
        EXPECT_EQ(reply.headers.at("connection"), "close");
        // The exact texts have their keys in alphabetical order, because the JSON library's
        // default object type sorts them, whatever order the request used.
        if (!c.bodyText.empty()) {
            EXPECT_EQ(reply.body.toStdString(), c.bodyText);
        }
        // HTTP requires a 405 to name the methods that would have been accepted.
        if (c.status == 405) {
            EXPECT_EQ(reply.headers.at("allow"), "POST, DELETE");
        }
        if (c.status == 403 || c.status == 404 || c.status == 405 || c.status == 202) {
            EXPECT_TRUE(reply.body.isEmpty());
        }
        // A Content-Length that is no valid number is reported in the same way as a body that is
        // not a JSON object: status 400 with JSON-RPC's parse error.
        if (c.status == 400) {
            EXPECT_EQ(reply.json()["error"]["code"], -32700);
        }
    }
}

// Compares the whole first line, so a right number with the wrong reason phrase fails too.
TEST_F(ServerTest, StatusLinesReadAsSpecified) {
    EXPECT_EQ(sendRaw(port, QByteArray("GET /mcp HTTP/1.1\r\nHost: localhost\r\n\r\n")).statusLine,
              "HTTP/1.1 405 Method Not Allowed");
    EXPECT_EQ(sendRaw(port, post(kPing, "", "/x")).statusLine, "HTTP/1.1 404 Not Found");
    // A message without an id is a notification, even when it lacks the jsonrpc member as here,
    // and is accepted without an answer.
    EXPECT_EQ(sendRaw(port, post(R"({"method":"x"})")).statusLine, "HTTP/1.1 202 Accepted");
}

// Follows one session from initialize through later requests, then an id the server never gave
// out, then no session at all.
TEST_F(ServerTest, SessionsAreMadeAdoptedAndEnded) {
    // The request already carries a session id, to show that initialize makes a fresh one instead
    // of adopting what it was sent.
    const RawReply init = sendRaw(
        port, post(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"claude-code"}}})",
                   "Mcp-Session-Id: OLD\r\n"));
    ASSERT_EQ(init.status, 200);
    const std::string session = init.headers.at("mcp-session-id");
    EXPECT_NE(session, "OLD");
    EXPECT_TRUE(Uuid::parse(session).has_value());
    // Parsing accepts more than one spelling, so turning the value back into text and comparing
    // checks that it was sent in the standard one.
    EXPECT_EQ(session, Uuid::parse(session)->toString());  // upper-case form
    ASSERT_EQ(server.clients().count(session), 1u);
    // The client called itself claude-code; the stored name is the one displayName makes of it.
    EXPECT_EQ(server.clients().at(session).name, "Claude");
    EXPECT_EQ(init.json()["result"]["protocolVersion"], "2025-06-18");

    // The header name is spelled differently here and in the ping below, since its case must not
    // matter. A notification's reply carries no session id, while the ping's does.
    const RawReply note =
        sendRaw(port, post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})", "mcp-session-id: " + session + "\r\n"));
    EXPECT_EQ(note.status, 202);
    EXPECT_EQ(note.headers.count("mcp-session-id"), 0u);

    const RawReply ping = sendRaw(port, post(kPing, "MCP-Session-ID: " + session + "\r\n"));
    EXPECT_EQ(ping.headers.at("mcp-session-id"), session);
    EXPECT_EQ(ping.headers.at("content-type"), "application/json");

    // An unknown id is adopted as "Agent"; DELETE ends it; it comes back on use.
    sendRaw(port, post(kPing, "Mcp-Session-Id: STRANGER\r\n"));
    ASSERT_EQ(server.clients().count("STRANGER"), 1u);
    EXPECT_EQ(server.clients().at("STRANGER").name, "Agent");
    // A DELETE needs neither a body nor a Content-Length; the session header alone says what to
    // end.
    const RawReply del = sendRaw(port, QByteArray("DELETE /mcp HTTP/1.1\r\nHost: localhost\r\nMcp-Session-Id: STRANGER\r\n\r\n"));
    EXPECT_EQ(del.status, 200);
    EXPECT_TRUE(del.body.isEmpty());
    EXPECT_EQ(server.clients().count("STRANGER"), 0u);
    sendRaw(port, post(kPing, "Mcp-Session-Id: STRANGER\r\n"));
    EXPECT_EQ(server.clients().count("STRANGER"), 1u);

    // A request without a session is served without one.
    const RawReply bare = sendRaw(port, post(kPing));
    EXPECT_EQ(bare.status, 200);
    EXPECT_EQ(bare.headers.count("mcp-session-id"), 0u);
}

// A session id goes back out in the answer's head, so one holding a line
// break or another control character is refused, whatever the message, and
// never becomes a client. Initialize replaces the id it brings, so it still
// gets a session.
TEST_F(ServerTest, SessionIdsWithControlCharactersAreRefusedNotEchoed) {
    // If the first two were echoed as they are, the text after the break could be read as a header
    // of its own, which is what the x-injected check looks for.
    const std::string ids[] = {"abc\nX-Injected: yes", "abc\rX-Injected: yes", "a\x01b", "tab\tinside", "del\x7f"};
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        // Three kinds of message: a request with a number as id, a notification without an id and
        // a tool call with a string as id. The notification would normally get an empty 202, but
        // the session id is refused before that matters.
        for (const char* body : {kPing, R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
                                 R"({"jsonrpc":"2.0","id":"c","method":"tools/call","params":{"name":"echo"}})"}) {
            const RawReply reply = sendRaw(port, post(body, "Mcp-Session-Id: " + id + "\r\n"));
            ASSERT_TRUE(reply.answered);
            EXPECT_EQ(reply.status, 400) << body;
            EXPECT_EQ(reply.headers.count("mcp-session-id"), 0u);
            EXPECT_EQ(reply.headers.count("x-injected"), 0u);
            for (const auto& [name, value] : reply.headers) EXPECT_EQ(value.find_first_of("\r\n"), std::string::npos);
            EXPECT_EQ(reply.json()["error"]["code"], -32600);
            // The refusal repeats the id of the request in its own type, 7 or "c". For the
            // notification value() falls back to a null Json, so null is expected.
            EXPECT_EQ(reply.json()["id"], Json::parse(body).value("id", Json()));
        }
        const RawReply init = sendRaw(port, post(R"({"jsonrpc":"2.0","id":1,"method":"initialize"})",
                                                 "Mcp-Session-Id: " + id + "\r\n"));
        EXPECT_EQ(init.status, 200);
        EXPECT_TRUE(Uuid::parse(init.headers.at("mcp-session-id")).has_value());
    }
    // The clients left at this point can only come from the initialize calls above. The check has
    // to run before the next request, whose id is adopted and is not a UUID.
    for (const auto& [id, client] : server.clients()) EXPECT_TRUE(Uuid::parse(id).has_value()) << id;
    // Ids of visible characters, our own or a client's, are still adopted and echoed.
    const RawReply plain = sendRaw(port, post(kPing, "Mcp-Session-Id: my-own_id.42~\r\n"));
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(plain.headers.at("mcp-session-id"), "my-own_id.42~");
}

// With agents switched off the server may still listen, but it then answers only requests whose
// path carries the token of an open draft.
TEST_F(ServerTest, SwitchedOffServesOnlyLiveMagicDrafts) {
    // Does two things that are checked next: it stops the listening server and stores the choice
    // in the settings.
    server.setEnabled(false);
    EXPECT_FALSE(server.running());
    EXPECT_EQ(Defaults::shared().value("agentsEnabled"), Json(false));
    server.listen(0);  // as the Magic runtime does for a run
    // The second listen picks a free port anew, so the one remembered by SetUp may no longer be
    // right.
    port = *server.listeningPort();
    auto draft = MCPDraft::open(Project{});
    const std::string path = "/mcp?draft=" + draft->token();
    const std::map<std::string, int> sessionsBefore = {};
    EXPECT_EQ(sendRaw(port, post(kPing, "", path)).status, 200);
    // Same server and same message as the line before; only the missing token turns 200 into 403.
    EXPECT_EQ(sendRaw(port, post(kPing, "", "/mcp")).status, 403);
    // Requests of a draft never create client entries.
    sendRaw(port, post(R"({"jsonrpc":"2.0","id":1,"method":"initialize"})", "", path));
    EXPECT_TRUE(server.clients().empty());
    // Closing the draft ends its token at once, so the path that worked above is refused while the
    // server goes on listening.
    draft->close();
    EXPECT_EQ(sendRaw(port, post(kPing, "", path)).status, 403);
}

TEST_F(ServerTest, DisconnectedClaudeAppIsRefused) {
    // Set after the server has started, so the refusal must take effect without a restart.
    Defaults::shared().set("claudeAppDisconnected", true);
    const RawReply refused = sendRaw(port, post(kPing, "X-Quillframe-From: claude-app\r\n"));
    // The refusal is a JSON-RPC error inside an ordinary 200 reply, carrying the request's id, so
    // the client can match it to its call.
    EXPECT_EQ(refused.status, 200);
    EXPECT_EQ(refused.json()["error"]["code"], -32001);
    EXPECT_EQ(refused.json()["id"], 7);
    // A notification has no id to answer, so even a refused caller gets the plain 202.
    EXPECT_EQ(sendRaw(port, post(R"({"method":"x"})", "X-Quillframe-From: claude-app\r\n")).status, 202);
    // Other callers are not affected.
    EXPECT_TRUE(sendRaw(port, post(kPing, "X-Quillframe-From: codex\r\n")).json().contains("result"));
}

// Cuts of nine bytes ignore where lines and the head end, so the server must gather the input
// until the announced length is there. The extra text lies past that length and must neither spoil
// the body nor draw a second answer.
TEST_F(ServerTest, RequestInPiecesIsAnsweredOnceAfterTheLastByte) {
    const QByteArray whole = post(kPing) + "GARBAGE AFTER THE BODY";
    std::vector<QByteArray> pieces;
    for (qsizetype at = 0; at < whole.size(); at += 9) pieces.push_back(whole.mid(at, 9));
    const RawReply reply = sendRaw(port, pieces, 2);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json()["id"], 7);
}

// Checks both ways a call can fail. A tool that refuses gives a normal result with isError true,
// while an unknown method gives a JSON-RPC error.
TEST_F(ServerTest, ToolCallsGoThroughTheToolTable) {
    auto tools = std::make_shared<FakeTools>();
    MCPTools::install(tools);
    const std::string call = R"({"jsonrpc":"2.0","id":"a","method":"tools/call","params":{"name":"echo","arguments":{"x":"a/b"}}})";
    // Without an editor model the call is refused as a tool result.
    const Json notReady = sendRaw(port, post(call)).json();
    // The tool table is installed but no model is set yet, and the caller learns this in the
    // result, not through an error member.
    EXPECT_EQ(notReady["result"]["isError"], true);
    EXPECT_EQ(notReady["result"]["content"][0]["text"], "Quillframe isn't ready yet.");

    EditorModel model(QStringLiteral("mcp-server-test"), true);
    server.setModel(&model);
    const RawReply init = sendRaw(port, post(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"my_agent-x"}}})"));
    const std::string session = init.headers.at("mcp-session-id");
    const RawReply echoed = sendRaw(port, post(call, "Mcp-Session-Id: " + session + "\r\n"));
    // Looked for in the raw bytes, because parsing turns the escaped slash back into a plain one
    // and the difference would be gone.
    EXPECT_NE(echoed.body.indexOf(R"(\/)"), -1) << "slashes are written escaped";
    const Json result = echoed.json();
    EXPECT_EQ(result["id"], "a");
    EXPECT_EQ(result["result"]["isError"], false);
    // The echoed arguments come back as JSON text inside a string, so this compares a string and
    // not an object.
    EXPECT_EQ(result["result"]["content"][0]["text"], R"({"x":"a/b"})");
    // Shows that the session header led the server to the client made by initialize, and that its
    // display name reached the tool.
    EXPECT_EQ(tools->lastClientName, "My agent x");

    // Sent without a session and without arguments; neither is needed for the call to reach the
    // tool.
    const Json failed = sendRaw(port, post(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"fail"}})")).json();
    EXPECT_EQ(failed["result"]["isError"], true);
    EXPECT_EQ(failed["result"]["content"][0]["text"], "It refused.");
    const Json listed = sendRaw(port, post(R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})")).json();
    EXPECT_EQ(listed["result"]["tools"].size(), 2u);
    // -32601 is JSON-RPC's code for a method that does not exist.
    EXPECT_EQ(sendRaw(port, post(R"({"jsonrpc":"2.0","id":4,"method":"resources/read"})")).json()["error"]["code"], -32601);
    // The model is destroyed at the end of this test, before the server, which must not keep a
    // pointer to it.
    server.setModel(nullptr);
}

// Bodies that nest far deeper than any request: a few hundred kilobytes of
// brackets once took the whole program down. Each is refused as unparsable,
// wherever the nesting sits, and the server goes on answering; a body nested
// as deep as a reply may be is still served.
TEST_F(ServerTest, DeeplyNestedBodiesAreRefusedAndTheServerGoesOn) {
    auto tools = std::make_shared<FakeTools>();
    MCPTools::install(tools);
    EditorModel model(QStringLiteral("mcp-server-deep"), true);
    server.setModel(&model);
    // Gives the opening characters followed by as many closing ones: a depth of 2 with square
    // brackets gives [[]].
    const auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<std::size_t>(depth), open) + std::string(static_cast<std::size_t>(depth), close);
    };
    const std::string arrays = nested(200'000, '[', ']');
    std::string objects;
    // Each round adds five characters and one level. With the 1 in the middle and 100,000 closing
    // braces the text is valid JSON of 600,001 bytes, so nothing but its depth can be the reason
    // for a refusal.
    for (int i = 0; i < 100'000; ++i) objects += R"({"a":)";
    objects += "1" + std::string(100'000, '}');
    struct Case {
        const char* what;
        std::string body;
    };
    // Each body is complete and well formed. The notification gets a 400 instead of its usual 202,
    // as the nesting is refused before the message is understood. The last row holds 3,000
    // brackets inside a string, which a plain count of brackets would wrongly take for levels.
    const std::vector<Case> cases = {
        {"initialize params", R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"x":)" + arrays + "}}"},
        {"tool arguments", R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"echo","arguments":{"x":)" +
                               objects + "}}}"},
        {"id", R"({"jsonrpc":"2.0","method":"ping","id":)" + arrays + "}"},
        {"notification", R"({"jsonrpc":"2.0","method":"x","params":)" + arrays + "}"},
        {"brackets inside a string do not count", R"({"jsonrpc":"2.0","id":3,"method":"ping","params":{"s":")" +
                                                       std::string(3000, '[') + R"("}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RawReply reply = sendRaw(port, post(c.body));
        ASSERT_TRUE(reply.answered);
        // The one row that must succeed is found by the first word of its label, so changing that
        // label changes what is expected of it.
        if (std::string(c.what).starts_with("brackets")) {
            EXPECT_EQ(reply.status, 200);
            EXPECT_EQ(reply.json()["id"], 3);
        } else {
            EXPECT_EQ(reply.status, 400);
            EXPECT_EQ(reply.json()["error"]["code"], -32700);
        }
        EXPECT_EQ(sendRaw(port, post(kPing)).json()["id"], 7) << "the server still answers";
    }
    // None of the refused bodies got as far as the tool, not even the one that was a tool call.
    EXPECT_EQ(tools->calls, 0);
    // 500 levels inside the call (and its own three around them) are served whole.
    const RawReply deepEnough = sendRaw(
        port, post(R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"echo","arguments":{"x":)" +
                   nested(500, '[', ']') + "}}}"));
    EXPECT_EQ(deepEnough.status, 200);
    EXPECT_EQ(deepEnough.json()["result"]["isError"], false);
    // Counted from the zero above, so exactly this one call reached the tool.
    EXPECT_EQ(tools->calls, 1);
    server.setModel(nullptr);
}

// A tool that waits, telling its progress twice before it answers.
class WaitingTools final : public MCPToolTable {
public:
    // Lists nothing, yet calls still arrive: the tests use names that appear in no list, and
    // call() ignores the name.
    Json definitions() const override { return Json::array(); }
    // Returns at once and does its work from timers, so the server has to keep the request open
    // until done is called. The timers need a running event loop.
    void call(const std::string&, const Json&, EditorModel*, const MCPClient*, MCPDraft*,
              std::function<void(MCPToolOutcome)> done) override {
        // Fetched while the call is starting and copied into the timers, which run after this
        // function has returned.
        const MCPTools::Progress progress = MCPTools::startingProgress();
        // Remembers whether the server offered a way to report, which it does not when the client
        // cannot take events or did not ask for them. Every call overwrites it.
        reported = static_cast<bool>(progress);
        QTimer::singleShot(50, [progress] {
            if (progress) progress(0.05, "still waiting");
        });
        QTimer::singleShot(100, [progress] {
            if (progress) progress(0.1, "still waiting");
        });
        // Later than both reports, so the answer comes last.
        QTimer::singleShot(150, [done] {
            MCPToolOutcome outcome;
            // The nested braces make an array holding one object with the members type and text.
            outcome.content = Json::array({{{"type", "text"}, {"text", "done"}}});
            done(outcome);
        });
    }
    bool reported = false;
};

// The events of a stream's body, each "data:" line read as JSON.
std::vector<Json> events(const QByteArray& body) {
    std::vector<Json> out;
    // The prefix is six characters long, so mid(6) leaves just the JSON. Blank lines between
    // events and lines of other kinds are passed over.
    for (const QByteArray& block : body.split('\n'))
        if (block.startsWith("data: ")) out.push_back(Json::parse(block.mid(6).toStdString()));
    return out;
}

TEST_F(ServerTest, ProgressComesAsEventsBeforeTheAnswerWhenAskedFor) {
    auto tools = std::make_shared<WaitingTools>();
    MCPTools::install(tools);
    EditorModel model(QStringLiteral("mcp-server-progress"), true);
    server.setModel(&model);
    // The token under _meta asks for progress; the Accept header below says that events can be
    // taken. Both are needed for a stream.
    const std::string call =
        R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"add_track","_meta":{"progressToken":"t1"}}})";
    const RawReply streamed = sendRaw(port, post(call, "Accept: application/json, text/event-stream\r\n"));
    EXPECT_EQ(streamed.status, 200);
    EXPECT_EQ(streamed.headers.at("content-type"), "text/event-stream");
    const auto said = events(streamed.body);
    // Two reports and the answer. The test must stop on any other count, as the entries are read
    // by index below.
    ASSERT_EQ(said.size(), 3u) << streamed.body.toStdString();
    for (int i : {0, 1}) {
        EXPECT_EQ(said[i]["method"], "notifications/progress");
        EXPECT_EQ(said[i]["params"]["progressToken"], "t1");
        EXPECT_EQ(said[i]["params"]["message"], "still waiting");
    }
    // The tool reports 0.05 and then 0.1, so this also shows that the two events kept their order.
    EXPECT_LT(said[0]["params"]["progress"].get<double>(), said[1]["params"]["progress"].get<double>());
    // The final event is the ordinary reply, recognised by the id of the call.
    EXPECT_EQ(said[2]["id"], 9);
    EXPECT_EQ(said[2]["result"]["content"][0]["text"], "done");

    // A client that takes no streams, or asked for no progress, gets the
    // answer alone, as JSON.
    for (const auto& [body, accept] :
         std::vector<std::pair<std::string, std::string>>{{call, "Accept: application/json\r\n"},
                                                          {R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"x"}})",
                                                           "Accept: application/json, text/event-stream\r\n"}}) {
        // The first pair asks for progress but takes only JSON; the second takes events but sends
        // no token. Both must fall back to a single JSON reply.
        const RawReply plain = sendRaw(port, post(body, accept));
        EXPECT_EQ(plain.headers.at("content-type"), "application/json");
        // The tool was given no progress function at all, rather than one whose reports are
        // dropped.
        EXPECT_FALSE(tools->reported);
        EXPECT_EQ(plain.json()["result"]["content"][0]["text"], "done");
    }
    server.setModel(nullptr);
}

TEST_F(ServerTest, SilentAndTricklingClientsAreClosedWithoutAnAnswer) {
    // The idle limit restarts with arriving bytes and the deadline does not, so the two clients
    // below each run into a different one.
    server.setLimits({.idleTimeoutMs = 300, .requestDeadlineMs = 800});
    const RawReply silent = sendRaw(port, std::vector<QByteArray>{QByteArray("POST /mcp HTTP/1.1\r\n")}, 0, 5000);
    EXPECT_FALSE(silent.answered);
    // One byte every 100 ms never lets the idle timer fire; the deadline does.
    const QByteArray whole = post(kPing);
    std::vector<QByteArray> bytes;
    // Builds an array of one byte: the first argument is the count, the second the character.
    for (char c : whole) bytes.emplace_back(1, c);
    QElapsedTimer timer;
    timer.start();
    const RawReply trickle = sendRaw(port, bytes, 100, 5000);
    EXPECT_FALSE(trickle.answered);
    // Sending alone takes 100 ms a byte, and the bound is twice that. The 800 ms deadline passes
    // after about eight bytes, long before the request is complete.
    EXPECT_LT(timer.elapsed(), 2 * 100 * static_cast<qint64>(bytes.size()));
    // Closing a connection must also give back the bytes it had gathered.
    EXPECT_TRUE(spinUntil([&] { return server.bufferedBytes() == 0; }));
}

// An answer of many megabytes to a client that is slow to read it, as an
// agent on a busy machine is: the answer arrives whole however long the
// reading takes, once the client keeps taking bytes.
TEST_F(ServerTest, ALargeAnswerReachesAClientThatIsSlowToReadIt) {
    auto tools = std::make_shared<FakeTools>();
    MCPTools::install(tools);
    EditorModel model(QStringLiteral("mcp-server-test"), true);
    server.setModel(&model);
    // The echo tool sends its arguments back, so a request of this size brings an answer at least
    // as large.
    const std::string text(8'000'000, 'q');
    const QByteArray request = post(R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"echo","arguments":{"x":")" +
                                    text + R"("}}})");
    // The client blocks while it waits, so it gets a thread of its own; the server needs this
    // thread's event loop, which spinUntil below keeps turning.
    auto future = std::async(std::launch::async, [&] {
        QByteArray received;
        QTcpSocket socket;
        // A small window, so the system cannot take the answer off the server's hands.
        socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 65536);
        socket.connectToHost(QHostAddress::LocalHost, port);
        // The empty result is caught further down, where no end of a head is found in it.
        if (!socket.waitForConnected(5000)) return received;
        socket.write(request);
        // The waiting itself pushes the data out, which is why the loop has no body.
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
        }
        // Wait for the first bytes of the answer, then read nothing for a while.
        if (socket.waitForReadyRead(60000)) received += socket.read(4096);
        // One and a half times the linger time, so a server that closed a fixed kLingerMs after
        // writing would cut the answer off here.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * MCPServer::kLingerMs / 2));
        // Reads until the server closes the connection. Twenty seconds without a byte while still
        // connected ends the loop too, and the length check then reports the shortfall.
        while (socket.state() == QAbstractSocket::ConnectedState) {
            if (socket.waitForReadyRead(20000)) received += socket.readAll();
            else if (socket.state() == QAbstractSocket::ConnectedState) break;
        }
        // Picks up bytes that arrived together with the close, after which the loop no longer
        // runs.
        received += socket.readAll();
        return received;
    });
    // Asks with a wait of zero so that the check never blocks the event loop the server depends
    // on.
    ASSERT_TRUE(spinUntil([&] { return future.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
                          120'000));
    const QByteArray bytes = future.get();
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    ASSERT_GT(end, 0);
    // Header names may come in any case, so the search below runs on a lower-case copy.
    const QByteArray head = bytes.left(end).toLower();
    const qsizetype at = head.indexOf("content-length: ");
    ASSERT_GE(at, 0);
    // The searched text is 16 characters long; what follows is cut at the next carriage return,
    // leaving only the digits.
    const qsizetype announced = head.mid(at + 16).split('\r').value(0).toLongLong();
    EXPECT_GT(announced, static_cast<qsizetype>(text.size()));
    // The four bytes are the blank line between head and body, which belong to neither.
    EXPECT_EQ(bytes.size() - end - 4, announced) << "the answer was cut short";
    server.setModel(nullptr);
}

// Past its limit of open connections the server takes no more: they wait in
// the system's queue (a request among them is not answered) and are taken,
// and answered, once the ones before have closed.
TEST_F(ServerTest, ConnectionsPastTheLimitWaitUntilOthersClose) {
    // Small enough that ten silent clients fill it and leave six waiting.
    server.setLimits({.maxConnections = 4});
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 10; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    // All ten count as connected although the server takes only four, because the system completes
    // the connection for those still in its queue.
    ASSERT_TRUE(spinUntil([&] {
        return std::all_of(silent.begin(), silent.end(),
                           [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
    }));
    ASSERT_TRUE(spinUntil([&] { return server.openConnections() == 4; }));
    // This request joins the queue behind the silent clients, so 1.5 seconds pass without an
    // answer.
    const RawReply queued = sendRaw(port, std::vector<QByteArray>{post(kPing)}, 0, 1500);
    EXPECT_FALSE(queued.answered);
    EXPECT_EQ(server.openConnections(), 4);
    // Drops the connections at once, which frees the places; those still queued turn out closed
    // when the server gets to them.
    for (auto& s : silent) s->abort();
    const RawReply later = sendRaw(port, post(kPing));
    EXPECT_EQ(later.status, 200);
    EXPECT_TRUE(spinUntil([&] { return server.openConnections() == 0; }));
}

// The same in a process allowed 100 descriptors, held by 150 silent clients:
// it stops at its share of them instead of accepting until none is left, when
// every further try fails at once and keeps a processor busy until the
// clients go; then it serves again.
TEST(ServerProcess, SilentClientsPastTheDescriptorLimitAreLeftWaiting) {
    QProcess server;
    // The shell lowers its own limit and then replaces itself with the server, which inherits the
    // limit and keeps the process id used below. The path given after the script is what the
    // script sees as $0.
    server.start("/bin/sh", {"-c", "ulimit -n 100 && exec \"$0\"", QStringLiteral(QF_TEST_SERVER)});
    ASSERT_TRUE(server.waitForStarted(60000));
    ASSERT_TRUE(spinUntil([&] { return server.canReadLine(); }));
    // The server prints its port as its first line. Text that is no number gives 0, which the next
    // line catches.
    const quint16 port = server.readLine().trimmed().toUShort();
    ASSERT_NE(port, 0);
    // Counts the entries of the process's fd folder under /proc, one for each open descriptor, so
    // this test needs Linux.
    const auto descriptors = [pid = server.processId()] {
        int n = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
            ++n;
        return n;
    };
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 150; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    QByteArray log;
    ASSERT_TRUE(spinUntil([&] {
        // Each read empties the buffer, so the pieces are joined; the message may arrive in parts,
        // and the joined text is shown if it never comes.
        log += server.readAllStandardError();
        return log.contains("accepting again once one closes");
    })) << log.toStdString();
    EXPECT_LT(descriptors(), 100);
    for (auto& s : silent) s->abort();
    const RawReply ping = sendRaw(port, post(kPing));
    EXPECT_EQ(ping.status, 200);
    // The server ends when its standard input closes, so this asks it to stop without a signal.
    server.closeWriteChannel();
    EXPECT_TRUE(server.waitForFinished(10000));
}

TEST_F(ServerTest, OversizedRequestsAreRefusedAndBuffersStayBounded) {
    // A head announcing more than the buffer may hold is refused before its body.
    const RawReply announced = sendRaw(port, QByteArray("POST /mcp HTTP/1.1\r\nHost: localhost\r\nContent-Length: 40000000\r\n\r\n{"));
    // Refused on the announced 40,000,000 alone: just one byte of the body was sent.
    EXPECT_EQ(announced.status, 413);
    EXPECT_EQ(announced.json()["error"]["code"], -32600);

    server.setLimits({.bufferLimit = 4000, .totalBufferLimit = 6000});
    // These 5,000 bytes never complete a head, so the limit of 4,000 has to apply to unfinished
    // heads as well.
    const RawReply endless = sendRaw(port, QByteArray(5000, 'x'));
    EXPECT_EQ(endless.status, 413);

    // Two unfinished requests together pass the total: the second is refused.
    std::promise<void> release;
    // Keeps a half-sent request open until it is released. Its 3,500 bytes are under the limit for
    // one connection, so it is held and not refused.
    auto holder = std::async(std::launch::async, [&, f = release.get_future()]() mutable {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(5000);
        socket.write(QByteArray(3500, 'y'));
        socket.waitForBytesWritten(5000);
        f.wait();
    });
    // The second request may only start once the first is counted, or the total would not be
    // passed.
    ASSERT_TRUE(spinUntil([&] { return server.bufferedBytes() >= 3500; }));
    const RawReply second = sendRaw(port, QByteArray(3000, 'z'));
    // 3,500 and 3,000 bytes are each under 4,000, but together they make 6,500, over the total of
    // 6,000. Passing the total gives 503, where passing the single limit gives 413.
    EXPECT_EQ(second.status, 503);
    // Has to come before get(), which waits for a thread that is itself waiting for this.
    release.set_value();
    holder.get();
    EXPECT_TRUE(spinUntil([&] { return server.bufferedBytes() == 0; }));
}

TEST_F(ServerTest, TakenPortFallsBackToAFreeOne) {
    // Holds a port for the whole test, so the second server cannot have the one it asks for.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    MCPServer second;
    second.listen(squatter.serverPort());
    EXPECT_TRUE(second.running());
    ASSERT_TRUE(second.listeningPort().has_value());
    EXPECT_NE(*second.listeningPort(), squatter.serverPort());
    // The server runs all the same, and the changed port is reported as a message instead of a
    // failure.
    EXPECT_EQ(second.problem().value_or(QString()),
              "Another copy of Quillframe is answering AI apps; this one only runs its own Magic.");
    EXPECT_EQ(sendRaw(*second.listeningPort(), post(kPing)).status, 200);
    second.stop();
    EXPECT_FALSE(second.running());
    EXPECT_FALSE(second.listeningPort().has_value());
}

// Known products are recognised inside longer names and in any case. Other names get spaces for
// underscores and hyphens and a capital first letter, also beyond ASCII; an empty name stays
// empty.
TEST(ServerNames, DisplayNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"claude-ai", "Claude"}, {"Claude Code", "Claude"}, {"codex-mcp-client", "Codex"},
        {"OpenAI agents", "ChatGPT"}, {"chatgpt", "ChatGPT"}, {"my_agent-x", "My agent x"},
        {"Agent", "Agent"}, {"", ""}, {"élan", "Élan"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(MCPServer::displayName(in), out) << in;
}

}  // namespace
}  // namespace qf::test
