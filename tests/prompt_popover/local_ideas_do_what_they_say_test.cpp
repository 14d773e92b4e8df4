// Every idea the Local tab's Ideas menu shows, picked from the menu in the
// offscreen window and run on this computer, on real media made here: once
// on a project with an edit (a talking movie with a pause, a beach with
// surf-like noise, a city with a tone and a photo, a song in the library),
// once on a project with only sound on its tracks. Each result is checked
// against the idea's own words, and a picture of the window with its note is
// written to the build folder after each run.

#include <cmath>
#include <map>

#include <QPainter>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/planning/frame_fill.h"
#include "magic/local/road/local_magic.h"
#include "edit_reading.h"
#include "made_media.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

// What a run left: the project before and after, and the note.
struct Result {
    const Project& before;
    const Project& after;
    std::string note;
};

using Check = std::function<void(const Result&)>;

class LocalIdeasDoWhatTheySay : public WindowPopoverFixture {
protected:
    LocalIdeasDoWhatTheySay() {
        LocalMagic::setRoutesForTesting(std::nullopt);
        Defaults::shared().set("speechLanguage", "en_US");
        transcripts.languageChanged();
    }


    // The window with the popover drawn where it stands over it.
    void windowPicture(const QString& name) {
        processEvents();
        QPixmap shot = window->grab();
        if (QWidget* pop = button().popover(); pop && pop->isVisible()) {
            QPainter p(&shot);
            p.drawPixmap(pop->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()), pop->grab());
        }
        const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
        QDir().mkpath(dir);
        EXPECT_TRUE(shot.save(dir + "/" + name + ".png")) << name.toStdString();
    }

    // Picks every idea the menu shows for the project, checks its result
    // with the check of its name and takes it back with the note's Undo.
    void runShownIdeas(EditorModel& model, bool hasEdit, const std::map<QString, Check>& checks,
                       const QString& label) {
        const Project before = model.project();
        for (const IdeaSection& s : LocalIdeas::sections(hasEdit)) {
            for (const Idea& idea : s.ideas) {
                SCOPED_TRACE(label.toStdString() + ": " + idea.name.toStdString());
                const std::size_t steps = model.history().undoStack().size();
                const std::size_t alerts = presenter.alerts.size();
                askIdea(idea, true);
                ASSERT_TRUE(runUntil([&] { return noteView() != nullptr || presenter.alerts.size() > alerts; }, 180))
                    << "the run ends in a note";
                runUntil([] { return !MagicState::shared().busy() && !MagicShow::current(); }, 10);
                ASSERT_EQ(presenter.alerts.size(), alerts) << presenter.alerts.back().text.toStdString();
                const auto note = MagicAgent::shared().note();
                ASSERT_TRUE(note);
                const Project after = model.project();
                windowPicture(QString("local_idea_result_%1_%2").arg(label, idea.name).replace(' ', '_'));
                const auto check = checks.find(idea.name);
                if (check == checks.end()) {
                    ADD_FAILURE() << "nothing checks what this idea does";
                } else {
                    check->second(Result{before, after, note->text.toStdString()});
                }
                if (model.history().undoStack().size() == steps + 1) {
                    click(noteView()->undoButton());
                    processEvents();
                } else {
                    EXPECT_EQ(after.clips, before.clips) << "a change that is not one undo step";
                }
                EXPECT_EQ(model.project().clips, before.clips) << "Undo takes the whole edit back";
                EXPECT_EQ(model.project().width, before.width);
            }
        }
    }
};

double soundEnd(const std::vector<Clip>& clips) {
    double end = 0;
    for (const Clip& c : clips) end = std::max(end, c.end());
    return end;
}

