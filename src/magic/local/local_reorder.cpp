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
    std::vector<Uuid> ids = ask.target.named;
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
    // "Swap the first and the last clip": a shot named twice over (by its place and by its file)
    // is one shot of the swap.
    if (*kind == MoveKind::swap) {
        std::vector<Uuid> distinct, seen;
        for (const Uuid& id : ids) {
            const auto s = shot(id);
            const Uuid key = s ? s->id : id;
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
            seen.push_back(key);
            distinct.push_back(id);
        }
        if (distinct.size() < 2)
            return Outcome::saying(names(ids) + " are the same shot, so there's nothing to swap it with; nothing "
                                   "was moved.");
        ids = std::move(distinct);
    }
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
    for (std::size_t i = 0; *kind != MoveKind::reverse && i < ids.size(); ++i)
        if (project.clip(ids[i]) && !shot(ids[i]))
            return Outcome::saying("Local can only move shots on the main video track, and " + name(ids[i]) +
                                   " isn't one. For that, use Claude or ChatGPT.");
    // What moves: every shot named for the start or the end, the first `count` of them next to
    // other shots (the rest being the shots they go next to), the first one in a swap.
    std::size_t movedCount = 1;
    if (*kind == MoveKind::toStart || *kind == MoveKind::toEnd) movedCount = ids.size();
    if ((*kind == MoveKind::inFront || *kind == MoveKind::after) && ask.count > 0)
        movedCount = std::min(ids.size() - 1, std::size_t(ask.count));
    std::vector<Clip> movers;
    std::vector<Uuid> missing;
    for (std::size_t i = 0; *kind != MoveKind::reverse && i < movedCount; ++i) {
        const auto s = shot(ids[i]);
        if (!s) {
            missing.push_back(ids[i]);
            continue;
        }
        if (std::none_of(movers.begin(), movers.end(), [&](const Clip& m) { return m.id == s->id; }))
            movers.push_back(*s);
    }
    // Several shots moved together keep the order they play in.
    std::stable_sort(movers.begin(), movers.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    if (*kind != MoveKind::reverse) {
        if (movers.empty()) return Outcome::saying(names(missing) + " isn't in the edit, so there's nothing to move.");
        moving = movers.front();
    }
    std::vector<Uuid> moverIds;
    for (const Clip& m : movers) moverIds.push_back(m.id);
    const bool many = movers.size() > 1;
    const std::string moved = names(moverIds) + (many ? ", in the order they played," : "");
    const auto isMover = [&](const Clip& c) {
        return std::any_of(movers.begin(), movers.end(), [&](const Clip& m) { return m.id == c.id; });
    };
    auto without = [&](std::vector<Clip> list) {
        std::erase_if(list, isMover);
        return list;
    };
    if (*kind == MoveKind::toStart || *kind == MoveKind::toEnd) {
        order = without(order);
        if (*kind == MoveKind::toStart) {
            order.insert(order.begin(), movers.begin(), movers.end());
            said = "Moved " + moved + " to the start.";
        } else {
            order.insert(order.end(), movers.begin(), movers.end());
            said = "Moved " + moved + " to the end.";
        }
    } else if (*kind == MoveKind::swap) {
        const auto target = shot(ids[1]);
        if (!target)
            return Outcome::saying(name(ids[1]) + " isn't in the edit, so there's nothing to move it next to.");
        // "The clip after the beach" and "the city" said of one shot.
        if (target->id == moving->id)
            return Outcome::saying(name(ids[0]) + " and " + name(ids[1]) +
                                   " are the same shot, so there's nothing to swap it with; nothing was moved.");
        auto a = std::find_if(order.begin(), order.end(), [&](const Clip& c) { return c.id == moving->id; });
        auto b = std::find_if(order.begin(), order.end(), [&](const Clip& c) { return c.id == target->id; });
        std::iter_swap(a, b);
        said = "Swapped " + name(ids[0]) + " and " + name(ids[1]) + ".";
    } else if (*kind != MoveKind::reverse) {
        // Where they go: next to the shots named for it, which must play side by side once the
        // moved ones are out ("after the ridge and the forest"); shots apart are asked back.
        order = without(order);
        std::vector<Uuid> beside(ids.begin() + std::ptrdiff_t(movedCount), ids.end());
        std::vector<std::size_t> at;
        bool itself = false;
        for (const Uuid& id : beside) {
            const auto t = shot(id);
            itself = itself || (t && isMover(*t));
            if (!t || isMover(*t)) continue;
            for (std::size_t i = 0; i < order.size(); ++i)
                if (order[i].id == t->id && std::find(at.begin(), at.end(), i) == at.end()) at.push_back(i);
        }
        // "Move the shot after the beach before the city" where the shot after the beach is the
        // city: the shot said to move is the one it is to go next to.
        if (at.empty() && itself)
            return Outcome::saying(moved + " is the shot said to move and the one to put it next to, so " +
                                   std::string(many ? "they stay" : "it stays") + " where " + (many ? "they are" : "it is") +
                                   ". Name the shot to put " + (many ? "them" : "it") +
                                   (*kind == MoveKind::after ? " after" : " in front of") + "; nothing was moved.");
        if (at.empty())
            return Outcome::saying(names(beside) + " isn't in the edit, so there's nothing to move " +
                                   (many ? "them" : "it") + " next to.");
        std::sort(at.begin(), at.end());
        if (at.back() - at.front() + 1 != at.size())
            return Outcome::saying(names(beside) + " don't play side by side, so Local can't tell " +
                                   std::string(*kind == MoveKind::after ? "after" : "in front of") +
                                   " which of them to put " + names(moverIds) +
                                   ". Name the one shot to put " + (many ? "them" : "it") + (*kind == MoveKind::after ? " after" : " in front of") +
                                   "; nothing was moved.");
        const std::size_t place = *kind == MoveKind::after ? at.back() + 1 : at.front();
        order.insert(order.begin() + std::ptrdiff_t(place), movers.begin(), movers.end());
        said = "Put " + moved + (*kind == MoveKind::after ? " after " : " in front of ") + names(beside) + ".";
    }
    const std::string done = said;
    if (!missing.empty() && *kind != MoveKind::reverse)
        said += " " + names(missing) + (missing.size() > 1 ? " aren't" : " isn't") + " in the edit, so " +
                (missing.size() > 1 ? "they weren't" : "it wasn't") + " moved.";
    const bool same = std::equal(order.begin(), order.end(), shots.begin(), shots.end(),
                                 [](const Clip& a, const Clip& b) { return a.id == b.id; });
    if (same) {
        if (many) return Outcome::saying("Moving " + names(moverIds) + " changes nothing: they were already there.");
        return Outcome::saying(done.substr(0, done.size() - 1) + " — it was already there, so nothing changed.");
    }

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
