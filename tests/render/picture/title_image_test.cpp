#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include "golden.h"
#include "render/caption_image.h"
#include "render/text_drawing.h"
#include "render/title_image.h"

using namespace qf;

namespace {

struct Titles : ::testing::Test {
    RenderContext context;  // fresh caches for every test
};

}  // namespace

TEST_F(Titles, EmptyTextGivesNothing) {
    TextStyle s;
    s.string = "";
    EXPECT_FALSE(TextRenderer::image(context, s, {1920, 1080}));
}

TEST_F(Titles, CentredAtItsPositionFromTheTop) {
    TextStyle s;
    s.string = "Opening night";
    s.x = 0.5, s.y = 0.1;
    auto p = TextRenderer::image(context, s, {1920, 1080});
    ASSERT_TRUE(p);
    const double cx = p->x + p->frame.width() / 2.0;
    const double cyFromTop = 1080 - (p->y + p->frame.height() / 2.0);
    EXPECT_NEAR(cx, 960, 1);
    EXPECT_NEAR(cyFromTop, 108, 1);
}

TEST_F(Titles, CachedPerCanvasAndScaledByHeight) {
    TextStyle s;
    s.string = "Scale";
    s.size = 72;
    auto big = TextRenderer::image(context, s, {1920, 1080});
    auto small = TextRenderer::image(context, s, {1280, 720});
    auto again = TextRenderer::image(context, s, {1920, 1080});
    ASSERT_TRUE(big && small && again);
    EXPECT_EQ(TextRenderer::cachedCount(context), 2u);
    EXPECT_EQ(again->frame.row(0), big->frame.row(0));
    // 72 px against 48 px text (the margin is a quarter of the size too).
    EXPECT_NEAR(double(big->frame.height()) / small->frame.height(), 1.5, 0.05);
}

// A cut with hundreds of different titles: a second build finds every one
// drawn (the same pixels), where a cache of a few dozen would redraw them all.
TEST_F(Titles, ManyDifferentTitlesStayDrawn) {
    constexpr int kTitles = 300;
    std::vector<image::Picture> first;
    for (int i = 0; i < kTitles; ++i) {
        TextStyle s;
        s.string = "Title " + std::to_string(i);
        s.size = 40;
        auto p = TextRenderer::image(context, s, {640, 360});
        ASSERT_TRUE(p);
        first.push_back(*p);
    }
    EXPECT_EQ(TextRenderer::cachedCount(context), static_cast<std::size_t>(kTitles));
    EXPECT_GT(TextRenderer::cachedBytes(context), 0u);
    EXPECT_LE(TextRenderer::cachedBytes(context), TextRenderer::kCacheBytes);
    for (int i = 0; i < kTitles; ++i) {
        TextStyle s;
        s.string = "Title " + std::to_string(i);
        s.size = 40;
        auto again = TextRenderer::image(context, s, {640, 360});
        ASSERT_TRUE(again);
        EXPECT_EQ(again->frame.row(0), first[static_cast<std::size_t>(i)].frame.row(0)) << i;
    }
}

// Titles drawn ahead side by side on the worker pool are the pictures drawn
// one by one: every look once, at the same place, with the same pixels.
TEST_F(Titles, DrawnAheadSideBySideAsOneByOne) {
    std::vector<TextStyle> looks;
    for (int i = 0; i < 60; ++i) {
        TextStyle s;
        s.string = i % 15 == 0 ? "" : "Scene " + std::to_string(i % 40);  // repeats and empties
        s.size = 30 + i % 3 * 10;
        s.y = 0.2 + 0.01 * (i % 5);
        if (i % 4 == 1) s.outline = TextOutline{.on = true, .width = 3};
        if (i % 6 == 2) s.shadow = TextShadow{.on = true, .opacity = 0.8, .blur = 6, .distance = 4};
        looks.push_back(s);
    }
    std::vector<const TextStyle*> styles;
    for (const TextStyle& s : looks) styles.push_back(&s);
    TextRenderer::drawAhead(context, styles, {640, 360});
    const std::size_t drawnAhead = TextRenderer::cachedCount(context);

    RenderContext alone;
    for (const TextStyle& s : looks) {
        const auto ahead = TextRenderer::image(context, s, {640, 360});
        const auto one = TextRenderer::image(alone, s, {640, 360});
        ASSERT_EQ(bool(ahead), bool(one)) << s.string;
        if (!one) continue;
        ASSERT_EQ(ahead->x, one->x);
        ASSERT_EQ(ahead->y, one->y);
        ASSERT_EQ(ahead->frame.width(), one->frame.width());
        ASSERT_EQ(ahead->frame.height(), one->frame.height());
        for (int y = 0; y < one->frame.height(); ++y)
            ASSERT_EQ(std::memcmp(ahead->frame.row(y), one->frame.row(y), std::size_t(one->frame.width()) * 4), 0)
                << s.string << " row " << y;
    }
    // Nothing was left for the pass after it to draw.
    EXPECT_EQ(TextRenderer::cachedCount(context), drawnAhead);
    EXPECT_EQ(TextRenderer::cachedCount(alone), drawnAhead);
}

