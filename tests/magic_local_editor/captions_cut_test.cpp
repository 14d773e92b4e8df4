// Captions added to a new cut join the cut's undo step only while that step
// is still the newest one.

#include "editor/document_history.h"
#include "local_waits_fixture.h"
#include "magic/local/ask_reader.h"

namespace qf::test {
namespace {

// Checks, on a one-clip talking cut, whether captions are folded into the undo step that made the
// cut or become a step of their own. The fixture builds the cut and waits for the captions'
// answer, and the tests then compare undo stack sizes and project contents before and after. The
// handle from LocalCutStep::of has to be taken right after the cut, before other edits, since it
// stands for the newest step at that moment. The last test takes captions away along with another
// ask and expects its answer without a wait.
class CaptionsCutTest : public LocalWaitsFixture {
protected:
    // A talking clip (picture and linked sound) made as one edit step, the
    // way the show commits a cut.
    EditorModel& withCut() {
        EditorModel& m = makeModel();
        talk = MediaAsset{.path = temp.str("talk.mov"), .name = "talk.mov", .kind = MediaKind::video, .duration = 8,
                          .hasAudio = true};
        EditorModelTestAccess::assign(m, [&] {
            Project p;
            p.assets = std::vector<MediaAsset>{talk};
            return p;
        }());
        // The picture and sound go in through a single mutate, so one undo removes both; the
        // shared linkID ties them as a pair.
        m.mutate([&](Project& p) {
            const Uuid link = Uuid::random();
            p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = talk.id,
                                   .start = 0, .duration = 8, .linkID = link});
            p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = talk.id,
                                   .start = 0, .duration = 8, .linkID = link});
        });
        return m;
    }
    std::string addToCut(EditorModel& m, const std::optional<LocalCutStep>& cut) {
        std::optional<std::string> said;
        LocalCaptions::addToCut(m, transcripts, cut, [&](std::string s) { said = std::move(s); });
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value. On a timeout the caller gets an empty string, so its own comparison of the answer
        // fails too.
        EXPECT_TRUE(spinUntil([&] { return said.has_value(); }, 30));
        return said.value_or("");
    }
    static bool captioned(const EditorModel& m) {
        // Both halves are needed: a caption track on the project and at least one clip flagged. A
        // clip whose flag was never set counts as not captioned.
        return m.project().captions && std::any_of(m.project().clips.begin(), m.project().clips.end(), [](const Clip& c) {
                   return c.captioned.value_or(false);
               });
    }

    MediaAsset talk;
};

TEST_F(CaptionsCutTest, JoinsTheCutWhileItIsTheNewestStep) {
    EditorModel& m = withCut();
    const auto cut = LocalCutStep::of(m);
    const auto steps = m.history().undoStack().size();
    EXPECT_EQ(addToCut(m, cut), "Added a caption track, but no speech was heard in the cut.");
    EXPECT_TRUE(captioned(m));
    EXPECT_EQ(m.history().undoStack().size(), steps);
    m.history().undo();  // one undo takes the cut and its captions away together
    EXPECT_TRUE(m.project().clips.empty());
}

TEST_F(CaptionsCutTest, IsAStepOfItsOwnAfterAnotherEditOrWithoutAKnownCut) {
    struct Case {
        const char* name;
        std::function<void(EditorModel&)> after;  // what happens between the cut and the captions
        bool remembered;
    } cases[] = {
        {"another edit", [](EditorModel& m) { m.mutate([](Project& p) { p.inPoint = 1.0; }); }, true},
        {"cut undone", [](EditorModel& m) { m.history().undo(); }, true},
        {"no cut remembered", [](EditorModel&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorModel& m = withCut();
        // Taken before the case's own change, so in the first two cases it names a step that is no
        // longer the newest.
        const auto cut = LocalCutStep::of(m);
        c.after(m);
        const Project before = m.project();
        const auto steps = m.history().undoStack().size();
        // False only for the undone cut, as undoing it takes out both clips and leaves nothing to
        // caption.
        const bool hadClips = !before.clips.empty();
        const std::string said = addToCut(m, c.remembered ? std::optional(cut) : std::nullopt);
        if (!hadClips) {
            EXPECT_EQ(said, "No one talks in the cut, so there are no captions.");
            EXPECT_EQ(m.project(), before);
            EXPECT_TRUE(m.history().canRedo());  // the undone cut can still come back
            continue;
        }
        EXPECT_TRUE(captioned(m));
        EXPECT_EQ(m.history().undoStack().size(), steps + 1);
        m.history().undo();
        EXPECT_EQ(m.project(), before);  // only the captions were undone
    }
}

TEST_F(CaptionsCutTest, CombinedRemovalNeitherListensNorWaits) {
    EditorModel& m = withCut();
    open(m, talk);
    // Sets the caption track and the sound clip's flag by hand, so there are captions to remove
    // without any transcript being asked for.
    m.mutate([](Project& p) {
        p.captions = CaptionTrack{};
        p.clips.mutateWhere([](const Clip& c) { return c.kind == ClipKind::audio; }, [](Clip& c) { c.captioned = true; });
    });
    const std::string request = "add a title at the end and remove the captions";
    const Asks asks = AskReader::read(request, {m.project()});
    ASSERT_EQ(asks.asks.size(), 2u);
    EXPECT_TRUE(asks.first(Ask::What::captions) && asks.first(Ask::What::captions)->remove);
    int listening = 0;
    std::optional<LocalPointed::Outcome> answer;
    LocalCombined::plan(asks.asks, {}, m, transcripts, [&] { ++listening; },
                        [&](LocalPointed::Outcome o) { answer = std::move(o); });
    // Checked straight after the call with no spinUntil, so an answer that came later would fail
    // here.
    ASSERT_TRUE(answer);  // answered at once: nothing was awaited
    EXPECT_EQ(listening, 0);
    EXPECT_TRUE(transcripts.states().empty());
    // The request gives the title no words, so the answer quotes “Title”; the two sentences follow
    // the order of the asks.
    EXPECT_EQ(answer->said, "Added a title, \u201cTitle\u201d, over the last 2 seconds. Removed the captions.");
}

}  // namespace
}  // namespace qf::test
