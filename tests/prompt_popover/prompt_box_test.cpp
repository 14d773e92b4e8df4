// The prompt box around the mention field: the keys with the choice list
// open and closed, history recall, "@selected " on opening, its height, the
// developer flags, and a screenshot of the box with its list open.

#include <QDir>
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "magic/magic_agent.h"
#include "prompt/popover/mention_list.h"
#include "prompt/popover/prompt_box.h"
#include "ui/look/theme.h"

namespace qf {
namespace {

// The popover's content around the box: a panel-coloured page 380 points
// wide with 14 points of padding, which also hears the keys the box declines.
class Host : public QWidget {
public:
    Host() {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 14, 14, 14);
        setFixedWidth(380);
    }
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) ++escapes;
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::panel()); }
};

class PromptBoxTest : public test::EditorFixture {
protected:
    PromptBoxTest() : model(makeModel()) {}

    void open(QStringList arguments = {"quillframe"}) {
        host = std::make_unique<Host>();
        box = new PromptBox(model, agent, "Describe the edit you want", host.get());
        box->setArguments(std::move(arguments));
        box->setLineSink([this](const QString& line) { lines << line; });
        QObject::connect(box, &PromptBox::submitted, [this] { ++submits; });
        host->layout()->addWidget(box);
        host->show();
        host->adjustSize();
        clock.runDue();
    }
    // Line breaks are typed as Shift-Return.
    void type(const QString& text) {
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) QTest::keyClick(box->field(), Qt::Key_Return, Qt::ShiftModifier);
            QTest::keyClicks(box->field(), lines[i]);
        }
        clock.runDue();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(box->field(), key, modifiers);
        clock.runDue();
    }
    QString picked() const {
        const auto list = box->choices();
        return box->picked() < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(box->picked())].name
                                                             : QString();
    }
    // Files, two clips and two markers: "@" offers seven rows.
    void fillProject() {
        Project p;
        for (const char* name : {"apple.mov", "Beach.mov", "Plan B.mov"})
            p.assets.push_back(MediaAsset{.path = std::string("/m/") + name, .name = name, .kind = MediaKind::video,
                                          .duration = 12});
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = p.assets[1].id,
                               .start = 0, .duration = 3});
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = p.assets[0].id,
                               .start = 3, .duration = 3});
        p.markers = CowVector<Marker>{};
        p.markers->push_back(Marker{.time = 1, .name = "Plan", .tint = Marker::Tint::blue});
        p.markers->push_back(Marker{.time = 2, .name = "Apple"});
        EditorModelTestAccess::assign(model, std::move(p));
        clock.runDue();
    }
    void shoot(const QString& name) {
        host->adjustSize();
        const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
        QDir().mkpath(dir);
        EXPECT_TRUE(host->grab().save(dir + "/" + name));
    }

    EditorModel& model;
    MagicAgent agent;
    std::unique_ptr<Host> host;
    PromptBox* box = nullptr;
    QStringList lines;
    int submits = 0;
};

