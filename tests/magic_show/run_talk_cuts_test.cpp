// Two people talking (in two conversations, one over room tone), cut by the
// local run while the machine is busy and the recogniser has not heard a word (the fixture's transcript store never
// answers): a 20-second version of an edit of both clips, a fast 30-second
// highlight to the beat and a quick cut to the beat, each made from the
// movies and a song made at test time. Every cut of a talking shot lies in a
// pause of the sound espeak-ng was given, each sentence kept is kept whole,
// the sentences of a clip come in the order they were said, none twice, and
// the note never says the cut ends between sentences, since no sentence was
// heard.

#include <map>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "magic/local/music_bed.h"
#include "media/media_store.h"
#include "run_fixture.h"
#include "support/talk_media.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

struct Talk {
    std::optional<Speech> speech;
    QString movie;
};

struct Made {
    TempDir folder;
    Talk host, guest;
    QString song;
};

// Two conversations: a kitchen, its voices a second apart over digital
// silence; and a garden, quicker voices half a second apart over room tone,
// as a real microphone hears it.
enum class Conversation { kitchen, garden };
void PrintTo(Conversation c, std::ostream* out) { *out << (c == Conversation::kitchen ? "kitchen" : "garden"); }

const Made& made(Conversation which) {
    static std::map<Conversation, Made> all;
    if (const auto it = all.find(which); it != all.end()) return it->second;
    Made& m = all[which];
    if (which == Conversation::kitchen) {
        m.host.speech = speak(m.folder.path(), "host",
                              {"welcome back to the kitchen", "today we are baking bread with our guest",
                               "how long have you been baking", "tell us where you learned it",
                               "that is all for this week"},
                              1.0, 0.7, 0.7);
        m.guest.speech = speak(m.folder.path(), "guest",
                               {"thank you for having me", "i started baking twenty years ago",
                                "my grandmother taught me in her small shop", "the secret is a slow rise",
                                "and a very hot oven"},
                               1.1, 0.6, 0.9, "en-gb", 150);
        if (m.host.speech) m.host.movie = movieOf(m.host.speech->file, m.folder.file("Host.mp4"), "testsrc2");
        if (m.guest.speech) m.guest.movie = movieOf(m.guest.speech->file, m.folder.file("Guest.mp4"), "smptebars");
        m.song = song(m.folder.file("Groove.wav"), 60, 110);
        return m;
    }
    m.host.speech = speak(m.folder.path(), "host",
                          {"good evening and welcome to the garden hour", "my guest tonight keeps bees on a city roof",
                           "what made you start", "and what do the neighbours think of it",
                           "thanks for joining us tonight"},
                          0.55, 0.4, 0.5, "en-us+f3", 178);
    m.guest.speech = speak(m.folder.path(), "guest",
                           {"it started with a single hive", "a friend gave it to me as a present",
                            "most of them love the honey", "one of them was stung once", "but he forgave us"},
                           0.6, 0.5, 0.6, "en-sc", 170);
    const auto roomTone = [&](const QString& in, const QString& name) {
        const QString out = m.folder.file(name);
        return runFfmpeg({"-i", in, "-f", "lavfi", "-i", "anoisesrc=color=pink:amplitude=0.01:seed=3:sample_rate=48000",
                          "-filter_complex", "[0][1]amix=inputs=2:normalize=0:duration=first", "-ar", "48000", "-ac",
                          "1", out})
                   ? out
                   : QString();
    };
    if (m.host.speech) m.host.movie = movieOf(roomTone(m.host.speech->file, "host_room.wav"), m.folder.file("Host.mp4"));
    if (m.guest.speech)
        m.guest.movie = movieOf(roomTone(m.guest.speech->file, "guest_room.wav"), m.folder.file("Guest.mp4"), "smptebars");
    m.song = song(m.folder.file("Groove.wav"), 45, 128);
    return m;
}

class TalkCuts : public RunFixture, public ::testing::WithParamInterface<Conversation> {
protected:
    static void SetUpTestSuite() {
        // A busy machine: four processors kept at work for the whole suite.
        if (!QStandardPaths::findExecutable("stress-ng").isEmpty()) {
            load = new QProcess;
            load->start("stress-ng", {"--cpu", "4", "--timeout", "600", "--quiet"});
            load->waitForStarted(10000);
        }
    }
    static void TearDownTestSuite() {
        if (!load) return;
        load->terminate();
        if (!load->waitForFinished(10000)) load->kill();
        load->waitForFinished(10000);
        delete load;
        load = nullptr;
    }
    void SetUp() override {
        RunFixture::SetUp();
        const Made& m = made(GetParam());
        QF_NEED_MADE(m.host.speech && m.guest.speech, canSpeak(), "espeak-ng");
        QF_NEED_MADE(!m.song.isEmpty(), canPlaySongs(), "fluidsynth or a General MIDI soundfont");
        ASSERT_FALSE(m.host.movie.isEmpty());
        ASSERT_FALSE(m.guest.movie.isEmpty());
    }

    EditorModel& editorWithTalk() {
        const Made& m = made(GetParam());
        EditorModel& model = editor(0);
        importAndOpen(model, {m.host.movie, m.guest.movie, m.song});
        settle();
        return model;
    }
    const Speech& speechOf(const EditorModel& model, const Uuid& asset) const {
        const auto a = model.project().asset(asset);
        const Made& m = made(GetParam());
        return a && a->name.starts_with("Host") ? *m.host.speech : *m.guest.speech;
    }

