// The library's reckoning without a display: the search's phrase and word
// rules, the panel's lists and display order, geometry, drag texts, cell
// texts, menus, the header, and the titles library's arithmetic.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QThread>
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "ui/library/folder_reveal.h"
#include "ui/library/library_logic.h"
#include "ui/library/library_symbols.h"

namespace qf::test {
namespace {

using namespace qf::library;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Makes a transcript with evenly spaced words: each lasts 0.3 s and starts 0.4 s after the one
// before, so the third runs from 0.8 to 1.1. Runs of spaces give no empty words, and punctuation
// stays attached to its word.
Transcript spoken(const std::string& text) {
    Transcript t;
    double at = 0;
    for (const QString& w : QString::fromStdString(text).split(u' ', Qt::SkipEmptyParts)) {
        t.words.push_back({at, at + 0.3, w.toStdString()});
        at += 0.4;
    }
    t.language = "en-US";
    return t;
}

// Every keyword gets the same numbers, so what a search finds depends on the words alone.
SceneTags tagged(std::initializer_list<const char*> names) {
    SceneTags s;
    for (const char* n : names) s.tags.push_back({n, 0.9, {1.0}});
    return s;
}

// Without a path the item lies under /loose/, outside the media folders the tests set up, and so
// counts as belonging to no folder.
MediaAsset named(const std::string& name, const std::string& path = {}) {
    MediaAsset a;
    a.name = name;
    a.path = path.empty() ? "/loose/" + name : path;
    a.duration = 4;
    return a;
}

// A library whose items have keywords and transcripts of their own.
struct Library {
    std::vector<MediaAsset> assets;
    // Keywords and transcripts are kept by item id; an item without an entry has none, which is
    // different from having an empty one.
    std::map<Uuid, SceneTags> tags;
    std::map<Uuid, Transcript> transcripts;

