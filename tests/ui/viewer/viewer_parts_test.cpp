// The parts around the picture inside a viewer: the transport bar under the
// picture bound to the view's zoom and made anew for another tab (and gone
// with its model), the empty-project prompt knowing whether the library has
// media, and the hover frame following the source preview; a screenshot of
// the whole viewer.

#include <QVBoxLayout>

#include "editor/document_history.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "media/source_preview_state.h"
#include "ui/viewer/preview_view.h"
#include "ui/viewer/source_frame.h"
#include "ui/viewer/transport_bar.h"
#include "viewer_widgets_fixture.h"

namespace qf::test {
namespace {

using namespace qf::viewer;

class ViewerPartsTest : public ViewerWidgetsTest {
protected:
    void SetUp() override {
        ViewerWidgetsTest::SetUp();
        view = std::make_unique<PreviewView>();
        view->resize(1000, 640);
        view->setModel(model);
        view->show();
        settle();
    }
    void TearDown() override {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ViewerWidgetsTest::TearDown();
    }
    TransportBar* bar() const { return view->findChild<TransportBar*>(); }
    EmptyViewerPrompt* prompt() const { return view->findChild<EmptyViewerPrompt*>(); }
    SourceFrame* frame() const { return view->findChild<SourceFrame*>(); }

    std::unique_ptr<PreviewView> view;
};

TEST_F(ViewerPartsTest, TheBarSitsUnderThePictureAndSetsTheZoom) {
    ASSERT_TRUE(bar());
    EXPECT_EQ(bar()->height(), 76);
    EXPECT_EQ(bar()->width(), view->width());
    const QPoint barTop = bar()->mapTo(view.get(), QPoint(0, 0));
    EXPECT_EQ(barTop.y(), view->height() - 76);
    EXPECT_LE(view->pictureArea().geometry().bottom(), barTop.y());

    const QList<QAction*> items = bar()->zoomMenu()->menu()->actions();
    items[2]->trigger();  // "50%"
    EXPECT_EQ(view->zoom(), 0.5);
    EXPECT_EQ(bar()->zoomMenu()->title(), "50%");
    view->setZoom(std::nullopt);
    EXPECT_EQ(bar()->zoomMenu()->title(), "Fit");
}

TEST_F(ViewerPartsTest, AnotherTabGetsItsOwnBar) {
    TransportBar* first = bar();
    ASSERT_TRUE(first);
    EditorModel& second = makeModel("second");
    view->setModel(&second);
    settle();
    ASSERT_EQ(view->findChildren<TransportBar*>().size(), 1);
    // The new bar drives the new tab.
    load({{0, 4}});
    second.history().load(projectWithClips(2), std::nullopt, false);
    clock.advance(1);
    bar()->stepForward();
    EXPECT_DOUBLE_EQ(second.transport().playhead(), 1 / 30.0);
    EXPECT_EQ(model->transport().playhead(), 0);

    // A closed tab takes its bar with it.
    models.pop_back();
    EXPECT_EQ(view->findChildren<TransportBar*>().size(), 0);
    view->setModel(model);
    EXPECT_TRUE(bar());
}

TEST_F(ViewerPartsTest, ThePromptKnowsTheLibraryAndGivesWayToThePreview) {
    ASSERT_TRUE(prompt());
    EXPECT_TRUE(prompt()->isVisible());
    EXPECT_FALSE(prompt()->hasMedia());
    EXPECT_EQ(prompt()->size(), view->picture().size());

    Project p;
    p.assets.push_back(asset("/tmp/beach.mov"));
    model->history().load(p, std::nullopt, false);
    settle();
    EXPECT_TRUE(prompt()->hasMedia());
    EXPECT_TRUE(prompt()->isVisible());
    ViewerWidgetsTest::shoot(*view, "viewer_empty_project.png");

    // Hovering a library item shows its frame instead.
    SourcePreviewState::Current hovered;
    hovered.asset = p.assets.get()[0];
    hovered.time = 2.5;
    model->library().sourcePreview().setCurrent(hovered);
    settle();
    EXPECT_FALSE(prompt()->isVisible());
    ASSERT_TRUE(frame());
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_EQ(frame()->current().time, 2.5);
    EXPECT_EQ(frame()->label().time, "00:00:02:15");
    model->library().sourcePreview().setCurrent(std::nullopt);
    settle();
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_TRUE(prompt()->isVisible());

    // Clips on the timeline: no prompt.
    load({{0, 4}});
    EXPECT_FALSE(prompt()->isVisible());
}

}  // namespace
}  // namespace qf::test
