/*
 * Compares and cuts slash-separated paths as text, sorts names for display, and derives a folder
 * tree from a project's linked folders and asset paths. Building a MediaTree fills `roots` and
 * `place`, and its queries read only those two, so a tree built before an edit keeps answering for
 * the old state. A sub-folder is known only through the assets placed at or below it; no query
 * looks at the disk. Comparisons use canonical spellings and cuts count user-perceived characters,
 * so two spellings of one folder meet while results keep the spelling they were given.
 */
#include "model/media_tree.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <numeric>
#include <set>

#include "model/project.h"

namespace qf {

// ---- path text ---------------------------------------------------------------

namespace {

// In such text each byte is one character and the text is already in canonical form, so callers
// can skip the Unicode work and count bytes.
bool isPlainAscii(std::string_view text) {
    // A CR LF pair is one user-perceived character, so it leaves the fast path.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; });
}

QString toQ(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string fromQ(const QString& text) { return text.toStdString(); }

// Prefix test on canonical spellings: "/" is a starter character, so the
// canonical form of "F/rest" begins with the canonical form of "F/".
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string canonicalText(std::string_view text) {
    if (isPlainAscii(text)) return std::string(text);
    return fromQ(toQ(text).normalized(QString::NormalizationForm_C));
}

bool sameText(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // Two ASCII texts that differ in bytes cannot be equivalent, so normalising is left for pairs
    // with at least one non-ASCII side.
    if (isPlainAscii(a) && isPlainAscii(b)) return false;
    return canonicalText(a) == canonicalText(b);
}

bool liesAtOrUnder(std::string_view path, std::string_view folder) {
    std::string p = canonicalText(path);
    std::string f = canonicalText(folder);
    if (p == f) return true;
    // An empty folder becomes "/" here and therefore holds every path that starts with a slash.
    if (f.empty() || f.back() != '/') f += '/';
    return startsWith(p, f);
}

std::size_t characterCount(std::string_view text) {
    if (isPlainAscii(text)) return text.size();
    QString q = toQ(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, q);
    // The finder starts at 0 and stops after each character, the last one included, so the stops
    // equal the characters: "e" plus a combining accent gives one.
    std::size_t count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

std::string dropCharacters(std::string_view text, std::size_t count) {
    // `substr` throws when it starts past the end; the `min` turns too large a count into an empty
    // result, as the loop below does.
    if (isPlainAscii(text)) return std::string(text.substr(std::min(count, text.size())));
    QString q = toQ(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, q);
    qsizetype at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        qsizetype next = finder.toNextBoundary();
        if (next == -1) return {};
        at = next;
    }
    return fromQ(q.mid(at));
}

std::string lastPathComponent(std::string_view path) {
    // Trailing slashes are stepped over first. For "/a/b/", `end` is 3 and `slash` is 2, so one
    // character from index 3 is taken: "b". Text made only of slashes gives "/".
    std::size_t end = path.find_last_not_of('/');
    if (end == std::string_view::npos) return path.empty() ? std::string() : std::string("/");
    std::size_t slash = path.rfind('/', end);
    return std::string(path.substr(slash == std::string_view::npos ? 0 : slash + 1,
                                   end - (slash == std::string_view::npos ? 0 : slash + 1) + 1));
}

std::string deletingLastPathComponent(std::string_view path) {
    std::size_t end = path.find_last_not_of('/');
    if (end == std::string_view::npos) return path.empty() ? std::string() : std::string("/");
    std::size_t slash = path.rfind('/', end);
    if (slash == std::string_view::npos) return {};
    // Skips a whole run of slashes before the last name: in "/a//b", `slash` is 3 and `keep` is 1,
    // which leaves "/a". If nothing but slashes comes before the name, the parent is the root.
    std::size_t keep = path.find_last_not_of('/', slash);
    if (keep == std::string_view::npos) return "/";
    return std::string(path.substr(0, keep + 1));
}

namespace {

// The file browser's order. A program started under the plain C locale gets
// no numeric collation from it, so it borrows US English, whose order of
// plain Latin names is the same.
QCollator& displayCollator() {
    // Each thread builds its own collator on first use and keeps it, so a default locale changed
    // afterwards does not reach a thread that has already sorted.
    thread_local QCollator collator = [] {
        QLocale locale;
        if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator c(locale);
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

}  // namespace

// Returns positions, not texts: entry k is the index of the item that belongs at place k, so
// {"clip 10", "clip 2"} gives {1, 0}. Sort keys are made once per text, which keeps the
// comparisons cheap.
std::vector<std::size_t> displayOrder(const std::vector<std::string>& texts) {
    QCollator& collator = displayCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const auto& t : texts) keys.push_back(collator.sortKey(toQ(t)));
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    return order;
}

void sortForDisplay(std::vector<std::string>& texts) {
    sortForDisplayBy(texts, [](const std::string& s) { return s; });
}

// ---- linked folders ------------------------------------------------------------

namespace {

// Of the folders holding `path`, the one with the longest path; the first of
// equally long ones.
template <class Folders>
std::optional<MediaFolder> innermostHolding(const Folders& folders, const std::string& path) {
    const MediaFolder* best = nullptr;
    std::size_t bestLength = 0;
    for (const MediaFolder& f : folders) {
        if (!liesAtOrUnder(path, f.path)) continue;
        std::size_t length = characterCount(f.path);
        // Lengths are counted in characters so that two spellings of the same path tie, and the
        // strict comparison then keeps the earlier folder.
        if (!best || length > bestLength) {
            best = &f;
            bestLength = length;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

// Splits at slashes and drops empty pieces, so "/x//y/" gives "x" and "y". Callers rely on this to
// lose the slash left in front once a root's path has been cut off.
std::vector<std::string> pieces(std::string_view text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t slash = text.find('/', at);
        if (slash == std::string_view::npos) slash = text.size();
        if (slash > at) out.emplace_back(text.substr(at, slash - at));
        at = slash + 1;
    }
    return out;
}

}  // namespace

std::optional<MediaFolder> Project::linkedFolder(const std::string& holding) const {
    if (!folders) return std::nullopt;
    return innermostHolding(*folders, holding);
}

// ---- the tree ------------------------------------------------------------------

MediaTree::MediaTree(const Project& project) {
    if (project.folders) roots = project.folders->toVector();
    sortForDisplayBy(roots, [](const MediaFolder& f) { return lastPathComponent(f.path); });
    // An asset outside all linked folders gets no entry, and that absence is what marks it as
    // loose. With "/m" linked, "/m/day/a.mov" is placed in "/m/day".
    for (const MediaAsset& asset : project.assets)
        if (project.linkedFolder(asset.path)) place[asset.id] = deletingLastPathComponent(asset.path);
}

// Null means loose. The pointer leads into `place` and is good only while that entry exists.
const std::string* MediaTree::placeOf(const Uuid& asset) const {
    auto it = place.find(asset);
    return it == place.end() ? nullptr : &it->second;
}

std::vector<std::string> MediaTree::folders(const std::optional<std::string>& in) const {
    std::vector<std::string> out;
    if (!in) {
        for (const auto& r : roots) out.push_back(r.path);
        return out;
    }
    // With `in` as "/m", an asset placed in "/m/day/one" leaves "day/one" after the cut, so the
    // child is "/m/day". One placed directly in "/m" fails the prefix test and adds no child.
    const std::string prefix = *in + "/";
    const std::string canonicalPrefix = canonicalText(prefix);
    // Counted in characters because `folder` may spell the prefix with a different number of bytes
    // than `in` does.
    const std::size_t prefixLength = characterCount(prefix);
    std::set<std::string> seen;  // canonical spellings, so equivalent names count once
    std::vector<std::string> names;
    for (const auto& [id, folder] : place) {
        if (!startsWith(canonicalText(folder), canonicalPrefix)) continue;
        // The child keeps the spelling the folder has on disk: a name in
        // decomposed form must not come back composed, or the path handed on
        // to file operations would name nothing.
        auto parts = pieces(dropCharacters(folder, prefixLength));
        if (parts.empty()) continue;
        if (seen.insert(canonicalText(parts.front())).second) names.push_back(parts.front());
    }
    // Walk order of the map is arbitrary; start from byte order so names the
    // collation deems equal still come out the same every time.
    std::sort(names.begin(), names.end());
    sortForDisplay(names);
    for (auto& n : names) out.push_back(prefix + n);
    return out;
}

std::optional<MediaFolder> MediaTree::root(const std::string& of) const { return innermostHolding(roots, of); }

std::string MediaTree::label(const std::string& folder) const {
    auto r = root(folder);
    if (!r) return lastPathComponent(folder);
    std::string out = lastPathComponent(r->path);
    // Cutting the root's path from "/m/Trip/day/one" leaves "/day/one", which makes "Trip / day /
    // one" under the root "/m/Trip".
    for (const auto& piece : pieces(dropCharacters(folder, characterCount(r->path)))) out += " / " + piece;
    return out;
}

// Roots are tested on their own because a linked folder without assets has no entry in `place`. A
// folder above a root also counts once an asset is placed below it.
bool MediaTree::exists(const std::string& folder) const {
    for (const auto& r : roots)
        if (sameText(r.path, folder)) return true;
    for (const auto& [id, value] : place)
        if (liesAtOrUnder(value, folder)) return true;
    return false;
}

// Each step extends the one before: root "/m" and folder "/m/a/b" give "/m", "/m/a", "/m/a/b". A
// folder outside all roots is its own whole trail.
std::vector<std::string> MediaTree::trail(const std::string& folder) const {
    auto r = root(folder);
    if (!r) return {folder};
    std::vector<std::string> out{r->path};
    for (const auto& piece : pieces(dropCharacters(folder, characterCount(r->path))))
        out.push_back(out.back() + "/" + piece);
    return out;
}

// Walks all placements on each call; loose assets have none and are not counted.
int MediaTree::count(const std::string& under) const {
    int n = 0;
    for (const auto& [id, value] : place)
        if (liesAtOrUnder(value, under)) ++n;
    return n;
}

std::vector<MediaAsset> MediaTree::assetsIn(const std::optional<std::string>& folder,
                                            const CowVector<MediaAsset>& of) const {
    std::vector<MediaAsset> out;
    for (const auto& asset : of) {
        const std::string* at = placeOf(asset.id);
        // An asset added to the project after this tree was built has no place either, so it is
        // listed among the loose ones.
        if (folder ? (at && sameText(*at, *folder)) : !at) out.push_back(asset);
    }
    return out;
}

std::vector<MediaAsset> MediaTree::assetsUnder(const std::string& folder, const CowVector<MediaAsset>& of) const {
    std::vector<MediaAsset> out;
    for (const auto& asset : of) {
        const std::string* at = placeOf(asset.id);
        // Loose assets are left out whatever the folder, even if their path text would lie under
        // it.
        if (at && liesAtOrUnder(*at, folder)) out.push_back(asset);
    }
    return out;
}

}  // namespace qf
