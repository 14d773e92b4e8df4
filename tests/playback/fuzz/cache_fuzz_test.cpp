// The playback caches' readers under damaged input: the film strips, the
// scrub frames and the scrub folder's use record never crash and never take
// more heap than a small multiple of the file, whatever the file claims; a
// strip that claims more than it holds is refused at once and built again.

#include <QFile>
#include <gtest/gtest.h>

#include "media/media_store.h"
#include "platform/core/app_paths.h"
#include "playback/film_strip_cache.h"
#include "playback/scrub_cache_fixture.h"
#include "playback/scrub_frame_cache.h"
#include "support/allocation_meter.h"
#include "support/cache_fuzzer.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

constexpr std::size_t kInputs = 100'000;
// Constant costs of a read, whatever the file: a few small containers.
constexpr std::size_t kAllowance = 1024;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The 2 MB strip of the reported fault: one 2 MB data object that each of
// 3,000 references names through its own object number, every one of which
// the offset table points at the same place.
QByteArray sharedOffsetStrip() {
    constexpr int kReferences = 3000;
    const QByteArray picture(2 * 1024 * 1024 - 64 * 1024, 'j');
    QByteArray out("bplist00");
    const auto big = [&out](std::uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) out.append(char((value >> (8 * i)) & 0xFF));
    };
    const std::uint64_t objects = kReferences + 1;
    out.append(char(0xAF));  // an array whose length follows as a 2-byte integer
    out.append(char(0x11));
    big(kReferences, 2);
    for (std::uint64_t i = 1; i < objects; ++i) big(i, 2);
    const std::uint64_t pictureAt = static_cast<std::uint64_t>(out.size());
    out.append(char(0x4F));  // data whose length follows as a 4-byte integer
    out.append(char(0x12));
    big(static_cast<std::uint64_t>(picture.size()), 4);
    out.append(picture);
    const std::uint64_t table = static_cast<std::uint64_t>(out.size());
    big(8, 4);
    for (std::uint64_t i = 1; i < objects; ++i) big(pictureAt, 4);
    out.append(QByteArray(6, '\0'));
    out.append(char(4));
    out.append(char(2));
    big(objects, 8);
    big(0, 8);
    big(table, 8);
    return out;
}

TEST(PlaybackCacheFuzz, FilmStripsTakeNoMoreThanTheirFile) {
    std::vector<QByteArray> pictures;
    for (int i = 0; i < 24; ++i) pictures.push_back(jpegOf(16, 9, QColor::fromHsv(i * 15, 200, 200)));
    const std::vector<QByteArray> seeds{
        FilmStripCache::encodeStrip(pictures),
        FilmStripCache::encodeStrip({pictures[0], pictures[1], pictures[2]}),
    };
    // The pictures share the file's bytes or copy them once; the list of
    // them is at most 120 long.
    fuzzReader("strip", seeds, kInputs, 0x5715, 2, kAllowance,
               [](const QByteArray& b) { return FilmStripCache::decodeStrip(b).has_value(); });
}

