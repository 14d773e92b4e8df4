// The whole-cut branch of the Local run: with a language model that can't
// be used the run ends in an alert; with a scripted one its settings take
// the place of the asks' whole-edit settings, what it couldn't do is what
// the asks left unread, level matching is prepared, and the recipe goes to
// the whole-cut show, or the request back to the user as a refusal.

#include "local_magic_fixture.h"

#include <QThread>

#include "analysis/cache_files.h"
#include "analysis/scene_tag_store.h"
#include "magic/local/local_brain.h"
#include "magic/local/local_captions.h"
#include "model/media_folder.h"
#include "platform/core/worker_pool.h"

namespace qf::test {
namespace {

// These tests drive LocalMagic::run with a scripted language model and check what the run hands
// on. The shared helper installs routes that store the recipe in `started` instead of starting a
// show, then spins the loop until a recipe or a note appears, and the tests inspect whichever
// came. Because either one ends the wait, a test that runs several requests has to clear what the
// last one left before the next. The caption tests go one stage further: they call the stored
// `done` callback themselves, standing in for the show, and follow the run through its wait for
// transcripts.
class LocalMagicRecipeTest : public LocalMagicFixture {
protected:
    // Runs the request with the scripted answer until the show is asked for
    // a cut or a note is written.
    void runWith(const RecipeOut& answer, const QString& request, EditorModel& m) {
        // A fresh model for each run, so its call count starts at zero and the check for exactly
        // one call holds when a test runs several requests.
        model = std::make_unique<ScriptedModel>(answer);
        LocalMagic::Routes r = quietRoutes();
        r.recipeModel = model.get();
        LocalMagic::setRoutesForTesting(r);
        LocalMagic::run(request, m);
        // A failed ASSERT here leaves only this helper, not the calling test, which is why callers
        // check the size of `started` or the note themselves before reading from them.
        ASSERT_TRUE(spinUntil([&] { return !started.empty() || theNote().has_value(); }));
        EXPECT_EQ(model->calls, 1);
    }
    // The routes hold a bare pointer to this model, so the fixture owns it: TearDown resets the
    // routes before the fixture's members are destroyed.
    std::unique_ptr<ScriptedModel> model;
};

// A reader that can't be used, for any other reason.
class UnusableReader final : public RecipeModel {
public:
    std::optional<Reason> unavailability() const override { return Reason::other; }
    RecipeOut fill(const std::string&, const std::string&) const override { return {}; }
};

TEST_F(LocalMagicRecipeTest, WithAReaderThatCantBeUsedTheRunEndsInAnAlert) {
    // Static, because the routes keep its address until TearDown clears them, which is after the
    // test body's locals are gone.
    static const UnusableReader reader;
    LocalMagic::Routes r = LocalMagic::Routes::standard();
    r.recipeModel = &reader;
    LocalMagic::setRoutesForTesting(r);
    EditorModel& m = makeModel();
    addClip(m);
    const Project before = m.project();
    // Queued before the run starts, since the alert comes up while the loop is spinning and has to
    // find its answer waiting.
    presenter.alertAnswers.push_back(kFirstButton);
    MagicThinking::setCurrent(&overlay);  // as if the run had put it up
    LocalMagic::run("make it feel like a dream", m);
    // Checked before the clock or the event loop gets a turn: the status must already be set when
    // run returns.
    EXPECT_EQ(MagicState::shared().status(), QStringLiteral("Reading your request"));
    clock.runDue();
    ASSERT_TRUE(spinUntil([&] { return !presenter.alerts.empty(); }));
    EXPECT_EQ(presenter.alerts[0].message, "Local couldn't read that");
    EXPECT_EQ(presenter.alerts[0].text, "Describing what you want needs a computer with an on-device language model.");
    EXPECT_TRUE(presenter.alerts[0].buttons.isEmpty());
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_EQ(MagicState::shared().status(), std::nullopt);
    EXPECT_TRUE(overlay.ended);
    EXPECT_FALSE(theNote());
    // The failed run must leave the project exactly as it was, compared as a whole and not just by
    // its clips.
    EXPECT_EQ(m.project(), before);
}

TEST_F(LocalMagicRecipeTest, ARunStoppedWhileTheModelWorksEndsSilently) {
    EditorModel& m = makeModel();
    LocalMagic::run("make it feel like a dream", m);
    clock.runDue();
    // Stopped after the due work has run but before any events are processed, so an answer from
    // the model can only reach the main thread once the run is already over.
    MagicShow::stopAll();
    // The answer still comes back; the stopped run shows nothing.
    backgroundWork().waitForIdle();
    // Delivers whatever the worker posted to the main thread. Without this turn of the loop the
    // checks below could pass merely because a late answer had not arrived yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(presenter.alerts.empty());
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_FALSE(theNote());
}

TEST_F(LocalMagicRecipeTest, WhatTheAsksReadIsNoLongerSomethingItCantDo) {
    // Through a run: a title and sound effects asked for leave nothing it can't do.
    flags({"--magic"});
    EditorModel& m = makeModel();
    const std::string request = "make a cut with the title \"Summer\" and add whooshes";
    // The model claims it can do neither thing, but the request's own words were read as a title
    // and as sound effects. Both parts are therefore struck from "add a title, add whooshes",
    // which leaves an empty string.
    const QStringList lines = linesOf(
        [&] { runWith(RecipeOut{.cannotDo = "add a title, add whooshes"}, QString::fromStdString(request), m); });
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].recipe.cannotDo, "");
    EXPECT_EQ(started[0].recipe.title, "Summer");
    EXPECT_TRUE(started[0].recipe.soundEffects);
    // An ASSERT because the next line indexes the list; with no developer line at all, that access
    // would be out of range.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(lines[0].contains(" | can't: ")) << lines[0].toStdString();
}

