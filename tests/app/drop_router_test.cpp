// Window-wide drops: routed by position to the timeline (canvas plus the
// header column) or to the library, with the hover flag following the drag.

#include <QMimeData>
#include <QUrl>

#include "app/drop_router.h"
#include "app_fixture.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"

namespace qf::test {
namespace {

// Sends drags through DropRouter and reads where they ended up. A drag goes through enter and
// update, then leave or perform, with a point in window coordinates that the router compares with
// the timeline's frame. The two fakes count the calls that reach them and give settable answers,
// while drops meant for the library show in the model's hover flag and import count.
class FakeTimeline final : public TimelineDropTarget {
public:
    // Covers x from 300 to 1300 and y from 500 to 800; the header column lies to the left of it,
    // outside this frame.
    QRectF frame{300, 500, 1000, 300};
    // The answer to both updateDrop and performDrop, so one switch makes the canvas refuse a whole
    // drag.
    bool accepts = true;
    int updates = 0, clears = 0, performs = 0;
    QRectF frameInWindow() const override { return frame; }
    bool updateDrop(const QMimeData&, QPointF) override {
        ++updates;
        return accepts;
    }
    void clearDrop() override { ++clears; }
    bool performDrop(const QMimeData&, QPointF) override {
        ++performs;
        return accepts;
    }
};

// The promised count does not depend on the drag's data, so even an empty drag can carry promises.
// receive() imports nothing, which keeps the library's import count at 0 when promises are taken.
class FakePromises final : public FilePromises {
public:
    int promised = 0;
    int received = 0;
    int count(const QMimeData&) const override { return promised; }
    void receive(const QMimeData&, EditorModel&) override { ++received; }
};

class DropRouterTest : public AppFixture {
protected:
    // Only builds local file URLs; the paths need not exist for the hover checks.
    static std::unique_ptr<QMimeData> files(const QStringList& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
        data->setUrls(urls);
        return data;
    }
    const QPointF viewer{700, 200};
    const QPointF canvas{800, 600};
    const QPointF headers{300 - 100, 600};  // in the track-header column
};

TEST_F(DropRouterTest, TheTimelineAreaIsTheCanvasAndTheHeaderColumn) {
    const QRectF c(300, 500, 1000, 300);
    EXPECT_TRUE(DropRouter::inTimelineArea(c, {800, 600}));
    // The header column reaches 177 to the left of the canvas: x = 123 is still inside and x = 122
    // is not. The top edge at y = 500 belongs to the area, y = 499 does not.
    EXPECT_TRUE(DropRouter::inTimelineArea(c, {300 - 177, 500}));
    EXPECT_FALSE(DropRouter::inTimelineArea(c, {300 - 178, 600}));
    EXPECT_FALSE(DropRouter::inTimelineArea(c, {800, 499}));
    // An empty frame contains no point, not even its own corner, so without a visible canvas no
    // drop goes to the timeline.
    EXPECT_FALSE(DropRouter::inTimelineArea(QRectF(), {0, 0}));
}

TEST_F(DropRouterTest, MovingBetweenLibraryAndTimelineSwitchesTheHoverAndTheGhost) {
    EditorModel& m = makeModel();
    FakeTimeline timeline;
    DropRouter router(&m);
    router.setTimeline(&timeline);
    auto data = files({temp.file("a.mov")});

    EXPECT_TRUE(router.enter(*data, viewer));
    EXPECT_TRUE(m.library().importDropHover());
    // Crossing into the header column ends the library's hover and asks the timeline in the same
    // call.
    EXPECT_TRUE(router.update(*data, headers));
    EXPECT_FALSE(m.library().importDropHover());
    EXPECT_TRUE(router.onTimeline());
    EXPECT_EQ(timeline.updates, 1);
    EXPECT_TRUE(router.update(*data, viewer));
    EXPECT_EQ(timeline.clears, 1) << "the ghost clip goes at once";
    EXPECT_TRUE(m.library().importDropHover());
    router.update(*data, canvas);
    // The drag was over the canvas again, so leaving has a second ghost to clear.
    router.leave();
    EXPECT_EQ(timeline.clears, 2);
    EXPECT_FALSE(m.library().importDropHover());

    // The canvas's refusal stands even for files.
    timeline.accepts = false;
    EXPECT_FALSE(router.enter(*data, canvas));
    // The drop is still offered to the canvas once, and its refusal is final: the router does not
    // import the files instead.
    EXPECT_FALSE(router.perform(*data, canvas));
    EXPECT_EQ(timeline.performs, 1);
}

TEST_F(DropRouterTest, DropsOutsideTheTimelineOpenOrImportAndPlainTextIsRefused) {
    EditorModel& m = makeModel();
    FakeTimeline timeline;
    DropRouter router(&m);
    router.setTimeline(&timeline);
    writeFile(temp.file("a.mov"), "x");

    auto text = std::make_unique<QMimeData>();
    text->setText("hello");
    EXPECT_FALSE(router.enter(*text, viewer));
    EXPECT_FALSE(m.library().importDropHover());
    EXPECT_FALSE(router.perform(*text, viewer));

    auto data = files({temp.file("a.mov")});
    router.enter(*data, viewer);
    EXPECT_TRUE(router.perform(*data, viewer));
    EXPECT_FALSE(m.library().importDropHover());
    // No events run after the drop, so the import is still under way and counted; the second drop
    // below makes it 2.
    EXPECT_EQ(m.library().importCount(), 1);
    EXPECT_EQ(timeline.performs, 0);

    // On the export page the timeline takes nothing of its own.
    m.state().setPage(EditorPage::exportPage);
    // The fake's frame still contains this point, so it is the page and not the position that
    // sends the drop to the library.
    EXPECT_TRUE(router.perform(*data, canvas));
    EXPECT_EQ(timeline.performs, 0);
    EXPECT_EQ(m.library().importCount(), 2);
}

TEST_F(DropRouterTest, PromisedFilesWinOverPlainOnes) {
    EditorModel& m = makeModel();
    FakePromises promises;
    DropRouter router(&m, promises);
    auto empty = std::make_unique<QMimeData>();
    promises.promised = 2;
    EXPECT_TRUE(router.enter(*empty, viewer)) << "promises alone are files";
    auto data = files({temp.file("a.mov")});
    // The drag holds a plain file while two are still promised. Only the promises are taken, so
    // the same media cannot come in twice.
    EXPECT_TRUE(router.perform(*data, viewer));
    EXPECT_EQ(promises.received, 1);
    EXPECT_EQ(m.library().importCount(), 0);
}

}  // namespace
}  // namespace qf::test
