// The media library and the titles library offscreen: picks by plain, Ctrl
// and Shift clicks, empty-space clicks, the search field, folders opened and
// left, files being received, cell menus and drags, reveal requests, and the
// titles library's commands.

#include <algorithm>
#include <set>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "commands_fixture.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "ui/library/library_view.h"
#include "ui/library/text_library.h"

namespace qf::test {
namespace {

using namespace qf::library;

// Flattens a menu into one comparable list. A separator with text, which Qt draws as a section
// heading, becomes "[text]", a bare one a dash. The marks come in a fixed order, so a disabled and
// checked entry "List" would read "List (off) ✓".
QStringList menuTitles(QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) {
            if (!a->text().isEmpty()) out << "[" + a->text() + "]";
            else out << "—";
            continue;
        }
        out << a->text() + (a->isEnabled() ? "" : " (off)") + (a->isChecked() ? " ✓" : "");
    }
    return out;
}

// Compares the raw action text, so a disabled or checked entry is looked up without the marks
// menuTitles adds. A missing title records a failure and gives null, so the result can be
// triggered only when the title exists.
QAction* action(QMenu& menu, const QString& title) {
    for (QAction* a : menu.actions())
        if (a->text() == title) return a;
    ADD_FAILURE() << "no menu item " << title.toStdString();
    return nullptr;
}

// Every test starts from one linked folder holding beach.mov, with cliff.mov one level deeper in
// it, three loose items and one clip that uses the first of them. At the top level the view
// therefore has four entries: the folder, then a, b and c. The view is driven through its cells
// and checked against the model's state.
class LibraryViewTest : public CommandsFixture {
protected:
    void SetUp() override {
        // The lambda reads the member each time it is called, so click() can pretend keys are held
        // by setting it before the mouse event.
        services->modifiers = [this] { return keys; };
        // Both folder levels are made on disk, because a linked folder that isn't there is shown
        // as missing. The media files themselves are not created.
        QDir().mkpath(temp.file("Shoots/Day 1"));
        Project p;
        v1 = p.videoTracks[0].id;
        shoots = temp.str("Shoots");
        p.folders = CowVector<MediaFolder>{MediaFolder{.path = shoots}};
        inDay = MediaAsset{.path = temp.str("Shoots/Day 1/cliff.mov"), .name = "cliff.mov", .duration = 3};
        beach = MediaAsset{.path = temp.str("Shoots/beach.mov"), .name = "beach.mov", .duration = 5};
        a = MediaAsset{.path = "/loose/a.mov", .name = "Sunset.mov", .duration = 4, .width = 1280, .height = 720, .fps = 30};
        b = MediaAsset{.path = "/loose/b.wav", .name = "Waves.wav", .kind = MediaKind::audio, .duration = 8};
        c = MediaAsset{.path = "/loose/c.jpg", .name = "Dog.jpg", .kind = MediaKind::image, .width = 800, .height = 600};
        // Items inside the folder and loose ones are interleaved on purpose for the tests: the top
        // level must leave out inDay and beach and still keep a, b, c in project order.
        p.assets = std::vector<MediaAsset>{inDay, a, beach, b, c};
        clip = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = 0, .duration = 2};
        p.clips = std::vector<Clip>{clip};
        setProject(model(), p);
        view = std::make_unique<LibraryView>();
        view->resize(252, 700);
        view->setModel(&model(), &fakeTranscripts);
        view->show();
        settle();
    }
    // The view holds a pointer to the model, so it is destroyed here, while the fixture's model
    // still exists. The events left over from that are then run.
    void TearDown() override {
        view.reset();
        QCoreApplication::processEvents();
    }
    // One handled event may post another, hence several passes. Deferred deletions are sent by
    // name because processEvents() called outside a running event loop does not deliver them. A
    // cell pointer held across this call is good only if the view kept that cell.
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The held keys go both into the mouse event and into the services' modifiers function, so the
    // view sees the same keys whichever it asks. The entry must have a cell at the moment, which
    // in the grid means it lies in or near the visible part. The assertion leaves only this
    // helper, not the calling test.
    void click(const MediaPick& pick, Qt::KeyboardModifiers held = Qt::NoModifier) {
        keys = held;
        LibraryCell* cell = view->cell(pick);
        ASSERT_TRUE(cell);
        QTest::mouseClick(cell, Qt::LeftButton, held, QPoint(cell->width() / 2, 10));
        // Released before settling, so that work done later from posted events sees no key held.
        keys = Qt::NoModifier;
        settle();
    }
    // Gathers what is picked from the model, not from how the cells look, and gives it in display
    // order whatever the order of the clicks. An entry that is picked but not displayed, for
    // example one hidden by a search, does not appear in the result.
    std::vector<MediaPick> picks() const {
        std::vector<MediaPick> out;
        for (const MediaPick& p : view->order()) {
            // Picks live in three separate sets: items and folders in the editor state, files
            // being received in the library. An entry is looked up only in the set of its own
            // kind.
            const bool on = (p.kind() == MediaPick::Kind::asset && model_->state().mediaSelection().contains(p.id())) ||
                            (p.kind() == MediaPick::Kind::folder && model_->state().folderSelection().contains(p.path())) ||
                            (p.kind() == MediaPick::Kind::incoming && model_->library().incomingSelection().contains(p.id()));
            if (on) out.push_back(p);
        }
        return out;
    }
    // picks() reads through this pointer, which is null until then, so a test has to call this
    // before its first picks().
    void SetUpModelPointer() { model_ = &model(); }
    // The cells made are a run of the display order, each where its entry
    // lies; every entry reaching into the visible part has its cell there,
    // shown, with the entry's picked look. Gives the picks of the cells made.
    std::vector<MediaPick> cellsFollowTheView(const std::string& when) {
        // Settling here lets callers scroll or search and then call straight away.
        settle();
        const std::vector<MediaPick>& order = view->order();
        const std::vector<LibraryCell*> made = view->cells();
        std::vector<MediaPick> out;
        // With no cells made there is nothing to line up and no failure is recorded, so a caller
        // that expects cells must check the result for being empty.
        if (made.empty()) return out;
        // The first cell made fixes where the run begins. If it stands for order[20], cell k must
        // stand for order[20 + k], so a gap, a duplicate or a swap shows at the first k where the
        // two part.
        const auto first = std::find(order.begin(), order.end(), made.front()->pick());
        EXPECT_NE(first, order.end()) << when;
        if (first == order.end()) return out;
        const auto at = static_cast<std::size_t>(first - order.begin());
        const std::set<Uuid> picked = model().state().mediaSelection();
        for (std::size_t k = 0; k < made.size(); ++k) {
            EXPECT_LT(at + k, order.size()) << when;
            // EXPECT only records a failure and goes on, so the loop has to stop itself before
            // reading past the end of the order.
            if (at + k >= order.size()) break;
            EXPECT_EQ(made[k]->pick(), order[at + k]) << when << ": cell " << k;
            // cellFrame() gives the place the layout assigns to an entry even when it has no cell,
            // and is empty for an unknown one; hence the comparison of optionals.
            EXPECT_EQ(std::optional<QRect>(made[k]->geometry()), view->cellFrame(order[at + k])) << when << ": cell " << k;
            // The set taken above holds media items only. Folders and files being received are
            // picked in other sets, so their look is not compared here.
            if (order[at + k].kind() == MediaPick::Kind::asset) {
                EXPECT_EQ(made[k]->picked(), picked.contains(order[at + k].id())) << when << ": cell " << k;
            }
            out.push_back(made[k]->pick());
        }
        const QScrollBar* bar = view->scrollArea()->verticalScrollBar();
        // The visible part in the content's own coordinates, the same ones the cells' geometry
        // uses: with the bar at 500 and a viewport 600 high it covers 500 to 1099.
        const QRect seen(QPoint(0, bar->value()), view->scrollArea()->viewport()->size());
        int inView = 0;
        for (const MediaPick& pick : order) {
            const std::optional<QRect> frame = view->cellFrame(pick);
            EXPECT_TRUE(frame) << when;
            // An entry that only partly reaches into the visible part counts as in view and needs
            // its cell too.
            if (!frame || !frame->intersects(seen)) continue;
            ++inView;
            LibraryCell* cell = view->cell(pick);
            // The number in the message is the distance from the viewport's top edge, negative for
            // an entry that starts above it.
            EXPECT_TRUE(cell && cell->isVisible()) << when << ": " << (frame->top() - bar->value());
        }
        // Without this the loop would pass when no entry's frame meets the visible part at all.
        EXPECT_GT(inView, 0) << when;
        return out;
    }

    Qt::KeyboardModifiers keys = Qt::NoModifier;
    Uuid v1;
    std::string shoots;
    // Copies of what SetUp put into the project, used for their ids. Later edits to the project do
    // not reach them.
    MediaAsset inDay, beach, a, b, c;
    Clip clip;
    std::unique_ptr<LibraryView> view;
    EditorModel* model_ = nullptr;
};

