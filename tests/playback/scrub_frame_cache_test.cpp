// The scrub-frame cache: frame counts and lookups, the file layout, which
// decoded picture fills which frame, damaged files rebuilt, the queue rules
// around forgetting, and the folder's trim.

#include <cmath>
#include <cstring>
#include <limits>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "platform/core/worker_pool.h"
#include "playback/scrub_frame_cache.h"
#include "source/reverse_audio.h"
#include "scrub_cache_fixture.h"

namespace qf::test {
namespace {

std::uint64_t wordAt(const QByteArray& bytes, std::size_t offset) {
    std::uint64_t v = 0;
    std::memcpy(&v, bytes.constData() + offset, 8);
    return v;
}

void putWord(QByteArray& bytes, std::size_t offset, std::uint64_t v) { std::memcpy(bytes.data() + offset, &v, 8); }

// A container of the given frames, laid out as the writer lays it out.
QByteArray container(const std::vector<QByteArray>& frames) {
    QByteArray out(static_cast<qsizetype>(8 + 8 * frames.size()), '\0');
    putWord(out, 0, frames.size());
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        total += static_cast<std::uint64_t>(frames[k].size());
        putWord(out, 8 + 8 * k, total);
    }
    for (const QByteArray& f : frames) out.append(f);
    return out;
}

class ScrubFrames : public ScrubCacheFixture {
protected:
    // Builds `path` in a fresh cache under `id` and waits for the answer.
    bool buildNow(ScrubFrameCache& cache, const Uuid& id, const QString& path, double duration) {
        bool ended = false;
        cache.onBuilt = [&](const Uuid& built, bool) { ended = ended || built == id; };
        cache.make(id, path.toStdString(), duration);
        EXPECT_TRUE(waitUntil([&] { return ended; }, 60)) << "no build of " << path.toStdString();
        cache.onBuilt = nullptr;
        return cache.frames().contains(id);
    }
};

TEST(ScrubFrameCounts, FramesAndLookupsFollowTwelvePerSecond) {
    EXPECT_EQ(ScrubFrameCache::frameCount(1.0), 13u);  // not 12
    EXPECT_EQ(ScrubFrameCache::frameCount(0.5), 7u);
    EXPECT_EQ(ScrubFrameCache::frameCount(1.01), 14u);
    EXPECT_EQ(ScrubFrameCache::frameCount(10.0), 121u);
    struct Case {
        double seconds;
        std::size_t count;
        int index;
    };
    for (const Case& c : std::vector<Case>{{0.04, 13, 0},
                                           {0.375, 13, 5},  // 4.5 frames: halves go away from zero
                                           {5.0, 121, 60},
                                           {-0.5, 13, 0},
                                           {2.0, 13, 12},  // past the end: the last frame
                                           {std::numeric_limits<double>::quiet_NaN(), 13, 0},
                                           {1e300, 13, 12}})
        EXPECT_EQ(ScrubFrameCache::indexAt(c.seconds, c.count), c.index) << c.seconds;
}

TEST_F(ScrubFrames, FileLayoutAndPictures) {
    const QString movie = media.silentMovie();  // 1 s, 30 fps, 64×36, frame n grey 16 + 3n
    const auto store = ScrubFrameCache::build(movie, 1.0);
    ASSERT_TRUE(store);
    const QString file = ScrubFrameCache::fileFor(movie);
    EXPECT_EQ(QFileInfo(file).fileName(), ReverseAudio::cacheName(movie) + ".scrub709");
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(data.path()).absoluteFilePath("Scrub"));
    EXPECT_FALSE(QFile::exists(file + ".part"));

