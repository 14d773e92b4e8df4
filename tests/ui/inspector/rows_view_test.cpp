// The inspector's rows in the panel: the colour section's camera input, Log
// exposure and Look rows with ".cube" files checked on a worker, the levels
// histogram's drags, the fade curve menus, the transition rows, the
// speed-ramp graph, the clip-properties menu, a change of time style, and
// screenshots of them.

#include <fstream>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "inspector_view_fixture.h"
#include "media/media_store.h"
#include "render/look_library.h"
#include "support/media_fixtures.h"
#include "ui/inspector/color_rows.h"
#include "ui/inspector/curve_menu.h"
#include "ui/inspector/levels_histogram.h"
#include "ui/inspector/speed_ramp_graph.h"
#include "ui/inspector/subject_row.h"
#include "ui/inspector/pan_graph.h"
#include "ui/inspector/zoom_graph.h"

namespace qf::test {
namespace {

using inspector::MenuField;

// Adds to the shared view fixture a scratch folder and a look library handed to the view. The
// tests find rows and menus by name, act on them, let the panel settle, then compare the stored
// clips and the count of undo steps with what they were. An edit may redraw the panel and replace
// its widgets, so a widget pointer taken before settle() should be looked up again afterwards.
class InspectorRowsTest : public InspectorViewTest {
protected:
    // The base runs first because the model and view used here come from it. If the folder can't
    // be made, the fatal assertion leaves SetUp at once, and GoogleTest skips the test body but
    // still runs TearDown, with library still null.
    void SetUp() override {
        InspectorViewTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The library is built over the model's own defaults, which is why a test can list its
        // folders by writing "lookFolders" through model->defaults().
        library = std::make_unique<LookLibrary>(model->defaults());
        view->setLookLibrary(library.get());
    }
    void TearDown() override {
        // The chooser is set through a free function and so outlasts the fixture. The one set
        // below captures a local variable by reference, and leaving it in place would let a later
        // test call into a stack frame that is gone.
        inspector::setCubeChooser({});
        InspectorViewTest::TearDown();
        // The view was given a bare pointer to the library, so the library is freed after the base
        // has finished its own teardown. Freeing it earlier would leave the view pointing at a
        // dead object meanwhile.
        library.reset();
    }
    // Searches by object name and gives null when the panel has no such menu, which the tests also
    // use to see whether a row exists.
    MenuField* field(const QString& name) const { return view->findChild<MenuField*>(name); }
    // Waits, generously, for work posted back from a worker.
    bool waitFor(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        // Stops when the condition holds or after 30 seconds, so a worker that doesn't answer
        // fails the test instead of hanging it. The condition is called many times and must have
        // no side effects.
        while (!done() && clock.elapsed() < 30000) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
        // The panel settles even after a timeout, and the condition is then asked once more, so
        // the result describes the state the caller goes on to check and not the one before the
        // last redraw.
        settle();
        return done();
    }
    // The name is relative to the scratch folder, and a subfolder in it must already exist because
    // a stream doesn't create folders. The unnamed stream closes at the end of its statement, so
    // the text is on disk when the path is returned.
    std::string writeFile(const QString& name, const std::string& text) {
        const std::string path = dir.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A 2×2×2 table whose outputs equal its inputs. Red runs fastest and blue slowest, the order
    // the .cube format asks for: the sixth row, r=1 g=0 b=1, reads "1 0 1".
    static std::string identityCube() {
        std::string s = "TITLE \"Plain\"\nLUT_3D_SIZE 2\n";
        for (int b = 0; b < 2; ++b)
            for (int g = 0; g < 2; ++g)
                for (int r = 0; r < 2; ++r) s += std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
        return s;
    }

    // GoogleTest makes a new fixture object for each test, so files don't carry over from one test
    // to the next, and the folder goes when the object does.
    QTemporaryDir dir;
    std::unique_ptr<LookLibrary> library;
};

TEST_F(InspectorRowsTest, CameraInputAndLogExposure) {
    // Only the second clip gets a profile, so the two selected clips differ and the menu has to
    // say "Mixed".
    change(video2, [](Clip& c) { c.inputColor = "canonLog3"; });
    select({video.id, video2.id}, EditorPage::color);
    ASSERT_TRUE(field("input"));
    EXPECT_EQ(field("input")->label(), "Mixed");
    // Only the clip with a profile is shown and edited by the Log exposure row.
    ASSERT_TRUE(row("Color", "Log exposure"));
    auto before = steps();
    // The value is kept in tenths: -1.26 becomes -1.3. The clip without a profile is selected too
    // but must keep no exposure at all, and the edit is still one step.
    row("Color", "Log exposure")->type("-1.26");
    settle();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(clip(video2).inputExposure, std::optional<double>(-1.3));
    EXPECT_EQ(clip(video).inputExposure, std::nullopt);

    before = steps();
    // One pick writes both clips in one step. The menu's title is not what is stored: "Sony
    // S-Log3" becomes the identifier "sonySLog3".
    EXPECT_TRUE(field("input")->trigger("Sony S-Log3"));
    settle();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(clip(video).inputColor, std::optional<std::string>("sonySLog3"));
    EXPECT_EQ(clip(video2).inputColor, std::optional<std::string>("sonySLog3"));
    EXPECT_EQ(field("input")->label(), "Sony S-Log3");
    row("Color", "Log exposure")->type("0.04");  // rounds to nothing: stored as none
    settle();
    EXPECT_EQ(clip(video2).inputExposure, std::nullopt);

    // The default is stored as an absent value, not as a profile of its own. With no selected clip
    // holding a profile, the exposure row has nothing to act on and leaves the panel.
    EXPECT_TRUE(field("input")->trigger("Default (as recorded)"));
    settle();
    EXPECT_EQ(clip(video).inputColor, std::nullopt);
    EXPECT_FALSE(row("Color", "Log exposure"));
}

TEST_F(InspectorRowsTest, BuiltInLooksAndIntensity) {
    select({video.id}, EditorPage::color);
    EXPECT_EQ(field("look")->label(), "None");
    // The intensity row depends on a look being set, so it is absent here and appears once "Mono"
    // is picked, starting at 100%.
    EXPECT_FALSE(row("Color", "Intensity"));
    const auto before = steps();
    EXPECT_TRUE(field("look")->trigger("Mono"));
    settle();
    EXPECT_EQ(steps(), before + 1);
    ASSERT_TRUE(clip(video).grade);
    EXPECT_EQ(clip(video).grade->look, std::optional<std::string>("Mono"));
    ASSERT_TRUE(row("Color", "Intensity"));
    EXPECT_EQ(row("Color", "Intensity")->valueText(), "100%");
    // The row works in whole percent and the clip stores a fraction: 37.6 rounds to 38 and is kept
    // as 0.38.
    row("Color", "Intensity")->drag({37.6});
    settle();
    EXPECT_DOUBLE_EQ(clip(video).grade->lookIntensity, 0.38);
    // A switched-off grade comes back on with a look change.
    change(video, [](Clip& c) { c.grade->off = true; });
    settle();
    EXPECT_TRUE(field("look")->trigger("None"));
    settle();
    // Picking "None" empties the look but leaves the grade itself in place, which these two
    // dereferences rely on.
    EXPECT_FALSE(clip(video).grade->off);
    EXPECT_EQ(clip(video).grade->look, std::nullopt);
}

TEST_F(InspectorRowsTest, CubeFilesAreCheckedOffTheMainLoop) {
    const std::string bad = writeFile("Bad.cube", "this is no table\n");
    const std::string good = writeFile("Film Stock.cube", identityCube());
    select({video.id}, EditorPage::color);
    std::string chosen = bad;
    // The chooser reads the local variable by reference, so assigning another path to it further
    // down changes what the next "Load .cube…" receives without setting a new chooser.
    inspector::setCubeChooser([&] { return std::optional<std::string>(chosen); });

    auto before = steps();
    EXPECT_TRUE(field("look")->trigger("Load .cube…"));
    // The check runs on a worker, so the refusal arrives later as the library's import error.
    // Waiting for that message first gives the unchanged step count and empty recent list their
    // meaning: the file has been judged by then, not merely queued.
    ASSERT_TRUE(waitFor([&] { return model->library().importError().has_value(); }));
    EXPECT_EQ(*model->library().importError(),
              QString::fromUtf8("\u201CBad.cube\u201D isn't a 3D .cube LUT this app can read."));
    EXPECT_EQ(steps(), before);
    EXPECT_TRUE(library->recent().empty());

    chosen = good;
    EXPECT_TRUE(field("look")->trigger("Load .cube…"));
    // The grade is tested before its look because a clip without one has nothing to dereference
    // while the worker is still busy. A loaded file is stored by its full path, unlike a built-in
    // look, which is stored by name; the menu label shows the file name without its extension.
    ASSERT_TRUE(waitFor([&] { return clip(video).grade && clip(video).grade->look == good; }));
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(library->recent(), std::vector<std::string>{good});
    ASSERT_TRUE(field("look"));
    EXPECT_EQ(field("look")->label(), "Film Stock");
    // The menu now lists it as recent, ticked as the current look.
    const auto* entry = inspector::findEntry(field("look")->refreshedEntries(), "Film Stock");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->checked);

