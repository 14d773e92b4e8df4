#pragma once

// The sound and export family of the self-test: the ducked mix, the three
// levelled exports, the scrub sound and the meters, then the HDR exports,
// freeze frames, reversed clips and range-only exports. The checks drive the
// run's media; what they decide from their measurements lives in the plain
// functions below, so the verdicts and the line forms can be tested without
// exporting anything.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "media/levels/audio_levels.h"
#include "media/loudness/loudness_meter.h"
#include "model/project.h"
#include "playback/meter_state.h"

namespace qf::diagnostics {

class CheckTable;

void addSoundExportChecks(CheckTable& table);

// ---- ducking and loudness ------------------------------------------------------------------

// "DUCK spans=[\"0.00-2.00\", …]"; no spans print as "[]".
std::string duckLine(const std::vector<AudioLevels::Span>& spans);
// A copy of the project whose second audio track ducks by −18 dB under its
// first; the project itself when it has fewer than two audio tracks.
Project duckedProject(const Project& project);

// The bed of the first sound asset at −24 dB on A1 (at most 4 s) and a
// 0.1 s burst of it at full level on A2 from 2 s; none without a sound asset
// or two audio tracks.
std::optional<Project> burstProject(const Project& shared);
// "LOUDNESS burst before: … LUFS, true peak … (plain gain to -14 would peak at ±…)".
std::string burstLine(const LoudnessMeter::Result& before);

// ---- scrub sound and meters ----------------------------------------------------------------

// Waits for `ready` in pauses of 50 ms, at most `pauses` of them (100 on an
// idle machine); the waited milliseconds (0 when ready at once, 5000 when it
// never was in 100).
int scrubWait(const std::function<bool()>& ready, const std::function<void()>& pauseFiftyMs, int pauses = 100);
struct ScrubReading {
    bool ready = false;
    int afterMs = 0;
    float peak = 0;  // at 1.5 s
    float end = 0;   // one second past the project's end
};
bool scrubPasses(const ScrubReading& reading);
std::string scrubLine(const ScrubReading& reading);

// A copy of the project with its second audio track 30 dB hot.
Project loudProject(const Project& project);
// The master lights above −20 dB and is marked clipped.
bool metersLit(const MeterReading& master);
// Every reading lies on the floor and nothing is marked clipped.
bool metersEmpty(const MeterReading& master, const std::map<Uuid, MeterReading>& tracks);
std::string metersLine(bool lit, bool emptyOnStop);

// ---- HDR -------------------------------------------------------------------------------------

struct HdrReading {
    bool exported = false, exportedAsSDR = false;
    std::optional<std::string> tag, asSDRTag;
    std::vector<std::optional<double>> highlights;  // 0.75 patch, 0.95 patch, the white solid, at 0.5 s
    std::optional<double> sdrWhite;                 // the SDR clip at 1.5 s
};
struct HdrVerdict {
    bool ok = false, highlights = false, sdrWhite = false, solidWhite = false;
};
HdrVerdict hdrVerdict(const HdrReading& reading);
std::string hdrLine(const HdrReading& reading);
// The HLG sequence: the white solid at quarter size low in the frame on V2
// over the HLG patches (0–1 s) then the SDR white (1–2 s) on V1.
Project hdrProject(const MediaAsset& patches, const MediaAsset& white);

// ---- freeze, reverse and range -----------------------------------------------------------------

// The first video asset of at least 6 s (with sound when `withSound`).
std::optional<MediaAsset> longVideo(const Project& project, bool withSound);

// A 640 × 360 project of one 4 s clip of the source from 0.
Project freezeProject(const Project& shared, const MediaAsset& source);
// The clips after a 2 s freeze at 1 s: three, the held piece exactly 1–3,
// the rest 3–6.
bool freezeShape(std::vector<Clip> clips);
// Still through the hold, moving after it.
bool freezeHeld(double during, double after);
std::string freezeLine(bool shape, bool held, double during, double after);

// The main project with only a linked picture-and-sound pair of the source
// playing its 1–4 s backwards from 0; none without a video or audio track.
std::optional<Project> reversedProject(const Project& shared, const MediaAsset& source);
struct ReverseReading {
    double length = 0;
    double start = 999, end = 999, forwards = 999;
    bool audio = false;
};
bool reversePasses(const ReverseReading& reading);
std::string reverseLine(const ReverseReading& reading);

// The main project with the range 1–2.5 s and one marker "Beat drop" at 1.2 s.
Project rangeProject(const Project& shared);
// The marker and the range read back from the project's coding.
bool rangeKept(const Project& range);
// The project's coding without its "markers" key still reads.
bool opensWithoutMarkers(const Project& project);
// The marker's time is a snap target.
bool markerSnaps(const Project& range);
bool rangePasses(double length, bool kept, bool opensOld, bool snaps);
std::string rangeLine(double length, bool kept, bool opensOld, bool snaps);

}  // namespace qf::diagnostics
