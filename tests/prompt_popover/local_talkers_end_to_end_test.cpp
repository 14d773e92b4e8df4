// Requests through the one entry of the Local run on an edit with two talking movies made
// here with espeak-ng (a man on the cold water by the sea, a woman on a car show),
// once the editor has heard them: a talker told by what they talk about is the one whose
// words hold it, and nothing of the other changes; one person said of the two with nothing
// that tells which is asked back, and nothing changes.

#include <tuple>

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "magic/local/road/local_magic.h"
#include "edit_reading.h"
#include "made_media.h"
#include "support/media_fixtures.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class LocalTalkersEndToEnd : public WindowPopoverFixture {
protected:
    LocalTalkersEndToEnd() {
        LocalMagic::setRoutesForTesting(std::nullopt);
        Defaults::shared().set("speechLanguage", "en_US");
        transcripts.languageChanged();
    }

    // Lays the named files end to end from the start, each for its seconds, in place of every clip.
    void lineUp(EditorModel& model, const std::vector<std::pair<QString, double>>& shots) {
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            double at = 0;
            for (const auto& [file, seconds] : shots) at = placeShot(p, asset(model, file), at, seconds);
        });
    }

    // A girl saying three sentences with pauses between them, and a man saying where they drove,
    // each under a test pattern.
    static QStringList sayers() {
        MediaFixtures& m = MediaFixtures::shared();
        QStringList out;
        for (const auto& [name, words, seconds] :
             std::vector<std::tuple<QString, QString, QString>>{
                 {"girl-finds-a-crab", "look what i found on the rock. <break time=\"700ms\"/> it is a tiny green crab "
                                       "with big claws. <break time=\"700ms\"/> can we keep it in a bucket please.", "11"},
                 {"man-in-a-cap", "we drove the old car to the show this morning. <break time=\"1200ms\"/> the car won "
                                  "the first prize.", "7"}}) {
            const QString said = m.folder() + "/" + name + ".wav";
            if (!QFileInfo::exists(said)) {
                QProcess espeak;
                espeak.start("espeak-ng", {"-m", "-s", "150", "-w", said, "<speak>" + words + "</speak>"});
                espeak.waitForFinished(60000);
            }
            out << m.make(name + ".mp4", QStringList{"-f", "lavfi", "-i", "rgbtestsrc=size=320x180:rate=30:duration=" + seconds,
                                                     "-i", said, "-af", "apad"} +
                                             MediaFixtures::h264Video() + MediaFixtures::aacSound());
        }
        return out;
    }

    // The made media and someone talking about their car under a colour pattern.
    static QStringList files() {
        QStringList out = madeMedia();
        MediaFixtures& m = MediaFixtures::shared();
        const QString said = m.folder() + "/owner-show.wav";
        if (!QFileInfo::exists(said)) {
            QProcess espeak;
            espeak.start("espeak-ng", {"-m", "-s", "150", "-w", said,
                                       "<speak>we drove the old car to the show this morning. <break time=\"1200ms\"/> "
                                       "the car won the first prize.</speak>"});
            espeak.waitForFinished(60000);
        }
        out << m.make("owner.mp4", QStringList{"-f", "lavfi", "-i", "rgbtestsrc=size=320x180:rate=30:duration=7",
                                               "-i", said, "-af", "apad"} +
                                       MediaFixtures::h264Video() + MediaFixtures::aacSound());
        return out;
    }
};

