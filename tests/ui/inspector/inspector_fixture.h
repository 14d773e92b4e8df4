/*
 * Builds a fixed project of six clips, assigns it to an editor model and puts an InspectorEdits on
 * top of that model. The clip members keep the values they were built with and serve as keys:
 * clip() finds the current state in the model by ID. Changes to the setup go through a copy of the
 * project that is assigned back whole. Tests compare steps() before and after an edit to see how
 * many undo steps it made.
 */
#pragma once

// An editor model on the editor tests' fixture (manual clock, scripted
// dialogs, settings in a temporary folder) holding a small project: a video
// with its linked sound, a second video, a photo, a solid and a title on V1
// and A1, and the helpers the inspector tests share.

#include <algorithm>

#include "editor/document_history.h"
#include "editor_fixture.h"
#include "ui/inspector/inspector_edits.h"

namespace qf::test {

class InspectorFixture : public EditorFixture {
protected:
    void SetUp() override {
        Project p;
        const Uuid v1 = p.videoTracks[0].id;
        const Uuid a1 = p.audioTracks[0].id;
        MediaAsset movie = asset("/tmp/movie.mov");
        movie.name = "Beach.mov";
        MediaAsset photo{.path = "/tmp/photo.jpg", .name = "Dog.jpg", .kind = MediaKind::image, .width = 800,
                         .height = 600};
        p.assets.push_back(movie);
        p.assets.push_back(photo);
        // The shared link ID is what makes the video and its sound a pair.
        const Uuid link = Uuid::random();
        video = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = movie.id, .start = 0, .duration = 4,
                     .linkID = link};
        sound = Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = movie.id, .start = 0, .duration = 4,
                     .linkID = link};
        // Starts at 4, exactly where the first video ends, so the two meet in a cut. The later
        // clips on V1 have gaps before them.
        video2 = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = movie.id, .start = 4, .duration = 3};
        image = Clip{.trackID = v1, .kind = ClipKind::image, .assetID = photo.id, .start = 10, .duration = 2};
        solid = Clip{.trackID = v1, .kind = ClipKind::solid, .start = 14, .duration = 2};
        title = Clip{.trackID = v1, .kind = ClipKind::text, .start = 18, .duration = 2};
        title.text.string = "Hello\nworld";
        for (const Clip& c : {video, sound, video2, image, solid, title}) p.clips.push_back(c);
        // The fixture keeps only a pointer; it doesn't delete the model itself.
        model = &makeModel();
        EditorModelTestAccess::assign(*model, p);
        edits = std::make_unique<inspector::InspectorEdits>(*model);
    }
    // The edits work on the model, so they go while it still exists.
    void TearDown() override { edits.reset(); }

    // The reference points into the model's clip list, so copy the clip if it is needed after the
    // project changes.
    const Clip& clip(const Clip& c) const { return clipOf(c.id); }
    // The ID must belong to a clip in the project, as the search result is used directly.
    const Clip& clipOf(const Uuid& id) const {
        const auto& all = model->project().clips.get();
        return *std::find_if(all.begin(), all.end(), [&](const Clip& x) { return x.id == id; });
    }
    void change(const Clip& c, const std::function<void(Clip&)>& f) {
        Project p = model->project();
        p.clips.mutateWhere([&](const Clip& x) { return x.id == c.id; }, f);
        EditorModelTestAccess::assign(*model, p);
    }
    void lockTrackOf(const Clip& c) {
        Project p = model->project();
        p.updateTrack(c.trackID, [](Track& t) { t.locked = true; });
        EditorModelTestAccess::assign(*model, p);
    }
    std::vector<Clip> current(std::initializer_list<Clip> clips) const {
        std::vector<Clip> out;
        for (const Clip& c : clips) out.push_back(clip(c));
        return out;
    }
    static ColorGrade gradeOf(double exposure, double contrast = 0, bool off = false) {
        ColorGrade g;
        g.exposure = exposure;
        g.contrast = contrast;
        g.off = off;
        return g;
    }
    std::size_t steps() const { return model->history().undoStack().size(); }

    EditorModel* model = nullptr;
    std::unique_ptr<inspector::InspectorEdits> edits;
    // Not updated by edits; use clip() to read what the model holds now.
    Clip video, sound, video2, image, solid, title;
};

}  // namespace qf::test