    // A locked clip never takes a look.
    lockTrackOf(video);
    settle();
    // The menu still accepts the pick and returns true; it is the edit that is refused, so the
    // clip has to be checked and not the return value.
    EXPECT_TRUE(field("look")->trigger("Mono"));
    settle();
    EXPECT_EQ(clip(video).grade->look, good);
}

// The Look menu lists the LUT folders as the disk holds them at each opening; the folders are read off the
// main loop, and a menu already open when they land is made again with them.
TEST_F(InspectorRowsTest, AnOpenLookMenuTakesTheFoldersWhenTheyLand) {
    QDir().mkpath(dir.filePath("Grades"));
    writeFile("Grades/Night.cube", identityCube());
    // The setting is written before the clip is selected, and the folder already holds one file,
    // so the first opening has something to find.
    model->defaults().set("lookFolders", std::vector<std::string>{dir.filePath("Grades").toStdString()});
    select({video.id}, EditorPage::color);
    MenuField* look = field("look");
    ASSERT_TRUE(look);
    // Reads the live menu on each call, because its actions are replaced while it stands open; a
    // list taken once would miss the folder when it lands.
    const auto listed = [&](const QString& title) {
        for (QAction* a : look->menu()->actions())
            if (a->text() == title) return true;
        return false;
    };
    look->menu()->popup(look->mapToGlobal(QPoint(0, look->height())));
    // Both conditions are needed: an idle library alone doesn't show that the open menu was
    // refilled, and a listed title alone doesn't show that the reading has ended.
    ASSERT_TRUE(waitFor([&] { return !library->busy() && listed("Grades"); }));
    // A file added while the menu is closed shows at the next opening.
    look->menu()->hide();
    writeFile("Grades/Dawn.cube", identityCube());
    look->menu()->popup(look->mapToGlobal(QPoint(0, look->height())));
    const auto files = [&] {
        for (QAction* a : look->menu()->actions())
            if (a->text() == "Grades" && a->menu()) return a->menu()->actions().size();
        // The cast gives this return the same type as size() above. A plain 0 would be an int, and
        // the lambda's return type could not be deduced from two different types.
        return qsizetype(0);
    };
    // A stale submenu would hold three entries, one file with the line and "Remove", so a count of
    // four proves that the newly written file was read.
    ASSERT_TRUE(waitFor([&] { return !library->busy() && files() == 4; }));  // two files, a line, "Remove"
    look->menu()->hide();
}

// Each opening makes the folder submenus again; the ones of the last opening
// go with it, so a menu opened many times holds only what it shows.
TEST_F(InspectorRowsTest, ReopeningTheLookMenuLeavesNoOldFolderMenusBehind) {
    // Two folders make two submenus at each opening. If the old ones stayed, the five openings
    // below would leave ten children on the menu instead of two.
    for (const char* folder : {"Grades", "Film"}) {
        QDir().mkpath(dir.filePath(folder));
        writeFile(QString(folder) + "/Night.cube", identityCube());
    }
    model->defaults().set("lookFolders",
                          std::vector<std::string>{dir.filePath("Grades").toStdString(), dir.filePath("Film").toStdString()});
    select({video.id}, EditorPage::color);
    MenuField* look = field("look");
    ASSERT_TRUE(look);
    const auto shownSubmenus = [&] {
        int n = 0;
        for (QAction* a : look->menu()->actions()) n += a->menu() != nullptr;
        return n;
    };
    for (int opening = 0; opening < 5; ++opening) {
        look->menu()->popup(look->mapToGlobal(QPoint(0, look->height())));
        ASSERT_TRUE(waitFor([&] { return !library->busy() && shownSubmenus() == 2; })) << "opening " << opening;
        look->menu()->hide();
    }
    // Objects given to deleteLater() are destroyed when their posted event is handled, which may
    // not have happened yet at this point. Delivering those events now keeps submenus that are
    // merely waiting to be deleted out of the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(look->menu()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 2);
}

TEST_F(InspectorRowsTest, LevelsHistogramDragsAreOneStep) {
    change(video, [](Clip& c) { c.levels = LevelsAdjust{.black = 0, .white = 255}; });
    change(video2, [](Clip& c) { c.levels = LevelsAdjust{.black = 0, .white = 255}; });
    select({video.id, video2.id}, EditorPage::color);
    auto* histogram = view->findChild<inspector::LevelsHistogram*>("levelsHistogram");
    ASSERT_TRUE(histogram);
    const int w = histogram->width();
    ASSERT_GT(w, 100);
    const auto before = steps();
    // Black stands at 0, the left edge, so a press one pixel in grabs its line. The full width
    // stands for the values 0 to 255, which puts the value 100 at w * 100 / 255.
    QTest::mousePress(histogram, Qt::LeftButton, {}, QPoint(1, 30));
    // Built by hand so that the event reports the left button as held and keeps the fractional
    // position. As with real moves in Qt, no button is named as the cause.
    QMouseEvent move(QEvent::MouseMove, QPointF(w * 100.0 / 255, 30), histogram->mapToGlobal(QPointF(w * 100.0 / 255, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(histogram, &move);
    QTest::mouseRelease(histogram, Qt::LeftButton, {}, QPoint(int(w * 100.0 / 255), 30));
    settle();
    EXPECT_EQ(steps(), before + 1);
    // The release is cut to a whole pixel, hence the tolerance: on a width of 300 the target 117.6
    // becomes 117, which reads as about 99.5. The second clip must then hold exactly the same
    // value as the first.
    EXPECT_NEAR(clip(video).levels->black, 100, 1.0);
    EXPECT_EQ(clip(video).levels->black, clip(video2).levels->black);

    // A press away from every line changes nothing.
    histogram = view->findChild<inspector::LevelsHistogram*>("levelsHistogram");
    // A quarter of the width is a value of about 64, well away from black, now at 100, and from
    // white at 255. The release far to the right would show up as a large change if a line had
    // been caught.
    QTest::mousePress(histogram, Qt::LeftButton, {}, QPoint(w / 4, 30));
    QTest::mouseRelease(histogram, Qt::LeftButton, {}, QPoint(w - 2, 30));
    settle();
    EXPECT_EQ(steps(), before + 1);
}

// The levels histogram counts the frame under the playhead as the program
// decodes it: a movie ffmpeg made, 96 pixels wide so the histogram's bitmap
// holds its pixels one for one, counted against ffmpeg's own decoding of the
// same frame.
TEST_F(InspectorRowsTest, TheLevelsHistogramCountsTheFrameUnderThePlayhead) {
    // Quality 0 makes x264 lossless here, and full-range 4:4:4 keeps a colour sample for each
    // pixel, so the encoding adds no error of its own and what differs between the two counts
    // comes from turning the frame into RGB.
    const QString movie = MediaFixtures::shared().make(
        "histogram-96.mp4", {"-f", "lavfi", "-i", "testsrc2=s=96x54:r=25:d=2", "-c:v", "libx264", "-crf", "0",
                             "-pix_fmt", "yuv444p", "-color_range", "pc", "-colorspace", "bt709"});
    ASSERT_FALSE(movie.isEmpty());
    std::optional<MediaAsset> imported;
    // A flag apart from the result tells "no answer yet" from "answered with nothing". The
    // callback writes both locals by reference, so the test must not go on before the flag is set.
    bool answered = false;
    model->library().media().importFile(movie.toStdString(), std::nullopt, [&](std::optional<MediaAsset> a) {
        imported = std::move(a);
        answered = true;
    });
    ASSERT_TRUE(waitFor([&] { return answered; }));
    ASSERT_TRUE(imported);
    Project p = model->project();
    p.assets.push_back(*imported);
    // The existing clip is pointed at the movie and keeps its id, so it can be selected as before.
    // Its two seconds cover the whole movie from the first frame, which lets the frame at playhead
    // 1.0 be compared with the one ffmpeg takes at 1 s.
    p.clips.mutateWhere([&](const Clip& c) { return c.id == video.id; }, [&](Clip& c) {
        c.assetID = imported->id;
        c.duration = 2;
        c.sourceStart = 0;
        c.levels = LevelsAdjust{.black = 0, .white = 255};
    });
    EditorModelTestAccess::assign(*model, p);
    model->transport().setPlayhead(1.0);
    settle();
    select({video.id}, EditorPage::color);
    auto* histogram = view->findChild<inspector::LevelsHistogram*>("levelsHistogram");
    ASSERT_TRUE(histogram);
    // The store of histograms is shared, so the wait is for this frame's own key and not for just
    // any finished histogram.
    const std::string key = inspector::histogramFrame(clip(video), 1.0).key;
    ASSERT_TRUE(waitFor([&] { return inspector::Histograms::shared().made().contains(key); }));
    const std::vector<double> ours = inspector::Histograms::shared().made().at(key);

    // ffmpeg's frame at 1 s, as RGB, counted by the same rule: Rec. 709 luma of the code values, four to a bin.
    const QString raw = dir.filePath("frame.rgb");
    ASSERT_TRUE(runFfmpeg({"-y", "-ss", "1", "-i", movie, "-frames:v", "1", "-vf",
                           "scale=in_range=pc:in_color_matrix=bt709:flags=accurate_rnd+full_chroma_int", "-f", "rawvideo",
                           "-pix_fmt", "rgb24", raw}));
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rgb = file.readAll();
    // One frame of 96 × 54 pixels with three bytes each is 15552 bytes. A different size would
    // mean no frame, more than one, or another pixel layout, and the loop below would misread it.
    ASSERT_EQ(rgb.size(), 96 * 54 * 3);
    std::vector<double> theirs(64, 0.0);
    double lumaTheirs = 0;
    for (int i = 0; i < 96 * 54; ++i) {
        // Plain char may be signed, and a code value of 200 would then read as -56, so each byte
        // goes through unsigned char first.
        const auto at = [&](int c) { return double(static_cast<unsigned char>(rgb[3 * i + c])); };
        const double y = 0.2126 * at(0) + 0.7152 * at(1) + 0.0722 * at(2);
        // Four code values share a bin: a luma of 130 gives 32.5 and lands in bin 32. White gives
        // 63.75 and so bin 63; the cap keeps the index inside the 64 bins whatever rounding does
        // to the sum.
        theirs[std::min(int(y * 0.25), 63)] += 1;
        lumaTheirs += y;
    }
    ASSERT_EQ(ours.size(), 64u);
    double total = 0, lumaOurs = 0, moved = 0;
    for (int b = 0; b < 64; ++b) {
        total += ours[b];
        // A bin no longer knows its exact lumas, so each pixel counts as the middle of its bin:
        // bin 32 covers 128 up to 132 and is read as 130.
        lumaOurs += ours[b] * (4 * b + 2);
        // A pixel that changes bins is counted twice, once where it is missing and once where it
        // is extra, which is why the sum is halved below. The 5% limit allows about 259 of the
        // 5184 pixels to move.
        moved += std::abs(ours[b] - theirs[b]);
    }
    EXPECT_EQ(total, 96.0 * 54);
    // A code value or two of decoding difference moves a few pixels into the next bin; a wrong
    // channel order, range or frame would move most of them.
    EXPECT_LE(moved / 2 / total, 0.05) << "share of pixels in another bin";
    EXPECT_NEAR(lumaOurs / total, lumaTheirs / total, 2.0) << "mean luma (bins read at their middles)";
}

TEST_F(InspectorRowsTest, FadeCurvesAndFrames) {
    select({video.id, video2.id});
    auto* curve = view->findChild<inspector::CurveMenu*>("fadeInCurve");
    ASSERT_TRUE(curve);
    // The curve button is inactive while the clips have no fade, yet a curve can already be picked
    // and stored. It turns active at the end, once a fade length has been typed.
    EXPECT_FALSE(curve->active());
    const auto before = steps();
    curve->pick(FadeCurve::smooth);
    settle();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(clip(video).fadeInCurve, FadeCurve::smooth);
    EXPECT_EQ(clip(video2).fadeInCurve, FadeCurve::smooth);
    EXPECT_EQ(clip(video).fadeOutCurve, std::nullopt);
    // The menu is built directly to inspect its entries without opening it. It is given no parent,
    // so the test deletes it itself.
    auto [menu, ticked] = inspector::CurveMenu::menu(FadeCurve::smooth, true, {}, nullptr);
    ASSERT_TRUE(ticked);
    EXPECT_TRUE(ticked->text().endsWith("S-Curve"));
    EXPECT_EQ(menu->actions().size(), 4);
    delete menu;

    // At 30 frames a second 0.51 s is 15.3 frames; it is held to 15, which is 0.5 s.
    row("Fade", "Fade In")->type("0.51");  // whole frames at 30 fps
    settle();
    EXPECT_DOUBLE_EQ(clip(video).fadeIn, 0.5);
    EXPECT_EQ(row("Fade", "Fade In")->valueText(), "0.50s");
    EXPECT_TRUE(view->findChild<inspector::CurveMenu*>("fadeInCurve")->active());
}

TEST_F(InspectorRowsTest, TransitionRows) {
    select({video2.id});  // meets the first video on V1
    ASSERT_TRUE(field("transitionIn"));
    EXPECT_EQ(field("transitionIn")->label(), "None");
    EXPECT_FALSE(row("Transitions", "Length"));
    auto before = steps();
    EXPECT_TRUE(field("transitionIn")->trigger("Wipe"));
    settle();
    EXPECT_GE(steps(), before + 1);
    ASSERT_TRUE(clip(video2).transitionIn);
    EXPECT_EQ(clip(video2).transitionIn->kind, TransitionKind::wipe);
    EXPECT_DOUBLE_EQ(clip(video2).transitionIn->duration, 0.5);
    ASSERT_TRUE(row("Transitions", "Length"));
    EXPECT_EQ(row("Transitions", "Length")->valueText(), "0.50s");
    // The row's upper end is 5 seconds, so 7 is stored as 5. The next value, 1.234, is rounded to
    // hundredths and not to frames: 1.23 s would be 36.9 frames at 30 fps.
    row("Transitions", "Length")->type("7");  // held to the row's range
    settle();
    EXPECT_DOUBLE_EQ(clip(video2).transitionIn->duration, 5);
    row("Transitions", "Length")->type("1.234");
    settle();
    EXPECT_DOUBLE_EQ(clip(video2).transitionIn->duration, 1.23);

    // A cut into a clip on a locked track is shown, never changed.
    lockTrackOf(video2);
    settle();
    before = steps();
    // The menu takes the pick and returns true even on the locked track, so the proof lies in the
    // unchanged step count and the transition still being there.
    EXPECT_TRUE(field("transitionIn")->trigger("None"));
    settle();
    EXPECT_EQ(steps(), before);
    EXPECT_TRUE(clip(video2).transitionIn);
}

TEST_F(InspectorRowsTest, SpeedRampGraphDragIsOneStep) {
    select({video.id, sound.id});
    EXPECT_FALSE(view->findChild<inspector::SpeedRampGraph*>());
    auto* ramp = view->findChild<QWidget*>("ramp");
    ASSERT_TRUE(ramp);
    edits->toggleRamp(clip(video), {video.id, sound.id});
    settle();
    auto* graph = view->findChild<inspector::SpeedRampGraph*>();
    ASSERT_TRUE(graph);
    inspector::RampPlot* plot = graph->plot();
    const double w = plot->width(), h = plot->height();
    // The handle is found with the plot's own geometry function at its present size, so the drag
    // doesn't depend on fixed pixel positions.
    const auto points = inspector::rampPoints(plot->shown(), w, h);
    ASSERT_FALSE(points.empty());
    const QPointF handle = points.front().second;  // the ease-in's end
    const auto before = steps();
    const double speedBefore = clip(video).speed;
    QTest::mousePress(plot, Qt::LeftButton, {}, handle.toPoint());
    // Four moves of five pixels stand for a real drag. They must end up as one undo step, not one
    // per move, and going up raises the speed.
    for (int dy = 5; dy <= 20; dy += 5) {
        const QPointF at = handle - QPointF(0, dy);
        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &move);
    }
    QTest::mouseRelease(plot, Qt::LeftButton, {}, (handle - QPointF(0, 20)).toPoint());
    settle();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_GT(clip(video).speed, speedBefore);
    EXPECT_EQ(clip(sound).speed, clip(video).speed);  // the linked sound follows
    // The playhead time must not be left showing once the drag has ended.
    EXPECT_FALSE(model->state().showPlayheadTime());

    // The "From" field: letters change nothing, a number is one step.
    graph = view->findChild<inspector::SpeedRampGraph*>();
    ASSERT_TRUE(graph);
    graph->fromField()->setText("fast");
    auto again = steps();
    graph->commitFrom();
    settle();
    EXPECT_EQ(steps(), again);
    graph = view->findChild<inspector::SpeedRampGraph*>();
    // The field accepts a number with a space and a percent sign. The graph was looked up again
    // just before, since the panel may have been redrawn since the last commit.
    graph->fromField()->setText("80 %");
    graph->commitFrom();
    settle();
    EXPECT_EQ(steps(), again + 1);
}

// A double-click on a row's slider as the platform delivers it: the first
// click moves the value, which redraws the panel, and the second lands on the
// new copy of the row. It still resets, and the whole double-click is two
// undo steps at most, ending at the reset value.
TEST_F(InspectorRowsTest, ADoubleClickResetsTheSliderAfterTheFirstClickRedrewThePanel) {
    // The starting fade and scale differ from their reset values, so the reset has something to
    // undo in those rows.
    change(video, [](Clip& c) {
        c.fadeIn = 1;
        c.transform = ClipTransform{.scale = 1.5};
    });
    struct Case {
        QString section, label;
        std::function<double()> stored;
        double reset;
    };
    // Each reader fetches the clip anew, since edits replace what it holds. A transform back at
    // the identity is stored as none, so the readers fall back to the identity's own numbers, 1
    // for scale and 0 for X.
    const std::vector<Case> cases{
        {"Transform", "Scale", [&] { return clip(video).transform ? clip(video).transform->scale : 1.0; }, 1.0},
        {"Transform", "X", [&] { return clip(video).transform ? clip(video).transform->x : 0.0; }, 0.0},
        {"Fade", "Fade In", [&] { return clip(video).fadeIn; }, 0.0},
    };
    select({video.id});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        ParamRow* first = row(c.section, c.label);
        ASSERT_TRUE(first);
        const QPoint at(int(first->width() * 0.4), first->height() / 2);
        const auto before = steps();
        QTest::mouseClick(first, Qt::LeftButton, {}, at);
        settle();
        // If the click happened to land on the reset value, the check after the double-click would
        // pass without proving anything.
        ASSERT_NE(c.stored(), c.reset) << "the first click moves the value";
        ParamRow* second = row(c.section, c.label);
        ASSERT_TRUE(second);
        // This is a new widget that saw nothing of the first click, so the reset can't rest on
        // anything the old row remembered.
        QTest::mousePress(second, Qt::LeftButton, {}, at);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), second->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(second, &dbl);
        QTest::mouseRelease(second, Qt::LeftButton, {}, at);
        settle();
        EXPECT_DOUBLE_EQ(c.stored(), c.reset);
        EXPECT_LE(steps(), before + 2);
    }
    // The scale and X are both back at the identity by now, so no transform may remain stored, not
    // even one full of default values.
    EXPECT_EQ(clip(video).transform, std::nullopt);
}

TEST_F(InspectorRowsTest, ClipPropertiesMenuAndTimeStyle) {
    select({video.id});
    QStringList entries;
    // Separators are written as a dash so that the comparison also pins where the line stands
    // among the entries.
    for (const auto& e : view->propertiesButton()->entries()) entries << (e.separator ? "—" : e.title);
    EXPECT_EQ(entries, (QStringList{"Copy Properties", "Paste Properties", "—", "Reset All", "Remove All Effects"}));

    QSignalSpy rebuilt(view.get(), &InspectorView::rebuilt);
    const TimeStyle was = ThemeStore::shared().timeStyle();
    // Switches to whichever style is not in use, so there is a real change to react to whatever
    // the setting was. The store is shared by the whole process, and the old style is put back at
    // the end for the tests that follow.
    ThemeStore::shared().setTimeStyle(was == TimeStyle::simple ? TimeStyle::timecode : TimeStyle::simple);
    settle();
    EXPECT_GE(rebuilt.count(), 1);
    ThemeStore::shared().setTimeStyle(was);
}

// A value the clip does not take (its track is locked, or its fade is already
// as long as the clip allows) leaves the row showing what the clip holds, however
// it was given: typed with Return, typed and left, stepped, dragged.
TEST_F(InspectorRowsTest, ARowShowsWhatTheClipHoldsAfterAValueItDoesNotTake) {
    // The clip lasts 4 seconds, so fades of 3 and 1 fill it. A fade-in of 3.8 or 3.9, or one step
    // more, finds no room and must come back as 3.
    change(video, [](Clip& c) {
        c.fadeIn = 3;
        c.fadeOut = 1;
    });
    struct Case {
        const char* what;
        const char* section;
        const char* label;
        bool locked;
        std::function<void(ParamRow*)> give;
    };
    // Makes an action that replaces the field's text through real key presses and ends with
    // Return. The text is captured by value because the action runs long after this call has
    // returned.
    const auto typed = [](const QString& text) {
        return [text](ParamRow* r) {
            r->field()->selectAll();
            QTest::keyClicks(r->field(), text);
            QTest::keyClick(r->field(), Qt::Key_Return);
        };
    };
    const std::vector<Case> cases = {
        {"a scale typed on a locked clip", "Transform", "Scale", true, typed("250")},
        {"a speed typed on a locked clip", "Playback", "Speed", true, typed("250")},
        {"a scale stepped on a locked clip", "Transform", "Scale", true, [](ParamRow* r) { r->nudge(true, true); }},
        {"a scale dragged on a locked clip", "Transform", "Scale", true, [](ParamRow* r) { r->drag({2, 3}); }},
        {"a fade typed past the room the other fade leaves", "Fade", "Fade In", false, typed("3.8")},
        {"a fade stepped past that room", "Fade", "Fade In", false, [](ParamRow* r) { r->nudge(true, false); }},
        {"a fade typed and left by the typing ending", "Fade", "Fade In", false,
         [](ParamRow* r) {
             r->field()->selectAll();
             QTest::keyClicks(r->field(), "3.9");
             r->commit();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lock is set before the selection, so the row is built and read with the track
        // already locked.
        if (c.locked) lockTrackOf(video);
        select({video.id});
        ParamRow* r = row(c.section, c.label);
        ASSERT_TRUE(r);
        const QString shown = r->valueText();
        // A copy of the whole clip, so a change to any part that takes part in its comparison is
        // noticed, not just to the value the row edits.
        const Clip held = clip(video);
        c.give(r);
        settle();
        EXPECT_EQ(clip(video), held) << "the clip takes nothing";
        // The row is looked up again in case the refused value made the panel redraw. Both its
        // text and its edit field must show the held value, as either could keep the one that was
        // given.
        r = row(c.section, c.label);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->valueText(), shown);
        EXPECT_EQ(r->field()->text(), shown);
        Project p = model->project();
        // Unlocks the track for the next case. The project is assigned directly, so this doesn't
        // pass through the panel's editing path.
        p.updateTrack(video.trackID, [](Track& t) { t.locked = false; });
        EditorModelTestAccess::assign(*model, p);
    }
    settle();
    view->section("Fade")->setCollapsed(false);
    shoot("inspector-fade-not-taken.png");
}

TEST_F(InspectorRowsTest, TransformRowsAndRotation) {
    select({video.id, video2.id, solid.id});
    ASSERT_TRUE(row("Transform", "Scale"));
    row("Transform", "Scale")->type("2000");  // held to 1000 %
    settle();
    EXPECT_DOUBLE_EQ(clip(video).transform->scale, 10);
    row("Transform", "Scale")->type("100");
    settle();
    EXPECT_EQ(clip(video).transform, std::nullopt);  // back to the identity: stored as none

    auto* value = view->findChild<QLabel*>("rotation");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text(), QString::fromUtf8("0°"));
    const auto before = steps();
    view->findChild<QAbstractButton*>("rotateLeft")->click();
    settle();
    EXPECT_EQ(steps(), before + 1);
    // Turns are stored as 0 to 3 quarters clockwise, so one turn left from 0 is 3 and reads 270°.
    // One turn right then goes round to 0, the transform is the identity again and is stored as
    // none.
    EXPECT_EQ(clip(video).transform->quarterTurns, std::optional<int>(3));
    EXPECT_EQ(clip(video2).transform->quarterTurns, std::optional<int>(3));
    EXPECT_EQ(clip(solid).transform, std::nullopt);  // solids do not turn
    EXPECT_EQ(view->findChild<QLabel*>("rotation")->text(), QString::fromUtf8("270°"));
    view->findChild<QAbstractButton*>("rotateRight")->click();
    settle();
    EXPECT_EQ(clip(video).transform, std::nullopt);

    select({solid.id});
    EXPECT_FALSE(view->findChild<QLabel*>("rotation"));
}

TEST_F(InspectorRowsTest, ZoomMoveButtonAndGraph) {
    // Gives the two clips different lengths, 6 seconds against the first one's 4, so that the
    // stretching of the move checked below can be seen.
    change(video2, [](Clip& c) { c.duration = 6; });
    select({video.id, video2.id});
    auto* button = view->findChild<QAbstractButton*>("zoomMove");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), "Zoom: move between the full frame and this scale over the clip");
    EXPECT_FALSE(view->findChild<inspector::ZoomGraph*>());
    auto before = steps();
    button->click();
    settle();
    EXPECT_EQ(steps(), before + 1);
    ASSERT_TRUE(clip(video).transform && clip(video).transform->zoom);
    ASSERT_TRUE(clip(video2).transform && clip(video2).transform->zoom);
    EXPECT_EQ(view->findChild<QAbstractButton*>("zoomMove")->toolTip(), "Remove the zoom");