TEST_F(LibraryViewTest, PlainCtrlAndShiftClicksPickInDisplayOrder) {
    SetUpModelPointer();
    const auto folder = MediaPick::folder(shoots);
    ASSERT_EQ(view->order(), (std::vector<MediaPick>{folder, MediaPick::asset(a.id), MediaPick::asset(b.id),
                                                     MediaPick::asset(c.id)}));
    // A clip is selected first so that the click on a library item has something to empty.
    model().state().setSelection({clip.id});
    click(MediaPick::asset(b.id));
    EXPECT_EQ(picks(), (std::vector<MediaPick>{MediaPick::asset(b.id)}));
    EXPECT_TRUE(model().state().selection().empty()) << "a click empties the clip selection";
    EXPECT_TRUE(view->cell(MediaPick::asset(b.id))->picked());

    // A Ctrl-click adds the folder to the picks and also moves the anchor to it, which the
    // Shift-clicks below depend on.
    click(folder, Qt::ControlModifier);
    EXPECT_EQ(picks(), (std::vector<MediaPick>{folder, MediaPick::asset(b.id)}));
    click(MediaPick::asset(c.id), Qt::ShiftModifier);
    EXPECT_EQ(picks(), view->order()) << "every entry from the anchor (the folder) to the clicked one";
    // A Shift-click replaces the earlier run instead of adding to it: from the folder to a is two
    // entries, so b and c drop out.
    click(MediaPick::asset(a.id), Qt::ShiftModifier);
    EXPECT_EQ(picks(), (std::vector<MediaPick>{folder, MediaPick::asset(a.id)})) << "the anchor stayed";
    // Ctrl on an entry already picked takes it out and leaves the others.
    click(MediaPick::asset(a.id), Qt::ControlModifier);
    EXPECT_EQ(picks(), (std::vector<MediaPick>{folder}));
    click(MediaPick::asset(c.id));
    EXPECT_EQ(picks(), (std::vector<MediaPick>{MediaPick::asset(c.id)}));
}

