// The note's inline Markdown: which runs a text becomes, that block syntax and
// white space stay as written, and which links may open.

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

#include "prompt/popover/note_view.h"

namespace qf::test {
namespace {

using MdRun = InlineMarkdown::Run;

// Checks InlineMarkdown from text to document: parse turns a text into a list of formatted runs,
// opensLink decides which addresses count as links, and fill writes the runs into a QTextDocument.
// The parsing tests compare whole lists of runs with tables, so the splitting and order of the
// runs matter as much as their words. The last test reads the formats back from the finished
// document. Small helpers build the expected runs, and a printer makes a mismatch readable.
MdRun plain(const QString& t) { return MdRun{.text = t}; }
// Sets one flag and leaves the others at their defaults. A run with two formats, such as the "b"
// in "**a *b* c**", is written out in full in the tables.
MdRun em(const QString& t) { return MdRun{.text = t, .emphasis = true}; }
MdRun strong(const QString& t) { return MdRun{.text = t, .strong = true}; }
MdRun code(const QString& t) { return MdRun{.text = t, .code = true}; }
MdRun link(const QString& t, const QString& to) { return MdRun{.text = t, .link = to}; }

// Writes each run as its formats and its quoted text, for failure messages: a run both emphasized
// and strong comes out as [em strong 'both']. An empty list gives an empty string.
std::string show(const std::vector<MdRun>& runs) {
    std::string out;
    for (const auto& r : runs) {
        out += "[";
        if (r.emphasis) out += "em ";
        if (r.strong) out += "strong ";
        if (r.code) out += "code ";
        // An empty address is how a run says that it is no link.
        if (!r.link.isEmpty()) out += "link(" + r.link.toStdString() + ") ";
        out += "'" + r.text.toStdString() + "']";
    }
    return out;
}

// One row of the table: the description is printed when the row fails, and the runs are listed in
// the order of the text.
struct Case {
    const char* what;
    QString text;
    std::vector<MdRun> runs;
};

TEST(NoteMarkdown, InlineRuns) {
    const std::vector<Case> cases = {
        {"plain text", "Made a 30 second cut.", {plain("Made a 30 second cut.")}},
        {"emphasis with stars and underscores", "a *b* _c_ d", {plain("a "), em("b"), plain(" "), em("c"), plain(" d")}},
        {"strong", "Put **three** clips __in__.",
         {plain("Put "), strong("three"), plain(" clips "), strong("in"), plain(".")}},
        {"strong and emphasis together", "***both***", {MdRun{.text = "both", .emphasis = true, .strong = true}}},
        {"emphasis inside strong", "**a *b* c**",
         {strong("a "), MdRun{.text = "b", .emphasis = true, .strong = true}, strong(" c")}},
        {"a code span keeps stars and brackets", "Run `a*b [c](d)` now",
         {plain("Run "), code("a*b [c](d)"), plain(" now")}},
        {"double backticks hold a single one", "``a ` b``", {code("a ` b")}},
        {"a star in a code span does not close emphasis", "*a `*` b*", {em("a "), MdRun{.text = "*", .emphasis = true, .code = true}, em(" b")}},
        {"a web link", "See [the guide](https://example.com/a_(b)) here.",
         {plain("See "), link("the guide", "https://example.com/a_(b)"), plain(" here.")}},
        {"a link with a title", "[x](http://a.b \"Title\")", {link("x", "http://a.b")}},
        {"formatting inside a link", "[**big** news](https://a.b)",
         {MdRun{.text = "big", .strong = true, .link = "https://a.b"}, link(" news", "https://a.b")}},
        {"an automatic link", "Write to <mailto:me@example.com>.",
         {plain("Write to "), link("mailto:me@example.com", "mailto:me@example.com"), plain(".")}},
        {"escaped delimiters are plain", "\\*not\\* \\[x\\]", {plain("*not* [x]")}},
        {"underscores inside words are plain", "snake_case_name and 2 * 3 * 4", {plain("snake_case_name and 2 * 3 * 4")}},
        {"a lone delimiter is plain", "** a * b _ c", {plain("** a * b _ c")}},
        {"an unclosed link is plain", "[text](https://a.b", {plain("[text](https://a.b")}},
        {"block syntax stays as written", "# Title\n- one\n> quote\n1. two",
         {plain("# Title\n- one\n> quote\n1. two")}},
        {"line breaks and runs of spaces stay", "one\ntwo   three\n\nfour", {plain("one\ntwo   three\n\nfour")}},
        {"an unclosed code span is plain", "a `b c", {plain("a `b c")}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        const auto runs = InlineMarkdown::parse(c.text);
        // A missing result means the text couldn't be read, which differs from the empty list that
        // an empty text gives. Stopping here also keeps the next line from reading a result that
        // isn't there.
        ASSERT_TRUE(runs.has_value()) << c.what;
        EXPECT_EQ(*runs, c.runs) << c.what << "\n got: " << show(*runs) << "\nwant: " << show(c.runs);
    }
}

TEST(NoteMarkdown, OnlyWebAndMailLinksOpen) {
    // The scheme is matched without regard to case, as the address in capitals shows, and an
    // address with a path and a query opens too.
    for (const char* yes : {"https://example.com", "http://example.com/path?q=1", "HTTPS://EXAMPLE.COM",
                            "mailto:someone@example.com"})
        EXPECT_TRUE(InlineMarkdown::opensLink(yes)) << yes;
    for (const char* no : {"file:///etc/passwd", "javascript:alert(1)", "quillframe://open", "ftp://example.com",
                           "/home/user/clip.mov", "data:text/html,hi", "https://", "mailto:", "", "example.com"})
        EXPECT_FALSE(InlineMarkdown::opensLink(no)) << no;

    // A link that may not open keeps its words, as plain text.
    const struct {
        const char* text;
        // Dropping a link drops only the address. "[*click*](...)" keeps its emphasis, and words
        // left plain join the plain text around them, so "Open ", "the file" and " now" become one
        // run.
        std::vector<MdRun> runs;
    } cases[] = {
        {"Open [the file](file:///etc/passwd) now", {plain("Open the file now")}},
        {"[*click*](javascript:alert(1))", {em("click")}},
        {"<file:///tmp/x>", {plain("file:///tmp/x")}},
        {"[site](https://a.b) and [app](quillframe://x)",
         {link("site", "https://a.b"), plain(" and app")}},
    };
    for (const auto& c : cases) {
        const auto runs = InlineMarkdown::parse(c.text);
        // A link that may not open doesn't make the text unreadable; parse still has to return
        // runs for it.
        ASSERT_TRUE(runs.has_value()) << c.text;
        EXPECT_EQ(*runs, c.runs) << c.text << "\n got: " << show(*runs);
    }
}

TEST(NoteMarkdown, RunsBecomeCharacterFormats) {
    QTextDocument doc;
    // Each format appears once with its own word, so every run that is checked can be found by its
    // text afterwards.
    InlineMarkdown::fill(doc, *InlineMarkdown::parse("Plain *em* **strong** `code` [link](https://a.b)\nnext"));
    EXPECT_EQ(doc.toPlainText(), "Plain em strong code link\nnext");
    // A line break in the text is a line break in the note.
    EXPECT_EQ(doc.blockCount(), 2);
    // Keyed by the fragment's text. The single spaces between the words share one key and
    // overwrite each other, which does no harm because they are never looked up.
    std::map<QString, QTextCharFormat> formats;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Checked for every block, so the paragraph that the line break starts must get the same
        // extra 2 between lines as the first one.
        EXPECT_EQ(b.blockFormat().lineHeightType(), QTextBlockFormat::LineDistanceHeight);
        EXPECT_EQ(b.blockFormat().lineHeight(), 2);
        // A fragment is a stretch of text with a single character format, so differently formatted
        // runs arrive here separately.
        for (auto it = b.begin(); !it.atEnd(); ++it) formats[it.fragment().text()] = it.fragment().charFormat();
    }
    EXPECT_TRUE(formats.at("em").fontItalic());
    // Emphasis must be italic without gaining weight; anything from DemiBold up would look like
    // strong.
    EXPECT_FALSE(formats.at("em").fontWeight() >= QFont::DemiBold);
    EXPECT_GE(formats.at("strong").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formats.at("code").fontFixedPitch());
    EXPECT_TRUE(formats.at("link").isAnchor());
    EXPECT_EQ(formats.at("link").anchorHref(), "https://a.b");
    EXPECT_EQ(formats.at("link").foreground().color(), QColor(138, 180, 255));
    // The key ends in a space because the plain run reaches up to the first star. It must carry
    // nothing over from the formatted runs that follow.
    EXPECT_FALSE(formats.at("Plain ").isAnchor());
    EXPECT_FALSE(formats.at("Plain ").fontItalic());
}

}  // namespace
}  // namespace qf::test
