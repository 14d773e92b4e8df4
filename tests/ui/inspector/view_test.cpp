// The inspector panel offscreen: the sections shown for each kind of clip and
// for mixed selections, a row edit as one undo step on every targeted clip,
// the header's menus, locked clips, and screenshots for a look.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "inspector_view_fixture.h"

namespace qf::test {
namespace {

// With no clip selected the panel turns to the settings of the sequence itself, so the two header
// buttons that act on clips are hidden.
TEST_F(InspectorViewTest, NothingSelectedShowsTheSequence) {
    EXPECT_EQ(view->titleText(), "Sequence");
    EXPECT_EQ(view->symbol(), "rectangle.on.rectangle");
    EXPECT_EQ(titles(), (QStringList{"Frame", "Frame rate", "Dynamic range"}));
    EXPECT_TRUE(view->section("Dynamic range")->isCollapsed());
    EXPECT_FALSE(view->section("Frame")->isCollapsed());
    // Visibility is asked relative to the view, which answers whether the button is hidden by
    // itself and holds even when the window is not on screen.
    EXPECT_FALSE(view->addEffectButton()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->propertiesButton()->isVisibleTo(view.get()));
    auto menus = view->findChildren<inspector::MenuField*>();
    QStringList labels;
    for (auto* m : menus) labels << m->label();
    EXPECT_EQ(labels, (QStringList{QString::fromUtf8("1920 × 1080"), "30 fps", "SDR (Rec. 709)"}));
    EXPECT_TRUE(view->findChild<QWidget*>("hint"));

    // A typed size is held to even sides within 16 … 8192; each applied size is one step.
    auto* size = view->findChild<inspector::FrameSizeFields*>("frameSize");
    ASSERT_TRUE(size);
    // Steps are counted from here, so the checks below hold however many undo steps the fixture's
    // own setup left behind.
    const auto before = steps();
    // The comma and the unit are read past, giving 1921, which drops to the even 1920. With 1080
    // that is the size the project already has, so the history must not grow.
    size->type("1,921 px", "1080");  // the current size once constrained: nothing applied
    settle();
    EXPECT_EQ(steps(), before);
    // The fields are looked up again after settling, so the test does not rely on the widget
    // outliving an update of the panel.
    size = view->findChild<inspector::FrameSizeFields*>("frameSize");
    // Both sides are out of range: 7 is raised to 16 and 99999 lowered to 8192. The pair still
    // lands as one step, not one for width and one for height.
    size->type("7", "99999");
    settle();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(model->project().width, 16);
    EXPECT_EQ(model->project().height, 8192);
    size = view->findChild<inspector::FrameSizeFields*>("frameSize");
    size->type("1280", "720");
    settle();
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(model->project().width, 1280);
    shoot("inspector_sequence.png");
}

// Table of selections with the title and the exact section order expected. The comparison is of
// whole lists, so a section too many, missing or out of place fails the case.
TEST_F(InspectorViewTest, EachKindOfClipGetsItsSections) {
    struct Case {
        std::set<Uuid> ids;
        EditorPage page;
        QString title;
        QStringList sections;
    };
    // The optional sections need something to show: the mask goes on the first video and voice
    // isolation on its sound, before any case is selected.
    change(video, [](Clip& c) { c.mask = ClipMask{}; });
    change(sound, [](Clip& c) { c.voiceIsolation = VoiceIsolation{.on = true, .amount = 70}; });
    // A video with its sound keeps the media name and splits the fades into Video fade and Audio
    // fade, while the sound alone has a plain Fade. Two separate clips are titled by their count.
    // One carrier is enough for Mask to appear: video2 has none. On the colour page a sound alone
    // leaves the panel without sections.
    const std::vector<Case> cases{
        {{video.id, sound.id}, EditorPage::cut, "Beach.mov",
         {"Playback", "Transform", "Transitions", "Video fade", "Audio fade", "Mask", "Voice Isolation"}},
        {{sound.id}, EditorPage::cut, "Beach.mov", {"Playback", "Fade", "Voice Isolation"}},
        {{image.id}, EditorPage::cut, "Dog.jpg", {"Transform", "Fade"}},
        {{solid.id}, EditorPage::cut, "Solid", {"Solid", "Transform", "Fade"}},
        {{title.id}, EditorPage::cut, "Hello world", {"Text", "Outline", "Shadow", "Transform", "Fade"}},
        {{video.id, video2.id}, EditorPage::cut, "2 clips",
         {"Playback", "Transform", "Transitions", "Fade", "Mask"}},
        {{image.id, title.id}, EditorPage::cut, "2 clips", {"Transform", "Transitions", "Fade"}},
        {{video.id, sound.id}, EditorPage::color, "Beach.mov", {"Color"}},
        {{sound.id}, EditorPage::color, "Color", {}},
    };
    for (const Case& c : cases) {
        select(c.ids, c.page);
        EXPECT_EQ(view->titleText(), c.title);
        EXPECT_EQ(titles(), c.sections) << c.title.toStdString();
    }
    // The photo and the video get the colour page button; a title does not.
    select({image.id});
    EXPECT_TRUE(view->findChild<QWidget*>("goToColor"));
    select({title.id});
    EXPECT_FALSE(view->findChild<QWidget*>("goToColor"));
    EXPECT_FALSE(view->addEffectButton()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->propertiesButton()->isVisibleTo(view.get()));
}

// Checks the shortening by itself, without a panel: the result fits the width, is a single line,
// and is either the whole text or its beginning followed by an ellipsis.
TEST(OneLineTextTest, ANameThatDoesNotFitEndsInAnEllipsisWithinTheWidth) {
    const QFont font = pointFont(13, QFont::DemiBold);
    const QString longName = QString::fromUtf8("000 Ein sehr langer Name für eine Aufnahme am Hafen — 港の夜明け 0.mov");
    // The full width is measured in the same font, so width + 1 is a case that just fits, while
    // 240 and 90 are far too narrow for this name.
    const double whole = QFontMetricsF(font).horizontalAdvance(longName);
    struct Case {
        QString text;
        double width;
        bool cut;
    };
    // The last case has a line break and ample room: it must come back whole, with the break
    // turned into a space.
    const Case cases[] = {{"Beach.mov", 240, false}, {longName, whole + 1, false}, {longName, 240, true},
                          {longName, 90, true}, {"Two\nlines", 240, false}};
    for (const Case& c : cases) {
        const QString shown = oneLineText(c.text, font, c.width);
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(shown), c.width) << c.text.toStdString();
        EXPECT_FALSE(shown.contains(u'\n'));
        if (c.cut) {
            // This has to stop the test on failure, because the next check drops the last
            // character on the assumption that it is the ellipsis.
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // What remains without the ellipsis must be a prefix of the name, so nothing was taken
            // out of the middle or the start.
            EXPECT_TRUE(c.text.startsWith(shown.chopped(1))) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, QString(c.text).replace(u'\n', u' '));
        }
    }
}

