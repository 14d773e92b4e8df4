// What an edit changes on screen: for a table of edits of a small cut (linked
// pictures and sound with dissolves, titles, music), the rectangles the
// canvas draws anew cover every place the edit touched, on the rows it
// touched, and leave the rest alone; changes beyond the clips draw everything.

#include <functional>

#include <QRegion>
#include <gtest/gtest.h>

#include "ui/timeline/dirty_region.h"

namespace qf::timeline {
namespace {

constexpr double kPPS = 80;
const QSize kSize(1000, 400);

// Twenty two-second pictures on V1 with their sound on A1 (a dissolve into
// every fifth), titles on V2 and music on A2; the view shows 0…12.5 s.
Project smallCut() {
    Project p;
    p.fps = 25;
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id;
    const Uuid a1 = p.audioTracks[0].id, a2 = p.audioTracks[1].id;
    for (int i = 0; i < 20; ++i) {
        const Uuid link = Uuid::random();
        Clip picture{.trackID = v1, .kind = ClipKind::video, .start = i * 2.0, .duration = 2, .linkID = link};
        if (i % 5 == 3) picture.transitionIn = Transition{TransitionKind::dissolve, 0.5};
        p.clips.push_back(picture);
        p.clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .start = i * 2.0, .duration = 2, .linkID = link});
    }
    for (int i = 0; i < 8; ++i) {
        p.clips.push_back(Clip{.trackID = v2, .kind = ClipKind::text, .start = i * 5.0, .duration = 1.5});
        p.clips.push_back(Clip{.trackID = a2, .kind = ClipKind::audio, .start = i * 5.0, .duration = 3});
    }
    return p;
}

// The picture at place k of V1 and its sound.
std::size_t picture(int k) { return static_cast<std::size_t>(k) * 2; }

struct Rows {
    QRect v1, v2, a1, a2;
};

Rows rowsOf(const Project& p, const TimelineLayout& layout, const ViewGeometry& view) {
    auto row = [&](const Uuid& track) {
        const auto band = layout.band(track);
        return QRect(0, static_cast<int>(view.viewY(band->first)), kSize.width(), static_cast<int>(band->second));
    };
    return {row(p.videoTracks[0].id), row(p.videoTracks[1].id), row(p.audioTracks[0].id), row(p.audioTracks[1].id)};
}

// The part of a row between two times.
QRect span(const QRect& row, double from, double to) {
    return QRect(static_cast<int>(from * kPPS), row.top() + 2, static_cast<int>((to - from) * kPPS), row.height() - 4);
}

struct Case {
    const char* name;
    std::function<void(Project&, std::set<Uuid>&)> edit;
    // What must be drawn anew and what must not, given the rows.
    std::function<std::vector<QRect>(const Rows&)> covered;
    std::function<std::vector<QRect>(const Rows&)> untouched;
};

TEST(ChangedRegion, CoversWhatEachEditChangedAndNothingFar) {
    const std::vector<Case> cases = {
        {"nothing", [](Project&, std::set<Uuid>&) {}, [](const Rows&) { return std::vector<QRect>{}; },
         [](const Rows& r) { return std::vector<QRect>{r.v1, r.v2, r.a1, r.a2}; }},
        {"split a picture and its sound at 5 s",
         [](Project& p, std::set<Uuid>&) { p.split(p.linked({p.clips[picture(2)].id}), 5); },
         [](const Rows& r) { return std::vector<QRect>{span(r.v1, 4, 6), span(r.a1, 4, 6)}; },
         [](const Rows& r) { return std::vector<QRect>{r.v2, r.a2, span(r.v1, 8, 12), span(r.a1, 0, 3)}; }},
        {"ripple delete of the picture at 4 s with its sound",
         [](Project& p, std::set<Uuid>&) { p.remove(p.linked({p.clips[picture(2)].id}), true); },
         [](const Rows& r) { return std::vector<QRect>{span(r.v1, 4, 12.5), span(r.a1, 4, 12.5)}; },
         [](const Rows& r) { return std::vector<QRect>{r.v2, r.a2, span(r.v1, 0, 3), span(r.a1, 0, 3)}; }},
        {"a title moved from 5 s to 9 s",
         [](Project& p, std::set<Uuid>&) {
             for (std::size_t i = 0; i < p.clips.size(); ++i)
                 if (p.clips[i].kind == ClipKind::text && p.clips[i].start == 5) p.clips.at(i).start = 9;
         },
         [](const Rows& r) { return std::vector<QRect>{span(r.v2, 5, 6.5), span(r.v2, 9, 10.5)}; },
         [](const Rows& r) { return std::vector<QRect>{r.v1, r.a1, r.a2, span(r.v2, 0, 4), span(r.v2, 11.5, 12.5)}; }},
        {"a picture selected",
         [](Project& p, std::set<Uuid>& selection) { selection.insert(p.clips[picture(1)].id); },
         [](const Rows& r) { return std::vector<QRect>{span(r.v1, 2, 4)}; },
         [](const Rows& r) { return std::vector<QRect>{r.v2, r.a1, r.a2, span(r.v1, 6, 12.5)}; }},
        // The dissolve into the picture at 6 s crossfades the sound under it,
        // which itself did not change.
        {"a dissolve into the picture at 4 s",
         [](Project& p, std::set<Uuid>&) {
             p.clips.at(picture(2)).transitionIn = Transition{TransitionKind::dissolve, 0.5};
         },
         [](const Rows& r) { return std::vector<QRect>{span(r.v1, 3.8, 4.2), span(r.a1, 3.8, 4.2)}; },
         [](const Rows& r) { return std::vector<QRect>{r.v2, r.a2, span(r.v1, 8, 12.5), span(r.a1, 8, 12.5)}; }},
        {"a picture far past the view trimmed",
         [](Project& p, std::set<Uuid>&) { p.clips.at(picture(15)).duration = 1; },
         [](const Rows&) { return std::vector<QRect>{}; },
         [](const Rows& r) { return std::vector<QRect>{r.v1, r.v2, r.a1, r.a2}; }},
    };
    const ViewGeometry view{kPPS, 0, 0};
    for (const Case& c : cases) {
        const Project before = smallCut();
        Project after = before;
        const std::set<Uuid> selectedBefore;
        std::set<Uuid> selectedAfter;
        c.edit(after, selectedAfter);
        const ClipTimeIndex was(before), now(after);
        const TimelineLayout layout(before, 62);
        const auto rects = changedRegion({before, was, selectedBefore}, {after, now, selectedAfter}, layout, view, kSize);
        ASSERT_TRUE(rects) << c.name;
        QRegion region;
        for (const QRect& r : *rects) region += r;
        const Rows rows = rowsOf(before, layout, view);
        for (const QRect& r : c.covered(rows))
            EXPECT_TRUE(region.contains(r)) << c.name << ": " << r.x() << "," << r.y() << " " << r.width() << "×" << r.height();
        for (const QRect& r : c.untouched(rows))
            EXPECT_FALSE(region.intersects(r)) << c.name << ": " << r.x() << "," << r.y() << " " << r.width() << "×" << r.height();
        EXPECT_TRUE(QRegion(QRect(QPoint(0, static_cast<int>(kRulerHeight)), kSize)).contains(region.boundingRect()) ||
                    region.isEmpty())
            << c.name << ": under the ruler and inside the view";
    }
}

