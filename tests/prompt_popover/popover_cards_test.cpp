// The agent tabs: which card shows for how far the agent is set up, the
// cards' texts and buttons, Connect (which switches AI apps on), the failure
// line, and the agent submit.

#include <QTest>
#include <gtest/gtest.h>

#include "prompt/popover/model_chips.h"
#include "prompt/popover/popover_parts.h"
#include "prompt/popover/prompt_box.h"
#include "prompt/popover/prompt_form.h"
#include "popover_fixture.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"

namespace qf::test {
namespace {

using Card = MagicTabs::Card;
using Kind = MagicAgent::Kind;
using Tab = MagicAgent::Tab;

// Helpers for the tests that open a real popover. Each such test puts the agents and the AI apps
// switch into a known state first, calls show(model), and then reads the card or presses its
// buttons. The plain TEST groups here call static functions of MagicTabs and the text helpers, so
// they need neither a window nor this fixture.
class PopoverCardsTest : public PopoverFixture {
protected:
    // The ASSERT returns from this helper only: when a button is missing the failure is recorded,
    // but the calling test goes on. A test that uses a pointer itself needs its own ASSERT. Events
    // are run after the click so that the next line sees what the click led to.
    static void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        processEvents();
    }
    // Gives up without a failure after 500 rounds of 20 ms, about 10 seconds, so callers must
    // check the awaited state again afterwards. The condition is tested before each pause, so one
    // that already holds costs no time.
    static void wait(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) QTest::qWait(20);
    }
};

// The steps are tried in a fixed order, and most rows make facts of a later step true as well, so
// swapping two steps shows up as a wrong card.
TEST(PopoverCardOrder, TheFirstStepThatHoldsWins) {
    struct Case {
        const char* name;
        Kind kind;
        // Counts only when it equals `kind`; in the second row Claude was just connected, and the
        // ChatGPT tab still goes by its own facts.
        std::optional<Kind> justConnected;
        MagicTabs::AgentFacts facts;  // installed, claudeWaiting, connected, runnable
        Card card;
    };
    // In the first row the app is not installed and Claude is waiting, which alone would give
    // getApp, yet the fresh connection wins. "Not installed" likewise has connected and runnable
    // set and still gives getApp. The rows on waiting and on a missing command-line program come
    // in pairs, because those two steps hold for Claude and are passed over for ChatGPT.
    const std::vector<Case> cases{
        {"just connected beats everything", Kind::claude, Kind::claude, {false, true, false, false}, Card::connected},
        {"another agent's connection does not count", Kind::chatgpt, Kind::claude, {true, false, true, true},
         Card::promptForm},
        {"not installed", Kind::chatgpt, {}, {false, false, true, true}, Card::getApp},
        {"not installed beats waiting", Kind::claude, {}, {false, true, false, false}, Card::getApp},
        {"Claude waiting for the app", Kind::claude, {}, {true, true, true, true}, Card::finishInClaude},
        {"only Claude waits", Kind::chatgpt, {}, {true, true, false, true}, Card::connect},
        {"Claude connected without Claude Code", Kind::claude, {}, {true, false, true, false}, Card::openClaudeCode},
        {"ChatGPT connected without Codex keeps its form", Kind::chatgpt, {}, {true, false, true, false},
         Card::promptForm},
        {"connected and runnable", Kind::claude, {}, {true, false, true, true}, Card::promptForm},
        {"installed, not connected", Kind::claude, {}, {true, false, false, true}, Card::connect},
    };
    for (const Case& c : cases) {
        // Puts the row's name into any failure message; without it a failure in the loop would not
        // tell which row it came from.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MagicTabs::card(c.kind, c.justConnected, c.facts), c.card);
    }
    // The desktop apps are never found here: Claude connects through Claude Code.
    EXPECT_EQ(MagicTabs::appFor(Kind::claude), AgentApp::claudeCode);
    EXPECT_EQ(MagicTabs::appFor(Kind::chatgpt), AgentApp::chatgpt);
}