    // A vertical drag of the target level is one step on every zoomed clip.
    auto* graph = view->findChild<inspector::ZoomGraph*>();
    ASSERT_TRUE(graph);
    inspector::ZoomPlot* plot = graph->plot();
    const double w = plot->width(), h = plot->height();
    // The dots come from what the plot shows at this moment: move, scale, axis and size. The
    // second one lies on the target level and is the one dragged; the size check guards that
    // index.
    const auto dots = inspector::zoomDots(plot->shownMove(), plot->shownScale(), clip(video).duration, plot->axis(), w, h);
    ASSERT_GE(dots.size(), 2u);
    const QPointF target = dots[1].second;
    before = steps();
    QTest::mousePress(plot, Qt::LeftButton, {}, target.toPoint());
    for (int dy = 5; dy <= 20; dy += 5) {
        const QPointF at = target - QPointF(0, dy);
        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &move);
    }
    QTest::mouseRelease(plot, Qt::LeftButton, {}, (target - QPointF(0, 20)).toPoint());
    settle();
    EXPECT_EQ(steps(), before + 1);
    const double scale = clip(video).transform->scale;
    EXPECT_GT(scale, 1.2);
    // Scale is copied unchanged to the second clip, while times grow with its length: a point at 1
    // s of the 4-second clip lies at 1.5 s of the 6-second one.
    EXPECT_DOUBLE_EQ(clip(video2).transform->scale, scale);
    // The second clip's move is the first's stretched to its own length.
    EXPECT_DOUBLE_EQ(clip(video2).transform->zoom->p2, clip(video).transform->zoom->p2 * 6 / 4);
    EXPECT_FALSE(model->state().showPlayheadTime());

    // "Out" gives the starter move of that mode in one step.
    before = steps();
    // The mode buttons are numbered by the enum's own values, so the cast picks "Out" without
    // relying on its place in the row.
    view->findChild<inspector::ZoomGraph*>()->modes()->click(int(ZoomMove::Mode::zoomOut));
    settle();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(clip(video).transform->zoom->mode, ZoomMove::Mode::zoomOut);
}

