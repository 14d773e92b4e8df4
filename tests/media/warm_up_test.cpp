// What opening media queues for later: scene keywords, clip and music
// analysis, film strips, scrub frames and transcripts, and when.

#include <QImage>

#include "media_fixture.h"

namespace qf::test {
namespace {

// Notes which assets had a film strip requested, in order. The tests here only look at make(), so
// frame() is left to the base class.
class RecordingStrips : public ScrubStrips {
public:
    std::vector<Uuid> made;
    void make(const Uuid& asset, const MediaRuntime&, double, bool) override { made.push_back(asset); }
};

// The same for scrub frames, kept apart because some movies get a film strip but no scrub frames.
class RecordingCache : public ScrubCache {
public:
    std::vector<Uuid> made;
    void make(const Uuid& asset, const std::string&, double) override { made.push_back(asset); }
};

// Replaces each consumer of the warm-up work with a recorder, so a test can see what was queued,
// for which file and in which order, without any analysis running.
class WarmUp : public MediaFixture {
protected:
    // The defaulted comparison lets whole lists of calls be checked at once, so a surplus or
    // misplaced call fails as well as a missing one.
    struct SceneCall {
        std::string path;
        bool isVideo;
        double duration;
        friend bool operator==(const SceneCall&, const SceneCall&) = default;
    };
    struct AnalysisCall {
        std::string path;
        MediaKind kind;
        bool song;
        friend bool operator==(const AnalysisCall&, const AnalysisCall&) = default;
    };

    WarmUp() {
        auto s = std::make_unique<RecordingStrips>();
        auto c = std::make_unique<RecordingCache>();
        // Taken before the objects are moved into the store, which owns them from then on.
        strips = s.get();
        cache = c.get();
        store.setScrubCaches(std::move(s), std::move(c));
        store.setWarmSceneTags([this](const std::string& path, bool isVideo, double duration) {
            scenes.push_back({path, isVideo, duration});
        });
        store.setWarmAnalysis([this](const std::string& path, MediaKind kind, bool song) {
            analyses.push_back({path, kind, song});
        });
        store.setWarmSound([this](const std::string& path) { sounds.push_back(path); });
    }
    // Mono at 8 kHz keeps the files small, and both lengths used below are whole numbers of
    // frames: 8 s is 64000 and 7.9 s is 63200, so the duration is not blurred by rounding.
    QString sine(const QString& name, double seconds) {
        return media.make(name, {"-f", "lavfi", "-i", QString("sine=frequency=440:duration=%1").arg(seconds), "-ac",
                                 "1", "-ar", "8000", "-c:a", "pcm_s16le"});
    }

    RecordingStrips* strips = nullptr;
    RecordingCache* cache = nullptr;
    std::vector<SceneCall> scenes;
    std::vector<AnalysisCall> analyses;
    std::vector<std::string> sounds;
};

TEST_F(WarmUp, StillsAndSongsAtOnceMoviesAndSoundThreeSecondsLater) {
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(data.file("still.png")));
    // At once: a still's keywords and analysis, and the music of a sound
    // file of 8 s or more; nothing else until 3 s after each opening.
    const auto still = import(data.file("still.png"));
    ASSERT_TRUE(still);
    // A still has no length, so its duration is passed as 0.
    EXPECT_EQ(scenes, (std::vector<SceneCall>{{still->path, false, 0}}));
    EXPECT_EQ(analyses, (std::vector<AnalysisCall>{{still->path, MediaKind::image, false}}));
    // Exactly 8 s lies on the limit and must count as a song; the 7.9 s jingle below lies just
    // under it.
    const auto song = import(sine("song.wav", 8));
    ASSERT_TRUE(song);
    EXPECT_DOUBLE_EQ(song->duration, 8);
    ASSERT_EQ(analyses.size(), 2u);
    EXPECT_EQ(analyses[1], (AnalysisCall{song->path, MediaKind::audio, true}));
    // The transcript has to wait even for a song whose music analysis was queued at once.
    EXPECT_TRUE(sounds.empty());
    const auto jingle = import(sine("jingle.wav", 7.9));
    ASSERT_TRUE(jingle);
    EXPECT_EQ(analyses.size(), 2u) << "7.9 s is no song";
    const auto movie = import(media.h264());
    ASSERT_TRUE(movie);
    EXPECT_EQ(scenes.size(), 1u);
    EXPECT_EQ(analyses.size(), 2u) << "a movie's sound is no song";
    // The movie's strip must not have been requested yet, as its three seconds have not passed.
    EXPECT_TRUE(std::find(strips->made.begin(), strips->made.end(), movie->id) == strips->made.end());
    const auto hlg = import(media.hevcHlg());
    ASSERT_TRUE(hlg);

    // 3 s after opening: the movies' keywords, analysis and film strips; scrub
    // frames for the Rec. 709 movie only; transcripts of everything with sound.
    ASSERT_TRUE(waitUntil([&] { return strips->made.size() == 2 && sounds.size() == 3; }, 30));
    // Lets a little more time pass so that an unwanted extra call would be in the lists before
    // they are compared.
    waitUntil([] { return false; }, 0.3);
    // The delayed calls come in the order the files were opened, after the still's immediate one.
    EXPECT_EQ(scenes, (std::vector<SceneCall>{{still->path, false, 0},
                                              {movie->path, true, movie->duration},
                                              {hlg->path, true, hlg->duration}}));
    ASSERT_EQ(analyses.size(), 4u);
    EXPECT_EQ(analyses[2], (AnalysisCall{movie->path, MediaKind::video, false}));
    EXPECT_EQ(analyses[3], (AnalysisCall{hlg->path, MediaKind::video, false}));
    EXPECT_EQ(strips->made, (std::vector<Uuid>{movie->id, hlg->id}));
    EXPECT_EQ(cache->made, (std::vector<Uuid>{movie->id})) << "HLG sources get no scrub frames";
    // The still and the HLG movie are absent: neither gets a transcript request.
    EXPECT_EQ(sounds, (std::vector<std::string>{song->path, jingle->path, movie->path}));
}

}  // namespace
}  // namespace qf::test
