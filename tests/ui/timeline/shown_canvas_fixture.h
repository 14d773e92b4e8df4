#pragma once

// What the canvas tests share: a canvas shown offscreen over an editor model
// of the commands fixture (manual clock, scripted dialogs), rounds of the
// clock and the event loop, waits on conditions, media imported and opened,
// rows found in the layout the canvas drew with, and screenshot paths.

#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include "commands_fixture.h"
#include "editor/library_upkeep.h"
#include "editor/timeline_view_state.h"
#include "media/media_store.h"
#include "model/project.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf::test {

class ShownCanvasFixture : public CommandsFixture {
protected:
    void TearDown() override {
        canvas.reset();
        QCoreApplication::processEvents();
    }

    // A model on the fixture's environment, without command services.
    EditorModel& makePlainModel() {
        EditorEnvironment env = environment(&fakeTranscripts);
        models.push_back(std::make_unique<EditorModel>("", false, env));
        clock.runDue();
        return *models.back();
    }

    // Shows a canvas over `model` at the given size and zoom (62-point rows,
    // no scroll), with the clock and events settled.
    TimelineCanvas& showCanvas(EditorModel& model, int width, int height, double pps) {
        canvas = std::make_unique<TimelineCanvas>(model);
        canvas->resize(width, height);
        canvas->show();
        model.view().setView(pps, 0.0, 0.0, 62.0);
        settle();
        return *canvas;
    }

    // A few rounds of what is due on the clock and in the event loop.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            clock.runDue();
            QCoreApplication::processEvents();
        }
    }

    // Polls until `ready`, up to a minute.
    void waitFor(const std::function<bool()>& ready, const char* what) {
        QElapsedTimer t;
        t.start();
        while (!ready() && t.elapsed() < 60000) {
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        ASSERT_TRUE(ready()) << what << " never came";
    }

    // Imports the files into `model` and waits until every asset is open.
    void importAndOpen(EditorModel& model, const QStringList& files) {
        bool done = false;
        model.library().importFiles(files, false, [&](std::vector<MediaAsset>) { done = true; });
        waitFor([&] { return done; }, "the import");
        waitFor([&] {
            for (const MediaAsset& a : model.project().assets)
                if (model.library().media().isOffline(a)) return false;
            return true;
        }, "the media opening");
    }

    // The middle of a track's row in view coordinates, in the layout of the
    // last draw.
    double rowMiddle(const Uuid& track) const {
        const auto band = canvas->layout().band(track);
        EXPECT_TRUE(band) << "no row for the track";
        if (!band) return 0;
        return band->first + band->second / 2 + 26 - canvas->model().view().scrollY();
    }

    static QString shotPath(const QString& name) {
        const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
        QDir().mkpath(dir);
        return dir + "/" + name;
    }

    std::unique_ptr<TimelineCanvas> canvas;
};

}  // namespace qf::test