TEST_F(LibraryViewTest, EmptySpaceClearsPicksButNotTheClipSelection) {
    SetUpModelPointer();
    click(MediaPick::asset(a.id));
    click(MediaPick::folder(shoots), Qt::ControlModifier);
    model().state().setSelection({});
    // Picks survive only while no clip is selected, so pick again after.
    click(MediaPick::asset(a.id));
    QWidget* content = view->scrollArea()->widget();
    // Five pixels above the content's lower edge. The four entries must leave that strip free,
    // otherwise the click would land on a cell.
    QTest::mouseClick(content, Qt::LeftButton, Qt::NoModifier, QPoint(content->width() / 2, content->height() - 5));
    settle();
    EXPECT_TRUE(picks().empty());
    // The same click again, now with a clip selected and nothing picked in the library: only
    // library picks may be cleared by it.
    model().state().setSelection({clip.id});
    QTest::mouseClick(content, Qt::LeftButton, Qt::NoModifier, QPoint(content->width() / 2, content->height() - 5));
    EXPECT_EQ(model().state().selection(), (std::set<Uuid>{clip.id})) << "the clip selection is left alone";
}

TEST_F(LibraryViewTest, SearchFiltersAsTypedAndTheFieldClearsTwoWays) {
    SetUpModelPointer();
    SearchField* field = view->searchField();
    EXPECT_EQ(field->prompt(), "Search");
    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), "cliff");
    settle();
    // cliff.mov lies two folders down and is not among the top level's entries, so this shows that
    // a search looks through the whole library.
    EXPECT_EQ(view->order(), (std::vector<MediaPick>{MediaPick::asset(inDay.id)})) << "no folders while searching";
    // The check before the cast keeps a missing cell from being dereferenced; it gives an empty
    // value, which then fails the comparison. An item found by search also names the folders it
    // lies in.
    EXPECT_EQ(view->cell(MediaPick::asset(inDay.id)) ? static_cast<AssetCell*>(view->cell(MediaPick::asset(inDay.id)))->state().place
                                                     : std::nullopt,
              "Shoots / Day 1");
    EXPECT_TRUE(field->clearButton()->isVisible());
    QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(field->lineEdit()->hasFocus()) << "Escape takes the focus away";
    EXPECT_EQ(view->order().size(), 4u);

    field->lineEdit()->setFocus();
    // A widget reports focus only while its window is the active one, and an offscreen window need
    // not become active by being shown.
    QApplication::setActiveWindow(view.get());
    QTest::keyClicks(field->lineEdit(), "cat");
    settle();
    EXPECT_TRUE(view->order().empty());
    EXPECT_TRUE(view->messageLabel()->isVisible());
    EXPECT_EQ(view->messageLabel()->text(), QString::fromUtf8("No media matches \u201Ccat\u201D"));
    EXPECT_EQ(field->symbol(), "magnifyingglass");
    // Compared before and after the click instead of being expected true, so the check holds
    // whether or not the platform granted the focus.
    const bool focused = field->lineEdit()->hasFocus();
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->lineEdit()->hasFocus(), focused) << "the clear button leaves the focus as it was";

    // An opening curly quote turns the search from names to spoken words, which changes both the
    // symbol and the message. The quote is left unclosed, and the message repeats the search just
    // as typed.
    view->setSearch(QString::fromUtf8("\u201Cgood"));
    settle();
    EXPECT_EQ(field->symbol(), "text.bubble");
    EXPECT_EQ(view->messageLabel()->text(), QString::fromUtf8("Nothing says \u201Cgood"));
    // The search is treated as empty for the listing, but the field still holds three characters,
    // so the clear button has to stay.
    view->setSearch("   ");
    settle();
    EXPECT_EQ(view->order().size(), 4u) << "spaces are no search: folders stay";
    EXPECT_TRUE(field->clearButton()->isVisible());
}

