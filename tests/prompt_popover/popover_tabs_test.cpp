// The request form's frame: which tab opens, the tab strip and what a click
// on it stores, the Local tab's heading and placeholder as the timeline
// changes, the shared request text across tabs, and the Local submit.

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "prompt/popover/prompt_box.h"
#include "prompt/popover/history_menu.h"
#include "prompt/popover/ideas_menu.h"
#include "magic/local/road/local_magic.h"
#include "prompt/popover/popover_parts.h"
#include "popover_fixture.h"
#include "ui/look/controls.h"

namespace qf::test {
namespace {

using Tab = MagicAgent::Tab;

class PopoverTabsTest : public PopoverFixture {
protected:
    // One clip on the first audio track and none on a video track: a timeline that has content but
    // no picture. It relies on a default Project already having an audio track.
    static Project audioOnly() {
        Project p;
        p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .start = 0, .duration = 4});
        return p;
    }
    // A null widget fails here, but the assertion only returns from this helper and the calling
    // test goes on. Events are run afterwards so that whatever the click queued has happened
    // before the next check.
    static void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        processEvents();
    }
    // Claude Code found and connected, with AI apps on: the Claude tab shows its form.
    void claudeCodeForForm() {
        // claudeCode(true) writes the program and its registration into the temporary home and
        // then refreshes the connector, so both are there before a form is built. The fixture's
        // destructor stops the server.
        MCPServer::shared().setEnabled(true);
        claudeCode(true);
    }
    // Asks the tab widgets themselves, not the agent, so it reports what the strip shows. With no
    // tab on, the result is empty and compares unequal to every Tab, which makes the caller's
    // check fail.
    static std::optional<Tab> onTab(MagicPopover& f) {
        for (Tab t : {Tab::claude, Tab::chatgpt, Tab::local})
            if (f.tabs()->tab(t)->on()) return t;
        return std::nullopt;
    }
};

TEST_F(PopoverTabsTest, TheStoredTabOpensAndAnythingElseOpensClaude) {
    EditorModel& model = makeModel();
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        Tab opens;
    };
    // The stored text has to equal the lower-case raw value: "local" opens Local, while "Local"
    // and "gemini" fall back to Claude just as a missing value does.
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, Tab::claude},
        {"a raw value is matched exactly", "Local", Tab::claude},
        {"an unknown value", "gemini", Tab::claude},
        {"local", "local", Tab::local},
        {"chatgpt", "chatgpt", Tab::chatgpt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written straight to the defaults, without a click. The missing value is removed
        // explicitly so that a case never sees what an earlier one stored.
        if (c.stored) Defaults::shared().set("magicTab", *c.stored);
        else Defaults::shared().remove("magicTab");
        MagicAgent fresh;  // reads the default when first asked, as at launch
        host.reset();
        host = std::make_unique<QWidget>();
        // Built by hand because show() always passes the fixture's `ai`, and this test needs the
        // new agent. The host is the parent and so owns the form.
        auto* f = new MagicPopover(model, fresh, AgentConnect::shared(), MCPServer::shared(), [] {}, *defaults,
                                   host.get());
        EXPECT_EQ(onTab(*f), c.opens);
        // Only Local goes without a card; Claude and ChatGPT both have one.
        EXPECT_EQ(f->card().has_value(), c.opens != Tab::local);
        // The form was built on `fresh`, which ends with this iteration, so the form has to go
        // first.
        host.reset();
    }
}