TEST_F(LocalIdeasDoWhatTheySay, EachShownIdeaDoesWhatItsWordsSayOnAnEditAndOnSoundAlone) {
    const QStringList files = madeMedia();
    ASSERT_EQ(files.size(), 6);
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    // Every file but the second photo.
    importAndOpen(model, {files[0], files[1], files[2], files[3], files[5]});
    const MediaAsset talk = asset(model, "talk.mp4"), beach = asset(model, "beach.mp4"),
                     city = asset(model, "city.mp4"), photo = asset(model, "photo.png"),
                     song = asset(model, "song.wav");
    const std::optional<Transcript> said = heard(model, talk);
    ASSERT_TRUE(said && said->words.size() > 5) << "the talking movie is heard";

    // The edit: talk, beach, city and the photo on V1, the movies' sound on A1.
    model.mutate([&](Project& p) {
        double at = 0;
        for (const auto& [a, length] : std::vector<std::pair<MediaAsset, double>>{
                 {talk, 5.5}, {beach, 4}, {city, 4}, {photo, 3}}) {
            const bool movie = a.kind == MediaKind::video;
            const std::optional<Uuid> link = movie ? std::optional(Uuid::random()) : std::nullopt;
            p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = movie ? ClipKind::video : ClipKind::image,
                                   .assetID = a.id, .start = at, .duration = length, .linkID = link});
            if (link)
                p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = a.id,
                                       .start = at, .duration = length, .linkID = link});
            at += length;
        }
    });
    const double edit = pictureEnd(model.project());

    // The talking movie is cut only between its words, and its sentences
    // stay unless the note says what was taken out.
    const auto talkWhole = [&](const Result& r) {
        // Where the edit already cut inside a word is not the run's doing.
        const auto was = cutsInsideWords(r.before, talk.id, *said);
        for (const auto& [t, word] : cutsInsideWords(r.after, talk.id, *said)) {
            const bool before = std::any_of(was.begin(), was.end(), [&](const auto& w) { return std::abs(w.first - t) < 1e-3; });
            if (!before) ADD_FAILURE() << "the talking movie is cut at " << t << " inside \"" << word << "\": " << r.note;
        }
    };
    const auto keepsHalf = [&](const Result& r) {
        EXPECT_GE(pictureEnd(r.after), edit / 2 - 1e-6) << "at least half the edit stays: " << r.note;
        talkWhole(r);
    };
    // The song under the whole picture and no longer than it.
    const auto songUnderPicture = [&](const Result& r) {
        const auto pieces = of(r.after, song.id);
        ASSERT_FALSE(pieces.empty()) << "the song is used: " << r.note;
        EXPECT_NEAR(soundEnd(pieces), pictureEnd(r.after), 1.0 / 30 + 1e-6) << "the song ends with the picture";
        EXPECT_FALSE(mentions(r.note, {"no music"})) << r.note;
    };
    const auto lengthNear = [](double seconds, double slack) {
        return [seconds, slack](const Result& r) {
            const double length = pictureEnd(r.after);
            EXPECT_LE(length, seconds + slack) << r.note;
            // Shorter than asked only when the media runs out, and then the note says so.
            if (length < seconds - slack) {
                EXPECT_TRUE(mentions(r.note, {"only had enough", "can't be", "ends with the song"})) << r.note;
            }
        };
    };
    const auto filled = [](const Result& r) {
        for (const Clip& c : pictures(r.after)) {
            const auto a = r.after.asset(c.assetID);
            ASSERT_TRUE(a);
            EXPECT_GE(c.transform ? c.transform->scale : 1.0,
                      fillScale(a->width, a->height, r.after.width, r.after.height) - 0.001)
                << a->name << " sits in a band of the frame: " << r.note;
        }
    };
    const auto eightTimes = [](const Result& r) {
        ASSERT_FALSE(pictures(r.after).empty()) << r.note;
        for (const Clip& c : r.after.clips)
            if (c.kind == ClipKind::video) { EXPECT_NEAR(c.speed, 8, 1e-9) << r.note; }
        EXPECT_TRUE(mentions(r.note, {"8x", "8×", "800"})) << "the note names the speed: " << r.note;
    };
    const auto levelsEvened = [](const Result& r) {
        EXPECT_EQ(pictures(r.after).size(), pictures(r.before).size()) << "no picture added: " << r.note;
        ASSERT_EQ(r.after.clips.size(), r.before.clips.size()) << "no clip added or taken away: " << r.note;
        int gained = 0;
        for (const Clip& c : r.after.clips) gained += c.kind == ClipKind::audio && std::abs(c.gainDB) > 0.05;
        EXPECT_GE(gained, 1) << "gains on the audio clips: " << r.note;
        EXPECT_TRUE(mentions(r.note, {"same level"})) << r.note;
    };
    const auto all = [](std::vector<Check> checks) {
        return [checks](const Result& r) {
            for (const Check& c : checks) c(r);
        };
    };

    const std::map<QString, Check> onEdit{
        {"Tighten it",
         all({keepsHalf, [&](const Result& r) {
                  EXPECT_LT(pictureEnd(r.after), edit - 0.1) << "shorter: " << r.note;
              }})},
        {"Cut to the beat", all({songUnderPicture, talkWhole})},
        {"One look",
         [&](const Result& r) {
             EXPECT_EQ(pictures(r.after).size(), pictures(r.before).size()) << "the same shots: " << r.note;
             for (const Clip& c : pictures(r.after)) EXPECT_EQ(lookOf(c), "Film print") << r.note;
             EXPECT_NEAR(pictureEnd(r.after), edit, 1e-6) << "the same length";
             EXPECT_TRUE(mentions(r.note, {"film print"})) << r.note;
         }},
        {"Clean it up", keepsHalf},
        {"Quick cut", all({songUnderPicture, talkWhole})},
        {"30-second highlight", all({songUnderPicture, lengthNear(30, 1.5), talkWhole})},
        {"Vertical reel",
         all({filled, lengthNear(20, 1.5), talkWhole,
              [](const Result& r) {
                  EXPECT_EQ(r.after.width, 1080);
                  EXPECT_EQ(r.after.height, 1920);
              }})},
        {"Timelapse", all({eightTimes, songUnderPicture})},
        {"Slow and calm", all({lengthNear(60, 1.5), talkWhole})},
        {"Even out levels", levelsEvened},
    };
    runShownIdeas(model, true, onEdit, "edit");

    // Only sound: the talking movie's sound, the surf and the tone, and the song.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = talk.id,
                               .start = 0, .duration = 5.5});
        p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = beach.id,
                               .start = 5.5, .duration = 4});
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = city.id,
                               .start = 0, .duration = 5});
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song.id,
                               .start = 5, .duration = 4.5});
    });
    // A new cut is made from the library's pictures.
    const auto newCut = [](const Result& r) {
        EXPECT_FALSE(pictures(r.after).empty()) << "a cut with picture: " << r.note;
    };
    const std::map<QString, Check> onSound{
        {"Quick cut", all({newCut, songUnderPicture, talkWhole})},
        {"30-second highlight", all({newCut, songUnderPicture, lengthNear(30, 1.5), talkWhole})},
        {"Vertical reel", all({newCut, filled, lengthNear(20, 1.5), talkWhole})},
        {"Timelapse", all({eightTimes, songUnderPicture})},
        {"Slow and calm", all({newCut, lengthNear(60, 1.5), talkWhole})},
        {"Even out levels", levelsEvened},
    };
    runShownIdeas(model, false, onSound, "sound");
}

}  // namespace
}  // namespace qf::test
