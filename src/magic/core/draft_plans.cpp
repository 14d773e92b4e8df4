#include "magic/core/draft_plans.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "magic/core/magic_mention.h"

namespace qf {

namespace {

// Two times closer than this are the same when edits are compared or derived.
constexpr double kSame = 1e-6;
// A level change this small is not worth a level edit of its own.
constexpr double kGainStep = 0.05;

using ClipIndex = std::unordered_map<Uuid, const Clip*>;

// Id → clip, the first clip with an id winning. The pointers live as long as
// the project (or a copy sharing its clips) does.
ClipIndex indexClips(const Project& p) {
    ClipIndex index;
    index.reserve(p.clips.size());
    for (const Clip& c : p.clips) index.emplace(c.id, &c);
    return index;
}

std::vector<Uuid> trackIds(const CowVector<Track>& tracks) {
    std::vector<Uuid> ids;
    ids.reserve(tracks.size());
    for (const Track& t : tracks) ids.push_back(t.id);
    return ids;
}

// ---- re-cutting rippling removals --------------------------------------------

bool isRipplingRemove(const MagicEdit& e) {
    auto* r = e.as<MagicEdit::Remove>();
    return r && r->ripple;
}

// One change giving every clip its rippled start, led by the earliest clip
// that moves; none when no clip moves.
std::optional<MagicEdit> closeGaps(const Project& lifted, std::unordered_map<Uuid, double> noted) {
    const Clip* lead = nullptr;
    for (const Clip& c : lifted.clips) {
        auto it = noted.find(c.id);
        if (it == noted.end() || std::abs(it->second - c.start) <= 1e-9) continue;
        if (!lead || c.start < lead->start ||
            (c.start == lead->start && c.trackID.toString() < lead->trackID.toString()))
            lead = &c;
    }
    if (!lead) return std::nullopt;
    return MagicEdit::change(lead->id, "Close gaps", [noted = std::move(noted)](Project& p) {
        p.clips.mutateWhere(
            [&](const Clip& c) {
                auto it = noted.find(c.id);
                return it != noted.end() && it->second != c.start;
            },
            [&](Clip& c) { c.start = noted.at(c.id); });
    });
}

// ---- footprints and dependencies -------------------------------------------------

struct Span {
    Uuid track;
    double from = 0;
    double to = 0;
};

struct Footprint {
    std::unordered_set<Uuid> ids;
    std::vector<Span> spans;
    bool barrier = false;
    bool lift = false;
    bool setting = false;
    bool transition = false;
};

bool isSetting(MagicEdit::Kind k) {
    using K = MagicEdit::Kind;
    return k == K::gain || k == K::fadeIn || k == K::fadeOut || k == K::look || k == K::grade;
}

bool shareId(const Footprint& a, const Footprint& b) {
    const Footprint& small = a.ids.size() <= b.ids.size() ? a : b;
    const Footprint& large = &small == &a ? b : a;
    for (const Uuid& id : small.ids)
        if (large.ids.contains(id)) return true;
    return false;
}

bool conflicts(const Footprint& a, const Footprint& b) {
    if (a.barrier || b.barrier) return true;
    if (shareId(a, b)) return true;
    if ((a.lift && b.lift) || (a.setting && b.setting)) return false;
    // A transition also meets a clip that merely touches it; anything else
    // must overlap by more than a microsecond.
    const double tolerance = (a.transition || b.transition) ? 0.001 : -0.000001;
    for (const Span& x : a.spans)
        for (const Span& y : b.spans)
            if (x.track == y.track && x.from < y.to + tolerance && y.from < x.to + tolerance) return true;
    return false;
}

void addSpan(Footprint& f, const Clip& c) { f.spans.push_back({c.trackID, c.start, c.start + c.duration}); }

// What one step did to the clips: removed, added and changed clips go into
// the footprint. Steps keep most of the list in place, so the lists are
// matched position by position from both ends first (a shared element is
// unchanged without looking inside), and only the stretch in between is
// matched by id, the first clip with an id counting.
void diffClips(const Project& before, const Project& after, Footprint& f) {
    const CowVector<Clip>& b = before.clips;
    const CowVector<Clip>& a = after.clips;
    const std::size_t nb = b.size(), na = a.size();
    std::size_t head = 0;
    while (head < nb && head < na && b[head].id == a[head].id) ++head;
    std::size_t tail = 0;
    while (tail < nb - head && tail < na - head && b[nb - 1 - tail].id == a[na - 1 - tail].id) ++tail;

    auto compare = [&](std::size_t i, std::size_t j) {
        if (b.sharesElement(i, a, j) || b[i] == a[j]) return;
        f.ids.insert(b[i].id);
        addSpan(f, b[i]);
        addSpan(f, a[j]);
    };
    for (std::size_t i = 0; i < head; ++i) compare(i, i);
    for (std::size_t k = 0; k < tail; ++k) compare(nb - 1 - k, na - 1 - k);

    ClipIndex was, is;
    for (std::size_t i = head; i < nb - tail; ++i) was.emplace(b[i].id, &b[i]);
    for (std::size_t j = head; j < na - tail; ++j) is.emplace(a[j].id, &a[j]);
    for (std::size_t i = head; i < nb - tail; ++i) {
        const Clip& c = b[i];
        if (was.at(c.id) != &c) continue;  // a later clip with an id already seen
        auto now = is.find(c.id);
        if (now == is.end()) {
            f.ids.insert(c.id);
            addSpan(f, c);
        } else if (!(*now->second == c)) {
            f.ids.insert(c.id);
            addSpan(f, c);
            addSpan(f, *now->second);
        }
    }
    for (std::size_t j = head; j < na - tail; ++j) {
        const Clip& c = a[j];
        if (is.at(c.id) != &c || was.contains(c.id)) continue;
        f.ids.insert(c.id);
        addSpan(f, c);
    }
}

Footprint footprint(const MagicEdit& step, const Project& before, const Project& after) {
    Footprint f;
    for (const Uuid& id : step.clipIDs()) f.ids.insert(id);
    diffClips(before, after, f);
    const auto* change = step.as<MagicEdit::Change>();
    f.barrier = trackIds(before.videoTracks) != trackIds(after.videoTracks) ||
                trackIds(before.audioTracks) != trackIds(after.audioTracks) || before.width != after.width ||
                before.height != after.height || before.fps != after.fps || (change && !change->clip);
    const auto* remove = step.as<MagicEdit::Remove>();
    f.lift = remove && !remove->ripple;
    f.setting = isSetting(step.kind());
    f.transition = step.kind() == MagicEdit::Kind::transition;
    return f;
}

// The re-cut walk: the output steps in order, each applied to a working copy
// of the base and handed to `onStep` with the project before and after it.
// After a run of rippling removals the copy holds the lifted clips at their
// rippled starts, which is the rippled project itself: removal with ripple
// only moves starts.
template <class OnStep>
std::vector<MagicEdit> recut(const Project& base, const std::vector<MagicEdit>& edits, Project& work, OnStep onStep) {
    std::vector<MagicEdit> out;
    out.reserve(edits.size());
    work = base;
    auto push = [&](MagicEdit step) {
        const Project before = work;
        step.apply(work, 1);
        onStep(step, before, work);
        out.push_back(std::move(step));
    };
    std::size_t i = 0;
    while (i < edits.size()) {
        std::size_t run = 0;
        while (i + run < edits.size() && isRipplingRemove(edits[i + run])) ++run;
        if (run < 2) {
            push(edits[i]);
            ++i;
            continue;
        }
        Project rippled = work;
        Project lifted = work;
        for (std::size_t k = 0; k < run; ++k) {
            const auto& ids = edits[i + k].as<MagicEdit::Remove>()->ids;
            const std::set<Uuid> set(ids.begin(), ids.end());
            rippled.remove(set, true);
            lifted.remove(set, false);
        }
        std::unordered_map<Uuid, double> noted;
        for (const Clip& c : rippled.clips) noted.emplace(c.id, c.start);
        for (std::size_t k = 0; k < run; ++k) push(MagicEdit::remove(edits[i + k].as<MagicEdit::Remove>()->ids, false));
        if (auto close = closeGaps(lifted, std::move(noted))) push(std::move(*close));
        i += run;
    }
    return out;
}

// The dependency plan, leaving in `work` the project the plan ends in.
MagicPlan planEnding(const Project& base, const std::vector<MagicEdit>& edits, Project& work) {
    std::vector<Footprint> prints;
    prints.reserve(edits.size());
    std::vector<MagicEdit> steps = recut(base, edits, work, [&](const MagicEdit& step, const Project& before,
                                                                const Project& after) {
        prints.push_back(footprint(step, before, after));
    });
    MagicPlan out{base, {}};
    out.tasks.reserve(steps.size());
    std::vector<std::vector<char>> ancestors;
    ancestors.reserve(steps.size());
    for (std::size_t n = 0; n < steps.size(); ++n) {
        std::vector<char> covered(n, 0);
        std::vector<int> after;
        for (std::size_t q = n; q-- > 0;) {
            if (covered[q] || !conflicts(prints[n], prints[q])) continue;
            after.push_back(static_cast<int>(q));
            covered[q] = 1;
            for (std::size_t a = 0; a < ancestors[q].size(); ++a)
                if (ancestors[q][a]) covered[a] = 1;
        }
        std::sort(after.begin(), after.end());
        ancestors.push_back(std::move(covered));
        out.tasks.push_back(MagicTask{std::move(steps[n]), std::move(after), 0});
    }
    return out;
}

// ---- the result plan -------------------------------------------------------------------

using Group = std::vector<const Clip*>;

// Clips by start; equal starts from the top track down, in the final project.
Group inOrder(Group clips, const Project& final) {
    std::stable_sort(clips.begin(), clips.end(), [&](const Clip* a, const Clip* b) {
        if (a->start != b->start) return a->start < b->start;
        return trackOrder(final, a->trackID) < trackOrder(final, b->trackID);
    });
    return clips;
}

// Link groups in the order of their earliest member on the timeline; a group
// keeps the array's own order.
std::vector<Group> groups(const Group& clips, const Project& final) {
    std::unordered_map<Uuid, Group> byLink;
    for (const Clip* c : clips)
        if (c->linkID) byLink[*c->linkID].push_back(c);
    std::unordered_set<Uuid> grouped;
    std::vector<Group> out;
    for (const Clip* c : inOrder(clips, final)) {
        if (grouped.contains(c->id)) continue;
        Group g = c->linkID ? byLink.at(*c->linkID) : Group{c};
        for (const Clip* m : g) grouped.insert(m->id);
        out.push_back(std::move(g));
    }
    return out;
}

std::vector<Uuid> idsOf(const Group& g) {
    std::vector<Uuid> ids;
    ids.reserve(g.size());
    for (const Clip* c : g) ids.push_back(c->id);
    return ids;
}

// The clip after the edits, alone on a new default project (so trims and
// moves snap to 1/30 s: a clip that then misses its final record gets an
// "Edit" change, and the script still ends where the agent did).
Clip applied(const Clip& clip, const std::vector<MagicEdit>& edits) {
    Project p;
    p.clips = CowVector<Clip>{clip};
    for (const MagicEdit& e : edits) e.apply(p, 1);
    return p.clips.empty() ? clip : p.clips.front();
}

MagicEdit replaceWith(const Clip& final) {
    return MagicEdit::change(final.id, "Edit", [final](Project& p) {
        for (std::size_t i = 0; i < p.clips.size(); ++i)
            if (p.clips[i].id == final.id) {
                p.clips.at(i) = final;
                return;
            }
    });
}

std::vector<MagicEdit> settings(const Clip& a, const Clip& b) {
    std::vector<MagicEdit> out;
    if (std::abs(a.gainDB - b.gainDB) > kGainStep) out.push_back(MagicEdit::gain(b.id, a.gainDB, b.gainDB));
    if (std::abs(a.fadeIn - b.fadeIn) > kSame) out.push_back(MagicEdit::fadeIn(b.id, b.fadeIn));
    if (std::abs(a.fadeOut - b.fadeOut) > kSame) out.push_back(MagicEdit::fadeOut(b.id, b.fadeOut));
    if (a.grade != b.grade) {
        ColorGrade g = a.grade.value_or(ColorGrade{});
        bool lookOnly = false;
        if (b.grade && b.grade->look) {
            g.look = b.grade->look;
            lookOnly = g == *b.grade;
        }
        if (lookOnly) {
            out.push_back(MagicEdit::look(b.id, *b.grade->look));
        } else {
            out.push_back(MagicEdit::change(b.id, "Color", [id = b.id, grade = b.grade](Project& p) {
                for (std::size_t i = 0; i < p.clips.size(); ++i)
                    if (p.clips[i].id == id) {
                        p.clips.at(i).grade = grade;
                        return;
                    }
            }));
        }
    }
    if (!a.transitionIn && b.transitionIn) {
        out.push_back(MagicEdit::transition(b.id, *b.transitionIn));
    } else if (a.transitionIn && !b.transitionIn) {
        out.push_back(MagicEdit::change(b.id, "No transition", [id = b.id](Project& p) {
            for (std::size_t i = 0; i < p.clips.size(); ++i)
                if (p.clips[i].id == id) {
                    p.clips.at(i).transitionIn.reset();
                    return;
                }
        }));
    } else if (a.transitionIn && b.transitionIn && !(*a.transitionIn == *b.transitionIn)) {
        out.push_back(MagicEdit::transition(b.id, *b.transitionIn));
    }
    if (a.text.string != b.text.string && b.kind == ClipKind::text) out.push_back(MagicEdit::type(b.id, b.text.string));
    return out;
}

// The move or trim that takes a group of changed clips where they ended,
// when the whole group changed place alike; none otherwise.
std::vector<MagicEdit> positional(const Group& group, const ClipIndex& after) {
    const Clip& l = *group.front();
    const Clip& lf = *after.at(l.id);
    const double dStart = lf.start - l.start;
    const double dLength = lf.duration - l.duration;
    if (l.speed != lf.speed || l.ramp != lf.ramp) return {};
    bool trackChanged = false;
    std::map<Uuid, Uuid> tracks;
    for (const Clip* c : group) {
        const Clip& cf = *after.at(c->id);
        if (std::abs((cf.start - c->start) - dStart) >= kSame ||
            std::abs((cf.duration - c->duration) - dLength) >= kSame)
            return {};
        if (cf.trackID != c->trackID) {
            trackChanged = true;
            tracks[c->id] = cf.trackID;
        }
    }
    if (std::abs(dLength) < kSame && std::abs(lf.sourceStart - l.sourceStart) < kSame) {
        if (std::abs(dStart) <= kSame && !trackChanged) return {};
        return {MagicEdit::move(idsOf(group), l.start, lf.start, std::move(tracks))};
    }
    const double dEnd = std::abs(lf.end() - l.end());
    const double dHead = std::abs(dStart);
    if (dEnd < kSame && dHead > kSame) return {MagicEdit::trimHead(idsOf(group), l.start, lf.start)};
    if (dHead < kSame && dEnd > kSame) return {MagicEdit::trimTail(idsOf(group), l.end(), lf.end())};
    return {};
}

Project withoutClips(Project p) {
    p.clips.clear();
    return p;
}

bool sameClipsById(const Project& a, const Project& b) {
    const ClipIndex x = indexClips(a);
    const ClipIndex y = indexClips(b);
    if (x.size() != y.size()) return false;
    for (const auto& [id, c] : x) {
        auto it = y.find(id);
        if (it == y.end() || !(*it->second == *c)) return false;
    }
    return true;
}

}  // namespace

std::vector<MagicEdit> MCPDraftPlanning::inSteps(const Project& base, const std::vector<MagicEdit>& edits) {
    Project work;
    return recut(base, edits, work, [](const MagicEdit&, const Project&, const Project&) {});
}

MagicPlan MCPDraftPlanning::plan(const Project& base, const std::vector<MagicEdit>& edits) {
    Project work;
    return planEnding(base, edits, work);
}

MagicPlan MCPDraftPlanning::resultPlan(const Project& base, const std::vector<MagicEdit>& edits) {
    if (edits.empty()) return MagicPlan{base, {}};
    Project final = base;
    for (const MagicEdit& e : edits) e.apply(final, 1);
    const ClipIndex before = indexClips(base);
    const ClipIndex after = indexClips(final);

    std::vector<MagicEdit> main;
    std::vector<MagicEdit> settingsList;

    // What is gone goes first.
    Group removed;
    for (const Clip& c : base.clips)
        if (!after.contains(c.id)) removed.push_back(&c);
    for (const Group& g : groups(removed, final)) main.push_back(MagicEdit::remove(idsOf(g), false));

    // Then the sequence, so every clip edit sees its final tracks and assets.
    const Project finalSequence = withoutClips(final);
    if (!(withoutClips(base) == finalSequence)) {
        main.push_back(MagicEdit::change(std::nullopt, "Sequence", [finalSequence](Project& p) {
            CowVector<Clip> clips = std::move(p.clips);
            p = finalSequence;
            p.clips = std::move(clips);
        }));
    }

    // Clips that stayed but changed: their place first, settings at the end.
    Group changed;
    for (const Clip& c : base.clips)
        if (auto it = after.find(c.id); it != after.end() && it->second != &c && !(*it->second == c))
            changed.push_back(&c);
    for (const Group& g : groups(changed, final)) {
        const std::vector<MagicEdit> moves = positional(g, after);
        main.insert(main.end(), moves.begin(), moves.end());
        for (const Clip* c : g) {
            const Clip& target = *after.at(c->id);
            const Clip placed = applied(*c, moves);
            const std::vector<MagicEdit> set = settings(placed, target);
            settingsList.insert(settingsList.end(), set.begin(), set.end());
            if (!(applied(placed, set) == target)) settingsList.push_back(replaceWith(target));
        }
    }

    // New clips arrive bare and get their settings with the rest.
    Group added;
    for (const Clip& c : final.clips)
        if (!before.contains(c.id)) added.push_back(&c);
    for (const Group& g : groups(added, final)) {
        std::vector<Clip> bare;
        std::optional<Uuid> asset;
        for (const Clip* c : g) {
            Clip b = *c;
            b.gainDB = 0;
            b.fadeIn = 0;
            b.fadeOut = 0;
            b.grade.reset();
            b.transitionIn.reset();
            if (b.kind == ClipKind::text) b.text.string.clear();
            bare.push_back(std::move(b));
            if (!asset && c->assetID) asset = c->assetID;
        }
        main.push_back(MagicEdit::place(bare, asset));
        for (std::size_t k = 0; k < g.size(); ++k) {
            const std::vector<MagicEdit> set = settings(bare[k], *g[k]);
            settingsList.insert(settingsList.end(), set.begin(), set.end());
            if (!(applied(bare[k], set) == *g[k])) settingsList.push_back(replaceWith(*g[k]));
        }
    }

    std::vector<MagicEdit> script = std::move(main);
    script.insert(script.end(), settingsList.begin(), settingsList.end());

    // Planning the script applies it anyway: check where it ends.
    Project check;
    MagicPlan clean = planEnding(base, script, check);
    if (sameClipsById(check, final) && withoutClips(check) == finalSequence) return clean;
    return plan(base, edits);
}

}  // namespace qf