// A name longer than the column, as the library gives it, on the cut and
// colour pages: the header shows its start and an ellipsis, never a letter
// cut through at the edge, and keeps the whole name.
TEST_F(InspectorViewTest, ALongNameEndsInAnEllipsisInsideTheHeader) {
    const QString longName = QString::fromUtf8("000 Ein sehr langer Name für eine Aufnahme am Hafen — 港の夜明け 0");
    Project p = model->project();
    // The asset is renamed and the clip is left alone, so the long title found below shows that
    // the header takes its name from the media.
    p.assets.mutateWhere([](const MediaAsset& a) { return a.name == "Beach.mov"; },
                         [&](MediaAsset& a) { a.name = longName.toStdString(); });
    EditorModelTestAccess::assign(*model, p);
    for (EditorPage page : {EditorPage::cut, EditorPage::color}) {
        select({video.id}, page);
        auto* title = view->findChild<OneLineLabel*>();
        ASSERT_TRUE(title);
        // titleText() gives the whole name and shownText() the shortened one, so callers that need
        // the name do not get the ellipsis.
        EXPECT_EQ(view->titleText(), longName);
        const QString shown = title->shownText();
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(longName.startsWith(shown.chopped(1)));
        // Measured in the label's own font and against its contents rectangle, since margins would
        // make the full widget width too generous.
        EXPECT_LE(QFontMetricsF(title->font()).horizontalAdvance(shown), title->contentsRect().width());
        // The header's buttons keep their places at the column's edge.
        EXPECT_LE(title->geometry().right(), view->propertiesButton()->geometry().left());
    }
    // Back to a short name: it appears whole, so shortening does not carry over from the earlier
    // selection.
    select({image.id});
    EXPECT_EQ(view->findChild<OneLineLabel*>()->shownText(), "Dog.jpg");
}

