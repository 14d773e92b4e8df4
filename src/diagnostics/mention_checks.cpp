// @-mentions and the requests about what the user points at, and times typed
// into a request, all on the pointed fixture: what the mention reader finds,
// how it rewords them, what the pointed planner does with the selection, the
// playhead, the in/out range and mentioned media or clips, and what the
// agent's brief says about them.

#include <algorithm>
#include <cmath>

#include "diagnostics/improve_checks.h"
#include "diagnostics/mention_checks.h"
#include "magic/core/magic_mention.h"
#include "magic/local/local_brain.h"
#include "magic/local/asks_recipe.h"
#include "magic/local/local_pointed.h"
#include "magic/local/road/local_magic.h"
#include "magic/magic_agent.h"

namespace qf::diagnostics {

namespace {

// Times come out of floating-point sums, so they are compared within a millionth of a second.
bool same(double a, double b) { return std::abs(a - b) < 1e-6; }

bool holds(const std::vector<Clip>& clips, const Uuid& id) {
    return std::any_of(clips.begin(), clips.end(), [&](const Clip& c) { return c.id == id; });
}

bool contains(const QString& text, const char* part) { return text.contains(QString::fromUtf8(part)); }

// V1 after a request with the empty recipe; empty without a plan.
std::vector<Clip> v1After(const PlannerFixture& f, const std::string& request) {
    // A request without a plan gives no clips, so the size tests of the callers fail before they
    // reach front() or back().
    const auto p = f.run(request);
    return p ? f.trackClips(*p) : std::vector<Clip>{};
}

std::vector<MagicMention> mentionsIn(const QString& text, const CowVector<MediaAsset>& media,
                                     const std::vector<MagicMention::ClipLabel>& clips = {}) {
    std::vector<MagicMention> out;
    // Keeps the order of appearance and drops the text positions; the check that needs a position
    // calls find itself.
    for (const auto& found : MagicMention::find(text, media, clips, {}, {})) out.push_back(found.mention);
    return out;
}

}  // namespace

PointedFixture pointedFixture() {
    const MusicEdit edit = musicEdit();
    PointedFixture f{.planner = {.track = edit.v1, .project = edit.project, .pointers = {}},
                     .a = edit.a,
                     .b = edit.b,
                     .song = edit.song};
    PlannerFixture& pf = f.planner;
    pf.pointers.playhead = 7;
    // The selection needs the id of a clip that exists, so the project must be in place first, and
    // V1 must not be empty because the result of earliest is dereferenced.
    pf.pointers.selected = {earliest(pf.trackClips(pf.project))->id};
    pf.pointers.range = MagicPointers::Range{2, 4};
    return f;
}

// Each request starts from the same unchanged fixture, so no result depends on the request before
// it. The find and clip flags are built in stages, and a stage runs only while the flag still
// holds, so a later success cannot hide an earlier failure.
void mentionAndPointedChecks(const PointedFixture& fixture, MentionResults& into) {
    const PlannerFixture& f = fixture.planner;
    const auto file = [](const char* name) {
        MediaAsset m = video(name);
        m.path = std::string("/tmp/") + name;
        return m;
    };
    const MediaAsset img = file("IMG_1607.MOV"), beach = file("Beach day.mov");
    const CowVector<MediaAsset> media{img, beach};

    // The e-mail address, "@nothing" and "@playheads" are no mentions.
    into.find = mentionsIn("Tighten @Selected, open on @img_1607 then @in-out and @Beach day.mov. jo@ex.io "
                           "@nothing @playheads",
                           media) == std::vector{MagicMention::selected(), MagicMention::media(img.id),
                                                 MagicMention::range(), MagicMention::media(beach.id)};
    // The spelled-out "@media:" form must lead to the same asset as the bare name.
    if (into.find)
        into.find = mentionsIn("open on @media:img_1607 now", media) == std::vector{MagicMention::media(img.id)};
    if (into.find) {
        const auto found = MagicMention::find("open on @media:img_1607 now", media, {}, {}, {});
        // The range is a start and a length: "open on " takes 8 characters and "@media:img_1607"
        // takes 15, so the prefix belongs to the mention.
        into.find = !found.empty() && found.front().range == TextRange{8, 15};
    }

    // The mention leaves out the extension, but the reworded text carries the asset's full name.
    into.plain = MagicMention::plain("cut @selected at @playhead with @IMG_1607", media, {}, {}, {}) ==
                 "cut the selected clips at the playhead with IMG_1607.MOV";

    const Uuid selected = f.pointers.selected.front();
    const std::vector<Clip> removed = v1After(f, "@selected is no good");
    // V1 holds four shots. Three must remain without the selected one, and the first must start at
    // 0, which shows that the gap was closed.
    into.remove = removed.size() == 3 && !holds(removed, selected) && same(removed.front().start, 0);

    const auto ended = f.run("end it at @playhead");
    into.end = same(ended ? ended->duration() : 0, 7);

    const std::vector<Clip> cut = v1After(f, "remove @in-out");
    // Cutting 2–4 s out of the first shot splits it in two, so four shots become five and the end
    // moves from 17 s to 15 s.
    into.range = cut.size() == 5 && same(cut.back().end(), 15);

    if (const auto graded = f.run("make @selected black and white")) {
        // The selected clip must carry the look, and no clip may match monoOther(selected), so a
        // grade spread over the whole edit fails.
        const auto target =
            std::find_if(graded->clips.begin(), graded->clips.end(), [&](const Clip& c) { return c.id == selected; });
        into.look = target != graded->clips.end() && target->grade && target->grade->look == "Mono" &&
                    std::none_of(graded->clips.begin(), graded->clips.end(), monoOther(selected));
    }

    // A request about the whole edit is the improver's, even with a selection and a range set.
    const Asks shorter = LocalMagic::read("make it shorter", f.project, f.pointers);
    // The empty test is needed because all_of holds for an empty list. The pointed planner must
    // also decline, that is, return no plan.
    into.whole = !shorter.empty() && std::all_of(shorter.asks.begin(), shorter.asks.end(), [](const Ask& a) {
        return AsksRecipe::forShow(a, true);
    }) && !LocalMagic::answer("make it shorter", f.project, f.pointers).plan;

    const QString brief = MagicAgent::brief("@selected is weak", f.project, &f.pointers);
    // The 7.00s is the fixture's playhead and must change with it.
    into.brief = contains(brief, "@selected means exactly the selected clips") && contains(brief, "Playhead: 7.00s");

    const Uuid a = fixture.a.id, b = fixture.b.id;
    // The ids are those of media, not clips, and V1 starts as A B A B. Putting B before A moves
    // the first B to the front, and the swap trades the first two shots, so both give B A A B. The
    // third request sends the first A to the end.
    into.move = f.order("put @B in front of @A") == std::vector{b, a, a, b} &&
                f.order("swap @A and @B") == std::vector{b, a, a, b} &&
                f.order("move @A to the end") == std::vector{b, a, b, a};

    LocalRecipe kept;
    LocalBrain::applyMedia(kept, {fixture.a, fixture.b}, "only", "put @B in front of @A", {a, b}, true, false);
    // A request that only reorders two media must neither narrow the cut to them nor take them
    // out, so both lists of the fresh recipe stay empty.
    into.keep = kept.keepOnly.empty() && kept.takeOut.empty();

    const auto labels = MagicMention::clipLabels(f.project);
    into.labels.clear();
    for (const auto& l : labels) into.labels.push_back(l.name.toStdString());
    std::vector<Clip> ofA;
    for (const Clip& c : f.project.clips)
        if (c.assetID == a) ofA.push_back(c);
    // The project's clip list need not be in time order, so A's clips are sorted by start. The
    // second is then the shot at 10 s; at(1) throws if A appears fewer than twice.
    std::stable_sort(ofA.begin(), ofA.end(), [](const Clip& x, const Clip& y) { return x.start < y.start; });
    const Uuid secondA = ofA.at(1).id;
    const auto labelled = [&](const char* n) {
        return std::find(into.labels.begin(), into.labels.end(), n) != into.labels.end();
    };
    into.clip = into.labels.size() >= 3 &&
                std::vector(into.labels.begin(), into.labels.begin() + 3) ==
                    std::vector<std::string>{"Hi", "Hi\u00b72", "A"} &&
                labelled("A\u00b72") && labelled("B\u00b72");
    if (into.clip) {
        const auto found = mentionsIn("fix @clip:A\u00b72 and @clip:Hi", f.project.assets, labels);
        // The numbered label must find the second A, not stop at the plain "A". For "Hi" only the
        // count is checked.
        into.clip = found.size() == 2 && found.front() == MagicMention::clip(secondA);
    }
    if (into.clip) {
        const std::vector<Clip> left = v1After(f, "@clip:A\u00b72 is no good");
        // The selected shot is also an A and must survive, which shows that the label, not the
        // medium or the selection, chose the clip.
        into.clip = left.size() == 3 && !holds(left, secondA) && holds(left, selected);
    }
    // Here the second B moves to the front, giving B A B A, where the plain "@B" above moved the
    // first.
    if (into.clip) into.clip = f.order("put @clip:B\u00b72 in front of @clip:A") == std::vector{b, a, b, a};
}

void timeChecks(const PointedFixture& fixture, MentionResults& into) {
    const PlannerFixture& f = fixture.planner;
    const double fps = 30;
    const auto span = [&](const char* text) { return MagicTimes::span(QString::fromUtf8(text), fps); };
    const auto seconds = [&](const char* text) {
        std::vector<double> out;
        for (const auto& t : MagicTimes::times(QString::fromUtf8(text), fps)) out.push_back(t.seconds);
        return out;
    };
    const auto s1 = span("between 00:00:05:15 and 00:00:06:00 find a better clip");
    // The fourth field counts frames: 15 at 30 fps is half a second, so the start is 5.5 s.
    into.time = s1 && same(s1->start, 5.5) && same(s1->end, 6);
    if (into.time) {
        const auto s2 = span("from 5s to 6.5 seconds");
        into.time = s2 && same(s2->end, 6.5);
    }
    if (into.time) {
        const auto s3 = span("cut 0:05 to 0:06");
        into.time = s3 && same(s3->start, 5);
    }
    // Lengths, not stretches.
    into.time = into.time && !span("make it 0:30 long") && !span("make it 30s, fast");
    if (into.time) {
        const auto hms = seconds("at 1:02:30");
        // Three fields are hours, minutes and seconds: 3600 + 120 + 30 = 3750.
        into.time = !hms.empty() && same(hms.front(), 3750);
    }
    if (into.time) {
        const auto one = seconds("make it 0:30");
        // A lone time is still found as a time, once, although the similar request above gives no
        // stretch.
        into.time = one.size() == 1 && same(one.front(), 30);
    }

    const std::vector<Clip> cut = v1After(f, "remove between 0:02 and 0:04");
    // The typed 2–4 s must cut just as "@in-out" does: five shots, ending at 15 s. The brief must
    // state a typed stretch in seconds.
    into.typed = cut.size() == 5 && same(cut.back().end(), 15) &&
                 contains(MagicAgent::brief("between 0:05 and 0:06 find a better clip", f.project, &f.pointers),
                          "is 5.00s to 6.00s on the timeline");
}

}  // namespace qf::diagnostics