TEST_F(InspectorRowsTest, PanMoveButtonAndGraph) {
    select({video.id});
    auto* button = view->findChild<QAbstractButton*>("xMove");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), "Animate X: pan across the frame over the clip");
    button->click();
    settle();
    ASSERT_TRUE(clip(video).transform && clip(video).transform->xMove);
    auto* graph = view->findChild<inspector::AxisGraph*>("panX");
    ASSERT_TRUE(graph);
    // Each axis has a graph of its own, so animating X must not bring up the one for Y.
    EXPECT_FALSE(view->findChild<inspector::AxisGraph*>("panY"));
    inspector::PanPlot* plot = graph->plot();
    const double w = plot->width(), h = plot->height();
    const AxisMove m = plot->shownMove();
    // The start and target values are first turned into heights on the plot and then joined with
    // the move's times, which gives the handles in pixels.
    const auto dots = inspector::moveDots(inspector::panTimes(m), inspector::panY(m.from, plot->axis(), h),
                                          inspector::panY(plot->shownTarget(), plot->axis(), h), clip(video).duration, w);
    ASSERT_GE(dots.size(), 2u);
    const QPointF target = dots[1].second;  // the target level
    const auto before = steps();
    QTest::mousePress(plot, Qt::LeftButton, {}, target.toPoint());
    for (int dy = 5; dy <= 15; dy += 5) {
        const QPointF at = target - QPointF(0, dy);
        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &move);
    }
    QTest::mouseRelease(plot, Qt::LeftButton, {}, (target - QPointF(0, 15)).toPoint());
    settle();
    EXPECT_EQ(steps(), before + 1);
    const double x = clip(video).transform->x;
    EXPECT_GT(x, 0);
    // The offset is stored as a fraction of the project's width. On a width of 1920, five pixels
    // are stored as about 0.0026, and multiplying back must give a whole number but for rounding
    // error.
    EXPECT_NEAR(x * model->project().width, std::round(x * model->project().width), 1e-6);  // whole pixels
}