TEST_F(LibraryViewTest, ALargeLibraryShowsEveryItemInViewWhileScrolledAndSearched) {
    Project p = model().project();
    std::vector<MediaAsset> many(p.assets.begin(), p.assets.end());
    // With the 400 takes the top level has 404 entries: the folder, a, b, c and the takes. The two
    // items inside the folder are not counted.
    for (int i = 0; i < 400; ++i)
        many.push_back(MediaAsset{.path = "/loose/take " + std::to_string(i) + ".mov",
                                  .name = "take " + std::to_string(i), .duration = 2});
    p.assets = many;
    setProject(model(), p);
    settle();
    QScrollBar* bar = view->scrollArea()->verticalScrollBar();
    QWidget* viewport = view->scrollArea()->viewport();
    // Every cell whose place lies in the visible part of the list is shown.
    const auto everyCellInViewShows = [&](const char* when) {
        settle();
        const QRect seen(QPoint(0, bar->value()), viewport->size());
        int inView = 0;
        // Starts from the cells that exist, so it tells of a cell left hidden but not of an entry
        // that got no cell. cellsFollowTheView() starts from the entries and covers that.
        for (LibraryCell* cell : view->cells()) {
            if (!cell->geometry().intersects(seen)) continue;
            ++inView;
            EXPECT_TRUE(cell->isVisible()) << when << ": " << (cell->geometry().top() - bar->value());
        }
        EXPECT_GT(inView, 0) << when;
    };
    ASSERT_EQ(view->order().size(), 404u);
    everyCellInViewShows("at the top");
    bar->setValue(bar->maximum() / 2);
    everyCellInViewShows("half way");
    bar->setValue(bar->maximum());
    everyCellInViewShows("at the end");
    ASSERT_TRUE(view->cell(MediaPick::asset(many.back().id)));
    EXPECT_TRUE(view->cell(MediaPick::asset(many.back().id))->isVisible()) << "the last item at the end";

    view->setSearch("take 39");
    settle();
    std::vector<std::string> names;
    // The names are read from the cells and not from the order, so each of the 14 matches needs a
    // cell: four names ending in 39 and the ten from 390 to 399.
    for (LibraryCell* cell : view->cells()) names.push_back(static_cast<AssetCell*>(cell)->state().asset.name);
    EXPECT_EQ(names, (std::vector<std::string>{"take 39", "take 139", "take 239", "take 339", "take 390", "take 391",
                                               "take 392", "take 393", "take 394", "take 395", "take 396", "take 397",
                                               "take 398", "take 399"}))
        << "each word found on its own";
    everyCellInViewShows("searching");
    view->setSearch("");
    settle();
    ASSERT_EQ(view->order().size(), 404u);
    // Scrolled through a screen at a time, every entry's cell comes, in display order.
    std::set<std::string> met;
    for (int at = 0;; at += bar->pageStep()) {
        // The bar clamps the value, so the last pass always shows the very end. With a maximum of
        // 1500 and a page of 700, at runs 0, 700, 1400 and 2100, the last one shown as 1500, and
        // then the loop stops.
        bar->setValue(at);
        for (const MediaPick& pick : cellsFollowTheView("the search cleared, at " + std::to_string(at)))
            met.insert(pick.id().toString());
        if (at >= bar->maximum()) break;
    }
    // Neighbouring screens share cells, so ids go into a set and each entry counts once. The
    // folder's entry is one of the 404.
    EXPECT_EQ(met.size(), 404u);
    bar->setValue(0);
    everyCellInViewShows("the search cleared");
    bar->setValue(bar->maximum());
    everyCellInViewShows("the search cleared, at the end");
}

TEST_F(LibraryViewTest, TheGridMakesItsTilesAsTheyScrollIntoViewAndTheListMakesEveryRow) {
    SetUpModelPointer();
    Project p = model().project();
    std::vector<MediaAsset> many(p.assets.begin(), p.assets.end());
    for (int i = 0; i < 3000; ++i)
        many.push_back(MediaAsset{.path = "/card/take " + std::to_string(i) + ".mov", .name = "take " + std::to_string(i),
                                  .duration = 2});
    p.assets = many;
    setProject(model(), p);
    settle();
    ASSERT_EQ(view->order().size(), 3004u) << "the folder, three loose items and the takes";
    QScrollBar* bar = view->scrollArea()->verticalScrollBar();
    const int screen = view->scrollArea()->viewport()->height();
    // Two tiles a row at the default width, each row under 100 pt tall: what
    // is made stays within the band of two screens around the visible part.
    const auto fewTiles = [&](const char* when) {
        // A generous ceiling that doesn't grow with the library. For a viewport 600 high, 2 * 600
        // / 80 gives 15 rows, plus 2 makes 17, and two tiles a row allow 34 cells, against 3004
        // entries.
        EXPECT_LE(view->cells().size(), static_cast<std::size_t>(2 * (2 * screen / 80 + 2))) << when;
        // Looks at the content's real children, so a tile the view dropped from its list but never
        // deleted is found. It must run after cellsFollowTheView(), whose settling carries out the
        // deferred deletions.
        for (LibraryCell* cell : view->scrollArea()->widget()->findChildren<LibraryCell*>())
            EXPECT_TRUE(std::find(view->cells().begin(), view->cells().end(), cell) != view->cells().end())
                << when << ": a tile out of the band was left behind";
    };
    cellsFollowTheView("at the top");
    fewTiles("at the top");

    // Half way down, a plain click and a Shift-click a few rows further pick the run between.
    bar->setValue(bar->maximum() / 2);
    const std::vector<MediaPick> middle = cellsFollowTheView("half way");
    fewTiles("half way");
    ASSERT_GT(middle.size(), 12u);
    // Indexes 4 to 11 with both ends counted are eight entries, which is why the expected run
    // below goes from first to first + 8.
    const MediaPick from = middle[4], to = middle[11];
    click(from);
    click(to, Qt::ShiftModifier);
    const auto first = std::find(view->order().begin(), view->order().end(), from);
    EXPECT_EQ(picks(), std::vector<MediaPick>(first, first + 8));
    const int kept = bar->value();
    // A change elsewhere in the library rebuilds the panel: it stays where it was.
    model().mutate([](Project& q) {
        // The items are copied out, changed and assigned back whole. The renamed one is take 2999,
        // the last in the list, which is why the later search for "take 299" does not find it.
        std::vector<MediaAsset> assets = q.assets.toVector();
        assets.back().name = "the last take";
        q.assets = assets;
    });
    settle();
    // The change is at the far end of the list while the view stands half way, so the scroll
    // position has no reason to move.
    EXPECT_EQ(bar->value(), kept);
    cellsFollowTheView("half way, rebuilt");
    EXPECT_TRUE(view->cell(from) && view->cell(from)->picked());

    // Far away and back: the picked tiles come back picked, the tiles at the end are the last items.
    bar->setValue(bar->maximum());
    const std::vector<MediaPick> end = cellsFollowTheView("at the end");
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end.back(), view->order().back());
    EXPECT_EQ(static_cast<AssetCell*>(view->cell(view->order().back()))->state().asset.name, "the last take");
    fewTiles("at the end");
    // The tiles made here before were given up while the view stood at the end, so their picked
    // look has to come from the model's selection when they are made again.
    bar->setValue(kept);
    cellsFollowTheView("half way again");
    EXPECT_TRUE(view->cell(to) && view->cell(to)->picked());

    // A reveal request for an item far down scrolls until its tile, made on the way, is centred.
    bar->setValue(0);
    settle();
    // Index 0 is the folder and 1 to 3 are the loose items, so entry 2500 is take 2496. It must
    // have no cell yet, or the reveal would not have to make one.
    const MediaPick far = view->order()[2500];
    ASSERT_FALSE(view->cell(far));
    model().state().setMediaReveal(MediaReveal{far});
    // The bar value that puts the entry's centre in the middle of the viewport: a centre at 50000
    // in a viewport 600 high wants 49700. The entry is far enough from both ends that the bar can
    // reach the value.
    const int wanted = view->cellFrame(far)->center().y() - screen / 2;
    // The scroll to the entry runs over time, so events are pumped until the bar arrives or ten
    // seconds pass. The comparison after the loop tells the two apart.
    QElapsedTimer easing;
    easing.start();
    while (bar->value() != wanted && easing.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(bar->value(), wanted);
    cellsFollowTheView("revealed");
    EXPECT_TRUE(view->cell(far) && view->cell(far)->isVisible());

    // A search lists its matches from the top, as tiles made afresh.
    view->setSearch("take 299");
    const std::vector<MediaPick> found = cellsFollowTheView("searching");
    // The bar stood far down the list before the search. That the cells made equal the whole order
    // shows the short list is fully laid out and no old tile remains.
    EXPECT_EQ(found, view->order());
    EXPECT_EQ(found.size(), 12u) << "take 299, 1299, 2299 and 2990 to 2998 (the last one renamed)";
    view->setSearch("");

    // The list makes a row for every entry; back in the grid, only what is in view again.
    view->setLayout(MediaLayout::list);
    settle();
    EXPECT_EQ(view->cells().size(), view->order().size());
    view->setLayout(MediaLayout::thumbnails);
    // The third is taken from the range the bar has at this moment. Events run only inside
    // cellsFollowTheView(), so the switch of layout and the scroll are handled together.
    bar->setValue(bar->maximum() / 3);
    cellsFollowTheView("a third of the way, after the list");
    fewTiles("a third of the way, after the list");
}

