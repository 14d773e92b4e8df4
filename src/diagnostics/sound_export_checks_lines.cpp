// What the sound and export checks decide from their measurements, the
// projects they build, and their lines.

#include <algorithm>
#include <cmath>

#include "diagnostics/result_line.h"
#include "diagnostics/sound_export_checks.h"
#include "platform/core/json_coding.h"

namespace qf::diagnostics {

namespace {

const char* word(bool b) { return b ? "true" : "false"; }

bool within(const std::optional<double>& sample, double target, double tolerance) {
    return sample && std::abs(*sample - target) < tolerance;
}

std::string samples(const std::vector<std::optional<double>>& values) {
    std::vector<std::string> texts;
    // A missing sample prints as "-" instead of being dropped, so each figure keeps its place in
    // the list.
    for (const auto& v : values) texts.push_back(v ? formatted("%.3f", *v) : "-");
    return list(texts);
}

}  // namespace

std::string duckLine(const std::vector<AudioLevels::Span>& spans) {
    std::vector<std::string> texts;
    for (const auto& s : spans) texts.push_back(formatted("%.2f-%.2f", s.start, s.end));
    return "DUCK spans=" + list(texts);
}

// Works on a copy, so the caller's project stays as it was. With fewer than two audio tracks there
// is nothing to duck under, and the copy comes back unchanged.
Project duckedProject(const Project& project) {
    Project p = project;
    if (p.audioTracks.size() < 2) return p;
    Track& under = p.audioTracks.at(1);
    under.duckUnder = p.audioTracks[0].id;
    under.duckDB = -18;
    return p;
}

// Starts from a fresh project that takes over just the shared assets. None when there is no audio
// asset, or when a new project has fewer than two audio tracks.
std::optional<Project> burstProject(const Project& shared) {
    const auto sound = std::find_if(shared.assets.begin(), shared.assets.end(),
                                    [](const MediaAsset& a) { return a.kind == MediaKind::audio; });
    if (sound == shared.assets.end()) return std::nullopt;
    Project p;
    if (p.audioTracks.size() < 2) return std::nullopt;
    p.assets = shared.assets;
    // The bed is capped by its source: a 2.5 s sound gives a 2.5 s bed, a long one stops at 4 s.
    // It sits at -24 dB while the burst gets no gain here, so the burst is a brief peak over quiet
    // sound.
    Clip bed{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = sound->id, .start = 0,
             .duration = std::min(4.0, sound->duration)};
    bed.gainDB = -24;
    const Clip burst{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = sound->id, .start = 2,
                     .duration = 0.1};
    p.clips = CowVector<Clip>{bed, burst};
    return p;
}

// The plain gain is -14 minus the measured loudness, and it shifts the peak by the same amount:
// -30 LUFS with a peak of -3 gives -3 - 14 + 30 = +13.
std::string burstLine(const LoudnessMeter::Result& before) {
    return formatted("LOUDNESS burst before: %.2f LUFS, true peak %.2f (plain gain to -14 would peak at %+.2f)",
                     before.lufs, before.truePeakDB, before.truePeakDB - 14 - before.lufs);
}

// The result counts pauses and is not measured time, so three pauses report 150. The first pause
// comes before the limit is tested, so even a limit of 0 pauses once. A timeout returns the same
// figure as success on the last pause; ask ready() again to tell them apart.
int scrubWait(const std::function<bool()>& ready, const std::function<void()>& pauseFiftyMs, int pauses) {
    if (ready()) return 0;
    int waited = 0;
    do {
        pauseFiftyMs();
        ++waited;
    } while (!ready() && waited < pauses);
    return waited * 50;
}

// The end reading has to be exactly zero, while the peak just has to clear 0.01. The delay is
// printed but not judged.
bool scrubPasses(const ScrubReading& r) { return r.ready && r.peak > 0.01f && r.end == 0.0f; }

std::string scrubLine(const ScrubReading& r) {
    return ResultLine("AUDIO SCRUB", scrubPasses(r))
        .field("ready", r.ready)
        .field("after", std::to_string(r.afterMs) + "ms")
        .field("peak", r.peak)
        .field("end", r.end)
        .str();
}

Project loudProject(const Project& project) {
    Project p = project;
    if (p.audioTracks.size() >= 2) p.audioTracks.at(1).gainDB = 30;
    return p;
}

bool metersLit(const MeterReading& master) { return master.level > -20 && master.clipped; }

// The level is compared with -60 exactly, so a meter still falling towards it fails. An empty
// track map passes, and a track's clipped flag is not looked at.
bool metersEmpty(const MeterReading& master, const std::map<Uuid, MeterReading>& tracks) {
    return master.level == -60 && !master.clipped &&
           std::all_of(tracks.begin(), tracks.end(),
                       [](const auto& t) { return t.second.level == -60 && t.second.peak == -60; });
}

std::string metersLine(bool lit, bool emptyOnStop) {
    return ResultLine("METERS", lit && emptyOnStop).field("lit", lit).field("emptyOnStop", emptyOnStop).str();
}

HdrVerdict hdrVerdict(const HdrReading& r) {
    // An index past the end reads as a missing sample, so a short list fails the verdict instead
    // of reading out of bounds.
    const auto sample = [&](std::size_t i) { return i < r.highlights.size() ? r.highlights[i] : std::nullopt; };
    HdrVerdict v;
    // The order of the samples matters: the first two are the highlights, at different targets,
    // and the third is the solid white.
    v.highlights = within(sample(0), 0.75, 0.04) && within(sample(1), 0.95, 0.04);
    v.solidWhite = within(sample(2), 0.75, 0.04);
    v.sdrWhite = within(r.sdrWhite, 0.75, 0.04);
    // A missing tag compares unequal to the expected text, so it fails without a test of its own.
    v.ok = r.exported && r.tag == "ITU_R_2100_HLG" && v.highlights && v.solidWhite && v.sdrWhite &&
           r.exportedAsSDR && r.asSDRTag == "ITU_R_709_2";
    return v;
}

std::string hdrLine(const HdrReading& r) {
    const HdrVerdict v = hdrVerdict(r);
    // The solid white has no figure beside its own field; its sample is the third one in the
    // highlights list.
    return ResultLine("HDR", v.ok)
        .field("tags", r.tag.value_or("-"))
        .field("highlights", std::string(word(v.highlights)) + " (" + samples(r.highlights) + ")")
        .field("sdrWhite", std::string(word(v.sdrWhite)) + " (" + samples({r.sdrWhite}) + ")")
        .field("solidWhite", v.solidWhite)
        .field("asSDR", r.asSDRTag.value_or("-"))
        .str();
}

Project hdrProject(const MediaAsset& patches, const MediaAsset& white) {
    Project p;
    p.width = 640;
    p.height = 360;
    p.fps = 30;
    p.hdr = true;
    p.settingsLocked = true;
    p.assets = CowVector<MediaAsset>{patches, white};
    // The solid shares the first second with the patches, on another track, and the white clip
    // follows on the patches' track from 1 s to 2 s. The track indexes rely on a new project
    // having at least two video tracks.
    Clip solid{.trackID = p.videoTracks[1].id, .kind = ClipKind::solid, .start = 0, .duration = 1};
    solid.color = RGBA{1, 1, 1, 1};
    solid.transform = ClipTransform{.scale = 0.25, .x = 0, .y = 0.3};
    const Clip hlg{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = patches.id, .start = 0,
                   .duration = 1};
    const Clip sdr{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = white.id, .start = 1,
                   .duration = 1};
    p.clips = CowVector<Clip>{solid, hlg, sdr};
    return p;
}

// The first match in asset order wins. Without withSound, a video that has sound is still
// accepted.
std::optional<MediaAsset> longVideo(const Project& project, bool withSound) {
    for (const MediaAsset& a : project.assets)
        if (a.kind == MediaKind::video && a.duration >= 6 && (a.hasAudio || !withSound)) return a;
    return std::nullopt;
}

Project freezeProject(const Project& shared, const MediaAsset& source) {
    Project p;
    p.width = 640;
    p.height = 360;
    p.fps = 30;
    p.assets = shared.assets;
    // The 4 s length fits what freezeShape expects: a 2 s hold put in at 1 s leaves 0-1 moving,
    // 1-3 held and 3-6 moving.
    p.clips = CowVector<Clip>{Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = source.id,
                                   .start = 0, .duration = 4}};
    return p;
}

