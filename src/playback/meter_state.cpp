/*
 * Computes track and master meter readings in decibels from stored waveform peaks at the playhead,
 * not from the samples being played. update drives it: clip peaks are scaled by clip gain, fade
 * and track gain, the loudest clip stands for its track, and the tracks' squares are summed for
 * the master. step then moves the earlier reading towards the new level, rising at once and
 * falling gradually. Readings and hold deadlines are kept between calls, so the order and number
 * of calls shape the result.
 */
#include "playback/meter_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "media/media_store.h"
#include "model/project.h"
#include "playback/audio_keep_alive.h"

namespace qf {

// Zero and negative input go straight to the floor because log10 has no finite value there. Before
// the floor applies, 0.5 gives about −6.02 dB.
double meterDB(double linear) { return linear <= 0 ? MeterState::kFloor : std::max(20 * std::log10(linear), MeterState::kFloor); }

double meterGain(double dB) { return dB <= MeterState::kSilentGainDB ? 0 : std::pow(10.0, dB / 20); }

namespace {

struct Peaks {
    double p = 0, l = 0, r = 0;
};

// A change the meter views should see.
bool differs(const MeterReading& a, const MeterReading& b) {
    return std::fabs(a.level - b.level) > MeterState::kPublishStep || std::fabs(a.peak - b.peak) > MeterState::kPublishStep ||
           a.clipped != b.clipped;
}

// The loudest waveform buckets of the last 30 ms of a clip at `time`; none
// when the clip adds nothing there.
std::optional<Peaks> clipPeaks(const Clip& clip, const Waveform& w, double time) {
    const bool ramped = clip.ramp && !clip.isFreeze();
    // Maps timeline time to source time. Without a ramp, a clip starting at 10 s with sourceStart
    // 2 and speed 2 is at source second 4 when time is 11.
    const double s = ramped ? clip.ramp->source(clip.sourceStart, time - clip.start, clip.speed)
                            : clip.sourceStart + (time - clip.start) * clip.speed;
    const double v = ramped ? clip.ramp->speed(s, clip.speed) : clip.speed;
    const double pps = w.peaksPerSecond;
    const auto n = static_cast<std::int64_t>(w.peaks.size());
    // The window is scaled by the speed because faster playback covers more source in the same
    // time. At 100 peaks per second, s 4.005 and speed 2, the 0.03 s window spans buckets 394 to
    // 400.
    const double hiRaw = std::trunc(pps * s), loRaw = std::trunc(pps * (s - MeterState::kWindow * v));
    // Positions no bucket index can hold are skipped.
    constexpr double kLimit = 9.0e18;
    // Must come before the casts below: converting a double that is not finite or does not fit to
    // int64 is undefined.
    if (!std::isfinite(hiRaw) || !std::isfinite(loRaw) || std::fabs(hiRaw) > kLimit || std::fabs(loRaw) > kLimit)
        return std::nullopt;
    std::int64_t hi = std::min(static_cast<std::int64_t>(hiRaw), n - 1);
    std::int64_t lo = static_cast<std::int64_t>(loRaw);
    if (lo < 0) {
        if (hi < 0) return std::nullopt;
        lo = 0;
    }
    // Since hi was cut to the last bucket, a window wholly past the waveform's end leaves hi below
    // lo.
    if (hi < lo) return std::nullopt;
    Peaks out;
    auto maxOver = [&](const std::vector<float>& list) {
        double m = 0;
        // Each list is bounded by its own size, so an empty left or right list yields 0 instead of
        // being read out of range.
        const auto end = std::min<std::int64_t>(hi, static_cast<std::int64_t>(list.size()) - 1);
        for (std::int64_t i = lo; i <= end; ++i) m = std::max(m, static_cast<double>(list[static_cast<std::size_t>(i)]));
        return m;
    };
    out.p = maxOver(w.peaks);
    out.l = maxOver(w.left);
    out.r = maxOver(w.right);
    return out;
}

}  // namespace

MeterReading MeterState::step(const MeterReading& previous, double x, double& hold, double now) const {
    MeterReading r;
    // The fall is taken once per call, not per elapsed second, so its speed follows how often
    // update runs.
    r.level = std::max(std::max(previous.level - release_, kFloor), x);
    // An equal level also renews the hold. Otherwise the peak stays until the deadline in `hold`
    // has passed, then drops by peakFall_ per call.
    if (previous.peak <= x) {
        r.peak = x;
        hold = now + peakHold_;
    } else if (hold < now) {
        r.peak = std::max(previous.peak - peakFall_, kFloor);
    } else {
        r.peak = previous.peak;
    }
    r.clipped = x >= kClipDB;
    return r;
}

void MeterState::update(const Project& project, MediaStore& media, double time, bool playing, bool) {
    lastTime_ = time;
    const auto& audioTracks = project.audioTracks.get();
    if (!playing) {
        // Only the first stopped call resets the meters; later ones return here until playback has
        // run again.
        if (idleZeroed_) return;
        idleZeroed_ = true;
        stopped_ = true;
        if (!tracks_.empty()) {
            std::map<Uuid, MeterReading> silent;
            for (const Track& t : audioTracks) silent[t.id] = MeterReading::silent();
            tracks_ = std::move(silent);
            emit tracksChanged();
        }
        // Pairing each reading with its signal lets one loop skip those already silent, so their
        // views get no needless signal.
        for (auto [reading, signal] : {std::pair{&master_, &MeterState::masterChanged},
                                       std::pair{&masterLeft_, &MeterState::masterLeftChanged},
                                       std::pair{&masterRight_, &MeterState::masterRightChanged}}) {
            if (*reading == MeterReading::silent()) continue;
            *reading = MeterReading::silent();
            emit(this->*signal)();
        }
        return;
    }

    idleZeroed_ = false;
    const double now = clock_ ? clock_() : hostClockSeconds();
    release_ = kRelease;
    peakFall_ = kPeakFall;
    stopped_ = false;

    // Audible tracks and their gains.
    std::map<Uuid, double> trackGain;
    // Inaudible tracks get no entry, so their clips are skipped below while their meters still
    // fall back through step.
    for (const Track& t : audioTracks)
        if (project.isAudible(t)) trackGain[t.id] = meterGain(t.gainDB);

    std::map<Uuid, Peaks> acc;
    if (!trackGain.empty()) {
        for (const Clip& clip : project.clips.get()) {
            // The end is exclusive: a clip from 2 s lasting 3 s counts at 2 but not at 5, so clips
            // that abut are not both metered at the cut.
            if (clip.kind != ClipKind::audio || !(clip.start <= time && time < clip.start + clip.duration)) continue;
            if (!trackGain.contains(clip.trackID)) continue;
            const Waveform* w = media.waveform(clip);
            if (!w || w->peaks.empty()) continue;
            const auto peaks = clipPeaks(clip, *w, time);
            if (!peaks) continue;
            const double g = meterGain(clip.gainDB) * clip.fadeGain(time);
            Peaks& a = acc[clip.trackID];
            // Overlapping clips on one track are not added up; the loudest one wins, separately
            // for p, l and r.
            a.p = std::max(a.p, g * peaks->p);
            a.l = std::max(a.l, g * peaks->l);
            a.r = std::max(a.r, g * peaks->r);
        }
    }

    std::map<Uuid, MeterReading> next;
    double sp = 0, sl = 0, sr = 0;
    for (const Track& t : audioTracks) {
        // Stays at zero for a track that is inaudible or has no clip here, which makes its reading
        // decay.
        Peaks p;
        if (auto g = trackGain.find(t.id); g != trackGain.end())
            if (auto a = acc.find(t.id); a != acc.end()) p = {a->second.p * g->second, a->second.l * g->second, a->second.r * g->second};
        const auto prev = tracks_.find(t.id);
        const MeterReading previous = prev == tracks_.end() ? MeterReading::silent() : prev->second;
        double hold = holdUntil_.contains(t.id) ? holdUntil_[t.id] : 0;
        next[t.id] = step(previous, meterDB(p.p), hold, now);
        holdUntil_[t.id] = hold;
        sp += p.p * p.p;
        sl += p.l * p.l;
        sr += p.r * p.r;
    }
    // Takes a sum of squares, hence 10 and not 20. Two tracks at 0.5 sum to 0.5, about −3 dB,
    // against −6 dB for one alone.
    auto sumDB = [](double sum) { return sum == 0 ? kFloor : 10 * std::log10(sum); };
    const MeterReading master = step(master_, sumDB(sp), masterHold_, now);
    const MeterReading left = step(masterLeft_, sumDB(sl), leftHold_, now);
    const MeterReading right = step(masterRight_, sumDB(sr), rightHold_, now);

    // A change too small to publish is not stored either, so the next step starts from the last
    // published reading.
    if (differs(left, masterLeft_)) {
        masterLeft_ = left;
        emit masterLeftChanged();
    }
    if (differs(right, masterRight_)) {
        masterRight_ = right;
        emit masterRightChanged();
    }
    // A changed number of tracks is published even if no level moved.
    bool tracksDiffer = next.size() != tracks_.size();
    for (const auto& [id, r] : next) {
        if (tracksDiffer) break;
        const auto it = tracks_.find(id);
        tracksDiffer = differs(r, it == tracks_.end() ? MeterReading::silent() : it->second);
    }
    if (tracksDiffer) {
        // One differing track replaces the whole map, so smaller changes on the other tracks are
        // stored with it.
        tracks_ = std::move(next);
        emit tracksChanged();
    }
    if (differs(master, master_)) {
        master_ = master;
        emit masterChanged();
    }
}

}  // namespace qf
