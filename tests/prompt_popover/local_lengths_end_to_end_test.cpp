// Lengths asked of a new cut through the real Local run, on real media made
// here with ffmpeg: a beach, a city and a lake of fifteen seconds each, and a
// twelve-second song with a kick every 0.6 s (100 bpm). A new cut asked for a
// length comes out at that length within a frame when the footage allows,
// the song played again under it when shorter; a cut the footage cannot
// fill says so, and blames the song only when the song held it back. On an
// edit, a note names the lengths before and after whenever the length
// changed.

#include <cmath>
#include <regex>

#include <QFileInfo>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/local/road/local_magic.h"
#include "media/media_store.h"
#include "support/media_fixtures.h"
#include "edit_reading.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

constexpr double kFrame = 1.0 / 30;

class LocalLengthsEndToEnd : public WindowPopoverFixture {
protected:
    LocalLengthsEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }

    static QStringList media() {
        MediaFixtures& m = MediaFixtures::shared();
        const QStringList video = MediaFixtures::h264Video();
        const QStringList sound = MediaFixtures::aacSound();
        const auto movie = [&](const QString& name, const QString& picture, const QString& noise) {
            return m.make(name, QStringList{"-f", "lavfi", "-i", picture + "=size=320x180:rate=30:duration=15", "-f",
                                            "lavfi", "-i", noise + ":duration=15"} +
                                    video + sound);
        };
        return {movie("beach.mp4", "testsrc2", "anoisesrc=color=brown:amplitude=0.3"),
                movie("city.mp4", "smptebars", "sine=frequency=330"),
                movie("lake.mp4", "testsrc", "anoisesrc=color=pink:amplitude=0.2"),
                m.make("groove12.wav", {"-f", "lavfi", "-i",
                                        "aevalsrc=exprs='0.8*sin(2*PI*60*t)*exp(-30*mod(t\\,0.6))':s=44100:d=12"})};
    }


    static std::optional<Uuid> named(const Project& p, const std::string& file) {
        for (const MediaAsset& a : p.assets)
            if (QFileInfo(QString::fromStdString(a.path)).fileName().toStdString() == file) return a.id;
        return std::nullopt;
    }
};

TEST_F(LocalLengthsEndToEnd, ANewCutReachesTheLengthAskedAndANoteSaysOnlyWhatIsTrue) {
    const QStringList files = media();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files);
    const Uuid song = *named(model.project(), "groove12.wav");

    struct Row {
        std::string request;
        double length;                  // what the cut comes out at
        std::vector<std::string> only;  // the files the shots come from; empty: any
        bool music;                     // the song is under the cut
        bool short_;                    // the note says the footage fell short
    };
    const std::vector<Row> rows{
        {"make a 20 second video of the beach and the city", 20, {"beach.mp4", "city.mp4"}, false, false},
        {"a fast 15 second cut with music", 15, {}, true, false},
        {"make a 25 second cut to the beat", 25, {}, true, false},
        {"make a 40 second video of the lake", 15, {"lake.mp4"}, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        model.mutate([](Project& p) { p.clips = std::vector<Clip>{}; });
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const double end = pictureEnd(after);
        if (row.short_) {
            EXPECT_LE(end, row.length + kFrame) << note;
            EXPECT_GT(end, row.length - 2) << "as far as the footage goes: " << note;
            EXPECT_TRUE(mentions(note, {"enough good footage"})) << note;
        } else {
            EXPECT_NEAR(end, row.length, kFrame + 1e-6) << note;
            EXPECT_FALSE(mentions(note, {"couldn't"})) << note;
        }
        EXPECT_FALSE(mentions(note, {"ends with the song"})) << "the song plays again under a longer cut: " << note;
        const std::string seconds = std::to_string(std::lround(end)) + "-second";
        EXPECT_TRUE(mentions(note, {seconds.c_str()})) << note;
        for (const Clip& c : pictures(after)) {
            if (row.only.empty()) continue;
            const std::optional<MediaAsset> a = after.asset(c.assetID);
            ASSERT_TRUE(a);
            const std::string file = QFileInfo(QString::fromStdString(a->path)).fileName().toStdString();
            EXPECT_NE(std::find(row.only.begin(), row.only.end(), file), row.only.end()) << file << ": " << note;
        }
        const auto pieces = of(after, song);
        if (row.music) { ASSERT_FALSE(pieces.empty()) << note; }
        if (!pieces.empty()) {
            double songEnd = 0;
            for (const Clip& c : pieces) songEnd = std::max(songEnd, c.end());
            EXPECT_NEAR(songEnd, end, kFrame + 1e-6) << "the song ends with the picture: " << note;
        }
    }

    // On an edit, whatever the request, a changed length is named as before
    // and after, and the figures are the edit's own.
    const std::regex lengths(R"(([0-9]+\.[0-9])s to ([0-9]+\.[0-9])s)");
    bool changed = false;
    for (const std::string request : {"make it punchier", "make it calmer", "make it faster"}) {
        SCOPED_TRACE(request);
        model.mutate([](Project& p) { p.clips = std::vector<Clip>{}; });
        ask(model, "make a 30 second video with music");
        const double was = pictureEnd(model.project());
        const std::string note = ask(model, request);
        const double now = pictureEnd(model.project());
        std::smatch m;
        if (std::abs(now - was) > 0.05) {
            changed = true;
            ASSERT_TRUE(std::regex_search(note, m, lengths)) << "the lengths before and after: " << note;
            EXPECT_NEAR(std::stod(m[1].str()), was, 0.051) << note;
            EXPECT_NEAR(std::stod(m[2].str()), now, 0.051) << note;
        } else {
            EXPECT_FALSE(std::regex_search(note, m, lengths)) << "no lengths when the length held: " << note;
        }
    }
    EXPECT_TRUE(changed) << "a change of pace changes the length of an edit";

    // A length the edit already has is said to be so, and nothing is cut or stretched for it.
    model.mutate([](Project& p) { p.clips = std::vector<Clip>{}; });
    ask(model, "make a 30 second video with music");
    const Project before = model.project();
    ASSERT_NEAR(pictureEnd(before), 30, kFrame + 1e-6);
    for (const std::string request : {"make it 30 seconds long", "can you make the video 30 seconds please"}) {
        SCOPED_TRACE(request);
        const std::string note = ask(model, request);
        EXPECT_TRUE(mentions(note, {"already 30 seconds long"})) << note;
        EXPECT_FALSE(mentions(note, {"looks good"})) << note;
        EXPECT_TRUE(model.project() == before) << note;
    }

    // A teaser, a trailer or a short version asked of the edit there is a shorter cut of it, half
    // its length when no length is said, never the edit said to look good as it is.
    for (const std::string request : {"make a short teaser", "make a trailer", "cut a teaser from this",
                                      "make a short version", "make a highlight reel"}) {
        SCOPED_TRACE(request);
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, request);
        const double now = pictureEnd(model.project());
        EXPECT_NEAR(now, 15, 1) << note;
        EXPECT_FALSE(mentions(note, {"looks good"})) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}