TEST_F(LibraryViewTest, FoldersOpenByDoubleClickAndTheHeaderLeadsBack) {
    SetUpModelPointer();
    // A search of spaces keeps the folders listed, so the folder can still be opened, and it
    // leaves some text for the opening to clear.
    view->setSearch("   ");
    click(MediaPick::asset(a.id));
    auto* folderCell = dynamic_cast<FolderCell*>(view->cell(MediaPick::folder(shoots)));
    ASSERT_TRUE(folderCell);
    EXPECT_EQ(folderCell->count(), 2);
    EXPECT_FALSE(folderCell->missing());
    EXPECT_TRUE(folderCell->toolTip().startsWith(QString::fromUtf8("Shoots \u00B7 2 items.")));
    QTest::mouseDClick(folderCell, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    settle();
    EXPECT_EQ(model().state().mediaFolder(), shoots);
    EXPECT_EQ(view->search(), "") << "opening a folder clears the search";
    EXPECT_TRUE(picks().empty());
    EXPECT_EQ(view->searchField()->prompt(), "Search folder");
    ASSERT_TRUE(view->mediaTitle()->isVisible());
    EXPECT_EQ(view->mediaTitle()->nameLabel()->text(), "SHOOTS");
    EXPECT_EQ(view->mediaTitle()->backButton()->toolTip(), "Back to Media");
    // Only Shoots is linked in the project, yet the folder inside it is listed too, and before the
    // items.
    EXPECT_EQ(view->order(), (std::vector<MediaPick>{MediaPick::folder(temp.str("Shoots/Day 1")),
                                                     MediaPick::asset(beach.id)}));

    dynamic_cast<FolderCell*>(view->cell(MediaPick::folder(temp.str("Shoots/Day 1"))))->open();
    settle();
    // The button names the folder one level up, so it changes with depth: Media from Shoots,
    // Shoots from Day 1.
    EXPECT_EQ(view->mediaTitle()->backButton()->toolTip(), "Back to Shoots");
    // A picked file being received, there only so that leaving the folder can be seen to drop such
    // picks as well.
    model().library().setIncomingFiles({Uuid::random()});
    model().library().setIncomingSelection({model().library().incomingFiles()[0]});
    // Set while inside the folder: going in clears a search, going back leaves it.
    view->setSearch("abc");
    view->mediaTitle()->goBack();
    settle();
    EXPECT_EQ(model().state().mediaFolder(), shoots);
    EXPECT_TRUE(model().library().incomingSelection().empty());
    EXPECT_EQ(view->search(), "abc") << "leaving through the title keeps the search";
    QTest::mouseClick(view->mediaTitle()->backButton(), Qt::LeftButton);
    settle();
    // Each step back climbs one level, Day 1 to Shoots and then to the top, which is stored as no
    // folder at all.
    EXPECT_EQ(model().state().mediaFolder(), std::nullopt);
}

TEST_F(LibraryViewTest, AMissingLinkedFolderIsAnnouncedAndOffersLocate) {
    SetUpModelPointer();
    QDir(temp.file("Shoots")).removeRecursively();
    // The folder went from the disk while the project stayed the same, so the rebuild is asked for
    // directly.
    view->rebuildNow();
    auto* folderCell = dynamic_cast<FolderCell*>(view->cell(MediaPick::folder(shoots)));
    ASSERT_TRUE(folderCell);
    EXPECT_TRUE(folderCell->missing());
    EXPECT_EQ(folderCell->toolTip(), "Shoots can't be found. Right-click to locate it.");
    auto menu = folderCell->makeMenu();
    EXPECT_EQ(menuTitles(*menu), (QStringList{QString::fromUtf8("Locate\u2026"), "—", "Open", "—", "Delete Folder"}));
    // A missing folder can still be entered; the panel then shows the notice with its own way to
    // locate it.
    action(*menu, "Open")->trigger();
    settle();
    EXPECT_EQ(model().state().mediaFolder(), shoots);
    ASSERT_TRUE(view->missingFolder()->isVisible());
    EXPECT_EQ(view->missingFolder()->text(), QString::fromUtf8("\u201CShoots\u201D can't be found"));
    // The answer has to be queued before locate() asks. With no path given, what is left to check
    // is the wording of the question.
    presenter.locatePaths.push_back(std::nullopt);
    view->missingFolder()->locate();
    ASSERT_FALSE(presenter.locateMessages.empty());
    EXPECT_EQ(presenter.locateMessages.back(), QString::fromUtf8("Locate the folder \u201CShoots\u201D"));
}

TEST_F(LibraryViewTest, CellMenusOfferWhatTheItemAllowsAndAct) {
    SetUpModelPointer();
    auto* video = dynamic_cast<AssetCell*>(view->cell(MediaPick::asset(a.id)));
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->state().offline) << "nothing is open in the test's store";
    auto menu = video->makeMenu();
    EXPECT_EQ(menuTitles(*menu), (QStringList{QString::fromUtf8("Locate\u2026"), "—", "Add to Timeline",
                                              "Match Sequence to Clip", "Show in Folder", "—", "Delete"}));
    const auto clipsBefore = model().project().clips.size();
    action(*menu, "Add to Timeline")->trigger();
    // Only growth is checked, not how many clips one item adds.
    EXPECT_GT(model().project().clips.size(), clipsBefore);

    click(MediaPick::asset(a.id));
    click(MediaPick::asset(b.id), Qt::ControlModifier);
    auto* sound = dynamic_cast<AssetCell*>(view->cell(MediaPick::asset(b.id)));
    // Made from one of two picked items, so Delete speaks for both. The photo below is not picked,
    // and its menu leaves the picks out of account.
    auto plural = sound->makeMenu();
    EXPECT_EQ(menuTitles(*plural).last(), "Delete 2 Items");
    EXPECT_FALSE(menuTitles(*plural).contains("Match Sequence to Clip"));
    auto* photo = dynamic_cast<AssetCell*>(view->cell(MediaPick::asset(c.id)));
    EXPECT_EQ(menuTitles(*photo->makeMenu()).last(), "Delete") << "an unpicked item acts alone";

    // The sequence now has exactly the size and rate of item a, 1280 by 720 at 30, so matching
    // would change nothing and the entry is shown disabled.
    model().mutate([&](Project& p) {
        p.width = 1280;
        p.height = 720;
        p.fps = 30;
    });
    settle();
    EXPECT_TRUE(menuTitles(*video->makeMenu()).contains("Match Sequence to Clip (off)"));
}