TEST_F(PopoverTabsTest, ATabClickShowsThatTabAndIsRememberedAcrossPopovers) {
    EditorModel& model = makeModel();
    MagicPopover& f = show(model);
    EXPECT_EQ(onTab(f), Tab::claude);
    EXPECT_EQ(f.width(), 380);
    EXPECT_EQ(f.tabs()->tab(Tab::claude)->height(), 26);
    // The strip's order never changes, and the three tabs share its width.
    const int x1 = f.tabs()->tab(Tab::claude)->x(), x2 = f.tabs()->tab(Tab::chatgpt)->x();
    const int x3 = f.tabs()->tab(Tab::local)->x();
    EXPECT_LT(x1, x2);
    EXPECT_LT(x2, x3);
    // Whole pixels cannot always split a width into three equal parts, hence the tolerance of one.
    EXPECT_LE(std::abs(f.tabs()->tab(Tab::claude)->width() - f.tabs()->tab(Tab::local)->width()), 1);
    EXPECT_EQ(f.tabs()->mapTo(&f, QPoint(0, 0)), QPoint(14, 14));

    click(f.tabs()->tab(Tab::local));
    EXPECT_EQ(onTab(f), Tab::local);
    EXPECT_FALSE(f.card().has_value());
    EXPECT_EQ(Defaults::shared().stringValue("magicTab"), "local");
    ASSERT_NE(f.promptBox(), nullptr);
    // The content starts 12 points under the 32-point strip, inside the padding.
    EXPECT_EQ(f.localHeading()->mapTo(&f, QPoint(0, 0)).y(), 14 + 32 + 12);
    picture(*host, "magic_popover_local");

    host.reset();
    // This agent never saw the click, so Local can only come from the stored default.
    MagicAgent fresh;
    auto* again = new MagicPopover(model, fresh, AgentConnect::shared(), MCPServer::shared(), [] {}, *defaults);
    // The form has no parent here, so this pointer owns it. Declared after `fresh`, it is
    // destroyed before it.
    std::unique_ptr<QWidget> owner(again);
    EXPECT_EQ(onTab(*again), Tab::local) << "the popover and the next launch open on the tab last chosen";
}

TEST_F(PopoverTabsTest, AnAudioOnlyTimelineAsksWhatToMakeUntilAPictureArrives) {
    EditorModel& model = makeModel();
    EditorModelTestAccess::assign(model, audioOnly());
    ai.setTab(Tab::local);
    MagicPopover& f = show(model);
    EXPECT_EQ(f.localHeading()->text(), "What should it make?");
    EXPECT_EQ(f.promptBox()->placeholder(),
              "Describe the video you want (length, pace, look, music, vertical), or leave this empty for the best cut.");
    // Kept to check below that the same widget survives the change of wording, rather than being
    // replaced by a new box.
    PromptBox* box = f.promptBox();
    // Section headings are the menu's separators that carry text; plain dividers have none and are
    // skipped. The menu is opened anew on each call, so the titles belong to the timeline as it is
    // then.
    const auto sections = [&f] {
        f.ideas()->open();
        QStringList titles;
        for (QAction* a : f.ideas()->menu()->actions())
            if (a->isSeparator() && !a->text().isEmpty()) titles << a->text();
        f.ideas()->menu()->close();
        processEvents();
        return titles;
    };
    EXPECT_FALSE(sections().contains("Improve")) << "no edit, nothing to improve";

    // A title clip counts as an edit; the box stays the same box.
    model.mutate([](Project& p) {
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::text, .start = 0, .duration = 2});
    });
    // The heading and placeholder are read only after events have run, giving the open form its
    // chance to follow the model.
    processEvents();
    EXPECT_EQ(f.localHeading()->text(), "What should change?");
    EXPECT_EQ(f.promptBox()->placeholder(),
              "Describe what to change (length, pace, look, music, vertical), or leave this empty to improve the edit.");
    EXPECT_EQ(f.promptBox(), box);
    ASSERT_FALSE(sections().isEmpty());
    EXPECT_EQ(sections().first(), "Improve");

    EXPECT_FALSE(MagicTabs::hasEdit(Project{}));
    EXPECT_FALSE(MagicTabs::hasEdit(audioOnly()));
    // Each kind is added to a fresh audio-only project, which gave false just above, so the one
    // added clip alone turns the answer to true.
    for (ClipKind kind : {ClipKind::video, ClipKind::image, ClipKind::solid, ClipKind::text}) {
        Project p = audioOnly();
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = kind, .start = 0, .duration = 1});
        EXPECT_TRUE(MagicTabs::hasEdit(p));
    }
}

// A request reader that can't be used, for the reason given.
class UnusableReader final : public RecipeModel {
public:
    explicit UnusableReader(Reason reason) : reason_(reason) {}
    std::optional<Reason> unavailability() const override { return reason_; }
    // Has to exist for the interface; an empty recipe will do, since unavailability() always gives
    // a reason.
    RecipeOut fill(const std::string&, const std::string&) const override { return {}; }

private:
    Reason reason_;
};

