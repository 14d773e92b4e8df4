// The improver's care for talking shots: what each keeps of what is said,
// and the lengths of the other shots around them.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "magic/planning/improver_run.h"
#include "platform/core/counted.h"

namespace qf {

namespace {

constexpr double kShortestPlanned = 0.8;
// A request without a length keeps at least this share of the edit.
constexpr double kKeptShare = 0.5;
// A length missed by more than this is worth a note.
constexpr double kLengthSlack = 1;

std::string seconds(double s) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1fs", s);
    return buffer;
}

}  // namespace

bool ImproverRun::talks(const Clip& shot) const {
    if (shot.kind != ClipKind::video || !shot.assetID || shot.isRamped()) return false;
    const auto words = recipe().spoken.find(*shot.assetID);
    if (words == recipe().spoken.end()) return false;
    const auto range = ctx.sourceRange(shot);
    return std::any_of(words->second.begin(), words->second.end(),
                       [&](const auto& w) { return w.second > range.lower && w.first < range.upper; });
}

void ImproverRun::keepTalk() {
    if (timingKept) return;
    const LocalRecipe& r = recipe();
    double talkTotal = 0;
    std::vector<const Clip*> others;
    for (const Clip& c : kept) {
        if (!talks(c)) {
            others.push_back(&c);
            continue;
        }
        const double speed = std::max(0.01, c.speed);
        const auto range = ctx.sourceRange(c);
        const double to = lengthened ? std::max(range.upper, ctx.fileLength(c) * speed) : range.upper;
        const auto cut = talkCut(range.lower, range.upper, range.lower, to, r.spoken.at(*c.assetID),
                                 ctx.wanted(c) * speed, !r.seconds || r.keepTalk);
        if (!cut) continue;
        talk[c.id] = *cut;
        const double length = (cut->end - cut->head) / speed;
        ctx.lengths[c.id] = length;
        talkTotal += length;
        if (!cut->whole) {
            const auto asset = project().asset(c.assetID);
            const std::string name = asset ? asset->name : "a shot";
            // Talking, ending between sentences, only where words were recognised:
            // from the sound alone, a rumble or a street can measure as a voice,
            // and a pause in that sound is all that is known.
            const bool sentences = r.transcribed.contains(*c.assetID);
            talkParts.push_back(sentences ? "kept " + seconds(length) + " of the talking in " + name +
                                                ", ending between sentences"
                                          : "kept " + seconds(length) + " of " + name + ", ending in a pause in its sound");
        }
    }

    auto total = [&] {
        double sum = 0;
        for (const Clip& c : kept) sum += ctx.wanted(c);
        return sum;
    };
    if (!r.seconds) {
        // The other shots give back what they must for half the edit to stay.
        const double half = kKeptShare * (oldEnd - editStart);
        const double sum = total();
        if (sum < half) {
            double room = 0;
            for (const Clip* c : others) room += std::max(0.0, c->duration - ctx.wanted(*c));
            if (room > 0) {
                const double f = std::min(1.0, (half - sum) / room);
                for (const Clip* c : others)
                    ctx.lengths[c->id] = ctx.wanted(*c) + f * std::max(0.0, c->duration - ctx.wanted(*c));
            }
        }
        return;
    }
    if (talk.empty()) return;
    const double t = *r.seconds;
    double othersSum = 0;
    for (const Clip* c : others) othersSum += ctx.wanted(*c);
    if (othersSum > 0) {
        // The other shots share what the talking leaves of the length. A
        // lengthened edit whose talking shot grew to end between sentences
        // takes that growth back from the others, none shorter than it was.
        const double scale = std::max(0.0, t - talkTotal) / othersSum;
        for (const Clip* c : others)
            ctx.lengths[c->id] =
                lengthened ? std::clamp(ctx.wanted(*c) * scale, std::min(c->duration, ctx.wanted(*c)),
                                        std::max(ctx.wanted(*c), ctx.fileLength(*c)))
                           : std::clamp(ctx.wanted(*c) * scale, kShortestPlanned, std::max(ctx.wanted(*c), c->duration));
    }
    if (total() > t + kLengthSlack) talkOverran = t;
}

void ImproverRun::fitAskedLength() {
    if (!recipe().seconds || kept.empty() || cutLengths.size() != kept.size()) return;
    const double t = *recipe().seconds;
    // The asked end cuts the last shot short; when that leaves less of it than any shot is
    // planned to last, it goes, rather than flashing by for a frame or two.
    const Clip& last = kept.back();
    if (kept.size() > 1 && !talk.contains(last.id) && cutLengths.back() < kShortestPlanned - 0.5 / fps() &&
        cutLengths.back() < ctx.wanted(last) - 0.5 / fps()) {
        weakNames.push_back(project().name(last));
        ++weakCount;
        removed.push_back(last);
        kept.pop_back();
        cutLengths.pop_back();
        cuts.pop_back();
        newEnd = cuts.back();
    }
    const double length = newEnd - editStart;
    if (talk.empty() || length <= t + 0.05 || (!talkOverran && length <= t + kLengthSlack)) return;
    char said[32];
    std::snprintf(said, sizeof said, "%g", std::round(length * 10) / 10);
    notes.push_back("it can't be " + counted(long(t), "second", "seconds") +
                    " long without cutting into what's said, so it's " + said +
                    (std::string(said) == "1" ? " second" : " seconds"));
}

}  // namespace qf