// The wording is compared in full, so a changed text on a card has to be changed here too. The tab
// is named after the agent, but title, button and command name the program that has to be
// installed.
TEST(PopoverCardOrder, CardsNameTheProgramEachAgentRunsHere) {
    // There are no desktop apps here: each tab names its command-line program.
    const auto get = MagicTabs::cardText(Card::getApp, Kind::chatgpt);
    EXPECT_EQ(get.title, "Get Codex");
    EXPECT_EQ(get.text, "ChatGPT edits for you through Codex, its command-line program codex. Install it with npm, then "
                        "come back to connect.");
    // The button names the program whose page it opens.
    EXPECT_EQ(get.buttons, std::vector<QString>{"Download Codex"});
    EXPECT_EQ(MagicTabs::cardText(Card::getApp, Kind::claude).buttons, std::vector<QString>{"Download Claude Code"});
    EXPECT_EQ(MagicTabs::downloadPage(Kind::chatgpt).host(), "github.com");
    EXPECT_EQ(MagicTabs::downloadPage(Kind::chatgpt).path(), "/openai/codex");
    // Only a part of Claude's path is compared, while host and full path are fixed for Codex.
    EXPECT_TRUE(MagicTabs::downloadPage(Kind::claude).path().contains("claude-code"));
    const auto getClaude = MagicTabs::cardText(Card::getApp, Kind::claude);
    EXPECT_EQ(getClaude.title, "Get Claude Code");
    EXPECT_EQ(getClaude.text, "Claude edits for you through Claude Code, its command-line program claude. Install it "
                              "with npm, then come back to connect.");
    EXPECT_EQ(MagicTabs::cardText(Card::connected, Kind::claude).title, "Claude is connected");
    EXPECT_EQ(MagicTabs::cardText(Card::connected, Kind::chatgpt).text,
              "Tell it what to make. To edit from Codex as well, start a new Codex session.");
    EXPECT_EQ(MagicTabs::cardText(Card::connect, Kind::chatgpt).text,
              "Let ChatGPT edit for you, with your ChatGPT plan. It works through Codex, its command-line program codex.");
    // The search is for " app" with its leading space, so that "app" inside another word, as in
    // "happens", does not count. It is case-sensitive, and finishInClaude is not among the cards
    // checked.
    for (Card c : {Card::connected, Card::getApp, Card::openClaudeCode, Card::connect})
        for (Kind k : {Kind::claude, Kind::chatgpt}) {
            const auto t = MagicTabs::cardText(c, k);
            EXPECT_FALSE((t.title + t.text).contains(" app")) << t.title.toStdString() << ": " << t.text.toStdString();
        }
    EXPECT_EQ(MagicTabs::program(Kind::claude), "claude");
    EXPECT_EQ(MagicTabs::program(Kind::chatgpt), "codex");
    EXPECT_EQ(MagicTabs::installCommand(Kind::claude), "npm install -g @anthropic-ai/claude-code");
    EXPECT_EQ(MagicTabs::installCommand(Kind::chatgpt), "npm install -g @openai/codex");
    // The places looked in, as folders; the home folder shows as "~".
    EXPECT_EQ(MagicTabs::lookedIn(Kind::claude,
                                  {"/home/ann/.local/bin/claude", "/home/ann/.claude/local/claude",
                                   "/usr/local/bin/claude", "/usr/bin/claude"},
                                  "/home/ann"),
              "Quillframe looks for claude in ~/.local/bin, ~/.claude/local, /usr/local/bin and /usr/bin.");
    // Folders only PATH names are summed up rather than listed.
    EXPECT_EQ(MagicTabs::lookedIn(Kind::claude,
                                  {"/home/ann/.local/bin/claude", "/usr/bin/claude", "/opt/a/bin/claude",
                                   "/home/ann/.cargo/bin/claude"},
                                  "/home/ann", {"/opt/a/bin", "/home/ann/.cargo/bin"}),
              "Quillframe looks for claude in ~/.local/bin, /usr/bin and the other folders on PATH.");
    // Gives the same shortened folders as a list instead of a sentence. /opt/a/bin is in the list
    // of PATH folders, so it is left out and only the npm folder remains.
    EXPECT_EQ(MagicTabs::lookedInFolders({"/home/ann/.npm-global/bin/codex", "/opt/a/bin/codex"}, "/home/ann",
                                         {"/opt/a/bin"}),
              QStringList{"~/.npm-global/bin"});
    // A home folder given with a trailing slash must give the same result; cutting off
    // "/home/ann/" as plain text would leave "~.local/bin". A single folder also has to read well
    // without "and".
    EXPECT_EQ(MagicTabs::lookedIn(Kind::chatgpt, {"/home/ann/.local/bin/codex"}, "/home/ann/"),
              "Quillframe looks for codex in ~/.local/bin.");
    // "/home/annie" begins with the letters of "/home/ann", so a comparison of plain prefixes
    // would turn it into "~ie/bin". The match has to end at a folder boundary.
    EXPECT_EQ(MagicTabs::lookedIn(Kind::chatgpt, {"/home/annie/bin/codex"}, "/home/ann"),
              "Quillframe looks for codex in /home/annie/bin.") << "only the home folder itself is shortened";
    EXPECT_EQ(MagicTabs::cardText(Card::connect, Kind::chatgpt).buttons, std::vector<QString>{"Connect ChatGPT"});
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces; the lists with one entry above do without.
    EXPECT_EQ(MagicTabs::cardText(Card::finishInClaude, Kind::claude).buttons,
              (std::vector<QString>{"Cancel", "Open Claude again"}));
    // The host and path checks above would also pass for a plain http address, so the scheme is
    // checked here for both agents.
    for (Kind k : {Kind::claude, Kind::chatgpt}) {
        const QUrl page = MagicTabs::downloadPage(k);
        EXPECT_TRUE(page.isValid());
        EXPECT_EQ(page.scheme(), "https");
    }
}

