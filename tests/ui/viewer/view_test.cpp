// The viewer's widgets on a model with a recording engine: the picture's
// size and scrolling, which layers show when, the picture drag that moves a
// clip or a title, the mask handles' drags, and the pickers' clicks (through
// the model's mapping for the clip's orientation and transform).

#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <atomic>
#include <gtest/gtest.h>
#include <map>

#include "commands_fixture.h"
#include "editor/document_history.h"
#include "magic/magic_state.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "media/source_preview_state.h"
#include "ui/viewer/mask_handles.h"
#include "ui/viewer/pickers.h"
#include "ui/viewer/preview_surface.h"
#include "ui/viewer/preview_view.h"
#include "ui/viewer/transport_bar.h"

namespace qf::test {
namespace {

using namespace qf::viewer;

// Finds a subject left of the stored frame's middle only, so where a click
// landed in the source shows in whether and where a mask was made.
class LeftHalfTracker final : public SubjectTracker {
public:
    std::optional<std::vector<Frame>> read(const std::shared_ptr<const av::MediaFile>&, int, double from, double to,
                                           int, int, const std::atomic<bool>*) override {
        std::vector<Frame> frames;
        for (int k = static_cast<int>(std::ceil((from - 0.001) * 30)); k / 30.0 < to - 0.0001; ++k)
            frames.push_back(Frame{k / 30.0, nullptr});
        return frames;
    }
    std::optional<Choice> chosen(const Frame&, double x, double) override {
        if (x >= 0.5) return std::nullopt;
        return Choice{{1}, {}, 0, 0, 1};
    }
    std::optional<Choice> follow(const Choice& previous, const Frame&) override { return previous; }
    std::vector<std::uint8_t> matte(const Frame&, const std::vector<int>&, int width, int height) override {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 255);
    }
};

class KeptMattes final : public SubjectMatteStore {
public:
    std::shared_ptr<Track> begin(const Uuid&, int, int) override { return std::make_shared<Track>(); }
    void add(std::vector<std::uint8_t>, double, Track&, const Uuid&) override {}
    void finish(Track&, const Uuid& of, Project::ClosedRange range) override {
        ranges[of] = range;
        ++revision;
    }
    void abandon(Track&, const Uuid&) override { ++revision; }
    std::optional<Project::ClosedRange> loadedRange(const Uuid& subject) override {
        auto it = ranges.find(subject);
        if (it == ranges.end()) return std::nullopt;
        return it->second;
    }
    std::optional<image::Frame> image(const Uuid&, double) override { return std::nullopt; }
    std::uint64_t count() override { return revision; }
    void raise() override { ++revision; }

private:
    std::map<Uuid, Project::ClosedRange> ranges;
    std::uint64_t revision = 0;
};

class ViewerTest : public CommandsFixture {
protected:
    void SetUp() override {
        services->tracker = std::make_shared<LeftHalfTracker>();
        services->mattes = std::make_shared<KeptMattes>();
        services->background = [](std::function<void()> work) { work(); };
        Project p;
        p.width = 1920;
        p.height = 1080;
        v1 = p.videoTracks[0].id;
        a1 = p.audioTracks[0].id;
        movie = asset("/nowhere/m.mov");
        p.assets.push_back(movie);
        video = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = movie.id, .start = 0, .duration = 4};
        sound = Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = movie.id, .start = 0, .duration = 4};
        title = Clip{.trackID = p.videoTracks[1].id, .kind = ClipKind::text, .start = 0, .duration = 4};
        p.clips = std::vector<Clip>{video, sound, title};
        setProject(model(), p);
    }
    void TearDown() override {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A viewer whose picture area is exactly (w + 32) × (h + 16), above the
    // transport bar, so a picture of the project's aspect fills w × h.
    PreviewView& show(int w, int h) {
        view = std::make_unique<PreviewView>();
        view->setBackingScale(2);
        view->setModel(&model());
        view->resize(w + 2 * PreviewView::kInset, h + PreviewView::kInset + static_cast<int>(TransportBar::kHeight));
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle();
        return *view;
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            clock.runDue();
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void change(const Uuid& id, const std::function<void(Clip&)>& f) {
        model().mutate([&](Project& p) {
            for (std::size_t i = 0; i < p.clips.get().size(); ++i)
                if (p.clips.get()[i].id == id) f(p.clips.at(i));
        });
    }
    // A drag on the viewer's window, from and to points of the picture box.
    void drag(QPointF from, QPointF to) {
        QWindow* window = view->windowHandle();
        const QPoint a = view->picture().mapTo(view.get(), from.toPoint());
        const QPoint b = view->picture().mapTo(view.get(), to.toPoint());
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, a);
        QTest::mouseMove(window, (a + b) / 2);
        QTest::mouseMove(window, b);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, b);
        settle();
    }
    void click(QPointF at) {
        const QPoint a = view->picture().mapTo(view.get(), at.toPoint());
        QTest::mouseClick(view->windowHandle(), Qt::LeftButton, Qt::NoModifier, a);
        settle();
    }
    const Clip& now(const Uuid& id) { return clipByID(model(), id); }

    Uuid v1, a1;
    MediaAsset movie;
    Clip video, sound, title;
    std::unique_ptr<PreviewView> view;
};