// Takes its own copy so it can sort by start, which lets the clips come in any order. The count is
// tested before the second and third clips are read.
bool freezeShape(std::vector<Clip> clips) {
    std::stable_sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    if (clips.size() != 3) return false;
    const Clip& held = clips[1];
    const Clip& rest = clips[2];
    // Exact on purpose: a hold that lands one frame off the playhead is wrong.
    return held.start == 1.0 && held.start + held.duration == 3.0 && held.freeze.value_or(false) &&
           rest.start == 3.0 && std::abs(rest.start + rest.duration - 6) < 1e-9;
}

// Both bounds are strict, so a difference of exactly 2 fails on either side.
bool freezeHeld(double during, double after) { return during < 2 && after > 2; }

std::string freezeLine(bool shape, bool held, double during, double after) {
    return ResultLine("FREEZE", shape && held)
        .field("shape", shape)
        .field("held", held)
        .field("d", during)
        .text(" vs " + number(after))
        .str();
}

std::optional<Project> reversedProject(const Project& shared, const MediaAsset& source) {
    if (shared.videoTracks.empty() || shared.audioTracks.empty()) return std::nullopt;
    Project p = shared;
    // Made once outside the loop, so the video and audio clips carry the same link.
    const Uuid link = Uuid::random();
    std::vector<Clip> clips;
    for (const auto& [track, kind] : {std::pair{p.videoTracks[0].id, ClipKind::video},
                                      std::pair{p.audioTracks[0].id, ClipKind::audio}}) {
        // First described forwards, as source seconds 1 to 4, then turned round: a 10 s source
        // gives 10 - (1 + 3) = 6. The source has to last at least 4 s, or the start goes negative.
        Clip c{.trackID = track, .kind = kind, .assetID = source.id, .start = 0, .duration = 3, .sourceStart = 1};
        c.linkID = link;
        // A reversed clip counts its source start from the media's end.
        c.sourceStart = source.duration - (c.sourceStart + c.duration);
        c.reversed = true;
        clips.push_back(c);
    }
    p.clips = CowVector<Clip>(std::move(clips));
    return p;
}

