/*
 * Turns the text of a mention being typed into the options offered for it. The query is folded
 * once, then a prefix such as "clip:" sends the rest to that kind's own list, while a query
 * without one gets a mixed list of fixed words, markers and files. Clip, marker and folder labels
 * are built together and kept until the storage they come from changes. Matching depends on names
 * being folded the same way as the query.
 */
#include "prompt/popover/mention_choices.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/transport.h"

namespace qf {

namespace {

const QString kSeparator = QStringLiteral("  \u00B7  ");
const QString kArrow = QStringLiteral("  \u203A");

QString idOf(const Uuid& id) { return QString::fromStdString(id.toString()); }

// Names and queries compare as they read: an accented letter typed as one
// character matches the same letter stored as a letter and its accent (as
// files copied from some systems are named), and letter case is ignored.
QString folded(const QString& text) { return text.normalized(QString::NormalizationForm_C).toLower(); }

// Media kind words of "media:"; "images" counts here but not among clip kinds.
const std::unordered_map<QString, MediaKind>& mediaKinds() {
    // The keys are lower case because they are looked up with the folded query. Only a whole word
    // counts: "media:video" lists the video files, while "media:vide" is matched against file
    // names.
    static const std::unordered_map<QString, MediaKind> kinds{
        {"video", MediaKind::video}, {"videos", MediaKind::video}, {"audio", MediaKind::audio},
        {"sound", MediaKind::audio}, {"music", MediaKind::audio},  {"photo", MediaKind::image},
        {"photos", MediaKind::image}, {"image", MediaKind::image}, {"images", MediaKind::image}};
    return kinds;
}

const std::unordered_map<QString, ClipKind>& clipKinds() {
    static const std::unordered_map<QString, ClipKind> kinds{
        {"text", ClipKind::text},   {"texts", ClipKind::text},   {"title", ClipKind::text},
        {"titles", ClipKind::text}, {"solid", ClipKind::solid},  {"solids", ClipKind::solid},
        {"video", ClipKind::video}, {"videos", ClipKind::video}, {"audio", ClipKind::audio},
        {"sound", ClipKind::audio}, {"music", ClipKind::audio},  {"photo", ClipKind::image},
        {"photos", ClipKind::image}, {"image", ClipKind::image}};
    return kinds;
}

QString kindName(ClipKind kind) {
    switch (kind) {
    case ClipKind::video: return QStringLiteral("Video");
    case ClipKind::audio: return QStringLiteral("Audio");
    case ClipKind::image: return QStringLiteral("Photo");
    case ClipKind::solid: return QStringLiteral("Solid");
    case ClipKind::text: return QStringLiteral("Text");
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return {};
}

// Things whose name begins with `rest`, then (for a rest without spaces)
// those that hold it further in; each once, in the list's own order. `keys`,
// when it has one for each thing, holds the names already in lower case.
template <typename Range, typename Name>
auto matching(const QString& rest, const Range& things, Name name, const std::vector<QString>* keys = nullptr) {
    using T = std::remove_cvref_t<decltype(*std::begin(things))>;
    // These point into `things`, so the range must outlive the result and stay unchanged while it
    // is used.
    std::vector<const T*> out;
    std::vector<const T*> inside;
    // An empty rest is a prefix of every name, so everything is listed in order by the first test.
    // With "cut", the names "Final cut" and "Cut 2" come out as "Cut 2", "Final cut"; with "cut 2"
    // only names that begin so are taken.
    const bool contains = !rest.isEmpty() && !rest.contains(u' ');
    // Keys are paired with things by index. When the sizes differ they are ignored and each name
    // is folded here instead, which gives the same matches at more cost.
    const bool keyed = keys && keys->size() == static_cast<std::size_t>(std::size(things));
    std::size_t i = 0;
    for (const T& thing : things) {
        const QString lower = keyed ? (*keys)[i] : folded(name(thing));
        ++i;
        if (lower.startsWith(rest))
            out.push_back(&thing);
        else if (contains && lower.contains(rest))
            inside.push_back(&thing);
    }
    out.insert(out.end(), inside.begin(), inside.end());
    return out;
}

MentionOption clipOption(const MagicMention::ClipLabel& label) {
    return {idOf(label.id), QStringLiteral("clip:") + label.name,
            label.track + kSeparator + MentionText::clock(label.start) + kSeparator + kindName(label.kind)};
}

// The true and false are written out because the tint comes after them.
MentionOption markerOption(const MagicMention::MarkerLabel& label) {
    return {idOf(label.id), QStringLiteral("marker:") + label.name,
            QStringLiteral("Marker") + kSeparator + MentionText::clock(label.time), true, false,
            MentionText::tint(label.tint)};
}

MentionOption fileOption(const MediaAsset& asset) {
    QString detail;
    switch (asset.kind) {
    case MediaKind::video: detail = MentionText::duration(asset.duration) + kSeparator + "Video"; break;
    case MediaKind::audio: detail = MentionText::duration(asset.duration) + kSeparator + "Audio"; break;
    case MediaKind::image: detail = QStringLiteral("Photo"); break;
    }
    return {idOf(asset.id), QString::fromStdString(asset.name), detail};
}

// Gives one option for the folder with all its files and, where it makes a difference, a second
// for the files directly in it. The label is shown only when it says more than the name.
std::vector<MentionOption> folderOptions(const MagicMention::FolderLabel& f) {
    const QString all = MentionText::count(f.files.size(), "file");
    std::vector<MentionOption> out;
    out.push_back({QString::fromStdString(f.path), QStringLiteral("folder:") + f.name,
                   f.label == f.name ? all : f.label + kSeparator + all});
    // With 5 files of which 2 are direct, both options appear. With none direct the second would
    // stand for nothing, and with all 5 direct it would repeat the first.
    if (!f.direct.empty() && f.direct.size() < f.files.size())
        out.push_back({QString::fromStdString(f.path) + ":only", QStringLiteral("folder:") + f.name + ":only",
                       QStringLiteral("no sub-folders, ") + MentionText::count(f.direct.size(), "file")});
    return out;
}

std::vector<MentionOption> files(const QString& rest, const Project& project) {
    std::vector<MentionOption> out;
    // The same result as matching an empty rest, without folding every name.
    if (rest.isEmpty()) {
        for (const MediaAsset& a : project.assets) out.push_back(fileOption(a));
        return out;
    }
    for (const MediaAsset* a : matching(rest, project.assets, [](const MediaAsset& a) { return QString::fromStdString(a.name); }))
        out.push_back(fileOption(*a));
    return out;
}

std::vector<MentionOption> clips(const QString& rest, const MentionLabels& labels) {
    std::vector<MentionOption> out;
    // A kind word wins over names: "clip:title" lists the text clips even if some clip is called
    // "Title card", and gives an empty list when there are none. "clip:title c" is no kind word
    // and goes by name.
    if (auto kind = clipKinds().find(rest); kind != clipKinds().end()) {
        for (const auto& label : labels.clips)
            if (label.kind == kind->second) out.push_back(clipOption(label));
        return out;
    }
    for (const auto* label : matching(rest, labels.clips, [](const auto& l) { return l.name; }, &labels.clipKeys))
        out.push_back(clipOption(*label));
    return out;
}

std::vector<MentionOption> folders(const QString& rest, const MentionLabels& labels) {
    std::vector<MentionOption> out;
    // A folder's name, a colon and some of "only": its direct-files choice alone.
    std::vector<const MagicMention::FolderLabel*> named;
    for (const auto& f : labels.folders) {
        const QString n = folded(f.name);
        // For a folder "Trips", the rests "trips:", "trips:o" and "trips:only" pass, while "trips"
        // and "trips:x" don't. Folders sharing a name are all taken.
        if (rest.startsWith(n + ":") && (n + ":only").startsWith(rest)) named.push_back(&f);
    }
    if (!named.empty()) {
        // Comparing with the colon included drops the whole-folder option: "folder:trips" doesn't
        // start with "folder:trips:o", but "folder:trips:only" does. A folder without a
        // direct-files option adds nothing, so the list can be empty.
        const QString wanted = QStringLiteral("folder:") + rest;
        for (const auto* f : named)
            for (MentionOption& o : folderOptions(*f))
                if (folded(o.name).startsWith(wanted)) out.push_back(std::move(o));
        return out;
    }
    // Folders whose name starts with the rest come first, then those that only hold it somewhere
    // in their label. The second pass skips what the first took, so no folder is listed twice.
    std::vector<const MagicMention::FolderLabel*> chosen;
    for (const auto& f : labels.folders)
        if (folded(f.name).startsWith(rest)) chosen.push_back(&f);
    if (!rest.isEmpty())
        for (const auto& f : labels.folders)
            if (!folded(f.name).startsWith(rest) && folded(f.label).contains(rest)) chosen.push_back(&f);
    for (const auto* f : chosen)
        for (MentionOption& o : folderOptions(*f)) out.push_back(std::move(o));
    return out;
}

std::vector<MentionOption> plainList(const QString& q, const MentionInputs& in) {
    const Project& project = in.project;
    std::vector<MentionOption> fixed;
    const std::size_t selected = MentionText::selectedClips(project, in.selection);
    // This entry stays in the list with nothing selected, with a hint for its detail and its flag
    // false. The entries below are left out when they have nothing to offer.
    fixed.push_back({"selected", "selected", selected == 0 ? "Select clips first" : MentionText::count(selected, "clip"),
                     selected > 0});
    fixed.push_back({"playhead", "playhead", MentionText::clock(in.playhead)});
    if (auto range = project.playRange())
        fixed.push_back({"in-out", "in-out", MentionText::clock(range->start) + " to " + MentionText::clock(range->end)});
    if (!project.assets.empty())
        fixed.push_back({"media", "media:", MentionText::count(project.assets.size(), "file") + kArrow, true, true});
    if (!in.labels.folders.empty())
        fixed.push_back({"folder", "folder:", MentionText::count(in.labels.folders.size(), "folder") + kArrow, true, true});
    if (!in.labels.clips.empty())
        fixed.push_back({"clip", "clip:", QString::number(in.labels.clips.size()) + " on the timeline" + kArrow, true,
                         true});
    if (!in.labels.markers.empty())
        fixed.push_back({"marker", "marker:", QString::number(in.labels.markers.size()) + " on the timeline" + kArrow,
                         true, true});

    std::vector<MentionOption> out;
    // The names in `fixed` are lower case already, so they can be compared with the folded query
    // directly.
    for (MentionOption& o : fixed)
        if (o.name.startsWith(q)) out.push_back(std::move(o));
    // Without this stop, an empty query would match every marker and file and bury the fixed
    // words.
    if (q.isEmpty()) return out;
    // Markers by the start of their name only; clips and folders have their own lists.
    const bool keyed = in.labels.markerKeys.size() == in.labels.markers.size();
    for (std::size_t i = 0; i < in.labels.markers.size(); ++i) {
        const auto& m = in.labels.markers[i];
        if ((keyed ? in.labels.markerKeys[i] : folded(m.name)).startsWith(q)) out.push_back(markerOption(m));
    }
    for (MentionOption& o : files(q, project)) out.push_back(std::move(o));
    return out;
}

// What the labels are made of, held so that an unchanged part is recognised
// by its shared storage rather than compared element by element.
struct LabelSources {
    // Each part of the project that the labels are built from needs a field here and a test in
    // `sameAs`; otherwise a change to it would leave old labels in use.
    CowVector<Clip> clips;
    CowVector<MediaAsset> assets;
    CowVector<Track> video;
    CowVector<Track> audio;
    std::optional<CowVector<Marker>> markers;
    std::optional<CowVector<MediaFolder>> folders;
    std::optional<CowVector<std::string>> hidden;

    static LabelSources of(const Project& p) {
        // The values follow the order of the fields. Video and audio tracks have the same type, so
        // swapping them would still compile.
        return {p.clips, p.assets, p.videoTracks, p.audioTracks, p.markers, p.folders, p.hiddenMedia};
    }
    template <typename T>
    static bool same(const std::optional<CowVector<T>>& a, const std::optional<CowVector<T>>& b) {
        // A missing list and a present but empty one count as different.
        if (a.has_value() != b.has_value()) return false;
        return !a || a->sharesStorageWith(*b);
    }
    bool sameAs(const LabelSources& o) const {
        // Equal contents in separate storage count as a change, which costs only a rebuild.
        return clips.sharesStorageWith(o.clips) && assets.sharesStorageWith(o.assets) &&
               video.sharesStorageWith(o.video) && audio.sharesStorageWith(o.audio) && same(markers, o.markers) &&
               same(folders, o.folders) && same(hidden, o.hidden);
    }
};

}  // namespace

MentionLabels MentionLabels::of(const Project& project) {
    MentionLabels labels;
    labels.clips = MagicMention::clipLabels(project);
    labels.markers = MagicMention::markerLabels(project);
    labels.folders = MagicMention::folderLabels(project);
    // The keys run parallel to the labels, index for index. `matching` checks only that the sizes
    // agree, so sorting one without the other would pair names with the wrong items.
    labels.clipKeys.reserve(labels.clips.size());
    for (const auto& c : labels.clips) labels.clipKeys.push_back(folded(c.name));
    labels.markerKeys.reserve(labels.markers.size());
    for (const auto& m : labels.markers) labels.markerKeys.push_back(folded(m.name));
    return labels;
}

std::shared_ptr<const MentionLabels> MentionLabels::cached(const Project& project) {
    // One entry: every box on screen shows the active tab's project.
    static std::optional<LabelSources> sources;
    // Callers share ownership, so labels handed out earlier stay valid after a newer set replaces
    // them here. Nothing locks these two variables, so calls must come from one thread.
    static std::shared_ptr<const MentionLabels> labels;
    LabelSources now = LabelSources::of(project);
    if (!labels || !sources || !sources->sameAs(now)) {
        labels = std::make_shared<const MentionLabels>(of(project));
        sources = std::move(now);
    }
    return labels;
}

std::vector<MentionOption> MentionOption::list(const QString& query, const MentionInputs& in) {
    // "Clip:Intro" becomes "clip:intro" and leaves the rest "intro". The lists below all expect
    // this folded form.
    const QString q = folded(query);
    struct Branch {
        QLatin1String prefix;
        int which;
    };
    static const Branch branches[] = {{QLatin1String("clip:"), 0},
                                      {QLatin1String("marker:"), 1},
                                      {QLatin1String("folder:"), 2},
                                      {QLatin1String("media:"), 3}};
    for (const Branch& b : branches) {
        // The colon is part of the prefix: plain "clip" falls through to the mixed list, which
        // offers "clip:" as its next step. Once a prefix matches, its list is returned even when
        // empty.
        if (!q.startsWith(b.prefix)) continue;
        const QString rest = q.mid(b.prefix.size());
        switch (b.which) {
        case 0: return clips(rest, in.labels);
        case 1: {
            std::vector<MentionOption> out;
            for (const auto* m :
                 matching(rest, in.labels.markers, [](const auto& l) { return l.name; }, &in.labels.markerKeys))
                out.push_back(markerOption(*m));
            return out;
        }
        case 2: return folders(rest, in.labels);
        default: {
            if (auto kind = mediaKinds().find(rest); kind != mediaKinds().end()) {
                std::vector<MentionOption> out;
                for (const MediaAsset& a : in.project.assets)
                    if (a.kind == kind->second) out.push_back(fileOption(a));
                return out;
            }
            return files(rest, in.project);
        }
        }
    }
    return plainList(q, in);
}

std::vector<MentionOption> MentionOption::list(const QString& query, const EditorModel& model) {
    const Project& project = model.project();
    // Held in a local so that the labels last through the call below.
    const auto labels = MentionLabels::cached(project);
    return list(query, MentionInputs{project, model.state().selection(), model.transport().playhead(), *labels});
}

namespace MentionText {

QString clock(double seconds) {
    // Times below zero show as 0:00.0. For 65.5 the whole minutes give 1 and the remainder 5.5 is
    // padded to four characters, making "1:05.5".
    const double t = std::max(seconds, 0.0);
    const long long whole = static_cast<long long>(t);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lld:%04.1f", whole / 60, std::fmod(t, 60.0));
    return QString::fromLatin1(buffer);
}

QString duration(double seconds) {
    // Rounded before it is split, so 59.6 becomes 60 and shows as "1:00" rather than "0:60".
    // Minutes aren't carried into hours: 3725 shows as "62:05".
    const long long s = std::llround(std::max(seconds, 0.0));
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", s / 60, s % 60);
    return QString::fromLatin1(buffer);
}

QString count(std::size_t n, const QString& noun) {
    // Only an "s" is added, so the noun must form its plural that way; 0 gives "0 files".
    return QString::number(n) + " " + noun + (n == 1 ? "" : "s");
}

std::size_t selectedClips(const Project& project, const std::set<Uuid>& selection) {
    // Counted in a pass of its own because an audio clip may come before its linked partner in the
    // project.
    std::unordered_map<Uuid, int> links;  // selected clips per link id
    for (const Clip& c : project.clips)
        if (selection.contains(c.id) && c.linkID) ++links[*c.linkID];
    std::size_t n = 0;
    for (const Clip& c : project.clips) {
        if (!selection.contains(c.id)) continue;
        // A selected video clip and its linked audio count as one clip: their link has 2 selected,
        // so the audio is passed over. The audio selected alone has 1 and is counted.
        if (c.kind == ClipKind::audio && c.linkID && links[*c.linkID] > 1) continue;
        ++n;
    }
    return n;
}

std::uint32_t tint(Marker::Tint tint) {
    switch (tint) {
    case Marker::Tint::white: return 0xEDEDEA;
    case Marker::Tint::yellow: return 0xF2B33D;
    case Marker::Tint::green: return 0x6CC08B;
    case Marker::Tint::blue: return 0x5B9BF0;
    case Marker::Tint::purple: return 0xB07CF0;
    case Marker::Tint::red: return 0xF0503C;
    }
    // A value outside the enumerators gets the same colour as white.
    return 0xEDEDEA;
}

}  // namespace MentionText

}  // namespace qf