    // n, then n cumulative ends counted from the header, then the frames
    // back to back and nothing after the last.
    const QByteArray bytes = readAll(file);
    ASSERT_GT(bytes.size(), 8);
    const std::uint64_t n = wordAt(bytes, 0);
    ASSERT_EQ(n, 13u);
    const std::size_t header = 8 + 8 * n;
    std::uint64_t previous = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint64_t end = wordAt(bytes, 8 + 8 * k);
        ASSERT_GT(end, previous) << k;
        // Each frame is a whole JPEG file.
        const QByteArray frame = bytes.mid(static_cast<qsizetype>(header + previous), static_cast<qsizetype>(end - previous));
        EXPECT_TRUE(frame.startsWith("\xFF\xD8")) << k;
        EXPECT_TRUE(frame.endsWith("\xFF\xD9")) << k;
        previous = end;
    }
    EXPECT_EQ(header + previous, static_cast<std::uint64_t>(bytes.size()));
    ASSERT_EQ(store->count(), 13u);
    EXPECT_EQ(store->ranges.front().first, header);

    // Frame k (source time k/12) holds the first picture at most half a
    // frame before it: fixture frame ⌈2.5k − 1.25⌉, kept at its own size.
    ScrubFrameCache cache;
    const Uuid id = Uuid::random();
    ASSERT_TRUE(buildNow(cache, id, movie, 1.0));
    for (int k = 0; k < 13; ++k) {
        const auto picture = cache.image(id, k / 12.0);
        ASSERT_TRUE(picture) << k;
        EXPECT_EQ(picture->width(), 64);
        EXPECT_EQ(picture->height(), 36);
        EXPECT_EQ(frameShown(picture), std::max(0, static_cast<int>(std::ceil(2.5 * k - 1.25)))) << k;
    }
    // A repeated request is the picture decoded last, not a new decode.
    const auto again = cache.image(id, 12 / 12.0);
    EXPECT_EQ(again, cache.image(id, 1.01));
    EXPECT_EQ(cache.lastImage()->index, 12);
    EXPECT_EQ(cache.frameIndex(id, 0.375), 5);
    EXPECT_EQ(cache.frameIndex(Uuid::random(), 0.375), std::nullopt);
}