TEST(PlaybackCacheFuzz, ScrubFramesTakeNoMoreThanTheirFile) {
    TempDir data;
    setAppDataDirForTesting(data.path());
    const QString movie = MediaFixtures::shared().h264();
    ASSERT_TRUE(ScrubFrameCache::build(movie, 2.0));
    const QByteArray file = readAll(ScrubFrameCache::fileFor(movie));
    ASSERT_GT(file.size(), 0);
    // Small seeds keep the loop quick: the reader looks at the header and
    // the frame ends, never into the pictures, so the real file's header
    // over a few picture bytes is as telling.
    const std::uint64_t n = *reinterpret_cast<const std::uint64_t*>(file.constData());
    QByteArray small = file.left(static_cast<qsizetype>(8 + 8 * n));
    for (std::uint64_t k = 0; k < n; ++k) {
        const std::uint64_t end = k + 1;
        std::memcpy(small.data() + 8 + 8 * k, &end, 8);
    }
    small.append(QByteArray(static_cast<qsizetype>(n), 'p'));
    ASSERT_TRUE(ScrubFrameCache::frameRanges(reinterpret_cast<const std::uint8_t*>(small.constData()),
                                             static_cast<std::size_t>(small.size())));
    // 16 bytes of ranges per frame; each frame costs the file 8 bytes of
    // header and a byte at least.
    fuzzReader("scrub709", {file, small}, kInputs, 0x5C0B, 2, kAllowance, [](const QByteArray& b) {
        return ScrubFrameCache::frameRanges(reinterpret_cast<const std::uint8_t*>(b.constData()),
                                            static_cast<std::size_t>(b.size()))
            .has_value();
    });

    // The folder's record of uses, as markUsed writes it.
    for (int i = 0; i < 12; ++i) ScrubFrameCache::markUsed(data.path() + QString("/clip %1.scrub709").arg(i), 1000 + i);
    const QByteArray uses = readAll(ScrubFrameCache::useRecordFile());
    ASSERT_EQ(ScrubFrameCache::decodeUses(uses).size(), 13u);  // and the movie's
    // A name is kept as UTF-16 in a map node: the densest record (names of
    // a few bytes) costs several times its size.
    fuzzReader("scrub709.uses", {uses}, kInputs, 0x05E5, 12, kAllowance,
               [](const QByteArray& b) { return !ScrubFrameCache::decodeUses(b).empty(); });
    setAppDataDirForTesting({});
}

TEST(PlaybackCacheFuzz, AStripWhoseReferencesShareOneOffsetIsRefusedAtOnceAndBuiltAgain) {
    const QByteArray damaged = sharedOffsetStrip();
    ASSERT_LE(damaged.size(), 2 * 1024 * 1024);
    {
        AllocationMeter meter;
        EXPECT_FALSE(FilmStripCache::decodeStrip(damaged));
        EXPECT_LT(meter.peak(), kAllowance) << "refused only after copying";
    }
    // The same file with 120 references (as many as a strip may have), and
    // the small file whose three pictures overlap to hold more than it does.
    QByteArray few = sharedOffsetStrip();
    few[10] = 0;
    few[11] = 120;
    {
        AllocationMeter meter;
        EXPECT_FALSE(FilmStripCache::decodeStrip(few));
        EXPECT_LT(meter.peak(), std::size_t(few.size()) + kAllowance);
    }
    const QByteArray overlapping = [] {
        QByteArray b = FilmStripCache::encodeStrip({QByteArray(700, 'a'), QByteArray(700, 'b'), QByteArray(700, 'c')});
        // Object 1 (its length at 14) runs on over objects 2 and 3, object 2
        // (its length at 718) over object 3: 4,200 bytes of pictures in a
        // file of 2,164.
        b[14] = char(2100 >> 8);
        b[15] = char(2100 & 0xFF);
        b[718] = char(1400 >> 8);
        b[719] = char(1400 & 0xFF);
        return b;
    }();
    ASSERT_EQ(overlapping.size(), 2164);
    EXPECT_EQ(FilmStripCache::decodeStrip(overlapping), std::nullopt);

    TempDir data;
    setAppDataDirForTesting(data.path());
    const QString movie = MediaFixtures::shared().silentMovie();
    const QString file = FilmStripCache::fileFor(movie);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(damaged);
    }
    auto probed = MediaStore::probe(movie.toStdString());
    ASSERT_TRUE(probed);
    const auto frames = FilmStripCache::build(movie, probed->runtime.makeGenerator(480, 480, 1.0 / 15), 1.0);
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->size(), 24u);
    const QByteArray rebuilt = readAll(file);
    EXPECT_NE(rebuilt, damaged);
    EXPECT_EQ(FilmStripCache::decodeStrip(rebuilt), frames);
    setAppDataDirForTesting({});
}

}  // namespace
}  // namespace qf::test
