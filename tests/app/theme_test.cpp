// The four palettes' exact colours, the stored choice of look, and the small
// controls' geometry and colours.

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "platform/core/defaults.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

// Compares the colours, stored settings and small controls of the app's look with literal values,
// so a changed constant shows up as a failure here. The palette tests read a look's table directly
// through Palette::of, while the Theme accessors and hairlineSolidColor answer for the one look in
// force. That look is shared by the whole process, so the tests that change it set dark again as
// their last step. The store tests run against a Defaults file in a temporary folder. The control
// tests measure geometry on real widgets and send them mouse events.
TEST(PaletteTest, EveryLookHasItsExactColours) {
    // Rows are filled by position, so the order of these fields must match the order of the
    // numbers below. Colours are 0xRRGGBB without alpha; the two opacities are kept apart as
    // fractions of 1.
    struct Row {
        AppTheme look;
        std::uint32_t bg, panel, field, ink, text, textDim, accent, video, offline, chip, sheetLabel;
        double strokeAlpha, hoverAlpha;
    };
    const std::vector<Row> rows = {
        {AppTheme::dark, 0x0A0A0A, 0x111111, 0x181818, 0xFFFFFF, 0xF2F2F0, 0x9A9A96, 0xFF4A1C, 0x1E1E1E, 0x5A1F1F,
         0xC9C9C5, 0xA8A8A4, 0.085, 0.07},
        {AppTheme::grey, 0x1C1C1C, 0x232323, 0x2A2A2A, 0xFFFFFF, 0xF2F2F0, 0xA6A6A2, 0xFF4A1C, 0x333333, 0x6A2A2A,
         0xCFCFCB, 0xAEAEAA, 0.09, 0.07},
        {AppTheme::amber, 0x100B06, 0x18120A, 0x22190E, 0xFFE8CC, 0xF7E7CF, 0xB39B7C, 0xFFA43A, 0x2E2316, 0x5E2414,
         0xD8C6AA, 0xB8A182, 0.09, 0.075},
        {AppTheme::light, 0xE3E3E0, 0xF4F4F2, 0xFFFFFF, 0x000000, 0x1C1C1B, 0x5F5F5B, 0xF0451A, 0x6A6A67, 0x9A3A30,
         0x3A3A38, 0x5F5F5B, 0.11, 0.055},
    };
    for (const auto& r : rows) {
        const Palette& p = Palette::of(r.look);
        // Names the look in each failure message. Without it a wrong colour would show only two
        // numbers, not which of the four rows they came from.
        SCOPED_TRACE(AppThemes::name(r.look));
        // EXPECT rather than ASSERT, so one wrong colour does not hide the others of the same row.
        EXPECT_EQ(p.bg, r.bg);
        EXPECT_EQ(p.panel, r.panel);
        EXPECT_EQ(p.field, r.field);
        EXPECT_EQ(p.ink, r.ink);
        EXPECT_EQ(p.text, r.text);
        EXPECT_EQ(p.textDim, r.textDim);
        EXPECT_EQ(p.accent, r.accent);
        EXPECT_EQ(p.video, r.video);
        EXPECT_EQ(p.offline, r.offline);
        EXPECT_EQ(p.chip, r.chip);
        EXPECT_EQ(p.sheetLabel, r.sheetLabel);
        EXPECT_DOUBLE_EQ(p.strokeAlpha, r.strokeAlpha);
        EXPECT_DOUBLE_EQ(p.hoverAlpha, r.hoverAlpha);
    }
    // The middle of the table, column by column (laneAlt … sheetFieldStroke of dark and light).
    const Palette& d = Palette::of(AppTheme::dark);
    // The fields and the numbers are matched by position only, so a colour added to one list needs
    // its value at the same place in the other. For example the fourth entry, textFaint, is
    // 0x5C5C59 for dark.
    EXPECT_EQ((std::vector<std::uint32_t>{d.lane, d.laneAlt, d.raised, d.textFaint, d.onText, d.audio, d.textClip,
                                          d.clipStroke, d.hint, d.well, d.control, d.button, d.buttonHover, d.transport,
                                          d.outline, d.meterLow, d.sheet, d.sheetField, d.sheetFieldHover,
                                          d.sheetFieldStroke}),
              (std::vector<std::uint32_t>{0x0D0D0D, 0x0A0A0A, 0x1A1A1A, 0x5C5C59, 0x0A0A0A, 0x151515, 0x1B1B1B,
                                          0x2C2C2C, 0x3E3E3C, 0x262626, 0x3A3A3A, 0x242424, 0x2E2E2E, 0x161616,
                                          0x2C2C2C, 0xD9D9D6, 0x141414, 0x1E1E1E, 0x262626, 0x2E2E2E}));
    const Palette& l = Palette::of(AppTheme::light);
    EXPECT_EQ((std::vector<std::uint32_t>{l.lane, l.laneAlt, l.raised, l.textFaint, l.onText, l.audio, l.textClip,
                                          l.clipStroke, l.hint, l.well, l.control, l.button, l.buttonHover, l.transport,
                                          l.outline, l.meterLow, l.sheet, l.sheetField, l.sheetFieldHover,
                                          l.sheetFieldStroke}),
              (std::vector<std::uint32_t>{0xEAEAE7, 0xE3E3E0, 0xFFFFFF, 0x98988F, 0xFFFFFF, 0x73736F, 0x6A6A67,
                                          0x5A5A57, 0x9E9E99, 0xD5D5D1, 0xC6C6C1, 0xE4E4E1, 0xDADAD6, 0xE6E6E3,
                                          0xC4C4BF, 0x8C8C87, 0xF4F4F2, 0xFFFFFF, 0xF8F8F6, 0xD3D3CE}));
}

