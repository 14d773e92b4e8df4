// The film-strip cache: picture counts, times and lookups, the strip file's
// property-list format, builds on real media, pictures that cannot be made,
// damaged files rebuilt, and the queue rules.

#include <cmath>
#include <cstring>
#include <limits>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

#include "media/media_store.h"
#include "platform/core/worker_pool.h"
#include "playback/film_strip_cache.h"
#include "source/reverse_audio.h"
#include "scrub_cache_fixture.h"

namespace qf::test {
namespace {

// A path that cannot be probed fails the expectation and yields a default MediaRuntime, so the
// calling test goes on to its own checks instead of reading an empty result.
MediaRuntime runtimeOf(const QString& path) {
    auto probed = MediaStore::probe(path.toStdString());
    EXPECT_TRUE(probed) << path.toStdString();
    return probed ? probed->runtime : MediaRuntime{};
}

// A real grabber that gives no picture for the requests it is told to fail.
class FailingGrabber : public FrameGrabber {
public:
    FailingGrabber(std::shared_ptr<FrameGrabber> inner, std::set<int> failing)
        : inner_(std::move(inner)), failing_(std::move(failing)) {}
    // A request told to fail is answered inside the call, with a null picture, and never reaches
    // the inner grabber. The others are passed on with the handler moved along, so each request is
    // answered by one side alone.
    void generateCGImageAsynchronously(double at, Handler handler) override {
        times.push_back(at);
        // The counter goes up for failed requests too, so the numbers in failing_ are positions in
        // the order of asking, from 0: {5} fails the sixth request and no later one.
        if (failing_.contains(requests_++)) {
            handler(nullptr, at, "no picture");
            return;
        }
        inner_->generateCGImageAsynchronously(at, std::move(handler));
    }
    void cancelAllCGImageGeneration() override { inner_->cancelAllCGImageGeneration(); }
    // The time of each request in the order asked, failed ones included; an empty list proves that
    // the grabber was never used.
    std::vector<double> times;

private:
    std::shared_ptr<FrameGrabber> inner_;
    std::set<int> failing_;
    int requests_ = 0;
};

class FilmStrips : public ScrubCacheFixture {
protected:
    // Queues a build behind any others (not soon) and waits up to 60 s for its end. onBuilt also
    // reports builds that gave no strip, so its flag is ignored here and the answer is whether the
    // cache now holds a strip for the id.
    bool buildNow(FilmStripCache& cache, const Uuid& id, const MediaRuntime& runtime, double duration) {
        bool ended = false;
        cache.onBuilt = [&](const Uuid& built, bool) { ended = ended || built == id; };
        cache.make(id, runtime, duration, false);
        EXPECT_TRUE(waitUntil([&] { return ended; }, 60));
        // The handler refers to locals of this call, so it must be taken off before they go out of
        // scope; a later build would otherwise write through a dangling reference.
        cache.onBuilt = nullptr;
        return cache.strips().contains(id);
    }
};

TEST(FilmStripCounts, PicturesTimesAndLookups) {
    struct Count {
        double duration;
        int pictures;
    };
    // Four pictures a second, truncated, then held between 24 and 120: 6.3 s gives 25.2, so 25; 3
    // s gives 12, raised to 24; 60 s gives 240, cut to 120. A length that is not a number gets the
    // smallest count.
    for (const Count& c : std::vector<Count>{{3, 24},      // not 12
                                             {10.9, 43},   // 43.6 truncated
                                             {60, 120},    // not 240
                                             {0.03, 24},
                                             {30, 120},
                                             {6.3, 25},
                                             {std::numeric_limits<double>::quiet_NaN(), 24}})
        EXPECT_EQ(FilmStripCache::pictureCount(c.duration), c.pictures) << c.duration;

    // Picture i of n lies at i / (n - 1) of the length, but no later than 0.05 s before the end
    // and never below 0. The last of 24 over 3 s would fall at 3.0 and is moved to 2.95; a 0.03 s
    // clip is shorter than that margin, so its pictures all lie at 0.
    EXPECT_DOUBLE_EQ(FilmStripCache::pictureTime(0, 24, 3), 0);
    EXPECT_DOUBLE_EQ(FilmStripCache::pictureTime(1, 24, 3), 3.0 / 23);
    EXPECT_DOUBLE_EQ(FilmStripCache::pictureTime(23, 24, 3), 2.95);
    for (int i : {0, 5, 23}) EXPECT_EQ(FilmStripCache::pictureTime(i, 24, 0.03), 0) << i;

    struct Lookup {
        double fraction;
        int index;
    };
    // The fraction is scaled to the last index and rounded to the nearest picture, then clamped:
    // 0.5 × 23 = 11.5 gives 12, 0.02 × 23 = 0.46 gives 0, 0.03 × 23 = 0.69 gives 1, and -0.2 and
    // 1.5 land on the two ends.
    for (const Lookup& l : std::vector<Lookup>{{0, 0}, {1, 23}, {0.5, 12}, {-0.2, 0}, {1.5, 23}, {0.02, 0}, {0.03, 1}})
        EXPECT_EQ(FilmStripCache::indexAt(l.fraction, 24), l.index) << l.fraction;
}

TEST(FilmStripFormat, PropertyListsRoundTripAndDamagedOnesAreRefused) {
    std::vector<QByteArray> frames;
    // Lengths are mixed on purpose: 0 for each seventh picture, 6 bytes for i = 2, 70,003 for i =
    // 1. Short lengths fit in an object's marker while long ones need a separate integer, and the
    // large pictures push later offsets past two bytes.
    for (int i = 0; i < FilmStripCache::kMost; ++i)
        frames.push_back(QByteArray(i % 7 == 0 ? 0 : i * 3 + (i % 2) * 70000, char('a' + i % 26)));
    const QByteArray file = FilmStripCache::encodeStrip(frames);
    EXPECT_TRUE(file.startsWith("bplist00"));
    EXPECT_EQ(FilmStripCache::decodeStrip(file), frames);
    // No build makes more pictures than that.
    frames.push_back(QByteArray("one more"));
    // The limit is kept by the decoder; the encoder writes the longer list without complaint.
    EXPECT_FALSE(FilmStripCache::decodeStrip(FilmStripCache::encodeStrip(frames)));
    // An empty list is well formed and decodes to no pictures, which differs from being refused.
    // It is the build that does not accept such a file as a strip.
    EXPECT_EQ(FilmStripCache::decodeStrip(FilmStripCache::encodeStrip({})), std::vector<QByteArray>{});

    // Small strips: one-byte references and offsets, lengths in the marker.
    const QByteArray small = FilmStripCache::encodeStrip({QByteArray("abc")});
    // The 48 bytes by position: header 0 to 7, array marker 8, its reference 9, data marker 10,
    // "abc" 11 to 13, offset table 14 and 15, trailer from 16. The damaged cases below rely on
    // these positions.
    EXPECT_EQ(small.toHex(), QByteArray("62706c6973743030"  // bplist00
                                        "a101"              // array of 1: object 1
                                        "43616263"          // data of 3: "abc"
                                        "080a"              // offsets of objects 0 and 1
                                        "000000000000"      // unused
                                        "0101"              // offset and reference widths
                                        "0000000000000002"  // objects
                                        "0000000000000000"  // top
                                        "000000000000000e"));  // offset table

    // Changes one byte in a copy, so each case differs from a readable file in a single place.
    const auto damaged = [&](qsizetype at, char byte) {
        QByteArray b = small;
        b[at] = byte;
        return b;
    };
    // Positions counted from the end hit the 32-byte trailer: size - 9 is the low byte of the top
    // object's number, size - 26 and size - 25 are the two widths, size - 24 is the high byte of
    // the object count. The marker 0xAF says that a count follows as an integer, and the byte
    // after it is not one.
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"empty", QByteArray()},
        {"cut short", small.left(small.size() - 1)},
        {"not a property list", QByteArray(64, 'x')},
        {"root is data", damaged(small.size() - 9, 1)},
        {"element is an array", damaged(10, char(0xA0))},
        {"element is an integer", damaged(10, 0x10)},
        {"reference beyond the objects", damaged(9, 7)},
        {"data longer than the file", damaged(10, 0x4E)},
        {"offset into the table", damaged(14, 0x0F)},
        {"offset width of three", damaged(small.size() - 26, 3)},
        {"reference width of zero", damaged(small.size() - 25, 0)},
        {"table beyond the file", damaged(small.size() - 1, 0x7F)},
        {"huge object count", damaged(small.size() - 24, 0x7F)},
        {"array claims many", damaged(8, char(0xAF))},
    };
    for (const auto& [name, bytes] : cases) EXPECT_FALSE(FilmStripCache::decodeStrip(bytes)) << name;