// The library is prepared once and kept while nothing changes; a scene
// keyword file written or a renamed item is read by the next request.
TEST_F(LocalMagicRecipeTest, TheLibraryIsPreparedOnceAndAgainWhenItsKeywordsOrNamesChange) {
    const MediaAsset dog{.path = temp.str("walk.mp4"), .name = "walk.mp4", .kind = MediaKind::video, .duration = 8};
    const MediaAsset sea{.path = temp.str("sea.mp4"), .name = "sea.mp4", .kind = MediaKind::video, .duration = 8};
    // The files hold a single letter, not a movie. What the index knows of their contents comes
    // from the keyword files written by `tag` below.
    for (const MediaAsset& a : {dog, sea}) ASSERT_TRUE(analysis::writeAtomically(QString::fromStdString(a.path), "x"));
    const std::map<Uuid, QString> files{{dog.id, QString::fromStdString(dog.path)},
                                        {sea.id, QString::fromStdString(sea.path)}};
    // Replaces the asset's keyword file with one holding a single keyword, so a second call for
    // the same asset drops the earlier word instead of adding to it.
    auto tag = [](const MediaAsset& a, const char* keyword) {
        SceneTags t;
        t.tags.push_back({keyword, 0.9, {1.0}});
        ASSERT_TRUE(analysis::writeAtomically(SceneTagStore::cacheFile(QString::fromStdString(a.path)), t.toJsonText()));
    };
    tag(sea, "beach");
    std::vector<MediaAsset> assets{dog, sea};
    // The last argument is the tag store's count of changes. It stays at 0 until the store reports
    // new keywords, and together with the names and the keyword folder's time it decides whether
    // the prepared index can be reused.
    const auto first = LocalMagic::preparedLibrary(assets, files, 0);
    // Results are positions in `assets`: the dog clip is 0 and the sea clip is 1.
    EXPECT_EQ(first->showing({"beach"}), std::vector<std::size_t>{1});
    EXPECT_TRUE(first->showing({"dog"}).empty());
    EXPECT_EQ(LocalMagic::preparedLibrary(assets, files, 0), first) << "nothing changed: the same index";

    // The tag store made the dog's keywords and counted the change.
    tag(dog, "dog");
    const auto tagged = LocalMagic::preparedLibrary(assets, files, 1);
    EXPECT_NE(tagged, first);
    EXPECT_EQ(tagged->showing({"dog"}), std::vector<std::size_t>{0});
    // Another window's store rewrites them: the folder's time moves (past the
    // file system's clock tick, which stamps times more coarsely than it shows).
    QThread::msleep(50);
    tag(dog, "kitchen");
    // The count is still 1, as in the call before, so only the folder's newer time can reveal that
    // the keywords changed.
    const auto rewritten = LocalMagic::preparedLibrary(assets, files, 1);
    EXPECT_EQ(rewritten->showing({"kitchen"}), std::vector<std::size_t>{0}) << "a keyword file written since is read";

    assets[0].name = "dog walk.mp4";
    // Neither the count nor a keyword file has changed here. The new name alone must be enough to
    // have the index built again.
    const auto renamed = LocalMagic::preparedLibrary(assets, files, 1);
    EXPECT_NE(renamed, rewritten);
    EXPECT_EQ(renamed->named("use dog walk only"), std::vector<std::size_t>{0});
}