TEST_F(LibraryViewTest, DragsCarryPickedIdsInLibraryOrder) {
    SetUpModelPointer();
    // Picked in the order c, a, folder, so a text that lists a before c can only have followed the
    // library's order.
    click(MediaPick::asset(c.id));
    click(MediaPick::asset(a.id), Qt::ControlModifier);
    click(MediaPick::folder(shoots), Qt::ControlModifier);
    const auto id = [](const MediaAsset& x) { return QString::fromStdString(x.id.toString()); };
    auto* photo = dynamic_cast<AssetCell*>(view->cell(MediaPick::asset(c.id)));
    EXPECT_EQ(photo->dragTextNow(), "quillframe:" + id(a) + "," + id(c)) << "folders never travel";
    // Asking for the drag text also records a payload in the editor state. That payload names the
    // single item the drag began on, while the text carries all the picked ones.
    EXPECT_EQ(model().state().dragPayload(), DragPayload::asset(c.id)) << "the item under the pointer";
    auto* sound = dynamic_cast<AssetCell*>(view->cell(MediaPick::asset(b.id)));
    // b is not picked, so dragging it takes it alone and leaves a and c out.
    EXPECT_EQ(sound->dragTextNow(), "quillframe:" + id(b));
    // A button that is no part of the view goes through the same text form and the same recorded
    // payload.
    AddButton text(&model(), "textformat", DragPayload::text(), "Text");
    EXPECT_EQ(text.dragTextNow(), "quillframe:text");
    EXPECT_EQ(model().state().dragPayload(), DragPayload::text());
}

