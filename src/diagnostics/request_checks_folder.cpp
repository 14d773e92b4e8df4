// Requests that point at linked media folders with "@folder:": the labels,
// finding and rewriting the mentions, what an agent is told about a folder,
// the words and the ":only" suffix that keep to a folder's own files, and the
// media the local planner keeps for such a request.

#include <algorithm>
#include <set>

#include "diagnostics/measures.h"
#include "diagnostics/request_checks.h"
#include "diagnostics/result_line.h"
#include "magic/local/local_brain.h"

namespace qf::diagnostics {

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// For comparing ids where the order does not matter.
std::set<Uuid> asSet(const std::vector<Uuid>& ids) { return {ids.begin(), ids.end()}; }

}  // namespace

CheckLine mentionFolder(const PointingText& pointing) {
    // The layout all expectations below rest on: er-shoot holds c itself, its folder Drone holds
    // a, and Day 2 inside Drone holds b. A second Drone lies under er-other and holds d.
    const MediaAsset a = pathAsset("/tmp/er-shoot/Drone/a.mov"), b = pathAsset("/tmp/er-shoot/Drone/Day 2/b.mov"),
                     c = pathAsset("/tmp/er-shoot/c.mov"), d = pathAsset("/tmp/er-other/Drone/d.mov");
    Project p;
    p.assets = CowVector<MediaAsset>{a, b, c, d};
    p.folders = CowVector<MediaFolder>{MediaFolder{.path = "/tmp/er-shoot"}, MediaFolder{.path = "/tmp/er-other"}};
    const auto labels = MagicMention::folderLabels(p);
    // Returns a pointer into labels, or null when none matches. The pointers stay valid because
    // labels is const and outlives them.
    const auto labelWhere = [&](auto matches) -> const MagicMention::FolderLabel* {
        const auto it = std::find_if(labels.begin(), labels.end(), matches);
        return it == labels.end() ? nullptr : &*it;
    };
    const auto* e = labelWhere([](const auto& l) { return l.path == "/tmp/er-shoot"; });
    const auto* dr = labelWhere([](const auto& l) { return l.path == "/tmp/er-shoot/Drone"; });
    const auto* d2 = labelWhere([](const auto& l) { return l.name == "Day 2"; });

    // Keeps the mentions and drops their ranges, so that a whole result can be compared with a
    // list of expected mentions.
    const auto found = [&](const QString& text) {
        std::vector<MagicMention> out;
        for (const auto& f : MagicMention::find(text, p.assets, {}, {}, labels)) out.push_back(f.mention);
        return out;
    };
    const auto plain = [&](const QString& text) {
        return MagicMention::plain(text, p.assets, {}, {}, labels).toStdString();
    };
    // Without a pointing function, or when it gives no text, the result is an empty string. The
    // searches for ids and phrases then fail and the check with them.
    const auto told = [&](const std::string& request) {
        return pointing ? pointing(MagicPointers{}, request, p).value_or("") : std::string();
    };
    const auto id = [](const MediaAsset& m) { return m.id.toString(); };

    std::vector<std::string> texts;
    for (const auto& l : labels) texts.push_back(l.name.toStdString());
    std::sort(texts.begin(), texts.end());
    // Two linked folders yield five labels, as the folders between them and the files count too.
    // Drone exists under both, so its label carries the linked folder's name, while "Day 2" occurs
    // once and stands alone.
    const bool names = std::set<std::string>(texts.begin(), texts.end()) ==
                       std::set<std::string>{"er-shoot", "er-shoot / Drone", "Day 2", "er-other", "er-other / Drone"};

    // The Drone label has to list b as well as a, because its files include those of its
    // sub-folders. "day 2" in lower case still finds the folder.
    const bool find =
        found("cut a promo from @folder:er-shoot / Drone please") ==
            std::vector{MagicMention::folder("/tmp/er-shoot/Drone", false)} &&
        (dr ? asSet(dr->files) : std::set<Uuid>{}) == std::set<Uuid>{a.id, b.id} &&
        found("use @folder:day 2") == std::vector{MagicMention::folder("/tmp/er-shoot/Drone/Day 2", false)};
    // The mention uses the short label, but the plain wording spells out the path from the linked
    // folder down.
    const bool plainOK =
        plain("use @folder:Day 2 now") == "use the files in the folder er-shoot / Drone / Day 2 (b.mov) now";

    const std::string b1 = told("use @folder:er-shoot / Drone");
    // c lies one level above the folder and d in the other Drone; neither may be told to the
    // agent.
    const bool toldOK = contains(b1, id(a)) && contains(b1, id(b)) && !contains(b1, id(c)) && !contains(b1, id(d));
    const bool laidOut = contains(b1, "Directly in \"er-shoot / Drone\": a.mov") &&
                         contains(b1, "In \"er-shoot / Drone / Day 2\": b.mov");

    // Wordings that limit a request to the folder's own files. The list after it holds the
    // contrast: "all the clips in this folder" sets no such limit.
    const char* direct[] = {"@folder:footage use only the clips directly in this folder and make a 10s clip",
                            "@folder:footage just this folder, not the subfolders",
                            "use @folder:footage but not the sub-folders", "@folder:footage top level only",
                            "@folder:footage, not the folders inside it"};
    const char* whole[] = {"@folder:footage use all the clips in this folder and make 10s clip",
                           "make a promo from @folder:footage"};
    // The same request for er-shoot gives only c with the limiting words, and a, b and c without
    // them. d belongs to the other linked folder and appears in neither.
    const bool only =
        std::all_of(std::begin(direct), std::end(direct), [](const char* t) { return MagicMention::onlyDirect(t); }) &&
        std::none_of(std::begin(whole), std::end(whole), [](const char* t) { return MagicMention::onlyDirect(t); }) &&
        e && e->filesFor("use @folder:er-shoot only, no subfolders", false) == std::vector<Uuid>{c.id} &&
        asSet(e->filesFor("use @folder:er-shoot", false)) == std::set<Uuid>{a.id, b.id, c.id};

    // r1 and r2 both pass "unchanged" with c as the listed file and differ in the words and the
    // last flag: r1 has to keep only c, r2 has to set no limit. r3 is offered c and d with only c
    // listed, so d has to drop out.
    LocalRecipe r1, r2, r3;
    LocalBrain::applyMedia(r1, {c}, "unchanged", "use all the media directly in this folder and cut to 12s video",
                           {c.id}, true, true);
    LocalBrain::applyMedia(r2, {c}, "unchanged", "use all the media and add @c.mov too", {c.id}, true, false);
    LocalBrain::applyMedia(r3, {c, d}, "only", "use all the footage in just this folder", {c.id}, false, true);
    const bool local =
        r1.keepOnly == std::set<Uuid>{c.id} && r2.keepOnly.empty() && r3.keepOnly == std::set<Uuid>{c.id};

    // er-shoot has one file of its own. a and b are to be mentioned only as a count of 2, without
    // their ids.
    const std::string b2 = told("use all the media in just this folder @folder:er-shoot and make 10s video");
    const bool just = contains(b2, "ONLY the 1 library file") && contains(b2, id(c)) && !contains(b2, id(a)) &&
                      !contains(b2, id(b)) && contains(b2, "2 files in its sub-folders");

    const auto m = MagicMention::find("cut from @folder:er-shoot:only now", p.assets, {}, {}, labels);
    const auto dayTwoOnly = found("@folder:Day 2:only");
    // The range has to cover the suffix: "@folder:" is 8 characters, "er-shoot" 8 and ":only" 5,
    // which makes 21. Without the suffix it would be 16.
    bool suffix =
        m.size() == 1 && m[0].mention == MagicMention::folder("/tmp/er-shoot", true) && m[0].range.length == 21;
    // The remaining expectations are tried only once the mention itself is right. Day 2 has no
    // sub-folders, so ":only" changes nothing there and its mention comes back without the flag.
    if (suffix) {
        const std::string b3 = told("make a cut from @folder:er-shoot:only");
        suffix = contains(b3, "ONLY the 1 library file") && !contains(b3, id(a)) &&
                 plain("use @folder:er-shoot:only") == "use the files directly in the folder er-shoot (c.mov)" && e &&
                 e->hasSubfolders() && d2 && !d2->hasSubfolders() && !dayTwoOnly.empty() &&
                 dayTwoOnly.front() == MagicMention::folder("/tmp/er-shoot/Drone/Day 2", false);
    }

    const bool ok = names && find && plainOK && toldOK && laidOut && only && local && just && suffix;
    return {ok, ResultLine("MENTION FOLDER", ok)
                    .field("names", names)
                    .text(" " + list(texts))
                    .field("find", find)
                    .field("plain", plainOK)
                    .field("told", toldOK)
                    .field("laidOut", laidOut)
                    .field("only", only)
                    .field("local", local)
                    .field("just", just)
                    .field("suffix", suffix)
                    .str()};
}

}  // namespace qf::diagnostics
