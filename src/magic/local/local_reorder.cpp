// Reordering the shots of the main video track: swap two, put one in front
// of or after another, or move one to the start or the end.

#include <algorithm>
#include <cctype>

#include "magic/local/local_brain.h"
#include "magic/local/local_pointed.h"
#include "magic/local/local_support.h"
#include "magic/local/request_text.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

namespace {

enum class MoveKind { swap, inFront, after, toStart, toEnd };

struct Named {
    qsizetype at = 0;
    Uuid id;
};

// Shots named in the request, by where they are named.
std::vector<Uuid> namedShots(const std::string& request, const Project& project) {
    const QString text = QString::fromStdString(request);
    const auto mentions = clipMentions(request, project);
    std::vector<Named> named;
    for (const auto& f : mentions)
        if (f.mention.kind == MagicMention::Kind::media || f.mention.kind == MagicMention::Kind::clip)
            named.push_back({f.range.location, f.mention.id});
    for (const auto& item : LocalBrain::named(request, project.assets.toVector())) {
        if (std::any_of(named.begin(), named.end(), [&](const Named& n) { return n.id == item.id; })) continue;
        const auto at = text.indexOf(request_text::baseName(QString::fromStdString(item.name)), 0, Qt::CaseInsensitive);
        if (at < 0) continue;
        const bool inMention = std::any_of(mentions.begin(), mentions.end(), [&](const MagicMention::Found& f) {
            return at >= f.range.location && at - f.range.location < f.range.length;
        });
        if (!inMention) named.push_back({at, item.id});
    }
    std::stable_sort(named.begin(), named.end(), [](const Named& a, const Named& b) { return a.at < b.at; });
    std::vector<Uuid> ids;
    for (const auto& n : named) ids.push_back(n.id);
    return ids;
}

std::optional<MoveKind> moveKind(const std::string& lowered, std::size_t named) {
    if (named >= 2) {
        if (says(lowered, {"swap", "switch", "trade places", "flip"})) return MoveKind::swap;
        if (says(lowered, {"in front of", "infront of", "before", "ahead of", "earlier than"})) return MoveKind::inFront;
        if (says(lowered, {"after", "behind", "following", "later than"})) return MoveKind::after;
    }
    if (says(lowered, {"to the start", "to the beginning", "to the front", "at the start", "at the beginning", "open on",
                       "open with", "start with", "start on", "begin with", "first shot", "go first", "come first"}))
        return MoveKind::toStart;
    if (says(lowered, {"to the end", "at the end", "end on", "end with", "close on", "close with", "last shot",
                       "go last", "come last"}))
        return MoveKind::toEnd;
    // "Put @city first", "move @photo last".
    std::string end = lowered;
    while (!end.empty() && !std::isalnum(static_cast<unsigned char>(end.back()))) end.pop_back();
    const std::string lastWord = end.substr(end.find_last_of(' ') == std::string::npos ? 0 : end.find_last_of(' ') + 1);
    if (says(lowered, {"put", "move", "place", "have"}) && (lastWord == "first" || lastWord == "last"))
        return lastWord == "first" ? MoveKind::toStart : MoveKind::toEnd;
    return std::nullopt;
}

}  // namespace

std::optional<Outcome> LocalPointed::reorder(const std::string& request, const Project& project) {
    const std::string lowered = request_text::lowered(request);
    const auto ids = namedShots(request, project);
    if (ids.empty()) return std::nullopt;
    const auto kind = moveKind(lowered, ids.size());
    if (!kind) return std::nullopt;

    const auto main = mainVideoTrack(project, isPicture);
    if (!main) return std::nullopt;
    if (project.isLocked(*main)) return Outcome::saying("The main video track is locked, so nothing was moved.");

    std::vector<Clip> shots;
    for (const auto& c : project.clips)
        if (c.trackID == *main && isPicture(c)) shots.push_back(c);
    std::stable_sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });

    auto shot = [&](const Uuid& id) -> std::optional<Clip> {
        for (const auto& s : shots)
            if (s.id == id) return s;
        for (const auto& s : shots)
            if (s.assetID == id) return s;
        return std::nullopt;
    };
    const auto labels = MagicMention::clipLabels(project);
    auto name = [&](const Uuid& id) -> std::string {
        if (auto a = project.asset(id)) return a->name;
        for (const auto& l : labels)
            if (l.id == id) return l.name.toStdString();
        return "that clip";
    };
    const bool pair = ids.size() >= 2;
    for (std::size_t i = 0; i < (pair ? 2u : 1u); ++i)
        if (project.clip(ids[i]) && !shot(ids[i]))
            return Outcome::saying("Local can only move shots on the main video track, and " + name(ids[i]) +
                                   " isn't one. For that, use Claude or ChatGPT.");
    const auto moving = shot(ids[0]);
    if (!moving) return Outcome::saying(name(ids[0]) + " isn't in the edit, so there's nothing to move.");

    std::vector<Clip> order = shots;
    auto without = [&](std::vector<Clip> list) {
        std::erase_if(list, [&](const Clip& c) { return c.id == moving->id; });
        return list;
    };
    std::string said;
    if (*kind == MoveKind::toStart || *kind == MoveKind::toEnd) {
        order = without(order);
        if (*kind == MoveKind::toStart) {
            order.insert(order.begin(), *moving);
            said = "Moved " + name(ids[0]) + " to the start.";
        } else {
            order.push_back(*moving);
            said = "Moved " + name(ids[0]) + " to the end.";
        }
    } else {
        const auto target = pair ? shot(ids[1]) : std::nullopt;
        if (!target || target->id == moving->id)
            return Outcome::saying(name(ids[1]) + " isn't in the edit, so there's nothing to move it next to.");
        if (*kind == MoveKind::swap) {
            auto a = std::find_if(order.begin(), order.end(), [&](const Clip& c) { return c.id == moving->id; });
            auto b = std::find_if(order.begin(), order.end(), [&](const Clip& c) { return c.id == target->id; });
            std::iter_swap(a, b);
            said = "Swapped " + name(ids[0]) + " and " + name(ids[1]) + ".";
        } else {
            order = without(order);
            auto at = std::find_if(order.begin(), order.end(), [&](const Clip& c) { return c.id == target->id; });
            if (*kind == MoveKind::after) ++at;
            order.insert(at, *moving);
            said = "Put " + name(ids[0]) + (*kind == MoveKind::after ? " after " : " in front of ") + name(ids[1]) + ".";
        }
    }
    const bool same = std::equal(order.begin(), order.end(), shots.begin(), shots.end(),
                                 [](const Clip& a, const Clip& b) { return a.id == b.id; });
    if (same) return Outcome::saying(said.substr(0, said.size() - 1) + " — it was already there, so nothing changed.");

    std::map<Uuid, double> offsets;
    double cursor = shots.front().start;
    for (const auto& s : order) {
        offsets[s.id] = cursor - s.start;
        cursor += s.duration;
    }
    auto apply = [offsets](Project& p) {
        std::map<Uuid, double> links;
        for (const auto& c : p.clips)
            if (offsets.contains(c.id) && c.linkID && !links.contains(*c.linkID)) links[*c.linkID] = offsets.at(c.id);
        p.clips.mutateWhere(
            [&](const Clip& c) {
                return offsets.contains(c.id) || (c.linkID && links.contains(*c.linkID) && !p.isLocked(c.trackID));
            },
            [&](Clip& c) { c.start += offsets.contains(c.id) ? offsets.at(c.id) : links.at(*c.linkID); });
    };
    return planned(project, {MagicEdit::change(moving->id, "Move", apply)}, said);
}

}  // namespace qf