    // The reference points into the vector, and the next add() may move the items and leave it
    // dangling. Callers that need the item later take a copy.
    const MediaAsset& add(const std::string& name, std::optional<SceneTags> t = std::nullopt,
                          std::optional<std::string> said = std::nullopt) {
        assets.push_back(named(name));
        if (t) tags[assets.back().id] = *t;
        if (said) transcripts[assets.back().id] = spoken(*said);
        return assets.back();
    }
    // The two lookups hold a pointer to this library, so it has to stay alive and in place for as
    // long as the sources are used.
    SearchSources sources() const {
        return {[this](const MediaAsset& a) -> std::optional<SceneTags> {
                    auto it = tags.find(a.id);
                    return it == tags.end() ? std::nullopt : std::optional(it->second);
                },
                [this](const MediaAsset& a) -> std::optional<Transcript> {
                    auto it = transcripts.find(a.id);
                    return it == transcripts.end() ? std::nullopt : std::optional(it->second);
                }};
    }
    // Names come back in the order shown() gives, so the expected lists check the order of the
    // results as well as which items match.
    std::vector<std::string> find(const QString& search) const {
        std::vector<std::string> out;
        for (const auto& a : shown(assets, search, sources())) out.push_back(a.name);
        return out;
    }
};

TEST(LibrarySearch, PhrasesAndRemainingTextFollowTheQuotationRules) {
    // Taking out a phrase leaves the spaces on both sides, hence the two in "dog  park"; only the
    // ends are trimmed, a no-break space included. A phrase without its closing mark runs to the
    // end of the text, and one that is blank or empty is dropped.
    const struct {
        const char* search;
        std::vector<QString> phrases;
        const char* remaining;
    } cases[] = {
        {"beach sunset", {}, "beach sunset"},
        {"dog \u201Cgood boy\u201D park", {"good boy"}, "dog  park"},
        {"\u201Cthank yo", {"thank yo"}, ""},
        {"\u201Cone\u201D \u201Ctwo\u201D", {"one", "two"}, ""},
        {"\u201C \u201D", {}, ""},
        {"\"", {}, ""},
        {"\u201D", {}, ""},
        // A right curly quote opens a phrase as well as a left one does.
        {"cat \u201Dmeow", {"meow"}, "cat"},
        {"\"straight\" words", {"straight"}, "words"},
        {" \t beach\u00A0", {}, "beach"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(phrases(q(c.search)), c.phrases) << c.search;
        EXPECT_EQ(remainingText(q(c.search)), q(c.remaining)) << c.search;
    }
    // Words are lower-cased and split at runs of spaces, with the quoted part left out, so the
    // double space left by the phrase gives no empty word.
    EXPECT_EQ(searchWords(q("Dog \u201Cgood boy\u201D  Park")), (std::vector<QString>{"dog", "park"}));
    EXPECT_FALSE(isSearching(q(" \t ")));
    // A lone quotation mark counts as searching although it yields neither a phrase nor a word;
    // the next test shows that it then filters nothing out.
    EXPECT_TRUE(isSearching(q("\"")));
    EXPECT_EQ(trimmed(q("\nx\n")), q("\nx\n")) << "line breaks stay";
    // The opening mark is enough, closed or not, so a search turns into one for speech while the
    // phrase is still being typed.
    EXPECT_TRUE(asksForSpeech(q("say \"hi")));
    EXPECT_TRUE(asksForSpeech(q("\u201Chi")));
    EXPECT_FALSE(asksForSpeech(q("hi\u201D"))) << "a closing curly quote alone is no spoken-words search";
}

// One library serves all the searches below. The expected lists follow the order of these add()
// calls, so a new item may have to be put into several of them.
TEST(LibrarySearch, WordsMatchNamesAndSceneKeywords) {
    Library lib;
    lib.add("Summer Holiday.mov");
    lib.add("holiday-summer.mov");
    lib.add("Café.mov");
    lib.add("road.mov", tagged({"car"}));
    lib.add("cars on film.mov");
    lib.add("window.mov", tagged({"glass"}));
    lib.add("pets.mov", tagged({"puppy"}));
    lib.add("banana.mov");
    lib.add("museum.mov", tagged({"portal"}));

    // Words are matched one by one, in either order, and a hyphen parts words as a space does.
    EXPECT_EQ(lib.find("summer holiday"), (std::vector<std::string>{"Summer Holiday.mov", "holiday-summer.mov"}));
    EXPECT_TRUE(lib.find("cafe").empty()) << "accents count";
    EXPECT_EQ(lib.find(q("CAFÉ")), (std::vector<std::string>{"Café.mov"}));
    EXPECT_EQ(lib.find("cars"), (std::vector<std::string>{"road.mov", "cars on film.mov"}))
        << "the name, or else keywords for car; library order";
    EXPECT_EQ(lib.find("glass"), (std::vector<std::string>{"window.mov"})) << "glass keeps its final s";
    // Names match inside a word as well, as in road and banana. The keywords glass and portal
    // contain an a too, yet window.mov and museum.mov are not found.
    EXPECT_EQ(lib.find("a"), (std::vector<std::string>{"Summer Holiday.mov", "holiday-summer.mov", "Café.mov",
                                                       "road.mov", "cars on film.mov", "banana.mov"}))
        << "a one-letter word matches names only";
    EXPECT_EQ(lib.find("pup"), (std::vector<std::string>{"pets.mov"})) << "the last word is matched as a beginning";
    // Here pup is no longer the last word, so it would have to be a complete keyword, and puppy is
    // not enough.
    EXPECT_TRUE(lib.find("pup pets").empty()) << "an earlier word is matched whole";
    EXPECT_EQ(lib.find("pup pup"), (std::vector<std::string>{"pets.mov"})) << "a repeat of the last word counts as typing";
    EXPECT_EQ(lib.find("door"), (std::vector<std::string>{"museum.mov"})) << "aliases of a keyword";
    EXPECT_EQ(lib.find("   ").size(), lib.assets.size()) << "spaces only are no search";
    EXPECT_EQ(lib.find("\"").size(), lib.assets.size()) << "a lone quotation mark gives no phrase";
}

TEST(LibrarySearch, NamesWithAccentsAsLettersOfTheirOwnMatchAsTyped) {
    // A name as macOS, many zip files and rsync from a Mac spell it: an
    // accent after its letter rather than one accented letter.
    Library lib;
    lib.add("Fe\u0302te a\u0300 Zu\u0308rich.mov");
    lib.add("Cafe\u0301 de\u0301cor.mov");
    lib.add("Café.mov");
    lib.add("Ha\u0308user im Schnee.mov");
    // The expected names keep their decomposed spelling: comparing regardless of form must not
    // rewrite the names the library hands back.
    const std::string fete = "Fe\u0302te a\u0300 Zu\u0308rich.mov", decor = "Cafe\u0301 de\u0301cor.mov";
    struct Case {
        const char* typed;
        std::vector<std::string> found;
    } cases[] = {
        {"zürich", {fete}},
        {"FÊTE À ZÜRICH", {fete}},
        {"zürich fête", {fete}},
        {"café", {decor, "Café.mov"}},
        {"décor café", {decor}},
        {"häuser schnee", {"Ha\u0308user im Schnee.mov"}},
        {"cafe", {}},
        {"zurich", {}},
        {"decor", {}},
    };
    // Both forms of each search must find the same items. The last three cases find nothing, so
    // accents are told apart from bare letters and not simply stripped to make the forms agree.
    for (const Case& c : cases) {
        EXPECT_EQ(lib.find(q(c.typed)), c.found) << c.typed;
        // Typed in decomposed form too (some input methods send that).
        EXPECT_EQ(lib.find(q(c.typed).normalized(QString::NormalizationForm_D)), c.found) << c.typed << ", decomposed";
    }
}

TEST(LibrarySearch, PhrasesMustBeSaidAndTheFirstGivesTheLine) {
    Library lib;
    // Kept as a copy because further items are added before it is used, which could invalidate the
    // returned reference.
    const MediaAsset dog = lib.add("dog walk.mov", std::nullopt, "what a good boy you are");
    lib.add("dog park.mov", std::nullopt, "good dogs play here");
    lib.add("park.mov", tagged({"dog"}), "such a good boyish grin");
    lib.add("silent dog.mov");
    const MediaAsset thanks = lib.add(
        "speech.mov", std::nullopt, "well first of all I want to say thank you, everyone, for coming out tonight");

    // In park.mov "dog" is a keyword, not part of the name, and "good boy" is met by "good
    // boyish". dog park.mov has "good dogs", which does not fit, and silent dog.mov has no
    // transcript.
    EXPECT_EQ(lib.find(q("dog \u201Cgood boy\u201D")), (std::vector<std::string>{"dog walk.mov", "park.mov"}))
        << "name or keyword, and good followed by a word beginning with boy";
    EXPECT_EQ(lib.find(q("\u201Cthank yo")), (std::vector<std::string>{"speech.mov"}));
    EXPECT_EQ(lib.find(q("\"good\" \"grin\"")), (std::vector<std::string>{"park.mov"})) << "both must be said";
    EXPECT_TRUE(lib.find(q("\u201Cgood boy\u201D silent")).empty()) << "no transcript, no phrase hit";
    EXPECT_TRUE(lib.find(q("\u201C!!\u201D")).empty()) << "no letters: never said";

    // The match is widened to whole words as spoken, so "thank yo" gives "thank you," with its
    // comma. Around it three words are kept before and four after, with an ellipsis on each side
    // where more was said.
    const auto line = snippet(thanks, q("\u201Cthank yo"), lib.sources());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->before, "\u2026want to say");
    EXPECT_EQ(line->match, "thank you,");
    EXPECT_EQ(line->after, "everyone, for coming out\u2026");
    // The phrase is at the very start of the transcript, so there is nothing before it and no
    // ellipsis either.
    const auto first = snippet(dog, q("\u201Cwhat\u201D \u201Cyou are\u201D"), lib.sources());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->match, "what") << "the first phrase alone";
    EXPECT_EQ(first->before, "");
    EXPECT_FALSE(snippet(dog, q("dog"), lib.sources())) << "no phrase, no line";
}

TEST(LibraryPanel, DisplayOrderFoldersThenItemsThenFilesBeingReceived) {
    TempDir temp;
    // Shoots is made on disk and Gone is not, which is what later makes Gone a missing folder.
    QDir().mkpath(temp.file("Shoots/Day 1"));
    Project p;
    p.folders = CowVector<MediaFolder>{MediaFolder{.path = temp.str("Shoots")},
                                       MediaFolder{.path = temp.str("Gone")}};
    const MediaAsset inDay = named("cliff.mov", temp.str("Shoots/Day 1/cliff.mov"));
    const MediaAsset inShoots = named("beach.mov", temp.str("Shoots/beach.mov"));
    const MediaAsset loose = named("loose.mov");
    const MediaAsset lost = named("lost.mov", temp.str("Gone/lost.mov"));
    // The items are mixed on purpose: those of one folder do not stand together, so the expected
    // lists can tell library order from grouping by folder.
    p.assets = std::vector<MediaAsset>{inDay, loose, inShoots, lost};
    const Uuid incoming = Uuid::random();

    // The same inputs are carried from block to block, each changing just a few fields, so the
    // blocks depend on their order: the search "mov" set in the second is still in force in the
    // third.
    PanelInputs in;
    in.project = &p;
    in.incomingFiles = {incoming};
    // Whether a folder exists is asked through this function, which here looks at the real disk
    // and so sees the directories made above.
    in.isDirectory = [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isDir(); };
    {
        const PanelContents c = contents(in);
        // Gone comes before Shoots although the project lists it second. Of the four items only
        // the loose one stands at the top level; the others are inside their folders, even the one
        // whose folder is missing.
        EXPECT_EQ(c.order, (std::vector<MediaPick>{MediaPick::folder(temp.str("Gone")),
                                                   MediaPick::folder(temp.str("Shoots")), MediaPick::asset(loose.id),
                                                   MediaPick::incoming(incoming)}));
        EXPECT_FALSE(c.missingRoot) << "the top level names no missing folder";
    }
    {
        in.search = "mov";
        const PanelContents c = contents(in);
        EXPECT_EQ(c.order, (std::vector<MediaPick>{MediaPick::asset(inDay.id), MediaPick::asset(loose.id),
                                                   MediaPick::asset(inShoots.id), MediaPick::asset(lost.id)}))
            << "searching at the top: everything, no folders, nothing being received";
        // The place names the folders from the library's own root downwards. A loose item has
        // none, and with the last argument false none is given at all.
        EXPECT_EQ(place(c.tree, inDay, c.openFolder, true), "Shoots / Day 1");
        EXPECT_EQ(place(c.tree, loose, c.openFolder, true), std::nullopt);
        EXPECT_EQ(place(c.tree, inDay, c.openFolder, false), std::nullopt);
    }
    {
        in.mediaFolder = temp.str("Shoots");
        const PanelContents c = contents(in);
        EXPECT_EQ(c.order, (std::vector<MediaPick>{MediaPick::asset(inDay.id), MediaPick::asset(inShoots.id)}))
            << "searching in a folder: everything below it";
        EXPECT_EQ(place(c.tree, inShoots, c.openFolder, true), std::nullopt) << "the open folder's own item";
        EXPECT_EQ(place(c.tree, inDay, c.openFolder, true), "Shoots / Day 1");
        in.search = "";
        const PanelContents plain = contents(in);
        // Without a search the open folder lists just what lies directly in it: its sub-folder and
        // beach.mov, but not cliff.mov one level down.
        EXPECT_EQ(plain.order,
                  (std::vector<MediaPick>{MediaPick::folder(temp.str("Shoots/Day 1")), MediaPick::asset(inShoots.id)}));
    }
    {
        in.mediaFolder = temp.str("Gone");
        const PanelContents c = contents(in);
        // This has to stop the test when no missing folder is reported, as its path is read on the
        // next line.
        ASSERT_TRUE(c.missingRoot);
        EXPECT_EQ(c.missingRoot->path, temp.str("Gone"));
        in.mediaFolder = temp.str("Nowhere");
        const PanelContents stale = contents(in);
        EXPECT_FALSE(stale.openFolder) << "a stale folder shows the top level";
        // The four entries are the two folders, the loose item and the file being received, the
        // same as in the first block.
        EXPECT_EQ(stale.order.size(), 4u);
    }
    {
        in.mediaFolder.reset();
        in.search = "zebra";
        const PanelContents none = contents(in);
        // A search without results and a library without media are separate states, and the checks
        // below make sure that one is not reported as the other.
        EXPECT_TRUE(none.nothingListed) << "the incoming cells are hidden by the search";
        EXPECT_FALSE(none.emptyLibrary);
        Project empty;
        PanelInputs fresh;
        fresh.project = &empty;
        EXPECT_TRUE(contents(fresh).emptyLibrary);
        EXPECT_FALSE(contents(fresh).nothingListed);
    }
    // A plain search is put in curly quotes by the message. One that asks for speech is shown as
    // typed, without added quotes, so an unclosed mark stays unclosed.
    EXPECT_EQ(noMatchText("cat"), q("No media matches \u201Ccat\u201D"));
    EXPECT_EQ(noMatchText(q("\u201Chello")), q("Nothing says \u201Chello"));
    EXPECT_EQ(noMatchText(q("say \"hi\"")), q("Nothing says say \"hi\""));
}

TEST(LibraryGeometry, NamesAreShortenedOnlyWhenTheirLettersDoNotFit) {
    // The header's folder name and the "MEDIA" heading are drawn with letter
    // spacing, which follows the last letter too, where it takes no room.
    const QString name = QStringLiteral("HARBOUR FOOTAGE DAY TWO");
    const QFont spaced = spacedFont(10, 1.6);
    const QFont plain = spacedFont(10, 0);
    struct Case {
        const char* what;
        QFont font;
        double spacing;
    } cases[] = {{"spaced", spaced, 1.6}, {"plain", plain, 0}};
    for (const Case& c : cases) {
        // The measured width includes the spacing after the last letter, so one spacing is taken
        // off to get the room the letters need. For the plain font this is 0 and changes nothing.
        const double letters = QFontMetricsF(c.font).horizontalAdvance(name) - c.spacing;
        // A twentieth of a point to spare: widths are measured in 64ths of one.
        EXPECT_EQ(elidedLine(name, c.font, letters + 0.05, Qt::ElideMiddle), name) << c.what << ": the letters fit";
        EXPECT_EQ(elidedLine(name, c.font, letters + 20, Qt::ElideRight), name) << c.what;
        const QString middle = elidedLine(name, c.font, letters - 1, Qt::ElideMiddle);
        EXPECT_NE(middle, name) << c.what << ": a point short";
        // Shortened in the middle, the name keeps its first letter H and its last letter O, with
        // the ellipsis somewhere between them.
        EXPECT_TRUE(middle.startsWith(u'H') && middle.endsWith(u'O') && middle.contains(QChar(0x2026))) << c.what;
        const QString right = elidedLine(name, c.font, letters - 1, Qt::ElideRight);
        EXPECT_TRUE(right.startsWith(QStringLiteral("HARBOUR")) && right.endsWith(QChar(0x2026))) << c.what;
        // The shortened text is measured by the same rule, without the spacing after its last
        // letter, so it may use the full room but not exceed it.
        EXPECT_LE(QFontMetricsF(c.font).horizontalAdvance(middle) - c.spacing, letters - 1) << c.what;
    }
}

TEST(LibraryGeometry, TheGridMakesOnlyTheRowsThatReachIntoTheBand) {
    // Seven cells in two columns of 110 pt from y = 50: rows at 50-140,
    // 150-280 (its second cell the taller), 290-380 and 390-480 (one cell).
    const std::vector<double> heights{90, 90, 100, 130, 90, 90, 90};
    const auto grid = placeCells(true, 12, 50, 228, heights.size(), [&](std::size_t i, double) { return heights[i]; });
    // The first row is 90 high from 50 and the gap is 10, so the next starts at 150. That row is
    // as high as its taller cell, 130, which puts the third at 290.
    ASSERT_EQ(grid.frames[2].top(), 150);
    ASSERT_EQ(grid.frames[4].top(), 290) << "below the taller cell of the row";
    // A span is the first cell and the one past the last, always in whole rows. For the band 260
    // to 300 the third cell has ended at 250, but its neighbour reaches 280, so the span starts at
    // 2 all the same. Touching an edge does not count as reaching in.
    const struct {
        const char* what;
        double top, bottom;
        CellSpan span;
    } cases[] = {
        {"the top of the list", 0, 100, {0, 2}},
        {"one row wholly", 150, 280, {2, 4}},
        {"a row's short cell has ended, its tall one not", 260, 300, {2, 6}},
        {"only the gap between two rows", 280, 290, {}},
        {"touching a row's bottom edge only", 140, 150, {}},
        {"the last row, one cell short", 400, 900, {6, 7}},
        {"every row", -1000, 5000, {0, 7}},
        {"above the list", -300, 50, {}},
        {"below the list", 480, 900, {}},
        {"no band", 200, 200, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(cellsInView(grid.frames, 2, c.top, c.bottom), c.span) << c.what;
    EXPECT_EQ(cellsInView({}, 2, 0, 100), CellSpan{}) << "no cells";
    // One column: each row is one cell.
    const auto column = placeCells(true, 0, 0, 90, 4, [](std::size_t, double) { return 50.0; });
    ASSERT_EQ(gridColumns(90).count, 1);
    // Cells of 50 with gaps of 10 lie at 0-50, 60-110, 120-170 and 180-230. The band from 70 to
    // 130 reaches the second and the third, which gives 1 up to 3.
    EXPECT_EQ(cellsInView(column.frames, 1, 70, 130), (CellSpan{1, 3}));

    // Half a screen either side of the visible part.
    const ViewBand band = gridBand(1000, 600);
    // Scrolled to 1000 with 600 visible, half a screen is 300, so the band runs from 1000 - 300 to
    // 1600 + 300.
    EXPECT_DOUBLE_EQ(band.top, 700);
    EXPECT_DOUBLE_EQ(band.bottom, 1900);
    EXPECT_GT(gridBand(0, 0).bottom, gridBand(0, 0).top) << "a list not laid out yet still makes its first row";
}

TEST(LibraryGeometry, GridColumnsThumbWidthsAndScrubbing) {
    // Columns are 8 pt apart. At 280 three of them come to (280 - 16) / 3 = 88 each; at 276 they
    // would be under 87, so it stays at two of (276 - 8) / 2 = 134. Even with no width at all
    // there is one column.
    const struct {
        double width;
        int count;
        double column;
    } grids[] = {{228, 2, 110}, {276, 2, 134}, {280, 3, 88}, {80, 1, 80}, {0, 1, 0}};
    for (const auto& g : grids) {
        EXPECT_EQ(gridColumns(g.width).count, g.count) << g.width;
        EXPECT_DOUBLE_EQ(gridColumns(g.width).width, g.column) << g.width;
    }
    // The width grows with the panel but is held between 64 and 104: 200 gives the lower limit,
    // 600 the upper, and 300 falls in between.
    EXPECT_DOUBLE_EQ(listThumbWidth(252), 64);
    EXPECT_NEAR(listThumbWidth(300), 74.08, 1e-9);
    EXPECT_DOUBLE_EQ(listThumbWidth(600), 104);
    EXPECT_DOUBLE_EQ(listThumbWidth(200), 64);
    // Pictures are 16 to 9: 64 gives exactly 36, and 50 gives 28.125, which becomes 28.
    EXPECT_EQ(rowPictureHeight(64), 36);
    EXPECT_EQ(rowPictureHeight(50), 28);

    // Three cells at 228 pt: two columns, the second row below the taller of the first two.
    const std::vector<double> heights{90, 120, 80};
    const auto grid = placeCells(true, 12, 50, 228, 3, [&](std::size_t i, double) { return heights[i]; });
    ASSERT_EQ(grid.frames.size(), 3u);
    EXPECT_EQ(grid.frames[0], QRectF(12, 50, 110, 90));
    EXPECT_EQ(grid.frames[1], QRectF(130, 50, 110, 120));
    EXPECT_EQ(grid.frames[2], QRectF(12, 180, 110, 80)) << "10 pt between rows";
    // The last cell starts at 180 and is 80 high, so the bottom is 260, with no gap added after
    // the last row.
    EXPECT_DOUBLE_EQ(grid.bottom, 260);
    // As a list each cell takes the full width, which the callback is handed, and the heights add
    // up one by one: 90 + 3 + 120 + 3 = 216 for the third.
    const auto list = placeCells(false, 12, 0, 228, 3, [&](std::size_t i, double w) {
        EXPECT_DOUBLE_EQ(w, 228);
        return heights[i];
    });
    EXPECT_EQ(list.frames[2], QRectF(12, 216, 228, 80)) << "3 pt between rows";
    // Without cells the bottom is the starting height, and the empty height function must not be
    // called.
    EXPECT_DOUBLE_EQ(placeCells(true, 0, 7, 100, 0, {}).bottom, 7);
    // The tile keeps 3 pt on either side, leaving 104 for a picture 104 x 9 / 16 = 58.5 high. In
    // the row below, a picture 28 high is centred in 44, which puts it at 8.
    EXPECT_EQ(tileThumbRect(110), QRectF(3, 3, 104, 58.5));
    EXPECT_EQ(rowThumbRect(50, 44), QRectF(4, 8, 50, 28));

    const Scrub past = scrubAt(130, 110, 10);
    EXPECT_DOUBLE_EQ(past.x, 110) << "held at the right edge";
    // At the right edge the times stop short of the end, the frame by 0.05 s and the preview by
    // 0.02 s, instead of asking for the clip's very end.
    EXPECT_DOUBLE_EQ(past.frameTime, 9.95);
    EXPECT_DOUBLE_EQ(past.previewTime, 9.98);
    const Scrub mid = scrubAt(55.5, 110, 6);
    // The pointer is at 55.5 / 110, about 30.3 sixtieths of the width. That drops to 30, half of
    // the 6 s, so small movements within one sixtieth ask for the same frame.
    EXPECT_DOUBLE_EQ(mid.frameTime, 6 * 30.0 / 60) << "whole sixtieths";
    // Taking 0.05 s off a clip of 0.04 s would give a negative time, so it is held at 0; the same
    // goes for the preview below.
    EXPECT_DOUBLE_EQ(scrubAt(5, 10, 0.04).frameTime, 0) << "shorter than 0.05 s";
    EXPECT_DOUBLE_EQ(scrubAt(5, 10, 0.01).previewTime, 0);
    EXPECT_DOUBLE_EQ(scrubAt(0, 0, 5).fraction, 0) << "a thumbnail 0 wide divides by 1";
    MediaAsset photo = named("p.jpg");
    photo.kind = MediaKind::image;
    EXPECT_FALSE(scrubs(photo, false));
    EXPECT_FALSE(scrubs(named("v.mov"), true));
    EXPECT_TRUE(scrubs(named("v.mov"), false));
}

TEST(LibraryDrags, TextsWrittenAndReadBack) {
    EXPECT_EQ(dragText(DragPayload::text()), "quillframe:text");
    EXPECT_EQ(dragText(DragPayload::solid()), "quillframe:solid");
    Project p;
    const MediaAsset a = named("a"), b = named("b"), c = named("c"), d = named("d");
    p.assets = std::vector<MediaAsset>{a, b, c, d};
    const auto id = [](const MediaAsset& x) { return QString::fromStdString(x.id.toString()); };
    // A set of ids is sorted by id, not by place in the library, so the order of the dragged text
    // has to come from the project.
    const std::set<Uuid> picked{c.id, a.id, d.id};
    EXPECT_EQ(assetDragText(p, b.id, false, 4, picked), "quillframe:" + id(b)) << "an unpicked item alone";
    EXPECT_EQ(assetDragText(p, d.id, true, 4, picked), "quillframe:" + id(a) + "," + id(c) + "," + id(d))
        << "the picked items in library order, whichever is dragged";
    EXPECT_EQ(assetDragText(p, a.id, true, 1, {a.id}), "quillframe:" + id(a));

    // b is in none of the texts below, so its appearance in a result can only mean that the
    // fallback was used.
    const DragPayload fallback = DragPayload::asset(b.id);
    const QString lower = id(c).toLower();
    // The prefix and the words solid and text must match in case, while ids may be in lower case.
    // Empty and unreadable parts of a list are skipped and the good ones kept. When nothing usable
    // is left the fallback stands in, or the result is empty if there is none.
    const struct {
        std::optional<QString> text;
        std::optional<DragPayload> fallback;
        std::vector<DragPayload> expected;
    } cases[] = {
        {"quillframe:solid", std::nullopt, {DragPayload::solid()}},
        {"quillframe:text", std::nullopt, {DragPayload::text()}},
        {"quillframe:", fallback, {fallback}},
        {"quillframe:Solid", fallback, {fallback}},
        {"quillframe:,,", std::nullopt, {}},
        {"quillframe:" + id(a) + ",," + lower, std::nullopt, {DragPayload::asset(a.id), DragPayload::asset(c.id)}},
        {"quillframe:" + id(a) + ",nonsense", std::nullopt, {DragPayload::asset(a.id)}},
        {"Quillframe:solid", fallback, {fallback}},
        {"hello", std::nullopt, {}},
        {std::nullopt, fallback, {fallback}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(payloads(k.text, k.fallback), k.expected) << (k.text ? k.text->toStdString() : "(none)");
}

TEST(LibraryCells, KindLinesTooltipsAndBadges) {
    MediaAsset video = named("Beach.mov");
    // The fraction is dropped, so 75.4 s reads 1:15. The sound's 3725 s is 3600 + 120 + 5, which
    // reads 1:02:05 with minutes and seconds padded.
    video.duration = 75.4;
    video.width = 1920;
    video.height = 1080;
    // Shown with two decimals as 23.98; a whole rate such as 30 is shown without any, and a rate
    // of 0 is left out of the line.
    video.fps = 23.976;
    MediaAsset sound = named("Waves.wav");
    sound.kind = MediaKind::audio;
    sound.duration = 3725;
    MediaAsset photo = named("Dog.jpg");
    photo.kind = MediaKind::image;
    photo.width = 800;
    photo.height = 600;
    // A photo has no length to show, so neither its lines nor its badge may contain a time.
    photo.duration = 0;
    EXPECT_EQ(kindLine(video), "1:15");
    EXPECT_EQ(kindLine(sound), q("1:02:05  \u00B7  Audio"));
    EXPECT_EQ(kindLine(photo), "Photo");
    EXPECT_EQ(details(video), q("Beach.mov \u00B7 1:15 \u00B7 1920\u00D71080 \u00B7 23.98 fps"));
    EXPECT_EQ(details(sound), q("Waves.wav \u00B7 1:02:05 \u00B7 Audio"));
    EXPECT_EQ(details(photo), q("Dog.jpg \u00B7 800\u00D7600"));
    video.fps = 30;
    EXPECT_TRUE(details(video).endsWith(" 30 fps"));
    video.fps = 0;
    EXPECT_TRUE(details(video).endsWith(q("1920\u00D71080")));
    EXPECT_EQ(durationBadge(photo), std::nullopt);
    EXPECT_EQ(durationBadge(video), "1:15");
}

TEST(LibraryFolders, CountsTooltipsAndTheMissingState) {
    TempDir temp;
    QDir().mkpath(temp.file("Shoot"));
    writeFile(temp.file("plain"), "a file, not a folder");
    EXPECT_FALSE(folderMissing(temp.str("Shoot")));
    EXPECT_TRUE(folderMissing(temp.str("plain"))) << "a plain file is no folder";
    EXPECT_TRUE(folderMissing(temp.str("nowhere")));

    Project p;
    // These paths need not exist: the counts come from the paths in the project, not from the
    // disk.
    p.folders = CowVector<MediaFolder>{MediaFolder{.path = "/Vol/Shoot"}};
    p.assets = std::vector<MediaAsset>{named("a", "/Vol/Shoot/a.mov"), named("b", "/Vol/Shoot/Day/b.mov"),
                                       named("c", "/elsewhere/c.mov")};
    const MediaTree tree(p);
    // Items in sub-folders are counted too: a.mov and Day/b.mov make two, and the one under
    // /elsewhere is not included.
    EXPECT_EQ(tree.count("/Vol/Shoot"), 2);
    EXPECT_EQ(folderStatus(tree.count("/Vol/Shoot/Day"), false), "1 item");
    EXPECT_EQ(folderStatus(0, false), "0 items");
    EXPECT_EQ(folderStatus(3, true), "Missing");
    EXPECT_EQ(folderTooltip("/Vol/Shoot", 2, false),
              q("Shoot \u00B7 2 items. Double-click to open; it follows the folder on this computer."));
    EXPECT_EQ(folderTooltip("/Vol/Shoot/Day", 1, false),
              q("Day \u00B7 1 item. Double-click to open; it follows the folder on this computer."));
    // The folder is not in the tree. The tooltip is made from the path's last part and the given
    // count alone, with the plural used for 0 as for 2.
    EXPECT_EQ(folderTooltip("/Vol/Empty", 0, false),
              q("Empty \u00B7 0 items. Double-click to open; it follows the folder on this computer."));
    EXPECT_EQ(folderTooltip("/Vol/Shoot", 2, true), "Shoot can't be found. Right-click to locate it.");

    // Shoot is a root of the library, so it has no parent even though its path goes on to /Vol,
    // and the back button then leads to the top level.
    EXPECT_EQ(parentFolder(tree, "/Vol/Shoot"), std::nullopt);
    EXPECT_EQ(parentFolder(tree, "/Vol/Shoot/Day"), "/Vol/Shoot");
    EXPECT_EQ(backTooltip(std::nullopt), "Back to Media");
    EXPECT_EQ(backTooltip("/Vol/Shoot"), "Back to Shoot");
    EXPECT_EQ(headerName("/x/Clips 2025"), "CLIPS 2025");
    EXPECT_EQ(missingFolderText("/Vol/Shoot"), q("\u201CShoot\u201D can't be found"));
}

// Flattens a menu into text, with a dash for a separator and " (off)" after a disabled entry, so
// one comparison covers order, grouping and state.
QStringList titles(const std::vector<MenuEntry>& entries) {
    QStringList out;
    for (const auto& e : entries) out << (e.separator() ? QStringLiteral("—") : e.title + (e.enabled ? "" : " (off)"));
    return out;
}

TEST(LibraryMenus, AssetFolderAndIncomingEntries) {
    MediaAsset video = named("v.mov");
    MediaAsset sound = named("s.wav");
    sound.kind = MediaKind::audio;
    const MediaAsset other = named("o.mov");
    AssetMenuInputs in{video, false, false, 1, false, {}};
    EXPECT_EQ(titles(assetMenu(in)), (QStringList{"Add to Timeline", "Match Sequence to Clip", "Show in Folder",
                                                  "Reload from Disk", "—", "Delete"}));
    // A missing file puts Locate first and takes away the reload, which would have nothing to
    // read.
    in.offline = true;
    EXPECT_EQ(titles(assetMenu(in)), (QStringList{q("Locate\u2026"), "—", "Add to Timeline", "Match Sequence to Clip",
                                                  "Show in Folder", "—", "Delete"}));
    in.offline = false;
    in.matchesSequence = true;
    // The entry stays in its place and is merely disabled when the sequence already matches, so
    // the menu does not change its layout.
    EXPECT_EQ(titles(assetMenu(in))[1], "Match Sequence to Clip (off)");
    in.asset = sound;
    EXPECT_FALSE(titles(assetMenu(in)).contains("Match Sequence to Clip")) << "sound and photos have none";

    // Two items picked, right-clicking one of them.
    in = {video, false, true, 2, false, {video.id, other.id}};
    EXPECT_EQ(titles(assetMenu(in)), (QStringList{"Add to Timeline", "Match Sequence to Clip", "Show in Folder",
                                                  "Reload 2 Items from Disk", "—", "Delete 2 Items"}));
    // The title and the set must agree: the menu promises two items, and these are the two that
    // get reloaded.
    EXPECT_EQ(reloadSet(in), (std::set<Uuid>{video.id, other.id}));
    // The action differs as well as the title: deletePicked stands for everything picked, remove
    // for the single item under the pointer.
    EXPECT_EQ(assetMenu(in).back().action, MenuAction::deletePicked);
    // An unpicked item acts alone.
    in.picked = false;
    EXPECT_EQ(titles(assetMenu(in)).last(), "Delete");
    EXPECT_EQ(reloadSet(in), (std::set<Uuid>{video.id}));
    EXPECT_EQ(assetMenu(in).back().action, MenuAction::remove);
    // One item and one folder picked.
    in = {video, false, true, 2, false, {video.id}};
    // Reload counts the picked items, here one, while Delete counts folders too and so speaks of
    // two.
    EXPECT_TRUE(titles(assetMenu(in)).contains("Reload from Disk"));
    EXPECT_EQ(titles(assetMenu(in)).last(), "Delete 2 Items");

    // The arguments are whether the folder is missing, whether it is a root, whether it is picked,
    // and how many things are. A missing folder loses Reload and Show in Folder, and Locate is
    // offered for a root alone.
    EXPECT_EQ(titles(folderMenu(false, true, false, 0)),
              (QStringList{"Open", "Reload Folder from Disk", "Show in Folder", "—", "Delete Folder"}));
    EXPECT_EQ(titles(folderMenu(true, true, false, 0)), (QStringList{q("Locate\u2026"), "—", "Open", "—", "Delete Folder"}));
    EXPECT_EQ(titles(folderMenu(true, false, true, 3)), (QStringList{"Open", "—", "Delete 3 Items"}))
        << "a missing sub-folder offers no Locate";

    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random(), d = Uuid::random();
    // Clicking one of the picked files cancels them all; clicking one outside the pick cancels
    // just that one.
    EXPECT_EQ(incomingTargets({a, b, c}, b), (std::set<Uuid>{a, b, c}));
    EXPECT_EQ(incomingTargets({a, b, c}, d), (std::set<Uuid>{d}));
    EXPECT_EQ(cancelTitle(3), "Cancel 3 Imports");
    EXPECT_EQ(cancelTitle(1), "Cancel Import");
}

TEST(TitlesLibrary, OrderSeekTimesAndPreviewArithmetic) {
    Project p;
    // A new project already has a video track, which the clips below are put on.
    const Uuid v1 = p.videoTracks[0].id;
    Clip late{.trackID = v1, .kind = ClipKind::text, .start = 9, .duration = 5};
    Clip first{.trackID = v1, .kind = ClipKind::text, .start = 2, .duration = 0.4};
    Clip twin{.trackID = v1, .kind = ClipKind::text, .start = 2, .duration = 1};
    Clip video{.trackID = v1, .kind = ClipKind::video, .start = 0, .duration = 1};
    first.text.string = "Line one\nline two";
    // Given out of time order, with the video clip in between, so the list has to both filter by
    // kind and sort by start.
    p.clips = std::vector<Clip>{late, first, video, twin};
    const auto list = titleClips(p);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, first.id);
    EXPECT_EQ(list[1].id, twin.id) << "equal starts keep project order";
    EXPECT_EQ(list[2].id, late.id);
    // The time lies half a second into the title, or halfway through if the title is shorter than
    // a second: 2 + 0.4 / 2 = 2.2, and 9 + 0.5 = 9.5 for the long one.
    EXPECT_DOUBLE_EQ(titleSeekTime(first), 2.2);
    EXPECT_DOUBLE_EQ(titleSeekTime(late), 9.5);
    EXPECT_EQ(titleRowText(first), "Line one line two");

    EXPECT_NEAR(previewFontSize(130), 130.0 / 1080 * 52 * 1.7, 1e-9);
    EXPECT_NEAR(previewFontSize(130), 10.64, 0.01);
    // By the same formula 62 would give about 5.1 and 40 about 3.3, so both are raised to the
    // smallest size, 6.
    EXPECT_DOUBLE_EQ(previewFontSize(62), 6);
    EXPECT_DOUBLE_EQ(previewFontSize(40), 6);
    EXPECT_DOUBLE_EQ(previewCenter(0.84, 0.1).x(), 76) << "held 16 pt inside";
    // Vertically the position is a plain share of the height: 0.84 x 52 = 43.68.
    EXPECT_NEAR(previewCenter(0.5, 0.84).y(), 43.68, 1e-9);
    // The given title is used once the project has a caption track; until then the button offers
    // to make captions.
    EXPECT_EQ(captionsButtonTitle(p, "Remove Captions"), "Make captions from speech");
    p.captions = CaptionTrack{};
    EXPECT_EQ(captionsButtonTitle(p, "Remove Captions"), "Remove Captions");
    EXPECT_EQ(presetName(EditorModel::TitlePreset::lowerThird), "Lower third");
    // The two languages are parted by a thin space followed by a left-to-right mark. A title
    // without that pair is not split.
    const auto two = bilingualParts(q("Title\u2009\u200ETitel"));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->second, "Titel");
    EXPECT_FALSE(bilingualParts("Title"));
}

TEST(ShowInFolder, FallsBackToTheHoldingFolderWhenNoFileManagerAnswers) {
    // The result is the folder that holds the path. A slash at the end does not change that, so
    // for a folder it is the parent and not the folder itself.
    EXPECT_EQ(holdingFolder("/media/Shoot/a.mov"), QUrl::fromLocalFile("/media/Shoot"));
    EXPECT_EQ(holdingFolder("/media/Shoot/"), QUrl::fromLocalFile("/media"));
    // No session bus in the tests, or none with a file manager on it: the folder opens instead.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillframe-test-bus");
    // Filled in by the callback, which holds a reference to it, so it has to outlive the wait
    // below.
    std::optional<QUrl> opened;
    // The space and the semicolon are part of the file's name and must reach neither the folder's
    // address nor anything else as separate words.
    showInFolder("/media/Shoot/a b;rm -rf x.mov", [&](const QUrl& url) { opened = url; });
    QElapsedTimer t;
    t.start();
    // The answer may come after showInFolder() has returned, so events are processed until the
    // folder is opened. The limit of 30 s turns a missing answer into a failure instead of an
    // endless wait.
    while (!opened && t.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, QUrl::fromLocalFile("/media/Shoot"));
}

}  // namespace
}  // namespace qf::test
