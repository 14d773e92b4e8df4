// Copy and paste within and across tabs, duplicate, and inserting items at
// the playhead.

#include "commands_fixture.h"
#include "editor/editor_state.h"

namespace qf::test {
namespace {

// Every test here starts from one 20 s movie whose picture lies on V2 and whose sound lies on A1,
// both at 2–6 s and joined by one link id. The picture sits on the second video track on purpose:
// a paste that fell back to the first one would be noticed.
class ClipboardTest : public CommandsFixture {
protected:
    void SetUp() override {
        Project p;
        v1 = p.videoTracks[0].id;
        v2 = p.videoTracks[1].id;
        a1 = p.audioTracks[0].id;
        movie = asset("/nowhere/movie.mov");
        movie.duration = 20;
        p.assets.push_back(movie);
        const Uuid link = Uuid::random();
        picture = clipOn(v2, ClipKind::video, 2, 4);
        picture.assetID = movie.id;
        picture.linkID = link;
        voice = clipOn(a1, ClipKind::audio, 2, 4);
        voice.assetID = movie.id;
        voice.linkID = link;
        // The picture is stored before the voice, and tests rely on that order when they read
        // index 0 as the video clip.
        p.clips = std::vector<Clip>{picture, voice};
        setProject(model(), p);
    }
    // Finds what a command added by leaving out the ids known before it ran. The result keeps the
    // project's stored order and holds copies, so it stays usable after later edits change or
    // remove the clips.
    std::vector<Clip> newClips(const EditorModel& m, const std::set<Uuid>& old) const {
        std::vector<Clip> out;
        for (const Clip& c : m.project().clips)
            if (!old.contains(c.id)) out.push_back(c);
        return out;
    }

