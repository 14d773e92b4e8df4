#pragma once

// An editor model on the fixture's manual clock whose transcript store is the
// fixture's own, with the speech language set, and a helper that runs the
// main loop until a condition holds.

#include <QElapsedTimer>

#include "editor/editor_fixture.h"
#include "editor/library_upkeep.h"
#include "magic/local/local_combined.h"
#include "media/media_store.h"

namespace qf::test {

class LocalWaitsFixture : public EditorFixture {
protected:
    void SetUp() override {
        savedDefaults_ = Defaults::shared().filePath();
        Defaults::shared().setFilePath(temp.file("shared-defaults.json"));
        Defaults::shared().set("speechLanguage", "en_US");
    }
    void TearDown() override { Defaults::shared().setFilePath(savedDefaults_); }

    static bool spinUntil(const std::function<bool()>& done, double seconds) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > seconds * 1000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // Marks the asset's file as open in the model's media store.
    static void open(EditorModel& m, const MediaAsset& a) {
        MediaRuntime r;
        r.asset = a;
        r.hasVideoTrack = a.kind != MediaKind::audio;
        r.hasAudioTrack = a.hasAudio;
        m.library().media().setRuntime(a.id, r);
    }

private:
    QString savedDefaults_;
};

}  // namespace qf::test
