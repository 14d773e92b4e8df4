// The media library panel with 5000 items: how long the main loop is held by
// one keystroke in the search field (the panel rebuilt for the new text), and
// by opening the panel on the whole library.
//
//   BENCH library_search_keystroke p50=<ms> max=<ms> cells=<shown cells>
//   BENCH library_first_build <ms>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>

#include "editor/editor_environment.h"
#include "editor/editor_model.h"
#include "platform/core/app_paths.h"
#include "ui/library/library_view.h"

namespace {

using namespace qf;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 5000;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

Project bigLibrary() {
    Project p;
    std::vector<MediaAsset> assets;
    const char* words[] = {"beach", "city", "dog", "sunset", "interview", "drone", "kitchen", "street"};
    for (int i = 0; i < kItems; ++i) {
        const std::string name = std::string(words[i % 8]) + " " + std::to_string(i);
        assets.push_back(MediaAsset{.path = "/media/" + name + ".mov", .name = name, .kind = MediaKind::video,
                                    .duration = 5.0 + i % 50, .width = 1920, .height = 1080, .fps = 30,
                                    .hasAudio = true});
    }
    p.assets = std::move(assets);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());

    EditorEnvironment env;
    env.launchTask = [](EditorModel&) {};
    EditorModel model("", false, env);
    const Project p = bigLibrary();
    model.mutate([&p](Project& q) { q = p; });

    library::LibraryView view;
    view.resize(252, 900);
    view.show();
    auto t = Clock::now();
    view.setModel(&model);
    view.rebuildNow();
    QCoreApplication::processEvents();
    std::printf("BENCH library_first_build %.1f\n", msSince(t));

    // Typing "street 4" and back again, one keystroke at a time, each the
    // rebuild and the paint that follow it.
    const QString typed = QStringLiteral("street 4");
    std::vector<QString> texts;
    for (int i = 1; i <= typed.size(); ++i) texts.push_back(typed.left(i));
    for (int i = typed.size() - 1; i >= 0; --i) texts.push_back(typed.left(i));
    std::vector<double> ms;
    std::size_t cells = 0;
    for (int round = 0; round < 3; ++round)
        for (const QString& text : texts) {
            t = Clock::now();
            view.setSearch(text);
            view.rebuildNow();
            view.repaint();
            QCoreApplication::processEvents();
            ms.push_back(msSince(t));
            cells = std::max(cells, view.cells().size());
        }
    std::sort(ms.begin(), ms.end());
    std::printf("BENCH library_search_keystroke p50=%.1fms max=%.1fms cells=%zu\n", ms[ms.size() / 2], ms.back(), cells);
    return 0;
}
