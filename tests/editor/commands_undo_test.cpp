// Every editing command that changes the project does so in one undo step,
// and one undo puts the project back exactly as it was.

#include "commands_fixture.h"
#include "editor/editor_state.h"
#include "render/composition/caption_layout.h"

namespace qf::test {
namespace {

// Runs a table of editing commands and checks that each makes a single undo step. SetUp builds a
// base project that gives the commands something to change: a linked picture and voice, a second
// clip after a gap, a marker and a movie no clip uses. The loop loads that base, sets playhead and
// selection, and hands the command to expectOneStep, which leaves the step undone. A second test
// covers commands that need a range or captions to exist first.
class OneStepTest : public CommandsFixture {
protected:
    void SetUp() override {
        // A fixed level of -30 for any clip, so no case has to measure sound from the made-up
        // media paths.
        services->envelopeDB = [](const Clip&, MediaStore&) { return std::optional<double>(-30); };
        Project p;
        const Uuid v1 = p.videoTracks[0].id;
        const Uuid a1 = p.audioTracks[0].id;
        movie = asset("/nowhere/movie.mov");
        // Long enough for the source ranges used below, 5 to 15 and 20 to 26, with footage to
        // spare before and after them.
        movie.duration = 60;
        loose = asset("/nowhere/loose.mov");
        p.assets = std::vector<MediaAsset>{movie, loose};
        const Uuid link = Uuid::random();
        // Picture and voice share link, movie, timing and source range, as the two halves of one
        // movie clip do.
        picture = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = movie.id, .start = 0, .duration = 10,
                       .sourceStart = 5, .linkID = link};
        // Grade and fade give the reset, remove and paste cases something to act on. A command
        // that finds nothing to change would record no step and fail its case.
        picture.grade = ColorGrade{};
        picture.grade->exposure = 1;
        picture.fadeIn = 1;
        voice = Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = movie.id, .start = 0, .duration = 10,
                     .sourceStart = 5, .linkID = link};
        voice.gainDB = -3;
        // Starts at 12 while the picture ends at 10, leaving the gap on the track that the delete
        // gap case hits at 11.
        second = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = movie.id, .start = 12, .duration = 6,
                      .sourceStart = 20};
        p.clips = std::vector<Clip>{picture, voice, second};
        p.markers = CowVector<Marker>{Marker{.time = 3, .name = "Marker 1"}};
        // Kept here and not loaded: each test loads it itself, which lets the range test alter it
        // first.
        base = p;
    }

    Project base;
    MediaAsset movie, loose;
    Clip picture, voice, second;
};

