// Undo snapshots keep whole projects, so an edit must copy only the clips it
// really changes: every clip that comes out of an edit equal to its version in
// the snapshot must still share that version's storage.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/edit_fixtures.h"
#include "model/project.h"

namespace qf {
namespace {

using testing::Timeline;

// The clips of `after` that equal their snapshot version (the first clip with
// the same id) but no longer share its storage.
std::vector<std::string> needlessCopies(const Project& after, const Project& snapshot) {
    std::vector<std::string> copies;
    for (std::size_t i = 0; i < after.clips.size(); ++i) {
        for (std::size_t j = 0; j < snapshot.clips.size(); ++j) {
            if (snapshot.clips[j].id != after.clips[i].id) continue;
            if (after.clips[i] == snapshot.clips[j] && !after.clips.sharesElement(i, snapshot.clips, j))
                copies.push_back(after.clips[i].id.toString());
            break;
        }
    }
    return copies;
}

// V1: a long picture run with a still in front, and its linked sound on A1;
// V2 holds titles that no edit on V1 touches.
struct SharingFixture {
    Timeline t;
    Uuid still, first, second, third, firstSound;

    SharingFixture() {
        still = t.add(t.v1, 0, 2, ClipKind::image);
        first = t.video(t.v1, 2, 4, 10);
        second = t.video(t.v1, 6, 4, 20);
        third = t.video(t.v1, 12, 4, 30);
        firstSound = t.audio(t.a1, 2, 4, 10);
        t.media(100, {first, second, third, firstSound});
        t.link({first, firstSound});
        for (int i = 0; i < 6; ++i) t.add(t.v2, i * 3.0, 2, ClipKind::text);
        t.audio(t.a2, 0, 30, 0);
    }
};

TEST(EditSharing, UnchangedClipsKeepSharingTheSnapshot) {
    const std::vector<std::pair<std::string, std::function<void(SharingFixture&)>>> edits = {
        {"set speed, still selected before the retimed clip",
         [](SharingFixture& f) { f.t.p.setSpeed({f.still, f.third}, 2, false); }},
        {"set speed to the speed a clip already has", [](SharingFixture& f) { f.t.p.setSpeed({f.first}, 1, false); }},
        {"set speed with sticky edges", [](SharingFixture& f) { f.t.p.setSpeed({f.second}, 2, true); }},
        {"ripple delete", [](SharingFixture& f) { f.t.p.remove({f.second}, true); }},
        {"split", [](SharingFixture& f) { f.t.p.split({f.second}, 8); }},
        {"overwrite", [](SharingFixture& f) {
             const Uuid placed = f.t.video(f.t.v1, 7, 1);
             f.t.p.resolveOverlaps({placed});
         }},
        {"close all gaps", [](SharingFixture& f) { f.t.p.closeAllGaps(f.t.v1); }},
        {"ripple remove", [](SharingFixture& f) { f.t.p.rippleRemove(10, 11, {f.t.v1}); }},
        {"unlink", [](SharingFixture& f) { f.t.p.unlink({f.first}); }},
        {"fit to shorter media", [](SharingFixture& f) {
             f.t.p.assets.at(0).duration = 32;
             f.t.p.fitClips({f.t.p.assets[0].id});
         }},
        {"make room for a dissolve", [](SharingFixture& f) {
             f.t.mut(f.second).transitionIn = Transition{.kind = TransitionKind::dissolve, .duration = 1};
             f.t.mut(f.second).sourceStart = 0.2;
             f.t.mut(f.first).sourceStart = 96;
             f.t.p.makeRoomForTransitions({f.second});
         }},
        {"new tracks for placeholder clips", [](SharingFixture& f) {
             f.t.add(TrackToken::newVideo, 0, 1, ClipKind::solid);
             f.t.p.materializeTokens();
         }},
        {"remove a track", [](SharingFixture& f) { f.t.p.removeTrack(f.t.v2); }},
        {"repair", [](SharingFixture& f) {
             f.t.mut(f.second).fadeIn = 9;
             f.t.p.sanitize();
         }},
    };
    for (const auto& [name, edit] : edits) {
        SharingFixture f;
        const Project snapshot = f.t.p;
        edit(f);
        EXPECT_EQ(needlessCopies(f.t.p, snapshot), std::vector<std::string>{}) << name;
    }
}

}  // namespace
}  // namespace qf