TEST_F(Titles, OutlineWidensEachMargin) {
    TextStyle s;
    s.string = "Edge";
    auto plain = TextRenderer::image(context, s, {1920, 1080});
    s.outline = TextOutline{true, {0, 0, 0, 1}, 4};
    auto outlined = TextRenderer::image(context, s, {1920, 1080});
    ASSERT_TRUE(plain && outlined);
    EXPECT_EQ(outlined->frame.width() - plain->frame.width(), 8);
    EXPECT_EQ(outlined->frame.height() - plain->frame.height(), 8);
}

TEST_F(Titles, UnknownFontFallsBackAndHugeBitmapsAreRefused) {
    TextStyle s;
    s.string = "Fallback";
    s.fontName = "No Such Family 1234";
    EXPECT_TRUE(TextRenderer::image(context, s, {1920, 1080}));
    EXPECT_EQ(text::installedFamily("Helvetica"), "Liberation Sans");
    EXPECT_EQ(text::installedFamily(""), text::systemFamily());
    s.fontName = "Helvetica";
    // A size out of range draws as the largest size; a bitmap still too
    // large for it is refused.
    s.size = 20000;
    const auto huge = TextRenderer::image(context, s, {1920, 1080});
    s.size = 1000;
    const auto largest = TextRenderer::image(context, s, {1920, 1080});
    ASSERT_TRUE(huge && largest);
    EXPECT_EQ(huge->extent(), largest->extent());
    for (int i = 0; i < 6; ++i) s.string += s.string;
    EXPECT_FALSE(TextRenderer::image(context, s, {1920, 1080}));
}

TEST_F(Titles, TextTooLargeForAnyPictureIsMeasuredWithoutItsOutlines) {
    const QFont font = text::fontFor("", false, 40);
    const QColor white(Qt::white);
    // Wrapped lines stop one line past the bound instead of running to the
    // end of the text, and no outlines are made for a block never drawn.
    const text::Laid tall = text::layOut({{QString("long words ").repeated(20000), white, 0}}, font, 300, 2000);
    EXPECT_TRUE(tall.runs.empty());
    EXPECT_GT(tall.height, 2000);
    EXPECT_LT(tall.height, 2200);
    // One unbroken word wider than the bound.
    const text::Laid wide = text::layOut({{QString(50000, QLatin1Char('w')), white, 0}}, font, 300, 2000);
    EXPECT_TRUE(wide.runs.empty());
    EXPECT_GT(wide.width, 2000);
    // Within the bound the outlines are all there.
    const text::Laid fits = text::layOut({{"Fits", white, 0}}, font, 300, 2000);
    EXPECT_EQ(fits.runs.size(), 1u);
    EXPECT_LE(fits.width, 300);
    // A title of such text draws nothing, like any title too large for a bitmap.
    TextStyle s;
    s.string = std::string(50000, 'w');
    EXPECT_FALSE(TextRenderer::image(context, s, {320, 180}));
}

