#pragma once

// The local run on the offscreen editor window: media made with ffmpeg and
// imported (so the media store has them open), the run started with a note
// catcher, and the manual clock stepped at 60 Hz with the event loop until
// something happens.

#include <QElapsedTimer>
#include <QThread>

#include "editor/document_history.h"
#include "magic/show/local_run.h"
#include "support/media_fixtures.h"
#include "thinking_fixture.h"

namespace qf::test {

class RunFixture : public ThinkingFixture {
protected:
    void TearDown() override {
        MagicShow::stopAll();
        show::run::setAnalyzerForTesting(std::nullopt);
        ThinkingFixture::TearDown();
    }

    // Four movies with tone and movement, a photo and a 30 s song with a
    // click track at 120 bpm.
    static QStringList library() {
        MediaFixtures& f = MediaFixtures::shared();
        QStringList files;
        const char* patterns[] = {"testsrc2", "smptebars", "rgbtestsrc", "testsrc"};
        const char* names[] = {"Beach.mp4", "Dunes.mp4", "Pier.mp4", "Lake.mp4"};
        for (int i = 0; i < 4; ++i) {
            const QString picture = QString("%1=size=320x180:rate=30:duration=6").arg(patterns[i]);
            const QString moved = QString("[0:v]scroll=horizontal=0.0%1,hue=h=t*%2[v]").arg(i + 2).arg(20 * (i + 1));
            files << f.make(names[i], {"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i",
                                       QString("sine=frequency=%1:duration=6").arg(330 + 110 * i), "-filter_complex",
                                       moved, "-map", "[v]", "-map", "1:a", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                       "-g", "15", "-c:a", "aac", "-shortest"});
        }
        files << f.make("Harbour.png", {"-f", "lavfi", "-i", "testsrc2=size=320x180", "-frames:v", "1"});
        files << f.make("Song.wav", {"-f", "lavfi", "-i",
                                     "aevalsrc=if(lt(mod(t\\,0.5)\\,0.04)\\,0.8*sin(2*PI*1200*t)\\,0.05*sin(2*PI*110*t)):"
                                     "s=44100:d=30",
                                     "-ac", "1"});
        return files;
    }

    EditorModel& editorWithLibrary() {
        EditorModel& m = editor(0);
        importAndOpen(m, library());
        settle();
        return m;
    }

    void start(EditorModel& m, const LocalRecipe& recipe = LocalRecipe::plain) {
        MagicShow::start(m, false, recipe, [this](QString message, bool ok) {
            notes.push_back({message, ok});
        });
    }

    // Steps the clock and the event loop until `ready` (a minute of real time at most).
    bool runUntil(const std::function<bool()>& ready, double limitSeconds = 120) {
        QElapsedTimer real;
        real.start();
        const double from = clock.mediaTime();
        while (!ready() && clock.mediaTime() - from < limitSeconds && real.elapsed() < 90000) {
            clock.advance(1.0 / 60);
            QCoreApplication::processEvents();
            // The analyses run on workers in real time: without a pause the
            // manual clock could run through its whole limit before they end.
            QThread::msleep(1);
        }
        return ready();
    }
    struct Note {
        QString message;
        bool ok = false;
    };
    std::vector<Note> notes;
};

}  // namespace qf::test