TEST_F(InspectorRowsTest, TitleOutlineAndWeight) {
    select({title.id});
    ASSERT_TRUE(view->section("Outline"));
    EXPECT_FALSE(view->section("Outline")->marked());
    // The row shows a width of 6 while the title has no outline stored. The first click on the eye
    // creates one with that width; the second switches it off but keeps it, so the settings
    // survive being hidden.
    EXPECT_EQ(row("Outline", "Width")->valueText(), "6");
    auto before = steps();
    auto* eye = view->section("Outline")->findChild<inspector::CaptionEye*>();
    ASSERT_TRUE(eye);
    eye->click();
    settle();
    EXPECT_EQ(steps(), before + 1);
    ASSERT_TRUE(clip(title).text.outline);
    EXPECT_TRUE(clip(title).text.outline->on);
    EXPECT_EQ(clip(title).text.outline->width, 6);
    EXPECT_TRUE(view->section("Outline")->marked());
    view->section("Outline")->findChild<inspector::CaptionEye*>()->click();
    settle();
    EXPECT_FALSE(clip(title).text.outline->on);
    EXPECT_EQ(clip(title).text.outline->width, 6);

    change(title, [](Clip& c) { c.text.bold = true; });
    settle();
    auto* weight = view->findChild<PillSegments*>("weight");
    ASSERT_TRUE(weight);
    before = steps();
    // The signal is emitted directly, as if a segment had been clicked: "1" is bold and "0" is
    // not. Picking what already holds must add no step, and that is checked in both directions.
    emit weight->picked("1");  // already bold: nothing
    settle();
    EXPECT_EQ(steps(), before);
    emit view->findChild<PillSegments*>("weight")->picked("0");
    settle();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_FALSE(clip(title).text.bold);
    emit view->findChild<PillSegments*>("weight")->picked("0");
    settle();
    EXPECT_EQ(steps(), before + 1);
}