TEST_F(PopoverTabsTest, WithAReaderTheLocalTabHasItsBoxMenusAndFooterAndWithoutOneItSaysWhy) {
    EditorModel& model = makeModel();
    ai.setTab(Tab::local);
    {
        MagicPopover& f = show(model);
        ASSERT_TRUE(MagicTabs::localUnavailable() == std::nullopt) << "the program's own reader is always there";
        EXPECT_NE(f.promptBox(), nullptr);
        EXPECT_NE(f.ideas(), nullptr);
        EXPECT_NE(f.history(), nullptr);
        EXPECT_EQ(f.localReason(), nullptr);
        ASSERT_NE(f.localReader(), nullptr);
        ASSERT_NE(f.localWhere(), nullptr);
        EXPECT_EQ(f.localReader()->text(), "Local");
        EXPECT_EQ(f.localWhere()->text(), "On this computer");
        // Two checks on position: the reader's name sits above the "On this computer" line, and it
        // starts to the left of the button.
        EXPECT_LT(f.localReader()->mapTo(&f, QPoint(0, 0)).y(), f.localWhere()->mapTo(&f, QPoint(0, 0)).y());
        EXPECT_LT(f.localReader()->mapTo(&f, QPoint(0, 0)).x(), f.button("Make it")->mapTo(&f, QPoint(0, 0)).x())
            << "the footer's lines are on the leading side, \"Make it\" trails";
        picture(*host, "magic_popover_local_footer");
    }

    struct Case {
        RecipeModel::Reason reason;
        const char* text;
    };
    for (const Case& c :
         {Case{RecipeModel::Reason::systemTooOld,
               "Describing what you want needs a newer system with an on-device language model."},
          Case{RecipeModel::Reason::other,
               "Describing what you want needs a computer with an on-device language model."}}) {
        SCOPED_TRACE(c.text);
        // The routes hold just a pointer to the reader, so it lives in static storage instead of
        // on the loop's stack. emplace() swaps in the next case's reader after the previous round
        // has withdrawn its routes.
        static std::optional<UnusableReader> reader;
        reader.emplace(c.reason);
        LocalMagic::Routes routes = LocalMagic::Routes::standard();
        routes.recipeModel = &*reader;
        // Set before show(), so the form is built with the unusable reader already in place.
        LocalMagic::setRoutesForTesting(routes);
        runs.clear();
        MagicPopover& f = show(model);
        EXPECT_EQ(f.promptBox(), nullptr) << "the reason stands in for the box";
        EXPECT_EQ(f.ideas(), nullptr);
        EXPECT_EQ(f.history(), nullptr);
        EXPECT_EQ(f.localReader(), nullptr);
        EXPECT_EQ(f.localWhere(), nullptr);
        ASSERT_NE(f.localReason(), nullptr);
        EXPECT_EQ(f.localReason()->text(), c.text);
        EXPECT_GT(f.localReason()->height(), 12);
        if (c.reason == RecipeModel::Reason::other) picture(*host, "magic_popover_local_unavailable");
        // There is no box to type into, so the text goes in through the agent, which holds it for
        // all tabs.
        ai.setPrompt("typed on another tab");
        click(f.button("Make it"));
        EXPECT_EQ(runs, QStringList{"typed on another tab"}) << "\"Make it\" still runs the text held";
        LocalMagic::setRoutesForTesting(std::nullopt);
    }
}

TEST_F(PopoverTabsTest, TheRequestTextStaysWhileTabsChange) {
    EditorModel& model = makeModel();
    ai.setTab(Tab::local);
    MagicPopover& f = show(model);
    ai.setPrompt("make it punchy");
    // Ends on Local on purpose: the box is looked up again after the loop and must show the text
    // that the agent kept meanwhile.
    for (Tab t : {Tab::claude, Tab::chatgpt, Tab::local}) {
        click(f.tabs()->tab(t));
        EXPECT_EQ(ai.prompt(), "make it punchy");
    }
    ASSERT_NE(f.promptBox(), nullptr);
    EXPECT_EQ(f.promptBox()->text(), "make it punchy");
}