TEST(PaletteTest, ContrastIsMeasuredAsWcagDoes) {
    // Black on white is the largest ratio there is: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    // These two greys lie on either side of the 4.5 that WCAG AA asks of normal text. The
    // tolerance of 0.01 is small enough to keep them there: at most 4.49 for the first and at
    // least 4.53 for the second.
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
    // A colour against itself gives 1, the lowest ratio. The next line swaps the arguments: the
    // lighter colour is always the one divided by the darker, so the order in the call does not
    // matter.
    EXPECT_DOUBLE_EQ(contrastRatio(QColor(0xFF4A1C), QColor(0xFF4A1C)), 1.0);
    EXPECT_DOUBLE_EQ(contrastRatio(QColor(0xFF4A1C), Qt::black), contrastRatio(Qt::black, QColor(0xFF4A1C)));
}

// Every text colour Qt's own widgets take from the application palette reads
// on every ground it is drawn on: menus and their highlighted item, the file
// dialog's rows and its selected row, buttons, and the same disabled.
TEST(PaletteTest, EveryLooksApplicationPaletteReadsAtWcagAA) {
    using P = QPalette;
    // One group serves both roles, so disabled text is measured on the disabled ground and not on
    // the active one.
    struct Pair {
        P::ColorGroup group;
        P::ColorRole text, ground;
    };
    // Disabled Text appears on four grounds, Window, Base, Highlight and AlternateBase, because a
    // disabled row can be plain, selected or striped.
    const std::vector<Pair> pairs{
        {P::Active, P::HighlightedText, P::Highlight},     {P::Inactive, P::HighlightedText, P::Highlight},
        {P::Active, P::WindowText, P::Window},             {P::Active, P::Text, P::Base},
        {P::Active, P::ButtonText, P::Button},             {P::Active, P::ToolTipText, P::ToolTipBase},
        {P::Disabled, P::WindowText, P::Window},           {P::Disabled, P::Text, P::Window},
        {P::Disabled, P::Text, P::Base},                   {P::Disabled, P::ButtonText, P::Button},
        {P::Disabled, P::Text, P::Highlight},              {P::Disabled, P::HighlightedText, P::Highlight},
        {P::Disabled, P::Text, P::AlternateBase},
    };
    for (AppTheme look : {AppTheme::dark, AppTheme::grey, AppTheme::amber, AppTheme::light}) {
        // Built from the given palette, so the loop need not change the look in force.
        const QPalette pal = applicationPalette(Palette::of(look));
        for (const Pair& pair : pairs) {
            const double ratio = contrastRatio(pal.color(pair.group, pair.text), pal.color(pair.group, pair.ground));
            // The group and roles print as enum numbers, so the message adds both colours by name
            // to make a failing pair readable.
            EXPECT_GE(ratio, kReadableContrast)
                << AppThemes::name(look) << ": group " << pair.group << ", role " << pair.text << " on role "
                << pair.ground << " (" << pal.color(pair.group, pair.text).name().toStdString() << " on "
                << pal.color(pair.group, pair.ground).name().toStdString() << ")";
        }
        // Disabled text still looks disabled beside enabled text.
        EXPECT_NE(pal.color(P::Disabled, P::Text), pal.color(P::Active, P::Text)) << AppThemes::name(look);
        // Together with the contrast check this bounds disabled text from both sides: it has to
        // stay readable and yet differ from the enabled colour.
        EXPECT_NE(pal.color(P::Disabled, P::WindowText), pal.color(P::Active, P::WindowText));
        // The highlight stays the look's accent.
        EXPECT_EQ(pal.color(P::Active, P::Highlight), colorOf(Palette::of(look).accent));
    }
}