// Nothing is installed, so both tabs stay on getApp throughout. The same popover is kept while its
// card changes, and the test asks for the card, lines and buttons anew each time instead of
// holding on to their pointers.
TEST_F(PopoverCardsTest, WithoutAnyAgentBothTabsOfferTheProgramAndItsPage) {
    EditorModel& model = makeModel();
    MagicPopover& f = show(model);
    EXPECT_EQ(f.card(), Card::getApp);
    // An ASSERT, since the next line uses the pointer; the other ASSERT_NE checks in this test
    // guard the lines after them in the same way.
    ASSERT_NE(f.centeredCard(), nullptr);
    EXPECT_EQ(f.centeredCard()->title(), "Get Claude Code");
    // The command to copy and the places the program is looked for.
    ASSERT_NE(f.installLine(), nullptr);
    EXPECT_TRUE(f.installLine()->isVisible());
    EXPECT_TRUE(f.installLine()->isReadOnly());
    EXPECT_EQ(f.installLine()->text(), "npm install -g @anthropic-ai/claude-code");
    EXPECT_EQ(f.lookedInText(),
              "Quillframe looks for claude in ~/.local/bin, ~/bin, ~/.npm-global/bin and ~/.claude/local.");
    // The address line does not exist until a page could not be opened, so null is the normal
    // state here.
    EXPECT_EQ(f.addressLine(), nullptr);
    click(f.installLine());
    EXPECT_EQ(f.installLine()->selectedText(), "npm install -g @anthropic-ai/claude-code") << "a click takes it all";
    picture(*host, "magic_popover_claude_get_app");
    click(f.button("Download Claude Code"));
    // `opened` collects the pages the popover asked for. The size is asserted before the entry is
    // read by index.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], MagicTabs::downloadPage(Kind::claude));
    EXPECT_EQ(f.addressLine(), nullptr) << "the browser opened it";

    // No browser opens it: the address shows, to be copied.
    browserOpens = false;
    // Taken before the click, while the card is still without its address line, as the height to
    // compare with.
    const int before = host->height();
    click(f.button("Download Claude Code"));
    ASSERT_EQ(opened.size(), 2);
    ASSERT_NE(f.addressLine(), nullptr);
    EXPECT_EQ(f.addressLine()->text(), MagicTabs::downloadPage(Kind::claude).toString());
    EXPECT_TRUE(f.addressLine()->isReadOnly());
    // One more round of events beyond the one in click, so the new line has been laid out before
    // the height is read.
    processEvents();
    EXPECT_GT(host->height(), before) << "the popover grows to show it";
    picture(*host, "magic_popover_claude_no_browser");

    // browserOpens is still false here, so the address line has to be gone because the card is
    // new, not because a page opened. The next download click then brings it back at once.
    click(f.tabs()->tab(Tab::chatgpt));
    EXPECT_EQ(f.card(), Card::getApp);
    EXPECT_EQ(f.centeredCard()->title(), "Get Codex");
    EXPECT_EQ(f.installLine()->text(), "npm install -g @openai/codex");
    // The folders depend on the program: codex is not looked for in ~/.claude/local, so three
    // remain of the four listed for claude.
    EXPECT_EQ(f.lookedInText(), "Quillframe looks for codex in ~/.local/bin, ~/bin and ~/.npm-global/bin.");
    EXPECT_EQ(f.addressLine(), nullptr) << "a new card starts without it";
    // button() gives null for a label that is not on the card, which is how the test shows that
    // the download is not named after the agent.
    EXPECT_EQ(f.button("Download ChatGPT"), nullptr);
    ASSERT_NE(f.button("Download Codex"), nullptr);
    click(f.button("Download Codex"));
    EXPECT_EQ(opened.back(), MagicTabs::downloadPage(Kind::chatgpt)) << "the ChatGPT tab opens Codex's page";
    ASSERT_NE(f.addressLine(), nullptr);
    EXPECT_EQ(f.addressLine()->text(), MagicTabs::downloadPage(Kind::chatgpt).toString());
    // The card's logo and the strip's icons are the drawn squares.
    const auto logos = f.centeredCard()->findChildren<AppLogo*>();
    // Exactly one logo is expected on the card, and the count has to hold before logos[0] is read.
    ASSERT_EQ(logos.size(), 1);
    EXPECT_EQ(logos[0]->kind(), Kind::chatgpt);
    EXPECT_EQ(logos[0]->width(), 36);
    picture(*host, "magic_popover_chatgpt_get_app");
}