TEST_F(PromptBoxTest, WithTheListClosedReturnSubmitsAndShiftReturnBreaksTheLine) {
    open();
    type("make it short");
    EXPECT_EQ(agent.prompt(), "make it short");
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(submits, 0);
    type("and sweet");
    EXPECT_EQ(box->text(), "make it short\nand sweet");
    press(Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(box->text(), "make it short\nand sweet");  // the form empties it, not the box
    press(Qt::Key_Tab);
    EXPECT_EQ(box->text(), "make it short\nand sweet\t");
    // A text set elsewhere (an idea, a submit) shows in the field.
    agent.setPrompt("");
    EXPECT_EQ(box->field()->toPlainText(), "");
    // With the caret at its end, a text put in from outside opens its mention's list.
    agent.setPrompt("move @pl");
    clock.runDue();
    EXPECT_EQ(box->field()->textCursor().position(), 8);
    EXPECT_TRUE(box->listShowing());
    EXPECT_EQ(box->query(), std::optional<QString>("pl"));
}

TEST_F(PromptBoxTest, UpAndDownWalkTheHistoryOnlyFromItsOwnTexts) {
    open();
    press(Qt::Key_Up);  // no history: left to the field
    EXPECT_EQ(box->text(), "");
    for (const char* t : {"oldest", "middle", "newest"}) model.addMagicPrompt(t, EditorModel::AgentTab::local);
    press(Qt::Key_Down);  // forward from an empty box: nothing
    EXPECT_EQ(box->text(), "");
    press(Qt::Key_Up);
    EXPECT_EQ(box->text(), "newest");
    press(Qt::Key_Up);
    EXPECT_EQ(box->text(), "middle");
    press(Qt::Key_Up);
    press(Qt::Key_Up);  // the oldest holds
    EXPECT_EQ(box->text(), "oldest");
    EXPECT_EQ(agent.prompt(), "oldest");
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(box->text(), "newest");
    press(Qt::Key_Down);
    EXPECT_EQ(box->text(), "");
    // A text of its own is the user's: Up moves the caret instead.
    type("two\nlines");
    press(Qt::Key_Up);
    EXPECT_EQ(box->text(), "two\nlines");
    EXPECT_EQ(box->field()->textCursor().blockNumber(), 0);
    // Surrounding spaces do not hide a remembered text.
    box->setText("  middle \n");
    EXPECT_TRUE(box->recall(true));
    EXPECT_EQ(box->text(), "oldest");
}

TEST_F(PromptBoxTest, WithTheListOpenTheKeysSteerItAndNeverSubmit) {
    fillProject();
    open();
    type("@");
    ASSERT_TRUE(box->listShowing());
    EXPECT_EQ(box->choices().size(), 5u);  // selected, playhead, media:, clip:, marker: (no in-out)
    EXPECT_FALSE(box->choices()[0].enabled);
    EXPECT_EQ(picked(), "playhead");  // the first enabled row
    press(Qt::Key_Up);                // wraps past the disabled row to the last
    EXPECT_EQ(picked(), "marker:");
    press(Qt::Key_Down);  // and back over the end, skipping "selected"
    EXPECT_EQ(picked(), "playhead");
    press(Qt::Key_Down);
    EXPECT_EQ(picked(), "media:");
    EXPECT_EQ(box->list()->picked(), box->picked());
    // A category goes on into its own list, which starts at its first row.
    press(Qt::Key_Tab);
    EXPECT_EQ(box->text(), "@media:");
    ASSERT_TRUE(box->listShowing());
    EXPECT_TRUE(box->list()->rowVisible(2));
    EXPECT_EQ(picked(), "apple.mov");
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(box->text(), "@Beach.mov ");
    EXPECT_FALSE(box->listShowing());
    EXPECT_EQ(submits, 0);
    // Typing on after a finished mention opens nothing; a new "@" does.
    type("then @pl");
    EXPECT_EQ(box->choices().size(), 4u);  // playhead, the marker Plan, "Plan B.mov", "apple.mov"
    EXPECT_EQ(picked(), "playhead");
    // Escape closes the list without touching the text and goes no further.
    press(Qt::Key_Escape);
    EXPECT_FALSE(box->listShowing());
    EXPECT_EQ(box->text(), "@Beach.mov then @pl");
    EXPECT_EQ(host->escapes, 0);
    // With the list closed Escape belongs to the views around, and Return submits.
    press(Qt::Key_Escape);
    EXPECT_EQ(host->escapes, 1);
    press(Qt::Key_Return);
    EXPECT_EQ(submits, 1);
}

// A name typed out in full: Return finishes the mention and sends the
// request at once; an unfinished name, or Tab, only takes the suggestion.
TEST_F(PromptBoxTest, ReturnOnANameTypedInFullAlsoSendsTheRequest) {
    struct Case {
        const char* typed;
        Qt::Key key;
        const char* text;  // the request afterwards
        int submits;
    };
    const std::vector<Case> cases = {
        {"zoom in on @playhead", Qt::Key_Return, "zoom in on @playhead ", 1},
        {"start at @PLAYHEAD", Qt::Key_Return, "start at @playhead ", 1},
        {"use @Beach.mov", Qt::Key_Return, "use @Beach.mov ", 1},
        {"zoom in on @playh", Qt::Key_Return, "zoom in on @playhead ", 0},
        {"zoom in on @playhead", Qt::Key_Tab, "zoom in on @playhead ", 0},
        {"look in @media", Qt::Key_Return, "look in @media:", 0},
    };
    fillProject();
    for (const Case& c : cases) {
        open();
        box->setText("");  // each case starts from an empty request
        submits = 0;
        type(c.typed);
        ASSERT_TRUE(box->listShowing()) << c.typed;
        press(c.key);
        EXPECT_EQ(box->text(), c.text) << c.typed;
        EXPECT_EQ(submits, c.submits) << c.typed;
    }
}

TEST_F(PromptBoxTest, AcceptWithOnlyTheDisabledRowClosesTheList) {
    open();
    type("@sel");
    ASSERT_EQ(box->choices().size(), 1u);
    EXPECT_EQ(box->choices()[0].detail, "Select clips first");
    press(Qt::Key_Down);  // no enabled row: consumed, nothing moves
    EXPECT_EQ(box->text(), "@sel");
    press(Qt::Key_Return);
    EXPECT_FALSE(box->listShowing());
    EXPECT_EQ(box->text(), "@sel");
    EXPECT_EQ(submits, 0);
}

TEST_F(PromptBoxTest, ARowClickedInsertsItsMention) {
    fillProject();
    open();
    type("cut at @pl");
    ASSERT_TRUE(box->listShowing());
    ASSERT_EQ(box->list()->options()[1].name, "marker:Plan");
    QTest::mouseClick(box->list()->rows(), Qt::LeftButton, {}, box->list()->rowRect(1).center());
    clock.runDue();
    EXPECT_EQ(box->text(), "cut at @marker:Plan ");
    EXPECT_FALSE(box->listShowing());
    // The chosen mention is bold.
    ASSERT_FALSE(box->field()->boldRanges().empty());
    EXPECT_EQ(box->field()->boldRanges()[0], (TextRange{7, 12}));
}

TEST_F(PromptBoxTest, OpeningWithClipsSelectedStartsWithTheSelection) {
    Project p = test::EditorFixture::projectWithClips(2);
    const Uuid first = p.clips[0].id;
    EditorModelTestAccess::assign(model, std::move(p));
    model.state().setSelection({first});
    agent.setPrompt(" \t");
    open();
    EXPECT_EQ(box->text(), "@selected ");
    host.reset();
    // A leftover lone "@selected" goes once nothing is selected; other text stays.
    model.state().setSelection({});
    agent.setPrompt("@selected");
    open();
    EXPECT_EQ(box->text(), "");
    host.reset();
    agent.setPrompt("@selected and more");
    model.state().setSelection({Uuid::random()});  // no clip of the project
    open();
    EXPECT_EQ(box->text(), "@selected and more");
}

TEST_F(PromptBoxTest, TheBoxGrowsWithItsTextBetweenItsLimitsAndTheListSitsUnderIt) {
    open();
    EXPECT_EQ(box->boxHeight(), 66);
    EXPECT_EQ(PromptBoxGeometry::height(10), 66);
    EXPECT_EQ(PromptBoxGeometry::height(500), 198);
    const double one = PromptBoxGeometry::textHeight("a", "", 352);
    // A final line break counts as a line of its own.
    EXPECT_GT(PromptBoxGeometry::textHeight("a\n", "", 352), one);
    type("1\n2\n3\n4\n");
    const double four = box->boxHeight();
    EXPECT_GT(four, 66);
    type("5\n6\n7\n8\n9\n10\n11\n12\n13\n14");
    EXPECT_EQ(box->boxHeight(), 198);
    box->setText("");
    EXPECT_EQ(box->boxHeight(), 66);
    const int closed = box->sizeHint().height();
    type("@");
    ASSERT_EQ(box->choices().size(), 2u);  // an empty project: selected and playhead
    EXPECT_EQ(box->list()->height(), 56);
    EXPECT_EQ(box->sizeHint().height(), closed + 6 + 56);
}

// Until the box reaches its highest, all of the request shows in it: the box
// is as high as the field lays the text out, bold mentions and long words
// included, and the field has nothing to scroll.
TEST_F(PromptBoxTest, BelowItsHighestTheBoxShowsAllOfTheTextAsTheFieldLaysItOut) {
    fillProject();
    open();
    const auto laidOut = [this] {
        double h = 0;
        QTextDocument* doc = box->field()->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) h += doc->documentLayout()->blockBoundingRect(b).height();
        return h;
    };
    struct Case {
        const char* name;
        QString text;
        bool typed;  // typed key by key, else put in from outside (an idea, a history pick)
    };
    const QString mentions = QString("@Beach.mov and @Plan B.mov then ").repeated(4);
    const QString address = "https://example.com/" + QString("a").repeated(150);
    const std::vector<Case> cases{
        {"mentions, typed", mentions, true},
        {"mentions, put in", mentions, false},
        {"a word longer than a line", address, false},
        {"a word longer than a line, typed", address, true},
        {"plain words", QString("make it short and sweet ").repeated(9), false},
        {"times and mentions", QString("cut from 0:05 to 0:12 on @apple.mov ").repeated(4), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->setText("");
        clock.runDue();
        if (c.typed) {
            QTest::keyClicks(box->field(), c.text);
            press(Qt::Key_Escape);
        } else {
            box->setText(c.text);
        }
        clock.runDue();
        QCoreApplication::processEvents();
        ASSERT_EQ(box->text(), c.text);
        ASSERT_FALSE(box->field()->boldRanges().empty() && c.text.contains('@')) << "the mentions show in bold";
        const double content = laidOut();
        ASSERT_LT(content + 18, PromptBoxGeometry::kMaxHeight) << "the case fits below the highest box";
        ASSERT_GT(content + 18, PromptBoxGeometry::kMinHeight) << "the case needs more than the lowest box";
        // The caret is at the end: had the text not fitted, the field would have scrolled to it.
        EXPECT_EQ(box->field()->verticalScrollBar()->value(), 0) << "nothing of the text is out of sight";
        EXPECT_LE(box->field()->cursorRect().bottom(), box->field()->viewport()->height()) << "the last line shows";
        EXPECT_FALSE(box->field()->verticalScrollBar()->isVisible()) << "no scroll bar narrows the lines";
        EXPECT_NEAR(box->boxHeight(), content + 18, 1.0) << "the box is as high as the text";
    }
}

TEST_F(PromptBoxTest, TheEscapeFlagWritesItsLineAndTheTypeFlagTypes) {
    open({"quillframe", "--magic-esc-test"});
    clock.advance(0.6);
    EXPECT_EQ(box->text(), "@");
    clock.advance(0.9);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], "MENTION ESC open=true closed=true reopened=true");
    EXPECT_EQ(box->text(), "@");
    host.reset();
    agent.setPrompt("");

    open({"quillframe", "--magic-type", "cut @pl"});
    clock.advance(0.5);
    EXPECT_EQ(box->text(), "");
    clock.advance(0.1);
    EXPECT_EQ(box->text(), "cut @pl");
    EXPECT_EQ(box->query(), std::optional<QString>("pl"));
    host.reset();
    agent.setPrompt("");
    // Last on the line, the flag has nothing to type.
    open({"quillframe", "--magic-type"});
    clock.advance(1);
    EXPECT_EQ(box->text(), "");
}

