#include "app/main_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/app_delegate.h"
#include "app/controls.h"
#include "app/language.h"
#include "app/theme.h"
#include "app/workspace.h"
#include "editor/editor_environment.h"
#include "editor/editor_model.h"
#include "editor/presenter.h"
#include "platform/core/defaults.h"

namespace qf {

namespace {

constexpr int kToolbarHeight = 44;
constexpr int kMinLibrary = 220;
constexpr int kMinViewer = 420;
constexpr int kMinTimeline = 160;
constexpr int kMinUpper = 260;

// An area a panel will fill: its background colour and a hairline edge.
class Area : public QWidget {
public:
    Area(QColor (*color)(), QWidget* parent) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), color_());
        p.fillRect(QRect(0, 0, width(), 1), Theme::ink(0.045));
    }

private:
    QColor (*color_)();
};

}  // namespace

WindowRoot::WindowRoot(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    toolbar_ = new QWidget(this);
    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(12, 6, 12, 6);
    bar->setSpacing(4);
    selectTool_ = new IconButton("cursorarrow", true, 30, "Select Tool", 0,
                                 [this] { workspace_.active().setTool(Tool::move); }, toolbar_);
    cutTool_ = new IconButton("scissors", false, 30, "Cut Tool", 0, [this] { workspace_.active().setTool(Tool::cut); },
                              toolbar_);
    bar->addWidget(selectTool_);
    bar->addWidget(cutTool_);
    bar->addStretch();

    library_ = new Area(&Theme::panel, this);
    viewer_ = new Area(&Theme::bg, this);
    timeline_ = new Area(&Theme::bg, this);
    columnSplitter_ = new Splitter(true, [this](double x) {
        libraryWidth_ = clampedLibraryWidth(x, width());
        layoutAreas();
    }, this);
    rowSplitter_ = new Splitter(false, [this](double y) {
        timelineHeight_ = clampedTimelineHeight(y, height());
        layoutAreas();
    }, this);

    connect(&workspace_, &Workspace::changed, this, [this] { QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection); });
    refresh();
}

int WindowRoot::clampedLibraryWidth(double x, int windowWidth) {
    const int most = std::max(kMinLibrary, windowWidth - kMinViewer);
    return std::clamp(static_cast<int>(x), kMinLibrary, most);
}

int WindowRoot::clampedTimelineHeight(double y, int windowHeight) {
    const int most = std::max(kMinTimeline, windowHeight - kToolbarHeight - kMinUpper);
    return std::clamp(windowHeight - static_cast<int>(y), kMinTimeline, most);
}

void WindowRoot::refresh() {
    const bool cut = workspace_.active().tool() == Tool::cut;
    selectTool_->setActive(!cut);
    cutTool_->setActive(cut);
    update();
}

void WindowRoot::layoutAreas() {
    const int w = width();
    const int h = height();
    const int tl = std::min(timelineHeight_, std::max(0, h - kToolbarHeight));
    const int upper = std::max(0, h - kToolbarHeight - tl);
    const int lib = std::min(libraryWidth_, w);
    toolbar_->setGeometry(0, 0, w, kToolbarHeight);
    library_->setGeometry(0, kToolbarHeight, lib, upper);
    viewer_->setGeometry(lib, kToolbarHeight, w - lib, upper);
    timeline_->setGeometry(0, kToolbarHeight + upper, w, tl);
    // The grips straddle the edges they move.
    columnSplitter_->setGeometry(lib - Splitter::kGrip / 2, kToolbarHeight, Splitter::kGrip, upper);
    rowSplitter_->setGeometry(0, kToolbarHeight + upper - Splitter::kGrip / 2, w, Splitter::kGrip);
    columnSplitter_->raise();
    rowSplitter_->raise();
}

void WindowRoot::resizeEvent(QResizeEvent*) { layoutAreas(); }

void WindowRoot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
    p.fillRect(QRect(0, kToolbarHeight - 1, width(), 1), Theme::ink(Theme::palette().strokeAlpha));
}

MainWindow::MainWindow(Workspace& workspace, QWidget* parent) : QMainWindow(parent), workspace_(workspace) {
    setObjectName("main");
    setWindowTitle("Quillframe");
    setMinimumSize(kMainMinWidth, kMainMinHeight);
    resize(kMainDefaultWidth, kMainDefaultHeight);
    root_ = new WindowRoot(workspace, this);
    setCentralWidget(root_);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (onClose && !onClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (auto* delegate = AppDelegate::shared()) {
        delegate->fillScreen(this);
        // The editor area hands its model over when first shown.
        delegate->setModel(&workspace_.active());
    }
}

SettingsWindow::SettingsWindow(std::function<void()> relaunch, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("settings");
    setWindowTitle("Settings");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 24);
    auto* heading = new QLabel(tr("General"), this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Language"), this));
    Presenter* presenter = EditorEnvironment::standard().presenter;
    static HeadlessPresenter headless;
    row->addWidget(new LanguageSwitch(Defaults::shared(), presenter ? *presenter : headless, std::move(relaunch),
                                      false, this));
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    resize(560, 360);
}

}  // namespace qf
