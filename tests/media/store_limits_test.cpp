// The store's bounds: how many files a restore opens at once, when the
// picture caches are emptied, and when a poster that does not come is asked
// for again.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include "media/ffmpeg.h"
#include "media_fixture.h"

namespace qf::test {
namespace {

// A stand-in ffmpeg that counts how many of its runs are under way at once.
// The first run waits (up to 30 s) for a fourth to join it, so a store that
// opens four files at a time shows four, one that opens more shows more, and
// one that opens fewer shows fewer. Every run fails, so no file converts.
class OpeningWindow : public MediaFixture {
protected:
    OpeningWindow() {
        QDir().mkpath(bin.file("running"));
        const QString script = bin.file("ffmpeg");
        writeFile(script, R"(#!/bin/sh
d=$(dirname "$0")
touch "$d/running/$$"
ls "$d/running" | wc -l >> "$d/seen"
if [ ! -e "$d/released" ]; then
  i=0
  while [ $i -lt 600 ] && [ $(ls "$d/running" | wc -l) -lt 4 ]; do sleep 0.05; i=$((i + 1)); done
  touch "$d/released"
fi
ls "$d/running" | wc -l >> "$d/seen"
rm -f "$d/running/$$"
exit 1
)");
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        FFmpeg::setCandidatesForTesting(QStringList{script});
    }
    ~OpeningWindow() override { FFmpeg::setCandidatesForTesting(std::nullopt); }

    std::vector<int> seen() const {
        std::vector<int> out;
        QFile f(bin.file("seen"));
        if (!f.open(QIODevice::ReadOnly)) return out;
        QTextStream in(&f);
        for (QString line = in.readLine(); !line.isNull(); line = in.readLine())
            if (!line.trimmed().isEmpty()) out.push_back(line.trimmed().toInt());
        return out;
    }

