/*
 * Pins down how typed request text becomes things the editor can act on: mentions after an at
 * sign, clock times and spans, and the selection, playhead and range that go with a request. The
 * mention tests build a small project, derive label lists from its clips, markers and folders, and
 * hand those to the finder or to the rewrite into plain words. A label list is a snapshot, so it
 * has to be made after the project has been filled. Ranges are a start and a length in QString
 * units, with the at sign included. The time tests need no project, only the text and, where
 * frames are counted, a frame rate.
 */
#include <gtest/gtest.h>

#include "../model/edit_fixtures.h"
#include "magic/core/magic_times.h"

namespace qf {
namespace {

using testing::Timeline;
using Found = MagicMention::Found;

// An empty path becomes one under /loose/, so Kiln.mov lands at /loose/Kiln.mov. Two assets made
// with the same name therefore share their path as well, and only their ids tell them apart.
MediaAsset asset(const std::string& name, const std::string& path = "") {
    return MediaAsset{.path = path.empty() ? "/loose/" + name : path, .name = name};
}

// The label lists are built again on every call, so a change made to the project between two calls
// is seen. That is the difference from a Finder, which is made once from lists passed in.
std::vector<Found> findIn(const QString& text, const Project& p) {
    return MagicMention::find(text, p.assets, MagicMention::clipLabels(p), MagicMention::markerLabels(p),
                              MagicMention::folderLabels(p));
}

// A letter right before the sign or right after the word spoils the match, and so does the
// underscore in @selected_, while brackets, commas and full stops don't. In the mixed-case row
// @PLAYHEAD covers 0 to 9, the five characters of " and " follow, and so @In-Out starts at 14 with
// length 7.
TEST(Mentions, WordsNeedAFreeAtSign) {
    const Project p;
    struct Case {
        const char* text;
        std::vector<Found> want;
    } cases[] = {
        {"write to me@playhead", {}},
        {"(@playhead)", {{{1, 9}, MagicMention::playhead()}}},
        {"@playhead.", {{{0, 9}, MagicMention::playhead()}}},
        {"@playheads", {}},
        {"@PLAYHEAD and @In-Out, @selected_", {{{0, 9}, MagicMention::playhead()}, {{14, 7}, MagicMention::range()}}},
        {"no at sign", {}},
    };
    for (const auto& c : cases) {
        const auto got = findIn(QString::fromUtf8(c.text), p);
        // The sizes are asserted, not just expected, because the loop below indexes both vectors
        // by the same number.
        ASSERT_EQ(got.size(), c.want.size()) << c.text;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].range, c.want[i].range) << c.text;
            EXPECT_EQ(got[i].mention, c.want[i].mention) << c.text;
        }
    }
}