// The comparison with the forwards figure keeps a low start from passing by itself: start 5
// against forwards 4 fails although 5 is under 8.
bool reversePasses(const ReverseReading& r) {
    return r.audio && std::abs(r.length - 3) < 0.1 && r.start < 8 && r.end < 8 && r.start < r.forwards;
}

std::string reverseLine(const ReverseReading& r) {
    return ResultLine("REVERSE", reversePasses(r))
        .field("length", r.length)
        .field("start", r.start)
        .field("end", r.end)
        .field("forwards", r.forwards)
        .field("audio", r.audio)
        .str();
}

Project rangeProject(const Project& shared) {
    Project p = shared;
    p.inPoint = 1.0;
    p.outPoint = 2.5;
    p.markers = CowVector<Marker>{Marker{.time = 1.2, .name = "Beat drop", .tint = Marker::Tint::green}};
    return p;
}

bool rangeKept(const Project& range) {
    try {
        // Goes through JSON text and back, so both writing and parsing are covered. The marker's
        // time and tint are not compared.
        const Project back = json::fromJson<Project>(json::Json::parse(json::toJson(range).dump()));
        const auto markers = back.markerList();
        return !markers.empty() && markers.front().name == "Beat drop" && back.inPoint == 1.0 &&
               back.outPoint == 2.5;
    } catch (const std::exception&) {
        return false;
    }
}

bool opensWithoutMarkers(const Project& project) {
    try {
        json::Json document = json::Json::parse(json::toJson(project).dump());
        if (!document.is_object()) return false;
        // Stands in for a document saved without the key. Decoding it without an exception is
        // enough to pass; the decoded project is dropped.
        document.erase("markers");
        (void)json::fromJson<Project>(json::Json::parse(document.dump()));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool markerSnaps(const Project& range) {
    // The time is matched exactly, so it has to reach the targets without any arithmetic that
    // would change its last bits.
    const auto targets = range.snapTargets({});
    return std::find(targets.begin(), targets.end(), 1.2) != targets.end();
}

// A length of 1.55 passes and 1.57 does not.
bool rangePasses(double length, bool kept, bool opensOld, bool snaps) {
    return std::abs(length - 1.5) < 0.06 && kept && opensOld && snaps;
}

std::string rangeLine(double length, bool kept, bool opensOld, bool snaps) {
    return ResultLine("RANGE", rangePasses(length, kept, opensOld, snaps))
        .field("length", length)
        .field("kept", kept)
        .field("opensOld", opensOld)
        .field("snaps", snaps)
        .str();
}

}  // namespace qf::diagnostics