    TempDir bin;
};

TEST_F(OpeningWindow, ARestoreOpensFourFilesAtATime) {
    // Ten movies whose converted copies were deleted: each is converted again
    // while it opens, one source per movie so no two wait for one output.
    std::vector<MediaAsset> movies;
    for (int i = 0; i < 10; ++i) {
        const QString source = data.file(QString("clip %1.mkv").arg(i));
        writeFile(source, "a source our decoder would refuse");
        movies.push_back(MediaAsset{.path = source.toStdString(),
                                    .playablePath = data.str(QString("gone %1.mov").arg(i)),
                                    .kind = MediaKind::video});
    }
    bool done = false;
    store.restore(movies, [&](std::map<Uuid, std::string> converted) {
        EXPECT_TRUE(converted.empty());
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }, 180));
    const std::vector<int> counts = seen();
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(*std::max_element(counts.begin(), counts.end()), MediaStore::kOpenWindow);
    EXPECT_EQ(counts.size(), 2u * 4 * movies.size()) << "four failed commands a movie, each counted twice";
    for (const auto& m : movies) {
        EXPECT_FALSE(store.runtimes().contains(m.id));
        EXPECT_FALSE(store.isOpening(m.id));
    }
}

// Answers every request at once, with a picture of 2 × 2 pixels.
class InstantGrabber : public FrameGrabber {
public:
    int requests = 0;
    void generateCGImageAsynchronously(double time, Handler handler) override {
        ++requests;
        handler(av::VideoFrame::allocate(2, 2, av::PixelFormat::bgra8), time, std::nullopt);
    }
    void cancelAllCGImageGeneration() override {}
};

using PictureCaches = MediaFixture;

TEST_F(PictureCaches, ThumbnailsAreEmptiedWholeWhenANewOneFindsMoreThan1500) {
    auto movie = import(media.h264());
    ASSERT_TRUE(movie);
    auto grabber = std::make_shared<InstantGrabber>();
    MediaRuntime withGrabber = store.runtimes().at(movie->id);
    withGrabber.generator = grabber;
    store.setRuntime(movie->id, withGrabber);
    const auto fill = [&](int from, int to) {
        for (int ms = from; ms < to; ++ms) EXPECT_EQ(store.thumbnail(movie->id, ms / 1000.0), nullptr);
        ASSERT_TRUE(waitUntil([&] { return !store.thumbPending(ThumbKey::make(movie->id, (to - 1) / 1000.0)); }));
    };
    fill(0, 1500);
    EXPECT_EQ(store.thumbCount(), 1500u);
    fill(1500, 1501);
    EXPECT_EQ(store.thumbCount(), 1501u) << "1500 held: the new one is added";
    fill(1501, 1502);
    EXPECT_EQ(store.thumbCount(), 1u) << "1501 held: emptied, then the new one added";
    EXPECT_NE(store.thumbnail(movie->id, 1.501), nullptr);
    EXPECT_EQ(store.thumbnail(movie->id, 0.0), nullptr) << "an earlier one is asked for again";
    EXPECT_EQ(grabber->requests, 1503);
}

TEST_F(PictureCaches, SkimmingFramesAreEmptiedWholeWhenANewOneFindsMoreThan600) {
    auto movie = import(media.h264());
    ASSERT_TRUE(movie);
    // One request at a time: a newer request gives up the one before.
    const auto skim = [&](int ms) {
        av::FramePtr got;
        store.scrubFrame(movie->id, ms / 1000.0, [&](av::FramePtr f) { got = f; });
        return waitUntil([&] { return got != nullptr; });
    };
    for (int ms = 0; ms <= 600; ++ms) ASSERT_TRUE(skim(ms)) << ms;
    // 601 held now: all are answered from the cache before the call returns.
    int cached = 0;
    for (int ms = 0; ms <= 600; ++ms) store.scrubFrame(movie->id, ms / 1000.0, [&](av::FramePtr) { ++cached; });
    EXPECT_EQ(cached, 601);
    ASSERT_TRUE(skim(601));
    cached = 0;
    store.scrubFrame(movie->id, 0.601, [&](av::FramePtr) { ++cached; });
    store.scrubFrame(movie->id, 0.0, [&](av::FramePtr) { ++cached; });
    EXPECT_EQ(cached, 1) << "emptied: only the newest frame is held";
}

// Poster attempts fail until the one numbered `succeedAt` (counting from 0),
// and each request's time is noted.
class PosterStore : public MediaStore {
public:
    int succeedAt = 1000;
    std::vector<double> requestedAt;  // seconds after the store was made
    std::vector<double> times;        // source times asked for
    QElapsedTimer clock;
    PosterStore() { clock.start(); }

protected:
    std::shared_ptr<FrameGrabber> posterGrabber(const MediaRuntime&) override {
        class Grabber : public FrameGrabber {
        public:
            explicit Grabber(PosterStore& s) : store_(s) {}
            void generateCGImageAsynchronously(double time, Handler handler) override {
                const bool picture = static_cast<int>(store_.requestedAt.size()) == store_.succeedAt;
                store_.requestedAt.push_back(store_.clock.elapsed() / 1000.0);
                store_.times.push_back(time);
                handler(picture ? av::VideoFrame::allocate(2, 2, av::PixelFormat::bgra8) : nullptr, time, std::nullopt);
            }
            void cancelAllCGImageGeneration() override {}

        private:
            PosterStore& store_;
        };
        return std::make_shared<Grabber>(*this);
    }
};

class Posters : public MediaFixture {
protected:
    // Opens the movie in `s` and waits for its opening to settle.
    MediaAsset open(PosterStore& s) {
        auto probed = MediaStore::probe(media.h264().toStdString());
        EXPECT_TRUE(probed);
        MediaAsset asset{.path = media.h264().toStdString(), .kind = MediaKind::video, .duration = 1};
        s.adopt(probed->runtime, asset);
        return asset;
    }
};

TEST_F(Posters, SixAttemptsWithWaitsThatDoubleAndNothingAfterwards) {
    const double base = 0.03;  // 0.5 s in the program; the doubling is what counts
    const struct {
        int succeedAt;
        bool poster;
    } cases[] = {{5, true}, {1000, false}, {0, true}};
    for (const auto& c : cases) {
        PosterStore s;
        s.setPosterRetryBase(base);
        s.succeedAt = c.succeedAt;
        const MediaAsset movie = open(s);
        const std::size_t attempts = std::min<std::size_t>(c.succeedAt + 1, 6);
        ASSERT_TRUE(waitUntil([&] { return s.requestedAt.size() >= attempts; })) << c.succeedAt;
        ASSERT_TRUE(waitUntil([&] { return s.posters().contains(movie.id) == c.poster; })) << c.succeedAt;
        // Long enough for a seventh attempt, had one been planned.
        waitUntil([] { return false; }, base * 32 * 2);
        EXPECT_EQ(s.requestedAt.size(), attempts) << c.succeedAt;
        for (std::size_t i = 1; i < s.requestedAt.size(); ++i) {
            // Coarse timers may fire up to 5 % early.
            EXPECT_GE(s.requestedAt[i] - s.requestedAt[i - 1], 0.9 * base * std::pow(2.0, double(i - 1)))
                << c.succeedAt << ", wait before attempt " << i;
        }
    }
}

TEST_F(Posters, APosterShowsATenthOfTheMovieAndAtMostItsFirstSecond) {
    PosterStore s;
    s.setPosterRetryBase(100);  // no retry within the test
    const MediaAsset movie = open(s);
    ASSERT_EQ(s.times.size(), 1u) << "asked for at adoption";
    EXPECT_DOUBLE_EQ(s.times[0], 0.1);
    const MediaRuntime runtime = s.runtimes().at(movie.id);
    const double durations[] = {4, 30, 0};
    const double expected[] = {0.4, 1.0, 0};
    for (int i = 0; i < 3; ++i) {
        MediaAsset a = movie;
        a.duration = durations[i];
        s.makePoster(a, runtime, 5);
        ASSERT_EQ(s.times.size(), i + 2u);
        EXPECT_DOUBLE_EQ(s.times.back(), expected[i]) << durations[i];
    }
}

TEST_F(Posters, AnAttemptForAnOlderOpeningInstallsNothing) {
    PosterStore s;
    s.setPosterRetryBase(0.05);
    s.succeedAt = 1;  // the first attempt fails, its retry would succeed
    const MediaAsset movie = open(s);
    ASSERT_TRUE(waitUntil([&] { return !s.requestedAt.empty(); }));
    s.forget(movie.id);
    waitUntil([] { return false; }, 0.5);
    EXPECT_EQ(s.requestedAt.size(), 1u) << "no retry for a forgotten asset";
    EXPECT_FALSE(s.posters().contains(movie.id));
}

}  // namespace
}  // namespace qf::test
