// The edit-rule checks on plain project values, the ramp's export and the
// table entries of the whole family.

#include "diagnostics/edit_rule_checks.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "diagnostics/log.h"
#include "diagnostics/result_line.h"
#include "diagnostics/self_test.h"
#include "platform/av/media_file.h"
#include "media/media_store.h"
#include "model/time_text.h"
#include "model/transition_plan.h"
#include "platform/core/defaults.h"
#include "render/composition/composition_builder.h"
#include "ui/look/theme.h"

namespace qf::diagnostics {

void addRetimeChecks(CheckTable& table);
void addEditorRuleChecks(CheckTable& table);

namespace {

bool near(double a, double b, double within) { return std::abs(a - b) < within; }

std::optional<double> startOf(const Project& p, const Uuid& id) {
    const auto c = p.clip(id);
    return c ? std::optional<double>(c->start) : std::nullopt;
}

// A dissolve between two linked pairs whose media ends at the cut on both
// sides, while the asset record claims 0.036 s more than the file holds.
void transitionShortHandles(SelfTestRun& run) {
    // Read without a test for an empty optional, here and in speedGroup and ramp. Their rows in
    // addEditRuleChecks name needsMainVideo; a new check that reads mainVideo this way has to name
    // it too.
    const MediaAsset& main = *run.mainVideo;
    const double d = main.duration;
    Project p;
    p.fps = 29.97;
    MediaAsset longer = main;
    longer.duration = d + 0.036;
    p.assets = CowVector<MediaAsset>{longer};
    const Uuid v1 = p.videoTracks[0].id, a1 = p.audioTracks[0].id;
    const Uuid l1 = Uuid::random(), l2 = Uuid::random();
    // Placed with the real length d, not the stretched record. With d = 10 it reads 7.1 to 10 s of
    // the source, so the file has nothing left after the cut at 2.9.
    Clip b{.trackID = v1, .kind = ClipKind::video, .assetID = main.id, .start = 0, .duration = 2.9,
           .sourceStart = d - 2.9};
    Clip c = b;
    c.id = Uuid::random();
    c.trackID = a1;
    c.kind = ClipKind::audio;
    b.linkID = c.linkID = l1;
    Clip a{.trackID = v1, .kind = ClipKind::video, .assetID = main.id, .start = 2.9, .duration = 3};
    a.transitionIn = Transition{TransitionKind::dissolve, 0.8};
    Clip e{.trackID = a1, .kind = ClipKind::audio, .assetID = main.id, .start = 2.9, .duration = 3};
    a.linkID = e.linkID = l2;
    p.clips = CowVector<Clip>{b, c, a, e};

    const auto built =
        CompositionBuilder::build(p, run.inputs(), QSizeF(16, 16), false, true, std::nullopt, false, false);
    // Counts the entries built for a1. It stays 0 when the build fails or a1 has no entry, so both
    // cases fail the comparison with 2.
    int rolls = 0;
    if (built)
        if (const auto it = built->audioTracks.find(a1); it != built->audioTracks.end())
            rolls = static_cast<int>(it->second.size());
    const bool ok = built.has_value() && rolls == 2;
    SelfTest::log(
        ResultLine("TRANSITION SHORT HANDLES", ok).field("built", built.has_value()).field("rolls", rolls).str());
    run.verdict.join(ok);
}

void speedGroup(SelfTestRun& run) {
    Project p;
    const Uuid v1 = p.videoTracks[0].id;
    const Uuid main = run.mainVideo->id;
    const Clip s1{.trackID = v1, .kind = ClipKind::video, .assetID = main, .start = 0, .duration = 2};
    const Clip s2{.trackID = v1, .kind = ClipKind::video, .assetID = main, .start = 2, .duration = 2,
                  .sourceStart = 2};
    const Clip s3{.trackID = v1, .kind = ClipKind::solid, .start = 4, .duration = 1};
    p.clips = CowVector<Clip>{s1, s2, s3};
    // Each call works on its own copy, so the second speed starts from the untouched layout. The
    // pairs come out in the project's clip order, which the comparison below depends on.
    const auto spans = [&](double speed) {
        Project copy = p;
        copy.setSpeed({s1.id, s2.id}, speed, false);
        std::vector<std::vector<double>> out;
        for (const Clip& c : copy.clips) out.push_back({c.start, c.start + c.duration});
        return out;
    };
    // At speed 2 the two-second clips last 1 s each: s1 is 0 to 1, s2 closes up to 1 to 2, and s3
    // stays at 4. At 0.5 they last 4 s each and end at 8, which would cover s3, so it is pushed to
    // 8 to 9.
    const auto fast = spans(2), slow = spans(0.5);
    // Exact: whole and half speeds of whole-second clips leave no rounding.
    const bool ok = fast == std::vector<std::vector<double>>{{0, 1}, {1, 2}, {4, 5}} &&
                    slow == std::vector<std::vector<double>>{{0, 4}, {4, 8}, {8, 9}};
    SelfTest::log(ResultLine("SPEED GROUP", ok).field("fast", list(fast)).field("slow", list(slow)).str());
    run.verdict.join(ok);
}

void ramp(SelfTestRun& run) {
    RampFixture fixture = rampFixture(run.base.assets.toVector(), *run.mainVideo);
    // Has to come before the export: it puts the ramp on fixture.project, and p refers to that
    // same project, so the exported file contains the ramp.
    const RampFindings findings = rampFindings(fixture);
    Project& p = fixture.project;
    p.sanitize();
    ExportSettings settings;
    settings.format = ExportSettings::Format::mp4;
    settings.codec = ExportSettings::Codec::h264;
    settings.quality = ExportSettings::Quality::high;
    settings.includeAudio = true;
    const QString path = run.out("ramp.mp4");
    const bool exported = SelfTest::exportProject(p, *run.media, settings, path);
    // Stays 0 when the file can't be opened. The limit below then compares 0 with the project's
    // length and fails for anything of 0.1 s or longer.
    double seconds = 0;
    if (const auto file = av::MediaFile::open(path.toStdString())) seconds = file->duration();
    for (const std::string& line : rampLines(findings, exported, seconds, p.duration())) SelfTest::log(line);
    run.verdict.join(rampPasses(findings, exported, std::abs(seconds - p.duration()) < 0.1));
}

// Shortening pulls touching clips and their partners but not a clip past a
// gap; lengthening pushes what it would overlap; speed pulls only when sticky.
void sticky(SelfTestRun& run) {
    Project s;
    const Uuid v1 = s.videoTracks[0].id, a1 = s.audioTracks[0].id;
    const Uuid link = Uuid::random();
    // On v1 the clips lie at 0 to 4, 4 to 6, 6 to 7 and, after a gap of 2 s, 9 to 10. c4 is alone
    // on the audio track, so only its link to c2 can move it.
    const Clip c1{.trackID = v1, .kind = ClipKind::solid, .start = 0, .duration = 4};
    Clip c2{.trackID = v1, .kind = ClipKind::solid, .start = 4, .duration = 2};
    const Clip c3{.trackID = v1, .kind = ClipKind::solid, .start = 6, .duration = 1};
    Clip c4{.trackID = a1, .kind = ClipKind::solid, .start = 4, .duration = 2};
    const Clip c5{.trackID = v1, .kind = ClipKind::solid, .start = 9, .duration = 1};
    c2.linkID = c4.linkID = link;
    s.clips = CowVector<Clip>{c1, c2, c3, c4, c5};
    const auto startIn = [](const std::map<Uuid, Clip>& moved, const Uuid& id, double start) {
        const auto it = moved.find(id);
        return it != moved.end() && it->second.start == start;
    };

    // The tail goes from 4 to 3, so the run behind it moves 1 s earlier: c2 to 3, c3 to 5, and c4
    // to 3 with its partner. c5 must be absent from the map, not just present with its old start.
    Clip shorter = c1;
    shorter.trimTail(3);
    const auto moved = s.carried({{c1.id, shorter}});
    const bool pulled = startIn(moved, c2.id, 3) && startIn(moved, c3.id, 5) && startIn(moved, c4.id, 3) &&
                        !moved.contains(c5.id);

    // Lengthening from 4 to 7 pushes c2 to 7 to 9 and c3 to 9 to 10. That would cover c5 at 9, so
    // c5 moves too, but only by 1 s because the gap absorbs the rest.
    Clip longer = c1;
    longer.trimTail(7);
    auto moved2 = s.carried({{c1.id, longer}});
    bool grew = startIn(moved2, c3.id, 9) && startIn(moved2, c5.id, 10);
    if (grew) {
        // The map from carried is completed with the lengthened c1, so that fits tests the pushed
        // clips against its new end at 7 and not its old one at 4.
        moved2[c1.id] = longer;
        grew = s.fits(moved2);
    }

    Project t;
    const Uuid tv1 = t.videoTracks[0].id;
    const Clip d1{.trackID = tv1, .kind = ClipKind::video, .start = 0, .duration = 4};
    const Clip d2{.trackID = tv1, .kind = ClipKind::solid, .start = 4, .duration = 2};
    t.clips = CowVector<Clip>{d1, d2};
    // Both copies halve d1 from 4 s to 2 s. With the last argument true, d2 follows the edge to 2;
    // with false it stays at 4 and a gap opens.
    Project plain = t, stuck = t;
    plain.setSpeed({d1.id}, 2, false);
    stuck.setSpeed({d1.id}, 2, true);
    const auto stuckD1 = stuck.clip(d1.id);
    const bool speed = stuckD1 && stuckD1->duration == 2 && startOf(stuck, d2.id) == 2.0 &&
                       startOf(plain, d2.id) == 4.0;

    const bool ok = pulled && grew && speed;
    SelfTest::log(ResultLine("STICKY", ok).field("pulled", pulled).field("grew", grew).field("speed", speed).str());
    run.verdict.join(ok);
}

// A track written before solo and lock existed, written without blanks.
constexpr const char* kOldTrack =
    R"({"id":"6F1D8C64-1B2E-4C38-9A6E-0B9C1F6A1B2C","kind":"audio","hidden":false,"muted":false,"gainDB":0})";

void tracks(SelfTestRun& run) {
    // Parsing throws on bad text. The catch turns that, or an exception from the decoding, into
    // decode = false, so the solo and lock parts still run and the line is still logged.
    bool decode = false;
    try {
        const Track track = json::fromJson<Track>(nlohmann::json::parse(kOldTrack));
        decode = !track.solo && !track.locked;
    } catch (const std::exception&) {
        decode = false;
    }

    Project p;
    // Needs at least two audio tracks in a new Project, as the lock part needs two video tracks.
    // Soloing the second must silence the first, although the check never mutes it.
    p.audioTracks.at(1).solo = true;
    const bool solo = !p.isAudible(p.audioTracks[0]) && p.isAudible(p.audioTracks[1]);

    p.videoTracks.at(0).locked = true;
    const Clip l{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 0, .duration = 1};
    const Clip u{.trackID = p.videoTracks[1].id, .kind = ClipKind::solid, .start = 0, .duration = 1};
    p.clips = CowVector<Clip>{l, u};
    const bool lock = p.unlocked({l.id, u.id}) == std::set<Uuid>{u.id};

    const bool ok = decode && solo && lock;
    SelfTest::log(ResultLine("TRACKS", ok).field("decode", decode).field("solo", solo).field("lock", lock).str());
    run.verdict.join(ok);
}

// Typed times read in the time style the settings hold (timecode unless the
// user chose the simple style).
void timecode(SelfTestRun& run) {
    const TimeStyle style = currentTimeStyle(Defaults::shared());
    // Digits fill from the right as frames at 30 fps: "1000" is 10 s and 0 frames, "12" is 12
    // frames or 0.4 s, and "1:02:03" is 62 s and 3 frames or 62.1 s. An empty expectation means
    // the text must be refused.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1000", 10.0}, {"1:02:03", 62.1}, {"00:00:02:15", 2.5}, {"12", 0.4}, {"abc", std::nullopt}};
    const bool ok = std::all_of(std::begin(cases), std::end(cases), [&](const auto& c) {
        const auto read = Timecode::parse(c.first, 30, style);
        return c.second ? read && std::abs(*read - *c.second) < 1e-9 : !read;
    });
    SelfTest::log(ResultLine("TIMECODE", ok).str());
    run.verdict.join(ok);
}

// A dissolve that fits the incoming clip's spare head lies before the cut; a
// dip to black is centred on it, the outgoing clip fading out up to the cut.
void transitions(SelfTestRun& run) {
    Project p;
    const Uuid v1 = p.videoTracks[0].id;
    const Clip a{.trackID = v1, .kind = ClipKind::video, .start = 0, .duration = 2};
    // At speed 4 a dissolve of 0.5 s uses 2 s of source, exactly what sourceStart leaves in front.
    // A longer dissolve or a smaller sourceStart would no longer fit in the head.
    Clip b{.trackID = v1, .kind = ClipKind::video, .start = 2, .duration = 1, .sourceStart = 2, .speed = 4};
    b.transitionIn = Transition{TransitionKind::dissolve, 0.5};
    p.clips = CowVector<Clip>{a, b};

    const auto span = p.transitionSpan(a, b);
    const bool head = span && span->end == 2 && near(span->start, 1.5, 1e-9) && span->fromHead;
    const TransitionPlan plan = p.transitionPlan(b);
    const bool planned = near(plan.head, 0.5, 1e-9) && plan.reveal && plan.reveal->start == 1.5;

    // The change goes into the project's clip while the local b still holds the dissolve, so the
    // next line has to pass p.clips[1]. One second centred on the cut at 2 gives 1.5 to 2.5.
    p.clips.at(1).transitionIn = Transition{TransitionKind::dipToBlack, 1};
    const auto dipSpan = p.transitionSpan(a, p.clips[1]);
    const bool dip = dipSpan && dipSpan->end == 2.5 && dipSpan->start == 1.5;
    // a has no transition of its own, so its conceal comes from the clip after it and ends at the
    // cut, 2, not at the span's end, 2.5.
    const TransitionPlan outgoing = p.transitionPlan(a);
    const bool conceal = outgoing.conceal && outgoing.conceal->end == 2;

    const bool ok = head && planned && dip && conceal;
    SelfTest::log(ResultLine("TRANSITIONS", ok)
                      .field("head", head)
                      .field("plan", planned)
                      .field("dip", dip)
                      .field("conceal", conceal)
                      .str());
    run.verdict.join(ok);
}

// The earliest start over every video track, not the lowest free track.
void placement(SelfTestRun& run) {
    Project p;
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id;
    p.clips = CowVector<Clip>{Clip{.trackID = v1, .kind = ClipKind::solid, .start = 0, .duration = 10}};
    // v1 is taken until 10, so from 2 s on the empty v2 is free at once. After the next clip takes
    // 1 to 4 there, v2 is free from 4 and v1 only from 10, so 4 wins.
    const auto first = p.firstFreeVideoSpot(2, 5);
    p.clips.push_back(Clip{.trackID = v2, .kind = ClipKind::solid, .start = 1, .duration = 3});
    const auto second = p.firstFreeVideoSpot(2, 5);
    const bool ok = first && first->track == v2 && first->start == 2 && second && second->track == v2 &&
                    second->start == 4;
    SelfTest::log(ResultLine("PLACEMENT", ok).str());
    run.verdict.join(ok);
}

// A linked pair cut in two by a kept pair leaves two linked pairs; a title
// over the picture alone links nothing new.
void overwriteLinks(SelfTestRun& run) {
    const Uuid l1 = Uuid::random(), l2 = Uuid::random();
    const auto clip = [](const Uuid& track, ClipKind kind, double start, double duration, std::optional<Uuid> link) {
        Clip c{.trackID = track, .kind = kind, .start = start, .duration = duration};
        c.linkID = link;
        return c;
    };

    Project one;
    const Uuid v = one.videoTracks[0].id, a = one.audioTracks[0].id;
    const Clip p = clip(v, ClipKind::video, 0, 10, l1), q = clip(a, ClipKind::audio, 0, 10, l1);
    const Clip r = clip(v, ClipKind::video, 3, 2, l2), s = clip(a, ClipKind::audio, 3, 2, l2);
    one.clips = CowVector<Clip>{p, q, r, s};
    // r and s are the clips that keep their place. They cover 3 to 5, so p and q each leave a left
    // part, 0 to 3, and a right part, 5 to 10.
    one.resolveOverlaps({r.id, s.id});
    const auto linkOf = [](const Project& in, const Uuid& id) {
        const auto c = in.clip(id);
        return c ? c->linkID : std::nullopt;
    };
    // The left parts keep the ids of p and q and can be looked up by them. The right parts are new
    // clips and have to be found by their start at 5.
    const bool left = linkOf(one, p.id) == l1 && linkOf(one, q.id) == l1;
    std::vector<Clip> rights;
    for (const Clip& c : one.clips)
        if (c.start == 5.0) rights.push_back(c);
    // The kinds are compared as a set, so the order of picture and sound doesn't matter. The
    // shared link must be a new one: with l1 the left and right parts would form one group of
    // four.
    const bool right = rights.size() == 2 &&
                       std::set<ClipKind>{rights[0].kind, rights[1].kind} ==
                           std::set<ClipKind>{ClipKind::video, ClipKind::audio} &&
                       rights[0].linkID && rights[0].linkID == rights[1].linkID && rights[0].linkID != l1;

    Project two;
    const Uuid v2 = two.videoTracks[0].id, a2 = two.audioTracks[0].id;
    const Clip t = clip(v2, ClipKind::text, 3, 2, std::nullopt);
    two.clips = CowVector<Clip>{t, clip(v2, ClipKind::video, 0, 10, l1), clip(a2, ClipKind::audio, 0, 10, l1)};
    // The text clip covers only the picture, so the sound stays whole from 0 to 10. The picture's
    // right part then has no sound part to pair with and must carry no link.
    two.resolveOverlaps({t.id});
    bool pictureOnly = true;
    for (const Clip& c : two.clips)
        if (c.start == 5.0 && c.kind == ClipKind::video) {
            pictureOnly = !c.linkID;
            break;
        }

    const bool ok = left && right && pictureOnly;
    SelfTest::log(ResultLine("OVERWRITE LINKS", ok)
                      .field("left", left)
                      .field("right", right)
                      .field("pictureOnly", pictureOnly)
                      .str());
    run.verdict.join(ok);
}

CheckNeed needsMainVideo() {
    return {[](const SelfTestRun& run) { return run.mainVideo.has_value(); }, "no video asset"};
}

}  // namespace

// The first three rows use the run's main video and name that need; the other rows added here
// build their own projects and pass an empty list.
void addEditRuleChecks(CheckTable& table) {
    table.add({"TRANSITION SHORT HANDLES", "TRANSITION SHORT HANDLES",
               "a dissolve without media beyond the cut still builds its sound, on two alternating tracks",
               {needsMainVideo()}, inOneTurn(transitionShortHandles)});
    table.add({"SPEED GROUP", "SPEED GROUP", "two neighbours retimed together stay butted; a later clip moves only "
               "when they grow into it", {needsMainVideo()}, inOneTurn(speedGroup)});
    table.add({"RAMP", "RAMP", "an eased speed change keeps footage, times, cuts, mirrors and exports as long as the "
               "project", {needsMainVideo()}, inOneTurn(ramp)});
    table.add({"STICKY", "STICKY", "sticky edges pull, push and follow speed changes", {}, inOneTurn(sticky)});
    table.add({"TRACKS", "TRACKS", "old tracks read without solo and lock; solo silences; locked clips are no targets",
               {}, inOneTurn(tracks)});
    table.add({"TIMECODE", "TIMECODE", "typed time text reads as timecode at 30 fps", {}, inOneTurn(timecode)});
    table.add({"TRANSITIONS", "TRANSITIONS", "a dissolve lies in the spare head, a dip to black on the cut", {},
               inOneTurn(transitions)});
    table.add({"PLACEMENT", "PLACEMENT", "a new clip goes to the earliest free start on any video track", {},
               inOneTurn(placement)});
    table.add({"OVERWRITE LINKS", "OVERWRITE LINKS", "overwriting the middle of a linked pair leaves two linked pairs",
               {}, inOneTurn(overwriteLinks)});
    addRetimeChecks(table);
    addEditorRuleChecks(table);
}

}  // namespace qf::diagnostics