TEST_F(Titles, FullFaceNamesServeAsFonts) {
    struct Case {
        const char* name;
        bool bold;
        const char* family;
        int weight;
    };
    const Case cases[] = {
        {"DejaVu Sans", true, "DejaVu Sans", QFont::Bold},
        {"DejaVu Sans Bold", false, "DejaVu Sans", QFont::Bold},
        {"Helvetica-Bold", false, "Liberation Sans", QFont::Bold},
        {"Helvetica Regular", true, "Liberation Sans", QFont::Normal},
        {"liberation serif", false, "Liberation Serif", QFont::Normal},
        {"DEJAVU SANS MONO", true, "DejaVu Sans Mono", QFont::Bold},
        {"No Such Face Bold", false, "DejaVu Sans", QFont::Normal},
        {"No Such Face Bold", true, "DejaVu Sans", QFont::Bold},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QFontInfo info(text::fontFor(c.name, c.bold, 40));
        EXPECT_EQ(info.family(), c.family);
        EXPECT_EQ(info.weight(), c.weight);
    }
}

TEST_F(Titles, MatchesTheReferencePicture) {
    TextStyle s;
    s.string = "Quillframe\nTitles";
    s.size = 120;
    s.color = {1, 0.85, 0.3, 1};
    s.outline = TextOutline{true, {0.1, 0.1, 0.4, 1}, 6};
    s.shadow = TextShadow{true, {0, 0, 0, 1}, 0.7, 10, 8};
    auto p = TextRenderer::image(context, s, {640, 360});
    ASSERT_TRUE(p);
    qf::test::expectMatchesGolden(*p, "title.png");
}

namespace {

// The columns of a picture that hold ink (alpha above a quarter): first and last, or none.
std::optional<std::pair<int, int>> inkColumns(const image::Picture& p) {
    const QImage img = qf::test::toImage(p);
    int first = img.width(), last = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(row[x]) > 64) first = std::min(first, x), last = std::max(last, x);
    }
    if (last < 0) return std::nullopt;
    return std::pair{first, last};
}

}  // namespace

// A Hebrew or Arabic line reads from the right: the Latin words and numbers
// inside it sit where its reading order puts them, and each line between line
// feeds takes its direction from its own first strong letter.
TEST(TextLayout, EachParagraphReadsInTheDirectionOfItsFirstStrongLetter) {
    const QFont font = text::fontFor("", false, 40);
    struct Case {
        const char* what;
        QString lead;    // drawn before, in its own colour
        QString first;   // the pair whose places are compared
        QString second;
        bool secondOnTheLeft;
    };
    const Case cases[] = {
        {"Hebrew ending in Latin", "", "שלום עולם 123", " with Latin", true},
        {"Arabic ending in Latin", "", "مرحبا بالعالم 2024", " and more", true},
        {"Latin ending in Hebrew", "", "Episode 3: ", "שלום עולם", false},
        {"Latin ending in Arabic", "", "Chapter ", "مرحبا", false},
        {"a Latin line, then a Hebrew one", "Credits\n", "שלום עולם", " with Latin", true},
        {"a Hebrew line, then a Latin one", "שלום\n", "Credits ", "עולם", false},
        {"after a Windows line end", "Credits\r\n", "שלום עולם", " with Latin", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const text::Laid laid =
            text::layOut({{c.lead, Qt::white, 0}, {c.first, Qt::red, 0}, {c.second, Qt::green, 0}}, font, 2000);
        QRectF first, second;
        for (const auto& [path, colour] : laid.runs) {
            if (colour == QColor(Qt::red)) first = path.boundingRect();
            if (colour == QColor(Qt::green)) second = path.boundingRect();
        }
        ASSERT_FALSE(first.isEmpty() || second.isEmpty());
        if (c.secondOnTheLeft)
            EXPECT_LE(second.right(), first.left() + 1);
        else
            EXPECT_GE(second.left() + 1, first.right());
        // Both lines of the block are centred on it, whatever their direction.
        EXPECT_GE(std::min(first.left(), second.left()), -1);
        EXPECT_LE(std::max(first.right(), second.right()), laid.width + 1);
    }
    // A title of such lines is drawn whole and centred in its picture.
    RenderContext context;
    for (const char* words : {"שלום עולם 123 with Latin", "مرحبا بالعالم\nCredits", "Credits\nשלום עולם 123"}) {
        SCOPED_TRACE(words);
        TextStyle s;
        s.string = words;
        const auto p = TextRenderer::image(context, s, {1920, 1080});
        ASSERT_TRUE(p);
        const auto ink = inkColumns(*p);
        ASSERT_TRUE(ink);
        const int left = ink->first, right = p->frame.width() - 1 - ink->second;
        EXPECT_GT(std::min(left, right), 0);
        EXPECT_NEAR(left, right, 0.05 * 110);
    }
}

// A word wider than the frame on its own (a German compound, a web address)
// breaks between its letters onto further lines instead of running off both
// edges of the picture.
TEST_F(Titles, WordsWiderThanTheFrameBreakInsideIt) {
    struct Case {
        const char* what;
        const char* words;
        QSizeF canvas;
        double size;
    };
    const Case cases[] = {
        {"compound", "Donaudampfschifffahrtsgesellschaftskapitänswitwe", {1920, 1080}, 110},
        {"compound after a short word", "Die Rindfleischetikettierungsüberwachungsaufgabenübertragungsgesetze", {1920, 1080}, 130},
        {"web address on a small frame", "https://example.com/a/very/long/path/to/somewhere", {640, 360}, 110},
        {"Cyrillic on a portrait frame", "Достопримечательности", {1080, 1920}, 110},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextStyle s;
        s.string = c.words;
        s.size = c.size;
        const auto p = TextRenderer::image(context, s, c.canvas);
        ASSERT_TRUE(p);
        EXPECT_GE(p->x, 0);
        EXPECT_LE(p->x + p->frame.width(), c.canvas.width());
        const auto ink = inkColumns(*p);
        ASSERT_TRUE(ink);
        // More than one line: the word went on, it was not dropped.
        EXPECT_GT(p->frame.height(), 2 * c.canvas.height() * c.size / 1080);
    }
}

// Chinese, Japanese and Korean titles are drawn in a font that has those
// scripts: two different characters give two different pictures, where a
// missing glyph would draw the same empty box for both.
TEST_F(Titles, ChineseJapaneseAndKoreanAreDrawnInTheirOwnLetters) {
    const std::pair<const char*, const char*> pairs[] = {{"\u4F60", "\u597D"}, {"\u3053", "\u3093"}, {"\uC548", "\uB155"}};
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(a);
        auto drawn = [&](const char* letter) {
            TextStyle s;
            s.string = letter;
            s.size = 90;
            const auto p = TextRenderer::image(context, s, {1920, 1080});
            EXPECT_TRUE(p);
            return p ? qf::test::toImage(*p).convertToFormat(QImage::Format_ARGB32) : QImage();
        };
        const QImage first = drawn(a), second = drawn(b);
        ASSERT_FALSE(first.isNull());
        EXPECT_NE(first, second) << "install-deps puts fonts-wqy-microhei here";
    }
}

