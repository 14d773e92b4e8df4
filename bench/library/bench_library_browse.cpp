// Browsing a media library of 5000 items in the library panel, as a person
// does once a big card is in: scrolling the list from top to bottom a screen
// at a time, a plain click and a Shift-click over a thousand items, switching
// between the grid and the list, and opening a linked folder of 5000 files
// and going back. Each step is timed until its rebuild (none for a scroll)
// and paint are done: how long the main loop is held by it.
//
//   BENCH library_browse_scroll_step [layout] p50=<ms> max=<ms> steps=<n>
//   BENCH library_browse_pick plain=<ms> shift=<ms> picked=<n>
//   BENCH library_browse_layout_switch to_list=<ms> to_grid=<ms>
//   BENCH library_browse_open_folder open=<ms> back=<ms> cells=<n>
//   BENCH library_browse_cells grid=<n> list=<n> shown_grid=<n>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "editor/command_services.h"
#include "editor/editor_environment.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "ui/library/library_view.h"

namespace {

using namespace qf;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 5000;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// A linked folder of 5000 sound files, as a recorder card's import leaves it.
Project bigCard(const std::string& folder) {
    Project p;
    std::vector<MediaAsset> assets;
    for (int i = 0; i < kItems; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "take %04d.m4a", i);
        assets.push_back(MediaAsset{.path = folder + "/" + name, .name = name, .kind = MediaKind::audio,
                                    .duration = 1, .hasAudio = true});
    }
    p.assets = std::move(assets);
    p.folders = std::vector<MediaFolder>{MediaFolder{.path = folder}};
    return p;
}

// `rebuilds`: the step changes what the panel lists (a scroll only moves it).
double step(library::LibraryView& view, const std::function<void()>& act, bool rebuilds = true) {
    const auto t = Clock::now();
    act();
    if (rebuilds) view.rebuildNow();
    view.repaint();
    QCoreApplication::processEvents();
    return msSince(t);
}

void printSpread(const char* key, const char* label, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("BENCH %s [%s] p50=%.1fms max=%.1fms steps=%zu\n", key, label, ms[ms.size() / 2], ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    const QString card = home.filePath("Card");
    QDir().mkpath(card);

    EditorEnvironment env;
    env.launchTask = [](EditorModel&) {};
    EditorModel model("", false, env);
    const Project p = bigCard(card.toStdString());
    model.mutate([&p](Project& q) { q = p; });

    library::LibraryView view;
    view.resize(252, 900);
    view.show();
    view.setModel(&model);
    view.rebuildNow();
    QCoreApplication::processEvents();

    // The folder opened, its 5000 items listed, and back to the top level.
    const double open = step(view, [&] { model.state().setMediaFolder(card.toStdString()); });
    const std::size_t inFolder = view.cells().size();
    const double back = step(view, [&] { model.state().setMediaFolder(std::nullopt); });
    model.state().setMediaFolder(card.toStdString());
    step(view, [] {});

    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    const auto scrollThrough = [&](const char* label) {
        std::vector<double> ms;
        const int page = std::max(1, bar->pageStep());
        for (int at = 0; at <= bar->maximum(); at += page) ms.push_back(step(view, [&] { bar->setValue(at); }, false));
        printSpread("library_browse_scroll_step", label, ms);
        bar->setValue(0);
    };
    scrollThrough("grid");
    const std::size_t gridCells = view.cells().size();
    std::size_t shownGrid = 0;
    for (library::LibraryCell* c : view.cells()) shownGrid += c->isVisible();

    const std::vector<MediaPick> order = view.order();
    Qt::KeyboardModifiers keys = Qt::NoModifier;
    model.commandServices().modifiers = [&keys] { return keys; };
    const double plain = step(view, [&] { model.clickMedia(order.at(10), order); });
    keys = Qt::ShiftModifier;
    const double shift = step(view, [&] { model.clickMedia(order.at(1010), order); });
    keys = Qt::NoModifier;
    std::printf("BENCH library_browse_pick plain=%.1fms shift=%.1fms picked=%zu\n", plain, shift,
                model.state().mediaSelection().size());

    const double toList = step(view, [&] { view.setLayout(library::MediaLayout::list); });
    scrollThrough("list");
    const std::size_t listCells = view.cells().size();
    const double toGrid = step(view, [&] { view.setLayout(library::MediaLayout::thumbnails); });
    std::printf("BENCH library_browse_layout_switch to_list=%.1fms to_grid=%.1fms\n", toList, toGrid);
    std::printf("BENCH library_browse_open_folder open=%.1fms back=%.1fms cells=%zu\n", open, back, inFolder);
    std::printf("BENCH library_browse_cells grid=%zu list=%zu shown_grid=%zu\n", gridCells, listCells, shownGrid);
    return 0;
}
