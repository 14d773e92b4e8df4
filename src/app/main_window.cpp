#include "app/main_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/app_delegate.h"
#include "app/controls.h"
#include "app/drop_router.h"
#include "app/language.h"
#include "app/page_bar.h"
#include "app/theme.h"
#include "app/window_layout.h"
#include "app/workspace.h"
#include "editor/editor_environment.h"
#include "editor/editor_model.h"
#include "editor/presenter.h"
#include "platform/core/defaults.h"

namespace qf {

namespace {

constexpr int kToolbarHeight = 44;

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

    // Each panel's place, until the panel itself takes it.
    library_ = new Area(&Theme::panel, this);
    viewer_ = new Area(&Theme::bg, this);
    inspector_ = new Area(&Theme::panel, this);
    timeline_ = new Area(&Theme::bg, this);
    colorDeck_ = new Area(&Theme::panel, this);
    pageBar_ = new PageBar(this);
    PanelLayout& sizes = PanelLayout::shared();
    columnSplitter_ = new Splitter(true, [this, &sizes](double x) {
        sizes.setLibraryWidth(WindowLayout::libraryWidthFromSplitter(x, editorFrame()));
    }, this);
    rowSplitter_ = new Splitter(false, [this, &sizes](double y) {
        if (auto h = WindowLayout::timelineHeightFromSplitter(y, editorFrame(), workspace_.active().page()))
            sizes.setTimelineHeight(*h);
    }, this);
    drops_ = std::make_unique<DropRouter>(&workspace_.active());
    setAcceptDrops(true);
    connect(&sizes, &PanelLayout::changed, this, [this] { layoutAreas(); });
    if (auto width = WindowLayout::libraryWidthFlag(QCoreApplication::arguments())) sizes.setLibraryWidth(*width);

    connect(&workspace_, &Workspace::changed, this, [this] { QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection); });
    refresh();
}

QRectF WindowRoot::editorFrame() const {
    const QPoint origin = window() ? mapTo(window(), QPoint(0, kToolbarHeight)) : QPoint(0, kToolbarHeight);
    return QRectF(origin, QSizeF(width(), std::max(0, height() - kToolbarHeight)));
}

void WindowRoot::refresh() {
    drops_->setModel(&workspace_.active());
    pageBar_->setModel(&workspace_.active());
    const bool cut = workspace_.active().tool() == Tool::cut;
    selectTool_->setActive(!cut);
    cutTool_->setActive(cut);
    layoutAreas();  // the page or the viewer-only view may have changed
    update();
}

void WindowRoot::layoutAreas() {
    const EditorModel& m = workspace_.active();
    const PanelLayout& sizes = PanelLayout::shared();
    const QSizeF area(width(), std::max(0, height() - kToolbarHeight));
    const auto at = WindowLayout::layout(area, m.page(), m.viewerOnly(), sizes.libraryWidth(), sizes.timelineHeight());
    const auto place = [](QWidget* w, const QRectF& r) {
        w->setVisible(!r.isEmpty());
        w->setGeometry(r.translated(0, kToolbarHeight).toRect());
    };
    toolbar_->setGeometry(0, 0, width(), kToolbarHeight);
    place(library_, at.library);
    place(viewer_, at.viewer);
    place(inspector_, at.inspector);
    place(timeline_, at.timeline);
    place(colorDeck_, at.colorDeck);
    place(pageBar_, at.pageBar);
    // The grips straddle the edges they move.
    const int lib = static_cast<int>(at.library.right());
    const int split = static_cast<int>(at.timeline.top()) + kToolbarHeight;
    columnSplitter_->setVisible(!at.library.isEmpty());
    rowSplitter_->setVisible(!at.timeline.isEmpty());
    columnSplitter_->setGeometry(lib - Splitter::kGrip / 2, kToolbarHeight, Splitter::kGrip,
                                 static_cast<int>(at.library.height()));
    rowSplitter_->setGeometry(0, split - Splitter::kGrip / 2, width(), Splitter::kGrip);
    columnSplitter_->raise();
    rowSplitter_->raise();
}

void WindowRoot::resizeEvent(QResizeEvent*) { layoutAreas(); }

void WindowRoot::dragEnterEvent(QDragEnterEvent* event) {
    drops_->setModel(&workspace_.active());
    if (drops_->enter(*event->mimeData(), mapTo(window(), event->position()))) event->acceptProposedAction();
    else event->ignore();
}

void WindowRoot::dragMoveEvent(QDragMoveEvent* event) {
    if (drops_->update(*event->mimeData(), mapTo(window(), event->position()))) event->acceptProposedAction();
    else event->ignore();
}

void WindowRoot::dragLeaveEvent(QDragLeaveEvent*) { drops_->leave(); }

void WindowRoot::dropEvent(QDropEvent* event) {
    if (drops_->perform(*event->mimeData(), mapTo(window(), event->position()))) event->acceptProposedAction();
    else event->ignore();
}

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

void MainWindow::enterViewerScreen() {
    if (!savedState_) {
        savedState_ = windowState();
        savedGeometry_ = geometry();
    }
    showFullScreen();
}

void MainWindow::exitViewerScreen() {
    if (!savedState_) return;
    const Qt::WindowStates state = *savedState_;
    savedState_.reset();
    setWindowState(state);
    if (state == Qt::WindowNoState) setGeometry(savedGeometry_);
    show();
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