    // A data object named over and over is shared, not copied per name.
    QByteArray repeated = FilmStripCache::encodeStrip({QByteArray(1000, 'z'), QByteArray(1000, 'y')});
    repeated[10] = 1;  // the array's second reference names object 1 again
    const auto twice = FilmStripCache::decodeStrip(repeated);
    ASSERT_TRUE(twice);
    ASSERT_EQ(twice->size(), 2u);
    // Compares addresses, not contents: both entries must use the same buffer, so memory does not
    // grow with the number of times one object is named.
    EXPECT_EQ((*twice)[1].constData(), (*twice)[0].constData());
}

TEST_F(FilmStrips, BuildsOnRealMediaAndReadsTheFileBack) {
    const QString movie = media.h264();  // 2 s, 30 fps, frame n grey 16 + 3n
    const MediaRuntime runtime = runtimeOf(movie);
    FilmStripCache cache;
    const Uuid id = Uuid::random();
    ASSERT_TRUE(buildNow(cache, id, runtime, 2.0));
    const auto& frames = cache.strips().at(id).frames;
    // Two seconds at four a second would be 8 pictures; the minimum of 24 applies.
    ASSERT_EQ(frames.size(), 24u);
    const QString file = FilmStripCache::fileFor(movie);
    EXPECT_EQ(QFileInfo(file).fileName(), ReverseAudio::cacheName(movie) + ".strip");
    EXPECT_EQ(FilmStripCache::decodeStrip(readAll(file)), frames);
    // Picture i shows the clip near i / 23 × 2 s (the last 0.05 s before the
    // end), within the grabber's 1/15 s.
    for (int i : {0, 1, 12, 23}) {
        const auto picture = cache.frame(id, i / 23.0);
        ASSERT_TRUE(picture) << i;
        EXPECT_LE(std::max(picture->width(), picture->height()), 480);
        // The tolerance is 1/15 s at 30 fps, which is 2 frames, plus a little for rounding.
        // Picture 12 is due at 12 / 23 × 2 = 1.043 s, so about frame 31.3; picture 23 is due at
        // 1.95 s, so 58.5.
        EXPECT_NEAR(frameShown(picture), 30 * FilmStripCache::pictureTime(i, 24, 2.0), 2.01) << i;
    }

    // A later cache reads the file without decoding: its build is answered
    // from disk even with a grabber that gives nothing.
    auto none = std::make_shared<FailingGrabber>(runtime.makeGenerator(480, 480, std::nullopt), std::set<int>{0, 1, 2});
    // Failing request 0 is enough to make a real build give no strip, so equal frames can only
    // have come from the file.
    EXPECT_EQ(FilmStripCache::build(movie, none, 2.0), frames);
    EXPECT_TRUE(none->times.empty());
}

