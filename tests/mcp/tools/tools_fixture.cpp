/*
 * Runs editor tools against a real model whose media store, transcripts and still pictures are
 * replaced by test versions. The constructor wires these in, and a test then loads a project and
 * calls tools by name. Both reply and failure go through call, which waits for the answer; the
 * first expects success and parses it, the second expects a refusal. The remaining helpers prepare
 * assets, scene tags and transcripts for the tools to find.
 */
#include "tools_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>

#include "analysis/scene_tag_store.h"

namespace qf::test {

std::optional<StillRender::Built> SolidStills::build(const Project& project, const CompositionInputs&, int width,
                                                     int height) {
    Built b;
    b.duration = project.duration();
    // The project is captured by value, so later edits don't alter the frames. The stills object
    // is captured by pointer and must outlive the function.
    b.frameAt = [this, project, width, height](double at, std::function<void(std::optional<QImage>)> done) {
        // Keeps the asked times in order, so a test can check which frames a tool wanted.
        times.push_back(at);
        QColor colour(Qt::black);
        // Tracks are visited from V1 upwards and a later match overwrites the colour, so the
        // highest solid wins. A solid from 0 to 3 s shows at 0 but not at 3; where there is none,
        // the frame stays black.
        for (std::size_t v = 0; v < project.videoTracks.size(); ++v) {
            for (const Clip& c : project.clips) {
                if (c.kind == ClipKind::solid && c.trackID == project.videoTracks[v].id && c.start <= at && at < c.end())
                    colour = QColor::fromRgbF(static_cast<float>(c.color.r), static_cast<float>(c.color.g),
                                              static_cast<float>(c.color.b));
            }
        }
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        done(image);
    };
    return b;
}

ToolsTest::ToolsTest() {
    EditorEnvironment env;
    env.transcripts = &transcripts;
    env.launchTask = [](EditorModel&) {};
    // The model owns the store that the factory makes. The fixture keeps only a plain pointer,
    // filled in through this slot when the factory runs, and it must not be used once the model is
    // gone.
    ToolStore** slot = &store_;
    env.makeMediaStore = [slot] {
        auto s = std::make_unique<ToolStore>();
        *slot = s.get();
        return std::unique_ptr<MediaStore>(std::move(s));
    };
    model_ = std::make_unique<EditorModel>(QStringLiteral("tools-test"), true, env);
    auto services = std::make_shared<CommandServices>();
    services->stills = stills;
    model_->setCommandServices(services);
}

// The model goes before the transcript store it reads.
ToolsTest::~ToolsTest() { model_.reset(); }

void ToolsTest::setProject(const Project& p) {
    model_->mutate([&p](Project& q) { q = p; });
}

MCPToolOutcome ToolsTest::call(const std::string& name, const Json& arguments, MCPDraft* draft,
                               const std::optional<MCPClient>& client) {
    std::optional<MCPToolOutcome> outcome;
    tools->call(name, arguments, model_.get(), client ? &*client : nullptr, draft,
                [&outcome](MCPToolOutcome o) { outcome = std::move(o); });
    // Waits up to three minutes, handling events in slices of up to 50 ms so that answers
    // delivered through the event loop can arrive. A tool that answers at once skips the loop.
    QDeadlineTimer deadline(180'000);
    while (!outcome && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!outcome) {
        ADD_FAILURE() << name << " never answered";
        return {};
    }
    return *outcome;
}

Json ToolsTest::reply(const std::string& name, const Json& arguments, MCPDraft* draft) {
    const MCPToolOutcome o = call(name, arguments, draft);
    if (o.failure) {
        ADD_FAILURE() << name << " failed: " << *o.failure;
        // ADD_FAILURE doesn't end the test, so the caller carries on with a null value.
        return nullptr;
    }
    if (o.content.size() != 1 || o.content[0]["type"] != "text") {
        ADD_FAILURE() << name << " gave " << o.content.dump();
        return nullptr;
    }
    return Json::parse(o.content[0]["text"].get<std::string>());
}

std::string ToolsTest::failure(const std::string& name, const Json& arguments, MCPDraft* draft) {
    const MCPToolOutcome o = call(name, arguments, draft);
    if (!o.failure) {
        ADD_FAILURE() << name << " answered " << o.content.dump();
        return {};
    }
    return *o.failure;
}

MediaAsset ToolsTest::fileAsset(const std::string& name, MediaKind kind, double duration) {
    const QString path = dir.file(QString::fromStdString(name));
    // The bytes are a placeholder that differs by name, not playable media. The length, size and
    // frame rate are set by hand below; an image keeps its default duration and a sound gets no
    // picture size.
    writeFile(path, QByteArray("media of ") + QByteArray::fromStdString(name));
    MediaAsset a{.path = path.toStdString(), .name = name, .kind = kind};
    if (kind != MediaKind::image) a.duration = duration;
    if (kind != MediaKind::audio) {
        a.width = 1920;
        a.height = 1080;
    }
    if (kind == MediaKind::video) {
        a.fps = 29.97;
        a.hasAudio = true;
    }
    return a;
}

void ToolsTest::giveTags(const MediaAsset& asset, const std::vector<std::pair<std::string, double>>& tags) {
    SceneTags t;
    for (const auto& [name, confidence] : tags) t.tags.push_back({name, confidence, {1.0, 2.5}});
    const QString path = QString::fromStdString(asset.path);
    // The cache file has to be in place before tagBy is called for the asset.
    writeFile(SceneTagStore::cacheFile(path), QByteArray::fromStdString(t.toJsonText()));
    store_->tagBy(asset.id, asset.path);
}

void ToolsTest::giveTranscript(const MediaAsset& asset, Transcript t) {
    const std::string sound = asset.path;
    // The path serves as the key on both sides: the store maps the asset to it, and the transcript
    // is filed under the same string.
    store_->sounds[asset.id] = sound;
    transcripts.give(sound, std::move(t));
}

Transcript transcriptOf(const std::vector<std::tuple<double, double, std::string>>& words, const std::string& language) {
    Transcript t;
    t.language = language;
    for (const auto& [start, end, text] : words) t.words.push_back({start, end, text});
    return t;
}

}  // namespace qf::test