    Uuid v1, v2, a1;
    MediaAsset movie;
    Clip picture, voice;
};

TEST_F(ClipboardTest, CopyTakesLinkPartnersButNotLockedOnes) {
    auto& m = model();
    // Only the picture is selected; the second clip on the clipboard can come only through the
    // shared link id.
    m.state().setSelection({picture.id});
    m.copySelection();
    EXPECT_EQ(EditorModel::clipboard().clips.size(), 2u);
    // Starts are kept relative to the earliest copied clip, so 2 becomes 0 and a paste only has to
    // add the playhead time.
    EXPECT_EQ(EditorModel::clipboard().clips[0].start, 0);
    // Track positions are looked up by the id of the copied clip and count from zero within the
    // track kind: V2 is 1.
    EXPECT_EQ(EditorModel::clipboard().trackIndex.at(picture.id), 1);
    // Both clips use the same movie, which is carried once.
    EXPECT_EQ(EditorModel::clipboard().assets.size(), 1u);
    // With A1 locked the voice is left behind. The second copy also replaces the first: the count
    // drops to one instead of growing to three.
    lock(m, a1);
    m.copySelection();
    ASSERT_EQ(EditorModel::clipboard().clips.size(), 1u);
    EXPECT_EQ(EditorModel::clipboard().clips[0].kind, ClipKind::video);
}

TEST_F(ClipboardTest, PastingTwiceInOneTabMakesIndependentCopies) {
    auto& m = model();
    m.state().setSelection({picture.id});
    m.copySelection();
    placePlayhead(m, 10);
    m.paste();
    auto first = newClips(m, {picture.id, voice.id});
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(m.state().selection().size(), 2u);
    for (const Clip& c : first) EXPECT_TRUE(m.state().selection().contains(c.id));
    // The pair lasts 4 s and goes in at 10, so the playhead lands on 14.
    EXPECT_DOUBLE_EQ(m.transport().playhead(), 14);  // the end of what was pasted
    EXPECT_EQ(first[0].linkID, first[1].linkID);
    // The pasted pair shares a fresh link id. Had it kept the old one, the copies would count as
    // partners of the originals and be taken along by commands on them.
    EXPECT_NE(first[0].linkID, picture.linkID);
    EXPECT_EQ(first[0].trackID, v2);

    // The first paste left the playhead at 14. Going back to 10 makes the second paste cover
    // exactly the same 10–14 s.
    placePlayhead(m, 10);
    m.paste();
    std::set<Uuid> before{picture.id, voice.id, first[0].id, first[1].id};
    auto second = newClips(m, before);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(second[0].linkID, first[0].linkID);
    EXPECT_FALSE(m.project().clip(first[0].id));  // overwritten where they overlap
}

// Within one tab a clip whose own track is locked may move to another unlocked track of its kind;
// a new track is made only when there is none. Pasting into another tab follows a stricter rule,
// tested further down.
TEST_F(ClipboardTest, SameTabTracksFollowLocks) {
    auto& m = model();
    m.state().setSelection({picture.id});
    m.copySelection();
    lock(m, v2);
    placePlayhead(m, 10);
    m.paste();
    auto pasted = newClips(m, {picture.id, voice.id});
    const auto video = std::find_if(pasted.begin(), pasted.end(), [](const Clip& c) { return c.kind == ClipKind::video; });
    EXPECT_EQ(video->trackID, v1);  // the first unlocked video track

    // Both video tracks are locked now, so the paste has to append one.
    lock(m, v1);
    const std::size_t tracks = m.project().videoTracks.size();
    placePlayhead(m, 20);
    // Taken again after the first paste, so that its clips at 10–14 s do not count as new ones.
    std::set<Uuid> old;
    for (const Clip& c : m.project().clips) old.insert(c.id);
    m.paste();
    EXPECT_EQ(m.project().videoTracks.size(), tracks + 1);
    pasted = newClips(m, old);
    for (const Clip& c : pasted)
        if (c.kind == ClipKind::video) {
            EXPECT_EQ(c.trackID, m.project().videoTracks.back().id);
        }
}

// The clipboard carries the media entries themselves, not just their ids, so a paste works even
// after the project has lost them.
TEST_F(ClipboardTest, SameTabPasteBringsBackRemovedMedia) {
    auto& m = model();
    m.state().setSelection({picture.id});
    m.copySelection();
    m.mutate([](Project& p) {
        p.clips.clear();
        p.assets.clear();
    });
    placePlayhead(m, 1);
    m.paste();
    ASSERT_EQ(m.project().assets.size(), 1u);
    // The entry comes back whole, id included, which is why the pasted clips can keep their asset
    // id.
    EXPECT_EQ(m.project().assets[0], movie);
    for (const Clip& c : m.project().clips) EXPECT_EQ(c.assetID, movie.id);
    // The paste must also reach the media store: the last entry it recorded holds just this movie.
    ASSERT_FALSE(storeOf().restored.empty());
    EXPECT_EQ(storeOf().restored.back(), std::vector<MediaAsset>{movie});
}

TEST_F(ClipboardTest, AcrossTabsMediaIsMatchedAndTracksGoByPosition) {
    auto& m = model();
    m.state().setSelection({picture.id});
    m.copySelection();

    auto& other = makeCommandsModel();
    Project p;  // V1 V2 A1 A2, the same movie under another id
    MediaAsset same = movie;
    // With a different id for the same file, the pasted clips are only right if their asset ids
    // are rewritten to this project's entry.
    same.id = Uuid::random();
    p.assets.push_back(same);
    setProject(other, p);
    placePlayhead(other, 3);
    other.paste();
    ASSERT_EQ(other.project().clips.size(), 2u);
    EXPECT_EQ(other.project().assets.size(), 1u);  // matched by path, not added again
    for (const Clip& c : other.project().clips) {
        EXPECT_EQ(c.assetID, same.id);
        EXPECT_DOUBLE_EQ(c.start, 3);
        const Uuid expected = c.kind == ClipKind::video ? p.videoTracks[1].id : p.audioTracks[0].id;  // V2 to V2
        EXPECT_EQ(c.trackID, expected);
    }
    // Pasted at 3 with a length of 4 s, so the playhead ends on 7.
    EXPECT_DOUBLE_EQ(other.transport().playhead(), 7);
    EXPECT_EQ(other.state().selection().size(), 2u);

    // A locked V2, or no V2 at all: a new video track, never another one.
    for (int variant = 0; variant < 2; ++variant) {
        // The fresh project has no media, so the movie has to be added in each round, and nothing
        // is left over from the paste before.
        Project q;
        if (variant == 0)
            q.videoTracks.at(1).locked = true;
        else
            q.videoTracks = std::vector<Track>{q.videoTracks[0]};
        setProject(other, q);
        other.paste();
        const auto& tracks = other.project().videoTracks;
        // Variant 0 has V1 and a locked V2 and grows to three tracks; variant 1 has only V1 and
        // grows to two. V1 is unlocked in both and still not used, unlike in a paste within one
        // tab.
        EXPECT_EQ(tracks.size(), variant == 0 ? 3u : 2u) << variant;
        for (const Clip& c : other.project().clips)
            if (c.kind == ClipKind::video) {
                EXPECT_EQ(c.trackID, tracks.back().id) << variant;
            }
        // A media file this project lacks is added as it was.
        EXPECT_EQ(other.project().assets.size(), 1u);
        EXPECT_EQ(other.project().assets[0].id, movie.id);
    }
}

TEST_F(ClipboardTest, AClosedSourceTabPastesLikeAnotherTab) {
    auto& source = makeCommandsModel();
    // The source works on a copy of the same project, so picture.id is valid in both tabs.
    Project p = model().project();
    setProject(source, p);
    source.state().setSelection({picture.id});
    source.copySelection();
    EXPECT_TRUE(EditorModel::clipboard().isFrom(source));
    // Removing the entry closes the tab. The reference source must not be used from here on; the
    // clipboard belongs to no single model and keeps its content.
    models.erase(std::find_if(models.begin(), models.end(), [&](const auto& m) { return m.get() == &source; }));
    EXPECT_FALSE(EditorModel::clipboard().isFrom(model()));
    model().paste();
    // The two clips already there plus the two pasted ones.
    EXPECT_EQ(model().project().clips.size(), 4u);
}

TEST_F(ClipboardTest, DuplicateFollowsTheSelectionWithoutTouchingTheClipboard) {
    auto& m = model();
    const Clip a = clipOn(v1, ClipKind::solid, 2, 2);
    const Clip b = clipOn(v1, ClipKind::solid, 3, 4);  // overlapping on purpose: spacing is kept
    Clip b2 = b;
    b2.trackID = v2;
    m.mutate([&](Project& p) { p.clips = std::vector<Clip>{a, b2}; });
    // Emptied first, so that finding it empty at the end shows that duplicating wrote nothing to
    // it.
    EditorModel::clipboard() = {};
    m.state().setSelection({a.id, b2.id});
    placePlayhead(m, 0);
    expectOneStep(m, [&] { m.duplicateSelection(); }, "duplicate");
    m.state().setSelection({a.id, b2.id});
    // Run again to look at the result. Exactly two new clips are expected, so the step check above
    // must have left the project as it was.
    m.duplicateSelection();
    auto copies = newClips(m, {a.id, b2.id});
    ASSERT_EQ(copies.size(), 2u);
    std::sort(copies.begin(), copies.end(), [](const Clip& x, const Clip& y) { return x.start < y.start; });
    // The selection spans 2–7 s, and the copies start where it ends: everything shifts by 5 s. So
    // 2–4 becomes 7–9 and 3–7 becomes 8–12, with the overlap of 1 s kept.
    EXPECT_DOUBLE_EQ(copies[0].start, 7);
    EXPECT_DOUBLE_EQ(copies[0].start + copies[0].duration, 9);
    EXPECT_DOUBLE_EQ(copies[1].start, 8);
    EXPECT_DOUBLE_EQ(copies[1].start + copies[1].duration, 12);
    EXPECT_TRUE(EditorModel::clipboard().clips.empty());
    // Unlike a paste, duplicating leaves the playhead alone.
    EXPECT_DOUBLE_EQ(m.transport().playhead(), 0);

    m.state().setPage(EditorPage::exportPage);
    // On the export page both commands must do nothing at all, which includes not recording an
    // empty undo step.
    const auto steps = m.history().undoStack().size();
    m.duplicateSelection();
    m.addAtPlayhead(DragPayload::text());
    EXPECT_EQ(m.history().undoStack().size(), steps);
    m.copySelection();  // copy and paste still work there
    EXPECT_FALSE(EditorModel::clipboard().clips.empty());
}

TEST_F(ClipboardTest, ItemLengths) {
    auto& m = model();
    MediaAsset longMovie = asset("/nowhere/long.mov");
    longMovie.duration = 10.02;
    MediaAsset blink = asset("/nowhere/blink.mov");
    blink.duration = 0.01;
    MediaAsset photo = asset("/nowhere/photo.jpg");
    photo.kind = MediaKind::image;
    photo.duration = 0;
    m.mutate([&](Project& p) {
        // Lengths are cut to whole frames of the project, so the rate is fixed here to give round
        // numbers.
        p.fps = 25;
        p.assets.push_back(longMovie);
        p.assets.push_back(blink);
        p.assets.push_back(photo);
    });
    // 10.02 s at 25 fps is 250.5 frames; the half frame is dropped, leaving 250 frames or 10 s.
    EXPECT_DOUBLE_EQ(m.payloadDuration(DragPayload::asset(longMovie.id)), 10.0);
    // 0.01 s is a quarter of a frame. Dropping it would give an empty clip, so one frame is the
    // least.
    EXPECT_DOUBLE_EQ(m.payloadDuration(DragPayload::asset(blink.id)), 1.0 / 25);
    // A still has no length of its own and gets 5 s, as do an unknown asset and a generated item
    // below.
    EXPECT_DOUBLE_EQ(m.payloadDuration(DragPayload::asset(photo.id)), 5);
    EXPECT_DOUBLE_EQ(m.payloadDuration(DragPayload::asset(Uuid::random())), 5);
    EXPECT_DOUBLE_EQ(m.payloadDuration(DragPayload::solid()), 5);
}

TEST_F(ClipboardTest, AddingAtThePlayhead) {
    auto& m = model();
    MediaAsset mute = asset("/nowhere/mute.mov");
    mute.hasAudio = false;
    m.mutate([&](Project& p) {
        p.assets.push_back(mute);
        p.clips.clear();
    });
    placePlayhead(m, 1);
    m.addAtPlayhead(DragPayload::asset(movie.id));
    ASSERT_EQ(m.project().clips.size(), 2u);
    EXPECT_EQ(m.project().clips[0].linkID, m.project().clips[1].linkID);
    // Needed beside the comparison above, since two clips without any link would compare equal
    // too.
    EXPECT_TRUE(m.project().clips[0].linkID);
    EXPECT_EQ(m.project().clips[0].trackID, v1);
    EXPECT_EQ(m.project().clips[1].trackID, a1);
    EXPECT_EQ(m.state().selection().size(), 2u);
    // A movie without sound adds a single clip, so the count goes from 2 to 3.
    m.addAtPlayhead(DragPayload::asset(mute.id));
    EXPECT_EQ(m.project().clips.size(), 3u);
    EXPECT_EQ(m.project().clips[2].trackID, v2);  // V1 is taken there
    // An asset id the project does not know adds nothing.
    m.addAtPlayhead(DragPayload::asset(Uuid::random()));
    EXPECT_EQ(m.project().clips.size(), 3u);

    // A text goes to the earliest free spot on the lowest track.
    m.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{clipOn(v1, ClipKind::solid, 0, 10), clipOn(v2, ClipKind::solid, 0, 12)};
    });
    placePlayhead(m, 3);
    m.addAtPlayhead(DragPayload::text());
    const Clip& text = m.project().clips.back();
    EXPECT_EQ(text.kind, ClipKind::text);
    EXPECT_EQ(text.trackID, v1);
    // V1 is free from 10 and V2 only from 12, so the text starts at 10, although the playhead is
    // at 3.
    EXPECT_DOUBLE_EQ(text.start, 10);
    EXPECT_EQ(text.text, TextStyle{});
}

}  // namespace
}  // namespace qf::test