TEST(ChangedRegion, DrawsEverythingForChangesBeyondTheClips) {
    const std::vector<std::pair<const char*, std::function<void(Project&)>>> cases = {
        {"a marker", [](Project& p) { p.markers = std::vector<Marker>{Marker{.time = 3, .name = "Here"}}; }},
        {"a muted track", [](Project& p) { p.audioTracks.at(1).muted = true; }},
        {"an in point", [](Project& p) { p.inPoint = 2; }},
        {"captions", [](Project& p) { p.captions = CaptionTrack{}; }},
        {"every clip gone", [](Project& p) { p.clips = std::vector<Clip>{}; }},
    };
    const ViewGeometry view{kPPS, 0, 0};
    const std::set<Uuid> none;
    for (const auto& [name, edit] : cases) {
        const Project before = smallCut();
        Project after = before;
        edit(after);
        const ClipTimeIndex was(before), now(after);
        EXPECT_FALSE(changedRegion({before, was, none}, {after, now, none}, TimelineLayout(before, 62), view, kSize))
            << name;
    }
    // The whole cut in view: clips a few points wide are drawn as row runs.
    const Project before = smallCut();
    Project after = before;
    after.clips.at(0).duration = 1;
    const ClipTimeIndex was(before), now(after);
    EXPECT_FALSE(changedRegion({before, was, none}, {after, now, none}, TimelineLayout(before, 62),
                               ViewGeometry{1.5, 0, 0}, kSize));
}

TEST(ChangedRegion, TheLibraryCountsOnlyThroughTheItemsTheClipsShow) {
    Project before = smallCut();
    const MediaAsset shown{.path = "/media/beach.mov", .name = "Beach", .duration = 40};
    before.assets.push_back(shown);
    before.clips.at(picture(0)).assetID = shown.id;
    const ClipTimeIndex was(before);
    const ViewGeometry view{kPPS, 0, 0};
    const std::set<Uuid> none;
    const auto region = [&](const Project& after) {
        const ClipTimeIndex now(after);
        return changedRegion({before, was, none}, {after, now, none}, TimelineLayout(before, 62), view, kSize);
    };
    // An item brought in that no clip shows changes nothing drawn.
    Project added = before;
    added.assets.push_back(MediaAsset{.path = "/media/take 1.m4a", .name = "take 1", .kind = MediaKind::audio});
    const auto rects = region(added);
    ASSERT_TRUE(rects);
    EXPECT_TRUE(rects->empty());
    // The item a clip shows renamed or taken away: everything is drawn anew.
    Project renamed = before;
    renamed.assets.at(0).name = "Beach at dawn";
    EXPECT_FALSE(region(renamed));
    Project removed = before;
    removed.assets = std::vector<MediaAsset>{};
    EXPECT_FALSE(region(removed));
}

}  // namespace
}  // namespace qf::timeline
