// Clicking in the library and removing items and folders from it.

#include "commands_fixture.h"
#include "editor/editor_state.h"

namespace qf::test {
namespace {

// Drives the library's clicks and removals against a small tree: the linked folder /A with media
// at three depths, one file outside it, and two clips that use the media in /A and /A/B. Tests set
// the held keys through keys and queue the answer to a confirmation in the presenter before
// calling the command. They then read three places that have to agree afterwards: the project's
// media, clips and hidden paths, the editor state's selections, and the library's incoming files.
class LibraryTest : public CommandsFixture {
protected:
    void SetUp() override {
        // Read at the moment of each click, so a test changes the held keys by assigning to keys.
        services->modifiers = [this] { return keys; };
        Project p;
        v1 = p.videoTracks[0].id;
        root = MediaFolder{.path = "/A"};
        top = asset("/A/top.mov");
        top.name = "top";
        deep = asset("/A/B/deep.mov");
        deep.name = "deep";
        deeper = asset("/A/B/C/deeper.mov");
        deeper.name = "deeper";
        loose = asset("/elsewhere/loose.mov");
        loose.name = "loose";
        p.folders = CowVector<MediaFolder>{root};
        p.assets = std::vector<MediaAsset>{top, deep, deeper, loose};
        usesDeep = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = deep.id, .start = 0, .duration = 2};
        usesTop = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = top.id, .start = 2, .duration = 2};
        p.clips = std::vector<Clip>{usesDeep, usesTop};
        setProject(model(), p);
    }
    // Gives an empty list when the project has no hidden list at all; a test that cares about the
    // difference looks at hiddenMedia itself.
    std::vector<std::string> hidden() {
        if (!model().project().hiddenMedia) return {};
        return model().project().hiddenMedia->get();
    }

    Qt::KeyboardModifiers keys = Qt::NoModifier;
    Uuid v1;
    MediaFolder root;
    MediaAsset top, deep, deeper, loose;
    Clip usesDeep, usesTop;
};

TEST_F(LibraryTest, ClicksSelectInDisplayOrder) {
    auto& m = model();
    // A rename or search being typed in the library ends with every click.
    int textEditsEnded = 0;
    services->endTextEditing = [&textEditsEnded] { ++textEditsEnded; };
    const Uuid incoming = Uuid::random();
    // Folders, media and files still coming in share one display order, and a Shift range runs
    // through it without regard to kind.
    const std::vector<MediaPick> items{MediaPick::folder("/A/B"), MediaPick::asset(top.id), MediaPick::asset(loose.id),
                                       MediaPick::incoming(incoming), MediaPick::asset(deep.id)};
    // Clips are selected on the timeline so the first click can show that picking in the library
    // clears them.
    m.state().setSelection({usesDeep.id, usesTop.id});
    keys = Qt::ShiftModifier;  // no anchor yet: a plain click
    m.clickMedia(items[1], items);
    EXPECT_EQ(m.state().mediaSelection(), std::set<Uuid>{top.id});
    EXPECT_TRUE(m.state().selection().empty());

    keys = Qt::ControlModifier;
    m.clickMedia(items[0], items);
    EXPECT_EQ(m.state().folderSelection(), std::set<std::string>{"/A/B"});
    EXPECT_EQ(m.state().mediaSelection().size(), 1u);
    m.clickMedia(items[0], items);  // toggled off, and the anchor now
    EXPECT_TRUE(m.state().folderSelection().empty());
    EXPECT_EQ(m.state().mediaAnchor(), items[0]);

    keys = Qt::ShiftModifier | Qt::ControlModifier;  // Shift wins
    // The anchor is item 0, so the range covers items 0 to 3: the folder, top, loose and the
    // incoming file. deep, at 4, stays out. The anchor does not move, so another Shift click would
    // start from the same item.
    m.clickMedia(items[3], items);
    EXPECT_EQ(m.state().folderSelection(), std::set<std::string>{"/A/B"});
    EXPECT_EQ(m.state().mediaSelection(), (std::set<Uuid>{top.id, loose.id}));
    EXPECT_EQ(m.library().incomingSelection(), std::set<Uuid>{incoming});
    EXPECT_EQ(m.state().mediaAnchor(), items[0]);

    keys = Qt::NoModifier;
    // A plain click replaces the picks of all three kinds, not just those of the kind that was
    // clicked.
    m.clickMedia(items[4], items);
    EXPECT_EQ(m.state().mediaSelection(), std::set<Uuid>{deep.id});
    EXPECT_TRUE(m.state().folderSelection().empty());
    EXPECT_TRUE(m.library().incomingSelection().empty());
    EXPECT_EQ(textEditsEnded, 5);
}

