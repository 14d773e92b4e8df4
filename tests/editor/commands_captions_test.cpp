// Caption commands with a transcript store whose answers the tests set.

#include "commands_fixture.h"
#include "editor/editor_state.h"
#include "model/caption_targets.h"
#include "render/composition/caption_layout.h"

namespace qf::test {
namespace {

// Runs the model's caption commands against a small project and a transcript store that the tests
// control. SetUp builds a camera clip with linked sound, a song on a second audio track and a
// title, then hands the project to the model. Tests choose clips through the editor state, call a
// command, and read the result back from the project, the undo stack, the alerts or the fake
// transcripts. The clip and asset members are copies kept mainly for their ids, so the current
// state has to be read from the model.
class CaptionsTest : public CommandsFixture {
protected:
    void SetUp() override {
        Project p;
        v1 = p.videoTracks[0].id;
        a1 = p.audioTracks[0].id;
        a2 = p.audioTracks[1].id;
        camera = asset("/nowhere/camera.mov");
        song = asset("/nowhere/song.m4a");
        song.kind = MediaKind::audio;
        const Uuid link = Uuid::random();
        // picture and voice share one linkID, which is how a command given only the picture
        // reaches its sound. music and title carry no link.
        picture = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = camera.id, .start = 0, .duration = 5,
                       .linkID = link};
        voice = Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = camera.id, .start = 0, .duration = 5,
                     .linkID = link};
        music = Clip{.trackID = a2, .kind = ClipKind::audio, .assetID = song.id, .start = 0, .duration = 5};
        title = Clip{.trackID = p.videoTracks[1].id, .kind = ClipKind::text, .start = 0, .duration = 5};
        p.assets = std::vector<MediaAsset>{camera, song};
        // The order matters: WaitingFollowsTheTranscriptStates reaches voice as index 1.
        p.clips = std::vector<Clip>{picture, voice, music, title};
        setProject(model(), p);
        // The camera file is open with sound; the song is not open.
        MediaRuntime open;
        open.asset = camera;
        open.hasVideoTrack = true;
        open.hasAudioTrack = true;
        model().library().media().setRuntime(camera.id, open);
    }
    // An unset flag counts as not captioned. The clip lookup is dereferenced unchecked, so the id
    // must belong to a clip in the current project.
    bool captioned(const Uuid& id) { return model().project().clip(id)->captioned.value_or(false); }

    Uuid v1, a1, a2;
    MediaAsset camera, song;
    Clip picture, voice, music, title;
};

TEST_F(CaptionsTest, TheMenuCaptionsTheLinkedSoundAndTakesItAway) {
    auto& m = model();
    // Only the picture is selected, yet the flag is expected on voice and not on picture: captions
    // belong to the clip that has the sound.
    m.state().setSelection({picture.id});
    EXPECT_TRUE(m.canCaption());
    EXPECT_EQ(m.captionsMenuTitle(), "Add Captions");
    expectOneStep(m, [&] { m.captionsFromMenu(); }, "add captions");
    // The command toggles. That voice is captioned after this second call shows that expectOneStep
    // leaves its step undone, which is why later tests also repeat the call after it.
    m.captionsFromMenu();
    EXPECT_TRUE(captioned(voice.id));
    EXPECT_FALSE(captioned(picture.id));
    ASSERT_TRUE(m.project().captions);
    EXPECT_EQ(m.project().captions->style, CaptionStyle{});
    EXPECT_FALSE(m.project().captions->hidden);
    ASSERT_FALSE(fakeTranscripts.made.empty());
    EXPECT_EQ(fakeTranscripts.made.back(), std::make_pair(camera.path, true));
    EXPECT_EQ(m.captionsMenuTitle(), "Remove Captions");
    m.captionsFromMenu();
    EXPECT_FALSE(captioned(voice.id));
    // Taking captions from the last captioned clip clears the whole caption track, not just the
    // clip's flag.
    EXPECT_FALSE(m.project().captions);
}

TEST_F(CaptionsTest, NothingChosenOrEverythingChosenTakesTheDefaultTargets) {
    auto& m = model();
    EXPECT_FALSE(m.canCaption());
    EXPECT_EQ(m.captionsMenuTitle(), "Add Captions");
    EXPECT_EQ(m.addCaptions(), 1);
    EXPECT_TRUE(captioned(voice.id));
    EXPECT_FALSE(captioned(music.id));  // music on a track nothing ducks under
    // Goes back to a project without captions, so the select-all case starts from the same place.
    m.history().undo();

    m.state().selectAll();
    // Selecting everything counts as making no particular choice: music is in the selection but is
    // still left out, and the count stays 1.
    EXPECT_EQ(m.addCaptions(), 1);
    EXPECT_FALSE(captioned(music.id));
    m.history().undo();

    // A track other tracks duck under is a voice track.
    m.duck(a1, a2, std::nullopt);
    m.state().setSelection({});
    // a1 now ducks under a2, so music becomes a default target. voice stays one although no track
    // ducks under a1.
    EXPECT_EQ(defaultCaptionTargets(m.project()), (std::set<Uuid>{voice.id, music.id}));
}

