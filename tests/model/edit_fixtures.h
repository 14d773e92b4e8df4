#pragma once

// A small timeline builder for the edit rule tests: a project with tracks
// V1, V2, A1, A2 and helpers to lay clips on them and read them back.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/edit_types.h"
#include "model/project.h"

namespace qf::testing {

struct Timeline {
    Project p;
    Uuid v1, v2, a1, a2;

    explicit Timeline(double fps = 30) {
        p.fps = fps;
        v1 = p.videoTracks[0].id;
        v2 = p.videoTracks[1].id;
        a1 = p.audioTracks[0].id;
        a2 = p.audioTracks[1].id;
    }

    // A clip on `track`; picture clips default to video, audio tracks to audio.
    Uuid add(const Uuid& track, double start, double duration, ClipKind kind, double sourceStart = 0,
             double speed = 1) {
        Clip c{.trackID = track, .kind = kind, .start = start, .duration = duration, .sourceStart = sourceStart,
               .speed = speed};
        p.clips.push_back(c);
        return c.id;
    }
    Uuid video(const Uuid& track, double start, double duration, double sourceStart = 0, double speed = 1) {
        return add(track, start, duration, ClipKind::video, sourceStart, speed);
    }
    Uuid audio(const Uuid& track, double start, double duration, double sourceStart = 0, double speed = 1) {
        return add(track, start, duration, ClipKind::audio, sourceStart, speed);
    }
    // A media asset of the given length, attached to the clips named.
    Uuid media(double duration, std::initializer_list<Uuid> clipIds) {
        MediaAsset a{.path = "/media/clip.mov", .name = "clip", .kind = MediaKind::video, .duration = duration};
        p.assets.push_back(a);
        for (const Uuid& id : clipIds) mut(id).assetID = a.id;
        return a.id;
    }
    void link(std::initializer_list<Uuid> clipIds) {
        const Uuid group = Uuid::random();
        for (const Uuid& id : clipIds) mut(id).linkID = group;
    }
    void lock(const Uuid& track) {
        for (std::size_t i = 0; i < p.videoTracks.size(); ++i)
            if (p.videoTracks[i].id == track) p.videoTracks.at(i).locked = true;
        for (std::size_t i = 0; i < p.audioTracks.size(); ++i)
            if (p.audioTracks[i].id == track) p.audioTracks.at(i).locked = true;
    }

    Clip& mut(const Uuid& id) {
        for (std::size_t i = 0; i < p.clips.size(); ++i)
            if (p.clips[i].id == id) return p.clips.at(i);
        ADD_FAILURE() << "no clip " << id.toString();
        static Clip none;
        return none;
    }
    // The clip as the project holds it now; fails the test when it is gone.
    Clip get(const Uuid& id) const {
        auto c = p.clip(id);
        if (!c) {
            ADD_FAILURE() << "no clip " << id.toString();
            return Clip{};
        }
        return *c;
    }
    bool has(const Uuid& id) const { return p.clip(id).has_value(); }
};

}  // namespace qf::testing