// A finder made once serves text after text, as a request typed key by key
// is: names are looked up by their first character without case, also one
// outside ASCII or outside the basic plane, and still longest first.
TEST(Mentions, AFinderMadeOnceFindsWhatEachTextHolds) {
    Timeline t;
    const MediaAsset emile = asset("\u00C9mile.mov"), emileDay = asset("\u00C9mile day.mov"),
                     party = asset("\U0001F389 party.mov"), kiln = asset("Kiln.mov");
    // The assets are copied into the project with their ids, so emile.id and the others still name
    // the right entry in the expected results.
    for (const MediaAsset& a : {emile, emileDay, party, kiln}) t.p.assets.push_back(a);
    const Marker summer{.time = 2, .name = "\u00E9t\u00E9"};
    t.p.markers = CowVector<Marker>{summer};
    const MagicMention::Finder finder(t.p.assets, MagicMention::clipLabels(t.p), MagicMention::markerLabels(t.p),
                                      MagicMention::folderLabels(t.p));
    // Made from four empty lists, this finder can only know the fixed words.
    const MagicMention::Finder none({}, {}, {}, {});
    // Only mentions are listed here, since ranges are compared with a one-off search below. The
    // rows cover a name typed without its extension, the longer "day" name beating the shorter
    // one, and an unknown @zebra that is skipped without ending the search.
    struct Case {
        const char* text;
        std::vector<MagicMention> want;
    } cases[] = {
        {"open @\u00E9mile day", {MagicMention::media(emileDay.id)}},
        {"open @\u00C9MILE and @\u00E9mile.mov", {MagicMention::media(emile.id), MagicMention::media(emile.id)}},
        {"@\U0001F389 party now", {MagicMention::media(party.id)}},
        {"@kiln, @media:KILN.MOV", {MagicMention::media(kiln.id), MagicMention::media(kiln.id)}},
        {"@marker:\u00C9T\u00C9 then @\u00E9t\u00E9", {MagicMention::marker(summer.id), MagicMention::marker(summer.id)}},
        {"@", {}},
        {"@media:", {}},
        {"@zebra @playhead", {MagicMention::playhead()}},
    };
    // The second pass runs the same texts through the same finder, so anything one search left
    // behind would show as a different result.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases) {
            const QString text = QString::fromUtf8(c.text);
            const auto got = finder.find(text);
            ASSERT_EQ(got.size(), c.want.size()) << c.text;
            for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].mention, c.want[i]) << c.text;
            const auto once = findIn(text, t.p);
            ASSERT_EQ(once.size(), got.size()) << c.text;
            for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(once[i].range, got[i].range) << c.text;
        }
    }
    EXPECT_EQ(none.find("@playhead").size(), 1u) << "the words need no names";
}

TEST(Mentions, LongestNameWinsAndPrefixesChooseTheList) {
    Timeline t;
    const MediaAsset beach = asset("Beach.mov"), beachDay = asset("Beach day.mov"), twin = asset("Beach.mov");
    t.p.assets.push_back(beach);
    t.p.assets.push_back(beachDay);
    t.p.assets.push_back(twin);
    const Uuid clip = t.video(t.v1, 0, 2);
    t.mut(clip).assetID = beach.id;
    t.p.markers = CowVector<Marker>{Marker{.time = 3, .name = "playhead"}, Marker{.time = 65.3, .name = "Intro"}};

    // The lambda returns a value, so it can't use ASSERT, which returns nothing. It records the
    // failure and hands back an empty Found instead of indexing an empty vector.
    auto one = [&](const char* text) {
        auto found = findIn(QString::fromUtf8(text), t.p);
        EXPECT_EQ(found.size(), 1u) << text;
        return found.empty() ? Found{} : found[0];
    };
    const Found day = one("@beach day is nice");
    EXPECT_EQ(day.mention, MagicMention::media(beachDay.id));
    // "@beach day" is 10 characters. The shorter Beach.mov also fits the text, but would end at 6.
    EXPECT_EQ(day.range, (TextRange{0, 10}));
    EXPECT_EQ(one("@Beach.mov").mention, MagicMention::media(beach.id)) << "the first of equal names";
    EXPECT_EQ(one("@media:beach").mention, MagicMention::media(beach.id));
    // The fixed word wins over a marker of the same name, which stays within reach through the
    // marker: prefix on the next line.
    EXPECT_EQ(one("@playhead").mention, MagicMention::playhead()) << "a marker named playhead";
    EXPECT_EQ(one("@marker:playhead").mention.kind, MagicMention::Kind::marker);
    EXPECT_EQ(one("at @Clip:beach.MOV now").mention, MagicMention::clip(clip));
    // The unknown clip name gives no mention at all, so the one result is @selected.
    EXPECT_TRUE(findIn("@clip:Unknown clip @selected", t.p).size() == 1);
    // Only the marker is replaced, 65.3 seconds being written as 1:05.3. The word @playhead stays
    // as typed although a marker has that name.
    EXPECT_EQ(MagicMention::markersAsTimes("cut @intro and @playhead", t.p), "cut 1:05.3 and @playhead");
}

