// The analysis caches' readers under damaged input: subject mattes, clip and
// music analyses, scene tags and media notes never crash and never take more
// heap than a small multiple of the file, whatever the file claims.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "analysis/cache_files.h"
#include "analysis/clip_analysis.h"
#include "analysis/media_notes.h"
#include "analysis/music_analysis.h"
#include "analysis/scene_tags.h"
#include "analysis/subject_mattes.h"
#include "support/cache_fuzzer.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

constexpr std::size_t kInputs = 100'000;
// Constant costs of a read, whatever the file: a few small containers, and
// for JSON the allowance of its parse and the parser's own buffers.
constexpr std::size_t kAllowance = 1024;
constexpr std::size_t kJsonAllowance = kJsonCostAllowance + 2048;
// A parsed JSON file may cost up to kJsonCostMultiple times its text, and
// the record read from it a few times more while both are held.
constexpr std::size_t kJsonMultiple = kJsonCostMultiple + 8;

const std::vector<QByteArray> kJsonTokens{"[", "]", "{", "}", "\"", ",", ":", "0", "-1.5e308", "null", "true",
                                         "\"a\":", "{\"k\":[", "\"\\u00e9\\ud83d\\ude00\"", "[[[[", "{\"\":{", "  "};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A record as the analysis services write it.
template <json::Record T>
QByteArray written(const TempDir& folder, const T& record) {
    const QString path = folder.path() + "/record.json";
    EXPECT_TRUE(analysis::writeRecord(path, record));
    return readAll(path);
}

template <json::Record T>
void fuzzRecord(const char* name, const std::vector<QByteArray>& seeds, std::uint64_t seed) {
    fuzzReader(
        name, seeds, kInputs, seed, kJsonMultiple, kJsonAllowance,
        [](const QByteArray& b) { return analysis::parseRecord<T>(b.toStdString()).has_value(); }, kJsonTokens);
}

TEST(AnalysisCacheFuzz, SubjectMattesTakeNoMoreThanTheirFile) {
    TempDir folder;
    SubjectMattes mattes(folder.path());
    const Uuid id = Uuid::random();
    auto track = mattes.begin(id, 16, 9);
    for (int i = 0; i < 12; ++i) {
        std::vector<std::uint8_t> matte(16 * 9, 0);
        for (int p = 0; p < i * 10; ++p) matte[static_cast<std::size_t>(p)] = 255;
        mattes.add(std::move(matte), i / 30.0, *track, id);
    }
    mattes.finish(*track, id, {0, 0.4});
    const QByteArray file = readAll(mattes.path(id));
    ASSERT_GT(file.size(), 36);
    // Per frame a time and a list of its bytes, the bytes copied once; the
    // file holds 12 bytes per frame at least.
    fuzzReader("mattes", {file}, kInputs, 0x3A77E5, 8, kAllowance,
               [](const QByteArray& b) { return SubjectMattes::decode(b.toStdString()) != nullptr; });
}

TEST(AnalysisCacheFuzz, JsonAnalysisCachesTakeNoMoreThanTheirFile) {
    TempDir folder;

    ClipAnalysis clip;
    clip.duration = 4;
    clip.created = json::Date{700000000.5};
    for (int i = 0; i < 8; ++i)
        clip.samples.push_back({i * 0.5, 0.4, 120.25, 0.1 * i, 0.7, i % 2, i % 3 ? std::optional<double>(0.5) : std::nullopt,
                                i % 2 ? std::optional<bool>(true) : std::nullopt});
    fuzzRecord<ClipAnalysis>("clip analysis", {written(folder, clip)}, 0xC11B);

    MusicAnalysis music;
    music.duration = 20;
    music.bpm = 120;
    music.barPhase = 1;
    for (int i = 0; i < 40; ++i) {
        music.beats.push_back(i * 0.5);
        music.energy.push_back(static_cast<float>(i % 5) / 4);
    }
    fuzzRecord<MusicAnalysis>("music analysis", {written(folder, music)}, 0x3051C);

    SceneTags tags;
    tags.add({{0.5, {"sky", "water_body"}}, {1.5, {"sky", "people"}}, {2.5, {"night"}}});
    const QByteArray tagsText = QByteArray::fromStdString(tags.toJsonText());
    fuzzRecord<SceneTags>("scene tags", {tagsText}, 0x5CE9E);
    fuzzReader(
        "scene tags text", {tagsText}, kInputs / 10, 0x5CE9F, kJsonMultiple, kJsonAllowance,
        [](const QByteArray& b) { return SceneTags::fromJsonText(b.toStdString()).has_value(); }, kJsonTokens);
}

TEST(AnalysisCacheFuzz, MediaNotesTakeNoMoreThanTheirFile) {
    const QString media = "/media/holiday/beach.mov";
    MediaNotes::save(QString::fromUtf8("Low tide at dawn, \u00e9t\u00e9 2023 \U0001F30A; the second take is the keeper."),
                     media, QString("Sam"));
    ASSERT_TRUE(MediaNotes::note(media));
    const QByteArray note = [&] {
        for (const QString& name : QDir(MediaNotes::folder()).entryList(QDir::Files)) return readAll(MediaNotes::folder() + "/" + name);
        return QByteArray();
    }();
    ASSERT_FALSE(note.isEmpty());
    fuzzRecord<MediaNotes::Note>("media notes", {note}, 0x0E7E5);
}

}  // namespace
}  // namespace qf::test
