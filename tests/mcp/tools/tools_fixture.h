#pragma once

// An editor model with a media store and transcript store the tests fill in,
// a still renderer that paints the clip under the playhead, and a call helper
// that runs a tool through the installed table and waits for its answer.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QByteArray>
#include <QColor>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "analysis/scene_tags.h"
#include "editor/command_services.h"
#include "editor/editor_model.h"
#include "magic/mcp_draft.h"
#include "media/media_store.h"
#include "mcp/tools/mcp_tools.h"
#include "speech/transcripts.h"
#include "support/temp_dir.h"

namespace qf::test {

using Json = nlohmann::json;

// Sound files and scene keywords set by the test; nothing is opened.
class ToolStore final : public MediaStore {
public:
    std::map<Uuid, std::string> sounds;
    std::optional<std::string> soundURL(const Uuid& id) const override {
        const auto it = sounds.find(id);
        return it == sounds.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void tagBy(const Uuid& id, const std::string& path) { tagURLs_[id] = path; }
    // Files whose reversed sound was asked for, in order; nothing is rendered.
    std::vector<Uuid> reversed;
    void prepareReversedAudio(const Uuid& id) override { reversed.push_back(id); }
    void expect(const std::vector<MediaAsset>&) override {}
    void restore(const std::vector<MediaAsset>&, std::function<void(std::map<Uuid, std::string>)> done) override {
        done({});
    }
};

// Transcripts the test hands in; files it names failed or unsupported.
class ToolTranscripts final : public Transcripts {
public:
    ToolTranscripts() : Transcripts([](const std::string&) { return Heard{}; }) {}
    void give(const std::string& path, Transcript t) {
        loaded_[path] = std::move(t);
        setState(path, State::ready);
    }
    void set(const std::string& path, State s) { setState(path, s); }
    void make(const std::string&, bool) override {}
};

// Paints each frame in the colour of the topmost solid under the time (black
// without one), at the size asked for.
class SolidStills final : public StillRender {
public:
    std::vector<double> times;
    std::optional<Built> build(const Project& project, const CompositionInputs&, int width, int height) override;
};

class ToolsTest : public ::testing::Test {
protected:
    ToolsTest();
    ~ToolsTest() override;

    EditorModel& model() { return *model_; }
    ToolStore& store() { return *store_; }
    // Replaces the project as one step.
    void setProject(const Project& p);
    // Runs a tool and waits (up to three minutes: analyses run slowly on a busy machine) for its answer.
    MCPToolOutcome call(const std::string& name, const Json& arguments = Json::object(), MCPDraft* draft = nullptr,
                        const std::optional<MCPClient>& client = std::nullopt);
    // The JSON of a call's single text item; fails the test otherwise.
    Json reply(const std::string& name, const Json& arguments = Json::object(), MCPDraft* draft = nullptr);
    // The message of a failing call; fails the test when it succeeded.
    std::string failure(const std::string& name, const Json& arguments = Json::object(), MCPDraft* draft = nullptr);

    // A library item backed by a small real file in the test's folder (so
    // caches keyed by file find it).
    MediaAsset fileAsset(const std::string& name, MediaKind kind, double duration = 10);
    // Scene keywords of an item, as the keyword store would have cached them.
    void giveTags(const MediaAsset& asset, const std::vector<std::pair<std::string, double>>& tags);
    // A transcript of an item's sound.
    void giveTranscript(const MediaAsset& asset, Transcript t);

    TempDir dir;
    ToolTranscripts transcripts;
    std::shared_ptr<SolidStills> stills = std::make_shared<SolidStills>();
    std::shared_ptr<MCPTools::ToolSet> tools = std::make_shared<MCPTools::ToolSet>(&transcripts);

private:
    ToolStore* store_ = nullptr;
    std::unique_ptr<EditorModel> model_;
};

// Sets an environment variable for the life of the guard.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~EnvGuard() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

// Words from (start, end, text) triples.
Transcript transcriptOf(const std::vector<std::tuple<double, double, std::string>>& words,
                        const std::string& language = "en-US");

}  // namespace qf::test