TEST(Mentions, FolderLabelsAndOnlyForms) {
    Timeline t;
    t.p.folders = CowVector<MediaFolder>{MediaFolder{.path = "/m/Trips"}, MediaFolder{.path = "/m/2024"},
                                         MediaFolder{.path = "/m/2023"}};
    const MediaAsset a = asset("a.mov", "/m/Trips/a.mov"), b = asset("b.mov", "/m/Trips/sub/b.mov");
    const MediaAsset c = asset("c.mov", "/m/2024/Trip/c.mov"), d = asset("d.mov", "/m/2023/Trip/d.mov");
    for (const auto& x : {a, b, c, d}) t.p.assets.push_back(x);

    const auto labels = MagicMention::folderLabels(t.p);
    std::map<std::string, MagicMention::FolderLabel> byPath;
    for (const auto& l : labels) byPath[l.path] = l;
    // Asserted first because operator[] on the map adds an empty label for a path that isn't
    // there, which would make the checks below fail in a confusing way.
    ASSERT_TRUE(byPath.contains("/m/Trips"));
    // The files of a folder include those further down, here b.mov in sub, while direct holds only
    // what lies in the folder itself.
    EXPECT_EQ(byPath["/m/Trips"].files, (std::vector<Uuid>{a.id, b.id}));
    EXPECT_EQ(byPath["/m/Trips"].direct, std::vector<Uuid>{a.id});
    EXPECT_TRUE(byPath["/m/Trips"].hasSubfolders());
    // Two folders are called Trip, so each takes its parent's name in front. A name that occurs
    // once, such as 2024, stays short.
    EXPECT_EQ(byPath["/m/2024/Trip"].name, "2024 / Trip");
    EXPECT_EQ(byPath["/m/2023/Trip"].name, "2023 / Trip");
    EXPECT_EQ(byPath["/m/2024"].name, "2024");
    EXPECT_FALSE(byPath["/m/2024"].hasSubfolders()) << "files only in sub-folders";

    auto found = findIn("@FOLDER:trips:ONLY and @folder:Trips, @folder:2024:only", t.p);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].mention, MagicMention::folder("/m/Trips", true));
    EXPECT_EQ(found[1].mention, MagicMention::folder("/m/Trips", false));
    EXPECT_EQ(found[2].mention, MagicMention::folder("/m/2024", false));
    // "@folder:2024" is 12 characters. The rest, ":only", is left outside the mention as ordinary
    // text.
    EXPECT_EQ(found[2].range.length, 12) << "no :only form without direct files";

    const auto plain = [&](const char* text) {
        return MagicMention::plain(QString::fromUtf8(text), t.p.assets, {}, {}, labels);
    };
    EXPECT_EQ(plain("use @folder:Trips"), "use the files in the folder Trips (a.mov, b.mov)");
    EXPECT_EQ(plain("use @folder:Trips:only"), "use the files directly in the folder Trips (a.mov)");
    // The mention has no :only, but the words after it rule out the sub-folder, so the list
    // shrinks from a.mov and b.mov to a.mov alone.
    EXPECT_EQ(plain("use @folder:Trips, not the sub-folder"),
              "use the files in the folder Trips (a.mov), not the sub-folder");
    EXPECT_TRUE(MagicMention::onlyDirect("Skip the Sub Folder please"));
    EXPECT_FALSE(MagicMention::onlyDirect("everything in it"));
}