    // Runs the recipe to its note.
    QString runTo(EditorModel& model, const LocalRecipe& recipe) {
        notes.clear();
        start(model, recipe);
        EXPECT_TRUE(runUntil([&] { return !notes.empty(); }, 600));
        if (notes.empty()) return {};
        EXPECT_TRUE(notes[0].ok) << notes[0].message.toStdString();
        return notes[0].message;
    }

    // Every cut of a talking shot in a pause, the sentences kept whole, in
    // the order said and never twice.
    void expectSpeechKept(const EditorModel& model) {
        const Project& p = model.project();
        std::vector<Clip> shots;
        for (const Clip& c : p.clips)
            if (c.kind == ClipKind::video && c.trackID == p.videoTracks[0].id) shots.push_back(c);
        std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        ASSERT_FALSE(shots.empty());
        std::map<Uuid, int> lastSentence;
        std::map<Uuid, double> lastEnd;
        int talking = 0;
        for (const Clip& c : shots) {
            const Speech& said = speechOf(model, *c.assetID);
            const double from = c.sourceStart, to = c.sourceStart + c.duration * c.speed;
            SCOPED_TRACE(p.asset(c.assetID)->name + " " + std::to_string(from) + "–" + std::to_string(to));
            EXPECT_EQ(said.sentenceAt(from), -1) << "the shot starts inside \"" << said.sentences[std::size_t(std::max(0, said.sentenceAt(from)))] << "\"";
            EXPECT_EQ(said.sentenceAt(to), -1) << "the shot ends inside \"" << said.sentences[std::size_t(std::max(0, said.sentenceAt(to)))] << "\"";
            for (std::size_t i = 0; i < said.said.size(); ++i) {
                const auto [a, b] = said.said[i];
                if (!(a < to && from < b)) continue;
                ++talking;
                EXPECT_GT(int(i), lastSentence.contains(*c.assetID) ? lastSentence[*c.assetID] : -1)
                    << "\"" << said.sentences[i] << "\" comes after what was said after it, or again";
                lastSentence[*c.assetID] = int(i);
            }
            if (lastEnd.contains(*c.assetID)) {
                EXPECT_GE(from, lastEnd[*c.assetID] - 1e-6) << "the clip goes back in time";
            }
            lastEnd[*c.assetID] = to;
        }
        EXPECT_GT(talking, 0) << "something of what is said is kept";
    }
    static QProcess* load;
};

QProcess* TalkCuts::load = nullptr;

TEST_P(TalkCuts, ATwentySecondVersionOfAnEditOfTwoTalkingClips) {
    EditorModel& model = editorWithTalk();
    // The edit: the host whole, then the guest whole, each with its sound.
    model.mutate([&](Project& p) {
        double at = 0;
        for (const MediaAsset& a : std::vector<MediaAsset>(p.assets.begin(), p.assets.end())) {
            if (a.kind != MediaKind::video) continue;
            const Uuid link = Uuid::random();
            const double length = std::floor(a.duration * p.fps) / p.fps;
            p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = a.id,
                                   .start = at, .duration = length, .linkID = link});
            p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = a.id,
                                   .start = at, .duration = length, .linkID = link});
            at += length;
        }
    });
    const double edited = model.project().duration();
    LocalRecipe twenty;
    twenty.seconds = 20;
    const QString note = runTo(model, twenty);
    EXPECT_FALSE(note.contains("between sentences")) << note.toStdString();
    expectSpeechKept(model);
    // The length reached: within a second of the twenty asked, or, where
    // keeping what is said holds it longer, the length the note gives.
    double reached = 0;
    for (const Clip& c : model.project().clips)
        if (c.kind == ClipKind::video) reached = std::max(reached, c.end());
    EXPECT_LT(reached, edited - 1) << "the edit is shortened";
    const auto about = QRegularExpression("so it's (?:about )?(\\d+(?:\\.\\d)?) seconds?").match(note);
    if (about.hasMatch())
        EXPECT_NEAR(reached, about.captured(1).toDouble(), 0.5) << note.toStdString();
    else
        EXPECT_NEAR(reached, 20, 1) << note.toStdString();
}

TEST_P(TalkCuts, AFastThirtySecondHighlightToTheBeat) {
    EditorModel& model = editorWithTalk();
    LocalRecipe highlight;
    highlight.seconds = 30;
    highlight.pace = LocalRecipe::Pace::fast;
    highlight.beat = true;
    const QString note = runTo(model, highlight);
    EXPECT_FALSE(note.contains("between sentences")) << note.toStdString();
    expectSpeechKept(model);
    EXPECT_FALSE(MusicBed::songs(model.project()).empty()) << "the song goes under it";
}

TEST_P(TalkCuts, AQuickCutToTheBeat) {
    EditorModel& model = editorWithTalk();
    LocalRecipe quick;
    quick.pace = LocalRecipe::Pace::fast;
    quick.beat = true;
    quick.wholeLibrary = true;
    runTo(model, quick);
    expectSpeechKept(model);
}

INSTANTIATE_TEST_SUITE_P(Conversations, TalkCuts, ::testing::Values(Conversation::kitchen, Conversation::garden),
                         [](const auto& info) { return info.param == Conversation::kitchen ? "Kitchen" : "Garden"; });

}  // namespace
}  // namespace qf::test