TEST_F(LocalMagicRecipeTest, LevelMatchingSkipsLockedAndMutedTracks) {
    flags({"--magic-local"});
    EditorModel& m = makeModel();
    const MediaAsset voice{.path = temp.str("voice.wav"), .name = "voice.wav", .kind = MediaKind::audio, .duration = 5};
    const MediaAsset music{.path = temp.str("music.wav"), .name = "music.wav", .kind = MediaKind::audio, .duration = 5};
    m.mutate([&](Project& p) {
        p.assets.push_back(voice);
        p.assets.push_back(music);
        Track muted(TrackKind::audio), locked(TrackKind::audio);
        muted.muted = true;
        locked.locked = true;
        p.audioTracks.push_back(muted);
        p.audioTracks.push_back(locked);
        const Uuid a1 = p.audioTracks[0].id;
        // The clip at 5 seconds is stored ahead of the one at 0, and the expected developer line
        // lists them in that stored order, not by time. Its gain of -2.5 shows that the line
        // reports the gain a clip already has.
        p.clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = voice.id, .start = 5, .duration = 5,
                               .gainDB = -2.5});
        p.clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = voice.id, .start = 0, .duration = 5});
        // A clip without an asset. It appears as "?" in the developer line and adds no name to the
        // list of silent files.
        p.clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .start = 10, .duration = 2});
        // The music is used only on the muted and the locked track, so its name turning up
        // anywhere in the results would mean one of those tracks had been measured.
        p.clips.push_back(Clip{.trackID = muted.id, .kind = ClipKind::audio, .assetID = music.id, .duration = 5});
        p.clips.push_back(Clip{.trackID = locked.id, .kind = ClipKind::audio, .assetID = music.id, .duration = 5});
    });
    const std::string request = "even out the audio levels and fly a drone";
    const QStringList lines =
        linesOf([&] { runWith(RecipeOut{.cannotDo = "Normalise audio, fly a drone"}, QString::fromStdString(request),
                              m); });
    ASSERT_EQ(started.size(), 1u);
    const LocalRecipe& recipe = started[0].recipe;
    EXPECT_TRUE(recipe.levelAudio);
    // "Normalise audio" goes because the request was read as level matching; "fly a drone" stays
    // because nothing read it.
    EXPECT_EQ(recipe.cannotDo, "fly a drone");
    EXPECT_TRUE(recipe.levelGains.empty()) << "no waveforms to measure";
    // Two clips use the voice file, yet its name is listed once.
    EXPECT_EQ(recipe.levelSilent, std::vector<std::string>{"voice.wav"});
    EXPECT_TRUE(recipe.onlyAsked);
    // This compares a whole line, not part of one, so an extra entry for a muted or locked clip
    // would fail it. The dash after each arrow stands where a new gain would be, as nothing could
    // be measured.
    EXPECT_TRUE(lines.contains("MAGIC LEVELS voice.wav@5.0 level none peak none gain -2.5 -> -; "
                               "voice.wav@0.0 level none peak none gain 0 -> -; "
                               "?@10.0 level none peak none gain 0 -> -"))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.startsWith("MAGIC LOCAL recipe -> audio levelled") && l.endsWith(" | can't: fly a drone");
    })) << lines.join('\n').toStdString();
}

TEST_F(LocalMagicRecipeTest, TheRequestsOwnWordsOverruleTheModel) {
    EditorModel& m = makeModel();
    const std::string request = "use each shot and make it 30 seconds";
    // The model's 30 seconds survives because the request says 30 seconds too. It says nothing of
    // using every shot; that comes from the words alone.
    runWith(RecipeOut{.seconds = 30}, QString::fromStdString(request), m);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(started[0].recipe.every);
    EXPECT_TRUE(started[0].recipe.wholeLibrary) << "every clip means the whole library";
    EXPECT_EQ(started[0].recipe.seconds, 30);

    // What the model sets that the words don't say goes.
    started.clear();
    // "a calm cut" names neither a length nor a look, so the model's 45 seconds and "Mono" are
    // both dropped.
    runWith(RecipeOut{.seconds = 45, .pace = "fast", .look = "Mono"}, "a calm cut", m);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].recipe.seconds, std::nullopt);
    EXPECT_EQ(started[0].recipe.look, std::nullopt);
}

