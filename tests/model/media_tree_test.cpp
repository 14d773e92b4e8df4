/*
 * Checks the text rules for paths, then the folder tree derived from a project's linked folders
 * and assets, and last the values that name a picked item. A project is filled completely before
 * its MediaTree is built, and the asset list is handed in again when assets are asked for. The
 * same rules recur at both levels: a folder contains a path only at a slash boundary, equivalent
 * Unicode spellings match, and names sort by number value.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "model/media_tree.h"
#include "model/project.h"

namespace qf {
namespace {

using Paths = std::vector<std::string>;

MediaAsset assetAt(const std::string& path) {
    return MediaAsset{.path = path, .name = lastPathComponent(path), .kind = MediaKind::video};
}

// With no folders given, the folder list stays absent rather than empty, which is the state of a
// project that has never linked one.
Project projectWith(const Paths& folders, const Paths& assets) {
    Project p;
    if (!folders.empty()) {
        p.folders = CowVector<MediaFolder>{};
        for (const auto& f : folders) p.folders->push_back(MediaFolder{.path = f});
    }
    for (const auto& a : assets) p.assets.push_back(assetAt(a));
    return p;
}

Paths pathsOf(const std::vector<MediaAsset>& assets) {
    Paths out;
    for (const auto& a : assets) out.push_back(a.path);
    return out;
}

TEST(PathText, ContainmentAndComponents) {
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"/m/Shoot", "/m/Shoot", true},
        {"/m/Shoot/a.mov", "/m/Shoot", true},
        {"/m/Shoot/a.mov", "/m/Shoot/", true},
        {"/m/Shoot 2/a.mov", "/m/Shoot", false},  // a sibling whose name extends the folder's
        {"/m/ShootX", "/m/Shoot", false},
        {"/m/shoot/a.mov", "/m/Shoot", false},  // letter case matters
        {"/m", "/m/Shoot", false},
        {"/m/Caf\u00e9/a.mov", "/m/Cafe\u0301", true},  // canonically equivalent spellings
        {"/m/Cafe\u0301", "/m/Caf\u00e9", true},
    };
    for (const auto& c : cases) EXPECT_EQ(liesAtOrUnder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;

    EXPECT_EQ(lastPathComponent("/a/b/c.mov"), "c.mov");
    EXPECT_EQ(lastPathComponent("/a/b/"), "b");
    EXPECT_EQ(lastPathComponent("/"), "/");
    EXPECT_EQ(deletingLastPathComponent("/a/b/c.mov"), "/a/b");
    EXPECT_EQ(deletingLastPathComponent("/c.mov"), "/");
    // A letter and its combining accent count as one character, so this text of 6 bytes has 4.
    // Dropping 5 characters below removes the slash and the whole accented word.
    EXPECT_EQ(characterCount("Cafe\u0301"), 4u);
    EXPECT_EQ(dropCharacters("/Cafe\u0301/x", 5), "/x");

    // Case is ignored and digit runs compare as numbers, so 2 comes before 10 although the
    // character 1 sorts before 2.
    Paths names = {"clip 10", "Clip 2", "b", "clip 1", "A"};
    sortForDisplay(names);
    EXPECT_EQ(names, (Paths{"A", "b", "clip 1", "Clip 2", "clip 10"}));
}

TEST(MediaTree, WithoutLinkedFoldersEverythingIsLoose) {
    Project p = projectWith({}, {"/a/x.mov", "/b/y.mov"});
    MediaTree tree(p);
    EXPECT_TRUE(tree.roots.empty());
    EXPECT_TRUE(tree.place.empty());
    EXPECT_TRUE(tree.folders().empty());
    // A nullopt folder selects the assets that lie in no linked folder.
    EXPECT_EQ(tree.assetsIn(std::nullopt, p.assets).size(), 2u);
    EXPECT_FALSE(p.linkedFolder("/a/x.mov"));
}

TEST(MediaTree, PlacesLabelsTrailsAndCounts) {
    Project p = projectWith({"/disk/Shoot", "/elsewhere/b-roll", "/disk/Shoot/Day 2/Cam A"},
                            {"/disk/Shoot/top.mov", "/disk/Shoot/Day 10/x.mov", "/disk/Shoot/Day 2/y.mov",
                             "/disk/Shoot/Day 2/Cam A/deep/z.mov", "/disk/Shoot 2/sibling.mov", "/loose.mov",
                             "/disk/Shoot/Day 2/Cam A/w.mov"});
    MediaTree tree(p);

    Paths roots;
    for (const auto& r : tree.roots) roots.push_back(r.path);
    // Roots sort by their last component, not the full path: b-roll, Cam A, Shoot. Cam A is a root
    // of its own although it also lies inside Shoot.
    EXPECT_EQ(roots, (Paths{"/elsewhere/b-roll", "/disk/Shoot/Day 2/Cam A", "/disk/Shoot"}));

    const auto& a = p.assets.get();
    // The place is the folder directly around the asset, not its root, as the deep asset below
    // shows.
    EXPECT_EQ(tree.place.at(a[0].id), "/disk/Shoot");
    EXPECT_EQ(tree.place.at(a[3].id), "/disk/Shoot/Day 2/Cam A/deep");
    EXPECT_FALSE(tree.place.count(a[4].id)) << "the containment rule needs the slash";
    EXPECT_FALSE(tree.place.count(a[5].id));

    // The innermost linked folder holds what lies inside it.
    EXPECT_EQ(p.linkedFolder(a[3].path)->path, "/disk/Shoot/Day 2/Cam A");
    // Both Shoot and Cam A contain this path; the innermost root wins, and labels and trails start
    // from it too.
    EXPECT_EQ(tree.root("/disk/Shoot/Day 2/Cam A/deep")->path, "/disk/Shoot/Day 2/Cam A");
    EXPECT_EQ(tree.root("/disk/Shoot/Day 2")->path, "/disk/Shoot");
    EXPECT_FALSE(tree.root("/disk/Shoot 2"));

    EXPECT_EQ(tree.folders("/disk/Shoot"), (Paths{"/disk/Shoot/Day 2", "/disk/Shoot/Day 10"}));
    EXPECT_EQ(tree.folders("/disk/Shoot/Day 2"), (Paths{"/disk/Shoot/Day 2/Cam A"}))
        << "a nested linked folder is also a child of the outer one";
    EXPECT_TRUE(tree.folders("/elsewhere/b-roll").empty());

    EXPECT_EQ(tree.label("/disk/Shoot"), "Shoot");
    EXPECT_EQ(tree.label("/disk/Shoot/Day 2"), "Shoot / Day 2");
    EXPECT_EQ(tree.label("/disk/Shoot/Day 2/Cam A/deep"), "Cam A / deep");
    EXPECT_EQ(tree.label("/nowhere/Thing"), "Thing");
    EXPECT_EQ(tree.trail("/disk/Shoot/Day 10"), (Paths{"/disk/Shoot", "/disk/Shoot/Day 10"}));
    EXPECT_EQ(tree.trail("/disk/Shoot/Day 2/Cam A/deep"),
              (Paths{"/disk/Shoot/Day 2/Cam A", "/disk/Shoot/Day 2/Cam A/deep"}));
    EXPECT_EQ(tree.trail("/nowhere/Thing"), (Paths{"/nowhere/Thing"}));

    EXPECT_TRUE(tree.exists("/elsewhere/b-roll")) << "an empty linked folder exists";
    EXPECT_TRUE(tree.exists("/disk/Shoot/Day 2"));
    // No asset lies under this path and it is not linked itself, so the tree does not know it.
    EXPECT_FALSE(tree.exists("/disk/Shoot/Empty"));
    // Counts reach through all levels and into nested linked folders: top, x, y, z and w make 5,
    // of which y, z and w lie under Day 2.
    EXPECT_EQ(tree.count("/disk/Shoot"), 5);
    EXPECT_EQ(tree.count("/disk/Shoot/Day 2"), 3);
    EXPECT_EQ(tree.count("/elsewhere/b-roll"), 0);

    // Only direct children are returned here, whereas assetsUnder below descends.
    EXPECT_EQ(pathsOf(tree.assetsIn(std::string("/disk/Shoot"), p.assets)), (Paths{"/disk/Shoot/top.mov"}));
    EXPECT_EQ(pathsOf(tree.assetsIn(std::nullopt, p.assets)), (Paths{"/disk/Shoot 2/sibling.mov", "/loose.mov"}));
    EXPECT_EQ(
        pathsOf(tree.assetsUnder("/disk/Shoot/Day 2", p.assets)),
        (Paths{"/disk/Shoot/Day 2/y.mov", "/disk/Shoot/Day 2/Cam A/deep/z.mov", "/disk/Shoot/Day 2/Cam A/w.mov"}));
}

TEST(MediaTree, SameNamedRootsKeepProjectOrderAndTiesGoToTheFirst) {
    Project p = projectWith({"/b/Footage", "/a/Footage", "/a/Footage"}, {"/a/Footage/x.mov"});
    (*p.folders).at(2).path = "/a/Footage";
    MediaTree tree(p);
    // Both roots show the same name, so project order decides; sorting by full path would put /a
    // first.
    EXPECT_EQ(tree.roots[0].path, "/b/Footage");
    EXPECT_EQ(tree.roots[1].path, "/a/Footage");
    // The second and third folders have equal paths, so only the id tells which one was found.
    EXPECT_EQ(p.linkedFolder("/a/Footage/x.mov")->id, (*p.folders)[1].id);
    EXPECT_EQ(tree.root("/a/Footage")->id, (*p.folders)[1].id);
}

// Names copied from other systems are often stored decomposed; the tree must
// hand back sub-folder paths spelt as on disk, whatever spelling the caller
// used for the parent, and count equivalent spellings once.
TEST(MediaTree, SubfoldersKeepTheirSpellingOnDisk) {
    const std::string decomposed = "/m/Cafe\u0301";
    const std::string composed = "/m/Caf\u00e9";
    Project p = projectWith({"/m"}, {decomposed + "/a.mov", decomposed + "/b.mov", "/m/Plain/c.mov"});
    MediaTree tree(p);
    EXPECT_EQ(tree.folders("/m"), (Paths{decomposed, "/m/Plain"}));
    // The composed spelling finds assets stored decomposed, and the returned paths keep the stored
    // form.
    EXPECT_EQ(pathsOf(tree.assetsIn(composed, p.assets)), (Paths{decomposed + "/a.mov", decomposed + "/b.mov"}));
    EXPECT_EQ(tree.trail(decomposed), (Paths{"/m", decomposed}));
}

TEST(MediaPick, EqualityHashingAndReveal) {
    Uuid id = Uuid::random();
    EXPECT_EQ(MediaPick::asset(id), MediaPick::asset(id));
    EXPECT_NE(MediaPick::asset(id), MediaPick::incoming(id));
    EXPECT_NE(MediaPick::folder("/a"), MediaPick::folder("/b"));
    std::unordered_set<MediaPick> picks{MediaPick::asset(id), MediaPick::asset(id), MediaPick::folder("/a"),
                                        MediaPick::incoming(id)};
    // Four values go in and the repeated asset collapses. The incoming pick stays separate
    // although it carries the same id.
    EXPECT_EQ(picks.size(), 3u);
    MediaReveal first{MediaPick::asset(id)};
    MediaReveal second{MediaPick::asset(id)};
    // Two reveals of the same pick differ, so asking again for the same item still counts as a new
    // value.
    EXPECT_NE(first, second);
    EXPECT_EQ(first, first);
}

}  // namespace
}  // namespace qf
