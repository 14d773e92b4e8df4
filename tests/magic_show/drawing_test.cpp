// What a show draws for a show time: cursors coming in and working, the
// transition menu, marks on the timeline, the viewer flash, parked cursors,
// the backdrop, the cards' sliders and where things are picked up.

#include <QTest>

#include "media/source_preview_state.h"
#include "magic/show/show_math.h"
#include "show_fixture.h"

namespace qf::test {
namespace {

// A media store that records the viewer frames asked for and answers each
// at once without a picture.
class FlashStore final : public MediaStore {
public:
    // Requests in the order they arrive, each an asset and a time. The flick test reads this by
    // index and clears it before its second show.
    std::vector<std::pair<Uuid, double>> asked;
    // Completion runs before this returns, so a request and its answer fall within the same clock
    // step and the test needn't wait for a decoder. A null frame will do, since only the requests
    // are checked.
    void viewerFrame(const Uuid& asset, double time, bool, std::function<void(av::FramePtr)> completion) override {
        asked.emplace_back(asset, time);
        completion(nullptr);
    }
};

class ShowDrawing : public ShowFixture {
protected:
    show::ShowPlayer& start(EditorModel& m, const MagicPlan& plan) {
        EXPECT_TRUE(MagicShow::play(m, plan, {}));
        return *player();
    }
    // Takes an index into showSlots(), not a task number; the slot then names its agent by index.
    // The result refers into the player, so it shows whatever the latest drawAgents call wrote.
    static const show::ShowPlayer::Agent& agentOf(const show::ShowPlayer& p, int slot) {
        return p.agents()[std::size_t(p.showSlots()[std::size_t(slot)].agent)];
    }
};

TEST_F(ShowDrawing, ACursorGrowsInAndPressesWhileWorking) {
    EditorModel& m = showWindow();
    const Project before = base(m, 3);
    show::ShowPlayer& p = start(m, planOf(before, {MagicEdit::gain(before.clips[1].id, 0, -6)}));
    const auto& slot = p.showSlots()[0];
    const double birth = agentOf(p, 0).birth;
    // The plan has one task, so slot 0 is its agent's first job, and the agent is born as the trip
    // to it starts rather than as the work does.
    EXPECT_EQ(birth, slot.travelStart);
    struct Case {
        double t, opacity, scale;
    };
    // At birth the cursor is drawn but fully clear, at 0.45 of its size. It is full after 0.12 s,
    // and halfway through the work it is pressed down to 0.88.
    for (const Case& c : {Case{birth, 0, 0.45}, Case{birth + 0.12, 1, 1},
                          Case{(slot.start + slot.end) / 2, 1, 0.88}}) {
        p.drawAgents(c.t);
        const auto& cursor = agentOf(p, 0).cursor;
        EXPECT_FALSE(cursor.hidden);
        EXPECT_NEAR(cursor.opacity, c.opacity, 1e-9) << "at " << c.t - birth;
        EXPECT_NEAR(cursor.scale, c.scale, 1e-9) << "at " << c.t - birth;
    }
    // Before birth the cursor and its tag are flagged hidden, which differs from the zero opacity
    // at the moment of birth.
    p.drawAgents(birth - 0.01);
    EXPECT_TRUE(agentOf(p, 0).cursor.hidden) << "not yet born";
    EXPECT_TRUE(agentOf(p, 0).tag.hidden);
}

TEST_F(ShowDrawing, TheTransitionMenuOpensMovesAndCloses) {
    EditorModel& m = showWindow();
    const Project before = base(m, 3);
    show::ShowPlayer& p = start(m, planOf(before, {MagicEdit::transition(before.clips[1].id,
                                                                         Transition{TransitionKind::dissolve, 0.5})}));
    const auto& s = p.showSlots()[0];
    const auto [grab, release] = p.points(0, true);
    // Turns a share of the slot into show time: for a slot from 2 s to 4 s, 0.75 gives 3.5 s.
    auto at = [&](double u) { return s.start + u * (s.end - s.start); };
    struct Case {
        double u;
        double menuOpacity;
        bool menuShown;
        double highlight;
        double along;  // share of the way from grab to release
    };
    // The menu fades in over the first 15 % of the slot, so at 0.10 its opacity is 0.10 / 0.15,
    // about 0.67. The cursor rests at grab until 0.30, then travels for 0.45 of the slot: at 0.61
    // it is 0.31 / 0.45, about 69 %, through its eased trip, and at 0.75 it arrives. By 0.901 the
    // menu has closed while the cursor stays at release.
    for (const Case& c : {Case{0.10, 0.10 / 0.15, true, 0, 0}, Case{0.15, 1, true, 0, 0}, Case{0.30, 1, true, 0, 0},
                          Case{0.61, 1, true, 1, show::inOutCubic(0.31 / 0.45)}, Case{0.75, 1, true, 1, 1},
                          Case{0.901, 1, false, 1, 1}}) {
        p.drawAgents(at(c.u));
        const auto& a = agentOf(p, 0);
        EXPECT_EQ(!a.menu.hidden, c.menuShown) << c.u;
        if (c.menuShown) {
            EXPECT_NEAR(a.menu.opacity, c.menuOpacity, 1e-9) << c.u;
            EXPECT_EQ(a.menu.highlight, c.highlight) << c.u;
            // The menu stays pinned beside the grab point while the cursor moves away from it.
            EXPECT_EQ(a.menu.position, grab + QPointF(4, 6));
        }
        const QPointF expected = grab + c.along * (release - grab);
        EXPECT_NEAR(a.cursor.position.x(), expected.x(), 1e-6) << c.u;
        EXPECT_NEAR(a.cursor.position.y(), expected.y(), 1e-6) << c.u;
    }
}

TEST_F(ShowDrawing, MarksShowEdgesAndSnapsOnlyLateInTheirEdit) {
    EditorModel& m = showWindow();
    const Project before = base(m, 4);
    const auto& c = before.clips;
    // Clip 2 is in both the blade and the look, which matters for the last selection check. Clips
    // 0 and 3 have one task each, so their marks can come from nowhere else.
    show::ShowPlayer& p = start(m, planOf(before, {MagicEdit::trimTail({c[0].id}, 2, 1.5),
                                                   MagicEdit::move({c[3].id}, 6, 9),
                                                   MagicEdit::blade({c[1].id, c[2].id}, 3, {}, std::nullopt),
                                                   MagicEdit::look(c[2].id, "Film")}));
    // Slots needn't be in task order, so they are found by task number. The fallback to the first
    // slot only gives the lambda a value on every path.
    auto slotOf = [&](int task) -> const show::ShowPlayer::Slot& {
        for (const auto& s : p.showSlots())
            if (s.task == task) return s;
        return p.showSlots().front();
    };
    const auto& trim = slotOf(0);
    auto at = [](const show::ShowPlayer::Slot& s, double u) { return s.start + u * (s.end - s.start); };
    // The two times straddle 70 % of the trim: at 0.69 the clip is selected and its right edge
    // marked, but the snap line is still missing; at 0.71 it is there.
    MagicMarks early = p.marks(at(trim, 0.69));
    EXPECT_TRUE(early.selected.contains(c[0].id));
    EXPECT_TRUE(early.right.contains(c[0].id));
    EXPECT_FALSE(std::count_if(early.snaps.begin(), early.snaps.end(), [&](auto& l) { return l.clip == c[0].id; }));
    MagicMarks late = p.marks(at(trim, 0.71));
    // A line matches on both its time and its clip. The tail goes from 2 to 1.5, so the line
    // stands at the new end, 1.5.
    EXPECT_TRUE(std::count(late.snaps.begin(), late.snaps.end(), MagicMarks::Line{1.5, c[0].id}));
    // The edge mark goes with the slot, but the selection lingers: it is still there 0.05 s after
    // the end and gone by 0.12 s.
    MagicMarks after = p.marks(trim.end + 0.05);
    EXPECT_TRUE(after.selected.contains(c[0].id)) << "still selected just after";
    EXPECT_FALSE(after.right.contains(c[0].id));
    EXPECT_FALSE(p.marks(trim.end + 0.12).selected.contains(c[0].id));

    const auto& move = slotOf(1);
    EXPECT_FALSE(std::count(p.marks(at(move, 0.59)).snaps.begin(), p.marks(at(move, 0.59)).snaps.end(),
                            MagicMarks::Line{9, c[3].id}));
    // Just past 60 % of the move its snap line is up, sooner than the trim's, and it stands at 9,
    // where the clip will start.
    const MagicMarks moving = p.marks(at(move, 0.61));
    EXPECT_TRUE(std::count(moving.snaps.begin(), moving.snaps.end(), MagicMarks::Line{9, c[3].id}));

    const auto& blade = slotOf(2);
    // One blade over two clips gives a cut line for each, both at 3 s. Unlike the selection, the
    // cuts don't linger past the slot.
    const MagicMarks cutting = p.marks(at(blade, 0.5));
    EXPECT_TRUE(std::count(cutting.cuts.begin(), cutting.cuts.end(), MagicMarks::Line{3, c[1].id}));
    EXPECT_TRUE(std::count(cutting.cuts.begin(), cutting.cuts.end(), MagicMarks::Line{3, c[2].id}));
    EXPECT_TRUE(p.marks(blade.end + 0.01).cuts.empty());

    const auto& look = slotOf(3);
    const MagicMarks colour = p.marks(at(look, 0.5));
    // The blade also works on clip 2, so its selection alone proves nothing. This fails only if
    // the clip is selected during the look but wasn't during the blade.
    EXPECT_FALSE(colour.selected.contains(c[2].id) && !cutting.selected.contains(c[2].id))
        << "colour edits leave the marks alone";
    clock.advance(0.2);
    EXPECT_EQ(timeline->magicMarks(), p.marks(p.now())) << "each frame hands the marks to the canvas";
}

TEST_F(ShowDrawing, TheViewerFlicksThroughTheCutInTimelineOrder) {
    EditorEnvironment env = environment(&fakeTranscripts);
    FlashStore* store = nullptr;
    // The factory has to be replaced before the model is built from this environment. The raw
    // pointer is kept because ownership passes to the caller, and it stays null until the factory
    // has run, hence the assert below.
    env.makeMediaStore = [&store] {
        auto s = std::make_unique<FlashStore>();
        store = s.get();
        return s;
    };
    models.push_back(std::make_unique<EditorModel>("", false, env));
    clock.runDue();
    EditorModel& m = showWindow(*models.back());
    ASSERT_NE(store, nullptr);
    std::vector<Uuid> assets;
    m.mutate([&](Project& p) {
        for (int i = 0; i < 4; ++i) {
            MediaAsset a = asset("/tmp/clip" + std::to_string(i) + ".mov");
            assets.push_back(a.id);
            p.assets.push_back(a);
        }
        // Listed out of timeline order.
        for (int i : {2, 0, 3, 1}) {
            // Clips are added with starts 4, 0, 6 and 2, while asset i always sits at i * 2 s.
            // Timeline order is therefore asset order, and a show that followed the list would ask
            // for asset 2 first.
            Clip c = videoClip(p, i * 2.0, 2.0);
            c.assetID = assets[std::size_t(i)];
            p.clips.push_back(c);
        }
    });
    const Project before = m.project();
    std::vector<MagicEdit> edits;
    for (int i = 0; i < 12; ++i) edits.push_back(MagicEdit::gain(before.clips[std::size_t(i % 4)].id, 0, -1 - i));
    MagicPlan plan = planOf(before, edits);
    for (std::size_t i = 1; i < plan.tasks.size(); ++i) plan.tasks[i].after = {int(i) - 1};  // a long, serial show
    show::ShowPlayer& p = start(m, plan);
    const double workEnd = p.workEnd();
    std::vector<double> times;
    double last = -1;
    while (MagicShow::current()) {
        // Comparing the count before and after one step tells whether that step asked for a frame.
        const std::size_t n = store->asked.size();
        clock.advance(1.0 / 60);
        if (store->asked.size() > n) {
            // The step may have ended the show, leaving no player to ask for the time. Using
            // workEnd then makes a request on that last step fail the check below.
            const double t = MagicShow::current() ? player()->now() : workEnd;
            if (last >= 0) {
                EXPECT_GT(t - last, 0.3 - 1e-9) << "at most one flick every 0.3 s";
            }
            EXPECT_LT(t, workEnd) << "never after the work";
            last = t;
        }
    }
    // Five requests over four clips are the fewest that show the order wrapping round to the first
    // clip.
    ASSERT_GE(store->asked.size(), 5u);
    for (std::size_t i = 0; i < store->asked.size(); ++i)
        EXPECT_EQ(store->asked[i].first, assets[i % 4]) << "flick " << i << " in timeline order, wrapping";
    // Each clip lasts 2 s, so the frame wanted is at 1.2 s.
    EXPECT_NEAR(store->asked[0].second, 0.6 * 2.0, 1e-9) << "60 % into the clip";

    store->asked.clear();
    MagicShow::perform(m, {MagicEdit::gain(before.clips[0].id, -1, -9)}, {"Claude", Qt::red, std::nullopt, {}});
    runShow();
    EXPECT_TRUE(store->asked.empty()) << "an outside app's show never changes the viewer";
}

TEST_F(ShowDrawing, ParkedCursorsFadeAfterTwelveSecondsAndReparkingKeepsThem) {
    EditorModel& m = showWindow();
    (void)m;
    AgentPresence& presence = AgentPresence::shared();
    // Later steps are worked out from this start, so each check lands on its intended age whatever
    // the earlier steps added up to.
    const double t0 = clock.mediaTime();
    presence.park("Claude", QColor(217, 119, 87), {400, 300}, window.get(), clock);
    ASSERT_TRUE(presence.parked().contains("Claude"));
    // Copied, because the entry is gone by the time the number is compared with that of a new one.
    const int made = presence.parked().at("Claude").made;
    clock.advance(12 - 1.0 / 60);
    EXPECT_EQ(presence.parked().at("Claude").opacity, 1);
    clock.advance(12.25 - (clock.mediaTime() - t0));
    // Brings the opacity up to this exact time instead of the last timer step. The fade runs from
    // 12 s to 12.5 s, so 12.25 s is halfway.
    presence.tick();
    EXPECT_NEAR(presence.parked().at("Claude").opacity, 0.5, 1e-9);
    clock.advance(12.5 + 0.05 - (clock.mediaTime() - t0));
    EXPECT_FALSE(presence.parked().contains("Claude")) << "gone on the first step after 12.5 s";
    clock.advance(0.1);
    EXPECT_FALSE(presence.animating()) << "the last one stops the timer";

    const double t1 = clock.mediaTime();
    presence.park("Claude", QColor(217, 119, 87), {400, 300}, window.get(), clock);
    const int first = presence.parked().at("Claude").made;
    EXPECT_NE(first, made);
    clock.advance(10);
    // Parking again after 10 s moves the cursor and restarts its countdown but keeps its record.
    // The fade now ends 22.5 s after t1, so the cursor is still faintly there at 22.4 s and gone
    // at 22.6 s.
    presence.park("Claude", Qt::blue, {500, 320}, window.get(), clock);
    EXPECT_EQ(presence.parked().at("Claude").made, first) << "re-parked without new records";
    EXPECT_EQ(presence.parked().at("Claude").at, QPointF(500, 320));
    clock.advance(22.4 - (clock.mediaTime() - t1));
    ASSERT_TRUE(presence.parked().contains("Claude"));
    EXPECT_GT(presence.parked().at("Claude").opacity, 0);
    clock.advance(0.2);
    EXPECT_FALSE(presence.parked().contains("Claude"));
    EXPECT_EQ(presence.take("Claude"), std::nullopt);
    presence.park("Codex", Qt::green, {10, 20}, window.get(), clock);
    EXPECT_EQ(presence.take("Codex"), QPointF(10, 20));
}

TEST(ShowMath, BackdropFadesAndCardSliders) {
    struct Fade {
        double t, opacity;
    };
    // For a backdrop from 2 s to 5 s both fades take 0.15 s. The closing one starts at 5 s, so the
    // backdrop outlasts its end time and is clear at 5.15 s.
    for (const Fade& f : {Fade{1.9, 0}, Fade{2.075, 0.5}, Fade{3, 1}, Fade{5.075, 0.5}, Fade{5.15, 0}, Fade{6, 0}})
        EXPECT_NEAR(show::backdropOpacity(f.t, 2, 5), f.opacity, 1e-9) << f.t;
    EXPECT_EQ(show::clipCount(0), "");
    EXPECT_EQ(show::clipCount(1), "1 clip");
    EXPECT_EQ(show::clipCount(3), "3 clips");

    const double w = 296, track = w - 130;
    EXPECT_EQ(show::gradeValueText(MagicGradeKey::exposure, 1.5), "+1.50");
    // The track is 296 - 130 = 166 wide and starts at x 84. On a linear scale centred on zero, 1.5
    // sitting at 7/8 means the ends are -2 and 2; the knob is at 84 + 145.25 = 229.25.
    EXPECT_NEAR((show::knobX(MagicGradeKey::exposure, 1.5, w) - 84) / track, 7.0 / 8, 1e-12);
    EXPECT_EQ(show::gradeValueText(MagicGradeKey::saturation, -100), "-100");
    EXPECT_EQ(show::knobX(MagicGradeKey::saturation, -100, w), 84);
    // The fill runs between the knob and the middle of the track, here from 84 to 167, so a value
    // of zero has no width.
    EXPECT_EQ(show::knobFill(MagicGradeKey::saturation, -100, w, 84), QRectF(84, 83, track / 2, 2));
    EXPECT_EQ(show::gradeValueText(MagicGradeKey::contrast, 0), "+0");
    EXPECT_EQ(show::knobFill(MagicGradeKey::contrast, 0, w, 69).width(), 0);

    const QRectF r(10, 20, 30, 40);
    EXPECT_EQ(show::toOverlay(r), r) << "window coordinates are already the overlay's";
    EXPECT_EQ(show::toOverlay(QPointF(3, 4)), QPointF(3, 4));
    EXPECT_EQ(show::parkedOpacity(12), 1);
    EXPECT_NEAR(show::parkedOpacity(12.25), 0.5, 1e-12);
    EXPECT_EQ(show::parkedOpacity(12.5), 0);
}

TEST_F(ShowDrawing, WithoutAnchorsThingsArePickedUpFromTheDefaultLibrary) {
    EditorModel& m = showWindow();
    const Project before = base(m, 2);
    show::ShowPlayer& p = start(m, planOf(before, {MagicEdit::gain(before.clips[0].id, 0, -1)}));
    // An id the library doesn't know still gets a tile-sized place; no asset at all gives a small
    // square elsewhere.
    EXPECT_EQ(p.tileRect(Uuid::random()), QRectF(93, 450, 64, 36));
    EXPECT_EQ(p.tileRect(std::nullopt), QRectF(160, 90, 26, 26));
    const QImage arrow = show::ShowPlayer::cursorImage(Qt::red, 2);
    EXPECT_EQ(arrow.size(), QSize(36, 48)) << "drawn at the pixel ratio";
    EXPECT_EQ(arrow.devicePixelRatio(), 2);
    // pixel() counts raw pixels, not logical ones, so the point is scaled by the ratio of 2 to (7,
    // 20), inside the arrow's body.
    EXPECT_GT(qAlpha(arrow.pixel(3 * 2 + 1, 10 * 2)), 200) << "the arrow is filled";
}

TEST_F(ShowDrawing, CardsSlideInFillTheirSlidersAndFlyIntoTheirClip) {
    EditorModel& m = showWindow();
    const Project before = base(m, 3);
    const Uuid id = before.clips[0].id;
    show::ShowPlayer& p = start(m, planOf(before, {MagicEdit::look(id, "/luts/Teal Night.cube"),
                                                   MagicEdit::grade(id, MagicGradeKey::exposure, 1.5)}));
    // Cards are keyed by clip, so the look and the grade share this one. It is held by reference,
    // and each drawCards call rewrites the record read below.
    const auto& card = p.cards().at(id);
    const QRectF frame = *card.frame;
    p.drawCards(card.appear);
    EXPECT_EQ(card.record.opacity, 0);
    // The card starts 40 to the right of its place and clear, and settles within 0.16 s.
    EXPECT_NEAR(card.record.position.x(), frame.center().x() + 40, 1e-9);
    p.drawCards(card.appear + 0.16);
    EXPECT_EQ(card.record.opacity, 1);
    EXPECT_EQ(card.record.position, frame.center());
    EXPECT_EQ(card.record.chipText, "None");
    // Just before the card leaves, both edits have been played, so the chip and the slider show
    // their final values.
    p.drawCards(card.vanish - 0.01);
    EXPECT_EQ(card.record.chipText, "Teal Night") << "a .cube file shows its name";
    EXPECT_TRUE(card.record.chipLit);
    EXPECT_EQ(card.record.knobs.at(MagicGradeKey::exposure).text, "+1.50");
    // Halfway through the 0.16 s exit the card is both smaller and fainter.
    p.drawCards(card.vanish + 0.08);
    EXPECT_LT(card.record.scale, 1);
    EXPECT_LT(card.record.opacity, 1);
    p.drawCards(card.vanish + 0.16);
    EXPECT_EQ(card.record.opacity, 0);
    EXPECT_EQ(card.record.name, "Missing") << "a clip without an asset";
}

TEST_F(ShowDrawing, TheTypingTagHoldsAShortTextWholeAndTheEndOfALongOne) {
    EditorModel& m = showWindow();
    const Project before = base(m, 3);
    // 100,000 letters plus 19 closing characters. Half typed, the last 120 are all "a"; when done,
    // they are 101 letters and the closing words.
    const std::string longText = std::string(100000, 'a') + " and the last words";
    show::ShowPlayer& p = start(m, planOf(before, {MagicEdit::type(before.clips[0].id, "Hello"),
                                                   MagicEdit::type(before.clips[2].id, longText)}));
    struct Case {
        int task;
        QString midway, done;
    };
    const QString ellipsis(QChar(0x2026));
    // Half of five letters rounds down to "He". The bar at the end is there only while typing, and
    // the ellipsis only when the front of the text is cut off.
    for (const Case& c : {Case{0, "He|", "Hello"},
                          Case{1, ellipsis + QString(120, QLatin1Char('a')) + "|",
                               ellipsis + QString::fromStdString(longText.substr(longText.size() - 120))}}) {
        int slot = 0;
        while (p.showSlots()[std::size_t(slot)].task != c.task) ++slot;
        const auto& s = p.showSlots()[std::size_t(slot)];
        p.drawAgents(s.start + 0.5 * (s.end - s.start));
        EXPECT_EQ(agentOf(p, slot).tag.text, c.midway) << c.task;
        p.drawAgents(s.end + 0.05);
        EXPECT_EQ(agentOf(p, slot).tag.text, c.done) << c.task;
    }
}

}  // namespace
}  // namespace qf::test