TEST_F(InspectorViewTest, MixedSelectionsShowTheFirstCarrierAndEditAll) {
    // The two masks differ on purpose. The row showing 12 tells that the first carrier was read,
    // and the two values make the undo check below meaningful.
    change(video, [](Clip& c) { c.mask = ClipMask{.feather = 12}; });
    change(video2, [](Clip& c) { c.mask = ClipMask{.feather = 40}; });
    select({video.id, video2.id, image.id});
    EXPECT_EQ(view->titleText(), "3 clips");
    ParamRow* feather = row("Mask", "Feather");
    ASSERT_TRUE(feather);
    EXPECT_EQ(feather->valueText(), "12");
    // The Mask menu offers no Copy with two carriers.
    ASSERT_TRUE(view->section("Mask")->menu());
    EXPECT_FALSE(view->section("Mask")->menu()->copy);

    const auto before = steps();
    // The drag passes through 20 and 30 and ends at 33.4. The positions on the way add no steps of
    // their own, and the end value is rounded to 33.
    feather->drag({20, 30, 33.4});
    settle();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(clip(video).mask->feather, 33);
    EXPECT_EQ(clip(video2).mask->feather, 33);
    // An edit reaches the clips that already have a mask; it does not give one to the photo that
    // is merely selected with them.
    EXPECT_FALSE(clip(image).mask);
    EXPECT_EQ(row("Mask", "Feather")->valueText(), "33");
    // A single undo brings back 12 and 40 separately, so the step holds each clip's earlier value
    // rather than the one the row displayed.
    model->history().undo();
    EXPECT_EQ(clip(video).mask->feather, 12);
    EXPECT_EQ(clip(video2).mask->feather, 40);
}

TEST_F(InspectorViewTest, TypedRowsAreOneStepAndLockedClipsStayPut) {
    select({video.id, sound.id});
    ParamRow* speed = row("Playback", "Speed");
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->valueText(), "100%");
    const auto before = steps();
    // The row takes per cent and the clip stores a factor, so 250 becomes 2.5, on the video and
    // the sound alike.
    speed->type("250");
    settle();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_DOUBLE_EQ(clip(video).speed, 2.5);
    EXPECT_DOUBLE_EQ(clip(sound).speed, 2.5);
    EXPECT_TRUE(view->section("Playback")->marked());

    lockTrackOf(video);
    settle();
    select({video.id, video2.id});
    // The snapshot is taken after locking, so a difference can come only from the two edits below.
    // The whole project is compared, so video2 has to stay as it was too.
    const Project locked = model->project();
    // Locked clips still show their rows. The check stops the test if one is absent, since both
    // are used through the pointer right after.
    ASSERT_TRUE(row("Transform", "Scale") && row("Fade", "Fade In"));
    row("Transform", "Scale")->type("50");
    row("Fade", "Fade In")->drag({1, 2});
    settle();
    EXPECT_EQ(model->project(), locked);
}

TEST_F(InspectorViewTest, AddEffectMenuAndSectionMenusThroughThePanel) {
    select({video.id, sound.id});
    // The dash in these lists stands for a separator. Voice Isolation is offered because a sound
    // is selected; with video2 alone, further down, it is gone.
    EXPECT_EQ(effectTitles(),
              (QStringList{"Mask", "Smart Mask (Follows a Subject)", "Green Screen", "—", "Voice Isolation"}));
    EXPECT_TRUE(view->addEffectButton()->trigger("Green Screen"));
    settle();
    ASSERT_TRUE(view->section("Green Screen"));
    EXPECT_TRUE(clip(video).greenScreen);

    // Copy in one clip's section, paste onto another through its own menu.
    auto* menu = view->section("Green Screen")->findChild<inspector::EntryMenuButton*>();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->trigger("Copy Green Screen"));
    select({video2.id});
    // The paste entry is here because of the copy made just before; the first list, read before
    // any copy, had none.
    EXPECT_EQ(effectTitles(), (QStringList{"Mask", "Smart Mask (Follows a Subject)", "Green Screen", "—",
                                           "Paste Green Screen"}));
    EXPECT_TRUE(view->addEffectButton()->trigger("Paste Green Screen"));
    settle();
    // The complete settings are compared, so a paste that merely switched on a fresh effect with
    // other values would fail.
    EXPECT_EQ(clip(video2).greenScreen, clip(video).greenScreen);

    // The eye dims the section and keeps its rows usable.
    view->section("Green Screen")->findChild<inspector::CaptionEye*>()->click();
    settle();
    // The effect is still present and merely switched off, unlike Remove Effect below, which
    // clears it from the clip altogether.
    EXPECT_FALSE(clip(video2).greenScreen->on);
    EXPECT_EQ(view->section("Green Screen")->contentOpacity(), 0.5);
    row("Green Screen", "Amount")->type("55");
    settle();
    EXPECT_EQ(clip(video2).greenScreen->threshold, 55);

    // Remove takes the section away in one step.
    menu = view->section("Green Screen")->findChild<inspector::EntryMenuButton*>();
    EXPECT_TRUE(menu->trigger("Remove Effect"));
    settle();
    EXPECT_FALSE(view->section("Green Screen"));
    EXPECT_FALSE(clip(video2).greenScreen);
}