TEST_F(InspectorRowsTest, SubjectRowOfAMask) {
    const Uuid pick = Uuid::random();
    change(video, [&](Clip& c) {
        c.mask = ClipMask{};
        c.mask->subject = SubjectPick(pick, 0.5, 0.5, 0);
    });
    select({video.id});
    auto* subject = view->findChild<inspector::SubjectRow*>("subjectRow");
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->status(), "Follows the subject through the clip.");
    EXPECT_EQ(inspector::followingText(0.456), "Following 46%");

    // Cut Out on a mask that already cuts is no edit; Color Only is one step.
    auto before = steps();
    // The mask has a subject and no colour-only setting, so it cuts out already and the click must
    // leave the step count alone.
    subject->findChild<QAbstractButton*>("cutOut")->click();
    settle();
    EXPECT_EQ(steps(), before);
    view->findChild<inspector::SubjectRow*>("subjectRow")->findChild<QAbstractButton*>("colorOnly")->click();
    settle();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(clip(video).mask->colorOnly, std::optional<bool>(true));

    // Picking again turns subject picking on for the clip.
    view->findChild<inspector::SubjectRow*>("subjectRow")->findChild<QAbstractButton*>("pick")->click();
    settle();
    // Picking is a state of the editor that holds the clip's id; the mask doesn't change until a
    // subject is chosen.
    EXPECT_EQ(model->state().subjectPicking(), std::optional<Uuid>(video.id));
    // Back to a plain shape: the subject goes.
    view->findChild<inspector::SubjectRow*>("subjectRow")->findChild<QAbstractButton*>("shape")->click();
    settle();
    EXPECT_FALSE(clip(video).mask->subject);
    // The row itself stays for a plain shape, but its button back to a shape goes, as there is no
    // subject left to drop.
    EXPECT_FALSE(view->findChild<inspector::SubjectRow*>("subjectRow")->findChild<QAbstractButton*>("shape"));
}