TEST_F(ScrubFrames, LateStartsEarlyEndsScalingAndOrientation) {
    // The first picture at 0.5 s fills frames 0…6 (6/12 ≤ 0.5 + 1/24 < 7/12);
    // asked for 2 s of a 1.5 s file, the frames past its end repeat the last
    // picture. The file's sound starts at 0, so its picture is late in it (a
    // file whose every stream starts late counts from its first picture).
    const QString late = media.make(
        "late.mkv", {"-f", "lavfi", "-i", "nullsrc=s=64x36:r=30:d=1,format=yuv420p,geq=lum='16+3*N':cb=128:cr=128",
                     "-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono", "-t", "1.5", "-vf", "setpts=PTS+0.5/TB", "-c:v",
                     "libx264", "-qp", "0", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le"});
    ScrubFrameCache cache;
    const Uuid id = Uuid::random();
    ASSERT_TRUE(buildNow(cache, id, late, 2.0));
    const auto& store = cache.frames().at(id);
    ASSERT_EQ(store.count(), 25u);
    for (int k = 0; k <= 6; ++k) {
        EXPECT_EQ(frameShown(cache.image(id, k / 12.0)), 0) << k;
        EXPECT_EQ(store.bytes(static_cast<std::size_t>(k)), store.bytes(0)) << k;  // own copies of one picture
    }
    EXPECT_EQ(frameShown(cache.image(id, 7 / 12.0)), 2);
    for (int k = 19; k < 25; ++k) EXPECT_EQ(store.bytes(static_cast<std::size_t>(k)), store.bytes(18)) << k;
    EXPECT_EQ(frameShown(cache.image(id, 2.0)), 29);

    // Pictures are stored at most 1920 pixels on the longer side, never
    // enlarged, in the track's coded orientation.
    const QString large = media.make("large.mp4", {"-f", "lavfi", "-i", "testsrc2=s=2560x1440:r=30:d=0.2", "-c:v",
                                                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    const Uuid big = Uuid::random();
    ASSERT_TRUE(buildNow(cache, big, large, 0.2));
    EXPECT_EQ(cache.frames().at(big).count(), 4u);
    const auto picture = cache.image(big, 0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 1920);
    EXPECT_EQ(picture->height(), 1080);
    const Uuid turned = Uuid::random();
    ASSERT_TRUE(buildNow(cache, turned, media.rotated(), 1.0));
    EXPECT_EQ(cache.image(turned, 0)->width(), 64);
    EXPECT_EQ(cache.image(turned, 0)->height(), 36);
}

TEST_F(ScrubFrames, DamagedFilesAreRebuilt) {
    const QString movie = media.silentMovie();
    ASSERT_TRUE(ScrubFrameCache::build(movie, 1.0));
    const QString file = ScrubFrameCache::fileFor(movie);
    const QByteArray good = readAll(file);
    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray)> damage;
    };
    const std::vector<Case> cases{
        {"empty", [](QByteArray) { return QByteArray(); }},
        {"count only", [](QByteArray b) { return b.left(8); }},
        {"cut in the header", [](QByteArray b) { return b.left(60); }},
        {"cut in the frames", [](QByteArray b) { return b.left(b.size() / 2); }},
        {"no frames", [](QByteArray b) {
             putWord(b, 0, 0);
             return b;
         }},
        {"count beyond the file", [](QByteArray b) {
             putWord(b, 0, 1ull << 40);
             return b;
         }},
        {"count that overflows", [](QByteArray b) {
             putWord(b, 0, ~0ull / 4);
             return b;
         }},
        {"ends that do not increase", [](QByteArray b) {
             putWord(b, 8 + 8 * 3, wordAt(b, 8 + 8 * 2));
             return b;
         }},
        {"end that goes back", [](QByteArray b) {
             putWord(b, 8 + 8 * 5, 1);
             return b;
         }},
        {"last end beyond the file", [](QByteArray b) {
             putWord(b, 8 + 8 * 12, wordAt(b, 8 + 8 * 12) + 1);
             return b;
         }},
        {"end that wraps", [](QByteArray b) {
             putWord(b, 8 + 8 * 12, ~0ull - 2);
             return b;
         }},
        {"garbage", [](QByteArray b) {
             for (qsizetype i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 131 + 7) & 0xFF);
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        overwrite(file, c.damage(good));
        EXPECT_FALSE(ScrubFrameCache::load(file));
        // A cache asked for the asset does not trust the file: it decodes
        // the movie again and puts a whole file in its place.
        ScrubFrameCache cache;
        const Uuid id = Uuid::random();
        ASSERT_TRUE(buildNow(cache, id, movie, 1.0));
        EXPECT_EQ(cache.frames().at(id).count(), 13u);
        EXPECT_EQ(frameShown(cache.image(id, 1.0)), 29);
        EXPECT_EQ(readAll(file).size(), good.size());
    }
    // Trailing bytes after the last frame are accepted.
    overwrite(file, good + QByteArray(100, 'x'));
    EXPECT_TRUE(ScrubFrameCache::load(file));
    EXPECT_EQ(ScrubFrameCache::load(file)->count(), 13u);
}

TEST_F(ScrubFrames, FramesThatAreNoPictureGiveNothing) {
    // A well-formed file whose frames are not all pictures this cache would
    // write: one good still, bytes that are no JPEG, and a JPEG larger than
    // any stored frame. Only the good one is shown; a failed decode keeps
    // the picture decoded last.
    const QString movie = media.silentMovie();
    const QString file = ScrubFrameCache::fileFor(movie);
    overwrite(file, container({jpegOf(16, 9, Qt::red), QByteArray("not a picture at all"), jpegOf(2000, 8, Qt::blue)}));
    ScrubFrameCache cache;
    const Uuid id = Uuid::random();
    ASSERT_TRUE(buildNow(cache, id, movie, 1.0));
    ASSERT_EQ(cache.frames().at(id).count(), 3u);  // loaded, not rebuilt
    const auto first = cache.image(id, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 16);
    EXPECT_EQ(cache.image(id, 1 / 12.0), nullptr);
    EXPECT_EQ(cache.image(id, 2 / 12.0), nullptr);
    EXPECT_EQ(cache.lastImage()->index, 0);
    EXPECT_EQ(cache.lastImage()->image, first);
}

TEST_F(ScrubFrames, RequestsQueueOnceAndForgottenBuildsAreDropped) {
    const QString movie = media.silentMovie();
    const QString other = media.h264();
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random();
    ScrubFrameCache cache;
    std::vector<std::pair<Uuid, bool>> built;
    cache.onBuilt = [&](const Uuid& id, bool loaded) { built.emplace_back(id, loaded); };
    {
        HeldGate gate;  // builds wait while something plays
        cache.make(a, movie.toStdString(), 0);
        cache.make(a, movie.toStdString(), -1);
        EXPECT_FALSE(cache.working());
        EXPECT_TRUE(cache.queue().empty());

        cache.make(a, movie.toStdString(), 1.0);
        EXPECT_EQ(cache.working(), a);
        cache.make(a, movie.toStdString(), 1.0);  // being built
        cache.make(b, other.toStdString(), 2.0);
        cache.make(b, movie.toStdString(), 9.0);  // queued: unchanged
        cache.make(c, movie.toStdString(), 1.0);
        ASSERT_EQ(cache.queue().size(), 2u);
        EXPECT_EQ(cache.queue()[0].id, b);
        EXPECT_EQ(cache.queue()[0].request, (ScrubFrameCache::Request{other.toStdString(), 2.0}));

        // Forgotten while building, then asked for again: the running result
        // is dropped and the asset goes to the end of the queue.
        cache.forget(a);
        EXPECT_EQ(cache.stale(), std::set<Uuid>{a});
        cache.make(a, other.toStdString(), 3.0);
        cache.make(a, other.toStdString(), 2.0);  // replaces the earlier request
        EXPECT_EQ(cache.again().at(a), (ScrubFrameCache::Request{other.toStdString(), 2.0}));
        cache.forget(c);  // queued: leaves the queue
        EXPECT_EQ(cache.queue().size(), 1u);
        QThread::msleep(50);
        QCoreApplication::processEvents();
        EXPECT_TRUE(built.empty());
    }
    ASSERT_TRUE(waitUntil([&] { return built.size() == 3; }, 60));
    EXPECT_EQ(built, (std::vector<std::pair<Uuid, bool>>{{a, false}, {b, true}, {a, true}}));
    EXPECT_EQ(cache.frames().at(a).count(), 25u);  // the second request's file and length
    EXPECT_FALSE(cache.frames().contains(c));
    EXPECT_TRUE(cache.stale().empty());
    EXPECT_TRUE(cache.again().empty());
    // Loaded: asking again does nothing.
    cache.make(a, movie.toStdString(), 1.0);
    EXPECT_FALSE(cache.working());

    // Forgotten while building and not asked for again: nothing is kept.
    built.clear();
    {
        HeldGate gate;
        cache.make(c, movie.toStdString(), 1.0);
        cache.forget(c);
    }
    ASSERT_TRUE(waitUntil([&] { return built.size() == 1; }, 60));
    EXPECT_FALSE(cache.frames().contains(c));
    EXPECT_FALSE(cache.working());
    // Forgetting drops the frames and the picture decoded last; the file stays.
    ASSERT_TRUE(cache.image(a, 0));
    cache.forget(a);
    EXPECT_FALSE(cache.lastImage());
    EXPECT_EQ(cache.image(a, 0), nullptr);
    EXPECT_TRUE(QFile::exists(ScrubFrameCache::fileFor(other)));
}

TEST_F(ScrubFrames, ACacheThatGoesStopsItsBuild) {
    const QString movie = media.silentMovie();
    {
        HeldGate gate;
        ScrubFrameCache cache;
        cache.make(Uuid::random(), movie.toStdString(), 1.0);
    }  // the cache goes before the gate opens: its build stops and writes nothing
    backgroundWork().waitForIdle();
    EXPECT_FALSE(QFile::exists(ScrubFrameCache::fileFor(movie)));
    EXPECT_FALSE(QFile::exists(ScrubFrameCache::fileFor(movie) + ".part"));
}

TEST_F(ScrubFrames, AQuitStopsTheBuildsAndTheCacheStays) {
    const QString first = media.silentMovie(), second = media.h264();
    HeldGate gate;
    ScrubFrameCache cache;
    std::vector<Uuid> built;
    cache.onBuilt = [&](const Uuid& id, bool) { built.push_back(id); };
    const Uuid a = Uuid::random(), b = Uuid::random();
    cache.make(a, first.toStdString(), 1.0);  // under way, held at the gate
    cache.make(b, second.toStdString(), 2.0);  // queued behind it
    runAndQuitTheApplication();
    gate.release();
    backgroundWork().waitForIdle();
    for (const QString& movie : {first, second}) {
        EXPECT_FALSE(QFile::exists(ScrubFrameCache::fileFor(movie))) << movie.toStdString();
        EXPECT_FALSE(QFile::exists(ScrubFrameCache::fileFor(movie) + ".part")) << movie.toStdString();
    }
    // The answers still come back to the cache, empty.
    ASSERT_TRUE(waitUntil([&] { return built.size() == 2; }, 60));
    EXPECT_TRUE(cache.frames().empty());
}

class ScrubTrim : public ScrubCacheFixture {
protected:
    // A file of `size` bytes that takes no room on disk.
    QString sparse(const QString& name, qint64 size) {
        const QString path = ScrubFrameCache::folder() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(size));
        return path;
    }
    static std::set<QString> names() {
        const auto list = QDir(ScrubFrameCache::folder()).entryList(QDir::Files);
        return {list.begin(), list.end()};
    }
};

TEST_F(ScrubTrim, LeastRecentlyUsedGoFirstUntilWithinTheLimit) {
    constexpr qint64 part = 1'750'000'000;  // four make 7,000,000,000 bytes
    const QString a = sparse("a.scrub709", part), b = sparse("b.scrub709", part);
    const QString c = sparse("c.scrub709", part), d = sparse("d.scrub709", part);
    sparse("e.strip", 5'000'000'000);        // film strips are neither counted nor deleted
    sparse("f.scrub709.part", 5'000'000'000);  // nor are unfinished files
    sparse("old.scrubhd", 10);
    sparse("older.scrub10", 10);
    ScrubFrameCache::markUsed(a, 300);
    ScrubFrameCache::markUsed(c, 100);
    ScrubFrameCache::markUsed(d, 200);
    // b has no record of use: it goes first, and that is enough.
    ScrubFrameCache::trim();
    EXPECT_EQ(names(), (std::set<QString>{"a.scrub709", "c.scrub709", "d.scrub709", "e.strip", "f.scrub709.part",
                                          "scrub709.uses"}));
    // Over again: the least recently used of those with a record goes.
    sparse("g.scrub709", part);
    ScrubFrameCache::markUsed(ScrubFrameCache::folder() + "/g.scrub709", 400);
    ScrubFrameCache::trim();
    EXPECT_FALSE(QFile::exists(c));
    EXPECT_TRUE(QFile::exists(a) && QFile::exists(d));
    // Within the limit nothing goes; equal times keep the listing order.
    ScrubFrameCache::trim(3 * part);
    EXPECT_EQ(names().count("a.scrub709") + names().count("d.scrub709") + names().count("g.scrub709"), 3u);
    ScrubFrameCache::markUsed(a, 500);
    ScrubFrameCache::markUsed(d, 500);
    ScrubFrameCache::markUsed(ScrubFrameCache::folder() + "/g.scrub709", 500);
    ScrubFrameCache::trim(2 * part);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(d));
}

TEST_F(ScrubTrim, BuildsAndLoadsCountAsUseAndADamagedRecordIsNoRecord) {
    const QString first = media.silentMovie(), second = media.h264();
    ASSERT_TRUE(ScrubFrameCache::build(first, 1.0));
    QThread::msleep(5);
    ASSERT_TRUE(ScrubFrameCache::build(second, 2.0));
    QThread::msleep(5);
    ASSERT_TRUE(ScrubFrameCache::build(first, 1.0));  // loaded: used again, now the newer
    const auto one = QFileInfo(ScrubFrameCache::fileFor(first)).size();
    const auto two = QFileInfo(ScrubFrameCache::fileFor(second)).size();
    ScrubFrameCache::trim(static_cast<std::uint64_t>(std::max(one, two)));
    EXPECT_TRUE(QFile::exists(ScrubFrameCache::fileFor(first)));
    EXPECT_FALSE(QFile::exists(ScrubFrameCache::fileFor(second)));

    // A damaged record counts as none: files go in listing order, and the
    // record is written whole again.
    ASSERT_TRUE(ScrubFrameCache::build(second, 2.0));
    for (const QByteArray& bytes : {QByteArray("QFSU\xff\xff\xff\xff\xff\xff\xff\x7f", 12), QByteArray("garbage")}) {
        overwrite(ScrubFrameCache::useRecordFile(), bytes);
        ScrubFrameCache::trim(std::numeric_limits<std::uint64_t>::max());
        EXPECT_TRUE(QFile::exists(ScrubFrameCache::fileFor(first)));
        EXPECT_TRUE(QFile::exists(ScrubFrameCache::fileFor(second)));
    }
    ScrubFrameCache::markUsed(ScrubFrameCache::fileFor(second));
    EXPECT_TRUE(readAll(ScrubFrameCache::useRecordFile()).startsWith("QFSU"));
}

}  // namespace
}  // namespace qf::test
