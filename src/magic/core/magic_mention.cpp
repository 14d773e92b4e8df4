/*
 * Finds "@" mentions in a text and rewrites them as plain words or times. Label builders first
 * turn a project's clips, markers and folders into names; a `Finder` sorts those names with the
 * media names, longest first, and indexes them by first character. `find` then scans the text from
 * left to right and returns ranges that ascend and never overlap. `plain` and `markersAsTimes`
 * rely on that order, as they replace from the last range back to the first. The labels handed to
 * `plain` must come from the same project state as the media, since a mention is resolved again by
 * id or path.
 */
#include "magic/core/magic_mention.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "magic/core/magic_edit.h"
#include "model/media_tree.h"

namespace qf {

namespace {

using Candidate = std::pair<QString, MagicMention>;
using Candidates = std::vector<Candidate>;

// Longer names first, so "@Beach day" is tried before "@Beach"; equal
// lengths keep their order.
void longestFirst(Candidates& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const Candidate& a, const Candidate& b) { return a.first.size() > b.first.size(); });
}

// Letters, marks, numbers and "_" glue an "@" or a name to the word around it.
bool isWordUnit(QChar c) { return c == u'_' || c.isLetterOrNumber() || c.isMark(); }

// The file name without its last extension: "Beach.mov" → "Beach".
QString withoutExtension(const QString& name) {
    // A leading dot is no extension, so ".mov" stays whole, and neither is a dot with a "/" after
    // it, as in "v1.2/take". Of several dots only the last counts: "a.b.mov" gives "a.b".
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || name.indexOf(u'/', dot) != -1) return name;
    return name.left(dot);
}

QString trimSpacesAndTabs(const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t')) ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t')) --b;
    return s.mid(a, b - a);
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// The n-th equal base (n ≥ 2, compared without case) gets "·n".
void makeUnique(std::vector<QString>& names) {
    std::unordered_map<std::u16string, int> seen;
    for (QString& n : names) {
        // The count is keyed on the name before its suffix is added, so "Beach", "beach", "Beach"
        // become "Beach", "beach·2", "Beach·3". List order therefore decides which entry keeps the
        // bare name.
        const int count = ++seen[n.toLower().toStdU16String()];
        if (count >= 2) n += QStringLiteral("\u00B7") + QString::number(count);
    }
}

QString tintName(Marker::Tint tint) {
    QString name = q(std::string(json::enumName(tint)));
    name[0] = name[0].toUpper();
    return name;
}

// The result points into `media` and holds only while that collection is left unchanged; null
// means no asset has the id.
const MediaAsset* assetWithId(const CowVector<MediaAsset>& media, const Uuid& id) {
    for (const MediaAsset& a : media)
        if (a.id == id) return &a;
    return nullptr;
}

QString folderPhrase(const QString& text, const MagicMention& m, const MagicMention::FolderLabel& folder,
                     const CowVector<MediaAsset>& media) {
    QStringList names;
    // `filesFor` also looks at the wording of the whole text, so the list can be narrowed to
    // direct files without `m.only`. Ids that have no asset are left out of both the list and the
    // count.
    for (const Uuid& id : folder.filesFor(text, m.only))
        if (const MediaAsset* a = assetWithId(media, id)) names << q(a->name);
    constexpr qsizetype kListed = 20;
    QString list = QStringList(names.mid(0, kListed)).join(QStringLiteral(", "));
    // With 23 names the first 20 are listed, followed by ", and 3 more". The list is joined with +
    // and not passed through `arg`, so a "%1" in a file name stays as it is.
    if (names.size() > kListed) list += QStringLiteral(", and %1 more").arg(names.size() - kListed);
    return QStringLiteral("the files ") + (m.only ? QStringLiteral("directly ") : QString()) +
           QStringLiteral("in the folder ") + folder.label + QStringLiteral(" (") + list + QStringLiteral(")");
}

}  // namespace

// Ranks tracks from top to bottom for sorting. With three video tracks, index 2 ranks 1 and index
// 0 ranks 3, then the first audio track ranks 4.
int trackOrder(const Project& project, const Uuid& track) {
    const int videos = static_cast<int>(project.videoTracks.size());
    for (int i = 0; i < videos; ++i)
        if (project.videoTracks[static_cast<std::size_t>(i)].id == track) return videos - i;
    for (std::size_t j = 0; j < project.audioTracks.size(); ++j)
        if (project.audioTracks[j].id == track) return videos + 1 + static_cast<int>(j);
    // An unknown track ranks level with the first audio track.
    return videos + 1;
}