TEST_F(OneStepTest, EveryCommandIsOneUndoStep) {
    struct Case {
        const char* name;
        std::set<int> selected;  // 0 picture, 1 voice, 2 second
        double playhead;
        std::function<void(EditorModel&)> command;
    };
    // Declared outside the table because the lambdas hold it by reference and run later, in the
    // loop.
    const Transition dissolve{.kind = TransitionKind::dissolve, .duration = 1};
    const Case cases[] = {
        {"split at playhead", {}, 4, [](EditorModel& m) { m.splitAtPlayhead(); }},
        {"blade", {}, 0, [this](EditorModel& m) { m.split(picture.id, 3); }},
        {"delete", {0}, 0, [](EditorModel& m) { m.deleteSelection(false); }},
        {"ripple delete", {0}, 0, [](EditorModel& m) { m.deleteSelection(true); }},
        {"ripple trim start", {}, 4, [](EditorModel& m) { m.rippleTrim(true); }},
        {"ripple trim end", {}, 4, [](EditorModel& m) { m.rippleTrim(false); }},
        {"delete gap", {}, 0, [this](EditorModel& m) { m.deleteGap(picture.trackID, 11); }},
        {"close all gaps", {}, 0, [](EditorModel& m) { m.closeAllGaps(); }},
        {"detach audio", {0}, 0, [](EditorModel& m) { m.detachAudio(); }},
        {"add track", {}, 0, [](EditorModel& m) { m.addTrack(TrackKind::video); }},
        {"remove track", {}, 0, [this](EditorModel& m) { m.removeTrack(voice.trackID); }},
        {"freeze frame", {0}, 4, [](EditorModel& m) { m.freezeFrame(2); }},
        {"reverse", {0}, 0, [](EditorModel& m) { m.reverseSelection(); }},
        {"set transition", {}, 0, [&](EditorModel& m) { m.setTransition(second.id, dissolve); }},
        {"set transitions", {}, 0,
         [&](EditorModel& m) { m.setTransitions({second.id}, [&](std::optional<Transition>& t) { t = dissolve; }); }},
        {"speed", {0}, 0, [](EditorModel& m) { m.setSpeed(2); }},
        {"reset playback", {}, 0, [this](EditorModel& m) { m.resetPlayback({voice.id}); }},
        {"even out levels", {}, 0, [](EditorModel& m) { m.evenOutLevels(); }},
        {"duck", {}, 0,
         [](EditorModel& m) { m.duck(m.project().audioTracks[1].id, m.project().audioTracks[0].id, -20); }},
        {"paste", {0}, 30,
         [](EditorModel& m) {
             // Copying leaves the project alone, so both calls together must still make one step.
             // The playhead at 30 lies beyond the last clip, which ends at 18.
             m.copySelection();
             m.paste();
         }},
        {"duplicate", {0}, 0, [](EditorModel& m) { m.duplicateSelection(); }},
        {"add text", {}, 2, [](EditorModel& m) { m.addAtPlayhead(DragPayload::text()); }},
        {"add media", {}, 2, [this](EditorModel& m) { m.addAtPlayhead(DragPayload::asset(movie.id)); }},
        {"paste properties", {2}, 0,
         [this](EditorModel& m) {
             // The selection changes twice inside this command, and neither that nor the copy may
             // add to the undo stack.
             m.state().setSelection({picture.id});
             m.copyProperties();
             m.state().setSelection({second.id});
             m.pasteProperties();
         }},
        {"reset all", {0}, 0, [](EditorModel& m) { m.resetProperties(); }},
        {"remove effects", {0}, 0, [](EditorModel& m) { m.removeEffects(); }},
        {"paste grade", {0}, 0,
         [this](EditorModel& m) {
             // The case starts with the graded picture selected, which makes it the source. The
             // second clip has no grade, so the paste is a real change.
             m.copyGrade();
             m.state().setSelection({second.id});
             m.pasteGrade();
         }},
        {"sequence size", {}, 0, [](EditorModel& m) { m.setSequence(1280, 720); }},
        {"frame rate", {}, 0, [](EditorModel& m) { m.setFPS(25); }},
        {"HDR", {}, 0, [](EditorModel& m) { m.setHDR(true); }},
        {"match sequence", {}, 0,
         [this](EditorModel& m) {
             // A local copy with a larger size is passed in, so the movie held by the project
             // keeps its own values.
             MediaAsset uhd = movie;
             uhd.width = 3840;
             uhd.height = 2160;
             m.matchSequence(uhd);
         }},
        {"add captions", {0}, 0, [](EditorModel& m) { m.addCaptions(); }},
        {"caption text", {}, 0,
         [this](EditorModel& m) {
             // A block made by hand for the voice clip. Its one word has source time 5, which is
             // where that clip begins in the movie, and the new text differs from the old, so
             // there is something to record.
             CaptionBlock block;
             block.clipID = voice.id;
             block.assetID = movie.id;
             block.words = {{.start = 0, .end = 1, .text = "a", .source = 5, .covers = {5}}};
             m.setCaptionText(block, "b");
         }},
        {"add title", {}, 2, [](EditorModel& m) { m.addTitle(EditorModel::TitlePreset::corner); }},
        {"add marker", {}, 7, [](EditorModel& m) { m.addMarker(); }},
        {"clear markers", {}, 0, [](EditorModel& m) { m.clearMarkers(); }},
        {"delete marker", {}, 0, [](EditorModel& m) { m.deleteMarker(m.project().markers->front().id); }},
        {"set in", {}, 2, [](EditorModel& m) { m.setInPoint(); }},
        {"set out", {}, 2, [](EditorModel& m) { m.setOutPoint(); }},
        {"zoom", {}, 0, [this](EditorModel& m) { m.toggleZoom(std::vector<Uuid>{picture.id, second.id}); }},
        {"pan", {}, 0,
         [this](EditorModel& m) { m.toggleAxisMove(EditorModel::TransformAxis::y, {picture.id, second.id}); }},
        {"remove media", {}, 0, [this](EditorModel& m) { m.removeAssets({loose.id}, {}); }},
    };
    for (const auto& c : cases) {
        auto& m = model();
        // Loading the base anew keeps each case independent of those before it. The clips in it
        // keep their ids, so the ones captured by the lambdas still apply.
        setProject(m, base);
        placePlayhead(m, c.playhead);
        std::set<Uuid> sel;
        const Uuid ids[] = {picture.id, voice.id, second.id};
        // Numbers in the table are positions in ids, so the order of that array has to agree with
        // the note on the selected field.
        for (int i : c.selected) sel.insert(ids[i]);
        m.state().setSelection(sel);
        expectOneStep(m, [&] { c.command(m); }, c.name);
    }
}

TEST_F(OneStepTest, ClearingTheRangeAndRemovingCaptionsToo) {
    auto& m = model();
    // Written into the base before it is loaded, so that clearRange has a range to clear.
    base.inPoint = 1;
    base.outPoint = 4;
    setProject(m, base);
    expectOneStep(m, [&] { m.clearRange(); }, "clear range");
    m.state().setSelection({voice.id});
    // Preparation, so it runs outside expectOneStep. The removal checked next is undone again,
    // which brings the captions back for the style change after it.
    m.addCaptions();
    expectOneStep(m, [&] { m.removeCaptions(); }, "remove captions");
    expectOneStep(m, [&] { m.setCaptionStyle(false, false, [](CaptionStyle& s) { s.outline = false; }); },
                  "caption style");
}

}  // namespace
}  // namespace qf::test