std::string lowered(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string textOf(const Transcript& t) {
    std::string out;
    for (const Transcript::Word& w : t.words) out += " " + w.text;
    return lowered(out);
}

TEST_F(LocalTalkersEndToEnd, ATalkerToldByWhatTheyTalkAboutIsTheOneChanged) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    const QStringList made = files();
    importAndOpen(model, {made[0], made[1], made[6]});
    const Uuid talk = asset(model, "talk.mp4").id, owner = asset(model, "owner.mp4").id;
    // talk 0–5, beach 5–9, owner 9–15.
    lineUp(model, {{"talk.mp4", 5}, {"beach.mp4", 4}, {"owner.mp4", 6}});
    // What both say is known, as it is once the editor has listened.
    const auto man = heard(model, asset(model, "talk.mp4"));
    const auto woman = heard(model, asset(model, "owner.mp4"));
    ASSERT_TRUE(man && woman) << "both are heard";
    ASSERT_NE(textOf(*woman).find(" show"), std::string::npos) << textOf(*woman);
    ASSERT_NE(textOf(*man).find(" water"), std::string::npos) << textOf(*man);
    ASSERT_EQ(textOf(*man).find(" show"), std::string::npos) << textOf(*man);

    const auto soundOf = [&](const Project& p, const Uuid& file) -> const Clip* {
        for (const Clip& c : p.clips)
            if (c.assetID == file && c.kind == ClipKind::audio) return &c;
        return nullptr;
    };
    const auto shotOf = [&](const Project& p, const Uuid& file) -> const Clip* {
        for (const Clip& c : p.clips)
            if (c.assetID == file && c.kind == ClipKind::video) return &c;
        return nullptr;
    };
    struct Row {
        const char* request;
        Uuid changed;  // the talker whose clip changes; the other stays as it was
        bool louder;   // its sound turned up, else its picture's grade changed
    };
    for (const Row& row : std::vector<Row>{
             {"make the woman talking about the car show louder", owner, true},
             {"turn up the lady who talks about the show", owner, true},
             {"make the guy talking about the water black and white", talk, false},
             {"the man speaking about cold water needs a warmer look", talk, false},
             {"the guy talking about the water looks too blue", talk, false},
             // A voice told by whose it is, with its "'s" typed or not, is that talker's alone.
             {"the owners voice is hard to hear, can u raise it", owner, true},
             {"raise the owner's mic a bit", owner, true},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        ASSERT_FALSE(after == before) << note;
        const Uuid other = row.changed == owner ? talk : owner;
        ASSERT_TRUE(soundOf(after, row.changed) && shotOf(after, row.changed)) << note;
        if (row.louder) {
            EXPECT_GT(soundOf(after, row.changed)->gainDB, soundOf(before, row.changed)->gainDB + 1) << note;
        } else {
            EXPECT_NE(shotOf(after, row.changed)->grade, shotOf(before, row.changed)->grade) << note;
        }
        EXPECT_EQ(*soundOf(after, other), *soundOf(before, other)) << "the other talker's sound is as it was: " << note;
        EXPECT_EQ(*shotOf(after, other), *shotOf(before, other)) << "and its picture: " << note;
        expectOneUndoRestores(model, steps, before, note);
    }

    // A talker told by what they ask about is one item of a swap: the two trade places and the
    // other talker stays where it was.
    for (const char* request : {"swap the beach and the lady asking about the car show",
                                "swap the woman who asks about the show and the beach"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, request);
        const Project after = model.project();
        ASSERT_TRUE(shotOf(after, owner) && shotOf(after, asset(model, "beach.mp4").id)) << note;
        EXPECT_LT(shotOf(after, owner)->start, shotOf(after, asset(model, "beach.mp4").id)->start) << note;
        EXPECT_EQ(*shotOf(after, talk), *shotOf(before, talk)) << "the other talker stays: " << note;
        expectOneUndoRestores(model, steps, before, note);
    }

    // One person, with nothing that tells which of the two (no topic, one neither says, one
    // both say): asked back, nothing changed.
    ASSERT_NE(textOf(*man).find(" old"), std::string::npos) << textOf(*man);
    ASSERT_NE(textOf(*woman).find(" old"), std::string::npos) << textOf(*woman);
    for (const char* request : {"make the woman talking louder", "turn up the guy talking about his holidays",
                                "make the woman who talks about old things louder"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::string note = ask(model, request);
        EXPECT_EQ(model.project().clips, before.clips) << note;
        EXPECT_TRUE(mentions(note, {"which one"})) << note;
        EXPECT_TRUE(mentions(note, {"@talk", "talk"}) && mentions(note, {"owner"})) << note;
    }
}

// A name strap for one of the two talkers: over the one whose words hold what they are said to
// talk about, with the words as typed, and nothing else changes; with nothing that tells which,
// asked back with both named, and no title placed.
TEST_F(LocalTalkersEndToEnd, ANameStrapForOneTalkerGoesOverThemOrIsAskedBack) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    const QStringList made = files();
    importAndOpen(model, {made[0], made[1], made[6]});
    // talk 0–5, beach 5–9, owner 9–15.
    lineUp(model, {{"talk.mp4", 5}, {"beach.mp4", 4}, {"owner.mp4", 6}});
    ASSERT_TRUE(heard(model, asset(model, "talk.mp4")) && heard(model, asset(model, "owner.mp4"))) << "both are heard";
    const auto texts = [](const Project& p) {
        std::vector<Clip> out;
        for (const Clip& c : p.clips)
            if (c.kind == ClipKind::text) out.push_back(c);
        return out;
    };
    {
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, "put a lower third on the woman talking about the car show: \"Margaret Hale - 1957 roadster\"");
        const std::vector<Clip> made = texts(model.project());
        ASSERT_EQ(made.size(), 1u) << note;
        EXPECT_EQ(made.front().text.string, "Margaret Hale - 1957 roadster") << note;
        EXPECT_GE(made.front().start, 9 - 0.05) << note;
        EXPECT_LE(made.front().end(), 15 + 0.05) << note;
        EXPECT_TRUE(mentions(note, {"owner"})) << note;
        EXPECT_FALSE(mentions(note, {"talk.mp4", "@talk"})) << note;
        for (const Clip& c : before.clips) EXPECT_EQ(*model.project().clip(c.id), c) << "only the title is added";
        expectOneUndoRestores(model, steps, before, note);
    }
    for (const char* request : {"lower third on the woman talking about her holidays: \"Margaret Hale\"",
                                "name the guy talking on screen: Tom", "put a lower third on the person speaking saying Sam"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::string note = ask(model, request);
        EXPECT_EQ(model.project().clips, before.clips) << note;
        EXPECT_TRUE(mentions(note, {"which one"})) << note;
        EXPECT_TRUE(mentions(note, {"talk"}) && mentions(note, {"owner"})) << note;
    }
}

}  // namespace
}  // namespace qf::test

