// The inspector's decisions without a display: selection, header, routing,
// value texts, cuts, fades, effect rules, menus and the rows' arithmetic.

#include <gtest/gtest.h>

#include "ui/inspector/inspector_controls.h"
#include "ui/inspector/inspector_edits.h"
#include "ui/inspector/inspector_logic.h"

namespace qf::inspector {
namespace {

// One clip of each kind, with the video and its sound linked. The members are copies of what p
// holds, so changing one doesn't change the project.
struct Sample {
    Project p;
    Clip video, sound, photo, solid, title;
    Sample() {
        MediaAsset movie{.path = "/m.mov", .name = "Beach.mov", .kind = MediaKind::video};
        p.assets.push_back(movie);
        const Uuid link = Uuid::random();
        video = Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = movie.id, .duration = 2,
                     .linkID = link};
        sound = Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = movie.id, .duration = 2,
                     .linkID = link};
        // The random asset ID matches nothing in the project, which is why the header calls this
        // clip "Missing".
        photo = Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::image, .assetID = Uuid::random(), .start = 3,
                     .duration = 2};
        solid = Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 6, .duration = 2};
        // Placed on the second video track, since it has the same default start as the video on
        // the first.
        title = Clip{.trackID = p.videoTracks[1].id, .kind = ClipKind::text, .duration = 2};
        for (const Clip& c : {video, sound, photo, solid, title}) p.clips.push_back(c);
    }
};