// Emoji come from a colour font whose glyphs are pictures, not outlines: a
// title or caption with them shows them in colour beside the words (a party
// popper, a family joined by zero-width joiners, a flag) instead of leaving
// gaps; and drawing a title first does not spoil them for the next one.
TEST_F(Titles, EmojiOfAColourFontAreDrawnInColour) {
    ASSERT_TRUE(QFontDatabase::families().contains("Noto Color Emoji")) << "install-deps puts fonts-noto-color-emoji here";
    // Opaque pixels of the picture that are not the words' white: the emoji's.
    auto emojiPixels = [](const image::Picture& p) {
        const QImage img = qf::test::toImage(p).convertToFormat(QImage::Format_ARGB32);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                if (qAlpha(c) > 200 && std::min({qRed(c), qGreen(c), qBlue(c)}) < 160) ++n;
            }
        return n;
    };
    const char* emoji[] = {"\U0001F389", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F1E9\U0001F1EA"};
    for (int round = 0; round < 2; ++round) {
        for (const char* e : emoji) {
            SCOPED_TRACE(e);
            TextStyle s;
            s.string = std::string("Party ") + e + " tonight";
            s.size = 90 + round;  // a new picture each round
            const auto p = TextRenderer::image(context, s, {1920, 1080});
            ASSERT_TRUE(p);
            EXPECT_GT(emojiPixels(*p), 400);
            const auto c = CaptionRenderer::image(context, {"Party", e, "tonight"}, std::nullopt,
                                                  CaptionStyle{.size = 64.0 + round, .outline = false}, {1920, 1080});
            ASSERT_TRUE(c);
            EXPECT_GT(emojiPixels(*c), 200);
        }
    }
}
