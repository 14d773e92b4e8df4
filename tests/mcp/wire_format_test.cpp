// The request reader (with a fuzz pass) and the one JSON text writer.

#include <random>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "mcp/http_request.h"
#include "mcp/json_text.h"

namespace qf::test {
namespace {

using Json = nlohmann::json;

TEST(HTTPRequestParse, WholeRequestsOnly) {
    const QByteArray full("POST /mcp?draft=a%20b HTTP/1.1\r\nHost: localhost\r\nX-Dup: 1\r\nx-dup:  2 \t\r\n"
                          "no colon line\r\nContent-Length: +4\r\n\r\nbodyEXTRA");
    const auto r = HTTPRequest::parse(full);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->method, "POST");
    EXPECT_EQ(r->path, "/mcp?draft=a%20b");
    EXPECT_EQ(r->header("x-dup"), "2");
    EXPECT_EQ(r->body, QByteArray("body"));
    EXPECT_EQ(r->headers.size(), 3u);

    const std::vector<std::pair<const char*, QByteArray>> incomplete = {
        {"no blank line", "POST /mcp HTTP/1.1\r\nHost: x\r\n"},
        {"body short", "POST /mcp HTTP/1.1\r\nContent-Length: 10\r\n\r\n12345"},
        {"one word", "POST\r\n\r\n"},
        {"not utf-8", "POST /\xff\xfe HTTP/1.1\r\n\r\n"},
    };
    for (const auto& [what, bytes] : incomplete) EXPECT_FALSE(HTTPRequest::parse(bytes).has_value()) << what;

    // Lengths that are no decimal number, or negative, count as no body.
    for (const char* length : {"abc", "-5", "99999999999999999999999", "", "1e3"}) {
        const auto q = HTTPRequest::parse(QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: ") + length + "\r\n\r\nxyz");
        ASSERT_TRUE(q.has_value()) << length;
        EXPECT_TRUE(q->body.isEmpty()) << length;
    }
    EXPECT_EQ(HTTPRequest::announcedBodyLength("POST / HTTP/1.1\r\nContent-Length: 123\r\n\r\n"), 123);
    EXPECT_FALSE(HTTPRequest::announcedBodyLength("POST / HTTP/1.1\r\nContent-Length: 123\r\n").has_value());
}

// Random and mutated inputs: the reader never crashes, never reads past its
// input, and a request fed in two parts parses the same once whole.
TEST(HTTPRequestParse, Fuzz) {
    std::mt19937 rng(20261213);
    const QByteArray seed = "POST /mcp HTTP/1.1\r\nHost: localhost\r\nContent-Length: 13\r\n\r\n{\"id\":1,\"a\":2}";
    const QByteArray alphabet("\r\n: PGOST/mcp0123456789-+\xff\x80\t{}\"", 34);
    for (int round = 0; round < 20000; ++round) {
        QByteArray input = seed;
        const int edits = static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            const auto at = static_cast<qsizetype>(rng() % (input.size() + 1));
            switch (rng() % 3) {
            case 0: input.insert(at, alphabet[static_cast<qsizetype>(rng() % alphabet.size())]); break;
            case 1: if (at < input.size()) input.remove(at, 1); break;
            default: if (at < input.size()) input[at] = alphabet[static_cast<qsizetype>(rng() % alphabet.size())];
            }
        }
        const auto whole = HTTPRequest::parse(input);
        if (whole) {
            EXPECT_LE(whole->body.size(), input.size());
            const auto cut = static_cast<qsizetype>(rng() % (input.size() + 1));
            // A prefix either does not parse yet or parses to the same request.
            const auto prefix = HTTPRequest::parse(input.left(cut));
            if (prefix) {
                EXPECT_EQ(prefix->method, whole->method);
                EXPECT_EQ(prefix->body, whole->body);
            }
        }
    }
}

TEST(JsonText, OneFormForEveryReply) {
    const Json value = {{"z", 1}, {"a", {{"path", "a/b"}, {"whole", 3.0}, {"half", 1.5}, {"neg", -2.0}}},
                        {"m", Json::array({true, nullptr, "\u00e9\n\"\\\x01"})}};
    EXPECT_EQ(*jsonText(value),
              R"({"a":{"half":1.5,"neg":-2,"path":"a\/b","whole":3},"m":[true,null,"é\n\"\\\u0001"],"z":1})");
    EXPECT_EQ(*jsonText(Json{{"u", "a/b"}}, {.pretty = false, .escapeSlashes = false}), R"({"u":"a/b"})");
    EXPECT_EQ(*jsonText(Json{{"b", Json::array({1, 2})}, {"a", Json::object()}}, {.pretty = true}),
              "{\n  \"a\" : {},\n  \"b\" : [\n    1,\n    2\n  ]\n}");
    EXPECT_EQ(*jsonText(Json(0.1)), "0.1");
    EXPECT_EQ(*jsonText(Json(1e300)), Json(1e300).dump());
    EXPECT_FALSE(jsonText(Json(std::nan(""))).has_value());
    // Every text reads back as the value it was written from.
    EXPECT_EQ(Json::parse(*jsonText(value)), value);

    Json deep = Json::array();
    for (int i = 0; i < 2000; ++i) deep = Json::array({deep});
    EXPECT_FALSE(jsonText(deep).has_value());
}

// JSON lets a string carry half of a surrogate pair as an escape, as
// JavaScript writes a string cut inside an emoji: each lone half reads as
// U+FFFD, and everything else as it is.
TEST(JsonFromText, LoneSurrogateEscapesReadAsTheReplacementCharacter) {
    const struct {
        const char* text;
        const char* value;  // the string read, as UTF-8
    } cases[] = {
        {R"(["cut \ud83d"])", "cut \xEF\xBF\xBD"},
        {R"(["\uDE00 low first"])", "\xEF\xBF\xBD low first"},
        {R"(["\ude00\ud83d reversed"])", "\xEF\xBF\xBD\xEF\xBF\xBD reversed"},
        {R"(["\ud83d\ud83d\ude00 high, then a pair"])", "\xEF\xBF\xBD\xF0\x9F\x98\x80 high, then a pair"},
        {R"(["\ud83d\ude00 a whole pair"])", "\xF0\x9F\x98\x80 a whole pair"},
        {R"(["\\ud800 an escaped backslash"])", "\\ud800 an escaped backslash"},
        {R"(["\\\ud800 a backslash, then half"])", "\\\xEF\xBF\xBD a backslash, then half"},
        {R"(["\u00e9 \ud7ff \ue000 not halves"])", "\xC3\xA9 \xED\x9F\xBF \xEE\x80\x80 not halves"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Json value = jsonFromText(c.text);
        ASSERT_TRUE(value.is_array());
        EXPECT_EQ(value[0].get<std::string>(), c.value);
    }
    // In keys too; and the message stays a request with its id.
    const Json request = jsonFromText(R"({"id":4,"params":{"arguments":{"text\udc00":"\ud800"}}})");
    ASSERT_TRUE(request.is_object());
    EXPECT_EQ(request["id"], 4);
    EXPECT_EQ(request["params"]["arguments"]["text\xEF\xBF\xBD"], "\xEF\xBF\xBD");
    for (const char* broken : {R"(["\ud800)", R"(["\ud8"])", R"(["\uzzzz"])", R"(\ud800)"})
        EXPECT_TRUE(jsonFromText(broken).is_discarded()) << broken;
}

}  // namespace
}  // namespace qf::test