// However narrow the card, the list of searched folders breaks between
// folders, never inside one.
TEST(PopoverLookedIn, LinesNeverEndInsideAFolder) {
    const QStringList places{"/home/ann/.local/bin/claude", "/home/ann/bin/claude", "/home/ann/.npm-global/bin/claude",
                             "/home/ann/.claude/local/claude", "/usr/local/bin/claude", "/usr/bin/claude"};
    // The folders must be spelled as they stand in the sentence, "~/.local/bin" and not the full
    // path, or they could not be found in it. So both come from the same places and the same home.
    const QStringList folders = MagicTabs::lookedInFolders(places, "/home/ann");
    WrappedText text(MagicTabs::lookedIn(Kind::claude, places, "/home/ann"), pointFont(10.5), &Theme::textFaint,
                     Qt::AlignHCenter, 1);
    text.setKeptWhole(folders);
    // Tries 31 widths, 150, 159 and so on up to and including 420, so that the breaks fall at many
    // different points of the sentence.
    for (int width = 150; width <= 420; width += 9) {
        const QStringList lines = text.linesAt(width);
        // Joining with nothing between gives the text back only if each line keeps the space it
        // was broken at; a line trimmed at its end would fail here.
        EXPECT_EQ(lines.join(""), text.text()) << "nothing added or lost at " << width;
        for (const QString& folder : folders) {
            // A folder counts as whole when some single line holds all of it; split over two
            // lines, neither line contains it.
            bool whole = false;
            for (const QString& line : lines) whole = whole || line.contains(folder);
            EXPECT_TRUE(whole) << folder.toStdString() << " broken at width " << width << ": "
                               << lines.join(" | ").toStdString();
        }
    }
    // Without the folders kept whole the narrow widths do break inside one: the test can fail.
    text.setKeptWhole({});
    // Collected over all widths, since one break inside a folder is enough; the wider widths may
    // well have none.
    bool broken = false;
    for (int width = 150; width <= 420; width += 9)
        for (const QString& folder : folders) {
            bool whole = false;
            for (const QString& line : text.linesAt(width)) whole = whole || line.contains(folder);
            broken = broken || !whole;
        }
    EXPECT_TRUE(broken);
}