TEST_F(LibraryTest, RemovingASubFolderHidesItAndTakesItsMediaAndClips) {
    auto& m = model();
    const auto steps = m.history().undoStack().size();
    // The queued answer confirms the deletion; it has to be there before removeFolder asks.
    presenter.alertAnswers = {kFirstButton};
    // /A/BC begins with the same letters as /A/B but is not inside it, so it must survive along
    // with the parent /A.
    m.state().setFolderSelection({"/A/B", "/A/B/C", "/A/BC", "/A"});
    // The open folder lies inside the one being removed, so the view has to climb to the closest
    // folder that is left, /A.
    m.state().setMediaFolder("/A/B/C");
    m.removeFolder("/A/B");
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    ASSERT_EQ(presenter.alerts.size(), 1u);
    EXPECT_EQ(presenter.alerts[0].message, "Delete the folder \u201CB\u201D?");
    EXPECT_EQ(presenter.alerts[0].text,
              "1 clip on the timeline uses it and will be deleted too. The files stay on this computer, and Undo "
              "brings everything back.");
    // One entry for the folder is enough: deep and deeper are not listed on their own.
    EXPECT_EQ(hidden(), std::vector<std::string>{"/A/B"});
    EXPECT_FALSE(m.project().asset(deep.id));
    EXPECT_FALSE(m.project().asset(deeper.id));
    EXPECT_TRUE(m.project().asset(top.id));
    EXPECT_FALSE(m.project().clip(usesDeep.id));
    EXPECT_EQ(m.state().folderSelection(), (std::set<std::string>{"/A/BC", "/A"}));
    EXPECT_EQ(m.state().mediaFolder(), std::optional<std::string>("/A"));

    // One undo brings the media and the clip back; the library keeps what it hides.
    m.history().undo();
    EXPECT_TRUE(m.project().asset(deep.id));
    EXPECT_TRUE(m.project().asset(deeper.id));
    EXPECT_TRUE(m.project().clip(usesDeep.id));

    // Selected clips that used the media leave the selection; the others stay.
    m.state().setSelection({usesDeep.id, usesTop.id});
    presenter.alertAnswers = {kFirstButton};
    m.removeFolder("/A/B");
    // usesDeep went with its media, and its id must not stay behind in the selection.
    EXPECT_EQ(m.state().selection(), std::set<Uuid>{usesTop.id});
}

TEST_F(LibraryTest, RemovingItemsHidesOnlyThoseInLinkedFolders) {
    auto& m = model();
    // deeper lies inside the linked /A, so its path is hidden; loose lies outside and simply
    // leaves the project.
    m.removeAssets({deeper.id, loose.id}, {});  // no clip uses them: no question
    EXPECT_TRUE(presenter.alerts.empty());
    EXPECT_EQ(hidden(), std::vector<std::string>{"/A/B/C/deeper.mov"});
    EXPECT_EQ(m.project().assets.size(), 2u);

    // Cancelling changes nothing.
    presenter.alertAnswers = {kSecondButton};
    // Taken after the first removal, so the comparison covers the cancelled one alone.
    const Project before = m.project();
    m.removeAssets({top.id}, {});
    EXPECT_EQ(presenter.alerts.back().message, "Delete \u201Ctop\u201D?");
    EXPECT_EQ(m.project(), before);
}

TEST_F(LibraryTest, RemovingTheLinkedRootUnlinksIt) {
    auto& m = model();
    presenter.alertAnswers = {kFirstButton};
    m.removeFolder("/A");
    // The folder list itself is gone, not merely empty. With /A no longer linked there is nothing
    // to hide inside it, so no hidden path is recorded either.
    EXPECT_FALSE(m.project().folders);
    // top, deep and deeper all lie under /A; loose is the one that remains.
    EXPECT_EQ(m.project().assets.size(), 1u);
    EXPECT_TRUE(m.project().clips.empty());
    EXPECT_FALSE(m.project().hiddenMedia);
    // Compares the first 39 characters, enough to cover the count and the plural wording, where
    // one clip reads "uses it".
    EXPECT_EQ(presenter.alerts.back().text.left(39), "2 clips on the timeline use it and will");
}

TEST_F(LibraryTest, TheFolderSelectionFilter) {
    // The second set names the removed folders: a selected path is dropped if it equals one of
    // them or lies below it, compared by whole path parts.
    EXPECT_EQ(EditorModel::keptFolderSelection({"/A/B", "/A/B/C", "/A/BC", "/A"}, {"/A/B"}),
              (std::set<std::string>{"/A/BC", "/A"}));
    // A slash at the end of the removed path makes no difference.
    EXPECT_EQ(EditorModel::keptFolderSelection({"/A/B/C", "/X"}, {"/A/B/"}), std::set<std::string>{"/X"});
}

TEST_F(LibraryTest, DeleteRemovesPickedLibraryItemsAndCancelsIncomingFiles) {
    auto& m = model();
    // A rename or search being typed in the library ends with every click.
    int textEditsEnded = 0;
    services->endTextEditing = [&textEditsEnded] { ++textEditsEnded; };
    const Uuid incoming = Uuid::random();
    m.state().setSelection({usesTop.id});
    m.library().setIncomingFiles({incoming});
    m.library().setIncomingSelection({incoming});
    // The clip on the timeline was selected before, yet the pick in the library decides what is
    // deleted.
    m.deleteSelected(false);  // only the incoming file: the clip stays
    EXPECT_TRUE(m.library().incomingFiles().empty());
    EXPECT_TRUE(m.project().clip(usesTop.id));

    // No clip uses loose, so it is removed without a question and no answer has to be queued.
    m.state().setMediaSelection({loose.id});
    m.deleteSelected(false);
    EXPECT_FALSE(m.project().asset(loose.id));
    EXPECT_TRUE(m.state().mediaSelection().empty());
}

}  // namespace
}  // namespace qf::test