TEST_F(CaptionsTest, NothingToCaptionSaysWhy) {
    auto& m = model();
    // Leaves only clips that are not default targets, so the command finds nothing even without a
    // selection.
    m.mutate([&](Project& p) { p.clips = std::vector<Clip>{title, music}; });
    presenter.alertAnswers = {kFirstButton, kFirstButton};
    m.captionsFromMenu();
    ASSERT_EQ(presenter.alerts.size(), 1u);
    EXPECT_EQ(presenter.alerts[0].message, "Nothing to caption");
    EXPECT_TRUE(presenter.alerts[0].text.startsWith("Captions come from what's said"));
    EXPECT_TRUE(presenter.alerts[0].buttons.isEmpty());
    m.state().setSelection({title.id});
    // The menu command is still called when canCaption is false. It must then explain itself, with
    // a text that differs between no selection and a selection without sound.
    EXPECT_FALSE(m.canCaption());
    m.captionsFromMenu();
    ASSERT_EQ(presenter.alerts.size(), 2u);
    EXPECT_EQ(presenter.alerts[1].text, "The picked clips have no sound to caption.");
}

TEST_F(CaptionsTest, LocksStopAddingAndRemovingAndFreezesAreNeverTargets) {
    auto& m = model();
    m.state().setSelection({voice.id});
    m.addCaptions();
    // The lock comes after captioning, so there are captions on the locked track for
    // removeCaptions to leave alone.
    lock(m, a1);
    m.state().setSelection({picture.id});
    EXPECT_EQ(m.addCaptions(), 0);
    // The question follows the link too: picture has no flag of its own, but voice does.
    EXPECT_TRUE(m.hasCaptions({picture.id}));
    // A locked track's clips keep their captions, as they keep everything else.
    m.removeCaptions();
    EXPECT_TRUE(captioned(voice.id));
    lock(m, a1, false);
    m.removeCaptions();
    EXPECT_FALSE(captioned(voice.id));

    Clip frozen = music;
    frozen.id = Uuid::random();
    frozen.freeze = true;
    m.mutate([&](Project& p) { p.clips.push_back(frozen); });
    // The freeze is named outright and sits on the unlocked a2, so neither the default choice nor
    // a lock accounts for the empty result.
    EXPECT_TRUE(captionTargets(m.project(), {frozen.id}).empty());
}

TEST_F(CaptionsTest, WaitingFollowsTheTranscriptStates) {
    auto& m = model();
    m.state().setSelection({voice.id});
    m.addCaptions();
    EXPECT_FALSE(m.captionsWaiting());
    // Taken before the state changes, because one change in the store is expected to raise the
    // version by exactly one.
    const int version = m.transcriptVersion();
    fakeTranscripts.set(camera.path, Transcripts::State::working);
    EXPECT_TRUE(m.captionsWaiting());
    EXPECT_EQ(m.transcriptVersion(), version + 1);
    fakeTranscripts.set(camera.path, Transcripts::State::failed);
    // A failed transcript ends the wait just as a finished one would, otherwise the waiting state
    // would never clear.
    EXPECT_FALSE(m.captionsWaiting());
    // A reversed captioned clip shows no captions, so it does not wait either.
    fakeTranscripts.set(camera.path, Transcripts::State::waiting);
    m.mutate([&](Project& p) { p.clips.at(1).reversed = true; });
    EXPECT_FALSE(m.captionsWaiting());
}

TEST_F(CaptionsTest, SelectionAndFocus) {
    auto& m = model();
    m.state().setSelection({picture.id});
    // Clip selection and caption selection exclude each other, so this empties the clip selection.
    // The id is accepted although the project has no captions.
    m.selectCaptions({"A@1"});
    EXPECT_TRUE(m.state().selection().empty());
    EXPECT_EQ(m.state().captionSelection(), std::set<std::string>{"A@1"});
    // Focusing the caption track as a whole drops the selection of single captions.
    m.focusCaptions();
    EXPECT_TRUE(m.state().captionSelection().empty());
    EXPECT_TRUE(m.state().captionsFocused());
    m.releaseCaptions();
    EXPECT_FALSE(m.state().captionsFocused());
    // Delete with only captions selected goes to the captions.
    m.selectCaptions({"A@1"});
    m.deleteSelection(false);
    // All four clips from SetUp are still there.
    EXPECT_EQ(m.project().clips.size(), 4u);
}