// Follows one open popover through three states: installed only, registered from outside, and
// switched off. The card has to follow each change without the popover being opened again.
TEST_F(PopoverCardsTest, AnInstalledAgentConnectsAndAConnectedOneShowsTheForm) {
    EditorModel& model = makeModel();
    MCPServer::shared().setEnabled(true);
    claudeCode(false);
    MagicPopover& f = show(model);
    EXPECT_EQ(f.card(), Card::connect);
    EXPECT_EQ(f.centeredCard()->title(), "Connect Claude");
    EXPECT_NE(f.button("Connect Claude"), nullptr);
    EXPECT_EQ(f.failureText(), "");
    picture(*host, "magic_popover_claude_connect");

    // Registered with our server (outside the popover): the next look shows the form.
    writeFile(".claude.json", R"({"mcpServers": {"quillframe": {}}})");
    // The file was written past the connector, so it has to look again; the events then let the
    // open popover take over the new state.
    AgentConnect::shared().refresh();
    processEvents();
    EXPECT_EQ(f.card(), Card::promptForm);
    EXPECT_EQ(f.justConnected(), std::nullopt) << "no Connected card for a connection not made here";
    ASSERT_NE(f.promptForm(), nullptr);
    EXPECT_EQ(f.promptForm()->heading()->text(), "What should it make?");
    EXPECT_EQ(f.promptForm()->planNote()->text(), "Uses your Claude plan");
    EXPECT_EQ(f.promptBox()->placeholder(),
              "Describe the video you want, or leave this empty and Claude will make the best video it can from the "
              "clips and music in your Media.");
    picture(*host, "magic_popover_claude_form");

    // AI apps switched off in the settings: even a connected agent shows Connect.
    MCPServer::shared().setEnabled(false);
    processEvents();
    // The registration is still in .claude.json. Being connected takes both that entry and the
    // switch, so losing the switch alone brings Connect back.
    EXPECT_EQ(f.card(), Card::connect);
}

// Claude Code already has our server registered and only the switch is off. Connect then has
// nothing to wait for, so the card is checked straight after the click, unlike in the next test.
TEST_F(PopoverCardsTest, ConnectSwitchesAIAppsOnAndAnAlreadyConnectedAgentIsConnectedAtOnce) {
    EditorModel& model = makeModel();
    MCPServer::shared().setEnabled(false);
    claudeCode(true);
    MagicPopover& f = show(model);
    EXPECT_EQ(f.card(), Card::connect) << "switched off, a connected agent offers Connect";
    click(f.button("Connect Claude"));
    EXPECT_TRUE(MCPServer::shared().enabled());
    // The second argument is the value for a missing key, so this passes only if the switch was
    // really stored as on.
    EXPECT_TRUE(Defaults::shared().boolValue("agentsEnabled", false));
    EXPECT_EQ(f.card(), Card::connected);
    EXPECT_EQ(f.centeredCard()->title(), "Claude is connected");
    EXPECT_EQ(f.connecting(), std::nullopt);
    picture(*host, "magic_popover_claude_connected");

    // The Connected card stays through a tab switch and back, until Continue.
    click(f.tabs()->tab(Tab::local));
    // The facts alone would now give the form. The card stays because the popover remembers the
    // connection just made, and Continue is what ends that.
    click(f.tabs()->tab(Tab::claude));
    EXPECT_EQ(f.card(), Card::connected);
    click(f.button("Continue"));
    EXPECT_EQ(f.card(), Card::promptForm);
}

