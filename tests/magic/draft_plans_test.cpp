/*
 * Checks two ways of turning a list of edits into a plan of tasks: plan() stays close to the edits
 * as given and works out which must wait for which, while resultPlan() derives a script from what
 * the edits change overall. Hand-made timelines pin the tasks, their labels and their waits, and
 * applyPlan() runs a plan for comparison with the edits applied directly. At the end a randomised
 * test feeds both planners the same generated edits and demands the same final project, apart from
 * ids that are new on each run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "../model/edit_fixtures.h"
#include "magic/core/draft_plans.h"

namespace qf {
namespace {

using testing::Timeline;
using Kind = MagicEdit::Kind;

// Tasks run in list order from the plan's own base, and their after lists are not consulted. That
// order is valid because a task waits only for earlier ones, which the property test checks.
Project applyPlan(const MagicPlan& plan) {
    Project p = plan.base;
    for (const MagicTask& t : plan.tasks) t.edit.apply(p, 1);
    return p;
}

std::vector<Kind> kinds(const MagicPlan& plan) {
    std::vector<Kind> out;
    for (const MagicTask& t : plan.tasks) out.push_back(t.edit.kind());
    return out;
}

std::string labelOf(const MagicTask& t) { return t.edit.label(1); }

TEST(DraftResultPlan, NoEditsNoTasks) {
    Timeline t;
    t.video(t.v1, 0, 2);
    EXPECT_TRUE(MCPDraftPlanning::resultPlan(t.p, {}).tasks.empty());
    EXPECT_TRUE(MCPDraftPlanning::plan(t.p, {}).tasks.empty());
}

TEST(DraftResultPlan, DetoursOfAPlacedClipCollapse) {
    Timeline t;
    const Clip x{.trackID = t.v1, .start = 10, .duration = 3};
    const Uuid gone = Uuid::random();
    // Only the net effect remains for x: its start goes 10 → 12 → 20 and its level 0 → −3 → −20 →
    // −12, so one placement at 20 and one gain from 0 to −12 replace six edits.
    const std::vector<MagicEdit> edits{
        MagicEdit::place({x}, std::nullopt),
        MagicEdit::move({x.id}, 10, 12),
        MagicEdit::gain(x.id, 0, -3),
        MagicEdit::move({x.id}, 12, 20),
        MagicEdit::gain(x.id, -3, -20),
        MagicEdit::gain(x.id, -20, -12),
        // A clip placed and removed again leaves no trace.
        MagicEdit::place({Clip{.id = gone, .trackID = t.v2, .start = 0, .duration = 1}}, std::nullopt),
        MagicEdit::remove({gone}, false),
    };
    const MagicPlan plan = MCPDraftPlanning::resultPlan(t.p, edits);
    ASSERT_EQ(kinds(plan), (std::vector<Kind>{Kind::place, Kind::gain}));
    const auto* place = plan.tasks[0].edit.as<MagicEdit::Place>();
    ASSERT_EQ(place->clips.size(), 1u);
    EXPECT_EQ(place->clips[0].id, x.id);
    EXPECT_DOUBLE_EQ(place->clips[0].start, 20);
    EXPECT_DOUBLE_EQ(place->clips[0].gainDB, 0) << "placed bare";
    const auto* gain = plan.tasks[1].edit.as<MagicEdit::Gain>();
    EXPECT_DOUBLE_EQ(gain->from, 0);
    EXPECT_DOUBLE_EQ(gain->to, -12);
    // after holds indices into the task list: the gain needs the clip that task 0 places.
    EXPECT_EQ(plan.tasks[1].after, std::vector<int>{0});
}

// A change that sets one clip's fields directly, as a tool might.
MagicEdit setClip(const Uuid& id, std::function<void(Clip&)> f) {
    // The lambda holds copies of id and f, since the edit is applied after this call has returned,
    // and possibly more than once. An id that is no longer in the project changes nothing.
    return MagicEdit::change(id, "Tool", [id, f](Project& p) {
        for (std::size_t i = 0; i < p.clips.size(); ++i)
            if (p.clips[i].id == id) f(p.clips.at(i));
    });
}

TEST(DraftResultPlan, SettingsBecomeTheirOwnEdits) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 4), b = t.video(t.v1, 4, 4), c = t.video(t.v1, 8, 4), d = t.video(t.v1, 12, 4);
    t.mut(a).gainDB = -20;
    t.mut(b).gainDB = -20;
    t.mut(d).transitionIn = Transition{TransitionKind::dissolve, 1};
    // Each edit runs alone from the same starting project. −20 to −12 dB is a plain gain, but a
    // step of 0.04 dB becomes a general change labelled Edit. A look by itself stays a look; with
    // exposure beside it, the two go into one Color change. Lengthening the dissolve is a
    // transition edit, while removing it falls to a general change.
    struct Case {
        const char* what;
        MagicEdit edit;
        Kind kind;
        const char* label;
    } cases[] = {
        {"level", setClip(a, [](Clip& x) { x.gainDB = -12; }), Kind::gain, "\u221212 dB"},
        {"tiny level", setClip(b, [](Clip& x) { x.gainDB = -19.96; }), Kind::change, "Edit"},
        {"look only", MagicEdit::look(c, "Warm"), Kind::look, "Warm"},
        {"look and exposure", setClip(c, [](Clip& x) {
             x.grade = ColorGrade{};
             x.grade->look = "Warm";
             x.grade->exposure = 1;
         }),
         Kind::change, "Color"},
        {"transition gone", setClip(d, [](Clip& x) { x.transitionIn.reset(); }), Kind::change, "No transition"},
        {"dissolve longer", setClip(d, [](Clip& x) { x.transitionIn->duration = 2; }), Kind::transition, "Dissolve"},
    };
    for (const auto& k : cases) {
        const MagicPlan plan = MCPDraftPlanning::resultPlan(t.p, {k.edit});
        ASSERT_EQ(plan.tasks.size(), 1u) << k.what;
        EXPECT_EQ(plan.tasks[0].edit.kind(), k.kind) << k.what;
        EXPECT_EQ(labelOf(plan.tasks[0]), k.label) << k.what;
        // Whatever kind is chosen, the outcome must match exactly, so the 0.04 dB step may not be
        // rounded away.
        Project expected = t.p;
        k.edit.apply(expected, 1);
        EXPECT_EQ(applyPlan(plan), expected) << k.what;
    }
}

TEST(DraftResultPlan, PlacesOfChangedClips) {
    Timeline t;
    const Uuid v = t.video(t.v1, 2, 4), s = t.audio(t.a1, 2, 4), w = t.video(t.v2, 10, 4);
    t.media(100, {v, s, w});
    t.link({v, s});

    const MagicPlan together = MCPDraftPlanning::resultPlan(t.p, {MagicEdit::move({v, s}, 2, 4)});
    ASSERT_EQ(kinds(together), std::vector<Kind>{Kind::move});
    EXPECT_EQ(together.tasks[0].edit.clipIDs(), (std::vector<Uuid>{v, s}));

    // The picture shifts by 2 s and its linked sound by 1 s, so no single move fits the pair and
    // each clip gets a change of its own.
    const MagicPlan apart = MCPDraftPlanning::resultPlan(t.p, {MagicEdit::move({v}, 2, 4), MagicEdit::move({s}, 2, 3)});
    ASSERT_EQ(kinds(apart), (std::vector<Kind>{Kind::change, Kind::change}));
    EXPECT_EQ(labelOf(apart.tasks[0]), "Edit");

    const MagicPlan head = MCPDraftPlanning::resultPlan(t.p, {MagicEdit::trimHead({w}, 10, 11)});
    ASSERT_EQ(kinds(head), std::vector<Kind>{Kind::trimHead});

    // The head goes from 10 to 11 and the clip then starts at 15, so its length and its place both
    // differ; neither a trim nor a move describes that alone.
    const MagicPlan trimmedAndMoved =
        MCPDraftPlanning::resultPlan(t.p, {MagicEdit::trimHead({w}, 10, 11), MagicEdit::move({w}, 11, 15)});
    ASSERT_EQ(kinds(trimmedAndMoved), std::vector<Kind>{Kind::change});

    const MagicPlan faster = MCPDraftPlanning::resultPlan(t.p, {setClip(w, [](Clip& c) {
        c.speed = 2;
        c.duration = 2;
    })});
    ASSERT_EQ(kinds(faster), std::vector<Kind>{Kind::change});
    EXPECT_EQ(applyPlan(faster).clip(w)->speed, 2);
}

TEST(DraftResultPlan, NewTitleIsTypedAndSequenceComesAfterRemovals) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 4), b = t.video(t.v1, 4, 4);
    Clip title{.trackID = t.v2, .kind = ClipKind::text, .start = 1, .duration = 2};
    title.text.string = "Hello";
    // The plan follows its own order and not that of this list: the removal, the project's
    // settings, the placement, the level, and the typing last.
    const std::vector<MagicEdit> edits{
        MagicEdit::gain(b, 0, -6),
        MagicEdit::place({title}, std::nullopt),
        MagicEdit::change(std::nullopt, "Size", [](Project& p) { p.width = 1080; }),
        MagicEdit::remove({a}, false),
    };
    const MagicPlan plan = MCPDraftPlanning::resultPlan(t.p, edits);
    ASSERT_EQ(kinds(plan), (std::vector<Kind>{Kind::remove, Kind::change, Kind::place, Kind::gain, Kind::type}));
    // The edit was called Size; the task is named anew because it is built from the overall change
    // and not from the edit itself.
    EXPECT_EQ(labelOf(plan.tasks[1]), "Sequence");
    // The title is placed without its text, which the later type task supplies.
    EXPECT_TRUE(plan.tasks[2].edit.as<MagicEdit::Place>()->clips[0].text.string.empty());
    EXPECT_EQ(plan.tasks[4].edit.as<MagicEdit::Type>()->text, "Hello");
    // The sequence change is a barrier: all later tasks wait for it.
    EXPECT_EQ(plan.tasks[1].after, std::vector<int>{0});
    EXPECT_EQ(plan.tasks[2].after, std::vector<int>{1});
    EXPECT_EQ(plan.tasks[3].after, std::vector<int>{1});
    EXPECT_EQ(plan.tasks[4].after, std::vector<int>{2}) << "the title is typed once placed";
    EXPECT_EQ(applyPlan(plan).width, 1080);
}

TEST(DraftResultPlan, ScriptThatMissesFallsBackToTheEdits) {
    // In timeline order the clean script would move A onto B before B has
    // left, deleting it; the agent's own order is kept instead.
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 4), b = t.video(t.v1, 4, 4);
    // A's target is 4–8, where B lies until it has gone to 10–14.
    const std::vector<MagicEdit> edits{MagicEdit::move({b}, 4, 10), MagicEdit::move({a}, 0, 4)};
    const MagicPlan plan = MCPDraftPlanning::resultPlan(t.p, edits);
    ASSERT_EQ(plan.tasks.size(), 2u);
    EXPECT_EQ(plan.tasks[0].edit.clipIDs(), std::vector<Uuid>{b});
    EXPECT_EQ(plan.tasks[1].edit.clipIDs(), std::vector<Uuid>{a});
    EXPECT_EQ(applyPlan(plan).clips.size(), 2u);
}

TEST(DependencyPlan, WaitsOnlyForTheLatestConflicts) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 4), b = t.video(t.v1, 4, 4), c = t.video(t.v1, 8, 4);
    const Uuid d = t.video(t.v1, 12, 4);

    // 2 conflicts with 1 and 0, 1 with 0: 2 waits for 1 alone.
    auto chain = MCPDraftPlanning::plan(t.p, {MagicEdit::fadeIn(a, 1), MagicEdit::fadeOut(a, 1), MagicEdit::gain(a, 0, 3)});
    EXPECT_EQ(chain.tasks[1].after, std::vector<int>{0});
    EXPECT_EQ(chain.tasks[2].after, std::vector<int>{1});

    // Settings of neighbours, and lifts of different clips, are independent.
    auto free = MCPDraftPlanning::plan(t.p, {MagicEdit::gain(a, 0, 3), MagicEdit::gain(b, 0, 3),
                                             MagicEdit::remove({a}, false), MagicEdit::remove({c}, false)});
    EXPECT_TRUE(free.tasks[1].after.empty());
    EXPECT_EQ(free.tasks[2].after, std::vector<int>{0});
    EXPECT_TRUE(free.tasks[3].after.empty());

    // A move into the gap a trim left waits for the trim.
    auto gap = MCPDraftPlanning::plan(t.p, {MagicEdit::trimTail({b}, 8, 6), MagicEdit::move({d}, 12, 6)});
    // The trim frees 6–8 and D lands at 6, so run the other way round D would fall on B's tail.
    EXPECT_EQ(gap.tasks[1].after, std::vector<int>{0});

    // A transition meets a neighbour that merely touches it.
    auto touch = MCPDraftPlanning::plan(t.p, {MagicEdit::gain(b, 0, -3), MagicEdit::fadeOut(a, 1),
                                              MagicEdit::transition(c, {TransitionKind::dissolve, 1})});
    // C starts at 8 where B ends, so its transition waits for B's gain; A ends at 4 and does not
    // touch C.
    EXPECT_TRUE(touch.tasks[1].after.empty());
    EXPECT_EQ(touch.tasks[2].after, std::vector<int>{0});

    // Barriers: a project-wide change or a new track waits for all and is waited for.
    auto barrier = MCPDraftPlanning::plan(
        t.p, {MagicEdit::gain(a, 0, 1), MagicEdit::gain(c, 0, 1),
              MagicEdit::change(std::nullopt, "Tracks", [](Project& p) { p.addTrack(TrackKind::video); }),
              MagicEdit::gain(d, 0, 1), MagicEdit::change(b, "Clip", [](Project&) {}),
              MagicEdit::change(a, "Fps", [](Project& p) { p.fps = 25; }), MagicEdit::gain(c, 1, 2)});
    EXPECT_EQ(barrier.tasks[2].after, (std::vector<int>{0, 1}));
    EXPECT_EQ(barrier.tasks[3].after, std::vector<int>{2});
    EXPECT_EQ(barrier.tasks[4].after, std::vector<int>{2}) << "a change of one clip is no barrier";
    // The fps change names clip A but alters the project, so it acts as a barrier. It lists only 3
    // and 4, as these already wait for the barrier at 2.
    EXPECT_EQ(barrier.tasks[5].after, (std::vector<int>{3, 4}));
    EXPECT_EQ(barrier.tasks[6].after, std::vector<int>{5});
}

TEST(DependencyPlan, RipplingRemovalsBecomeLiftsAndOneCloseGaps) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 2), b = t.video(t.v1, 2, 2), c = t.video(t.v1, 4, 2), d = t.video(t.v1, 6, 2);
    // A covers 0–2 and C covers 4–6. With both gone and the gaps closed, B goes from 2 to 0 and D
    // from 6 to 2. Two lifts and one closing step replace two separate shifts of what follows.
    const std::vector<MagicEdit> edits{MagicEdit::remove({a}, true), MagicEdit::remove({c}, true),
                                       MagicEdit::gain(d, 0, -6)};
    const MagicPlan plan = MCPDraftPlanning::plan(t.p, edits);
    ASSERT_EQ(kinds(plan), (std::vector<Kind>{Kind::remove, Kind::remove, Kind::change, Kind::gain}));
    EXPECT_FALSE(plan.tasks[0].edit.as<MagicEdit::Remove>()->ripple);
    EXPECT_FALSE(plan.tasks[1].edit.as<MagicEdit::Remove>()->ripple);
    EXPECT_EQ(labelOf(plan.tasks[2]), "Close gaps");
    EXPECT_EQ(plan.tasks[2].edit.clipIDs(), std::vector<Uuid>{b}) << "led by the earliest moved clip";
    EXPECT_TRUE(plan.tasks[1].after.empty());
    EXPECT_EQ(plan.tasks[2].after, std::vector<int>{0}) << "B closes over A's stretch, D only touches C's";
    EXPECT_EQ(plan.tasks[3].after, std::vector<int>{2});

    Project expected = t.p;
    for (const auto& e : edits) e.apply(expected, 1);
    EXPECT_EQ(applyPlan(plan), expected);
    EXPECT_DOUBLE_EQ(applyPlan(plan).clip(d)->start, 2);

    // One rippling removal alone stays as it is.
    const MagicPlan single = MCPDraftPlanning::plan(t.p, {MagicEdit::remove({a}, true)});
    ASSERT_EQ(single.tasks.size(), 1u);
    EXPECT_TRUE(single.tasks[0].edit.as<MagicEdit::Remove>()->ripple);
}

// ---- property: both plans lead where the edits lead -------------------------------

// A project with linked pictures and sounds, titles, loose music and assets.
Timeline richTimeline() {
    // The pairs fill 0–20 on the first tracks without gaps, each with a source start 10 s further
    // on than the last. Titles lie at 1–4, 7–10 and 13–16, and the music at 0–18, so trims, moves
    // and ripples have neighbours to run into.
    Timeline t(25);
    for (int i = 0; i < 5; ++i) {
        const Uuid v = t.video(t.v1, i * 4.0, 4, 10.0 * i);
        const Uuid s = t.audio(t.a1, i * 4.0, 4, 10.0 * i);
        t.link({v, s});
        t.media(120, {v, s});
    }
    for (int i = 0; i < 3; ++i) {
        Clip title{.trackID = t.v2, .kind = ClipKind::text, .start = 1 + 6.0 * i, .duration = 3};
        title.text.string = "Title " + std::to_string(i);
        t.p.clips.push_back(title);
    }
    t.media(200, {t.audio(t.a2, 0, 18)});
    return t;
}

// Keeps the timeline by reference for its track ids, so the timeline must outlive it. The choices
// come from the one seeded generator, but ids come from Uuid::random(), so a seed repeats the
// kinds and times of the edits and not their new ids.
struct EditMaker {
    SeededRandom random;
    const Timeline& t;

    double pick(double lo, double hi) { return lo + random.next() * (hi - lo); }
    // The remainder keeps the index below n even for a draw of exactly 1: 13 × 1 gives 13, which
    // becomes 0. n must not be 0.
    std::size_t index(std::size_t n) { return static_cast<std::size_t>(random.next() * double(n)) % n; }
    // A time on the project's frame grid, as the tools give them.
    double frame(double t) { return std::round(t * 25) / 25; }

    // Edits name only clips whose ids do not depend on the run: pieces the
    // overlap rule cuts off get new random ids each time the edits apply.
    std::set<Uuid> named;

    // The set of usable clips grows with the ids each new edit names and with the pieces a blade
    // makes, so later edits can work on them too.
    MagicEdit next(const Project& p) {
        std::vector<Clip> choices;
        for (const Clip& x : p.clips)
            if (named.contains(x.id)) choices.push_back(x);
        MagicEdit e = make(choices);
        for (const Uuid& id : e.clipIDs()) named.insert(id);
        if (auto* b = e.as<MagicEdit::Blade>())
            for (const auto& [from, piece] : b->pieces) named.insert(piece);
        return e;
    }

    MagicEdit make(const std::vector<Clip>& p) {
        const Clip c = p.empty() ? Clip{} : p[index(p.size())];
        const bool linked = c.linkID.has_value();
        std::vector<Uuid> group{c.id};
        if (linked)
            for (const Clip& o : p)
                if (o.linkID == c.linkID && o.id != c.id) group.push_back(o.id);
        // With no clip to choose from, the one possible edit is a new placement; otherwise the
        // draw runs from 0 to 12, and 12 lands in default.
        switch (p.empty() ? 0 : index(13)) {
        case 0: {
            Clip n{.trackID = random.next() < 0.5 ? t.v2 : t.a2, .start = frame(pick(0, 30)), .duration = frame(pick(0.5, 5))};
            n.kind = n.trackID == t.a2 ? ClipKind::audio : ClipKind::solid;
            return MagicEdit::place({n}, std::nullopt);
        }
        // A trim takes at most 80% of the clip: a 4 s clip starting at 8 gets its new head no
        // later than 11.2, so part of it is left.
        case 1: return MagicEdit::trimHead(group, c.start, frame(c.start + pick(0, c.duration * 0.8)));
        case 2: return MagicEdit::trimTail(group, c.end(), frame(c.end() - pick(0, c.duration * 0.8)));
        case 3: {
            std::map<Uuid, Uuid> tracks;
            if (!linked && random.next() < 0.3) tracks[c.id] = c.kind == ClipKind::audio ? t.a2 : t.v2;
            return MagicEdit::move(group, c.start, frame(std::max(0.0, c.start + pick(-6, 6))), tracks);
        }
        case 4: {
            // The ids of the cut-off pieces are drawn now and stored in the edit, so that each
            // application names the pieces alike and the results can be matched by id.
            std::map<Uuid, Uuid> pieces;
            for (const Uuid& id : group) pieces[id] = Uuid::random();
            return MagicEdit::blade(group, frame(c.start + pick(0.1, 0.9) * c.duration), pieces, Uuid::random());
        }
        case 5: return MagicEdit::remove(group, random.next() < 0.5);
        case 6: return MagicEdit::gain(c.id, c.gainDB, std::round(pick(-30, 6)));
        case 7: return MagicEdit::fadeIn(c.id, pick(0, 2));
        case 8: return MagicEdit::fadeOut(c.id, pick(0, 2));
        case 9: return random.next() < 0.5 ? MagicEdit::look(c.id, "Warm")
                                           : MagicEdit::grade(c.id, MagicGradeKey::exposure, pick(-1, 1));
        case 10: return MagicEdit::transition(c.id, {TransitionKind::dissolve, frame(pick(0.2, 1))});
        case 11: return MagicEdit::type(c.id, "Typed " + std::to_string(index(100)));
        default:
            if (random.next() < 0.3)
                return MagicEdit::change(std::nullopt, "Size", [](Project& q) { q.height = 1920; });
            return setClip(c.id, [](Clip& x) { x.speed = 1.5; });
        }
    }
};

// Clips compared by id, except pieces the overlap rule cut off with new
// random ids, which are compared by everything but their ids and links.
std::string describe(const Clip& c) {
    return c.id.toString().substr(0, 4) + " " + std::to_string(c.start) + "+" + std::to_string(c.duration) + " src " +
           std::to_string(c.sourceStart) + " track " + c.trackID.toString().substr(0, 4);
}

// The clips that differ, readable, for a failing seed.
std::string difference(const std::map<Uuid, Clip>& got, const std::map<Uuid, Clip>& want) {
    std::string out;
    for (const auto& [id, c] : want) {
        auto it = got.find(id);
        // The two descriptions can read the same, as clips may differ in a field describe() leaves
        // out, such as the level.
        if (it == got.end()) out += "missing " + describe(c) + "\n";
        else if (!(it->second == c)) out += "got " + describe(it->second) + " want " + describe(c) + "\n";
    }
    for (const auto& [id, c] : got)
        if (!want.contains(id)) out += "extra " + describe(c) + "\n";
    return out;
}

// One project split for comparison: clips with predictable ids, clips whose ids are new on each
// run, and the project with its clips taken out.
struct Outcome {
    std::map<Uuid, Clip> known;
    std::vector<Clip> fresh;
    Project rest;
};

Outcome outcome(const Project& p, const std::set<Uuid>& knownIds) {
    Outcome o{{}, {}, p};
    o.rest.clips.clear();
    for (const Clip& c : p.clips) {
        if (knownIds.contains(c.id)) {
            o.known.emplace(c.id, c);
        } else {
            Clip f = c;
            f.id = Uuid();
            f.linkID.reset();
            o.fresh.push_back(f);
        }
    }
    // With the ids blanked, sorting by track, start and duration lets two runs be compared element
    // by element, whatever order their clips were stored in.
    std::sort(o.fresh.begin(), o.fresh.end(), [](const Clip& a, const Clip& b) {
        return std::tie(a.trackID, a.start, a.duration) < std::tie(b.trackID, b.start, b.duration);
    });
    return o;
}

TEST(DraftPlansProperty, PlansEndWhereTheEditsEnd) {
    const Timeline t = richTimeline();
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        EditMaker maker{SeededRandom(seed), t, {}};
        for (const Clip& c : t.p.clips) maker.named.insert(c.id);
        std::vector<MagicEdit> edits;
        Project direct = t.p;
        const int count = 1 + static_cast<int>(maker.random.next() * 14);
        for (int i = 0; i < count; ++i) {
            // Each edit is made from the project as the earlier edits left it, so the old start or
            // level it records is true when it is applied.
            edits.push_back(maker.next(direct));
            edits.back().apply(direct, 1);
        }
        // Collected once all edits exist, as they add ids of their own. An id left out here would
        // count as random and be compared without it.
        std::set<Uuid> known;
        for (const Clip& c : t.p.clips) known.insert(c.id);
        for (const MagicEdit& e : edits) {
            for (const Uuid& id : e.clipIDs()) known.insert(id);
            if (auto* b = e.as<MagicEdit::Blade>())
                for (const auto& [from, piece] : b->pieces) known.insert(piece);
        }
        const Outcome want = outcome(direct, known);

        for (const auto& [name, plan] : {std::pair{"plan", MCPDraftPlanning::plan(t.p, edits)},
                                         std::pair{"resultPlan", MCPDraftPlanning::resultPlan(t.p, edits)}}) {
            const Outcome got = outcome(applyPlan(plan), known);
            std::string script;
            for (const MagicTask& task : plan.tasks) script += task.edit.label(1) + "; ";
            std::string made;
            for (const MagicEdit& e : edits) made += e.label(1) + "; ";
            ASSERT_TRUE(got.known == want.known) << name << " seed " << seed << "\nedits: " << made
                                                 << "\ntasks: " << script << "\n"
                                                 << difference(got.known, want.known);
            ASSERT_EQ(got.fresh, want.fresh) << name << " seed " << seed;
            ASSERT_EQ(got.rest, want.rest) << name << " seed " << seed;
            // A task may wait only for earlier ones, which rules out cycles and makes list order a
            // valid order to run in.
            for (std::size_t i = 0; i < plan.tasks.size(); ++i)
                for (int a : plan.tasks[i].after) ASSERT_LT(a, static_cast<int>(i));
        }
    }
}

}  // namespace
}  // namespace qf