TEST(PaletteTest, AccessorsFollowTheLookInForce) {
    for (AppTheme look : {AppTheme::dark, AppTheme::grey, AppTheme::amber, AppTheme::light}) {
        // Takes effect at once: the accessors below return the new look's colours with no store or
        // window involved.
        Theme::setCurrent(look);
        EXPECT_EQ(Theme::bg(), colorOf(Palette::of(look).bg));
        // Pictures share the video colour and solids share the title clip's, in each look.
        EXPECT_EQ(Theme::image(), Theme::video());
        EXPECT_EQ(Theme::solid(), Theme::textClip());
        // The expected value does not depend on the loop variable: the clip type colours are the
        // same in all four looks.
        EXPECT_EQ(Theme::clipType(ClipKind::audio), QColor(47, 106, 71));
        EXPECT_EQ(Theme::clipType(ClipKind::image), QColor(58, 90, 128));
        // QColor keeps alpha as a 16-bit integer, so 0.5 cannot come back exactly and a small
        // tolerance is needed.
        EXPECT_NEAR(Theme::ink(0.5).alphaF(), 0.5, 1e-3);
    }
    // Amber's ink is not white, so this tells ink read from the palette apart from a fixed white.
    Theme::setCurrent(AppTheme::amber);
    EXPECT_EQ(Theme::ink(), QColor(0xFF, 0xE8, 0xCC));
    // Later tests in the same process would otherwise start in amber.
    Theme::setCurrent(AppTheme::dark);
}

TEST(ThemeStoreTest, TheChoiceIsReadAndWrittenUnderAppearance) {
    TempDir temp;
    Defaults defaults(temp.file("defaults.json"));
    // A null pointer stands for a missing key. Both the missing key and the unknown word \"bogus\"
    // fall back to dark.
    for (auto [stored, theme] : std::vector<std::pair<const char*, AppTheme>>{
             {nullptr, AppTheme::dark}, {"grey", AppTheme::grey}, {"bogus", AppTheme::dark}, {"light", AppTheme::light}}) {
        if (stored) {
            defaults.set("appearance", stored);
        } else {
            defaults.remove("appearance");
        }
        // A new store for each case, made after the value is in place, because a store keeps the
        // choice it has read rather than following the key.
        ThemeStore store(defaults);
        EXPECT_EQ(store.theme(), theme);
        EXPECT_EQ(store.resolved(), theme);
    }
    defaults.set("timeStyle", "simple");
    // The loop ended with \"light\" stored, so this store starts in light; the checks below rely
    // on that.
    ThemeStore store(defaults);
    EXPECT_EQ(store.timeStyle(), TimeStyle::simple);
    QSignalSpy themeSpy(&store, &ThemeStore::themeChanged);
    store.setTheme(AppTheme::light);  // the same value: nothing written, nothing resolved
    EXPECT_EQ(themeSpy.count(), 0);
    // Removing the key behind the store's back shows that setTheme compares with the store's own
    // value. Light is still no change, so no signal is sent and the key stays missing.
    defaults.remove("appearance");
    store.setTheme(AppTheme::light);
    EXPECT_EQ(themeSpy.count(), 0);
    EXPECT_FALSE(defaults.has("appearance"));
    // A real change does three things in one call: it writes the key, resolves the look and puts
    // it in force for Theme.
    store.setTheme(AppTheme::amber);
    EXPECT_EQ(defaults.stringValue("appearance"), "amber");
    EXPECT_EQ(store.resolved(), AppTheme::amber);
    EXPECT_EQ(Theme::current(), AppTheme::amber);
    // auto_ is a choice and not a look with colours, so it has to resolve to a concrete one. Which
    // one is left open here.
    store.setTheme(AppTheme::auto_);
    EXPECT_NE(store.resolved(), AppTheme::auto_);
    store.setTimeStyle(TimeStyle::timecode);
    EXPECT_EQ(defaults.stringValue("timeStyle"), "timecode");
    Theme::setCurrent(AppTheme::dark);
}