// Here a program really has to run, so the state in between, connecting, can be seen before the
// Connected card arrives.
TEST_F(PopoverCardsTest, ConnectRunsClaudeCodeAndTheNewConnectionShowsAsConnected) {
    EditorModel& model = makeModel();
    MCPServer::shared().setEnabled(true);
    // Claude Code as the connector runs it: "mcp add" registers our server.
    const QString config = QDir(AgentConnect::shared().home).filePath(".claude.json");
    // The script ignores its arguments and writes the finished config, whatever it is called with.
    // The path stands in single quotes for the shell, so a home folder with spaces works.
    claudeCode(false, QByteArray("#!/bin/sh\nprintf '{\"mcpServers\": {\"quillframe\": {}}}' > '") + config.toUtf8() +
                          "'\n");
    MagicPopover& f = show(model);
    click(f.button("Connect Claude"));
    EXPECT_EQ(f.connecting(), Kind::claude);
    wait([&] { return f.card() == Card::connected; });
    // Not a repetition: wait returns quietly when time runs out, so this line is what fails the
    // test then.
    EXPECT_EQ(f.card(), Card::connected);
    EXPECT_EQ(f.connecting(), std::nullopt);
}

// The script prints its reason and ends with code 3. The card shows what the program said, without
// the line break that echo adds.
TEST_F(PopoverCardsTest, AFailedConnectionShowsItsMessageUnderTheConnectCard) {
    EditorModel& model = makeModel();
    MCPServer::shared().setEnabled(true);
    claudeCode(false, "#!/bin/sh\necho 'Claude Code needs you to sign in first.'\nexit 3\n");
    MagicPopover& f = show(model);
    click(f.button("Connect Claude"));
    // Waits for the text and not for the card, because the card is Connect both before and after
    // the attempt.
    wait([&] { return !f.failureText().isEmpty(); });
    EXPECT_EQ(f.failureText(), "Claude Code needs you to sign in first.");
    EXPECT_EQ(f.card(), Card::connect);
    picture(*host, "magic_popover_claude_failed");
}

// Checks the order within a submit: the agent is started while the prompt is still there, and only
// then is the box emptied and the popover closed.
TEST_F(PopoverCardsTest, TheAgentSubmitRecordsStartsAndThenEmpties) {
    EditorModel& model = makeModel();
    MCPServer::shared().setEnabled(true);
    claudeCode(true);
    struct Started {
        QString request;
        Kind kind;
        // The shared prompt as it stood during the start call; it would be empty if the box were
        // cleared first.
        QString promptThen;
        bool pointers;
    };
    std::vector<Started> started;
    // Takes the place of a real run and only notes down what it was given. The prompt has to be
    // read inside the call, since it is gone by the time click returns.
    ai.onStart = [&](const QString& request, Kind kind, EditorModel&, const MagicPointers* pointers) {
        started.push_back({request, kind, ai.prompt(), pointers != nullptr});
    };
    MagicPopover& f = show(model);
    ASSERT_EQ(f.card(), Card::promptForm);
    // The spaces at both ends are there on purpose: the agent gets them, while the history below
    // keeps the trimmed text.
    ai.setPrompt("  tighten the intro ");
    click(f.button("Make it"));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].request, "  tighten the intro ") << "the agent gets the request as typed";
    EXPECT_EQ(started[0].kind, Kind::claude);
    EXPECT_EQ(started[0].promptThen, "  tighten the intro ") << "the box empties after the start";
    EXPECT_FALSE(started[0].pointers);
    EXPECT_EQ(ai.prompt(), "");
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(model.project().magicHistory.has_value());
    EXPECT_EQ((*model.project().magicHistory)[0].text, "tighten the intro");
    EXPECT_EQ((*model.project().magicHistory)[0].tab, "claude");

    // An empty request still starts a run and records nothing.
    show(model);
    // The first submit closed its popover, so the new one is fetched through form() instead of the
    // old reference `f`.
    click(form().button("Make it"));
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].request, "");
    // Still the one entry from the first submit, so the empty request was not recorded.
    EXPECT_EQ(model.project().magicHistory->size(), 1u);
}