TEST_F(ViewerTest, PictureFitsTheAreaAndScrollsWhenZoomedPastIt) {
    PreviewView& v = show(960, 700);
    EXPECT_EQ(v.picture().size(), QSize(960, 540));
    EXPECT_EQ(v.picture().geometry().topLeft(), QPoint(0, 80));  // centred in the area
    EXPECT_EQ(v.scroller().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // 100 % on a screen of scale 2: a project pixel per device pixel.
    v.setZoom(1.0);
    EXPECT_EQ(v.picture().size(), QSize(960, 540));
    v.setZoom(2.0);
    EXPECT_EQ(v.picture().size(), QSize(1920, 1080));
    EXPECT_EQ(v.scroller().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(v.scroller().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_GT(v.scroller().widget()->width(), v.scroller().viewport()->width());
    v.setZoom(0.25);
    EXPECT_EQ(v.picture().size(), QSize(240, 135));
    EXPECT_EQ(v.scroller().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The project's aspect follows a change of the sequence size.
    v.setZoom(std::nullopt);
    model().setSequence(1080, 1080);
    settle();
    EXPECT_EQ(v.picture().size(), QSize(700, 700));
}

TEST_F(ViewerTest, TheTransportSlotSitsUnderThePicture) {
    PreviewView& v = show(960, 600);
    auto* bar = v.findChild<TransportBar*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->parentWidget()->objectName(), "transportSlot");
    EXPECT_EQ(bar->mapTo(&v, QPoint(0, 0)).y(), v.height() - 76);
    EXPECT_EQ(v.pictureArea().height(), v.height() - 76);
}

TEST_F(ViewerTest, MaskHandlesShowOnlyForOneStoppedShapeMaskWithoutAPreview) {
    change(video.id, [](Clip& c) { c.mask = ClipMask{}; });
    PreviewView& v = show(960, 540);
    EXPECT_FALSE(v.maskHandles()->isVisible());  // nothing selected
    model().state().setSelection({video.id, sound.id});   // the sound clip does not count
    settle();
    EXPECT_TRUE(v.maskHandles()->isVisible());
    model().state().setSelection({video.id, title.id});  // two visual clips: no target
    settle();
    EXPECT_FALSE(v.maskHandles()->isVisible());
    model().state().setSelection({video.id});
    model().transport().setIsPlaying(true);
    settle();
    EXPECT_FALSE(v.maskHandles()->isVisible());
    model().transport().setIsPlaying(false);
    settle();
    EXPECT_TRUE(v.maskHandles()->isVisible());
    model().library().sourcePreview().setCurrent(SourcePreviewState::Current{.asset = movie, .time = 1});
    settle();
    EXPECT_FALSE(v.maskHandles()->isVisible());
    model().library().sourcePreview().setCurrent(std::nullopt);
    change(video.id, [](Clip& c) { c.mask->subject = SubjectPick(0.5, 0.5, 0); });
    settle();
    EXPECT_FALSE(v.maskHandles()->isVisible());
    change(video.id, [](Clip& c) {
        c.mask->subject.reset();
        c.mask->on = false;
    });
    settle();
    EXPECT_FALSE(v.maskHandles()->isVisible());
}

TEST_F(ViewerTest, PromptAndHoverFrameLayersFollowTheProjectAndThePreview) {
    PreviewView& v = show(960, 540);
    // The viewer's parts fill the two layers; stand-ins where they have not.
    if (!v.promptLayer()) v.setPromptLayer(new QWidget);
    if (!v.sourceFrameLayer()) v.setSourceFrameLayer(new QWidget);
    settle();
    QWidget* prompt = v.promptLayer();
    QWidget* hover = v.sourceFrameLayer();
    EXPECT_EQ(prompt->parentWidget(), &v.picture());
    EXPECT_FALSE(prompt->isVisible());  // the project has clips
    EXPECT_FALSE(hover->isVisible());
    EXPECT_EQ(prompt->geometry(), v.picture().rect());
    model().mutate([](Project& p) { p.clips = std::vector<Clip>{}; });
    settle();
    EXPECT_TRUE(prompt->isVisible());
    model().library().sourcePreview().setCurrent(SourcePreviewState::Current{.asset = movie, .time = 1});
    settle();
    EXPECT_FALSE(prompt->isVisible());  // the prompt gives way to the hover frame
    EXPECT_TRUE(hover->isVisible());
    model().library().sourcePreview().clear();
    settle();
    ASSERT_TRUE(prompt->isVisible());
    // While Magic works (a new cut made on the empty timeline) the viewer is
    // its stage: the invitation to drop media keeps off the picture.
    for (const char* stage : {"Looking", "Thinking", "Editing"}) {
        MagicState::shared().setStage(QString(stage));
        settle();
        EXPECT_FALSE(prompt->isVisible()) << stage;
    }
    MagicState::shared().setStage(std::nullopt);
    settle();
    EXPECT_TRUE(prompt->isVisible());
}

TEST_F(ViewerTest, DraggingAHandleResizesAboutTheCentreAsOneUndoStep) {
    // 1000 × 500 points for a 2:1 project.
    model().setSequence(2000, 1000);
    ClipMask mask;
    mask.width = 0.3;
    mask.height = 0.3;
    change(video.id, [&](Clip& c) { c.mask = mask; });
    model().state().setSelection({video.id});
    PreviewView& v = show(1000, 500);
    ASSERT_EQ(v.picture().size(), QSize(1000, 500));
    ASSERT_TRUE(v.maskHandles()->isVisible());
    const std::size_t steps = model().history().undoStack().size();
    const QPointF right = v.maskHandles()->placement().handles()[0].at;
    drag(right, right + QPointF(50, 7));  // the vertical part does nothing to the width
    EXPECT_NEAR(now(video.id).mask->width, 0.4, 1e-9);
    EXPECT_DOUBLE_EQ(now(video.id).mask->height, 0.3);
    EXPECT_DOUBLE_EQ(now(video.id).mask->x, 0.5);
    EXPECT_EQ(model().history().undoStack().size(), steps + 1);
    EXPECT_FALSE(model().history().livePending());
    EXPECT_FALSE(now(video.id).transform);  // a handle drag never moves the clip
    // The ring moves the centre, also as one step.
    const QPointF ring = v.maskHandles()->placement().handles()[4].at;
    drag(ring, ring + QPointF(-100, 50));
    EXPECT_NEAR(now(video.id).mask->x, 0.4, 1e-9);
    EXPECT_NEAR(now(video.id).mask->y, 0.6, 1e-9);
    EXPECT_EQ(model().history().undoStack().size(), steps + 2);
    model().history().undo();
    EXPECT_DOUBLE_EQ(now(video.id).mask->x, 0.5);
}

TEST_F(ViewerTest, HandlesSitOnTheScaledPictureAndSnapToSquare) {
    // 1600 × 900: a 0.3 × 0.5 mask is 480 × 450 points.
    model().setSequence(1920, 1080);
    ClipMask mask;
    mask.width = 0.3;
    mask.height = 0.5;
    change(video.id, [&](Clip& c) { c.mask = mask; });
    model().state().setSelection({video.id});
    PreviewView& v = show(1600, 900);
    ASSERT_EQ(v.picture().size(), QSize(1600, 900));
    const QPointF right = v.maskHandles()->placement().handles()[0].at;
    EXPECT_EQ(right, QPointF(800 + 240, 450));
    drag(right, right + QPointF(-13, 0));  // 454 points wide: within 6 of square
    EXPECT_DOUBLE_EQ(now(video.id).mask->width, 0.28125);
    EXPECT_TRUE(v.maskHandles()->placement().square());
    // At scale 2 the handles sit on the enlarged picture.
    change(video.id, [](Clip& c) { c.transform = ClipTransform{.scale = 2}; });
    settle();
    EXPECT_NEAR(v.maskHandles()->placement().handles()[0].at.x(), 800 + 2 * 225, 1e-9);
}

TEST_F(ViewerTest, DraggingThePictureMovesTheSelectedClipInWholePixels) {
    model().state().setSelection({video.id, sound.id});
    PreviewView& v = show(960, 540);
    const std::size_t steps = model().history().undoStack().size();
    drag({480, 270}, {483, 270});  // within 5 points of the centre: stays centred
    EXPECT_FALSE(now(video.id).transform);
    drag({480, 270}, {490, 270});
    ASSERT_TRUE(now(video.id).transform);
    EXPECT_DOUBLE_EQ(now(video.id).transform->x, 20.0 / 1920);
    EXPECT_EQ(model().history().undoStack().size(), steps + 1);
    EXPECT_FALSE(model().history().livePending());
    // Two visual clips selected: nothing moves.
    model().state().setSelection({video.id, title.id});
    const Project before = model().project();
    drag({480, 270}, {600, 300});
    EXPECT_TRUE(model().project() == before);
    (void)v;
}

TEST_F(ViewerTest, DraggingAPanAtItsStartMovesTheStartAndAZoomShowsWhereItIsComplete) {
    AxisMove pan;
    pan.from = -0.1;
    pan.p1 = 1;
    pan.p2 = 2;
    pan.p3 = 4;
    pan.p4 = 4;
    change(video.id, [&](Clip& c) { c.transform = ClipTransform{.x = 0.2, .xMove = pan}; });
    model().state().setSelection({video.id});
    placePlayhead(model(), 0.5);  // the pan has not begun: its start is on screen
    show(960, 540);
    drag({480, 270}, {490, 270});
    EXPECT_DOUBLE_EQ(now(video.id).transform->xMove->from, std::round((-0.1 + 10.0 / 960) * 1920) / 1920);
    EXPECT_DOUBLE_EQ(now(video.id).transform->x, 0.2);
    placePlayhead(model(), 3);  // the pan has arrived: the drag moves where it ends
    drag({480, 270}, {490, 270});
    EXPECT_DOUBLE_EQ(now(video.id).transform->x, std::round((0.2 + 10.0 / 960) * 1920) / 1920);

    // A zoom move and the playhead before it: the drag first shows the zoomed picture.
    ZoomMove zoom = ZoomMove::starter(ZoomMove::Mode::zoomIn, 4);
    change(video.id, [&](Clip& c) { c.transform = ClipTransform{.scale = 1.5, .zoom = zoom}; });
    placePlayhead(model(), 0);
    drag({480, 270}, {490, 270});
    EXPECT_NEAR(model().transport().playhead(), std::round(zoom.zoomedTime(4) * 30) / 30, 1e-9);
}

TEST_F(ViewerTest, ATitleIsDraggedAndStopsAtTheEdges) {
    model().state().setSelection({title.id});
    show(960, 540);
    drag({480, 270}, {960 + 200, 100});
    EXPECT_DOUBLE_EQ(now(title.id).text.x, 1);
    EXPECT_NEAR(now(title.id).text.y, now(title.id).text.y, 0);
    EXPECT_NEAR(now(title.id).text.y, title.text.y - 170.0 / 540, 1e-9);
}

TEST_F(ViewerTest, TheSubjectPickerMapsClicksThroughOrientationAndTransform) {
    struct Case {
        const char* name;
        int orientation;
        std::optional<ClipTransform> transform;
        QPointF click;        // fractions of the picture
        std::optional<QPointF> stored;  // where the source frame was picked; none: no subject there
    };
    // A 1920 × 1080 source turned upright (orientation 6) fills 607.5 of 1920 wide.
    const double left = (1920 - 1080 * 1080.0 / 1920) / 2 / 1920;
    const Case cases[] = {
        {"plain", 1, std::nullopt, {0.25, 0.75}, QPointF(0.25, 0.75)},
        {"scaled 2 about the centre", 1, ClipTransform{.scale = 2}, {0.25, 0.5}, QPointF(0.375, 0.5)},
        {"moved a quarter right", 1, ClipTransform{.x = 0.25}, {0.5, 0.5}, QPointF(0.25, 0.5)},
        {"portrait phone: the displayed top-left", 6, std::nullopt, {left + 1.0 / 960, 0}, QPointF(0, 1)},
        {"upside down: right half of the picture is the left of the source", 3, std::nullopt, {0.75, 0.25},
         QPointF(0.25, 0.75)},
        {"upside down: left half is the right of the source", 3, std::nullopt, {0.25, 0.25}, std::nullopt},
    };
    PreviewView& v = show(960, 540);
    for (const Case& c : cases) {
        change(video.id, [&](Clip& k) {
            k.transform = c.transform;
            k.mask.reset();
        });
        MediaRuntime r;
        r.asset = movie;
        r.hasVideoTrack = true;
        r.naturalWidth = 1920;
        r.naturalHeight = 1080;
        r.orientation = c.orientation;
        model().library().media().setRuntime(movie.id, r);
        placePlayhead(model(), 1);
        model().toggleSubjectPicking(video.id, false);
        settle();
        ASSERT_TRUE(v.subjectPicker()) << c.name;
        EXPECT_TRUE(v.subjectPicker()->isVisible()) << c.name;
        click({c.click.x() * 960, c.click.y() * 540});
        const auto& mask = now(video.id).mask;
        if (!c.stored) {
            EXPECT_FALSE(mask && mask->subject) << c.name;
            // The picker stays and shows the model's note.
            ASSERT_TRUE(v.subjectPicker()) << c.name;
            EXPECT_EQ(v.subjectPicker()->text(), *model().state().subjectNote()) << c.name;
            model().state().setSubjectPicking(std::nullopt);
            settle();
            continue;
        }
        ASSERT_TRUE(mask && mask->subject) << c.name;
        EXPECT_NEAR(mask->subject->x, c.stored->x(), 2.0 / 960) << c.name;
        EXPECT_NEAR(mask->subject->y, c.stored->y(), 2.0 / 540) << c.name;
        EXPECT_FALSE(v.subjectPicker()) << c.name;  // the model ended the mode
    }
}

TEST_F(ViewerTest, PickersShowTheirTextAndEndWithTheSelectionPlaybackOrCancel) {
    PreviewView& v = show(960, 540);
    model().state().setSelection({video.id});
    model().state().setBalancing(std::set<Uuid>{video.id});
    settle();
    ASSERT_TRUE(v.balancePicker());
    EXPECT_EQ(v.balancePicker()->text(), "Click something white or grey in the picture");
    model().state().setBalanceNote(QString("Choose something white or grey that isn't too dark, blown out or coloured."));
    EXPECT_EQ(v.balancePicker()->text(), *model().state().balanceNote());
    // The pointer ring follows the pointer over the picture.
    QTest::mouseMove(v.windowHandle(), v.picture().mapTo(&v, QPoint(300, 200)));
    settle();
    ASSERT_TRUE(v.balancePicker()->pointer());
    EXPECT_EQ(*v.balancePicker()->pointer(), QPointF(300, 200));
    // A new selection ends it.
    model().state().setSelection({title.id});
    settle();
    EXPECT_FALSE(model().state().balancing());
    EXPECT_FALSE(v.balancePicker());

    model().toggleSubjectPicking(video.id, false);
    settle();
    ASSERT_TRUE(v.subjectPicker());
    EXPECT_EQ(v.subjectPicker()->text(), "Click the person or object to mask");
    // Stopping playback leaves it; starting ends it.
    model().transport().setIsPlaying(false);
    settle();
    EXPECT_TRUE(model().state().subjectPicking());
    model().transport().setIsPlaying(true);
    settle();
    EXPECT_FALSE(model().state().subjectPicking());
    EXPECT_FALSE(v.subjectPicker());
    model().transport().setIsPlaying(false);

    // The pill's cancel button.
    model().state().setBalancing(std::set<Uuid>{video.id});
    settle();
    ASSERT_TRUE(v.balancePicker());
    click(v.balancePicker()->cancelRect().center());
    EXPECT_FALSE(model().state().balancing());
}

}  // namespace
}  // namespace qf::test