TEST(ThemeStoreTest, TheTimeStyleIsReadFromTheDefaultsOnEveryCall) {
    TempDir temp;
    Defaults defaults(temp.file("defaults.json"));
    EXPECT_EQ(currentTimeStyle(defaults), TimeStyle::timecode);  // nothing stored
    defaults.set("timeStyle", "simple");
    EXPECT_EQ(currentTimeStyle(defaults), TimeStyle::simple);
    // The comparison is case-sensitive, so \"Simple\" is an unknown word and gives timecode.
    defaults.set("timeStyle", "Simple");
    EXPECT_EQ(currentTimeStyle(defaults), TimeStyle::timecode);
    defaults.set("timeStyle", "timecode");
    EXPECT_EQ(currentTimeStyle(defaults), TimeStyle::timecode);
    // A value of the wrong type counts as unknown too, rather than as an error.
    defaults.set("timeStyle", true);
    EXPECT_EQ(currentTimeStyle(defaults), TimeStyle::timecode);
    // Stores the other style first, so the fallback after the removal cannot be a leftover of the
    // previous check.
    defaults.set("timeStyle", "simple");
    defaults.remove("timeStyle");
    EXPECT_EQ(currentTimeStyle(defaults), TimeStyle::timecode);
}

TEST(ControlsTest, LineIconsAreTheElevenDrawnOnTheirGrid) {
    EXPECT_EQ(LineIcon::names().size(), 11u);
    // An unknown name gives an empty path, not an error, so a caller would simply draw nothing.
    EXPECT_TRUE(LineIcon::path("xmark", QRectF(0, 0, 16, 16)).isEmpty());
    for (const auto& name : LineIcon::names()) {
        // On a 16 by 16 box one grid unit is one point, so these limits keep a margin of one unit
        // free on all four sides.
        const QRectF b = LineIcon::path(name, QRectF(0, 0, 16, 16)).boundingRect();
        EXPECT_GE(b.left(), 1.0) << name;
        EXPECT_LE(b.right(), 15.0) << name;
        EXPECT_GE(b.top(), 1.0) << name;
        EXPECT_LE(b.bottom(), 15.0) << name;
    }
    // Scaled by width / 16 and height / 16.
    const QRectF arrow = LineIcon::path("arrow.left.and.right", QRectF(0, 0, 32, 16)).boundingRect();
    // The box is twice as wide as the grid, so the arrow's ends at 1.5 and 14.5 units land on 3
    // and 29.
    EXPECT_DOUBLE_EQ(arrow.left(), 3);
    EXPECT_DOUBLE_EQ(arrow.right(), 29);
    // The origin moves in grid units before the scale: (1, 0) on a 32-wide box is 2 points.
    EXPECT_DOUBLE_EQ(LineIcon::path("arrow.left.and.right", QRectF(1, 0, 32, 16)).boundingRect().left(), 5);
    // The lock's shackle passes over the top of its arc.
    EXPECT_NEAR(LineIcon::path("lock", QRectF(0, 0, 16, 16)).boundingRect().top(), 2.2, 1e-6);
    // Only the arrow closes its outline.
    const QPainterPath cursor = LineIcon::path("cursorarrow", QRectF(0, 0, 16, 16));
    // Closing a QPainterPath adds a line back to its starting point, so the last element repeats
    // the first one's x.
    EXPECT_EQ(cursor.elementAt(cursor.elementCount() - 1).x, cursor.elementAt(0).x);
}