TEST_F(InspectorViewTest, HueRangeMenuPicksTheRangeTheRowsEdit) {
    // The adjustment is put on the photo first, as the Hue/Saturation section and its range menu
    // are shown for a clip that has one.
    change(image, [](Clip& c) { c.hueSaturation = inspector::newHueSaturation(); });
    select({image.id}, EditorPage::color);
    EXPECT_EQ(titles(), (QStringList{"Color", "Hue/Saturation"}));
    auto* range = view->findChild<inspector::MenuField*>("hueRange");
    ASSERT_TRUE(range);
    EXPECT_TRUE(range->trigger("Reds"));
    settle();
    // The row writes to the range picked in the menu, here the reds. 12.4 is rounded to 12, and
    // the row shows it with its sign and a degree mark.
    row("Hue/Saturation", "Hue")->drag({12.4});
    settle();
    EXPECT_EQ(clip(image).hueSaturation->shift(HueSaturation::Range::reds).hue, 12);
    EXPECT_EQ(row("Hue/Saturation", "Hue")->valueText(), QString::fromUtf8("+12°"));
    range = view->findChild<inspector::MenuField*>("hueRange");
    EXPECT_EQ(range->label(), "Reds");
    QStringList entries;
    for (const auto& e : range->entries()) entries << e.title;
    // A range that has been changed carries a dot after its name, set off by two spaces, so the
    // entry no longer equals the plain label.
    EXPECT_TRUE(entries.contains(QString::fromUtf8("Reds  •")));
}

TEST_F(InspectorViewTest, CaptionSectionsNeedTheTrack) {
    // Focus on captions in a project without a caption track has no effect on the panel: it keeps
    // showing the sequence.
    model->state().setCaptionsFocused(true);
    settle();
    EXPECT_EQ(titles(), (QStringList{"Frame", "Frame rate", "Dynamic range"}));
    Project p = model->project();
    p.captions = CaptionTrack{};
    EditorModelTestAccess::assign(*model, p);
    // Focus is asked for again once the track exists, so the test does not depend on the first
    // request outlasting the replaced project.
    model->state().setCaptionsFocused(true);
    settle();
    EXPECT_EQ(view->titleText(), "Captions");
    EXPECT_EQ(titles(), (QStringList{"Style"}));
    EXPECT_EQ(row("Style", "Position")->valueText(), "78%");
    const auto before = steps();
    row("Style", "Position")->type("50");
    settle();
    EXPECT_EQ(steps(), before + 1);
    // The position is shown in per cent and stored as a fraction, 50 becoming 0.5; the size below
    // is rounded to a whole number, 63.6 becoming 64.
    EXPECT_DOUBLE_EQ(model->project().captions->style.y, 0.5);
    row("Style", "Size")->type("63.6");
    settle();
    EXPECT_DOUBLE_EQ(model->project().captions->style.size, 64);
}

TEST_F(InspectorViewTest, ScreenshotsOfAGradedMaskedVideo) {
    change(video, [](Clip& c) {
        c.grade = gradeOf(0.4);
        c.mask = ClipMask{.feather = 24, .corners = 30};
        c.hueSaturation = inspector::newHueSaturation();
        c.levels = LevelsAdjust{.black = 12, .white = 240};
        c.fadeIn = 1;
    });
    select({video.id, sound.id});
    shoot("inspector_masked_video_cut.png");
    select({video.id}, EditorPage::color);
    // The clip also has a mask and a fade, but the colour page leaves those out and lists the
    // adjustments to colour alone.
    EXPECT_EQ(titles(), (QStringList{"Color", "Hue/Saturation", "Levels"}));
    shoot("inspector_graded_video_color.png");
}

TEST_F(InspectorViewTest, TitleChangesSettleIntoOneStep) {
    select({title.id});
    const auto before = steps();
    // Two rows in different sections are typed in without letting the clock move, so both changes
    // wait for the same commit.
    row("Text", "Size")->type("60");
    row("Shadow", "Blur")->type("20");
    settle();
    EXPECT_EQ(steps(), before);  // still settling
    // The clock is a fake one: advancing it moves the time, and runDue() then runs what has fallen
    // due. Without both calls the step would not appear.
    clock.advance(1.0);
    clock.runDue();
    settle();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(clip(title).text.size, 60);
    ASSERT_TRUE(clip(title).text.shadow);
    EXPECT_EQ(clip(title).text.shadow->blur, 20);
    EXPECT_TRUE(clip(title).text.shadow->on);  // touching a row of a switched-off shadow switches it on
}

}  // namespace
}  // namespace qf::test