TEST_F(InspectorRowsTest, ColorSectionMaskChoices) {
    select({video.id, video2.id}, EditorPage::color);
    EXPECT_FALSE(view->findChild<inspector::MaskChoiceButton*>("shapeMask"));  // one video clip only
    select({video.id}, EditorPage::color);
    auto* shape = view->findChild<inspector::MaskChoiceButton*>("shapeMask");
    ASSERT_TRUE(shape);
    EXPECT_FALSE(shape->isTicked());
    auto before = steps();
    shape->click();
    settle();
    EXPECT_EQ(steps(), before + 1);
    ASSERT_TRUE(clip(video).mask);
    EXPECT_EQ(*clip(video).mask, inspector::defaultShapeMask());
    EXPECT_TRUE(view->findChild<inspector::MaskChoiceButton*>("shapeMask")->isTicked());
    EXPECT_TRUE(row("Color", "Corners"));
    // Feather is kept in whole numbers, so 12.6 is stored as 13.
    row("Color", "Feather")->type("12.6");
    settle();
    EXPECT_EQ(clip(video).mask->feather, 13);

    // Smart Mask only starts picking; the shape mask stays until a subject is picked.
    view->findChild<inspector::MaskChoiceButton*>("smartMask")->click();
    settle();
    EXPECT_EQ(model->state().subjectPicking(), std::optional<Uuid>(video.id));
    // On and ticked are separate: the button is on while picking runs, and ticked once the clip
    // has such a mask.
    EXPECT_TRUE(view->findChild<inspector::MaskChoiceButton*>("smartMask")->isOn());
    EXPECT_FALSE(view->findChild<inspector::MaskChoiceButton*>("smartMask")->isTicked());
    EXPECT_TRUE(clip(video).mask);
    view->findChild<inspector::MaskChoiceButton*>("shapeMask")->click();  // ends picking, removes the shape
    settle();
    EXPECT_EQ(model->state().subjectPicking(), std::nullopt);
    EXPECT_FALSE(clip(video).mask);
}