TEST_F(LibraryViewTest, FilesBeingReceivedFollowTheItemsAndCancelFromTheirMenu) {
    SetUpModelPointer();
    const Uuid one = Uuid::random(), two = Uuid::random(), three = Uuid::random();
    model().library().setIncomingFiles({one, two, three});
    settle();
    // The four usual entries and then the three files, in the order they were given.
    ASSERT_EQ(view->order().size(), 7u);
    EXPECT_EQ(view->order().back(), MediaPick::incoming(three));
    // Only the fixed beginning, 16 characters long, is compared; what follows it is left open.
    EXPECT_EQ(view->cell(MediaPick::incoming(one))->toolTip().left(16), "Being written by");
    click(MediaPick::incoming(one));
    click(MediaPick::incoming(two), Qt::ControlModifier);
    auto menu = view->cell(MediaPick::incoming(two))->makeMenu();
    EXPECT_EQ(menuTitles(*menu), (QStringList{"Cancel 2 Imports"}));
    auto single = view->cell(MediaPick::incoming(three))->makeMenu();
    EXPECT_EQ(menuTitles(*single), (QStringList{"Cancel Import"}));
    // The menu was made from two while one and two were picked, so it cancels both. Three was not
    // picked and stays.
    menu->actions().front()->trigger();
    settle();
    EXPECT_EQ(model().library().incomingFiles(), (std::vector<Uuid>{three}));
    view->setSearch("Dog");
    // Nothing is settled between the search and this check, so the order has to follow setSearch()
    // at once.
    EXPECT_EQ(view->order(), (std::vector<MediaPick>{MediaPick::asset(c.id)})) << "hidden while searching";
    view->setSearch("zzz");
    EXPECT_TRUE(view->messageLabel()->isVisible());
}

TEST_F(LibraryViewTest, PanelMenuSwitchesTheLayoutAndRevealsClearTheSearch) {
    SetUpModelPointer();
    auto menu = view->panelMenu();
    const QStringList titles = menuTitles(*menu);
    // Only the first three entries are held to their places; the layout entries are looked up by
    // title, so others may be added around them.
    EXPECT_EQ(titles.mid(0, 3), (QStringList{"Add Text", "Add Solid", QString::fromUtf8("Import Media\u2026")}));
    EXPECT_TRUE(titles.contains(QString::fromUtf8("Thumbnails ✓")));
    action(*menu, "List")->trigger();
    settle();
    EXPECT_EQ(view->layout(), MediaLayout::list);
    // The choice is also written to the stored defaults, not just kept by the view.
    EXPECT_EQ(model().defaults().stringValue("mediaLayout"), "list");
    // The thumbnail's width in the list depends on the panel's width, so the panel gets a known
    // one before it is measured.
    view->resize(300, 700);
    settle();
    ASSERT_FALSE(view->cells().empty());
    EXPECT_NEAR(view->cells().front()->thumbWidth(), 74.08, 1e-9);
    EXPECT_EQ(view->cells().front()->layout(), MediaLayout::list);
    EXPECT_EQ(view->cell(MediaPick::asset(c.id))->toolTip(), QString::fromUtf8("Dog.jpg \u00B7 800\u00D7600"));

    // This search hides Dog.jpg, so the reveal can show it only after clearing the search. That
    // happens inside the setter; the cell itself comes with the events run afterwards.
    view->setSearch("Waves");
    model().state().setMediaReveal(MediaReveal{MediaPick::asset(c.id)});
    EXPECT_EQ(view->search(), "") << "cleared at once";
    settle();
    EXPECT_TRUE(view->cell(MediaPick::asset(c.id)));
}

TEST_F(LibraryViewTest, FileDragsLightThePanelAndTextDragsAreRefused) {
    SetUpModelPointer();
    QMimeData files;
    // The path need not exist: entering with a file URL is enough for the panel to accept the
    // drag.
    files.setUrls({QUrl::fromLocalFile(temp.file("a.mov"))});
    QDragEnterEvent enter(QPoint(50, 200), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view->dropTargeted());
    EXPECT_TRUE(view->dropHighlight()->isVisible());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(view.get(), &leave);
    EXPECT_FALSE(view->dropHighlight()->isVisible());

    QMimeData clipping;
    clipping.setText("some words");
    QDragEnterEvent text(QPoint(50, 200), Qt::CopyAction, &clipping, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &text);
    EXPECT_FALSE(text.isAccepted());
    // The highlight has a second source besides drags over the panel itself: this flag in the
    // library. The drag sent before was refused, so only the flag can light it here.
    model().library().setImportDropHover(true);
    settle();
    EXPECT_TRUE(view->dropHighlight()->isVisible()) << "the window-wide drop lights it too";

    // Stays empty until the callback has run, which tells a late delivery from one made inside the
    // call.
    std::optional<QStringList> loaded;
    loadURLs(files, view.get(), [&](QStringList paths) { loaded = paths; });
    EXPECT_FALSE(loaded) << "delivered on the main queue, not at once";
    settle();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, QStringList{temp.file("a.mov")});
}

