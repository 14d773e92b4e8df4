// The local run listens to a movie in which someone talks before it plans
// (the fixture's transcript store records what it is asked to make and never
// answers, as a slow recogniser would): it hears where the voice is from the
// sound itself and plans without waiting for the words, queues the clip for
// recognition ahead of other files, and a stop while it works ends the run
// for good.

#include <set>

#include <QFileInfo>
#include <QProcess>

#include "media/media_store.h"
#include "run_fixture.h"
#include "speech/transcripts.h"

namespace qf::test {
namespace {

class LocalRunListening : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
    }

    // A movie of someone talking.
    static QString talking(const QString& name) {
        MediaFixtures& f = MediaFixtures::shared();
        const QString said = f.folder() + "/run_listening_said.wav";
        if (!QFileInfo::exists(said)) {
            QProcess espeak;
            espeak.start("espeak-ng", {"-s", "150", "-w", said,
                                       "the boats come in early and the market opens before the sun is up"});
            espeak.waitForFinished(60000);
        }
        return f.make(name, {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=12", "-i", said, "-c:v",
                             "libx264", "-pix_fmt", "yuv420p", "-g", "15", "-c:a", "aac", "-shortest"});
    }

    // The editor with the movie, and the path its sound is heard from.
    std::pair<EditorModel*, std::string> editorWith(const QString& file) {
        EditorModel& m = editor(0);
        importAndOpen(m, {file});
        settle();
        const auto sound = m.library().media().soundURL(m.project().assets.begin()->id);
        return {&m, sound.value_or(std::string())};
    }
};

TEST_F(LocalRunListening, AStopWhileItWorksEndsTheRun) {
    auto [m, sound] = editorWith(talking("Harbour talk.mp4"));
    ASSERT_FALSE(sound.empty());
    start(*m);
    ASSERT_TRUE(runUntil([] { return MagicState::shared().busy() && MagicState::shared().status().has_value(); }, 60));
    MagicShow::stopAll();
    EXPECT_FALSE(MagicState::shared().busy());
    // What was still out comes back after the stop: the stopped run makes nothing of it.
    QElapsedTimer real;
    real.start();
    runUntil([&] { return real.elapsed() > 2500; }, 1e6);
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(m->project().clips.empty());
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_EQ(MagicState::shared().status(), std::nullopt);
    EXPECT_EQ(MagicShow::current(), nullptr);
}

TEST_F(LocalRunListening, ATalkingClipIsCutWithoutWaitingForItsWords) {
    auto [m, sound] = editorWith(talking("Market talk.mp4"));
    ASSERT_FALSE(sound.empty());
    start(*m);
    ASSERT_TRUE(runUntil([&] { return !notes.empty(); }, 120));
    EXPECT_TRUE(notes[0].ok) << notes[0].message.toStdString();
    EXPECT_FALSE(notes[0].message.contains("heard")) << notes[0].message.toStdString();
    EXPECT_FALSE(m->project().clips.empty());
    using Asked = std::set<std::pair<std::string, bool>>;
    const auto& made = fakeTranscripts.made;
    EXPECT_TRUE(Asked(made.begin(), made.end()).contains({sound, true}))
        << "the talking clip is queued for recognition ahead of anything else";
}

TEST(LocalRunListeningNeed, OnlyAPlanThatMayCutIntoSpeechWaitsForIt) {
    const auto recipe = [](auto change) {
        LocalRecipe r;
        change(r);
        return r;
    };
    const auto plain = [](LocalRecipe&) {};
    const auto frameOnly = [](LocalRecipe& r) {
        r.frame = LocalRecipe::Frame::vertical;
        r.onlyAsked = true;
    };
    struct Case {
        const char* name;
        LocalRecipe recipe;
        bool improve;
        bool listens;
    } cases[] = {
        {"a new cut", recipe(plain), false, true},
        {"a new cut in a vertical frame", recipe(frameOnly), false, true},
        {"a plain improvement", recipe(plain), true, true},
        {"a shorter edit", recipe([](LocalRecipe& r) { r.pace = LocalRecipe::Pace::fast; }), true, true},
        {"only a vertical frame", recipe(frameOnly), true, false},
        {"a vertical frame 30 seconds long", recipe([&](LocalRecipe& r) { frameOnly(r), r.seconds = 30; }), true, true},
        {"a vertical frame at a calm pace",
         recipe([&](LocalRecipe& r) { frameOnly(r), r.pace = LocalRecipe::Pace::calm; }), true, true},
        {"a file taken out", recipe([](LocalRecipe& r) { r.takeOut.insert(Uuid::random()); }), true, false},
        {"every shot at 8x", recipe([](LocalRecipe& r) { r.speed = 8; }), true, false},
    };
    for (const Case& c : cases) EXPECT_EQ(show::run::mayCutTalk(c.recipe, c.improve), c.listens) << c.name;
}

TEST_F(LocalRunListening, AFrameChangeOfAnEditWithTalkDoesNotWaitForIt) {
    auto [m, sound] = editorWith(talking("Ferry talk.mp4"));
    ASSERT_FALSE(sound.empty());
    const MediaAsset talk = *m->project().assets.begin();
    m->mutate([&](Project& p) {
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = talk.id,
                               .start = 0, .duration = talk.duration});
    });
    std::vector<QString> statuses;
    QObject watching;
    QObject::connect(&MagicState::shared(), &MagicState::statusChanged, &watching, [&] {
        if (const auto s = MagicState::shared().status()) statuses.push_back(*s);
    });
    LocalRecipe vertical;
    vertical.frame = LocalRecipe::Frame::vertical;
    vertical.onlyAsked = true;
    start(*m, vertical);
    ASSERT_TRUE(runUntil([&] { return !notes.empty(); }, 120));
    EXPECT_TRUE(notes[0].ok) << notes[0].message.toStdString();
    EXPECT_EQ(m->project().height, 1920);
    for (const QString& s : statuses) EXPECT_FALSE(s.startsWith("Listening")) << s.toStdString();
    EXPECT_TRUE(fakeTranscripts.made.empty() ||
                std::none_of(fakeTranscripts.made.begin(), fakeTranscripts.made.end(),
                             [](const auto& asked) { return asked.second; }))
        << "nothing is listened to ahead of the rest";
}

}  // namespace
}  // namespace qf::test

namespace qf::test {
namespace {

Transcript said(std::initializer_list<std::tuple<double, double, const char*>> words) {
    Transcript t;
    for (const auto& [start, end, text] : words) t.words.push_back({start, end, text});
    return t;
}

TEST(LocalRunQuestions, AQuestionIsBoundToTheAnswerThatFollowsIt) {
    // "how long have you been baking" — "twenty years" — "and the secret"
    // — "where did you learn" … (too long a wait) — "in paris" — "you like it?" — "very much".
    const Transcript t = said({{0.5, 0.8, "how"}, {0.85, 1.2, "long"}, {1.25, 2.0, "baking"}, {2.8, 3.6, "twenty"},
                               {4.6, 5.4, "and"}, {8.4, 9.6, "where"}, {13.1, 13.8, "in"}, {14.6, 15.2, "you"},
                               {15.25, 15.9, "like it?"}, {16.8, 17.4, "very"}});
    using Stretches = std::vector<std::pair<double, double>>;
    EXPECT_EQ(show::run::questionsWithAnswers(t), (Stretches{{2.0, 2.8}, {15.9, 16.8}}));
    EXPECT_TRUE(show::run::questionsWithAnswers(Transcript{}).empty());
}

}  // namespace
}  // namespace qf::test