TEST(ControlsTest, OutlinesAndLinesTakeTheLooksOpacities) {
    // The same numbers as strokeAlpha in the palette table above; a change there has to be made
    // here as well.
    EXPECT_DOUBLE_EQ(pillOutlineOpacity(AppTheme::light), 0.11);
    EXPECT_DOUBLE_EQ(pillOutlineOpacity(AppTheme::dark), 0.085);
    EXPECT_DOUBLE_EQ(pillOutlineOpacity(AppTheme::grey), 0.09);
    EXPECT_DOUBLE_EQ(pillOutlineOpacity(AppTheme::amber), 0.09);
    EXPECT_EQ(pillSelectionColor(), QColor(229, 115, 92));
    // hairlineSolidColor takes no look as argument and reads the one in force, so it has to be set
    // before each check.
    Theme::setCurrent(AppTheme::dark);
    EXPECT_EQ(hairlineSolidColor(), QColor(31, 31, 31));
    // Red is 244 × 0.9208 = 224.68, or 0.8811 of full. Neither 224/255 nor 225/255 is within 0.001
    // of that, so the check also fails if the blend is rounded to 8 bits.
    Theme::setCurrent(AppTheme::light);
    // 0xF4F4F2 blended toward black by 0.0792.
    EXPECT_NEAR(hairlineSolidColor().redF(), 0xF4 / 255.0 * (1 - 0.0792), 1e-3);
    Theme::setCurrent(AppTheme::dark);
}

TEST(ControlsTest, PillSegmentsSelectOnClickAndFillTheirRow) {
    // Each item is a value and its label. \"none\" matches no value, so the row starts without a
    // selected segment.
    PillSegments pills({{"system", "System"}, {"en", "English"}, {"ar", "Arabic"}}, "none", false);
    // The segments are laid out within the widget's size, so it needs one before their rectangles
    // are read.
    pills.resize(pills.sizeHint());
    QSignalSpy picked(&pills, &PillSegments::picked);
    auto rects = pills.buttonRects();
    // Stops the test here on a wrong count, because the lines below index into the list.
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_DOUBLE_EQ(rects[1].left() - rects[0].right(), 2);  // 2 points apart
    EXPECT_DOUBLE_EQ(rects[0].left(), 3);                      // inside 3 points of padding
    QTest::mouseClick(&pills, Qt::LeftButton, {}, rects[1].center().toPoint());
    ASSERT_EQ(picked.count(), 1);
    // The signal carries the value \"en\", not the label \"English\".
    EXPECT_EQ(picked.at(0).at(0).toString(), "en");
    EXPECT_EQ(pills.selection(), "en");
    // A click on the segment already selected is still reported, so a listener has to cope with
    // repeats.
    QTest::mouseClick(&pills, Qt::LeftButton, {}, rects[1].center().toPoint());
    EXPECT_EQ(picked.count(), 2);  // the same value again

    PillSegments wide({{"a", "A"}, {"b", "B"}}, "a", true);
    wide.resize(400, wide.sizeHint().height());
    auto w = wide.buttonRects();
    // In filling mode the segments share what is left after 3 points of padding at each end and
    // one gap of 2: (400 - 6 - 2) / 2 = 196 each.
    EXPECT_NEAR(w[0].width(), (400 - 6 - 2) / 2.0, 1e-9);
    // 3 + 196 + 2 + 196 = 397, which leaves the padding of 3 at the right.
    EXPECT_NEAR(w[1].right(), 397, 1e-9);
}

TEST(ControlsTest, SplitterReportsWindowPositionsAndIconButtonsDimWhenDisabled) {
    QWidget window;
    window.resize(600, 400);
    std::vector<double> reported;
    // The window is the parent and deletes the splitter, so there is no delete here.
    auto* splitter = new Splitter(true, [&](double x) { reported.push_back(x); }, &window);
    splitter->setGeometry(296, 0, Splitter::kGrip, 400);
    window.show();
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(4, 100));
    // A move event has no button of its own; the one held down is passed in the buttons argument,
    // which is what marks this as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(24, 100), QPointF(324, 100), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(splitter, &move);
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(24, 100));
    ASSERT_FALSE(reported.empty());
    // The splitter's left edge at 296 plus the pointer's 24 inside it gives 320. The 4 points at
    // which the grip was pressed are not subtracted.
    EXPECT_DOUBLE_EQ(reported.back(), 296 + 24);  // a window x, not a distance

    int clicks = 0;
    IconButton button("trash", false, 28, "Delete", 0, [&] { ++clicks; });
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    // The same button then works once enabled, so the zero above came from being disabled and not
    // from a callback that was never connected.
    button.setEnabled(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace qf::test