TEST_F(LocalMagicRecipeTest, TheFolderARequestPointsAtChoosesTheFilesToCutFrom) {
    struct Case {
        const char* request;
        bool subFolder;  // the file in Trips/sub is kept too
    } cases[] = {
        {"use @folder:Trips without sub-folders", false},
        {"use @folder:Trips", true},
        {"use @folder:Trips:only", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        started.clear();
        EditorModel& m = makeModel();
        Project p;
        // Only Trips is listed as a folder. The file in Trips/sub belongs to it by path alone, and
        // c.mov lies outside it, so no case may keep that one.
        p.folders = CowVector<MediaFolder>{MediaFolder{.path = "/m/Trips"}};
        p.assets.push_back(
            MediaAsset{.path = "/m/Trips/a.mov", .name = "a.mov", .kind = MediaKind::video, .duration = 5});
        p.assets.push_back(
            MediaAsset{.path = "/m/Trips/sub/b.mov", .name = "b.mov", .kind = MediaKind::video, .duration = 5});
        p.assets.push_back(MediaAsset{.path = "/m/c.mov", .name = "c.mov", .kind = MediaKind::video, .duration = 5});
        // The model gets this very project, so the asset ids in `p` can be compared directly with
        // those in the recipe.
        EditorModelTestAccess::assign(m, p);
        runWith(RecipeOut{}, QString::fromUtf8(c.request), m);
        ASSERT_EQ(started.size(), 1u);
        std::set<Uuid> kept{p.assets[0].id};
        if (c.subFolder) kept.insert(p.assets[1].id);
        // The sets must match exactly: a file too many fails just as a missing one does.
        EXPECT_EQ(started[0].recipe.keepOnly, kept);
    }
}

TEST_F(LocalMagicRecipeTest, ARequestForNothingLocalCanDoGetsARefusalNote) {
    // Ends only the general refusals. The reply to a question and the planners' own reasons stand
    // without it.
    const QString tail =
        ". It can change the length, the pace, the look, the music, the frame shape (vertical, square), and which "
        "files to use or take out, by name. For anything that needs understanding what's in your shots, use Claude or "
        "ChatGPT.";
    // `picture`: the timeline holds a silent movie clip, else nothing.
    struct Case {
        // An empty `cannotDo` means the model named nothing: the general note then quotes the
        // request, and the developer line says "that" in place of a reason.
        const char* request;
        const char* cannotDo;
        QString note;
        const char* line;
        bool picture = false;
    } cases[] = {
        // Nothing read at all: the request itself is named back.
        {"do the dishes", "",
         QString::fromUtf8("Local didn't find a change it can make in \u201Cdo the dishes\u201D, so it left your "
                           "video as it was") + tail,
         "MAGIC LOCAL said: (nothing done) that"},
        {"blorp", "",
         QString::fromUtf8("Local didn't find a change it can make in \u201Cblorp\u201D, so it left your video as it "
                           "was") + tail,
         "MAGIC LOCAL said: (nothing done) that"},
        {"who is in this shot?", "",
         "Local only edits your video, so it left it as it was. To ask a question, use Claude or ChatGPT.",
         "MAGIC LOCAL said: (nothing done) that"},
        {"can you fly a drone?", "fly a drone", "Local can't fly a drone, so it left your video as it was" + tail,
         "MAGIC LOCAL said: (nothing done) fly a drone"},
        // Requests a particular planner would take but for the timeline: its own reason.
        {"add captions", "add captions",
         "There's no one talking to caption. Pick a clip with sound and ask again.",
         "MAGIC LOCAL said: (nothing done) There's no one talking to caption. Pick a clip with sound and ask again.",
         true},
        {"add one more clip to the end", "", "There's no edit on the timeline to add to.",
         "MAGIC LOCAL said: (nothing done) There's no edit on the timeline to add to."},
    };
    flags({"--magic", "--magic-local"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        started.clear();
        MagicAgent::shared().setNote(std::nullopt);
        EditorModel& m = makeModel();
        if (c.picture) addClip(m);
        // Guards the table: each request must be one that isGeneral turns down, or the case would
        // not test the path meant here.
        ASSERT_FALSE(LocalBrain::isGeneral(c.request));
        // The overlay is shared by all the cases and would still be marked as ended from the one
        // before, so the check below would pass without the run taking it down.
        overlay.ended = false;
        MagicThinking::setCurrent(&overlay);
        const QStringList lines =
            linesOf([&] { runWith(RecipeOut{.cannotDo = c.cannotDo}, QString::fromUtf8(c.request), m); });
        EXPECT_TRUE(started.empty());
        ASSERT_TRUE(theNote());
        EXPECT_EQ(theNote()->text, c.note);
        EXPECT_FALSE(theNote()->changed);
        EXPECT_EQ(theNote()->detail, "On this computer");
        EXPECT_TRUE(overlay.ended);
        EXPECT_FALSE(MagicState::shared().busy());
        ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();  // the recipe line, then this; no note line
        EXPECT_TRUE(lines[0].startsWith("MAGIC LOCAL \""));
        EXPECT_EQ(lines[1], c.line);
    }
}

// Carries a run past the show's answer, where captions asked for along with a cut are added. The
// gate holds transcripts back, so a test can look at the project or edit it while the run is
// waiting.
class LocalMagicCutCaptionsTest : public LocalMagicRecipeTest {
protected:
    // "make a new cut and add captions" up to the show's answer: the show commits
    // a cut of a talking clip as one step and reports it.
    EditorModel& cutMade(bool changed) {
        EditorModel& m = gatedModel();
        const std::string request = "make a new cut and add captions";
        // Checks first that the words are read as both a new cut and captions; without both, the
        // run would never reach the step these tests are about.
        const Asks asks = LocalMagic::read(QString::fromStdString(request), m.project(), {});
        EXPECT_TRUE(asks.first(Ask::What::newCut) && asks.first(Ask::What::captions));
        runWith(RecipeOut{}, QString::fromStdString(request), m);
        // An EXPECT, since ASSERT can't be used in a function that returns a value. The `at(0)`
        // below then throws on an empty list instead of reading past its end.
        EXPECT_EQ(started.size(), 1u);
        beforeCut = m.project();
        if (changed) talkingClip(m);
        // Taken after the cut is committed, so this depth already counts the cut's own step. The
        // tests measure from here whether captions joined that step or added another.
        afterCut = m.history().undoStack().size();
        // Plays the show's part: reports the cut as finished and lets the run go on, with
        // `changed` saying whether there is a cut to caption.
        started.at(0).done("Made an 8-second cut.", changed);
        return m;
    }
    Project beforeCut;
    std::size_t afterCut = 0;
};

TEST_F(LocalMagicCutCaptionsTest, CaptionsJoinTheNewCutsUndoStep) {
    if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
    EditorModel& m = cutMade(true);
    // The gate is still closed, so the run has to be waiting here with no note written yet.
    EXPECT_EQ(MagicState::shared().status(), QStringLiteral("Listening"));
    EXPECT_FALSE(theNote());
    gate->release();
    ASSERT_TRUE(spinUntil([] { return theNote().has_value(); }));
    EXPECT_EQ(theNote()->text, "Made an 8-second cut. Added a caption track, but no speech was heard in the cut.");
    EXPECT_TRUE(theNote()->changed);
    EXPECT_EQ(MagicState::shared().status(), std::nullopt);
    EXPECT_TRUE(m.project().captions.has_value());
    // The depth is the same as right after the cut, so the captions were folded into its step and
    // not pushed as a new one.
    EXPECT_EQ(m.history().undoStack().size(), afterCut);
    ASSERT_TRUE(theNote()->stepDepth);
    EXPECT_EQ(*theNote()->stepDepth, afterCut);
    m.history().undo();  // the library keeps its media; the timeline goes back
    EXPECT_TRUE(m.project().clips.empty()) << "one undo takes the cut and its captions";
    EXPECT_FALSE(m.project().captions.has_value());
}

TEST_F(LocalMagicCutCaptionsTest, CaptionsAreAStepOfTheirOwnWhenAnotherStepCameOnTop) {
    if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
    EditorModel& m = cutMade(true);
    // Puts a foreign step on top of the cut. Folding captions into the top step would now mix them
    // with this edit, so they need their own: the cut at `afterCut`, this edit one above it, the
    // captions two above.
    m.mutate([](Project& p) { p.inPoint = 1.0; });  // while the captions wait for transcripts
    const Project edited = m.project();
    gate->release();
    ASSERT_TRUE(spinUntil([] { return theNote().has_value(); }));
    EXPECT_TRUE(m.project().captions.has_value());
    EXPECT_EQ(m.history().undoStack().size(), afterCut + 2);
    EXPECT_FALSE(theNote()->stepDepth) << "the run's work is no longer one step on top: no Undo";
    m.history().undo();
    EXPECT_EQ(m.project(), edited) << "only the captions were undone";
}

TEST_F(LocalMagicCutCaptionsTest, NoCaptionsWhenTheShowMadeNoCut) {
    EditorModel& m = cutMade(false);
    ASSERT_TRUE(theNote());
    EXPECT_EQ(theNote()->text, "Made an 8-second cut.");
    EXPECT_FALSE(theNote()->changed);
    // With no cut made, no transcript is even requested. That is why this test needs neither a
    // speech model nor the gate opened.
    EXPECT_EQ(gate->asked, 0);
    EXPECT_EQ(m.project(), beforeCut);
}

}  // namespace
}  // namespace qf::test