std::vector<MagicMention::Word> MagicMention::words() {
    return {{"playhead", playhead()}, {"selected", selected()}, {"in-out", range()}};
}

std::vector<MagicMention::Found> MagicMention::find(const QString& text, const CowVector<MediaAsset>& media,
                                                    const std::vector<ClipLabel>& clips,
                                                    const std::vector<MarkerLabel>& markers,
                                                    const std::vector<FolderLabel>& folders) {
    // Spares building the whole index for a text that cannot hold a mention.
    if (!text.contains(u'@')) return {};
    return Finder(media, clips, markers, folders).find(text);
}

namespace {

// The key a name is filed under: its first unit folded to lower case, or
// none when it starts outside the basic plane.
std::optional<char16_t> firstKey(QChar c) {
    // Half of a surrogate pair doesn't identify a character, so such names go to `others` and are
    // tried at every mention.
    if (c.isSurrogate()) return std::nullopt;
    return c.toCaseFolded().unicode();
}

}  // namespace

// Expects names already sorted longest first. The indexes are added in ascending order to each
// bucket, so a smaller index means an equal or higher priority, which the merge in `find` depends
// on. Empty names are never indexed.
MagicMention::Finder::List::List(std::vector<Candidate> sorted) : names(std::move(sorted)) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].first.isEmpty()) continue;
        if (const auto key = firstKey(names[i].first[0])) byFirst[*key].push_back(i);
        else others.push_back(i);
    }
}

MagicMention::Finder::Finder(const CowVector<MediaAsset>& media, const std::vector<ClipLabel>& clips,
                             const std::vector<MarkerLabel>& markers, const std::vector<FolderLabel>& folders) {
    // Order of insertion settles ties, because the sorts are stable: among names of equal length
    // the fixed words beat media, and media beat markers. Clips and folders never enter this list,
    // so they are reached only through "clip:" and "folder:".
    Candidates general;
    for (const Word& w : words()) general.emplace_back(QString::fromLatin1(w.word), w.mention);
    for (const MediaAsset& a : media) {
        const QString name = q(a.name);
        general.emplace_back(name, MagicMention::media(a.id));
        // "Beach.mov" is offered both as "Beach.mov" and "Beach"; the longer one is tried first,
        // so the extension doesn't stay behind in the text.
        const QString bare = withoutExtension(name);
        if (!bare.isEmpty() && bare != name) general.emplace_back(bare, MagicMention::media(a.id));
    }
    longestFirst(general);
    // Must be copied out while `general` is sorted and before it is moved from below; the filter
    // keeps the order, so no second sort is needed.
    Candidates mediaList;
    for (const Candidate& c : general)
        if (c.second.kind == Kind::media) mediaList.push_back(c);
    Candidates markerList;
    for (const MarkerLabel& m : markers) markerList.emplace_back(m.name, MagicMention::marker(m.id));
    longestFirst(markerList);
    for (const MarkerLabel& m : markers) general.emplace_back(m.name, MagicMention::marker(m.id));
    longestFirst(general);
    Candidates clipList;
    for (const ClipLabel& c : clips) clipList.emplace_back(c.name, MagicMention::clip(c.id));
    longestFirst(clipList);
    Candidates folderList;
    for (const FolderLabel& f : folders) folderList.emplace_back(f.name, MagicMention::folder(f.path, false));
    // The ":only" form is longer than the plain name and so is tried first. Otherwise
    // "@folder:Trip:only" would match "Trip", since ":" ends a name, and the rest would be left
    // over.
    for (const FolderLabel& f : folders)
        if (f.hasSubfolders()) folderList.emplace_back(f.name + QStringLiteral(":only"), MagicMention::folder(f.path, true));
    longestFirst(folderList);
    general_ = List(std::move(general));
    media_ = List(std::move(mediaList));
    markers_ = List(std::move(markerList));
    clips_ = List(std::move(clipList));
    folders_ = List(std::move(folderList));
}