TEST(Mentions, ClipAndMarkerLabelsAreUniqueAndReadable) {
    Timeline t;
    const MediaAsset interview = asset("Interview"), lower = asset("interview");
    t.p.assets.push_back(interview);
    t.p.assets.push_back(lower);
    // Created out of time order on purpose: the numbers in the labels follow the start times 0, 1
    // and 2, not the order in which the clips were added.
    const Uuid i3 = t.video(t.v1, 2, 1), i1 = t.video(t.v1, 0, 1), i2 = t.video(t.v1, 1, 1);
    t.mut(i1).assetID = interview.id;
    t.mut(i2).assetID = lower.id;
    t.mut(i3).assetID = interview.id;
    const Uuid sound = t.audio(t.a1, 0, 1);
    // The linked sound gets no label of its own, which is why the list expected below has nine
    // names for ten clips.
    t.link({i1, sound});
    const Uuid missing = t.video(t.v2, 3, 1);
    // An asset id that the project doesn't hold gives the label Missing.
    t.mut(missing).assetID = Uuid::random();
    auto title = [&](double at, const std::string& text) {
        Clip c{.trackID = t.v2, .kind = ClipKind::text, .start = at, .duration = 1};
        c.text.string = text;
        t.p.clips.push_back(c);
    };
    // The first 24 characters would end inside "festival", so the label falls back to the last
    // whole word and adds an ellipsis. The next title is exactly 24 characters long and stays
    // whole.
    title(4, "Welcome to the summer festival");
    title(5, "Exactly twenty-four char");
    title(6, "");
    title(7, "two\nlines");
    t.p.clips.push_back(Clip{.trackID = t.v2, .kind = ClipKind::solid, .start = 8, .duration = 1});

    std::vector<QString> names;
    for (const auto& l : MagicMention::clipLabels(t.p)) names.push_back(l.name);
    // Names are compared without case when they are numbered, so interview is the second
    // Interview, yet each label keeps its own spelling.
    EXPECT_EQ(names, (std::vector<QString>{"Interview", "interview\u00B72", "Interview\u00B73", "Missing",
                                           "Welcome to the summer\u2026", "Exactly twenty-four char", "Text",
                                           "two lines", "Solid"}));
    EXPECT_EQ(MagicMention::clipLabels(t.p)[3].track, "V2");

    t.p.markers = CowVector<Marker>{Marker{.time = 9, .name = " Beat "}, Marker{.time = 2, .tint = Marker::Tint::red},
                                    Marker{.time = 5, .name = "beat"}};
    std::vector<QString> markers;
    for (const auto& l : MagicMention::markerLabels(t.p)) markers.push_back(l.name);
    // Markers are labelled in time order, 2, 5 and 9 seconds. The one without a name is called
    // after its tint, and " Beat " is trimmed, then numbered because beat came earlier.
    EXPECT_EQ(markers, (std::vector<QString>{"Red marker", "beat", "Beat\u00B72"}));

    EXPECT_EQ(MagicMention::plain("cut @in-out and @selected", t.p.assets, {}, {}, {}),
              "cut the marked range and the selected clips");
    // A clip keeps its label in plain words, but a marker turns into its time. @beat is the marker
    // at 5 seconds, not the one at 9 that is labelled Beat·2.
    EXPECT_EQ(MagicMention::plain("trim @clip:interview·2 at @beat", t.p.assets, MagicMention::clipLabels(t.p),
                                  MagicMention::markerLabels(t.p), {}),
              "trim the clip interview\u00B72 at 0:05");
}

TEST(Mentions, ClockTextAndTrackOrder) {
    // Seconds are rounded to hundredths before they are split, so 59.999 carries over to 1:00 and
    // not to 0:60. Trailing zeros are dropped and negative times show as 0:00.
    const std::pair<double, const char*> cases[] = {{0, "0:00"},        {59.999, "1:00"},     {3600, "1:00:00"},
                                                    {-3, "0:00"},       {65.3, "1:05.3"},     {7, "0:07"},
                                                    {3725.25, "1:02:05.25"}, {0.005, "0:00.01"}};
    for (const auto& [s, text] : cases) EXPECT_EQ(MagicMention::clock(s), text) << s;

    Timeline t;
    EXPECT_EQ(trackOrder(t.p, t.v2), 1);
    EXPECT_EQ(trackOrder(t.p, t.v1), 2);
    EXPECT_EQ(trackOrder(t.p, t.a2), 4);
    // An id of no track still gets a place, after V1 and before A2.
    EXPECT_EQ(trackOrder(t.p, Uuid::random()), 3);
}

