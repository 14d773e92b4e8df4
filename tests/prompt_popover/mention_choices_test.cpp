// The @-mention choices: which things a query offers, in what order, and
// how their rows read.

#include <gtest/gtest.h>

#include "prompt/popover/mention_choices.h"
#include "prompt/popover/mention_list.h"

namespace qf {
namespace {

// The id is left out, so every caller reads it back from the stored asset, as the fixture does
// with project.assets[1].id when it places clips.
MediaAsset file(const std::string& name, MediaKind kind, double duration) {
    return MediaAsset{.path = "/media/" + name, .name = name, .kind = kind, .duration = duration};
}

Marker marker(const std::string& name, double time, Marker::Tint tint = Marker::Tint::white) {
    return Marker{.time = time, .name = name, .tint = tint};
}

// Turns the rows into plain names, so that one comparison checks which rows came back, their order
// and that there are no extra ones.
QStringList names(const std::vector<MentionOption>& options) {
    QStringList out;
    for (const MentionOption& o : options) out << o.name;
    return out;
}

// A small project: three files, clips on V1 and A1 (one video with its linked
// sound), two markers whose names both hold "pl".
struct Fixture {
    // The order of assets and clips matters: tests reach them by index. Clip 0 is the beach
    // picture, clip 1 its linked sound and clip 2 the photo.
    Project project;
    std::set<Uuid> selection;
    double playhead = 65;
    // Made from the project at one moment. A test that adds or renames files, clips or markers
    // afterwards has to call relabel() before it lists again.
    MentionLabels labels;