std::vector<MagicMention::Found> MagicMention::Finder::find(const QString& text) const {
    std::vector<Found> out;
    if (!text.contains(u'@')) return out;

    struct Prefix {
        QLatin1String text;
        const List* list;
    };
    const std::array<Prefix, 4> prefixes{{{QLatin1String("marker:"), &markers_},
                                          {QLatin1String("media:"), &media_},
                                          {QLatin1String("clip:"), &clips_},
                                          {QLatin1String("folder:"), &folders_}}};
    // A named const vector lets the conditional below yield a reference instead of copying the
    // bucket.
    static const std::vector<std::size_t> none;

    const QStringView view(text);
    qsizetype position = 0;
    while (true) {
        const qsizetype at = text.indexOf(u'@', position);
        if (at < 0) break;
        // Moves past this "@" before any check, so each `continue` below resumes the scan behind
        // it and the loop always ends.
        position = at + 1;
        // An "@" inside a word (an e-mail address) starts nothing.
        if (at > 0 && !text[at - 1].isSurrogate() && isWordUnit(text[at - 1])) continue;

        // A prefix switches to its own list for good: if no name there fits, the general list is
        // not tried for this "@".
        const List* list = &general_;
        qsizetype nameStart = at + 1;
        for (const Prefix& p : prefixes)
            if (view.mid(at + 1).startsWith(p.text, Qt::CaseInsensitive)) {
                list = p.list;
                nameStart = at + 1 + p.text.size();
                break;
            }
        // Guards the read of `text[nameStart]` when the text ends right after "@" or a prefix.
        if (nameStart >= text.size()) continue;
        // Only the names that can start here, still longest first: those
        // filed under this character and those starting outside the plane.
        const std::optional<char16_t> key = firstKey(text[nameStart]);
        const auto filed = key ? list->byFirst.find(*key) : list->byFirst.end();
        const std::vector<std::size_t>& first = filed == list->byFirst.end() ? none : filed->second;
        const std::vector<std::size_t>& second = list->others;
        std::size_t i = 0, j = 0;
        while (i < first.size() || j < second.size()) {
            // Merges the two ascending index lists by taking the smaller index. With {0, 3} and
            // {1} the names are tried as 0, 1, 3, so the longest-first order holds across both.
            const bool fromFirst = j >= second.size() || (i < first.size() && first[i] < second[j]);
            const Candidate& c = list->names[fromFirst ? first[i++] : second[j++]];
            const qsizetype n = c.first.size();
            if (n == 0 || text.size() - nameStart < n) continue;
            if (view.mid(nameStart, n).compare(c.first, Qt::CaseInsensitive) != 0) continue;
            const qsizetype end = nameStart + n;
            // The name must end at a word boundary, so "@Beaches" is no mention of "Beach"; the
            // search then goes on with shorter names. A surrogate, such as an emoji's first half,
            // counts as a boundary.
            if (end < text.size() && !text[end].isSurrogate() && isWordUnit(text[end])) continue;
            // The range takes in the "@" and the prefix: "@clip:Solid" at position 4 gives
            // location 4, length 11. Lengths are in UTF-16 units.
            out.push_back({{at, end - at}, c.second});
            position = end;
            break;
        }
    }
    return out;
}

std::vector<MagicMention::ClipLabel> MagicMention::clipLabels(const Project& project) {
    // The sound half of a linked picture clip is not offered on its own.
    std::unordered_set<Uuid> pictureLinks;
    // Links are gathered in a pass of their own because an audio clip may come before its picture
    // clip in the project. Linked audio without any picture clip is still offered.
    for (const Clip& c : project.clips)
        if (c.kind != ClipKind::audio && c.linkID) pictureLinks.insert(*c.linkID);
    std::vector<const Clip*> kept;
    for (const Clip& c : project.clips)
        if (!(c.kind == ClipKind::audio && c.linkID && pictureLinks.contains(*c.linkID))) kept.push_back(&c);
    // Earlier clips come first and, at the same start, higher tracks. This order also decides who
    // gets "·2", so moving a clip can change the labels of others.
    std::stable_sort(kept.begin(), kept.end(), [&](const Clip* a, const Clip* b) {
        if (a->start != b->start) return a->start < b->start;
        return trackOrder(project, a->trackID) < trackOrder(project, b->trackID);
    });

    std::vector<QString> names;
    names.reserve(kept.size());
    for (const Clip* c : kept) {
        QString base;
        if (c->kind == ClipKind::solid) {
            base = QStringLiteral("Solid");
        } else if (c->kind == ClipKind::text) {
            base = q(c->text.string).replace(u'\n', u' ');
            if (base.isEmpty()) base = QStringLiteral("Text");
        } else {
            const auto asset = project.asset(c->assetID);
            base = asset ? q(asset->name) : QStringLiteral("Missing");
        }
        base = trimSpacesAndTabs(base);
        // A title of 24 characters stays whole; one of 25 is cut to 22 plus "…". Counting
        // user-perceived characters keeps a combined character from being split.
        if (c->kind == ClipKind::text && characterCount(base.toStdString()) >= 25)
            base = trimSpacesAndTabs(q(firstCharacters(base.toStdString(), 22))) + QStringLiteral("\u2026");
        names.push_back(base);
    }
    // Has to follow the shortening, as two different long titles can become equal once cut.
    makeUnique(names);

    std::vector<ClipLabel> out;
    out.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const Clip& c = *kept[i];
        // Stays "A1" when the clip's track is found among neither kind. Track indexes count from
        // 0, so index 0 shows as "V1" or "A1".
        QString track = QStringLiteral("A1");
        if (auto v = project.trackIndex(c.trackID, TrackKind::video))
            track = QStringLiteral("V%1").arg(*v + 1);
        else if (auto a = project.trackIndex(c.trackID, TrackKind::audio))
            track = QStringLiteral("A%1").arg(*a + 1);
        out.push_back({c.id, names[i], c.kind, track, c.start});
    }
    return out;
}