// Codex counts as connected through the mcp_servers.quillframe section of its own config file. The
// files are written by hand, so refresh must come after them and before the popover opens.
TEST_F(PopoverCardsTest, TheChatGPTFormNamesChatGPTAndItsSubmitGoesToChatGPT) {
    EditorModel& model = makeModel();
    MCPServer::shared().setEnabled(true);
    program(".local/bin/codex", "#!/bin/sh\nexit 0\n");
    writeFile(".codex/config.toml", "[mcp_servers.quillframe]\ncommand = \"/bin/sh\"\n");
    AgentConnect::shared().refresh();
    // Chosen before show, so the popover opens on this tab without a click.
    ai.setTab(Tab::chatgpt);
    std::vector<Kind> started;
    ai.onStart = [&](const QString&, Kind kind, EditorModel&, const MagicPointers*) { started.push_back(kind); };
    MagicPopover& f = show(model);
    ASSERT_EQ(f.card(), Card::promptForm);
    EXPECT_EQ(f.promptForm()->planNote()->text(), "Uses your ChatGPT plan");
    EXPECT_TRUE(f.promptBox()->placeholder().contains("ChatGPT will make the best video"));
    EXPECT_EQ(f.promptForm()->chips()->modelChip()->toolTip(), "Which ChatGPT model makes the edit");
    picture(*host, "magic_popover_chatgpt_form");
    ai.setPrompt("a vertical reel");
    // Sends the box's own submit signal instead of pressing the button, so the second way into the
    // same submit is covered.
    emit f.promptBox()->submitted();
    processEvents();
    EXPECT_EQ(started, std::vector<Kind>{Kind::chatgpt});
    EXPECT_EQ((*model.project().magicHistory)[0].tab, "chatgpt");
}

// The flag passed to heading, placeholder and sections tells whether there is an edit already; it
// changes the wording from making to changing.
TEST(PromptFormTexts, TheFormNamesItsAgentAndFollowsTheEdit) {
    EXPECT_EQ(PromptFormText::heading(true), "What should change?");
    EXPECT_EQ(PromptFormText::placeholder(Kind::chatgpt, true),
              "Describe what to change, or leave this empty and ChatGPT will make the best video it can from your "
              "Media.");
    EXPECT_EQ(PromptFormText::planNote(Kind::chatgpt), "Uses your ChatGPT plan");
    // "Improve" only once there is an edit; the prompts are handed over whole.
    const auto without = AgentIdeas::sections(false);
    const auto with = AgentIdeas::sections(true);
    ASSERT_EQ(without.size(), 2u);
    EXPECT_EQ(without[0].title, "Create");
    EXPECT_EQ(without[1].title, "Sound");
    // Improve is put in front, so the other sections move back by one place and the checks on the
    // second and third entries below refer to them.
    ASSERT_EQ(with.size(), 3u);
    EXPECT_EQ(with[0].title, "Improve");
    EXPECT_EQ(with[0].ideas.size(), 4u);
    EXPECT_EQ(with[1].ideas.size(), 5u);
    EXPECT_EQ(with[2].ideas.size(), 2u);
    EXPECT_EQ(with[1].ideas[4].name, "Vertical reel");
    EXPECT_TRUE(with[1].ideas[4].prompt.startsWith("Make a fast, punchy 15 to 30 second vertical video"));
}

}  // namespace
}  // namespace qf::test