TEST_F(PromptBoxTest, Screenshots) {
    fillProject();
    open();
    shoot("prompt_box_empty.png");
    type("Cut the best moments around @");
    ASSERT_TRUE(box->listShowing());
    shoot("prompt_box_mentions.png");
    type("media:");
    shoot("prompt_box_media.png");
    // Ten files: seven and a half rows show, and the list scrolls.
    model.mutate([](Project& p) {
        for (int i = 1; i <= 7; ++i)
            p.assets.push_back(MediaAsset{.path = "/m/take" + std::to_string(i) + ".mov",
                                          .name = "take" + std::to_string(i) + ".mov", .kind = MediaKind::audio,
                                          .duration = 30.0 * i});
    });
    clock.runDue();
    ASSERT_EQ(box->list()->options().size(), 10u);
    EXPECT_EQ(box->list()->height(), 194);  // 193.5 on whole pixels
    EXPECT_TRUE(box->list()->rowVisible(0));
    EXPECT_FALSE(box->list()->rowVisible(8));
    for (int i = 0; i < 9; ++i) press(Qt::Key_Down);
    // The highlighted last row scrolled into view.
    EXPECT_TRUE(box->list()->rowVisible(9));
    EXPECT_FALSE(box->list()->rowVisible(0));
    shoot("prompt_box_scrolled.png");
    press(Qt::Key_Return);
    type("then @marker:Plan and 0:05");
    shoot("prompt_box_bold.png");
    const AppTheme before = Theme::current();
    Theme::setCurrent(AppTheme::light);
    type(" @");
    shoot("prompt_box_light.png");
    Theme::setCurrent(before);
}

}  // namespace
}  // namespace qf
