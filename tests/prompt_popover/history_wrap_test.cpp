// The history list's arithmetic: wrapping a request to two short lines,
// row and list heights, the scroller rule, the badge and the pill beside it.

#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

#include "prompt/popover/history_menu.h"

namespace qf::test {
namespace {

int graphemeCount(const QString& s) {
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    int n = 0;
    while (f.toNextBoundary() > 0) ++n;
    return n;
}

struct WrapCase {
    const char* what;
    QString text;
    QString expected;
};

TEST(HistoryWrap, WrapsToTwoLinesOfThirtyFourAtMost) {
    const QString fortyWord = QString(40, 'w');
    const QString thirtyFour = QString(34, 'w');
    const std::vector<WrapCase> cases = {
        {"short words that fit stay as they are", "Make it shorter and faster.", "Make it shorter and faster."},
        {"nothing at all", "", ""},
        {"white space of every kind becomes one space", "  Make\tit\n\nshorter  ", "Make it shorter"},
        {"exactly 34 characters fit on one line", "aaaaaaaaaa bbbbbbbbbb cccccccccc d",
         "aaaaaaaaaa bbbbbbbbbb cccccccccc d"},
        {"one more moves the word to the second line", "aaaaaaaaaa bbbbbbbbbb cccccccccc ddd",
         "aaaaaaaaaa bbbbbbbbbb cccccccccc\nddd"},
        {"a single long word is cut without an ellipsis", fortyWord, thirtyFour},
        {"a long first word is cut and the rest follows below", fortyWord + " then more",
         thirtyFour + "\nthen more"},
        {"words left over: the second line is cut to 33 and ends in an ellipsis",
         "Make a new quick cut of the best moments, to the beat, and then add titles and music",
         "Make a new quick cut of the best\nmoments, to the beat, and then ad…"},
        {"a full second line gives up its last character to the ellipsis",
         "aaaa " + thirtyFour + " " + thirtyFour + " more",
         "aaaa\n" + QString(33, 'w') + QChar(0x2026)},
        {"the cut second line loses its trailing space before the ellipsis",
         "aaaa " + QString(32, 'w') + " b c", "aaaa\n" + QString(32, 'w') + QChar(0x2026)},
    };
    for (const auto& c : cases) {
        const QString out = HistoryLook::wrapped(c.text, 34);
        EXPECT_EQ(out, c.expected) << c.what;
        const QStringList lines = out.split('\n');
        EXPECT_LE(lines.size(), 2) << c.what;
        for (const QString& line : lines) EXPECT_LE(graphemeCount(line), 34) << c.what;
    }
}

TEST(HistoryWrap, CountsWhatTheReaderSeesAsOneCharacter) {
    // An "é" written as e and a combining accent, and a flag of two code
    // points: each one character, though two or four UTF-16 units.
    const QString e = QString("e") + QChar(0x0301);
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7");
    const QString thirtyFourAccents = e.repeated(34);
    EXPECT_EQ(HistoryLook::wrapped(thirtyFourAccents, 34), thirtyFourAccents);
    EXPECT_EQ(HistoryLook::wrapped(e.repeated(40), 34), thirtyFourAccents);
    // A cut never splits a character: the flag stays whole or goes whole.
    const QString flags = flag.repeated(36);
    const QString cut = HistoryLook::wrapped(flags, 34);
    EXPECT_EQ(cut, flag.repeated(34));
    // Eleven short words of two characters each count by characters, not units.
    QStringList words;
    for (int i = 0; i < 11; ++i) words << e + e;
    const QString out = HistoryLook::wrapped(words.join(' '), 34);
    EXPECT_EQ(out.split('\n').first(), QStringList(words.mid(0, 11)).join(' '));
}

TEST(HistoryWrap, RowAndListHeights) {
    // One line: the line height rounded up, and 4 above and below.
    EXPECT_EQ(HistoryLook::rowHeight(1, 15.2), 24);
    EXPECT_EQ(HistoryLook::rowHeight(2, 15.2), 39);
    EXPECT_EQ(HistoryLook::lineCount("one line"), 1);
    EXPECT_EQ(HistoryLook::lineCount("first\nsecond"), 2);
    EXPECT_EQ(HistoryLook::lineCount(""), 0);

    std::vector<double> heights;
    for (int i = 0; i < 20; ++i) heights.push_back(i % 2 ? 39 : 24);
    const auto first = [&](std::size_t n) { return std::vector<double>(heights.begin(), heights.begin() + n); };
    // Up to 8 rows: the list is as tall as its rows, and does not scroll.
    for (std::size_t n : {1u, 5u, 8u}) {
        double sum = 0;
        for (double h : first(n)) sum += h;
        EXPECT_EQ(HistoryLook::listHeight(first(n), 8), sum) << n;
        EXPECT_FALSE(HistoryLook::scrolls(n, 8)) << n;
    }
    // From 9 to 20: as tall as the first 8, and it scrolls.
    const double eight = HistoryLook::listHeight(first(8), 8);
    for (std::size_t n : {9u, 14u, 20u}) {
        EXPECT_EQ(HistoryLook::listHeight(first(n), 8), eight) << n;
        EXPECT_TRUE(HistoryLook::scrolls(n, 8)) << n;
    }
    EXPECT_EQ(HistoryLook::listHeight({}, 8), 0);
}

TEST(HistoryWrap, BadgeNamesOnlyTheThreeTabs) {
    EXPECT_EQ(HistoryLook::badge("claude"), "Claude");
    EXPECT_EQ(HistoryLook::badge("chatgpt"), "ChatGPT");
    EXPECT_EQ(HistoryLook::badge("local"), "Local");
    // Raw names match exactly: a display name or anything else is no tab.
    EXPECT_EQ(HistoryLook::badge("Local"), "");
    EXPECT_EQ(HistoryLook::badge("gemini"), "");
    EXPECT_EQ(HistoryLook::badge(""), "");
}

TEST(HistoryWrap, PillSitsAtTheRightAndTheTextStopsShortOfIt) {
    // An empty badge still leaves a 14-point pill, 14 points from the right edge.
    const QRectF empty = HistoryLook::pillRect(330, 24, 0);
    EXPECT_EQ(empty, QRectF(302, 3, 14, 18));
    const QRectF named = HistoryLook::pillRect(330, 39, 40);
    EXPECT_EQ(named, QRectF(262, 10.5, 54, 18));
    EXPECT_EQ(HistoryLook::textRect(39, named), QRectF(14, 4, 240, 31));
}

}  // namespace
}  // namespace qf::test
