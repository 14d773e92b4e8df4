/*
 * Checks that clips whose effect records sit in shared boxes still store, compare, hash and copy
 * as plain values. One fixture clip, built by clipWithEverything(), feeds every test:
 * storedProject() puts it in a project that must match the JSON text constant, its hash is pinned
 * to a number, and the copy tests watch which boxes two clips share. The fixture, the JSON text
 * and the pinned hashes belong together, so a value changed in one makes tests fail until the
 * others agree. Fixed ids make repeated builds equal.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "model/project.h"
#include "platform/core/hashing.h"

namespace qf {
namespace {

using json::Json;

// A project whose clip sets every field, every effect present, with fixed ids.
Uuid fixedId(int n) {
    // Room for the 36 characters of a UUID and the terminating zero. The prefix takes 24
    // characters and the zero-padded number 12, so fixedId(10) ends in 000000000010: the decimal
    // digits are used as they stand, not converted to hex. The result of parse is dereferenced
    // unchecked, so n must not be negative, as a minus sign would land among the digits.
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return *Uuid::parse(text);
}

// Builds the clip anew on each call, so two results are equal but share no boxes; the sharing test
// below relies on both. The start of 0.1 + 0.2 is deliberately not a round number: it must appear
// in the JSON as 0.30000000000000004, which a writer with fewer digits would shorten to 0.3.
Clip clipWithEverything() {
    // Fields left alone here, such as contrast and tint, keep their defaults and still show up in
    // the stored text as 0.0.
    ColorGrade grade;
    grade.look = "/looks/a.cube";
    grade.lookIntensity = 0.7;
    grade.exposure = 0.5;
    grade.kelvin = 5600;
    grade.lightTint = 3;
    grade.temperature = 10;
    grade.shadows = WheelPoint{0.1, -0.1};
    grade.highlightsLevel = 0.2;
    grade.off = true;
    return Clip{
        .id = fixedId(1),
        .trackID = fixedId(2),
        .kind = ClipKind::video,
        .assetID = fixedId(3),
        .start = 0.1 + 0.2,
        .duration = 4,
        .sourceStart = 1.25,
        .speed = 1.5,
        .fadeIn = 0.5,
        .fadeOut = 0.25,
        .fadeInCurve = FadeCurve::easeIn,
        .fadeOutCurve = FadeCurve::smooth,
        .gainDB = -6,
        .linkID = fixedId(4),
        .color = RGBA{1.5, 0, 0.3, 0.5},
        .text = TextStyle{.string = "Two\nlines “quoted”",
                          .fontName = "",
                          .bold = false,
                          .size = 72,
                          .color = RGBA{0, 0, 0, 1},
                          .x = 0.25,
                          .y = 0.75,
                          .outline = TextOutline{.on = false, .color = RGBA{1, 0, 0, 1}, .width = 3},
                          .shadow = TextShadow{.on = true, .color = RGBA{0, 0, 1, 0.2}, .opacity = 0.5, .blur = 4,
                                               .distance = 6}},
        .grade = grade,
        .inputColor = "sonySLog3",
        .inputExposure = 1.5,
        .transform = ClipTransform{.scale = 1.2, .x = 0.1, .y = -0.1,
                                   .zoom = ZoomMove{.mode = ZoomMove::Mode::inOut, .from = 1.1, .p1 = 0, .p2 = 1,
                                                    .p3 = 2, .p4 = 3, .smooth = true},
                                   .xMove = AxisMove{.mode = ZoomMove::Mode::zoomOut, .from = 0.2, .p3 = 1, .p4 = 2},
                                   .yMove = AxisMove{.mode = ZoomMove::Mode::zoomIn, .from = -0.2, .p2 = 1},
                                   .quarterTurns = 3},
        .transitionIn = Transition{.kind = TransitionKind::dipToBlack, .duration = 0.5},
        .freeze = false,
        .reversedFrom = ReverseSource{.assetID = fixedId(3), .sourceStart = 2},
        .reversed = true,
        .ramp = SpeedRamp{.inFrom = 1, .inTo = 2, .outFrom = 3, .outTo = 4, .startSpeed = 0.5, .endSpeed = 2},
        .captioned = true,
        .mask = ClipMask{.on = true, .keepOutside = true, .shadow = 40, .subject = SubjectPick(fixedId(5), 0.3, 0.4, 1.5),
                         .colorOnly = true},
        .greenScreen = ChromaKey{.on = true, .blue = true, .threshold = 40, .feather = 10},
        .dropShadow = TextShadow{.on = false, .color = RGBA{0, 0, 0, 1}, .opacity = 0.3, .blur = 2, .distance = 1},
        .hueSaturation = HueSaturation{.on = true,
                                       .shifts = {{HueSaturation::Range::reds, {10, -20, 5}},
                                                  {HueSaturation::Range::master, {0, 0, 0}}}},
        .levels = LevelsAdjust{.on = false, .black = 10, .white = 240, .midtones = 1.2},
        .voiceIsolation = VoiceIsolation{.on = true, .amount = 80}};
}

// A project file written before the large effect records moved into shared
// boxes: reading and writing it again must give the same bytes.
constexpr const char* kStoredProject = R"json({
  "assets": [],
  "audioTracks": [
    {
      "duckDB": -12.0,
      "gainDB": 0.0,
      "hidden": false,
      "id": "00000000-0000-4000-8000-000000000012",
      "kind": "audio",
      "locked": false,
      "muted": false,
      "solo": false
    },
    {
      "duckDB": -12.0,
      "gainDB": 0.0,
      "hidden": false,
      "id": "00000000-0000-4000-8000-000000000013",
      "kind": "audio",
      "locked": false,
      "muted": false,
      "solo": false
    }
  ],
  "clips": [
    {
      "assetID": "00000000-0000-4000-8000-000000000003",
      "captioned": true,
      "color": {
        "a": 0.5,
        "b": 0.3,
        "g": 0.0,
        "r": 1.5
      },
      "dropShadow": {
        "blur": 2.0,
        "color": {
          "a": 1.0,
          "b": 0.0,
          "g": 0.0,
          "r": 0.0
        },
        "distance": 1.0,
        "on": false,
        "opacity": 0.3
      },
      "duration": 4.0,
      "fadeIn": 0.5,
      "fadeInCurve": "easeIn",
      "fadeOut": 0.25,
      "fadeOutCurve": "smooth",
      "freeze": false,
      "gainDB": -6.0,
      "grade": {
        "contrast": 0.0,
        "exposure": 0.5,
        "highlights": {
          "x": 0.0,
          "y": 0.0
        },
        "highlightsLevel": 0.2,
        "kelvin": 5600.0,
        "lightTint": 3.0,
        "look": "/looks/a.cube",
        "lookIntensity": 0.7,
        "midtones": {
          "x": 0.0,
          "y": 0.0
        },
        "midtonesLevel": 0.0,
        "off": true,
        "saturation": 0.0,
        "shadows": {
          "x": 0.1,
          "y": -0.1
        },
        "shadowsLevel": 0.0,
        "temperature": 10.0,
        "tint": 0.0
      },
      "greenScreen": {
        "blue": true,
        "feather": 10.0,
        "on": true,
        "threshold": 40.0
      },
      "hueSaturation": {
        "on": true,
        "shifts": {
          "master": {
            "hue": 0.0,
            "lightness": 0.0,
            "saturation": 0.0
          },
          "reds": {
            "hue": 10.0,
            "lightness": 5.0,
            "saturation": -20.0
          }
        }
      },
      "id": "00000000-0000-4000-8000-000000000001",
      "inputColor": "sonySLog3",
      "inputExposure": 1.5,
      "kind": "video",
      "levels": {
        "black": 10.0,
        "midtones": 1.2,
        "on": false,
        "white": 240.0
      },
      "linkID": "00000000-0000-4000-8000-000000000004",
      "mask": {
        "colorOnly": true,
        "corners": 0.0,
        "feather": 0.0,
        "height": 0.6,
        "keepOutside": true,
        "on": true,
        "rotation": 0.0,
        "shadow": 40.0,
        "subject": {
          "id": "00000000-0000-4000-8000-000000000005",
          "time": 1.5,
          "x": 0.3,
          "y": 0.4
        },
        "width": 0.6,
        "x": 0.5,
        "y": 0.5
      },
      "ramp": {
        "endSpeed": 2.0,
        "inFrom": 1.0,
        "inTo": 2.0,
        "outFrom": 3.0,
        "outTo": 4.0,
        "startSpeed": 0.5
      },
      "reversed": true,
      "reversedFrom": {
        "assetID": "00000000-0000-4000-8000-000000000003",
        "sourceStart": 2.0
      },
      "sourceStart": 1.25,
      "speed": 1.5,
      "start": 0.30000000000000004,
      "text": {
        "bold": false,
        "color": {
          "a": 1.0,
          "b": 0.0,
          "g": 0.0,
          "r": 0.0
        },
        "fontName": "",
        "outline": {
          "color": {
            "a": 1.0,
            "b": 0.0,
            "g": 0.0,
            "r": 1.0
          },
          "on": false,
          "width": 3.0
        },
        "shadow": {
          "blur": 4.0,
          "color": {
            "a": 0.2,
            "b": 1.0,
            "g": 0.0,
            "r": 0.0
          },
          "distance": 6.0,
          "on": true,
          "opacity": 0.5
        },
        "size": 72.0,
        "string": "Two\nlines “quoted”",
        "x": 0.25,
        "y": 0.75
      },
      "trackID": "00000000-0000-4000-8000-000000000010",
      "transform": {
        "quarterTurns": 3,
        "scale": 1.2,
        "x": 0.1,
        "xMove": {
          "from": 0.2,
          "mode": "out",
          "p1": 0.0,
          "p2": 0.0,
          "p3": 1.0,
          "p4": 2.0,
          "smooth": false
        },
        "y": -0.1,
        "yMove": {
          "from": -0.2,
          "mode": "in",
          "p1": 0.0,
          "p2": 1.0,
          "p3": 0.0,
          "p4": 0.0,
          "smooth": false
        },
        "zoom": {
          "from": 1.1,
          "mode": "inOut",
          "p1": 0.0,
          "p2": 1.0,
          "p3": 2.0,
          "p4": 3.0,
          "smooth": true
        }
      },
      "transitionIn": {
        "duration": 0.5,
        "kind": "dipToBlack"
      },
      "voiceIsolation": {
        "amount": 80.0,
        "on": true
      }
    },
    {
      "color": {
        "a": 1.0,
        "b": 0.2,
        "g": 0.16,
        "r": 0.16
      },
      "duration": 4.0,
      "fadeIn": 0.0,
      "fadeOut": 0.0,
      "gainDB": 0.0,
      "id": "00000000-0000-4000-8000-000000000006",
      "kind": "audio",
      "sourceStart": 0.0,
      "speed": 1.0,
      "start": 0.0,
      "text": {
        "bold": true,
        "color": {
          "a": 1.0,
          "b": 1.0,
          "g": 1.0,
          "r": 1.0
        },
        "fontName": "Helvetica",
        "size": 110.0,
        "string": "Text",
        "x": 0.5,
        "y": 0.5
      },
      "trackID": "00000000-0000-4000-8000-000000000012"
    }
  ],
  "fps": 30.0,
  "height": 1080,
  "settingsLocked": false,
  "videoTracks": [
    {
      "duckDB": -12.0,
      "gainDB": 0.0,
      "hidden": false,
      "id": "00000000-0000-4000-8000-000000000010",
      "kind": "video",
      "locked": false,
      "muted": false,
      "solo": false
    },
    {
      "duckDB": -12.0,
      "gainDB": 0.0,
      "hidden": false,
      "id": "00000000-0000-4000-8000-000000000011",
      "kind": "video",
      "locked": false,
      "muted": false,
      "solo": false
    }
  ],
  "width": 1920
})json";

// Builds in code the same project that the JSON text describes, so that reading and writing can
// each be checked against an independent value.
Project storedProject() {
    Project p;
    // One counter runs on through both loops. With the two video and two audio tracks of a new
    // project, the video tracks get ids 10 and 11 and the audio tracks 12 and 13, as in the JSON
    // text. Swapping the loops or adding a default track would shift the ids and break the match.
    int n = 10;
    for (std::size_t i = 0; i < p.videoTracks.size(); ++i) p.videoTracks.at(i).id = fixedId(n++);
    for (std::size_t i = 0; i < p.audioTracks.size(); ++i) p.audioTracks.at(i).id = fixedId(n++);
    Clip c = clipWithEverything();
    // Replaces the fixture's track id 2, which belongs to no track here, with id 10 of the first
    // video track.
    c.trackID = p.videoTracks[0].id;
    p.clips.push_back(c);
    // The second clip leaves every optional part unset. It pins the other half of the format:
    // absent effects write no key at all, while defaults such as the text style and the colour are
    // written out.
    p.clips.push_back(
        Clip{.id = fixedId(6), .trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .start = 0, .duration = 4});
    return p;
}

// Three comparisons cover each other's blind spots. If reader and writer both swapped two names,
// the round trip would still give the same text, but the comparison with the project built in code
// would show the values in the wrong fields. The last one checks the writer without the reader.
TEST(ClipStorage, StoredProjectReadsAndWritesBackTheSameBytes) {
    const Project read = json::fromJson<Project>(Json::parse(kStoredProject));
    // The comparison is by exact text, so key order, the two-space indent and the form of numbers
    // (4.0, not 4) all count. The raw string begins at its opening brace and ends at its closing
    // one, because the dump has no newline at either end.
    EXPECT_EQ(json::toJson(read).dump(2), kStoredProject);
    EXPECT_EQ(read, storedProject());
    EXPECT_EQ(json::toJson(storedProject()).dump(2), kStoredProject);
}

// Hashes key caches that outlive a session, so they must not move. The values
// were computed before the effect records were boxed (64-bit libstdc++).
TEST(ClipStorage, HashesAreThoseComputedBeforeTheRecordsWereBoxed) {
    // This clip still has track id 2, unlike the copy inside storedProject(), so the number
    // belongs to the bare fixture. Any change to a fixture value, to the order in which fields are
    // hashed or to how a box is hashed changes it.
    EXPECT_EQ(hashOf(clipWithEverything()), 14521171314271408904ull);
    // The plain audio clip pins the hash of a clip whose optional effects are all absent.
    EXPECT_EQ(hashOf(storedProject().clips[1]), 14204391981792188791ull);
}

// Follows one pair of clips from full sharing, through three kinds of write to the copy, to
// partial sharing, and checks at each point that the original does not notice.
TEST(ClipStorage, CopiesShareEffectRecordsUntilOneIsWritten) {
    const Clip original = clipWithEverything();
    Clip copy = original;
    EXPECT_TRUE(copy.grade.sharesWith(original.grade));
    EXPECT_TRUE(copy.transform.sharesWith(original.transform));
    EXPECT_TRUE(copy.mask.sharesWith(original.mask));

    // Writing through the arrow of the non-const copy first gives it a grade box of its own.
    // Without that step the write would reach the original too, and its exposure would read 2
    // instead of 0.5.
    copy.grade->exposure = 2;
    // This write goes two levels down, to the subject inside the mask. Separating the outer record
    // must not leave the inner one joined to the original, whose x has to stay 0.3.
    copy.mask->subject->x = 0.9;
    // Clearing the record empties the copy's slot and leaves the box that the original still
    // holds.
    copy.levels.reset();
    EXPECT_EQ(original.grade->exposure, 0.5);
    EXPECT_EQ(original.mask->subject->x, 0.3);
    EXPECT_TRUE(original.levels.has_value());
    // Compares with a fresh build, which catches a change to any field of the original, not just
    // the ones named above.
    EXPECT_EQ(original, clipWithEverything());
    EXPECT_NE(copy, original);
    EXPECT_NE(hashOf(copy), hashOf(original));
    EXPECT_FALSE(copy.grade.sharesWith(original.grade));
    // Separation happens per record: the transform was not written, so it stays shared although
    // the grade of the same clip no longer is.
    EXPECT_TRUE(copy.transform.sharesWith(original.transform));

    // Equal values in separate boxes are equal clips with equal hashes.
    Clip rebuilt = clipWithEverything();
    // Makes sure the boxes really differ; otherwise the next two checks could pass by comparing or
    // hashing addresses rather than contents.
    EXPECT_FALSE(rebuilt.grade.sharesWith(original.grade));
    EXPECT_EQ(rebuilt, original);
    EXPECT_EQ(hashOf(rebuilt), hashOf(original));
}

// An edit that moves clips copies them; their effect records stay shared with
// the snapshot the edit started from, which stays as it was.
TEST(ClipStorage, EditsMoveClipsWithoutCopyingTheirEffects) {
    // Lays three clips of 4 s at 0, 5 and 10 s on one track, leaving a gap of 1 s between
    // neighbours, then closes the gaps in a copy of the project.
    Project before;
    const Uuid v1 = before.videoTracks[0].id;
    for (int i = 0; i < 3; ++i) {
        Clip c = clipWithEverything();
        // The fixture gives each clip id 1, so without fresh ids the lookup further down would
        // find the first clip every time.
        c.id = Uuid::random();
        c.trackID = v1;
        // The fixture's link id is also the same each time and would tie all three clips together.
        c.linkID.reset();
        c.ramp.reset();
        c.reversedFrom.reset();
        c.reversed.reset();
        c.speed = 1;
        c.start = i * 5.0;
        before.clips.push_back(c);
    }
    Project after = before;
    after.closeAllGaps(v1);
    // Stops here if a clip was lost, since the loop below would otherwise pass by checking fewer
    // clips.
    ASSERT_EQ(after.clips.size(), before.clips.size());
    for (std::size_t i = 0; i < after.clips.size(); ++i) {
        const Clip& moved = after.clips[i];
        // Pairs the clips by id, so this check does not depend on the edit keeping their order in
        // the list.
        const auto was = std::find_if(before.clips.begin(), before.clips.end(),
                                      [&](const Clip& c) { return c.id == moved.id; });
        ASSERT_NE(was, before.clips.end());
        EXPECT_TRUE(moved.grade.sharesWith(was->grade)) << i;
        EXPECT_TRUE(moved.transform.sharesWith(was->transform)) << i;
    }
    // The second clip moves from 5 to 4, where the first one ends. The snapshot still has it at 5,
    // which shows that the edit wrote to its own clip and not to a shared one.
    EXPECT_EQ(after.clips[1].start, 4);
    EXPECT_EQ(before.clips[1].start, 5);
}

}  // namespace
}  // namespace qf