TEST_F(FilmStrips, PicturesThatCannotBeMadeRepeatTheOneBefore) {
    const QString movie = media.h264();
    const MediaRuntime runtime = runtimeOf(movie);
    auto grabber = std::make_shared<FailingGrabber>(runtime.makeGenerator(480, 480, 1.0 / 15), std::set<int>{5});
    const auto frames = FilmStripCache::build(movie, grabber, 2.0);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 24u);
    // The gap is filled with the bytes of picture 4, which keeps the count at 24 and so keeps each
    // later picture at its own index.
    EXPECT_EQ((*frames)[5], (*frames)[4]);
    EXPECT_NE((*frames)[6], (*frames)[5]);
    // Asked on a 1/600 s grid, one picture at a time, in order.
    ASSERT_EQ(grabber->times.size(), 24u);
    // 2 / 23 s is 52.17 steps of 1/600 s, so the request goes out at 52 / 600. The last time, 1.95
    // s, is exactly 1170 steps and stays as it is.
    EXPECT_DOUBLE_EQ(grabber->times[1], std::round(2.0 / 23 * 600) / 600);
    EXPECT_DOUBLE_EQ(grabber->times[23], 1.95);
    EXPECT_EQ(FilmStripCache::decodeStrip(readAll(FilmStripCache::fileFor(movie))), *frames);

    // Without picture 0 there is no strip, and nothing is written.
    QFile::remove(FilmStripCache::fileFor(movie));
    // The strip written by the build above had to be removed first, or this build would be
    // answered from disk and never ask for picture 0.
    auto first = std::make_shared<FailingGrabber>(runtime.makeGenerator(480, 480, 1.0 / 15), std::set<int>{0});
    EXPECT_FALSE(FilmStripCache::build(movie, first, 2.0));
    EXPECT_FALSE(QFile::exists(FilmStripCache::fileFor(movie)));
}