// The two titles are stored later one first, so rows that come out by start time show that the
// list sorts them. No caption track is set, which the first checks on the caption buttons count
// on.
class TextLibraryTest : public CommandsFixture {
protected:
    void SetUp() override {
        Project p;
        v1 = p.videoTracks[0].id;
        late = Clip{.trackID = v1, .kind = ClipKind::text, .start = 6, .duration = 5};
        early = Clip{.trackID = v1, .kind = ClipKind::text, .start = 1, .duration = 0.4};
        early.text.string = "Hello\nthere";
        p.clips = std::vector<Clip>{late, early};
        setProject(model(), p);
        view = std::make_unique<TextLibrary>();
        view->resize(252, 700);
        view->setModel(&model());
        view->show();
        QCoreApplication::processEvents();
    }
    // The view points at the fixture's model and so must go before it.
    void TearDown() override { view.reset(); }

    Uuid v1;
    Clip late, early;
    std::unique_ptr<TextLibrary> view;
};

TEST_F(TextLibraryTest, CardsAddTitlesAndRowsSelectAndSeek) {
    ASSERT_EQ(view->cards().size(), 4u);
    EXPECT_EQ(view->cards()[3]->preset(), EditorModel::TitlePreset::corner);
    EXPECT_EQ(view->cards()[0]->toolTip(), "Add at the playhead");
    ASSERT_EQ(view->rows().size(), 2u);
    EXPECT_EQ(view->rows()[0]->clip().id, early.id) << "by start";
    EXPECT_TRUE(view->timelineHeading()->isVisible());
    EXPECT_EQ(view->captionsButton()->title(), "Make captions from speech");
    EXPECT_FALSE(view->styleButton()->isVisible());

    QTest::mouseClick(view->rows()[0], Qt::LeftButton);
    EXPECT_EQ(model().state().selection(), (std::set<Uuid>{early.id}));
    // A click on a row seeks to the middle of this short title and not to its start: 1 + 0.4 / 2 =
    // 1.2.
    EXPECT_NEAR(model().transport().playhead(), 1.2, 1e-9);
    QCoreApplication::processEvents();
    // The row's look follows the selection only once events have run, so they are processed before
    // this check.
    EXPECT_TRUE(view->rows()[0]->on());

    const auto before = model().project().clips.size();
    QTest::mouseClick(view->cards()[0], Qt::LeftButton);
    EXPECT_EQ(model().project().clips.size(), before + 1);
    view->rebuildNow();
    EXPECT_EQ(view->rows().size(), 3u);

    // Put in place as a plain assignment: an edit drops a caption track no clip uses.
    Project withCaptions = model().project();
    withCaptions.captions = CaptionTrack{};
    EditorModelTestAccess::assign(model(), withCaptions);
    // Selected so that the click on the style button can be seen to swap the clip selection for
    // the captions.
    model().state().setSelection({late.id});
    view->rebuildNow();
    // The expected title is taken from the model, so button and menu are held to the same words
    // whatever they are.
    EXPECT_EQ(view->captionsButton()->title(), model().captionsMenuTitle());
    EXPECT_FALSE(view->styleButton()->isHidden());
    QTest::mouseClick(view->styleButton(), Qt::LeftButton);
    EXPECT_TRUE(model().state().selection().empty());
    EXPECT_TRUE(model().state().captionsFocused());
}

TEST_F(TextLibraryTest, NoTitlesNoTimelineList) {
    model().mutate([](Project& p) { p.clips = std::vector<Clip>{}; });
    view->rebuildNow();
    EXPECT_TRUE(view->rows().empty());
    // isHidden() asks for the widget's own flag, while isVisible() would also be false because of
    // a hidden parent.
    EXPECT_TRUE(view->timelineHeading()->isHidden());
}

// A title's row shows its words in their reading order: a Hebrew title
// ending in Latin words reads from the right, so on screen it looks just as
// the Latin-first text with the same words in the other order does.
TEST_F(TextLibraryTest, ARightToLeftTitleRowReadsFromTheRight) {
    // The three titles differ in id and words alone, so any difference between their pictures
    // comes from the text. The first strong letter sets the reading direction: here it is Hebrew,
    // so the Latin word, second in the string, ends up on the left.
    Clip hebrewFirst{.trackID = v1, .kind = ClipKind::text, .start = 2, .duration = 1};
    hebrewFirst.text.string = "\u05E9\u05DC\u05D5\u05DD with";
    Clip latinFirst = hebrewFirst;
    // A copied clip carries the id of its source, and each clip in the project needs its own.
    latinFirst.id = Uuid::random();
    latinFirst.text.string = "with \u05E9\u05DC\u05D5\u05DD";
    Clip latinOnly = hebrewFirst;
    latinOnly.id = Uuid::random();
    latinOnly.text.string = "with shalom";
    // All three start at 2, so the rows can be told apart by index only because equal starts keep
    // the project's order.
    model().mutate([&](Project& p) { p.clips = std::vector<Clip>{hebrewFirst, latinFirst, latinOnly}; });
    view->rebuildNow();
    QCoreApplication::processEvents();
    ASSERT_EQ(view->rows().size(), 3u);
    // Whole rows are compared pixel by pixel, so they must also match in size and in every other
    // drawn detail.
    const QImage a = view->rows()[0]->grab().toImage(), b = view->rows()[1]->grab().toImage(),
                 c = view->rows()[2]->grab().toImage();
    EXPECT_EQ(a, b);
    EXPECT_NE(b, c);  // not alike by accident: other words look otherwise
}

}  // namespace
}  // namespace qf::test