    Fixture() {
        project.assets.push_back(file("apple.mov", MediaKind::video, 59.6));
        project.assets.push_back(file("Beach day.mov", MediaKind::video, 12));
        project.assets.push_back(file("song.m4a", MediaKind::audio, 125.4));
        project.assets.push_back(file("plate.jpg", MediaKind::image, 0));
        // Both beach clips carry this same link id, start and duration, which makes them one
        // picture with its sound; the counts below depend on that.
        const Uuid link = Uuid::random();
        const Uuid beach = project.assets[1].id;
        project.clips.push_back(Clip{.trackID = project.videoTracks[0].id, .kind = ClipKind::video, .assetID = beach,
                                     .start = 3.5, .duration = 4, .linkID = link});
        project.clips.push_back(Clip{.trackID = project.audioTracks[0].id, .kind = ClipKind::audio, .assetID = beach,
                                     .start = 3.5, .duration = 4, .linkID = link});
        project.clips.push_back(Clip{.trackID = project.videoTracks[0].id, .kind = ClipKind::image,
                                     .assetID = project.assets[3].id, .start = 8, .duration = 2});
        // The markers are reached through an arrow below, so they need an empty list to point at
        // first.
        project.markers = CowVector<Marker>{};
        project.markers->push_back(marker("Apple", 2, Marker::Tint::green));
        project.markers->push_back(marker("Plan", 4, Marker::Tint::red));
        relabel();
    }
    // Rebuilds the labels from the project as it is now. Changes to the selection, the playhead or
    // the in and out points don't need it, because list() passes those in directly.
    void relabel() { labels = MentionLabels::of(project); }
    std::vector<MentionOption> list(const QString& query) const {
        return MentionOption::list(query, MentionInputs{project, selection, playhead, labels});
    }
    const Clip& clip(std::size_t i) const { return project.clips[i]; }
};

// Pins the top level of the list. A category row shows how many things it leads to and opens a
// further list, while the first two rows are choices in themselves.
TEST(MentionChoices, TheEmptyQueryOffersOnlyTheCategoriesWithTheirCounts) {
    Fixture f;
    const auto options = f.list("");
    EXPECT_EQ(names(options), QStringList({"selected", "playhead", "media:", "clip:", "marker:"}));
    EXPECT_EQ(options[0].detail, "Select clips first");
    EXPECT_FALSE(options[0].enabled);
    EXPECT_EQ(options[1].detail, "1:05.0");
    EXPECT_EQ(options[2].detail, QString::fromUtf8("4 files  \u203A"));
    // The sound linked to its picture is no clip of its own.
    EXPECT_EQ(options[3].detail, QString::fromUtf8("2 on the timeline  \u203A"));
    EXPECT_EQ(options[4].detail, QString::fromUtf8("2 on the timeline  \u203A"));
    // Starts at 2 to skip "selected" and "playhead", which open no list.
    for (std::size_t i = 2; i < options.size(); ++i) EXPECT_TRUE(options[i].opensList) << i;
    EXPECT_FALSE(options[1].opensList);
    for (const MentionOption& o : options) EXPECT_FALSE(o.tint.has_value());
}

TEST(MentionChoices, PlainQueriesOfferFixedThenMarkersByPrefixThenFiles) {
    Fixture f;
    // "pl": the playhead, the marker Plan, then apple.mov and plate.jpg; not the marker Apple.
    auto pl = f.list("pl");
    EXPECT_EQ(names(pl), QStringList({"playhead", "marker:Plan", "plate.jpg", "apple.mov"}));
    EXPECT_EQ(pl[1].tint, std::optional<std::uint32_t>(0xF0503C));
    EXPECT_EQ(pl[1].detail, QString::fromUtf8("Marker  \u00B7  0:04.0"));
    // Case does not matter, and a query with a space matches file names by their start only.
    EXPECT_EQ(names(f.list("PL")), names(pl));
    EXPECT_EQ(names(f.list("beach d")), QStringList({"Beach day.mov"}));
    EXPECT_EQ(names(f.list("each d")), QStringList());
    // The marker Apple also holds "ple", but markers must start with the query here, so only the
    // file is offered.
    EXPECT_EQ(names(f.list("ple")), QStringList({"apple.mov"}));
    // Clips and folders are not searched by name here.
    EXPECT_TRUE(f.list("zzz").empty());
    // The range row would match "in", but the fixture sets no in and out points, so there is no
    // range to offer.
    EXPECT_EQ(names(f.list("in")), QStringList());
}

// An accented letter matches whether it is stored, or typed, as one character
// or as a letter followed by its accent, in files, markers and clips alike.
TEST(MentionChoices, AccentedNamesMatchHoweverTheirLettersAreComposed) {
    const QString composed = QString::fromUtf8("Caf\u00E9 ol\u00E9");
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    // QString compares code units, so the two spellings differ although they look alike. If they
    // were equal, the four combinations below would all test the same thing.
    ASSERT_NE(composed, decomposed);
    for (const QString& stored : {composed, decomposed}) {
        Fixture f;
        f.project.assets.push_back(file((stored + ".mov").toStdString(), MediaKind::video, 5));
        f.project.markers->push_back(marker(stored.toStdString(), 6));
        f.project.clips.push_back(Clip{.trackID = f.project.videoTracks[0].id, .kind = ClipKind::video,
                                       .assetID = f.project.assets.back().id, .start = 20, .duration = 2});
        // The fixture made its labels before the accented file, marker and clip were added.
        f.relabel();
        for (const QString& typed : {composed, decomposed}) {
            SCOPED_TRACE((stored == composed ? "stored composed, " : "stored decomposed, ") +
                         std::string(typed == composed ? "typed composed" : "typed decomposed"));
            const QString upper = typed.toUpper();
            // The expected name uses the stored spelling, not the typed one: matching may ignore
            // how letters are composed, but the row must show the name unchanged.
            EXPECT_EQ(names(f.list("media:" + upper)), QStringList{stored + ".mov"}) << "by the start, any case";
            // Only the second word is typed, since a query with a space would match at the start
            // alone and never test a match inside the name.
            EXPECT_EQ(names(f.list("media:" + typed.mid(typed.indexOf(u' ') + 1))), QStringList{stored + ".mov"})
                << "further in";
            EXPECT_EQ(names(f.list(typed)), (QStringList{"marker:" + stored, stored + ".mov"})) << "the plain list";
            EXPECT_EQ(names(f.list("clip:" + typed)).size(), 1) << "the clip of the file";
        }
    }
}

TEST(MentionChoices, RowTextsOfFilesClipsAndTheRange) {
    Fixture f;
    const auto media = f.list("media:");
    ASSERT_EQ(media.size(), 4u);
    EXPECT_EQ(media[0].name, "apple.mov");  // no prefix: the request reads "@apple.mov"
    // Lengths are rounded to whole seconds, so 59.6 becomes 60 and reads 1:00, and 125.4 reads
    // 2:05. The photo has no length to show.
    EXPECT_EQ(media[0].detail, QString::fromUtf8("1:00  \u00B7  Video"));
    EXPECT_EQ(media[2].detail, QString::fromUtf8("2:05  \u00B7  Audio"));
    EXPECT_EQ(media[3].detail, "Photo");
    EXPECT_EQ(media[0].id, QString::fromStdString(f.project.assets[0].id.toString()));

    const auto clips = f.list("clip:");
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].name, "clip:Beach day.mov");
    // The time is where the clip starts on the timeline, 3.5 seconds, not its duration of 4.
    EXPECT_EQ(clips[0].detail, QString::fromUtf8("V1  \u00B7  0:03.5  \u00B7  Video"));
    EXPECT_EQ(clips[1].detail, QString::fromUtf8("V1  \u00B7  0:08.0  \u00B7  Photo"));

