// Sequence format, Match Sequence to Clip, Reveal in Media and the export target.

#include "commands_fixture.h"
#include "editor/document_history.h"
#include "editor/editor_state.h"

namespace qf::test {
namespace {

// Exercises the commands that set the sequence format, find the media behind a clip or selection
// and remember an export target. The format changes in two ways: matchSequence takes it from a
// movie and snaps the frame rate, while setSequence and setFPS take the values given or return a
// refusal. Rejected input must change nothing, so tests compare the project or the undo depth
// before and after.
class SequenceTest : public CommandsFixture {
protected:
    void SetUp() override {
        Project p;
        v1 = p.videoTracks[0].id;
        setProject(model(), p);
    }
    Uuid v1;
};

TEST_F(SequenceTest, MatchingSnapsTheRateAndLeavesHDR) {
    auto& m = model();
    m.setHDR(true);
    struct Case {
        double reported;
        double rate;
    };
    // The closest standard rate wins: 29.99 is 0.01 away from 30 but 0.02 from 29.97. 48 goes up
    // to 50, 24.5 comes down to 24, and a movie reporting 0 gets 30.
    for (const auto& c : {Case{29.97, 29.97}, Case{29.99, 30}, Case{48, 50}, Case{0, 30}, Case{24.5, 24}}) {
        MediaAsset movie = asset("/nowhere/m.mov");
        movie.width = 3840;
        movie.height = 2160;
        movie.fps = c.reported;
        m.matchSequence(movie);
        EXPECT_EQ(m.project().width, 3840);
        EXPECT_EQ(m.project().height, 2160);
        EXPECT_DOUBLE_EQ(m.project().fps, c.rate) << c.reported;
        // Has to hold after snapping as well: a movie at 48 counts as matching the sequence at 50,
        // or a match just made would still look outstanding.
        EXPECT_TRUE(m.sequenceMatches(movie)) << c.reported;
        EXPECT_TRUE(m.project().settingsLocked);
        EXPECT_EQ(m.project().hdr, std::optional<bool>(true));
    }
    // Depth after the successful matches. A photo and a movie with width 0 are ignored, so neither
    // may add to it.
    const auto steps = m.history().undoStack().size();
    MediaAsset photo = asset("/nowhere/p.jpg");
    photo.kind = MediaKind::image;
    m.matchSequence(photo);
    MediaAsset flat = asset("/nowhere/f.mov");
    flat.width = 0;
    m.matchSequence(flat);
    EXPECT_EQ(m.history().undoStack().size(), steps);

    // A size the saved project could not be opened with again is not taken.
    for (const auto& [w, h] : {std::pair{8, 8}, std::pair{15, 1080}, std::pair{20000, 1080}, std::pair{1920, 16385}}) {
        // Each side has to lie between 16 and 16384. Every pair breaks that on at least one side,
        // 15 and 16385 by a single pixel.
        MediaAsset odd = asset("/nowhere/odd.mov");
        odd.width = w;
        odd.height = h;
        m.matchSequence(odd);
        EXPECT_EQ(m.history().undoStack().size(), steps) << w << "x" << h;
        EXPECT_EQ(m.project().width, 3840);
    }
    // The limits themselves are allowed, here the smallest width with the greatest height.
    MediaAsset smallest = asset("/nowhere/s.mov");
    smallest.width = 16;
    smallest.height = 16384;
    m.matchSequence(smallest);
    EXPECT_EQ(m.project().width, 16);
    EXPECT_EQ(m.project().height, 16384);
}

TEST_F(SequenceTest, TheMovieToMatchIsTheFirstSelectedMovie) {
    auto& m = model();
    MediaAsset movie = asset("/nowhere/m.mov");
    const Clip title = clipOn(v1, ClipKind::text, 0, 2);
    Clip first = clipOn(v1, ClipKind::video, 2, 2);
    first.assetID = Uuid::random();  // not in the library
    Clip second = clipOn(v1, ClipKind::video, 4, 2);
    second.assetID = movie.id;
    m.mutate([&](Project& p) {
        p.assets.push_back(movie);
        p.clips = std::vector<Clip>{title, first, second};
    });
    m.state().setSelection({title.id, second.id});
    EXPECT_EQ(m.matchableAsset(), movie);
    // Matching looks at the first movie clip selected and gives up when its media is missing,
    // whereas reveal goes on to the second clip. The title is passed over by both.
    m.state().setSelection({title.id, first.id, second.id});
    EXPECT_FALSE(m.matchableAsset());
    EXPECT_EQ(m.revealableAsset(), movie);  // the first with media in the library
}

TEST_F(SequenceTest, HDRIsStoredAsTrueOrAbsent) {
    auto& m = model();
    const auto steps = m.history().undoStack().size();
    // An absent value already means off, so there is nothing to change and no step to record.
    m.setHDR(false);
    EXPECT_EQ(m.history().undoStack().size(), steps);
    m.setHDR(true);
    EXPECT_EQ(m.project().hdr, std::optional<bool>(true));
    m.setHDR(false);
    EXPECT_FALSE(m.project().hdr);
    // The settings remain locked even though the stored HDR value is gone again.
    EXPECT_TRUE(m.project().settingsLocked);
    // Plants a stored false directly, which setHDR does not write itself. Turning HDR off then
    // leaves it alone, as the project is already off; it is not tidied to absent.
    m.mutate([](Project& p) { p.hdr = false; });
    m.setHDR(false);
    EXPECT_EQ(m.project().hdr, std::optional<bool>(false));
}

TEST_F(SequenceTest, FormatsTheProjectCannotLiveWithAreRefused) {
    auto& m = model();
    struct Size {
        int width;
        int height;
        bool accepted;
    };
    for (const auto& s : {Size{0, 1080, false}, Size{1920, -4, false}, Size{15, 100, false}, Size{16385, 100, false},
                          Size{16, 16384, true}, Size{1280, 720, true}}) {
        const Project before = m.project();
        const auto refusal = m.setSequence(s.width, s.height);
        // An empty result means success and a message means refusal, hence the negation.
        EXPECT_EQ(!refusal, s.accepted) << s.width << "x" << s.height;
        if (s.accepted) {
            EXPECT_EQ(m.project().width, s.width);
            EXPECT_TRUE(m.project().settingsLocked);
        } else {
            EXPECT_EQ(m.project(), before);
            // The message names the upper limit even when the size was too small.
            EXPECT_TRUE(refusal->contains("16384"));
        }
    }
    // NaN is listed because it fails every ordered comparison, so a bare test for fps <= 0 would
    // let it through.
    for (double fps : {0.0, -25.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        const Project before = m.project();
        EXPECT_TRUE(m.setFPS(fps)) << fps;
        EXPECT_EQ(m.project(), before);
    }
    EXPECT_FALSE(m.setFPS(23.5));  // not snapped to a standard rate
    EXPECT_DOUBLE_EQ(m.project().fps, 23.5);
}

TEST_F(SequenceTest, RevealShowsTheItemWhereTheLibraryPlacesIt) {
    auto& m = model();
    MediaAsset inFolder = asset("/media/shoot/day1/a.mov");
    MediaAsset loose = asset("/elsewhere/b.mov");
    const Clip a = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = inFolder.id, .start = 0, .duration = 2};
    const Clip b = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = loose.id, .start = 2, .duration = 2};
    m.mutate([&](Project& p) {
        p.folders = CowVector<MediaFolder>{MediaFolder{.path = "/media/shoot"}};
        p.assets = std::vector<MediaAsset>{inFolder, loose};
        p.clips = std::vector<Clip>{a, b};
    });
    // Selected beforehand so that the reveal has a folder selection to clear.
    m.state().setFolderSelection({"/media/shoot"});
    m.revealInMedia(a.id);
    // Opens day1, where the file sits, though the project lists just the parent /media/shoot. The
    // loose file lies under no listed folder, so its reveal leaves the media folder unset.
    EXPECT_EQ(m.state().mediaFolder(), std::optional<std::string>("/media/shoot/day1"));
    EXPECT_EQ(m.state().mediaSelection(), std::set<Uuid>{inFolder.id});
    EXPECT_TRUE(m.state().folderSelection().empty());
    ASSERT_TRUE(m.state().mediaReveal());
    m.revealInMedia(b.id);
    EXPECT_FALSE(m.state().mediaFolder());
    // Target and selection are the same for a repeated reveal, so the token is what tells the two
    // requests apart.
    const Uuid firstToken = m.state().mediaReveal()->token;
    m.revealInMedia(b.id);  // the same item again still scrolls the library to it
    EXPECT_NE(m.state().mediaReveal()->token, firstToken);
    EXPECT_EQ(m.state().mediaReveal()->target, MediaPick::asset(loose.id));
    EXPECT_EQ(m.state().mediaAnchor(), MediaPick::asset(loose.id));
}

TEST_F(SequenceTest, TheExportTargetIsRememberedWithoutAnUndoStep) {
    auto& m = model();
    m.history().undo();
    const auto steps = m.history().undoStack().size();
    m.setExportTarget("Film", "/out");
    EXPECT_EQ(m.project().exportName, std::optional<std::string>("Film"));
    EXPECT_EQ(m.project().exportDir, std::optional<std::string>("/out"));
    // The target is stored in the project, so it makes the document dirty even though the undo
    // stack keeps its depth.
    EXPECT_TRUE(m.history().isDirty());
    EXPECT_EQ(m.history().undoStack().size(), steps);
    int published = 0;
    // Connected after the first call, so the counter covers just the repeat, which changes nothing
    // and must stay silent.
    QObject::connect(&m.history(), &DocumentHistory::projectChanged, [&] { ++published; });
    m.setExportTarget("Film", "/out");
    EXPECT_EQ(published, 0);
}

}  // namespace
}  // namespace qf::test
