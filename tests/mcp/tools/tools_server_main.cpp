// An MCP server with the real tool set over a real project: media made with
// ffmpeg and imported through the media store, scene keywords and a
// transcript in their caches, clips, a marker, a range and captions. It prints
// its port as its first line and runs until stdin closes or a stop signal
// (SIGTERM, SIGINT, SIGHUP) comes.
//
// Stills come from a stand-in renderer that paints the frame grey, since the
// compositor is not part of this program.

#include <cstdio>

#include <QGuiApplication>
#include <QImage>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include "analysis/scene_tag_store.h"
#include "analysis/scene_tags.h"
#include "editor/command_services.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "mcp/mcp_server.h"
#include "mcp/tools/mcp_tools.h"
#include "media/media_store.h"
#include "platform/core/app_paths.h"
#include "platform/core/c_numbers.h"
#include "platform/core/defaults.h"
#include "platform/core/stop_signals.h"
#include "speech/transcripts.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace {

class GreyStills final : public qf::StillRender {
public:
    std::optional<Built> build(const qf::Project& project, const qf::CompositionInputs&, int width,
                               int height) override {
        Built b;
        b.duration = project.duration();
        b.frameAt = [width, height](double, std::function<void(std::optional<QImage>)> done) {
            QImage image(width, height, QImage::Format_RGB32);
            image.fill(QColor(128, 128, 128));
            done(image);
        };
        return b;
    }
};

bool make(const QString& path, const QStringList& arguments) {
    QString log;
    if (qf::test::runFfmpeg(arguments + QStringList{path}, &log)) return true;
    std::fprintf(stderr, "ffmpeg failed for %s: %s\n", qPrintable(path), qPrintable(log));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qf::keepNumbersInCLocale();
    QTemporaryDir dir;
    // A client that ends it with a signal rather than by closing stdin, even
    // while the media are still being made, gets the same clean ending, so
    // the temporary folder goes with it.
    bool stopped = false;
    qf::StopSignals stops;
    QObject::connect(&stops, &qf::StopSignals::arrived, &app, [&] {
        stopped = true;
        app.quit();
    });
    qf::setAppDataDirForTesting(dir.filePath("data"));
    qf::setAppConfigDirForTesting(dir.filePath("config"));
    qf::Defaults::shared().setFilePath(dir.filePath("defaults.json"));

    const QString movie = dir.filePath("Beach day.mp4"), song = dir.filePath("Song.wav"), photo = dir.filePath("Dog.png");
    if (!make(movie, {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=4", "-f", "lavfi", "-i",
                      "sine=frequency=440:duration=4", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                      "-shortest"}) ||
        !make(song, {"-f", "lavfi", "-i", "aevalsrc='if(lt(mod(t\\,0.5)\\,0.03)\\,sin(2*PI*1000*t)\\,0)':s=44100:d=8",
                     "-ac", "1"}) ||
        !make(photo, {"-f", "lavfi", "-i", "testsrc2=size=320x240", "-frames:v", "1"}))
        return 1;

    // What the keyword store would have seen in the movie.
    qf::SceneTags tags;
    tags.tags = {{"beach", 0.9, {0.5, 2.5}}, {"dog", 0.7, {1.5}}};
    qf::test::writeFile(qf::SceneTagStore::cacheFile(movie), QByteArray::fromStdString(tags.toJsonText()));

    qf::MCPTools::installStandard();
    qf::EditorModel model(QStringLiteral("mcp-tools-server"), true);
    auto services = std::make_shared<qf::CommandServices>();
    services->stills = std::make_shared<GreyStills>();
    model.setCommandServices(services);

    std::vector<qf::MediaAsset> assets;
    int pending = 3;
    for (const QString& path : {movie, song, photo}) {
        model.library().media().importFile(path.toStdString(), std::nullopt, [&](std::optional<qf::MediaAsset> asset) {
            if (asset) assets.push_back(*asset);
            --pending;
        });
    }
    while (pending > 0 && !stopped) app.processEvents(QEventLoop::AllEvents, 50);
    if (stopped) return 0;
    if (assets.size() != 3) {
        std::fprintf(stderr, "import failed\n");
        return 1;
    }
    std::sort(assets.begin(), assets.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    const qf::MediaAsset& beach = assets[0];  // "Beach day", "Dog", "Song"

    // What was said in the movie, as the transcript store caches it.
    const auto sound = model.library().media().soundURL(beach.id);
    if (!sound) return 1;
    qf::Transcript said;
    // Heard in the language the store listens in, or it would be left for another.
    said.language = qf::Transcripts::shared().currentLanguage().value_or("");
    said.words = {{0.6, 0.9, "Hello"}, {1.0, 1.3, "there."}, {2.5, 2.8, "We"}, {2.9, 3.1, "go"}, {3.2, 3.5, "home."}};
    qf::test::writeFile(qf::Transcripts::cacheFile(*sound), QByteArray::fromStdString(said.encoded()));

    model.mutate([&](qf::Project& p) {
        p.assets = assets;
        const qf::Uuid link = qf::Uuid::random();
        p.clips.push_back(qf::Clip{.trackID = p.videoTracks[0].id, .kind = qf::ClipKind::video, .assetID = beach.id,
                                   .start = 0, .duration = 4, .linkID = link});
        p.clips.push_back(qf::Clip{.trackID = p.audioTracks[0].id, .kind = qf::ClipKind::audio, .assetID = beach.id,
                                   .start = 0, .duration = 4, .linkID = link, .captioned = true});
        qf::Clip title{.trackID = p.videoTracks[1].id, .kind = qf::ClipKind::text, .start = 0.5, .duration = 2};
        title.text.string = "Summer/Days";
        p.clips.push_back(title);
        p.markers = std::vector<qf::Marker>{qf::Marker{.time = 1.5, .name = "wave", .tint = qf::Marker::Tint::blue}};
        p.outPoint = 3;
        p.captions = qf::CaptionTrack{};
    });
    model.transport().seek(1);

    qf::MCPServer& server = qf::MCPServer::shared();
    server.setModel(&model);
    server.listen(0);
    if (!server.running()) return 1;
    std::printf("%u\n", static_cast<unsigned>(*server.listeningPort()));
    std::fflush(stdout);
    app.processEvents();  // a signal that came during the set-up
    if (stopped) return 0;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        if (std::fread(buf, 1, sizeof buf, stdin) == 0) app.quit();
    });
    return app.exec();
}