std::vector<MagicMention::MarkerLabel> MagicMention::markerLabels(const Project& project) {
    // Sorts a copy, which leaves the project's own marker order alone. Markers at the same time
    // keep that order.
    std::vector<Marker> markers = project.markers ? project.markers->toVector() : std::vector<Marker>{};
    std::stable_sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) { return a.time < b.time; });
    std::vector<QString> names;
    for (const Marker& m : markers) {
        QString base = trimSpacesAndTabs(q(m.name));
        // Unnamed markers are called after their tint, so several of one tint are told apart only
        // by the suffix from `makeUnique`.
        if (base.isEmpty()) base = tintName(m.tint) + QStringLiteral(" marker");
        names.push_back(base);
    }
    makeUnique(names);
    std::vector<MarkerLabel> out;
    for (std::size_t i = 0; i < markers.size(); ++i)
        out.push_back({markers[i].id, names[i], markers[i].time, markers[i].tint});
    return out;
}

std::vector<MagicMention::FolderLabel> MagicMention::folderLabels(const Project& project) {
    const MediaTree tree(project);
    std::vector<std::string> paths;
    // Lists each folder before its subfolders. It is a `std::function` because the lambda has to
    // call itself by name; nullopt asks for the top-level folders.
    std::function<void(const std::optional<std::string>&)> walk = [&](const std::optional<std::string>& in) {
        for (const std::string& path : tree.folders(in)) {
            paths.push_back(path);
            walk(path);
        }
    };
    walk(std::nullopt);

    std::vector<FolderLabel> out;
    for (const std::string& path : paths) {
        FolderLabel f{path, q(lastPathComponent(path)), q(tree.label(path)), {}, {}};
        for (const MediaAsset& a : project.assets) {
            auto place = tree.place.find(a.id);
            if (place == tree.place.end()) continue;
            // `files` takes in everything below the folder, `direct` only what lies in it. A
            // folder holding nothing but filled subfolders thus has files but an empty `direct`.
            if (liesAtOrUnder(place->second, path)) f.files.push_back(a.id);
            if (place->second == path) f.direct.push_back(a.id);
        }
        // Folders with no file at any depth are not offered.
        if (!f.files.empty()) out.push_back(std::move(f));
    }
    // All names are counted before any is changed, so both of two "Audio" folders switch to their
    // tree label, not just the second.
    std::unordered_map<std::u16string, int> count;
    for (const FolderLabel& f : out) ++count[f.name.toLower().toStdU16String()];
    for (FolderLabel& f : out)
        if (count[f.name.toLower().toStdU16String()] >= 2) f.name = f.label;
    return out;
}

std::vector<Uuid> MagicMention::FolderLabel::filesFor(const QString& text, bool only) const {
    // Falls back to all files when none lies directly in the folder, so the answer isn't empty for
    // a folder of subfolders. The wording is judged on the whole text and so affects every folder
    // mentioned in it.
    if ((only || onlyDirect(text)) && !direct.empty()) return direct;
    return files;
}

