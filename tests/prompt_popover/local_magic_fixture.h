#pragma once

// The Local run over an editor model on the fixture's manual clock, without a
// window: a stand-in thinking overlay and a stand-in show that tests put up
// when they need one, a transcript store whose transcriptions wait until the
// test lets them through, a scripted language model, the routes the test
// chooses, and the run's developer lines read back from standard error.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "editor/editor_fixture.h"
#include "editor/library_upkeep.h"
#include "magic/magic_agent.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/magic_thinking.h"
#include "magic/local/road/local_magic.h"
#include "magic/show/show_player.h"
#include "media/media_store.h"

namespace qf::test {

// An overlay that remembers what it was shown and how it was taken down.
class FakeOverlay final : public MagicThinking {
public:
    double drawn = 0.7;
    bool ended = false;
    int handedOver = 0;
    std::optional<Project> ghosts;

    bool ending() const override { return ended; }
    void end(std::function<void()> then) override {
        ended = true;
        if (current() == this) setCurrent(nullptr);
        if (leaving() == this) setLeaving(nullptr);
        if (then) then();
    }
    void look() override {}
    void focus(const Uuid&) override {}
    void advance(Stage) override {}
    void plan(const Project& project) override { ghosts = project; }
    double secondsUntilDrawn() const override { return drawn; }
    void handOver() override {
        ++handedOver;
        if (current() == this) {
            setLeaving(this);
            setCurrent(nullptr);
        }
    }
};

// A show that plays until aborted.
class FakeShow final : public MagicShow {
public:
    bool aborted = false;
    bool hasPerformer() const override { return false; }
    void abort() override {
        aborted = true;
        setCurrent(nullptr);
    }
    void complete() override { setCurrent(nullptr); }
};

// A language model that answers every request with one answer.
class ScriptedModel final : public RecipeModel {
public:
    explicit ScriptedModel(RecipeOut answer) : answer_(std::move(answer)) {}
    std::optional<Reason> unavailability() const override { return std::nullopt; }
    RecipeOut fill(const std::string&, const std::string&) const override {
        ++calls;
        return answer_;
    }
    mutable std::atomic<int> calls{0};

private:
    RecipeOut answer_;
};

// Transcriptions that hold until the test opens the gate, then hear nothing.
struct TranscriptGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    std::atomic<int> asked{0};

    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    Transcripts::Heard hear() {
        ++asked;
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return open; });
        return {};
    }
};

class LocalMagicFixture : public EditorFixture {
protected:
    void SetUp() override {
        savedDefaults_ = Defaults::shared().filePath();
        Defaults::shared().setFilePath(temp.file("shared-defaults.json"));
        Defaults::shared().set("speechLanguage", "en_US");
        show::Flags::setArgumentsForTesting(QStringList{"test"});
        MagicAgent::shared().setNote(std::nullopt);
    }
    void TearDown() override {
        gate->release();
        MagicShow::stopAll();
        if (MagicThinking::current() == &overlay) MagicThinking::setCurrent(nullptr);
        if (MagicThinking::leaving() == &overlay) MagicThinking::setLeaving(nullptr);
        if (MagicShow::current() == &show) MagicShow::setCurrent(nullptr);
        clock.advance(120);
        QCoreApplication::processEvents();
        LocalMagic::setRoutesForTesting(std::nullopt);
        show::Flags::setArgumentsForTesting(std::nullopt);
        MagicAgent::shared().setNote(std::nullopt);
        MagicState::shared().setBusy(false);
        MagicState::shared().setStatus(std::nullopt);
        models.clear();
        Defaults::shared().setFilePath(savedDefaults_);
    }

    // A model whose transcriptions wait at the gate.
    EditorModel& gatedModel() {
        EditorEnvironment env = environment(&held);
        models.push_back(std::make_unique<EditorModel>("", false, env));
        engines.push_back(lastEngine);
        clock.runDue();
        return *models.back();
    }

    // Shows the work (the show plays; no window here, so it can't) or
    // applies plans at once.
    void showWork(bool on) { defaults->set("magicShowWork", on); }
    static void flags(QStringList args) {
        args.prepend("test");
        show::Flags::setArgumentsForTesting(args);
    }

    // Routes that hand the whole-cut show to `started` instead of starting it.
    struct Started {
        LocalRecipe recipe;
        std::function<void(QString, bool)> done;
    };
    LocalMagic::Routes quietRoutes() {
        LocalMagic::Routes r = LocalMagic::Routes::standard();
        r.start = [this](EditorModel&, bool, const LocalRecipe& recipe, std::function<void(QString, bool)> done) {
            started.push_back({recipe, std::move(done)});
        };
        return r;
    }

    // Runs the main loop and the clock's due work until `done` (real seconds at most).
    bool spinUntil(const std::function<bool()>& done, double seconds = 20) {
        QElapsedTimer real;
        real.start();
        while (!done()) {
            if (real.elapsed() > seconds * 1000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            clock.runDue();
        }
        return true;
    }

    // Marks the asset's file as open, with sound, in the model's media store.
    static void open(EditorModel& m, const MediaAsset& a) {
        MediaRuntime r;
        r.asset = a;
        r.hasVideoTrack = a.kind != MediaKind::audio;
        r.hasAudioTrack = a.hasAudio;
        m.library().media().setRuntime(a.id, r);
    }
    // A talking movie in the library and on the timeline (picture and its
    // linked sound), opened, made as one edit step.
    MediaAsset talkingClip(EditorModel& m, const char* name = "talk.mov") {
        MediaAsset talk{
            .path = temp.str(name), .name = name, .kind = MediaKind::video, .duration = 8, .hasAudio = true};
        m.mutate([&](Project& p) {
            p.assets.push_back(talk);
            const Uuid link = Uuid::random();
            p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = talk.id,
                                   .start = p.duration(), .duration = 8, .linkID = link});
            p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = talk.id,
                                   .start = p.clips.back().start, .duration = 8, .linkID = link});
        });
        open(m, talk);
        return talk;
    }

    // The developer lines written while `work` runs.
    static QStringList linesOf(const std::function<void()>& work) {
        ::testing::internal::CaptureStderr();
        work();
        const QString out = QString::fromStdString(::testing::internal::GetCapturedStderr());
        QStringList lines;
        for (const QString& l : out.split('\n'))
            if (l.startsWith("MAGIC")) lines << l;
        return lines;
    }

    static const std::optional<MagicAgent::Note>& theNote() { return MagicAgent::shared().note(); }

    FakeOverlay overlay;
    FakeShow show;
    std::shared_ptr<TranscriptGate> gate = std::make_shared<TranscriptGate>();
    Transcripts held{[g = gate](const std::string&) { return g->hear(); }};
    std::vector<Started> started;

private:
    QString savedDefaults_;
};

}  // namespace qf::test
