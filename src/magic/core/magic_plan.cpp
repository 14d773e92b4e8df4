/*
 * Splits a plan's tasks into smaller ones without changing what they wait for. inSteps refuses a
 * plan with bad waits, then runs the edits on a scratch copy to learn which clips are linked. With
 * that table it walks the tasks again, cuts trims and removals into link groups, and rewrites each
 * wait in terms of the new tasks' indexes.
 */
#include "magic/core/magic_plan.h"

#include <unordered_map>

#include "magic/core/magic_log.h"

namespace qf {

namespace {

// Seconds between the pieces of one split task.
constexpr double kStepGap = 0.07;

using LinkTable = std::unordered_map<Uuid, Uuid>;

// Only adds or overwrites: a clip that later loses its link or is removed keeps the last link it
// had, so it is still grouped by it.
void recordLinks(const Project& p, LinkTable& links) {
    for (const Clip& c : p.clips)
        if (c.linkID) links[c.id] = *c.linkID;
}

// The ids in link groups, groups in the order of their first id.
std::vector<std::vector<Uuid>> linkGroups(const std::vector<Uuid>& ids, const LinkTable& links) {
    std::vector<std::vector<Uuid>> groups;
    std::unordered_map<Uuid, std::size_t> groupOfLink;
    for (const Uuid& id : ids) {
        auto link = links.find(id);
        if (link != links.end()) {
            if (auto g = groupOfLink.find(link->second); g != groupOfLink.end()) {
                groups[g->second].push_back(id);
                continue;
            }
            // Noted before the push below, so the size is the index the new group will get. Ids a,
            // b, c with a and c linked give {a, c}, {b}.
            groupOfLink[link->second] = groups.size();
        }
        groups.push_back({id});
    }
    return groups;
}

std::vector<MagicEdit> subEdits(const MagicEdit& edit, const LinkTable& links) {
    std::vector<MagicEdit> out;
    if (auto* e = edit.as<MagicEdit::TrimHead>()) {
        for (auto& g : linkGroups(e->ids, links)) out.push_back(MagicEdit::trimHead(std::move(g), e->from, e->to));
    } else if (auto* e = edit.as<MagicEdit::TrimTail>()) {
        for (auto& g : linkGroups(e->ids, links)) out.push_back(MagicEdit::trimTail(std::move(g), e->from, e->to));
    } else if (auto* e = edit.as<MagicEdit::Remove>()) {
        for (auto& g : linkGroups(e->ids, links)) out.push_back(MagicEdit::remove(std::move(g), e->ripple));
    } else {
        out.push_back(edit);
    }
    return out;
}

}  // namespace

MagicPlan MagicPlan::inSteps() const {
    // Check the waits first, so a broken plan is refused before any work.
    for (std::size_t i = 0; i < tasks.size(); ++i)
        for (int a : tasks[i].after)
            if (a < 0 || static_cast<std::size_t>(a) >= i) {
                const std::string message = "Task " + std::to_string(i) + " waits for task " + std::to_string(a) +
                                            ", which does not come before it.";
                qCWarning(lcMagic) << "MAGIC PLAN refused:" << message.c_str();
                throw MagicPlanError(message);
            }

    // Every link any clip has at some point of the plan, the latest winning.
    LinkTable links;
    Project work = base;
    recordLinks(work, links);
    for (const MagicTask& t : tasks) {
        t.edit.apply(work, 1);
        recordLinks(work, links);
    }

    MagicPlan out{base, {}};
    std::vector<std::vector<int>> emitted(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const MagicTask& task = tasks[i];
        std::vector<int> after;
        // A wait for a split task becomes a wait for all its pieces: if task 0 became outputs 0, 1
        // and 2, "after 0" turns into "after 0, 1, 2". The check above guarantees that emitted[a]
        // is already filled.
        for (int a : task.after) after.insert(after.end(), emitted[a].begin(), emitted[a].end());
        auto subs = subEdits(task.edit, links);
        for (std::size_t k = 0; k < subs.size(); ++k) {
            emitted[i].push_back(static_cast<int>(out.tasks.size()));
            // Pieces share the same waits and differ only in delay: 0.2 s gives 0.2, 0.27, 0.34.
            out.tasks.push_back(MagicTask{std::move(subs[k]), after, task.delay + kStepGap * double(k)});
        }
    }
    return out;
}

}  // namespace qf