TEST_F(FilmStrips, DamagedFilesAreRebuiltAndBadPicturesGiveNothing) {
    const QString movie = media.silentMovie();
    const MediaRuntime runtime = runtimeOf(movie);
    const QString file = FilmStripCache::fileFor(movie);
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"empty list", FilmStripCache::encodeStrip({})},
        {"garbage", QByteArray(5000, '\x5a')},
        {"cut short", FilmStripCache::encodeStrip({jpegOf(8, 8, Qt::red), jpegOf(8, 8, Qt::red)}).left(40)},
        {"empty file", QByteArray()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        overwrite(file, bytes);
        // A new cache for each case, so nothing held in memory from the case before can stand in
        // for the damaged file.
        FilmStripCache cache;
        const Uuid id = Uuid::random();
        ASSERT_TRUE(buildNow(cache, id, runtime, 1.0));
        EXPECT_EQ(cache.strips().at(id).frames.size(), 24u);
        // The rebuilt strip must also replace the damaged file; otherwise each later cache would
        // have to build again.
        EXPECT_EQ(FilmStripCache::decodeStrip(readAll(file))->size(), 24u);
    }
    // Pictures are not checked when the file is read: one that does not
    // decode, or is larger than any strip picture, gives nothing for its
    // place, and the strip is kept.
    overwrite(file, FilmStripCache::encodeStrip({jpegOf(48, 27, Qt::red), QByteArray("no picture"), jpegOf(900, 20, Qt::red)}));
    FilmStripCache cache;
    const Uuid id = Uuid::random();
    ASSERT_TRUE(buildNow(cache, id, runtime, 1.0));
    // Three pictures, not the 24 that a build of 1 s makes, show that the file was taken as it
    // stood: its count is not compared with the clip's length.
    ASSERT_EQ(cache.strips().at(id).frames.size(), 3u);
    // With three pictures the fractions 0, 0.5 and 1 pick indexes 0, 1 and 2. The last is 900
    // wide, over the 480 that strip pictures are held to.
    EXPECT_TRUE(cache.frame(id, 0));
    EXPECT_EQ(cache.frame(id, 0.5), nullptr);
    EXPECT_EQ(cache.frame(id, 1), nullptr);
    EXPECT_EQ(cache.decoded().size(), 1u);
}

TEST_F(FilmStrips, DecodedPicturesBelongToTheAssetAskedForLast) {
    const QString movie = media.silentMovie();
    const MediaRuntime runtime = runtimeOf(movie);
    FilmStripCache cache;
    const Uuid a = Uuid::random(), b = Uuid::random();
    ASSERT_TRUE(buildNow(cache, a, runtime, 1.0));
    ASSERT_TRUE(buildNow(cache, b, runtime, 1.0));
    const auto first = cache.frame(a, 0.5);
    ASSERT_TRUE(first);
    EXPECT_EQ(cache.frame(a, 0.5), first);  // decoded once
    cache.frame(a, 0);
    EXPECT_EQ(cache.decoded().size(), 2u);
    ASSERT_TRUE(cache.frame(b, 0.5));
    EXPECT_EQ(cache.decodedFor(), b);
    // Asking for b drops both of a's decoded pictures, so at most one asset's pictures are held
    // decoded, while the encoded strips of both stay.
    EXPECT_EQ(cache.decoded().size(), 1u);
    const auto again = cache.frame(a, 0.5);
    EXPECT_NE(again, first);  // decoded again
    // Forgetting clears the strip, its decoded pictures and the id they belonged to, but leaves
    // the file on disk, where a later build can read it.
    cache.forget(a);
    EXPECT_TRUE(cache.decoded().empty());
    EXPECT_FALSE(cache.decodedFor());
    EXPECT_EQ(cache.frame(a, 0.5), nullptr);
    EXPECT_TRUE(QFile::exists(FilmStripCache::fileFor(movie)));
}