// A shot told by words that describe it is that shot alone, though a word inside the
// description is another shot's name: "the girl asking to sit in the engine" cuts the girl's
// shot only, by the seconds said; the remark on how it plays asks nothing more of it.
TEST_F(LocalLengthsEndToEnd, AShotToldByItsDescriptionIsTheOnlyShotCut) {
    MediaFixtures& m = MediaFixtures::shared();
    const QStringList video = MediaFixtures::h264Video();
    const QStringList sound = MediaFixtures::aacSound();
    const auto movie = [&](const QString& name, const QString& picture, const QString& noise) {
        return m.make(name, QStringList{"-f", "lavfi", "-i", picture + "=size=320x180:rate=30:duration=10", "-f",
                                        "lavfi", "-i", noise + ":duration=10"} +
                                video + sound);
    };
    const QStringList files{movie("siren-and-engine.mp4", "smptebars", "sine=frequency=880"),
                            movie("girl-asks-to-sit.mp4", "testsrc2", "anoisesrc=color=pink:amplitude=0.2")};
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files);
    const MediaAsset siren = *model.project().asset(*named(model.project(), "siren-and-engine.mp4"));
    const MediaAsset girl = *model.project().asset(*named(model.project(), "girl-asks-to-sit.mp4"));
    const std::vector<std::string> requests{
        "the girl asking to sit in the engine drags, take 2 seconds off the end of it",
        "trim 2 seconds off the end of the girl sitting in the engine",
    };
    for (const std::string& request : requests) {
        SCOPED_TRACE(request);
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            placeShot(p, siren, 0, 5);
            placeShot(p, girl, 5, 6);
        });
        const std::string note = ask(model, request);
        const Project after = model.project();
        for (const Clip& c : after.clips) {
            if (c.kind != ClipKind::video) continue;
            if (c.assetID == siren.id) {
                EXPECT_NEAR(c.start, 0, kFrame) << note;
                EXPECT_NEAR(c.duration, 5, kFrame) << "the engine shot is as it was: " << note;
            } else {
                EXPECT_NEAR(c.start, 5, kFrame) << note;
                EXPECT_NEAR(c.duration, 4, kFrame) << "the girl's shot, 2 seconds off its end: " << note;
                EXPECT_NEAR(c.sourceStart, 0, kFrame) << note;
            }
        }
        EXPECT_EQ(note.find("siren-and-engine"), std::string::npos) << note;
    }
}
}  // namespace
}  // namespace qf::test
