#pragma once

// Hand-made media records and analyses with exact values, for the planners.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/clip_analysis.h"
#include "analysis/music_analysis.h"
#include "model/media_asset.h"

namespace qf::planning_test {

inline MediaAsset asset(const std::string& name, MediaKind kind, double duration, bool hasAudio = false) {
    MediaAsset a;
    a.name = name;
    a.path = "/media/" + name;
    a.kind = kind;
    a.duration = duration;
    a.hasAudio = hasAudio;
    return a;
}

// A frame that scores the same as every other made by this function.
inline ClipAnalysis::Sample frame(double time, double luma = 0.45, double sharpness = 100, double motion = 0.01,
                                  double color = 0.3, int faces = 0) {
    ClipAnalysis::Sample s;
    s.time = time;
    s.luma = luma;
    s.sharpness = sharpness;
    s.motion = motion;
    s.color = color;
    s.faces = faces;
    return s;
}

// Even frames every `step` seconds over the whole duration, ends included.
inline ClipAnalysis evenClip(double duration, double step = 0.5, double luma = 0.45) {
    ClipAnalysis a;
    a.duration = duration;
    for (int i = 0; double(i) * step <= duration + 1e-9; ++i) a.samples.push_back(frame(double(i) * step, luma));
    return a;
}

inline ClipAnalysis photoAnalysis(double luma = 0.45) {
    ClipAnalysis a;
    a.duration = 5;
    a.samples.push_back(frame(0, luma));
    return a;
}

// A song with a steady beat from 0 and flat energy.
inline MusicAnalysis steadySong(double duration, double bpm, int beats, int barPhase = 0) {
    MusicAnalysis m;
    m.duration = duration;
    m.bpm = bpm;
    m.barPhase = barPhase;
    for (int i = 0; i < beats; ++i) {
        m.beats.push_back(double(i) * 60 / bpm);
        m.energy.push_back(0.5f);
    }
    return m;
}

}  // namespace qf::planning_test