TEST_F(FilmStrips, RequestsSoonFirstAndForgottenBuildsAreDropped) {
    const QString movie = media.silentMovie();
    const MediaRuntime runtime = runtimeOf(movie);
    const MediaRuntime sound = runtimeOf(media.soundOnly());
    FilmStripCache cache;
    std::vector<std::pair<Uuid, bool>> built;
    cache.onBuilt = [&](const Uuid& id, bool ready) { built.emplace_back(id, ready); };
    std::vector<Uuid> ids(6);
    for (Uuid& id : ids) id = Uuid::random();
    const auto queued = [&] {
        std::vector<std::pair<Uuid, double>> q;
        for (const auto& e : cache.queue()) q.emplace_back(e.id, e.request.duration);
        return q;
    };
    {
        // The gate holds the first build for the whole block, so the queue can be examined without
        // a build ending in between.
        HeldGate gate;
        // Requests without a picture track or with no length are dropped at once, even when wanted
        // soon, and report nothing through onBuilt.
        cache.make(ids[0], sound, 1.0, true);  // no video track
        cache.make(ids[0], runtime, 0, true);
        EXPECT_FALSE(cache.working());
        // The first request starts straight away and leaves the queue, so ids[0] is the one being
        // built and the other five wait in the order asked.
        for (const Uuid& id : ids) cache.make(id, runtime, 1.0, false);
        EXPECT_EQ(cache.working(), ids[0]);
        ASSERT_EQ(cache.queue().size(), 5u);
        cache.make(ids[3], runtime, 7.0, false);  // queued, not soon: unchanged
        EXPECT_EQ(queued()[2], std::make_pair(ids[3], 1.0));
        cache.make(ids[5], runtime, 2.0, true);  // fifth: to the front with the new length
        EXPECT_EQ(queued(), (std::vector<std::pair<Uuid, double>>{
                                {ids[5], 2.0}, {ids[1], 1.0}, {ids[2], 1.0}, {ids[3], 1.0}, {ids[4], 1.0}}));
        // Forgotten while building and asked for again, even soon: to the end.
        cache.forget(ids[0]);
        cache.make(ids[0], runtime, 1.0, true);
        // The running build of ids[0] belongs to the forgotten request and its result is not kept,
        // so the new request is noted separately until that build has ended.
        EXPECT_TRUE(cache.again().contains(ids[0]));
        cache.forget(ids[2]);
        cache.forget(ids[3]);
        cache.forget(ids[4]);
    }
    ASSERT_TRUE(waitUntil([&] { return built.size() == 4; }, 60));
    // ids[0] is reported twice: first as not ready, for the forgotten build, and last as ready,
    // for the new one. ids[2], ids[3] and ids[4] were forgotten while still queued and are never
    // reported.
    EXPECT_EQ(built, (std::vector<std::pair<Uuid, bool>>{{ids[0], false}, {ids[5], true}, {ids[1], true}, {ids[0], true}}));
    EXPECT_EQ(cache.strips().size(), 3u);
    EXPECT_TRUE(cache.stale().empty());
}

TEST_F(FilmStrips, ACacheThatGoesStopsItsBuild) {
    const QString movie = media.silentMovie();
    {
        HeldGate gate;
        // Declared after the gate, so it is destroyed first: the cache goes while its build is
        // still held, and the build can only move on afterwards.
        FilmStripCache cache;
        cache.make(Uuid::random(), runtimeOf(movie), 1.0, false);
    }
    // Waiting for the workers comes before the check, since a build that had not stopped could
    // otherwise write its file after the test looked.
    backgroundWork().waitForIdle();
    EXPECT_FALSE(QFile::exists(FilmStripCache::fileFor(movie)));
}

TEST_F(FilmStrips, AQuitStopsTheBuildsAndTheCacheStays) {
    const QString first = media.silentMovie(), second = media.h264();
    HeldGate gate;
    FilmStripCache cache;
    std::vector<Uuid> built;
    cache.onBuilt = [&](const Uuid& id, bool) { built.push_back(id); };
    cache.make(Uuid::random(), runtimeOf(first), 1.0, false);   // under way, held at the gate
    cache.make(Uuid::random(), runtimeOf(second), 2.0, false);  // queued behind it
    runAndQuitTheApplication();
    // Released only after the quit, so the held build finds the application already quitting when
    // it goes on.
    gate.release();
    backgroundWork().waitForIdle();
    EXPECT_FALSE(QFile::exists(FilmStripCache::fileFor(first)));
    EXPECT_FALSE(QFile::exists(FilmStripCache::fileFor(second)));
    // Both requests are still reported, the one under way and the one queued, so a caller waiting
    // on onBuilt is not left hanging; neither leaves a strip or a file.
    ASSERT_TRUE(waitUntil([&] { return built.size() == 2; }, 60));
    EXPECT_TRUE(cache.strips().empty());
}

}  // namespace
}  // namespace qf::test