TEST(Times, ExpressionsInText) {
    struct Case {
        const char* text;
        double fps;
        std::vector<double> seconds;
        std::vector<bool> unitOnly;
    } cases[] = {
        {"at 00:01:02:15", 30, {62.5}, {false}},
        {"at 00:01:02;15", 30, {62.5}, {false}},
        {"00:01:02:15", 0, {77}, {false}},
        {"1:02:03", 30, {3723}, {false}},
        {"1:05.5 then 125:00", 30, {65.5, 7500}, {false, false}},
        {"1:2", 30, {}, {}},
        {"5s, 5 sec, 5 secs and 2.5 Seconds", 30, {5, 5, 5, 2.5}, {true, true, true, true}},
        {"5 minutes at 12", 30, {}, {}},
        {"3.1:05", 30, {}, {}},
        {"12:30:45:10:20", 30, {}, {}},
    };
    for (const auto& c : cases) {
        const auto found = MagicTimes::times(QString::fromUtf8(c.text), c.fps);
        ASSERT_EQ(found.size(), c.seconds.size()) << c.text;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].seconds, c.seconds[i], 1e-9) << c.text;
            EXPECT_EQ(found[i].unitOnly, c.unitOnly[i]) << c.text;
        }
    }
    const auto one = MagicTimes::times("cut at 1:02:03 please", 30);
    ASSERT_EQ(one.size(), 1u);
    // "cut at " takes 7 characters and "1:02:03" is 7 long.
    EXPECT_EQ(one[0].range, (TextRange{7, 7}));
    EXPECT_EQ(one[0].text, "1:02:03");
}

TEST(Times, SpansAndColouredRanges) {
    // Clock times can be joined bare, as in 0:10 - 0:20, but times with a unit need "from" or
    // "between" before them, since "5s to 10s" could be a length. An end before its start gives no
    // span.
    struct Case {
        const char* text;
        bool found;
        double start, end;
        const char* written;
    } cases[] = {
        {"keep between 0:05 and 0:10 only", true, 5, 10, "between 0:05 and 0:10"},
        {"from 1:00 to 1:30", true, 60, 90, "from 1:00 to 1:30"},
        {"0:10 - 0:20", true, 10, 20, "0:10 - 0:20"},
        {"between 0:10 and 0:05", false, 0, 0, ""},
        {"5s to 10s", false, 0, 0, ""},
        {"From 5s to 10s", true, 5, 10, "From 5s to 10s"},
        {"0:10 or 0:20", false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        const auto span = MagicTimes::span(QString::fromUtf8(c.text), 30);
        ASSERT_EQ(span.has_value(), c.found) << c.text;
        if (!span) continue;
        EXPECT_DOUBLE_EQ(span->start, c.start) << c.text;
        EXPECT_DOUBLE_EQ(span->end, c.end) << c.text;
        EXPECT_EQ(span->text, QString::fromUtf8(c.written));
    }
    // A length such as "5 seconds" isn't marked on its own, only the clock time at 18. Inside a
    // span both unit times are marked, without the words around them.
    EXPECT_EQ(MagicTimes::recognised("make 5 seconds of 0:12"), std::vector<TextRange>{(TextRange{18, 4})});
    EXPECT_EQ(MagicTimes::recognised("between 5s and 10s"), (std::vector<TextRange>{{8, 2}, {15, 3}}));
}

TEST(Pointers, SelectionInTimelineOrderAndRange) {
    Timeline t;
    const Uuid v2 = t.video(t.v2, 4, 1), v1 = t.video(t.v1, 4, 1), a1 = t.audio(t.a1, 1, 1);
    t.video(t.v1, 0, 1);
    const MagicPointers p = MagicPointers::of(t.p, {v1, v2, a1, Uuid::random()}, 2.5);
    // Sorted by start, so a1 at 1 second leads. v2 and v1 both start at 4, and the upper track
    // goes first. The random id is dropped.
    EXPECT_EQ(p.selected, (std::vector<Uuid>{a1, v2, v1}));
    EXPECT_EQ(p.playhead, 2.5);
    EXPECT_FALSE(p.range);
    t.p.outPoint = 8;
    // An out point alone is enough for a range, which then begins at 0.
    EXPECT_EQ(MagicPointers::of(t.p, {}, 0).range, (MagicPointers::Range{0, 8}));
}

}  // namespace
}  // namespace qf
