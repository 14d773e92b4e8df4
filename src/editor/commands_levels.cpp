// Speed, playback reset, Even Out Audio Levels and ducking.

#include <algorithm>
#include <cmath>

#include "editor/command_services.h"
#include "editor/commands_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"

namespace qf {

using namespace commands;

namespace {

// Bounds of the speed factor, where 1 is the normal speed that resetPlayback restores.
constexpr double kSlowest = 0.05;
constexpr double kFastest = 100;
// The fixed target applies when levelGains does not match the output; the ceiling below applies
// only when it does.
constexpr double kTargetDB = -20;
constexpr double kCeilingDB = -1;
constexpr double kLowestGain = -24;
constexpr double kHighestGain = 12;

double limitGain(double g) {
    if (g <= kLowestGain) return kLowestGain;
    if (g > kHighestGain) return kHighestGain;
    return g;
}

// Takes a copy because it sorts. The list must not be empty, which levelGains ensures by returning
// early. {-30, -20, -10} gives -20, and {-30, -20} gives -25.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

void EditorModel::setSpeed(double speed) {
    // Clips on locked tracks keep their speed, as every other command leaves
    // them alone.
    const std::set<Uuid> ids = project().unlocked(project().linked(state().selection()));
    double clamped = speed;
    // The test is negated because not-a-number fails every comparison: it ends up at 0.05 here,
    // while a plain less-than test would let it through.
    if (!(clamped > kSlowest)) clamped = kSlowest;  // not-a-number too
    if (clamped > kFastest) clamped = kFastest;
    const bool sticky = state().sticky();
    mutate([&](Project& p) { p.setSpeed(ids, clamped, sticky); });
}

void EditorModel::resetPlayback(const std::set<Uuid>& volume) {
    const std::set<Uuid> ids = project().unlocked(project().linked(state().selection()));
    // The volume set comes from the caller and is used without link partners, so the clips that
    // lose their gain can differ from those that lose their speed change.
    const std::set<Uuid> levels = project().unlocked(volume);
    const bool sticky = state().sticky();
    mutate([&](Project& p) {
        p.retime(ids, sticky, [](Clip& c) {
            c.speed = 1;
            c.ramp.reset();
        });
        changeClips(p, levels, [](Clip& c) { c.gainDB = 0; });
    });
}

std::map<Uuid, double> EditorModel::levelGains(const std::vector<Clip>& of, bool matchOutput) {
    struct Measured {
        Uuid id;
        double level = 0;
        double track = 0;
        double peak = 0;
        double gainDB = 0;
    };
    const CommandServices& services = commandServices();
    std::vector<Measured> measured;
    for (const Clip& c : of) {
        // A clip without a measured level is skipped and has no entry in the result, so callers
        // leave its gain as it is.
        const auto level = services.envelopeDB ? services.envelopeDB(c, library_->media()) : std::nullopt;
        if (!level) continue;
        double track = 0;
        if (matchOutput) {
            if (auto t = project().track(c.trackID)) track = t->gainDB;
        }
        const auto peak = services.peakDB ? services.peakDB(c, library_->media()) : std::nullopt;
        // Without a peak the level stands in for it. Level and peak are taken as measured before
        // the clip's own gain, which is why that gain is carried separately.
        measured.push_back({c.id, *level, track, peak.value_or(*level), c.gainDB});
    }
    std::map<Uuid, double> gains;
    if (measured.empty()) return gains;

    double target = kTargetDB;
    if (matchOutput) {
        // The level each clip reaches at the output now.
        std::vector<double> output;
        for (const auto& m : measured) output.push_back(m.level + m.gainDB + m.track);
        // Clips that reach -30 and -18 at the output give a target of -24, so with no track gain
        // and those same measured levels they need +6 and -6.
        target = median(std::move(output));
    }
    for (const auto& m : measured) {
        const double needed = target - m.level - m.track;
        const double ceiling = kCeilingDB - m.peak - m.track;
        // When matching the output, a boost stops where the peak would pass the ceiling: with a
        // peak of -3 and no track gain the ceiling allows 2, so a needed 6 becomes 2.
        double gain = matchOutput && ceiling < needed ? ceiling : needed;
        gain = std::round(gain * 10) / 10;
        // Limiting comes after rounding to tenths, so the stored gain stays within the bounds: a
        // needed 18 becomes 12.
        gains[m.id] = limitGain(gain);
    }
    return gains;
}

void EditorModel::evenOutLevels() {
    std::vector<Clip> clips;
    for (const Clip& c : project().clips)
        if (state().selection().contains(c.id) && c.kind == ClipKind::audio) clips.push_back(c);
    // With no sound clip selected, every sound clip of the project is evened out.
    if (clips.empty()) {
        for (const Clip& c : project().clips)
            if (c.kind == ClipKind::audio) clips.push_back(c);
    }
    // Locked clips are dropped after that fallback, so a selection made only of locked sound clips
    // changes nothing instead of spreading to the whole project.
    std::erase_if(clips, [this](const Clip& c) { return onLockedTrack(project(), c); });
    const auto gains = levelGains(clips, false);
    if (gains.empty()) return;
    mutate([&](Project& p) {
        const auto& list = p.clips.get();
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto g = gains.find(list[i].id);
            if (g != gains.end()) p.clips.at(i).gainDB = limitGain(g->second);
        }
    });
}

void EditorModel::duck(const Uuid& track, const std::optional<Uuid>& under, const std::optional<double>& amount) {
    // The track rule refuses a ducking cycle, which the mix could not resolve.
    mutate([&](Project& p) {
        p.updateTrack(track, [&](Track& t) {
            // This is assigned on each call, so an empty value clears the ducking source, whereas
            // an absent amount keeps the current one.
            t.duckUnder = under;
            // Not-a-number or an infinite amount would leave a project the
            // file cannot keep: such an amount leaves the current one.
            if (amount && std::isfinite(*amount)) t.duckDB = *amount;
        });
    });
}

}  // namespace qf