TEST_F(PopoverTabsTest, MakeItOnLocalClosesEmptiesRecordsAndRunsTheTrimmedRequest) {
    EditorModel& model = makeModel();
    ai.setTab(Tab::local);
    struct Case {
        const char* name;
        QString typed;
        QString runs;
        bool recorded;
    };
    const std::vector<Case> cases{
        {"trimmed of blanks and line ends", "  add a title at the end \n", "add a title at the end", true},
        {"an empty box runs the empty request", "", "", false},
        {"a blank box is an empty request", " \n\t ", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A project without any history counts as zero. The model is shared by the cases, so each
        // compares with its own starting size: the first goes from 0 to 1, the two blank ones stay
        // at 1.
        const auto before = model.project().magicHistory ? model.project().magicHistory->size() : 0;
        runs.clear();
        events.clear();
        MagicPopover& f = show(model);
        ai.setPrompt(c.typed);
        click(f.button("Make it"));
        EXPECT_EQ(events, QStringList({"close", "run"})) << "the popover goes before the run starts";
        EXPECT_EQ(runs, QStringList{c.runs});
        EXPECT_EQ(ai.prompt(), "");
        const auto after = model.project().magicHistory ? model.project().magicHistory->size() : 0;
        EXPECT_EQ(after, before + (c.recorded ? 1 : 0));
        if (c.recorded) {
            // The newest request is at the front, and it is stored trimmed: "  add a title at the
            // end \n" is kept as "add a title at the end".
            const auto& newest = (*model.project().magicHistory)[0];
            EXPECT_EQ(QString::fromStdString(newest.text), c.runs);
            EXPECT_EQ(newest.tab, "local");
        }
    }
    EXPECT_FALSE(model.history().canUndo()) << "the history of requests is no edit";
}

TEST_F(PopoverTabsTest, ReturnInTheLocalBoxIsTheLocalSubmit) {
    EditorModel& model = makeModel();
    ai.setTab(Tab::local);
    MagicPopover& f = show(model);
    ai.setPrompt("zoom in on the speaker");
    // The signal is emitted directly, so this covers the way from the box's signal to the submit
    // and not the key handling in the box.
    emit f.promptBox()->submitted();
    processEvents();
    EXPECT_EQ(runs, QStringList{"zoom in on the speaker"});
    EXPECT_EQ(closes, 1);
}

TEST_F(PopoverTabsTest, AnIdeaOrAnEarlierRequestReplacesTheTypedTextAndSendsNothing) {
    EditorModel& model = makeModel();
    // Recorded under ChatGPT but expected below in the menus of Local and Claude: the history is
    // not filtered by tab. Being the only entry, it also fixes the row count at one.
    model.addMagicPrompt("cut the pauses", EditorModel::AgentTab::chatgpt);
    for (Tab t : {Tab::local, Tab::claude}) {
        SCOPED_TRACE(MagicAgent::raw(t).toStdString());
        // The Claude tab offers its ideas menu here with Claude Code found and connected; Local
        // needs no such setup.
        if (t == Tab::claude) claudeCodeForForm();
        ai.setTab(t);
        MagicPopover& f = show(model);
        ASSERT_NE(f.ideas(), nullptr);
        ai.setPrompt("something typed");
        f.ideas()->open();
        QMenu* ideas = f.ideas()->menu();
        ASSERT_NE(ideas, nullptr);
        QAction* pick = nullptr;
        // Takes the first enabled entry that has text and is not "Create"; once `pick` is set,
        // later entries no longer match.
        for (QAction* a : ideas->actions())
            if (!a->isSeparator() && !a->text().isEmpty() && a->isEnabled() && !pick && a->text() != "Create") pick = a;
        ASSERT_NE(pick, nullptr);
        pick->trigger();
        ideas->close();
        processEvents();
        EXPECT_NE(ai.prompt(), "something typed");
        // The length tells a full request from a short menu title.
        EXPECT_GT(ai.prompt().size(), 40) << "the idea's whole request: " << ai.prompt().toStdString();

        f.history()->open();
        QMenu* history = f.history()->menu();
        ASSERT_NE(history, nullptr);
        // History entries are widgets inside the menu, so they are found as children and clicked
        // with the mouse, unlike the idea above, which is triggered as an action.
        const auto rows = history->findChildren<HistoryRow*>();
        ASSERT_EQ(rows.size(), 1);
        QTest::mouseClick(rows[0], Qt::LeftButton, {}, rows[0]->rect().center());
        processEvents();
        EXPECT_EQ(ai.prompt(), "cut the pauses");
        // Neither list nor counter is reset between the two tabs, so these cover both picks on
        // both forms.
        EXPECT_TRUE(runs.isEmpty());
        EXPECT_EQ(closes, 0);
    }
}

}  // namespace
}  // namespace qf::test