TEST_F(CaptionsTest, TypingOverACaptionStoresFixesPerMedia) {
    auto& m = model();
    m.state().setSelection({voice.id});
    m.addCaptions();
    CaptionBlock block;
    block.clipID = voice.id;
    block.assetID = camera.id;
    // source and covers are times in the media, and fixes are stored against them. The second word
    // covers two times, so this two-word block has three places for text: 1.0, 2.0 and 2.5.
    block.words = {{.start = 0, .end = 1, .text = "one", .source = 1.0, .covers = {1.0}},
                   {.start = 1, .end = 2, .text = "two", .source = 2.0, .covers = {2.0, 2.5}}};

    const auto before = m.project();
    // Typing only whitespace leaves the project untouched. Emptying a caption goes through
    // setCaptionText with an empty string, as below.
    m.typeCaptionText(block, " \t ");
    EXPECT_EQ(m.project(), before);
    const auto steps = m.history().undoStack().size();
    m.typeCaptionText(block, "un");
    // Both typed texts belong to one pending live edit, which becomes a single undo step at
    // commitLive. Three words fill the three places one to one: "un" at 1.0, "deux" at 2.0,
    // "trois" at 2.5.
    m.typeCaptionText(block, "un deux trois");
    EXPECT_TRUE(m.history().livePending());
    m.history().commitLive();
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    const auto& fixes = m.project().captionFixes->at(camera.id);
    ASSERT_EQ(fixes.size(), 3u);
    EXPECT_EQ(fixes[0].text, "un");
    EXPECT_EQ(fixes[2].text, "trois");
    // merged is optional, so this checks that it is unset; a stored false would fail.
    EXPECT_FALSE(fixes[0].merged);

    // Four words do not fit three places, so the whole text goes into the first fix and the other
    // two become empty and marked merged. Runs of spaces and the newline shrink to single spaces.
    m.setCaptionText(block, "hello   there\nfriend again");
    // Looked up again after the edit, since the earlier reference may not survive a change to the
    // fixes.
    const auto& merged = m.project().captionFixes->at(camera.id);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].text, "hello there friend again");
    EXPECT_EQ(merged[1].merged, std::optional<bool>(true));
    EXPECT_EQ(merged[1].text, "");

    expectOneStep(m, [&] { m.setCaptionText(block, ""); }, "empty caption");
    m.setCaptionText(block, "");
    for (const auto& f : m.project().captionFixes->at(camera.id)) {
        EXPECT_EQ(f.text, "");
        // Deliberately emptied words stay unmarked, which tells them apart from words whose text
        // moved into a merged neighbour.
        EXPECT_FALSE(f.merged);
    }
}