    EXPECT_TRUE(f.list("in").empty());
    f.project.inPoint = 2;
    f.project.outPoint = 10;
    // No relabel() is needed: the range is read from the project itself.
    const auto range = f.list("in");
    ASSERT_EQ(names(range), QStringList({"in-out"}));
    EXPECT_EQ(range[0].detail, "0:02.0 to 0:10.0");
}

// After a category, a whole kind word selects by kind, and anything else is matched against names.
// The kind words differ by category: "images" works for media but not for clips.
TEST(MentionChoices, KindWordsListWholeKindsButImagesIsNoClipKind) {
    Fixture f;
    EXPECT_EQ(names(f.list("clip:video")), QStringList({"clip:Beach day.mov"}));
    EXPECT_EQ(names(f.list("clip:photo")), QStringList({"clip:plate.jpg"}));
    EXPECT_EQ(names(f.list("clip:vid")), QStringList());  // a name match: no clip is called "vid…"
    EXPECT_EQ(names(f.list("clip:images")), QStringList());
    EXPECT_EQ(names(f.list("media:images")), QStringList({"plate.jpg"}));
    EXPECT_EQ(names(f.list("media:music")), QStringList({"song.m4a"}));
    EXPECT_EQ(names(f.list("clip:beach d")), QStringList({"clip:Beach day.mov"}));
    EXPECT_EQ(names(f.list("clip:each")), QStringList({"clip:Beach day.mov"}));
    // "each" is found inside "Beach day.mov", but the space limits this query to the start of
    // names, where "each d" fails.
    EXPECT_EQ(names(f.list("clip:each d")), QStringList());
    EXPECT_EQ(names(f.list("marker:")), QStringList({"marker:Apple", "marker:Plan"}));
    // Unlike the plain list, the marker category also accepts matches inside a name. Plan starts
    // with "pl" and so comes before Apple, reversing their stored order.
    EXPECT_EQ(names(f.list("marker:pl")), QStringList({"marker:Plan", "marker:Apple"}));
    EXPECT_TRUE(f.list("clip:nothing").empty());
    EXPECT_TRUE(f.list("nothing:").empty());
}

TEST(MentionChoices, SelectionCountsLinkedPicturesAndSoundsOnce) {
    Fixture f;
    f.selection = {f.clip(0).id, f.clip(1).id};
    auto options = f.list("sel");
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].detail, "1 clip");
    EXPECT_TRUE(options[0].enabled);
    f.selection = {f.clip(0).id, f.clip(2).id};
    EXPECT_EQ(f.list("sel")[0].detail, "2 clips");
    // A linked sound selected alone still counts.
    f.selection = {f.clip(1).id};
    EXPECT_EQ(f.list("sel")[0].detail, "1 clip");
    // An id that belongs to no clip in the project counts as nothing, so the row reads as if the
    // selection were empty.
    f.selection = {Uuid::random()};
    EXPECT_EQ(f.list("sel")[0].detail, "Select clips first");
}

TEST(MentionChoices, CategoriesDisappearWithWhatTheyLeadTo) {
    Project empty;
    MentionLabels none = MentionLabels::of(empty);
    const std::set<Uuid> selection;
    // With no files, clips, markers or folders, only the two fixed rows remain. The playhead of -3
    // is shown as zero.
    EXPECT_EQ(names(MentionOption::list("", MentionInputs{empty, selection, -3, none})),
              QStringList({"selected", "playhead"}));
    EXPECT_EQ(MentionOption::list("", MentionInputs{empty, selection, -3, none})[1].detail, "0:00.0");
}

// Folder labels made by hand: Trips holds files directly and in a sub-folder;
// Solo only directly; Deep only through its sub-folder.
MentionLabels folderLabels() {
    // Each entry gives the id, the name, the full label, all files including those in sub-folders,
    // and last the files directly inside.
    MentionLabels labels;
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random(), d = Uuid::random();
    labels.folders.push_back({"/f/Trips", "Trips", "Footage / Trips", {a, b, c}, {a}});
    labels.folders.push_back({"/f/Trips/Day", "Day", "Footage / Trips / Day", {b, c}, {b, c}});
    labels.folders.push_back({"/f/Solo", "Solo", "Solo", {d}, {d}});
    labels.folders.push_back({"/f/Deep", "Deep", "Footage / Deep", {a}, {}});
    return labels;
}

