// The transcript cache's reader under damaged input: a transcript file never
// crashes the reader and never makes it take more heap than a small multiple
// of the file, however it nests or repeats.

#include <gtest/gtest.h>

#include "platform/core/cache_reading.h"
#include "model/transcript.h"
#include "support/cache_fuzzer.h"

namespace qf::test {
namespace {

TEST(SpeechCacheFuzz, TranscriptsTakeNoMoreThanTheirFile) {
    Transcript t;
    t.language = "en-US";
    const char* words[] = {"so", "the", "tide", "comes", "in", "at", "dawn", "and", "we", "wait", "a", "\u00e9t\u00e9"};
    for (int i = 0; i < 36; ++i) t.words.push_back({i * 0.4, i * 0.4 + 0.3, words[i % 12]});
    // The densest transcript there is: one-letter words at whole seconds.
    Transcript dense;
    for (int i = 0; i < 40; ++i) dense.words.push_back({double(i), double(i), "a"});
    const std::vector<QByteArray> tokens{"[", "]", "{", "}", "\"", ",", ":", "0", "-1.5e308", "null", "true",
                                         "{\"start\":0,\"end\":1,\"text\":\"\"},", "[[[[", "{\"\":{", "\"\\ud83d\""};
    // The parsed text may cost kJsonCostMultiple times its size, the words
    // read from it a few times more while both are held.
    fuzzReader(
        "transcript", {QByteArray::fromStdString(t.encoded()), QByteArray::fromStdString(dense.encoded())}, 100'000,
        0x7EA5, kJsonCostMultiple + 8, kJsonCostAllowance + 2048,
        [](const QByteArray& b) {
            try {
                Transcript::decoded(b.toStdString());
                return true;
            } catch (const json::CodingError&) {
                return false;
            }
        },
        tokens);
}

}  // namespace
}  // namespace qf::test