TEST_F(CaptionsTest, FixesReplaceTheirWordAndStaySorted) {
    // A local copy edited with the free function, so neither the model nor its history is
    // involved.
    Project p = model().project();
    const Uuid media = camera.id;
    setCaptionText(p, media, {3.0}, "c");
    // Added after 3.0 but expected first, which shows that fixes are sorted by time and not by
    // insertion.
    setCaptionText(p, media, {1.0}, "a");
    // 0.0004 away from 3.0 still matches the existing fix, so "C" replaces "c" and the size stays
    // 2.
    setCaptionText(p, media, {3.0004}, "C");  // the same word
    const auto& fixes = p.captionFixes->at(media);
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_EQ(fixes[0].text, "a");
    EXPECT_EQ(fixes[1].text, "C");
    // A no-break space splits words like a plain one, and the double space yields no empty word.
    EXPECT_EQ(captionWords("a\u00A0b  c"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(CaptionsTest, RemovingKeepsFixesOfMediaStillCaptioned) {
    auto& m = model();
    Clip second = voice;
    second.id = Uuid::random();
    // Without the link, second stands alone and removing captions from one clip cannot reach the
    // other.
    second.linkID.reset();
    second.start = 10;
    m.mutate([&](Project& p) {
        p.clips.push_back(second);
        qf::addCaptions(p, {voice.id, second.id});
        setCaptionText(p, camera.id, {1.0}, "kept");
        setCaptionText(p, song.id, {1.0}, "dropped");
    });
    // second still uses the camera, so that fix stays. The song has no captioned clip, so its fix
    // goes even though the call named only voice.
    m.removeCaptions(std::set<Uuid>{voice.id});
    EXPECT_TRUE(m.project().captions);
    ASSERT_TRUE(m.project().captionFixes);
    EXPECT_TRUE(m.project().captionFixes->contains(camera.id));
    EXPECT_FALSE(m.project().captionFixes->contains(song.id));
    // With no captioned clip left, the track and all remaining fixes are cleared.
    m.removeCaptions(std::set<Uuid>{second.id});
    EXPECT_FALSE(m.project().captions);
    EXPECT_FALSE(m.project().captionFixes);
}

TEST_F(CaptionsTest, TheStyleChangesLiveOrAsAStep) {
    auto& m = model();
    const auto steps = m.history().undoStack().size();
    m.setCaptionStyle(false, false, [](CaptionStyle& s) { s.size = 80; });
    EXPECT_EQ(m.history().undoStack().size(), steps);  // no caption track
    m.state().setSelection({voice.id});
    m.addCaptions();
    expectOneStep(m, [&] { m.setCaptionStyle(false, false, [](CaptionStyle& s) { s.size = 80; }); }, "style");
    // The first flag makes the change live, the second lets it commit by itself once the clock
    // moves on. The two changes end as one value, 0.6.
    m.setCaptionStyle(true, true, [](CaptionStyle& s) { s.y = 0.5; });
    m.setCaptionStyle(true, true, [](CaptionStyle& s) { s.y = 0.6; });
    EXPECT_TRUE(m.history().livePending());
    clock.advance(1);
    EXPECT_FALSE(m.history().livePending());
    EXPECT_DOUBLE_EQ(m.project().captions->style.y, 0.6);
    m.setCaptionStyle(true, false, [](CaptionStyle& s) { s.y = 0.7; });
    clock.advance(1);
    EXPECT_TRUE(m.history().livePending());  // left for the caller to commit
}

TEST_F(CaptionsTest, TheTrackIsHiddenOrRemovedAsOneStep) {
    auto& m = model();
    const auto steps = m.history().undoStack().size();
    m.setCaptionsHidden(true);
    EXPECT_EQ(m.history().undoStack().size(), steps);  // no caption track
    EXPECT_FALSE(m.project().captions);

    m.state().setSelection({voice.id});
    m.addCaptions();
    // Gives the project a fix, so that removing the track has one to drop.
    m.mutate([&](Project& p) { setCaptionText(p, camera.id, {1.0}, "fixed"); });
    expectOneStep(m, [&] { m.setCaptionsHidden(true); }, "hide");
    m.setCaptionsHidden(true);
    EXPECT_TRUE(m.project().captions->hidden);
    const auto hiddenSteps = m.history().undoStack().size();
    m.setCaptionsHidden(true);  // already hidden
    EXPECT_EQ(m.history().undoStack().size(), hiddenSteps);

    expectOneStep(m, [&] { m.removeCaptionTrack(); }, "remove track");
    // Focus is set first so that the last check can see it released.
    m.focusCaptions();
    m.removeCaptionTrack();
    EXPECT_FALSE(m.project().captions);
    EXPECT_FALSE(m.project().captionFixes);
    EXPECT_FALSE(m.project().clip(voice.id)->captioned);
    EXPECT_FALSE(m.state().captionsFocused());  // the focus goes with the track
}

TEST_F(CaptionsTest, DeletingSelectedCaptionBlocksEmptiesTheirWordsAsOneStep) {
    auto& m = model();
    // Two sentences of the camera's sound: two blocks on the captioned clip.
    fakeTranscripts.give(camera.path, Transcript{{{0.5, 0.8, "Hello"}, {0.9, 1.2, "there."}, {2.0, 2.3, "Second"},
                                                  {2.4, 2.8, "sentence."}},
                                                 "en_US"});
    m.state().setSelection({voice.id});
    m.addCaptions();
    auto blocks = m.cachedCaptionBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].text(), "Hello there.");
    EXPECT_EQ(blocks[1].text(), "Second sentence.");

    const auto steps = m.history().undoStack().size();
    // An id that matches no block is ignored and does not stop the valid one from being deleted.
    m.selectCaptions({blocks[0].id(), "no such block"});
    m.deleteSelectedCaptions();
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    EXPECT_TRUE(m.state().captionSelection().empty());
    const auto& fixes = m.project().captionFixes->at(camera.id);
    // One fix for each word of the deleted block, at 0.5 and 0.9. The second sentence gets none.
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_EQ(fixes[0].start, 0.5);
    EXPECT_EQ(fixes[1].start, 0.9);
    EXPECT_EQ(fixes[1].text, "");
    // A block whose words are all empty is no longer produced, so only the second sentence
    // remains.
    blocks = m.cachedCaptionBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].text(), "Second sentence.");

    // Nothing selected: nothing happens.
    m.deleteSelectedCaptions();
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    m.history().undo();
    // The blocks follow the project's fixes, so undoing the deletion brings the first one back.
    EXPECT_EQ(m.cachedCaptionBlocks().size(), 2u);
}

}  // namespace
}  // namespace qf::test
