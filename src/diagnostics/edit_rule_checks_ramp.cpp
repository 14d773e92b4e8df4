// The speed-ramp check: an eased speed change on a linked pair keeps its
// footage, converts times both ways, survives a blade cut, mirrors for
// reversed playback, collapses to a plain speed without easing, stretches
// with a slow middle, and exports to a movie as long as the project.

#include <algorithm>
#include <cmath>

#include "diagnostics/edit_rule_checks.h"
#include "diagnostics/result_line.h"

namespace qf::diagnostics {

namespace {

// Ease points as fractions of the footage. With a ramp speed of 4, the speed climbs from 1 to 4
// over the first quarter, holds 4 to three quarters, and falls back over the last quarter.
constexpr std::array<double, 4> kEased{0, 0.25, 0.75, 1};

bool near(double a, double b, double within) { return std::abs(a - b) < within; }

// Source seconds a piece covers, as the timeline reads them.
double sourceSpan(const Clip& c) {
    // Without a ramp the speed is constant, so footage is length times speed: 2 s at speed 4 reads
    // 8 s. A ramp has to be asked which source time it reaches after the clip's duration, and the
    // start is taken off that.
    if (!c.ramp || !c.playsSource()) return c.duration * c.speed;
    return c.ramp->source(c.sourceStart, c.duration, c.speed) - c.sourceStart;
}

// Sends source times to the timeline and back, and expects the same source time within 0.1 ms. The
// offsets run from 0 to 3.70 s in eleven steps, so the clip has to hold about 4 s of footage, as
// the fixture's picture does.
bool tripsHold(const Clip& v) {
    bool all = true;
    // Every offset is tried, so one bad offset cannot hide another.
    for (double s = 0; s <= 4; s += 0.37) {
        // `timelineSpan` gives a distance from the clip's start, while `sourceTime` takes a
        // project time, so `v.start` is added in between.
        const double t = v.start + v.timelineSpan(v.sourceStart, v.sourceStart + s);
        if (std::abs(v.sourceTime(t) - (v.sourceStart + s)) > 1e-4) all = false;
    }
    return all;
}

}  // namespace

// Builds a linked picture and sound that both read source 0.5 to 4.5 s, with a solid touching
// their end at 4 s. The ids are kept because the checks look the clips up again after each edit.
RampFixture rampFixture(const std::vector<MediaAsset>& assets, const MediaAsset& main) {
    RampFixture f;
    Project& p = f.project;
    p.assets = CowVector<MediaAsset>(assets);
    const Uuid v1 = p.videoTracks[0].id, a1 = p.audioTracks[0].id;
    Clip a{.trackID = v1, .kind = ClipKind::video, .assetID = main.id, .start = 0, .duration = 4, .sourceStart = 0.5};
    a.linkID = Uuid::random();
    // The copy carries over the link, the times and the asset, so the link has to be set first.
    // The id is copied too and must be replaced, or the two clips could not be told apart.
    Clip b = a;
    b.id = Uuid::random();
    b.trackID = a1;
    b.kind = ClipKind::audio;
    const Clip c{.trackID = v1, .kind = ClipKind::solid, .start = 4, .duration = 1};
    p.clips = CowVector<Clip>{a, b, c};
    f.picture = a.id;
    f.sound = b.id;
    f.follower = c.id;
    f.assetLength = main.duration;
    return f;
}

// Ramps the fixture's own project, then tries the cut, the plain speed and the slow middle on
// copies, so each trial starts from the same ramped pair. If the picture is gone after the ramp,
// the remaining findings keep their defaults.
RampFindings rampFindings(RampFixture& fixture) {
    Project& p = fixture.project;
    const Uuid v1 = p.videoTracks[0].id;
    const std::set<Uuid> pair{fixture.picture, fixture.sound};
    p.setRamp(pair, 4, kEased, 1, 1, false);

    RampFindings f;
    f.picture = p.clip(fixture.picture);
    f.sound = p.clip(fixture.sound);
    if (const auto c = p.clip(fixture.follower)) f.followerStart = c->start;
    if (!f.picture) return f;
    const Clip& v = *f.picture;

    // The fixture gave the pair 4 s of footage, and a speed change may shorten the clip but not
    // what it reads.
    f.footageOff = std::abs(v.sourceLength() - 4);
    f.length = v.duration;
    // The sound must end up as long as the picture, and the solid may not start before the pair's
    // new end.
    f.together = f.sound && near(f.sound->duration, v.duration, 1e-6) && f.followerStart &&
                 *f.followerStart >= v.end() - 1e-6;
    f.trips = tripsHold(v);
    // Two seconds into 4 s of footage is fraction 0.5, inside the stretch held at full speed, so 4
    // is expected there and 1 at the very start.
    f.ends = near(v.speedAtSource(v.sourceStart), 1, 1e-6) && near(v.speedAtSource(v.sourceStart + 2), 4, 1e-6);

    f.mid = v.start + v.duration * 0.3;
    Project cut = p;
    cut.split({fixture.picture}, f.mid);
    std::vector<Clip> halves;
    for (const Clip& c : cut.clips)
        if (c.trackID == v1 && c.kind == ClipKind::video) halves.push_back(c);
    std::stable_sort(halves.begin(), halves.end(), [](const Clip& x, const Clip& y) { return x.start < y.start; });
    for (const Clip& h : halves) f.halves.push_back({h.start, h.duration, h.sourceStart, sourceSpan(h)});
    // The size test comes first because the later terms index both halves. The second half must
    // start at the source time the uncut clip showed at the cut, with the speed it had there, so
    // the ease runs on instead of starting afresh.
    f.split = halves.size() == 2 &&
              near(halves[0].sourceLength() + halves[1].sourceLength(), v.sourceLength(), 0.001) &&
              near(halves[1].sourceStart, v.sourceTime(f.mid), 1e-4) &&
              near(halves[1].speedAtSource(halves[1].sourceStart), v.speedAtSource(halves[1].sourceStart), 1e-9);

    if (v.ramp) {
        const SpeedRamp m = v.ramp->mirrored(fixture.assetLength);
        // 0.3 s in lies within the first ease, where the speed is changing, so a misplaced mirror
        // shows. In a 10 s asset, source 0.8 s must match mirrored 9.2 s.
        const double t = v.sourceStart + 0.3;
        f.mirrorOff = std::abs(m.speed(fixture.assetLength - t, 4) - v.speedAtSource(t));
    }

    Project flat = p;
    // These points leave no room for easing, so the ramp should be dropped and 4 s of footage at
    // speed 4 should last 1 s.
    flat.setRamp(pair, 4, {0, 0, 1, 1}, 1, 1, false);
    if (const auto c = flat.clip(fixture.picture)) f.flat = !c->ramp && near(c->duration, 1, 0.04);

    Project slow = p;
    slow.setRamp(pair, 0.25, {0.3, 0.4, 0.6, 0.7}, 1, 1, false);
    if (const auto c = slow.clip(fixture.picture)) {
        const double length = c->sourceLength(), s0 = c->sourceStart;
        f.middleLength = c->duration;
        // Samples before, inside and after the slow stretch. The outer 0.6 of the footage at speed
        // 1 and the middle 0.2 at a quarter speed take 0.6 + 0.8 = 1.4 times the footage. The
        // eases add the rest of the 1.84, with a wide tolerance for their curve.
        f.middle = near(c->speedAtSource(s0 + 0.1 * length), 1, 1e-6) &&
                   near(c->speedAtSource(s0 + 0.5 * length), 0.25, 1e-6) &&
                   near(c->speedAtSource(s0 + 0.9 * length), 1, 1e-6) && near(length, v.sourceLength(), 0.02) &&
                   near(c->duration, 1.84 * length, 0.6);
    }
    return f;
}

bool rampPasses(const RampFindings& f, bool exported, bool lasts) {
    return f.footageOff < 0.02 && f.together && f.length > 1.2 && f.length < 3 && f.trips && f.ends && f.split &&
           f.mirrorOff < 1e-9 && f.flat && f.middle && exported && lasts;
}

std::vector<std::string> rampLines(const RampFindings& f, bool exported, double seconds, double projectLength) {
    const bool lasts = std::abs(seconds - projectLength) < 0.1;
    const bool ok = rampPasses(f, exported, lasts);
    std::vector<std::string> lines;
    // The raw spans and cut points are printed before the result line on failure, since the flags
    // alone do not show by how much a value missed.
    if (!ok) {
        const auto span = [](const std::optional<Clip>& c) {
            return c ? number(c->start) + "+" + number(c->duration) : std::string("none");
        };
        std::vector<std::vector<double>> halves;
        for (const auto& h : f.halves) halves.emplace_back(h.begin(), h.end());
        lines.push_back("RAMP DEBUG v=" + span(f.picture) + " a=" + span(f.sound) +
                        " after=" + (f.followerStart ? number(*f.followerStart) : std::string("none")) +
                        " halves=" + list(halves) + " mid=" + number(f.mid) +
                        " src(mid)=" + (f.picture ? number(f.picture->sourceTime(f.mid)) : std::string("none")));
    }
    lines.push_back(ResultLine("RAMP", ok)
                        .field("footage", f.footageOff < 0.02)
                        .field("length", formatted("%.2f", f.length))
                        .field("together", f.together)
                        .field("trips", f.trips)
                        .field("ends", f.ends)
                        .field("split", f.split)
                        .field("mirrored", f.mirrorOff < 1e-9)
                        .field("flat", f.flat)
                        .field("middle", f.middle)
                        .text(formatted(" (%.2fs)", f.middleLength))
                        .field("export", exported)
                        .field("lasts", lasts)
                        .text(formatted(" (%.2f of %.2f)", seconds, projectLength))
                        .str());
    return lines;
}

}  // namespace qf::diagnostics
