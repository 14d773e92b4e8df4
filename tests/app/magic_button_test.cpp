/*
 * Checks the button at two levels: functions in MagicButtonLook are fed tables of rectangles,
 * strings and projects, and a real MagicButton is put over an editor model and driven with mouse,
 * enter and leave events. What the button shows comes from a MagicState and a MagicAgent, so a
 * test sets their properties and then reads the tooltip, opacity, status line or popover. The
 * click test works on the shared pair, and the fixture's destructor puts that pair back to idle.
 * Fades and hover shades run on real time, so they are waited for by condition, with a long limit.
 */
#include <functional>
// The Magic button: who works and what the status line says, when it is
// dimmed or disabled, what a click does, the popover, and its look.

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "app/magic_button.h"
#include "ui/look/theme.h"
#include "app_fixture.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "mcp/agent_connect.h"

namespace qf::test {
namespace {

class MagicButtonTest : public AppFixture {
protected:
    MagicButtonTest() : state(clock) {}
    ~MagicButtonTest() override {
        // The shared objects outlive the test; leave them as a fresh run has them.
        MagicAgent& ai = MagicAgent::shared();
        // Here ai is the shared agent and hides the fixture member of the same name. That member
        // needs no reset, as it goes away with the fixture.
        ai.setRunning(false);
        ai.setAgent(std::nullopt);
        ai.setStatus(std::nullopt);
        ai.setNote(std::nullopt);
        ai.setAsking(false);
        ai.setReady(std::nullopt);
        MagicState& shared = MagicState::shared();
        shared.setBusy(false);
        shared.setStage(std::nullopt);
        shared.setStatus(std::nullopt);
    }
    // A fresh pair for each test, apart from the shared objects. Buttons made in a test body are
    // given these two and are destroyed when the body ends, before these members are.
    MagicState state;
    MagicAgent ai;
};

TEST(MagicPopoverPlace, ItHangsUnderTheButtonAndStaysInsideTheWindow) {
    using MagicButtonLook::popoverOrigin;
    // Its edges are x 100 to 1380 and y 50 to 850. With 8 kept free on each side, a popover may
    // fill x 108 to 1372 and y 58 to 842.
    const QRect window(100, 50, 1280, 800);  // its inside, on the screen
    const QSize form(380, 300);
    struct Case {
        const char* name;
        QRect button;
        QSize popover;
        QPoint origin;
    };
    // Near the left edge, centring gives 110 + 40 - 190 = -40, so the popover starts at 100 + 8 =
    // 108 instead. Where it is too large, ending 8 short of the far edge would give 1380 - 8 -
    // 1400 = -28 across or 842 - 900 = -58 down, and the left and top margins prevail.
    const std::vector<Case> cases{
        // 100 + 600 + 40 - 190 = 550; 50 + 10 + 26 + 6 = 92.
        {"room on both sides: centred under the button", {700, 60, 80, 26}, form, {550, 92}},
        // Centred it would end at 1290 + 190 = 1480, past the edge at 1380: it
        // ends 8 short of the edge instead.
        {"near the right edge", {1250, 60, 80, 26}, form, {1380 - 8 - 380, 92}},
        {"near the left edge", {110, 60, 80, 26}, form, {108, 92}},
        {"wider than the window: the left edge wins", {700, 60, 80, 26}, {1400, 300}, {108, 92}},
        // 92 + 760 would end past 842 (850 - 8): it rises to end there.
        {"taller than the room below", {700, 60, 80, 26}, {380, 760}, {550, 842 - 760}},
        {"taller than the window: the top wins", {700, 60, 80, 26}, {380, 900}, {550, 58}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = popoverOrigin(c.button, c.popover, window);
        EXPECT_EQ(at, c.origin);
        // Only a popover of at most 1264 by 784 can lie inside with its margins, so the two
        // oversized cases skip this check. The one 760 high still takes it.
        if (c.popover.width() <= window.width() - 16 && c.popover.height() <= window.height() - 16) {
            EXPECT_TRUE(window.contains(QRect(at, c.popover)));
        }
    }

    // A maximised window is its screen; one dragged partly off the screen
    // keeps the popover on the screen while the button shows there.
    using MagicButtonLook::popoverBounds;
    const QRect screen(0, 0, 1920, 1080);
    EXPECT_EQ(popoverBounds(screen, screen, {1800, 10, 80, 26}), screen);
    // This window runs from x 1000 to 2280, past the screen's edge at 1920. With the button on the
    // screen the bounds are the overlap: 1920 - 1000 = 920 wide, and the full 800 high because 900
    // is above the screen's bottom at 1080. A button at x 2100 is itself off the screen, and then
    // the window is left uncut.
    const QRect hanging(1000, 100, 1280, 800);
    EXPECT_EQ(popoverBounds(hanging, screen, {1800, 110, 80, 26}), QRect(1000, 100, 920, 800));
    EXPECT_EQ(popoverBounds(hanging, screen, {2100, 110, 80, 26}), hanging) << "the button is off the screen";
}

TEST_F(MagicButtonTest, TheStatusLineNamesWhatTheRunDoes) {
    struct Case {
        const char* name;
        bool running;
        std::optional<MagicAgent::Kind> agent;
        // An empty value means not set. The first two go to the agent object; stage, activity and
        // stateStatus go to MagicState.
        std::optional<QString> aiStatus, ready, stage, activity, stateStatus;
        std::optional<QString> status, worker;
    };
    const auto claude = MagicAgent::Kind::claude;
    const auto chatgpt = MagicAgent::Kind::chatgpt;
    // During a run, the Editing stage outranks both the agent's status and the activity; with no
    // status, an activity is preferred to the stage and gets a capital first letter. When idle, a
    // ready quick cut comes before the local status, and that before the stage. The worker is
    // Local as soon as one of these is there to show, and nobody when there is nothing.
    const std::vector<Case> cases{
        {"Claude's own words lose its name", true, claude, "Claude is starting", {}, {}, {}, {}, "Starting", "Claude"},
        {"another agent's status stays whole", true, chatgpt, "Claude is starting", {}, {}, {}, {}, "Claude is starting",
         "ChatGPT"},
        {"no agent named", true, {}, "Warming up", {}, {}, {}, {}, "Warming up", {}},
        {"editing shows as such", true, claude, "Claude is done", {}, "Editing", "splitting", {}, "Editing", "Claude"},
        {"a tool call's activity", true, claude, {}, {}, "Thinking", "trimming the intro", {}, "Trimming the intro",
         "Claude"},
        {"a stage without activity", true, claude, {}, {}, "Looking", {}, {}, "Looking", "Claude"},
        {"idle with a quick cut ready", false, {}, {}, "Quick cut ready", "Looking", {}, "Listening",
         "Quick cut ready", "Local"},
        {"the local run's status", false, {}, {}, {}, "Looking", {}, "Listening", "Listening", "Local"},
        {"the local run's stage", false, {}, {}, {}, "Analyzing", {}, {}, "Analyzing", "Local"},
        {"nothing at all", false, {}, {}, {}, {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All seven inputs are written on each pass, the empty ones too, so no value is left over
        // from the case before.
        ai.setRunning(c.running);
        ai.setAgent(c.agent);
        ai.setStatus(c.aiStatus);
        ai.setReady(c.ready);
        state.setStage(c.stage);
        state.setActivity(c.activity);
        state.setStatus(c.stateStatus);
        EXPECT_EQ(MagicButtonLook::status(ai, state), c.status);
        EXPECT_EQ(MagicButtonLook::worker(ai, state), c.worker);
    }
    // The limit is 40 characters, counting the ellipsis: 40 letters stay whole, while 41 become 39
    // letters and the ellipsis.
    const QString forty(40, 'a');
    EXPECT_EQ(MagicButtonLook::shownStatus(forty), forty);
    EXPECT_EQ(MagicButtonLook::shownStatus(forty + "b"), QString(39, 'a') + QString::fromUtf8("…"));
    EXPECT_EQ(MagicButtonLook::shownStatus(std::nullopt), "");
}

// The check that follows a changing project answers as a fresh look at the
// whole library would, whatever the edit did to the items it saw before.
TEST_F(MagicButtonTest, TheMediaCheckFollowsEveryEditOfTheLibraryAsAFullLookWould) {
    const auto sound = [](int i) { return MediaAsset{.name = "song " + std::to_string(i), .kind = MediaKind::audio, .duration = 3}; };
    Project p;
    // The steps edit one project in turn, so their order and indexes depend on each other:
    // erase(140) removes the still made one step earlier, and the later erase(0) removes the still
    // that the reversal brought from the end to the front.
    std::vector<std::pair<std::string, std::function<void(Project&)>>> steps{
        {"empty", [](Project&) {}},
        {"150 sounds, one by one", [&](Project& q) { for (int i = 0; i < 150; ++i) q.assets.push_back(sound(i)); }},
        {"one more sound", [&](Project& q) { q.assets.push_back(sound(150)); }},
        {"an early sound becomes a film in place", [](Project& q) { q.assets.at(3).kind = MediaKind::video; }},
        {"and back to sound", [](Project& q) { q.assets.at(3).kind = MediaKind::audio; }},
        {"a late one in another run becomes a still", [](Project& q) { q.assets.at(140).kind = MediaKind::image; }},
        {"that still removed", [](Project& q) { q.assets.erase(140); }},
        {"a film inserted first", [](Project& q) { q.assets.insert(0, MediaAsset{.name = "film", .kind = MediaKind::video}); }},
        {"the film removed by a filter", [](Project& q) { q.assets.eraseIf([](const MediaAsset& a) { return a.kind == MediaKind::video; }); }},
        {"a still at the very end", [](Project& q) { q.assets.push_back(MediaAsset{.name = "still", .kind = MediaKind::image}); }},
        {"the order reversed", [](Project& q) {
             // Item i is paired with size - 1 - i. With 150 sounds and the still there are 151
             // items, so order[0] is 150 and the still comes first. A reversal is its own inverse,
             // so the result is the same whether the list is read as old or new positions.
             std::vector<std::size_t> order(q.assets.size());
             for (std::size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
             q.assets.reorder(order);
         }},
        {"the still dropped again", [](Project& q) { q.assets.erase(0); }},
        {"a clip while the library is sound alone", [](Project& q) { q.clips = projectWithClips(1).clips; }},
        {"the clips gone", [](Project& q) { q.clips.clear(); }},
        {"the whole library replaced with a film among sounds",
         [&](Project& q) { q.assets.assign({sound(0), sound(1), MediaAsset{.name = "film", .kind = MediaKind::video}}); }},
        {"the library cleared", [](Project& q) { q.assets.clear(); }},
    };
    // One checker is kept through all the steps, so that whatever it remembers of the previous
    // version is put to the test by the next edit.
    MagicButtonLook::MediaCheck check;
    Project before;
    for (const auto& [name, edit] : steps) {
        SCOPED_TRACE(name);
        before = p;  // the version asked about before stays alive, as in the undo history
        edit(p);
        // The reference is hasMedia, asked about the same project after the same edit. Its own
        // answers are held to fixed values in the next test.
        EXPECT_EQ(check(p), MagicButtonLook::hasMedia(p));
    }
    // Another project entirely (another tab).
    Project other;
    // By now p has neither assets nor clips, so the right answers differ: yes for this project,
    // then no on going back to p with the same checker.
    other.assets.push_back(MediaAsset{.name = "still", .kind = MediaKind::image});
    EXPECT_TRUE(check(other));
    EXPECT_FALSE(check(p));
}

TEST_F(MagicButtonTest, AnAudioOnlyLibraryDimsTheButtonUntilAPictureArrives) {
    Project p;
    p.assets.push_back(MediaAsset{.name = "song", .kind = MediaKind::audio, .duration = 30});
    EXPECT_FALSE(MagicButtonLook::hasMedia(p));
    Project withImage = p;
    withImage.assets.push_back(MediaAsset{.name = "still", .kind = MediaKind::image});
    EXPECT_TRUE(MagicButtonLook::hasMedia(withImage));
    EXPECT_TRUE(MagicButtonLook::hasMedia(projectWithClips(1)));

    AgentConnect connections;
    // Set to a folder inside the test's temporary one before the button is given the object,
    // instead of being left at its default.
    connections.home = temp.file("home");
    EditorModel& model = makeModel();
    EditorModelTestAccess::assign(model, p);
    MagicButton button(state, ai, connections);
    button.setModel(&model);
    EXPECT_FALSE(button.capsule()->isEnabled());
    // An empty-handed button is faded as well as disabled. The two are separate: further down, a
    // running show disables the button but leaves it at full opacity.
    EXPECT_DOUBLE_EQ(button.capsuleOpacity(), 0.4);
    EXPECT_EQ(button.capsule()->toolTip(), "Import some clips first");

    // There is no refresh() after this change: the button has to follow the model it was given
    // through setModel by itself.
    EditorModelTestAccess::assign(model, withImage);
    EXPECT_TRUE(button.capsule()->isEnabled());
    EXPECT_DOUBLE_EQ(button.capsuleOpacity(), 1.0);
    EXPECT_EQ(button.capsule()->toolTip(), "Magic: have Claude or ChatGPT edit, or make a quick cut");

    // A show of another app's edits blocks it while nothing of ours works.
    struct Show : MagicShow {
        // This answer is what makes the show count as one in progress; ending it is not part of
        // the test, so the other two overrides do nothing.
        bool hasPerformer() const override { return true; }
        void abort() override {}
        void complete() override {}
    } show;
    MagicShow::setCurrent(&show);
    button.refresh();
    EXPECT_FALSE(button.capsule()->isEnabled());
    EXPECT_DOUBLE_EQ(button.capsuleOpacity(), 1.0);
    // The show is a local object, so it is taken out of the global slot before it goes out of
    // scope.
    MagicShow::setCurrent(nullptr);
    button.refresh();
    EXPECT_TRUE(button.capsule()->isEnabled());
}

TEST_F(MagicButtonTest, AClickAsksWhenIdleAndStopsWhileWorkingButNeverBoth) {
    AgentConnect connections;
    connections.home = temp.file("home");
    int refreshes = 0;
    QObject::connect(&connections, &AgentConnect::statesChanged, [&] { ++refreshes; });
    EditorModel& model = makeModel();
    EditorModelTestAccess::assign(model, projectWithClips(2));
    MagicAgent& shared = MagicAgent::shared();
    MagicButton button(MagicState::shared(), shared, connections);
    button.setModel(&model);
    int formsMade = 0;
    // A plain label of fixed size takes the place of the request form. Counting the calls exposes
    // a needless rebuild, which would throw away what the user had typed so far.
    button.makeRequestForm = [&](EditorModel&, MagicAgent&, std::function<void()>) {
        ++formsMade;
        auto* form = new QLabel("request form");
        form->setFixedSize(300, 120);
        return form;
    };
    button.show();

    shared.setNote(MagicAgent::Note{.id = Uuid::random(), .text = "Done"});
    QTest::mouseClick(button.capsule(), Qt::LeftButton);
    EXPECT_TRUE(shared.asking());
    EXPECT_EQ(shared.note(), std::nullopt) << "a click opens the form, not an old note";
    EXPECT_GE(refreshes, 1);
    ASSERT_NE(button.popover(), nullptr);
    EXPECT_EQ(formsMade, 1);
    // Progress on the status line does not rebuild an open form.
    MagicState::shared().setStatus(QString("Listening"));
    EXPECT_EQ(formsMade, 1);
    MagicState::shared().setStatus(std::nullopt);

    // The user clicks elsewhere: the popover goes and takes both flags with it.
    button.popover()->hide();
    // No events are processed after hide(), so the flag and the popover pointer must be cleared in
    // the course of the hide itself.
    EXPECT_FALSE(shared.asking());
    EXPECT_EQ(button.popover(), nullptr);

    // A run: the click stops it and opens nothing.
    shared.setRunning(true);
    shared.setAgent(MagicAgent::Kind::claude);
    EXPECT_EQ(button.capsule()->toolTip(), "Stop Magic (esc)");
    // The run consists only of the flag and the agent kind set above. The click has to clear the
    // flag without also falling through to opening the form.
    QTest::mouseClick(button.capsule(), Qt::LeftButton);
    EXPECT_FALSE(shared.running());
    EXPECT_FALSE(shared.asking());
    EXPECT_EQ(button.popover(), nullptr);
}

TEST_F(MagicButtonTest, ItKeepsItsWidthWhenStopReplacesTheWorkerAndIsSavedAsPictures) {
    ThemeStore looks(*defaults);
    looks.resolve();
    AgentConnect connections;
    connections.home = temp.file("home");
    EditorModel& model = makeModel();
    EditorModelTestAccess::assign(model, projectWithClips(2));
    QWidget host;
    fillAsToolbar(host, {420, 40});
    // The host owns the button as its child and deletes it at the end of the test.
    auto* button = new MagicButton(state, ai, connections, &host);
    button->setModel(&model);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Sizes the button to its present content and sets it 10 from the host's right edge, centred
    // in height. It has to be called again after the status changes, since the new text may need
    // another width.
    const auto place = [&] {
        button->adjustSize();
        button->move(host.width() - button->width() - 10, (host.height() - button->height()) / 2);
        processEvents();
    };
    place();
    // The real pointer may happen to rest where the window opens and set the hover going, so a
    // leave event is sent by hand to start from a known state.
    QEvent away(QEvent::Leave);
    QCoreApplication::sendEvent(button->capsule(), &away);
    EXPECT_EQ(button->capsule()->height(), 26);
    // True once the status text has faded in fully and the hover shade rests at either end. The
    // 30000 milliseconds are an upper limit; the wait ends as soon as the condition holds.
    const auto settled = [&] {
        return QTest::qWaitFor([&] {
            return button->statusLine()->fade() == 1 && (button->hoverLevel() == 0 || button->hoverLevel() == 1);
        }, 30000);
    };
    const QImage idle = host.grab().toImage();
    EXPECT_TRUE(idle.save(QString(QF_BUILD_DIR) + "/app_magic_button_idle.png"));

    ai.setRunning(true);
    ai.setAgent(MagicAgent::Kind::claude);
    ai.setStatus(QString("Claude is thinking"));
    place();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button->capsule(), &leave);
    EXPECT_FALSE(button->hovering());
    EXPECT_EQ(button->statusLine()->text(), "Thinking");
    ASSERT_TRUE(settled());
    place();
    // Measured with the pointer away, while the worker's name is shown, and compared again after
    // the enter event. If the width changed, the button would shift under the pointer.
    const int width = button->capsule()->width();
    const QImage working = host.grab().toImage();
    EXPECT_TRUE(working.save(QString(QF_BUILD_DIR) + "/app_magic_button_working.png"));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(button->capsule(), &enter);
    EXPECT_TRUE(button->hovering());
    EXPECT_EQ(button->capsule()->width(), width);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hoverLevel() == 1; }, 30000));
    const QImage stop = host.grab().toImage();
    EXPECT_TRUE(stop.save(QString(QF_BUILD_DIR) + "/app_magic_button_stop.png"));
    // Both pictures are taken after the animations have settled and with the button in the same
    // place, so the difference comes from the hover.
    EXPECT_NE(stop, working);
}

TEST_F(MagicButtonTest, StatusTextsCrossfadeAndHoverEasesOut) {
    AgentConnect connections;
    connections.home = temp.file("home");
    EditorModel& model = makeModel();
    EditorModelTestAccess::assign(model, projectWithClips(1));
    MagicButton button(state, ai, connections);
    button.setModel(&model);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    MagicStatusLine& line = *button.statusLine();
    EXPECT_EQ(MagicStatusLine::kFadeSeconds, 0.2);

    ai.setRunning(true);
    ai.setAgent(MagicAgent::Kind::claude);
    ai.setStatus(QString("Claude is starting"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.fade() == 1; }, 30000));
    EXPECT_TRUE(line.isVisible());
    ai.setStatus(QString("Claude is thinking"));
    // The new text fades in while the old one fades out.
    EXPECT_EQ(line.text(), "Thinking");
    // The old and new texts are read straight after the setter, before the event loop runs again,
    // so a slow machine cannot finish the fade first.
    EXPECT_EQ(line.fadingText(), "Starting");
    EXPECT_LT(line.fade(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.fade() == 1; }, 30000));
    EXPECT_TRUE(line.fadingText().isEmpty());
    // The run ends: the last text fades out, then the line takes no room.
    ai.setRunning(false);
    // With the run over and no status left there is nothing to show, yet the line must stay
    // visible until its last text has faded out. Hiding it at once would make the text vanish
    // abruptly.
    ai.setStatus(std::nullopt);
    EXPECT_TRUE(line.isVisible());
    EXPECT_EQ(line.fadingText(), "Thinking");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !line.isVisible(); }, 30000));

    // The pointer comes: the hover shade eases in rather than jumping.
    QEvent away(QEvent::Leave);
    QCoreApplication::sendEvent(button.capsule(), &away);
    // The shade must be fully gone first; otherwise the enter event could find it already at 1 and
    // the check for an easing start would fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.hoverLevel() == 0; }, 30000));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(button.capsule(), &enter);
    EXPECT_TRUE(button.hovering());
    EXPECT_LT(button.hoverLevel(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.hoverLevel() == 1; }, 30000));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button.capsule(), &leave);
    // Read before any events are processed: the shade has to start from its full level and sink,
    // not drop to 0 with the leave event.
    EXPECT_GT(button.hoverLevel(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.hoverLevel() == 0; }, 30000));
}

}  // namespace
}  // namespace qf::test