TEST(InspectorHeader, SymbolsAndTitlesFollowTheSelection) {
    Sample s;
    struct Case {
        std::vector<Clip> clips;
        bool captions;
        EditorPage page;
        const char* symbol;
        QString title;
    };
    Clip twoLines = s.title;
    twoLines.text.string = "Two\nlines";
    Clip empty = s.title;
    empty.text.string = "";
    // The page decides the header only when there are no clips and no captions. A linked pair
    // counts as one clip, so video, sound and solid make "2 clips". A line break in a title's
    // words becomes a space, and empty words fall back to "Text".
    const std::vector<Case> cases{
        {{}, false, EditorPage::cut, "rectangle.on.rectangle", "Sequence"},
        {{}, false, EditorPage::color, "camera.filters", title(EditorPage::color)},
        {{}, false, EditorPage::text, "textformat", title(EditorPage::text)},
        {{}, true, EditorPage::cut, "captions.bubble", "Captions"},
        {{s.video, s.sound}, false, EditorPage::cut, "film", "Beach.mov"},
        {{s.sound}, false, EditorPage::cut, "waveform", "Beach.mov"},
        {{s.photo}, false, EditorPage::cut, "photo", "Missing"},
        {{s.solid}, false, EditorPage::cut, "square.fill", "Solid"},
        {{twoLines}, false, EditorPage::cut, "textformat", "Two lines"},
        {{empty}, false, EditorPage::cut, "textformat", "Text"},
        {{s.video, s.photo}, false, EditorPage::cut, "square.stack", "2 clips"},
        {{s.video, s.sound, s.solid}, false, EditorPage::cut, "square.stack", "2 clips"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(headerSymbol(c.clips, c.captions, c.page), c.symbol) << c.title.toStdString();
        EXPECT_EQ(headerTitle(s.p, c.clips, c.captions, 0, c.page), c.title);
    }
    // The number is the count of selected captions: 0 gives the plain "Captions" in the table
    // above, 1 the singular, and more the count.
    EXPECT_EQ(headerTitle(s.p, {}, true, 1, EditorPage::cut), "Caption");
    EXPECT_EQ(headerTitle(s.p, {}, true, 3, EditorPage::cut), "3 captions");
    // The solid's own header needs a selection of solids; a video beside it is enough to turn it
    // off.
    EXPECT_TRUE(headerShowsSolid({s.solid}));
    EXPECT_FALSE(headerShowsSolid({s.solid, s.video}));
}

TEST(InspectorHeader, PagesKeepTheirKindsAndCaptionsNeedATrack) {
    Sample s;
    // A set is ordered by ID, yet the kinds below are expected in the order the clips were added,
    // so the result has to follow the project and not the set.
    const std::set<Uuid> all{s.video.id, s.sound.id, s.photo.id, s.solid.id, s.title.id};
    const auto kinds = [&](EditorPage page) {
        std::vector<ClipKind> out;
        for (const Clip& c : selectedClips(s.p, all, page)) out.push_back(c.kind);
        return out;
    };
    EXPECT_EQ(kinds(EditorPage::cut).size(), 5u);
    EXPECT_EQ(kinds(EditorPage::color), (std::vector<ClipKind>{ClipKind::video, ClipKind::image}));
    EXPECT_EQ(kinds(EditorPage::text), (std::vector<ClipKind>{ClipKind::text}));
    // The export page has no column of its own here and is served as the cut page.
    EXPECT_EQ(servedPage(EditorPage::exportPage), EditorPage::cut);
    // Without a caption track nothing brings the captions up, even with the flag set and a caption
    // selected.
    EXPECT_FALSE(showsCaptions(s.p, true, {"x@0"}));
    s.p.captions = CaptionTrack{};
    // Once there is a track, either the flag or a selected caption is enough on its own.
    EXPECT_TRUE(showsCaptions(s.p, true, {}));
    EXPECT_TRUE(showsCaptions(s.p, false, {"x@0"}));
    EXPECT_FALSE(showsCaptions(s.p, false, {}));
    EXPECT_EQ(column({}, false, EditorPage::cut), Column::sequence);
    EXPECT_EQ(column({}, false, EditorPage::color), Column::colorHint);
    // Captions win over the page: the same page gave the color hint without them.
    EXPECT_EQ(column({}, true, EditorPage::color), Column::captions);
}

// A title is left out of the visual clips, but a sound selected with it still gets its effects.
// With a title alone nothing remains, so there is no result at all instead of an empty one.
TEST(InspectorHeader, AddEffectInputsDropTitlesButKeepSound) {
    Sample s;
    auto in = addEffectInputs({s.video, s.sound});
    ASSERT_TRUE(in);
    EXPECT_EQ(in->visual.size(), 1u);
    EXPECT_EQ(in->sound.size(), 1u);
    in = addEffectInputs({s.title, s.sound});
    ASSERT_TRUE(in);
    EXPECT_TRUE(in->visual.empty());
    EXPECT_EQ(in->sound.size(), 1u);
    EXPECT_FALSE(addEffectInputs({s.title}));
}

TEST(InspectorRouting, CutPagePlacesByKind) {
    Sample s;
    // Groups the clips first, as cutPlaces takes both the clips and their grouping.
    auto places = [&](std::vector<Clip> clips) { return cutPlaces(clips, groups(clips), EditorPage::cut); };
    const auto photo = places({s.photo});
    EXPECT_FALSE(photo.playback);
    EXPECT_EQ(photo.transform.size(), 1u);
    EXPECT_TRUE(photo.transitions);
    // A picture alone has just "Fade"; with sound beside it the two fades are told apart as "Video
    // fade" and "Audio fade" below.
    EXPECT_EQ(photo.visualFade, QString("Fade"));
    EXPECT_TRUE(photo.goToColor);
    EXPECT_TRUE(photo.effects);

    const auto linked = places({s.video, s.sound});
    EXPECT_TRUE(linked.playback);
    EXPECT_EQ(linked.visualFade, QString("Video fade"));
    EXPECT_EQ(linked.audioFade, QString("Audio fade"));
    EXPECT_TRUE(linked.voiceIsolation);

    const auto title = places({s.title});
    EXPECT_TRUE(title.text);
    EXPECT_TRUE(title.textTransform);
    EXPECT_FALSE(title.effects);
    EXPECT_FALSE(title.goToColor);

    // In a mixed selection Transform covers only the photo, while the title's own parts need
    // titles alone. One title among the clips is also enough to take the effects away.
    const auto mixed = places({s.photo, s.title});
    EXPECT_EQ(mixed.transform.size(), 1u);
    EXPECT_FALSE(mixed.textTransform);
    EXPECT_FALSE(mixed.effects);
    EXPECT_FALSE(mixed.text);

    // A frozen frame has no speed to set, so Playback is gone. The link is cleared so that the
    // clip stands without its sound.
    Clip freeze = s.video;
    freeze.freeze = true;
    freeze.linkID.reset();
    EXPECT_FALSE(places({freeze}).playback);
    EXPECT_TRUE(places({s.solid}).solid);

    // Speeds this close to 1 count as normal, so a rounding remainder doesn't mark the clip; a
    // change of one percent does.
    Clip fast = s.video;
    fast.speed = 1.0005;
    EXPECT_FALSE(groups({fast}).offSpeed);
    fast.speed = 1.01;
    EXPECT_TRUE(groups({fast}).offSpeed);
}

TEST(InspectorTexts, ValueTexts) {
    EXPECT_EQ(fpsLabel(29.97), "29.97 fps");
    // Rates are rounded to two decimals and trailing zeros dropped: 30.0004 becomes 30.00 and then
    // "30", while 23.976 becomes "23.98".
    EXPECT_EQ(fpsLabel(30.0004), "30 fps");
    EXPECT_EQ(fpsLabel(23.976), "23.98 fps");
    EXPECT_EQ(frameSizeLabel(1920, 1080), QString::fromUtf8("1920 × 1080"));
    EXPECT_EQ(hueText(12.4), QString::fromUtf8("+12°"));
    // The sign is chosen after rounding, so 0.4 becomes a plain 0 without a plus.
    EXPECT_EQ(hueText(0.4), QString::fromUtf8("0°"));
    EXPECT_EQ(hueText(-5), QString::fromUtf8("-5°"));
    // Rounding -0.4 can give a negative zero, which must not be shown as "-0".
    EXPECT_EQ(signedText(-0.4), "0");
    EXPECT_EQ(signedText(0.6), "+1");
    EXPECT_EQ(percentText(37.6), "38%");
    // The bottom of the volume range means silence and is written as minus infinity, with the real
    // minus sign and not a hyphen.
    EXPECT_EQ(dbText(-60), QString::fromUtf8("−∞ dB"));
    EXPECT_EQ(dbText(3.04), "+3.0 dB");
    struct Reset {
        const char* label;
        double lo, hi;
        std::optional<double> to;
    };
    // The label alone isn't enough: "Size" resets to 64 in the range 28 to 140 but to 110 in 12 to
    // 400, and "Feather" differs in the same way. Changing a slider's range can therefore change
    // its reset value. "Amount" has no standard reset.
    for (const Reset& r : std::vector<Reset>{{"Size", 28, 140, 64},
                                             {"Size", 12, 400, 110},
                                             {"Feather", 0, 200, 0},
                                             {"Feather", 0, 100, 10},
                                             {"Volume", -60, 12, 0},
                                             {"Amount", 0, 100, std::nullopt},
                                             {"Position", 10, 95, 78},
                                             {"Speed", 10, 5000, 100}})
        EXPECT_EQ(standardReset(r.label, r.lo, r.hi), r.to) << r.label;
}

TEST(InspectorSequence, TypedSizesPresetsAndHints) {
    // Both sides must lie within 16 to 8192, ends included: 15 and 8193 are each just outside, and
    // one bad side rejects the whole size.
    EXPECT_TRUE(typedFrameSizeAccepted(16, 8192));
    EXPECT_FALSE(typedFrameSizeAccepted(0, 1080));
    EXPECT_FALSE(typedFrameSizeAccepted(1920, 8193));
    EXPECT_FALSE(typedFrameSizeAccepted(15, 1080));
    ASSERT_EQ(framePresets().size(), 7u);
    EXPECT_EQ(framePresets().front().label, QString::fromUtf8("4K  3840 × 2160"));
    Project p;
    // The hint stays until a video is imported. A photo has no frame rate to go by, so adding one
    // changes nothing.
    EXPECT_TRUE(frameRateHintShown(p));
    p.assets.push_back(MediaAsset{.path = "/a.jpg", .kind = MediaKind::image});
    EXPECT_TRUE(frameRateHintShown(p));
    p.assets.push_back(MediaAsset{.path = "/a.mov", .kind = MediaKind::video});
    EXPECT_FALSE(frameRateHintShown(p));
    EXPECT_EQ(dynamicRangeLabel(p), "SDR (Rec. 709)");
    p.hdr = true;
    EXPECT_EQ(dynamicRangeLabel(p), "HDR (HLG)");
    // U+2011 is the no-break hyphen, which keeps a hyphenated term whole when the note wraps.
    EXPECT_TRUE(dynamicRangeNote(p).contains(QChar(0x2011)));
}

TEST(InspectorCuts, MeetingWithinHalfAFrame) {
    Project p;  // 30 fps
    const Uuid v1 = p.videoTracks[0].id;
    Clip a{.trackID = v1, .kind = ClipKind::video, .start = 0, .duration = 2};
    // Half a frame at 30 fps is 1/60 s, about 0.0167 s. This gap of 0.4/30, about 0.0133 s, is
    // below it, so the clips still meet.
    Clip b{.trackID = v1, .kind = ClipKind::video, .start = 2 + 0.4 / 30, .duration = 2};
    Clip far{.trackID = v1, .kind = ClipKind::video, .start = 10, .duration = 1};
    // The clip before ends at 10 + 1 = 11, and the gap of 0.6/30 = 0.02 s is more than half a
    // frame, so there is no cut.
    Clip c{.trackID = v1, .kind = ClipKind::video, .start = 11 + 0.6 / 30, .duration = 1};
    for (const Clip& x : {a, b, far, c}) p.clips.push_back(x);

    // With both sides selected, the one cut is listed twice: as incoming for b and as outgoing for
    // a.
    Cuts ab = findCuts(p, {a, b});
    ASSERT_EQ(ab.incoming.size(), 1u);
    EXPECT_EQ(ab.incoming[0].into.id, b.id);
    EXPECT_EQ(ab.incoming[0].from.id, a.id);
    ASSERT_EQ(ab.outgoing.size(), 1u);
    EXPECT_EQ(ab.outgoing[0].into.id, b.id);
    Cuts apart = findCuts(p, {far, c});
    EXPECT_TRUE(apart.incoming.empty());
    EXPECT_TRUE(apart.outgoing.empty());
}

TEST(InspectorFades, MaximumAndPasteNeverOverrunTheClip) {
    Clip thirty{.duration = 30};
    Clip tiny{.duration = 0.05};
    // The maximum doesn't shrink with a very short clip: 0.05 s still gives 0.1, so the slider
    // keeps a usable range. A value from that slider can thus be longer than the clip.
    EXPECT_EQ(fadeMaximum(thirty), 10);
    EXPECT_EQ(fadeMaximum(tiny), 0.1);

    Clip stored{.duration = 5, .fadeIn = 2, .fadeOut = 1, .fadeInCurve = FadeCurve::easeIn,
                .fadeOutCurve = FadeCurve::smooth};
    // The fade-in is fitted first and the fade-out gets what is left: min(2, 1.5) = 1.5 leaves 1.5
    // - 1.5 = 0. The curves are pasted even when a fade ends up at zero.
    Clip target{.duration = 1.5};
    pasteFades(target, stored);
    EXPECT_DOUBLE_EQ(target.fadeIn, 1.5);
    EXPECT_DOUBLE_EQ(target.fadeOut, 0);  // nothing left after the fade-in
    EXPECT_EQ(target.fadeInCurve, FadeCurve::easeIn);
    EXPECT_EQ(target.fadeOutCurve, FadeCurve::smooth);
    // The fade-in of 2 fits whole, so 2.5 - 2 = 0.5 remains for the stored fade-out of 1.
    Clip roomy{.duration = 2.5};
    pasteFades(roomy, stored);
    EXPECT_DOUBLE_EQ(roomy.fadeIn, 2);
    EXPECT_DOUBLE_EQ(roomy.fadeOut, 0.5);
}

TEST(InspectorEffects, HueShiftsLevelsAndResets) {
    HueSaturation h = newHueSaturation();
    // Shifts are kept as whole numbers: 12.4 is stored as 12. The bullet in the menu title marks a
    // range that has a shift.
    setShift(h, HueSaturation::Range::reds, ShiftField::hue, 12.4);
    EXPECT_EQ(h.shift(HueSaturation::Range::reds).hue, 12);
    EXPECT_EQ(rangeMenuTitle(HueSaturation::Range::reds, h), QString::fromUtf8("Reds  •"));
    // 0.2 rounds to 0, and a range whose shifts are all zero is erased, so the map holds only
    // ranges that do something.
    setShift(h, HueSaturation::Range::reds, ShiftField::hue, 0.2);
    EXPECT_FALSE(h.shifts.contains(HueSaturation::Range::reds));
    EXPECT_EQ(rangeMenuTitle(HueSaturation::Range::reds, h), "Reds");
    // The master range gets no bullet, even with a shift set.
    setShift(h, HueSaturation::Range::master, ShiftField::saturation, 20);
    EXPECT_EQ(rangeMenuTitle(HueSaturation::Range::master, h), "Master");

    LevelsAdjust l = newLevels();
    l.white = 180;
    // Black stays at least one below white: 200 is cut to 180 - 1 = 179. White itself doesn't
    // move.
    setBlack(l, 200);
    EXPECT_EQ(l.black, 179);
    l = newLevels();
    l.black = 20;
    // The same rule from the other side: 10 is raised to 20 + 1 = 21.
    setWhite(l, 10);
    EXPECT_EQ(l.white, 21);
    l = newLevels();
    // The widest range is 2 to 253. When black and white stand close, it ends one step inside
    // each: 100 and 104 give 101 to 103.
    EXPECT_EQ(midtonesRange(l), (std::pair<double, double>{2, 253}));
    l.black = 100;
    l.white = 104;
    EXPECT_EQ(midtonesRange(l), (std::pair<double, double>{101, 103}));
    l = newLevels();
    // Setting both at once keeps fractions; nothing is rounded to whole levels.
    setBlackWhite(l, 10.5, 250.5);
    EXPECT_EQ(l.black, 10.5);
    EXPECT_EQ(l.white, 250.5);

    ClipMask m;
    // Switching a mask off is not a setting to reset, so only a change such as keepOutside brings
    // the offer.
    m.on = false;
    EXPECT_FALSE(maskResetOffered(m));
    m.keepOutside = true;
    EXPECT_TRUE(maskResetOffered(m));
    EXPECT_FALSE(greenScreenResetOffered(newGreenScreen()));
    ChromaKey blue = newGreenScreen();
    // The screen's color counts as a setting, so choosing blue is already a difference from a new
    // green screen.
    blue.blue = true;
    EXPECT_TRUE(greenScreenResetOffered(blue));

    // The hint is for a clip that fills the frame, where a shadow has no room to show. Moving it
    // at full scale doesn't remove the hint; scaling it down or giving it a mask does.
    Clip c;
    EXPECT_TRUE(dropShadowHintShown(c));
    c.transform = ClipTransform{.scale = 1, .x = 0.2};
    EXPECT_TRUE(dropShadowHintShown(c));
    c.transform->scale = 0.5;
    EXPECT_FALSE(dropShadowHintShown(c));
    c.transform.reset();
    c.mask = ClipMask{};
    EXPECT_FALSE(dropShadowHintShown(c));
}

TEST(InspectorMenus, SectionMenuEntriesAndDivider) {
    const Action noop = [] {};
    // Writes a divider as a dash and marks disabled entries, so one string list checks order,
    // dividers and state together.
    auto titles = [](const std::vector<MenuEntry>& entries) {
        QStringList out;
        for (const MenuEntry& e : entries) out << (e.separator ? "—" : e.title + (e.enabled ? "" : " (off)"));
        return out;
    };
    // Nothing copied, nothing to reset: Paste and Reset shown but disabled.
    EXPECT_EQ(titles(menuEntries("Transform", SectionMenu{.copy = noop, .resettable = true})),
              (QStringList{"Copy Transform", "Paste Transform (off)", "—", "Reset (off)"}));
    // Not resettable, no Remove: no divider.
    EXPECT_EQ(titles(menuEntries("Solid", SectionMenu{.copy = noop, .paste = noop})),
              (QStringList{"Copy Solid", "Paste Solid"}));
    // Remove keeps the divider while Reset is disabled.
    EXPECT_EQ(titles(menuEntries("Voice Isolation", SectionMenu{.resettable = true, .remove = noop})),
              (QStringList{"Copy Voice Isolation (off)", "Paste Voice Isolation (off)", "—", "Reset (off)",
                           "Remove Effect"}));
}

// Dividers stand only between groups that have entries: picture effects, voice isolation and
// pastes. A group on its own gets none, so the menu can't begin or end with one.
TEST(InspectorMenus, AddEffectSeparators) {
    const Action a = [] {};
    auto titles = [](const AddEffectMenu& m) {
        QStringList out;
        for (const MenuEntry& e : menuEntries(m)) out << (e.separator ? "—" : e.title);
        return out;
    };
    EXPECT_EQ(titles(AddEffectMenu{.mask = a, .smartMask = a, .greenScreen = a}),
              (QStringList{"Mask", "Smart Mask (Follows a Subject)", "Green Screen"}));
    EXPECT_EQ(titles(AddEffectMenu{.mask = a, .voiceIsolation = a, .pastes = {{"Paste Mask", a}}}),
              (QStringList{"Mask", "—", "Voice Isolation", "—", "Paste Mask"}));
    EXPECT_EQ(titles(AddEffectMenu{.voiceIsolation = a}), (QStringList{"Voice Isolation"}));
    EXPECT_EQ(titles(AddEffectMenu{.hueSaturation = a, .levels = a}), (QStringList{"Hue/Saturation", "Levels"}));
    // An empty menu isn't shown, while a single paste is reason enough to show it.
    EXPECT_FALSE(AddEffectMenu{}.shown());
    EXPECT_TRUE((AddEffectMenu{.pastes = {{"Paste Mask", a}}}.shown()));
}

TEST(InspectorRows, TrackArithmeticAndTypedValues) {
    // On a logarithmic track 100 between 10 and 5000 sits at ln(10)/ln(500), about 0.37. A linear
    // track would put it near 0.02 and crowd the common speeds at the left end.
    EXPECT_DOUBLE_EQ(trackFraction(100, 10, 5000, true), std::log(10.0) / std::log(500.0));
    // The two functions must undo each other, or a knob would drift from its value while dragged.
    EXPECT_NEAR(valueAtFraction(trackFraction(250, 10, 5000, true), 10, 5000, true), 250, 1e-9);
    // Linear: (0 + 60) / (12 + 60), about 0.83.
    EXPECT_DOUBLE_EQ(trackFraction(0, -60, 12, false), 60.0 / 72);
    // Values below the range stay at the track's start instead of leaving it.
    EXPECT_DOUBLE_EQ(trackFraction(-100, -60, 12, false), 0);
    // A decimal comma is read like a point, a typographic minus like a hyphen, and a unit sign
    // after the number is ignored.
    EXPECT_EQ(parseTyped("12,5", 0, 100), 12.5);
    EXPECT_EQ(parseTyped(QString::fromUtf8("−3"), -60, 12), -3);
    EXPECT_EQ(parseTyped("250%", 10, 5000), 250);
    // A number out of range is brought to the nearest end, while text that isn't a number gives no
    // value, so the caller can tell the two apart.
    EXPECT_EQ(parseTyped("9999", 10, 5000), 5000);
    EXPECT_FALSE(parseTyped("abc", 0, 1));
    // The left edge comes to 86 and the right edge to 212, which leaves a track 126 wide. A wider
    // label, here 52, pushes the left edge to the right and shortens the track.
    const QRectF t = trackRect(288, 28, 52);
    EXPECT_DOUBLE_EQ(t.left(), 18 + 8 + 52 + 8);
    EXPECT_DOUBLE_EQ(t.right(), 288 - 68 - 8);
    EXPECT_DOUBLE_EQ(t.height(), 20);
}

}  // namespace
}  // namespace qf::inspector
