#pragma once

// Small hand-built projects for the Local request handlers, and the plans
// they answer applied whole.

#include <gtest/gtest.h>

#include <string>

#include "magic/local/ask_reader.h"
#include "magic/local/asks_recipe.h"
#include "magic/local/local_combined.h"
#include "magic/local/local_pointed.h"
#include "magic_planning/planning_fixtures.h"
#include "model/project.h"

namespace qf::local_test {

// A project on the default tracks V1, V2, A1, A2, with media and clips added by hand.
struct Edit {
    Project p;
    Uuid v1, v2, a1, a2;
    Edit() {
        v1 = p.videoTracks[0].id;
        v2 = p.videoTracks[1].id;
        a1 = p.audioTracks[0].id;
        a2 = p.audioTracks[1].id;
    }
    MediaAsset media(const std::string& name, MediaKind kind, double duration, bool sound = false) {
        const MediaAsset a = planning_test::asset(name, kind, duration, sound);
        p.assets.push_back(a);
        return a;
    }
    Clip& clip(Clip c) {
        p.clips.push_back(c);
        return p.clips.at(p.clips.size() - 1);
    }
    // A picture clip of the asset on a track, with linked sound on `sound` when given.
    Clip shot(const MediaAsset& a, double start, double duration, std::optional<Uuid> track = std::nullopt,
              double source = 0, std::optional<Uuid> sound = std::nullopt) {
        Clip c{.trackID = track.value_or(v1), .kind = a.kind == MediaKind::image ? ClipKind::image : ClipKind::video,
               .assetID = a.id, .start = start, .duration = duration, .sourceStart = source};
        if (sound) {
            c.linkID = Uuid::random();
            Clip s = c;
            s.id = Uuid::random();
            s.trackID = *sound;
            s.kind = ClipKind::audio;
            clip(c);
            clip(s);
            return c;
        }
        return clip(c);
    }
    void lock(const Uuid& track) {
        p.updateTrack(track, [](Track& t) { t.locked = true; });
    }
    Clip at(const Uuid& id) const { return *p.clip(id); }
};

// The asks of a request on a project, as the Local run reads them.
inline Asks asksOf(const std::string& request, const Project& p, const MagicPointers& pointers = {}) {
    return AskReader::read(request, {p, pointers});
}

// The first ask of a kind a request holds; a failure when it holds none.
inline Ask askOf(const std::string& request, Ask::What what, const Project& p, const MagicPointers& pointers = {}) {
    const Asks asks = asksOf(request, p, pointers);
    if (const Ask* a = asks.first(what)) return *a;
    ADD_FAILURE() << "no such ask in \"" << request << "\": " << AskReader::describe(asks, p);
    return {};
}

// The request carried out by the request handlers, ask after ask on one
// working copy, as the Local run carries out the asks it doesn't hand to the
// whole-cut show.
inline LocalPointed::Outcome handled(const std::string& request, const Project& p, const MagicPointers& pointers = {},
                                     LocalCaptions::TranscriptFor captions = {},
                                     LocalSpeech::TranscriptOf speech = {}) {
    const Asks asks = asksOf(request, p, pointers);
    const bool edit = std::any_of(p.clips.begin(), p.clips.end(),
                                  [](const Clip& c) { return c.kind == ClipKind::video || c.kind == ClipKind::image; });
    std::vector<Ask> handlers;
    for (const Ask& a : asks.asks)
        if (!AsksRecipe::forShow(a, edit)) handlers.push_back(a);
    if (!captions) captions = [](const MediaAsset&) { return std::optional<Transcript>(); };
    if (!speech) speech = [](const Uuid&) { return std::optional<Transcript>(); };
    LocalCombined::Run run(p);
    for (const auto& group : LocalCombined::groups(handlers)) run.step(group, {pointers, {}, {}, {}}, captions, speech);
    return run.outcome();
}

inline Project applied(const LocalPointed::Outcome& o) {
    EXPECT_TRUE(o.plan.has_value()) << o.said;
    if (!o.plan) return {};
    Project p = o.plan->base;
    for (const auto& t : o.plan->tasks) t.edit.apply(p, 1);
    return p;
}

inline std::vector<MagicEdit::Kind> kinds(const LocalPointed::Outcome& o) {
    std::vector<MagicEdit::Kind> v;
    if (o.plan)
        for (const auto& t : o.plan->tasks) v.push_back(t.edit.kind());
    return v;
}

inline std::vector<Clip> onTrack(const Project& p, const Uuid& track) {
    std::vector<Clip> out;
    for (const auto& c : p.clips)
        if (c.trackID == track) out.push_back(c);
    std::sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return out;
}

}  // namespace qf::local_test