// The ":only" row needs direct files that are fewer than the whole set. Trips has 1 of 3 and gets
// it; Day and Solo have the same files in both sets, and Deep has none directly. The project stays
// empty, so these rows come from the labels alone.
TEST(MentionChoices, FoldersOfferTheirDirectFilesOnlyWhenTheyDiffer) {
    Project project;
    const std::set<Uuid> selection;
    const MentionLabels labels = folderLabels();
    const auto list = [&](const QString& q) { return MentionOption::list(q, MentionInputs{project, selection, 0, labels}); };

    const auto all = list("folder:");
    EXPECT_EQ(names(all), QStringList({"folder:Trips", "folder:Trips:only", "folder:Day", "folder:Solo", "folder:Deep"}));
    EXPECT_EQ(all[0].detail, QString::fromUtf8("Footage / Trips  \u00B7  3 files"));
    EXPECT_EQ(all[0].id, "/f/Trips");
    EXPECT_EQ(all[1].detail, "no sub-folders, 1 file");
    EXPECT_EQ(all[1].id, "/f/Trips:only");
    EXPECT_EQ(all[3].detail, "1 file");  // the label is the name itself

    // Trips by its name, Day because its label holds "trips".
    EXPECT_EQ(names(list("folder:trips")), QStringList({"folder:Trips", "folder:Trips:only", "folder:Day"}));
    // A colon after the folder name narrows the list to the ":only" row, and what follows must
    // begin the word "only": "on" matches, "x" does not. Solo has no such row, so "folder:solo:"
    // finds nothing.
    EXPECT_EQ(names(list("folder:trips:")), QStringList({"folder:Trips:only"}));
    EXPECT_EQ(names(list("folder:trips:on")), QStringList({"folder:Trips:only"}));
    EXPECT_TRUE(list("folder:solo:").empty());
    EXPECT_TRUE(list("folder:trips:x").empty());
    // A typed path matches labels, spaces and all.
    EXPECT_EQ(names(list("folder:footage / tr")), QStringList({"folder:Trips", "folder:Trips:only", "folder:Day"}));
    // Without a space the query may match inside a name, here the end of "Day".
    EXPECT_EQ(names(list("folder:ay")), QStringList({"folder:Day"}));

    const auto plain = list("");
    EXPECT_EQ(plain.back().name, "folder:");
    EXPECT_EQ(plain.back().detail, QString::fromUtf8("4 folders  \u203A"));
}

TEST(MentionChoices, ClockAndDurationTexts) {
    EXPECT_EQ(MentionText::clock(3.5), "0:03.5");
    EXPECT_EQ(MentionText::clock(65), "1:05.0");
    EXPECT_EQ(MentionText::clock(-1), "0:00.0");
    // Minutes run past 60 instead of turning into hours: 3725.3 seconds is 62 full minutes and 5.3
    // seconds.
    EXPECT_EQ(MentionText::clock(3725.3), "62:05.3");
    EXPECT_EQ(MentionText::duration(59.6), "1:00");
    EXPECT_EQ(MentionText::duration(12), "0:12");
    EXPECT_EQ(MentionText::count(1, "file"), "1 file");
    EXPECT_EQ(MentionText::count(0, "clip"), "0 clips");
}

TEST(MentionChoices, ListHeightShowsSevenAndAHalfRows) {
    EXPECT_DOUBLE_EQ(MentionListGeometry::height(3), 81);
    EXPECT_DOUBLE_EQ(MentionListGeometry::height(7), 181);
    // The expected heights fit 25 per row plus a fixed 6: 3 rows give 81 and 7 give 181. From 8
    // rows on the height stays at 7.5 rows, 187.5 + 6 = 193.5, so the half row shows that there is
    // more to scroll to.
    EXPECT_DOUBLE_EQ(MentionListGeometry::height(8), 193.5);
    EXPECT_DOUBLE_EQ(MentionListGeometry::height(10), 193.5);
    EXPECT_FALSE(MentionListGeometry::scrolls(7));
    EXPECT_TRUE(MentionListGeometry::scrolls(8));
    EXPECT_TRUE(MentionListGeometry::scrolls(10));
}

// Comparing addresses rather than contents shows whether the cached labels were reused or built
// anew.
TEST(MentionChoices, LabelsAreMadeAgainOnlyWhenTheirSourcesChange) {
    Fixture f;
    const auto first = MentionLabels::cached(f.project);
    // A copy, so the cache has to recognise equal sources and not just the same project object.
    Project same = f.project;
    same.inPoint = 1;  // nothing a label is made of
    EXPECT_EQ(MentionLabels::cached(same).get(), first.get());
    Project renamed = f.project;
    // Only the copy's marker changes; f.project keeps "Plan", so the two projects now differ in
    // something the labels are made of.
    renamed.markers->at(1).name = "Planned";
    const auto after = MentionLabels::cached(renamed);
    EXPECT_NE(after.get(), first.get());
    ASSERT_EQ(after->markers.size(), 2u);
    EXPECT_EQ(after->markers[1].name, "Planned");
}

}  // namespace
}  // namespace qf