QString MagicMention::plain(const QString& text, const CowVector<MediaAsset>& media,
                            const std::vector<ClipLabel>& clips, const std::vector<MarkerLabel>& markers,
                            const std::vector<FolderLabel>& folders) {
    const std::vector<Found> found = find(text, media, clips, markers, folders);
    if (found.empty()) return text;
    QString out = text;
    // Goes backwards because a replacement changes the length of the text behind it; the ranges
    // still to come lie in front and stay valid.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const MagicMention& m = it->mention;
        // The mention's own text is the default, so one whose id or path is no longer in the lists
        // stays as written.
        QString words = text.mid(it->range.location, it->range.length);
        switch (m.kind) {
        case Kind::playhead: words = QStringLiteral("the playhead"); break;
        case Kind::selected: words = QStringLiteral("the selected clips"); break;
        case Kind::range: words = QStringLiteral("the marked range"); break;
        case Kind::media:
            if (const MediaAsset* a = assetWithId(media, m.id)) words = q(a->name);
            break;
        case Kind::clip:
            for (const ClipLabel& c : clips)
                if (c.id == m.id) {
                    words = QStringLiteral("the clip ") + c.name;
                    break;
                }
            break;
        case Kind::marker:
            for (const MarkerLabel& k : markers)
                if (k.id == m.id) {
                    words = clock(k.time);
                    break;
                }
            break;
        case Kind::folder:
            for (const FolderLabel& f : folders)
                if (f.path == m.path) {
                    words = folderPhrase(text, m, f, media);
                    break;
                }
            break;
        }
        out.replace(it->range.location, it->range.length, words);
    }
    return out;
}

QString MagicMention::markersAsTimes(const QString& text, const Project& project) {
    const std::vector<MarkerLabel> markers = markerLabels(project);
    if (markers.empty()) return text;
    // Media and clips are passed although only markers are replaced: a name that belongs to a file
    // by length or tie must not be turned into a marker's time.
    const std::vector<Found> found = find(text, project.assets, clipLabels(project), markers, {});
    QString out = text;
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        if (it->mention.kind != Kind::marker) continue;
        for (const MarkerLabel& k : markers)
            if (k.id == it->mention.id) {
                out.replace(it->range.location, it->range.length, clock(k.time));
                break;
            }
    }
    return out;
}

// Formats as m:ss or h:mm:ss with up to two decimals: 3725.5 has 1 hour, 2 minutes and "05.50",
// which gives "1:02:05.5".
QString MagicMention::clock(double seconds) {
    // Rounding comes before the split into minutes and seconds, so 59.999 becomes 60 and reads
    // "1:00", not "0:60".
    double v = std::round(seconds * 100) / 100;  // halves away from zero
    // Written as a negation so that NaN becomes 0 along with negative values.
    if (!(v > 0)) v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%05.2f", std::fmod(v, 60));
    std::string secs = buf;
    while (!secs.empty() && secs.back() == '0') secs.pop_back();
    // The zeros are stripped only as far as the point, so "00.00" ends as "00" and keeps its whole
    // seconds.
    if (!secs.empty() && secs.back() == '.') secs.pop_back();
    const long long whole = static_cast<long long>(v);
    const long long hours = whole / 3600;
    const long long minutes = (whole % 3600) / 60;
    if (hours == 0) std::snprintf(buf, sizeof buf, "%lld:", minutes);
    else std::snprintf(buf, sizeof buf, "%lld:%02lld:", hours, minutes);
    return QString::fromLatin1(buf) + QString::fromLatin1(secs.c_str());
}

bool MagicMention::onlyDirect(const QString& text) {
    // Matched as substrings of the normalized text, so entries must be lower case, without
    // hyphens, and spell "subfolder" as one word; "no subfolder" also covers "no subfolders". Keep
    // the array size equal to the number of entries, since a spare slot would be a null pointer.
    static const std::array<const char*, 36> phrases{
        "directly in", "top level", "only this folder", "only the folder", "only in this folder",
        "only in the folder", "just this folder", "just the folder", "just in this folder", "only what's in",
        "only whats in", "not the subfolder", "no subfolder", "without subfolder", "without the subfolder",
        "exclude subfolder", "excluding subfolder", "excluding the subfolder", "skip the subfolder",
        "skip subfolder", "ignore the subfolder", "ignore subfolder", "not subfolder", "not in subfolder",
        "not in the subfolder", "not the folders inside", "not in the folders inside", "not the folders in",
        "not from the folders inside", "without the folders inside", "ignore the folders inside",
        "skip the folders inside", "leave out the folders inside", "not the nested", "no nested", "not nested"};
    QString t = text.toLower();
    // Hyphens go first, so "Sub-folder" becomes "sub folder" and then "subfolder", and "top-level"
    // matches "top level".
    t.replace(u'-', u' ');
    t.replace(QStringLiteral("sub folder"), QStringLiteral("subfolder"));
    for (const char* p : phrases)
        if (t.contains(QLatin1String(p))) return true;
    return false;
}

}  // namespace qf
