#pragma once

// A canvas on a real project for the tests of its menus, drops and marker
// panel: media made at test time and imported (a movie with sound, a tone,
// a still), the model on the editor fixture's manual clock, and a canvas
// 1200 × 420 at 100 points per second shown offscreen.

#include <QApplication>
#include <QMenu>

#include "shown_canvas_fixture.h"
#include "support/media_fixtures.h"

// Title lists print as text in failures.
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '"' << list.join("\", \"").toStdString() << '"'; }

namespace qf::test {

class CanvasEditFixture : public ShownCanvasFixture {
protected:
    void SetUp() override {
        auto& fx = MediaFixtures::shared();
        const QString movie = fx.make("edit-movie.mp4",
                                      {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30:duration=4", "-f", "lavfi",
                                       "-i", "sine=frequency=330:duration=4", "-shortest", "-c:v", "libx264",
                                       "-pix_fmt", "yuv420p", "-c:a", "aac"});
        const QString tone = fx.make("edit-tone.wav", {"-f", "lavfi", "-i", "sine=frequency=220:duration=3",
                                                       "-c:a", "pcm_s16le"});
        const QString still = fx.make("edit-still.png", {"-f", "lavfi", "-i", "smptebars=size=160x90",
                                                         "-frames:v", "1"});
        QFile::copy(movie, temp.file("Harbour.mp4"));
        QFile::copy(tone, temp.file("Tone.wav"));
        QFile::copy(still, temp.file("Bars.png"));

        m = &makePlainModel();
        m->setCommandServices(services);
        importAndWait({temp.file("Harbour.mp4"), temp.file("Tone.wav"), temp.file("Bars.png")});
        // No offer to match the sequence to a later import.
        m->mutate([](Project& p) { p.settingsLocked = true; });
        const Project& p = m->project();
        v1 = p.videoTracks[0].id;
        v2 = p.videoTracks[1].id;
        a1 = p.audioTracks[0].id;
        a2 = p.audioTracks[1].id;
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(w)) w->close();
        ShownCanvasFixture::TearDown();
    }

    void importAndWait(const QStringList& files) { importAndOpen(*m, files); }
    const MediaAsset& asset(const std::string& name) const {
        for (const MediaAsset& a : m->project().assets)
            if (a.name == name) return a;
        throw std::runtime_error("no asset " + name);
    }

    // The project's clips replaced, as one step, nothing selected.
    void putClips(const std::vector<Clip>& clips) {
        Project p = m->project();
        p.clips = clips;
        setProject(*m, p);
    }

    // One clip changed, as one step.
    void change(const Uuid& id, const std::function<void(Clip&)>& f) {
        m->mutate([&](Project& p) {
            std::vector<Clip> list = p.clips.toVector();
            for (Clip& c : list)
                if (c.id == id) f(c);
            p.clips = list;
        });
    }

    // Rows at 100 pt/s, 62-pt rows, on a canvas 1200 × 420. Without a caption
    // track: V2 57…119, V1 120…182, A1 192…254, A2 255…317 (view y).
    TimelineCanvas& show(int width = 1200, int height = 420) {
        showCanvas(*m, width, height, 100);
        settle();
        return *canvas;
    }
    // The events, the clock, and one paint (which lays the rows out).
    void settle() {
        ShownCanvasFixture::settle();
        if (canvas) canvas->grab();
    }
    // The y in the middle of a track's row in the layout of the last draw.
    double rowY(const Uuid& track) const { return rowMiddle(track); }

    EditorModel* m = nullptr;
    Uuid v1, v2, a1, a2;
};

}  // namespace qf::test