TEST_F(InspectorRowsTest, ScreenshotsOfTheRows) {
    const std::string good = writeFile("Film Stock.cube", identityCube());
    change(video, [&](Clip& c) {
        c.inputColor = "sonySLog3";
        c.inputExposure = -1.2;
        ColorGrade g;
        g.look = good;
        g.lookIntensity = 0.8;
        c.grade = g;
        c.levels = LevelsAdjust{.black = 16, .white = 235, .midtones = 1.2};
    });
    // The bins are stored under the key of the frame below the playhead before the clip is
    // selected, so the panel can draw a fixed histogram. The key is made from the clip, so it is
    // taken after the clip has been changed.
    inspector::Histograms& store = inspector::Histograms::shared();
    std::vector<double> bins(64);
    // The wave runs between 10 and 70 and gains 25 above bin 40, so no bin is negative and the
    // picture has a visible shape.
    for (int i = 0; i < 64; ++i) bins[i] = 40 + 30 * std::sin(i / 6.0) + (i > 40 ? 25 : 0);
    store.set(inspector::histogramFrame(clip(video), model->transport().playhead()).key, bins);
    select({video.id}, EditorPage::color);
    shoot("inspector_color_rows.png");

    change(video, [](Clip& c) {
        c.fadeIn = 0.8;
        c.fadeOutCurve = FadeCurve::easeIn;
        c.fadeOut = 1.2;
    });
    change(video2, [](Clip& c) { c.transitionIn = Transition{TransitionKind::dissolve, 1}; });
    select({video.id, sound.id});
    edits->toggleRamp(clip(video), {video.id, sound.id});
    // Each click may redraw the panel, so it settles before the next button is looked up; a
    // pointer fetched earlier could belong to a removed copy.
    settle();
    view->findChild<QAbstractButton*>("zoomMove")->click();
    settle();
    view->findChild<QAbstractButton*>("yMove")->click();
    settle();
    view->section("Transform")->setCollapsed(false);
    view->section("Transitions")->setCollapsed(false);
    // With the sound selected as well, the picture's fade section is found as "Video fade" and not
    // as "Fade", the name used when one video clip is selected.
    view->section("Video fade")->setCollapsed(false);
    shoot("inspector_ramp_fades.png");

    change(title, [](Clip& c) {
        c.text.outline = TextOutline{.on = true, .color = RGBA{1, 0.8, 0.1, 1}, .width = 8};
        c.text.color = RGBA{0.9, 0.2, 0.3, 1};
    });
    select({title.id});
    view->section("Outline")->setCollapsed(false);
    view->section("Shadow")->setCollapsed(false);
    shoot("inspector_title.png");
}

}  // namespace
}  // namespace qf::test
