#pragma once

// A model for the editing-command tests: the editor fixture's clock, dialogs
// and shell, with a transcript store and a media store whose answers the
// tests set, and ways to put a project and a playhead in place.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/command_services.h"
#include "editor/editor_state.h"
#include "editor_fixture.h"
#include "media/media_store.h"

namespace qf::test {

class FakeTranscripts final : public Transcripts {
public:
    std::vector<std::pair<std::string, bool>> made;  // (path, soon)

    void make(const std::string& path, bool soon) override { made.emplace_back(path, soon); }
    void set(const std::string& path, State s) { setState(path, s); }
    void give(const std::string& path, Transcript t) { loaded_[path] = std::move(t); }
};

class FakeMediaStore final : public MediaStore {
public:
    std::vector<Uuid> reversing;
    std::vector<std::vector<MediaAsset>> expected;
    std::vector<std::vector<MediaAsset>> restored;

    void prepareReversedAudio(const Uuid& id) override { reversing.push_back(id); }
    void expect(const std::vector<MediaAsset>& assets) override { expected.push_back(assets); }
    void restore(const std::vector<MediaAsset>& assets,
                 std::function<void(std::map<Uuid, std::string>)> done) override {
        restored.push_back(assets);
        done({});
    }
};

class CommandsFixture : public EditorFixture {
protected:
    // The models go before the transcript store they listen to.
    ~CommandsFixture() override { models.clear(); }

    EditorModel& model() {
        if (model_) return *model_;
        return *(model_ = &makeCommandsModel());
    }

    // Another tab in the same process.
    EditorModel& makeCommandsModel() {
        EditorEnvironment env = environment(&fakeTranscripts);
        env.launchTask = [](EditorModel&) {};
        FakeMediaStore** slot = &lastStore;
        env.makeMediaStore = [slot] {
            auto s = std::make_unique<FakeMediaStore>();
            *slot = s.get();
            return std::unique_ptr<MediaStore>(std::move(s));
        };
        models.push_back(std::make_unique<EditorModel>("", false, env));
        engines.push_back(lastEngine);
        stores.push_back(lastStore);
        clock.runDue();
        models.back()->setCommandServices(services);
        return *models.back();
    }
    FakeMediaStore& storeOf(std::size_t i = 0) { return *stores.at(i); }

    // Puts `p` in place as one step and leaves nothing selected.
    static void setProject(EditorModel& m, const Project& p) {
        m.mutate([&p](Project& q) { q = p; });
        m.state().setSelection({});
    }
    // The playhead at exactly `t`, off the frame grid when asked.
    static void placePlayhead(EditorModel& m, double t) {
        const double fps = m.project().fps;
        m.mutate([](Project& p) { p.fps = 1e6; });
        m.transport().seek(t);
        m.mutate([fps](Project& p) { p.fps = fps; });
    }

    // Runs `command` and checks it made exactly one undo step that one undo
    // takes back completely.
    static void expectOneStep(EditorModel& m, const std::function<void()>& command, const char* name) {
        const Project before = m.project();
        const std::size_t steps = m.history().undoStack().size();
        command();
        EXPECT_EQ(m.history().undoStack().size(), steps + 1) << name;
        EXPECT_FALSE(m.project() == before) << name;
        m.history().undo();
        EXPECT_TRUE(m.project() == before) << name;
    }

    // Replaces the first tab's clips, as an undo step of its own.
    void put(const std::vector<Clip>& clips) {
        model().mutate([&](Project& p) { p.clips = clips; });
    }
    static void lock(EditorModel& m, const Uuid& track, bool on = true) {
        m.mutate([&](Project& p) { p.updateTrack(track, [on](Track& t) { t.locked = on; }); });
    }

    static Clip clipOn(const Uuid& track, ClipKind kind, double start, double length) {
        return Clip{.trackID = track, .kind = kind, .start = start, .duration = length};
    }
    static const Clip& clipByID(const EditorModel& m, const Uuid& id) {
        for (const Clip& c : m.project().clips)
            if (c.id == id) return c;
        ADD_FAILURE() << "no clip " << id.toString();
        static const Clip none;
        return none;
    }
    static std::vector<Clip> clipsOnTrack(const EditorModel& m, const Uuid& track) {
        std::vector<Clip> out;
        for (const Clip& c : m.project().clips)
            if (c.trackID == track) out.push_back(c);
        std::sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        return out;
    }

    FakeTranscripts fakeTranscripts;
    std::shared_ptr<CommandServices> services = std::make_shared<CommandServices>(CommandServices::standard());
    FakeMediaStore* lastStore = nullptr;
    std::vector<FakeMediaStore*> stores;

private:
    EditorModel* model_ = nullptr;
};

}  // namespace qf::test
