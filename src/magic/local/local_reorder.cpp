// Reordering the shots of the main video track, as an order ask says: swap
// two, put one in front of or after another, or move one to the start or
// the end, or play them all in the opposite order.

#include <algorithm>

#include "magic/local/local_pointed.h"
#include "magic/local/local_support.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

namespace {

enum class MoveKind { swap, inFront, after, toStart, toEnd, reverse };

}  // namespace

std::optional<Outcome> LocalPointed::reorder(const Ask& ask, const Project& project) {
    const std::vector<Uuid>& ids = ask.target.named;
    std::optional<MoveKind> kind;
    if (ask.value == "reverse") kind = MoveKind::reverse;
    if (ids.empty() && kind != MoveKind::reverse) return std::nullopt;
    if (ask.value == "swap") kind = MoveKind::swap;
    if (ask.value == "before") kind = MoveKind::inFront;
    if (ask.value == "after") kind = MoveKind::after;
    if (ask.value == "start") kind = MoveKind::toStart;
    if (ask.value == "end") kind = MoveKind::toEnd;
    if (!kind || (ids.size() < 2 && *kind != MoveKind::toStart && *kind != MoveKind::toEnd && *kind != MoveKind::reverse))
        return std::nullopt;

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
    if (*kind == MoveKind::reverse && shots.size() < 2)
        return Outcome::saying("There's only one shot, so there's no order to turn around.");
    const auto labels = MagicMention::clipLabels(project);
    auto name = [&](const Uuid& id) -> std::string {
        if (auto a = project.asset(id)) return a->name;
        for (const auto& l : labels)
            if (l.id == id) return l.name.toStdString();
        return "that clip";
    };
    auto names = [&](const std::vector<Uuid>& list) {
        std::string out;
        for (std::size_t i = 0; i < list.size(); ++i)
            out += (i == 0 ? "" : i + 1 == list.size() ? " and " : ", ") + name(list[i]);
        return out;
    };
    // "Swap the duck, the towpath and the rope knot": a swap is of two shots, and which two of
    // three (or what order) is meant can't be told, so it is asked back and nothing moves.
    if (*kind == MoveKind::swap && ids.size() > 2)
        return Outcome::saying("A swap changes the places of two shots, and this names " + std::to_string(ids.size()) +
                               ": " + names(ids) +
                               ". Say which two to swap, or the order you want (\u201cput " + name(ids.back()) +
                               " before " + name(ids.front()) +
                               "\u201d, \u201creverse the order of " + names(ids) +
                               "\u201d); nothing was moved.");
    std::vector<Clip> order = shots;
    std::string said;
    std::optional<Clip> moving;
    if (*kind == MoveKind::reverse && ids.size() >= 2) {
        // The shots named, the other way round among the places they hold; the rest stay.
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < order.size(); ++i)
            if (std::any_of(ids.begin(), ids.end(), [&](const Uuid& id) {
                    return order[i].id == id || order[i].assetID == id;
                }))
                at.push_back(i);
        if (at.size() < 2) return Outcome::saying("Fewer than two of " + names(ids) + " are in the edit, so there's no order to turn around.");
        for (std::size_t i = 0, j = at.size() - 1; i < j; ++i, --j) std::swap(order[at[i]], order[at[j]]);
        said = "Put " + names(ids) + " in the opposite order; the other shots kept their places.";
        moving = order[at.front()];
    } else if (*kind == MoveKind::reverse) {
        std::reverse(order.begin(), order.end());
        said = "Put the " + std::to_string(shots.size()) + " shots in the opposite order.";
        moving = shots.front();
    }
    const bool pair = ids.size() >= 2;
    for (std::size_t i = 0; *kind != MoveKind::reverse && i < (pair ? 2u : 1u); ++i)
        if (project.clip(ids[i]) && !shot(ids[i]))
            return Outcome::saying("Local can only move shots on the main video track, and " + name(ids[i]) +
                                   " isn't one. For that, use Claude or ChatGPT.");
    if (*kind != MoveKind::reverse) moving = shot(ids[0]);
    if (!moving) return Outcome::saying(name(ids[0]) + " isn't in the edit, so there's nothing to move.");

    auto without = [&](std::vector<Clip> list) {
        std::erase_if(list, [&](const Clip& c) { return c.id == moving->id; });
        return list;
    };
    if (*kind == MoveKind::toStart || *kind == MoveKind::toEnd) {
        order = without(order);
        if (*kind == MoveKind::toStart) {
            order.insert(order.begin(), *moving);
            said = "Moved " + name(ids[0]) + " to the start.";
        } else {
            order.push_back(*moving);
            said = "Moved " + name(ids[0]) + " to the end.";
        }
    } else if (*kind != MoveKind::reverse) {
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