namespace qf::test {
namespace {

// The times of the first heard word that is `word`.
std::optional<std::pair<double, double>> timeOf(const Transcript& t, const std::string& word) {
    for (const Transcript::Word& w : t.words)
        if (lowered(w.text).find(word) == 0) return std::pair(w.start, w.end);
    return std::nullopt;
}

// Whether some clip of the file on the picture track plays that moment of the file.
bool plays(const Project& p, const Uuid& file, double at) {
    for (const Clip& c : p.clips)
        if (c.assetID == file && c.kind == ClipKind::video && c.sourceStart <= at &&
            at <= c.sourceStart + c.duration * c.speed)
            return true;
    return false;
}

// A stretch of a talking shot told by what is said in it is cut out of that shot at the pauses
// around its sentence, the rest of the shot and every other shot kept, the clips after closing
// up, in one undo step, the note naming the words cut. Said nowhere, or of no talk at all: asked
// back, nothing changed.
TEST_F(LocalTalkersEndToEnd, AStretchToldByWhatIsSaidIsCutFromItsShotAtThePauses) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    const QStringList made = files(), said = sayers();
    importAndOpen(model, {made[0], made[1], said[0], said[1]});
    const Uuid girl = asset(model, "girl-finds-a-crab.mp4").id, talk = asset(model, "talk.mp4").id;
    // talk 0–5, girl 5–16, beach 16–20; the man in the cap only in the library.
    lineUp(model, {{"talk.mp4", 5}, {"girl-finds-a-crab.mp4", 11}, {"beach.mp4", 4}});
    const auto heardGirl = heard(model, asset(model, "girl-finds-a-crab.mp4"));
    const auto heardCap = heard(model, asset(model, "man-in-a-cap.mp4"));
    ASSERT_TRUE(heardGirl && heard(model, asset(model, "talk.mp4")) && heardCap) << "all are heard";
    ASSERT_NE(textOf(*heardCap).find(" show"), std::string::npos) << textOf(*heardCap);
    const auto bucket = timeOf(*heardGirl, "bucket"), rock = timeOf(*heardGirl, "rock"), keep = timeOf(*heardGirl, "keep");
    ASSERT_TRUE(bucket && rock && keep) << textOf(*heardGirl);
    const Project base = model.project();
    const auto length = [&](const Project& p, const Uuid& file) {
        double out = 0;
        for (const Clip& c : of(p, file, ClipKind::video)) out += c.duration;
        return out;
    };
    struct Row {
        const char* request;
        std::pair<double, double> gone;  // the words cut, in the girl's file
        std::pair<double, double> kept;  // words of another of her sentences, which stay
    };
    for (const Row& row : std::vector<Row>{
             {"cut out the bit where she says can we keep it", *bucket, *rock},
             {"remove the part where she asks to keep it in a bucket", *keep, *rock},
             {"lose the sentence about the bucket please", *bucket, *rock},
             {"take out where she mentions the rock", *rock, *bucket},
         }) {
        SCOPED_TRACE(row.request);
        model.mutate([&](Project& p) { p.clips = base.clips; });
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        EXPECT_FALSE(plays(after, girl, (row.gone.first + row.gone.second) / 2)) << note;
        EXPECT_TRUE(plays(after, girl, (row.kept.first + row.kept.second) / 2)) << note;
        // One sentence and the pauses' halves around it, no more.
        const double cut = length(before, girl) - length(after, girl);
        EXPECT_GT(cut, 1.0) << note;
        EXPECT_LT(cut, 4.5) << note;
        EXPECT_EQ(of(after, talk), of(before, talk)) << "the other talker stays: " << note;
        EXPECT_NEAR(pictureEnd(after), pictureEnd(before) - cut, 0.05) << "the clips after close up: " << note;
        EXPECT_TRUE(mentions(note, {"girl-finds-a-crab"})) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
    for (const char* request : {"cut the bit where she talks about the mountains", "cut the part where the music gets loud",
                                "remove the bit where he says the weather was awful"}) {
        SCOPED_TRACE(request);
        model.mutate([&](Project& p) { p.clips = base.clips; });
        const std::string note = ask(model, request);
        EXPECT_EQ(model.project().clips, base.clips) << note;
    }

    // A library shot told by what is said in it is put in where the request says.
    for (const auto& [request, first] : std::vector<std::pair<const char*, bool>>{
             {"could you add the bit where someone talks about the car show at the very beginning", true},
             {"put the clip where somebody says they drove to the show after the beach", false}}) {
        SCOPED_TRACE(request);
        model.mutate([&](Project& p) { p.clips = base.clips; });
        const std::string note = ask(model, request);
        const std::vector<Clip> shown = pictures(model.project());
        const Uuid cap = asset(model, "man-in-a-cap.mp4").id;
        ASSERT_EQ(of(model.project(), cap, ClipKind::video).size(), 1u) << note;
        const Clip added = of(model.project(), cap, ClipKind::video).front();
        EXPECT_NEAR(added.start, first ? 0 : 20, 0.05) << note;
        EXPECT_EQ(shown.size(), 4u) << note;
    }
}

}  // namespace
}  // namespace qf::test
