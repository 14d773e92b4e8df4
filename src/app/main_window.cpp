#include "app/main_window.h"

#include <algorithm>
#include <cmath>

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "app/app_delegate.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "ui/look/controls.h"
#include "app/drop_router.h"
#include "app/key_commands.h"
#include "app/language.h"
#include "app/magic_button.h"
#include "app/page_bar.h"
#include "app/quillframe_alert.h"
#include "app/shortcuts.h"
#include "app/tab_strip.h"
#include "app/toolbar.h"
#include "ui/look/theme.h"
#include "app/window_layout.h"
#include "app/workspace.h"
#include "editor/editor_environment.h"
#include "editor/editor_model.h"
#include "editor/presenter.h"
#include "editor/shell.h"
#include "magic/magic_agent.h"
#include "magic/magic_anchors.h"
#include "magic/magic_state.h"
#include "prompt/popover/magic_popover.h"
#include "prompt/popover/note_view.h"
#include "mcp/agent_connect.h"
#include "media/source_preview_state.h"
#include "platform/core/defaults.h"
#include "platform/core/main_thread.h"
#include "ui/inspector/color_deck.h"
#include "ui/inspector/inspector_view.h"
#include "ui/library/library_view.h"
#include "ui/library/text_library.h"
#include "ui/viewer/luma_scope.h"
#include "ui/viewer/preview_view.h"
#include "ui/viewer/viewer_screen.h"
#include "ui/timeline/timeline_canvas.h"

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

WindowRoot::WindowRoot(Workspace& workspace, QWidget* parent) : WindowRoot(workspace, WindowServices{}, parent) {}

WindowRoot::WindowRoot(Workspace& workspace, WindowServices services, QWidget* parent)
    : QWidget(parent), workspace_(workspace), services_(std::move(services)) {
    if (!services_.keys) services_.keys = &ShortcutStore::shared();
    if (!services_.themes) services_.themes = &ThemeStore::shared();
    if (!services_.magic) services_.magic = &MagicState::shared();
    if (!services_.agent) services_.agent = &MagicAgent::shared();
    if (!services_.connections) services_.connections = &AgentConnect::shared();
    if (!services_.defaults) services_.defaults = &Defaults::shared();
    // Panels always run left to right, whatever the interface language.
    setLayoutDirection(Qt::LeftToRight);

    toolbar_ = new QWidget(this);
    toolbar_->setObjectName("toolbar");
    auto* magic = new MagicButton(*services_.magic, *services_.agent, *services_.connections);
    magic->makeRequestForm = [connections = services_.connections](EditorModel& model, MagicAgent& ai,
                                                                   std::function<void()> close) {
        return qf::makeRequestForm(model, ai, *connections, std::move(close));
    };
    magic->makeNoteView = [](const MagicAgent::Note& note, EditorModel& model, std::function<void()> close) {
        return qf::makeNoteView(note, model, std::move(close));
    };
    bar_ = new MainToolbar(workspace_, *services_.keys, magic, toolbar_);

    // Each panel's place, until the panel itself takes it.
    library_ = new Area(&Theme::panel, this);
    // The media library, and the titles library in its place on the text page.
    auto* libraryBox = new QVBoxLayout(library_);
    libraryBox->setContentsMargins(0, 1, 0, 0);
    libraryBox->setSpacing(0);
    libraryBox->addWidget(new library::LibraryView(library_));
    libraryBox->addWidget(new library::TextLibrary(library_));
    // Below the media library a rule and the small luma scope; on the colour
    // page the large scope alone, above empty space. The scopes belong to
    // the tab on screen and are made with it (placeScopes).
    scopeRule_ = new Hairline(false, false, library_);
    libraryBox->addWidget(scopeRule_);
    scopeSpace_ = new QWidget(library_);
    scopeSpace_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    libraryBox->addWidget(scopeSpace_);
    viewer_ = new Area(&Theme::bg, this);
    // The viewer of the shown tab: its picture, with the transport bar below.
    auto* viewerBox = new QVBoxLayout(viewer_);
    viewerBox->setContentsMargins(0, 0, 0, 0);
    viewerBox->addWidget(new viewer::PreviewView(viewer_));
    inspector_ = new Area(&Theme::panel, this);
    auto* inspectorBox = new QVBoxLayout(inspector_);
    inspectorBox->setContentsMargins(0, 1, 0, 0);
    inspectorBox->addWidget(new inspector::InspectorView(inspector_));
    // Where the Magic show finds the library column and the inspector.
    new MagicAnchor(QStringLiteral("library"), library_);
    new MagicAnchor(QStringLiteral("inspector"), inspector_);
    timeline_ = new Area(&Theme::bg, this);
    auto* timelineBox = new QVBoxLayout(timeline_);
    timelineBox->setContentsMargins(0, 1, 0, 0);
    timelineBox->setSpacing(0);
    colorDeck_ = new Area(&Theme::panel, this);
    // The colour page's grading panel under a solid hairline.
    auto* deckBox = new QVBoxLayout(colorDeck_);
    deckBox->setContentsMargins(0, 0, 0, 0);
    deckBox->setSpacing(0);
    deckBox->addWidget(new Hairline(false, true, colorDeck_));
    deckBox->addWidget(new inspector::ColorDeck(colorDeck_), 1);
    pageBar_ = new PageBar(this);
    // The thinking overlay keeps its "Press esc to cancel" off the page tabs.
    new MagicAnchor(QStringLiteral("pageBar"), pageBar_);
    PanelLayout& sizes = PanelLayout::shared();
    columnSplitter_ = new Splitter(true, [this, &sizes](double x) {
        sizes.setLibraryWidth(WindowLayout::libraryWidthFromSplitter(x, editorFrame()));
    }, this);
    rowSplitter_ = new Splitter(false, [this, &sizes](double y) {
        if (auto h = WindowLayout::timelineHeightFromSplitter(y, editorFrame(), workspace_.active().state().page()))
            sizes.setTimelineHeight(*h);
    }, this);
    drops_ = std::make_unique<DropRouter>(&workspace_.active());
    setAcceptDrops(true);
    connect(&sizes, &PanelLayout::changed, this, [this] { layoutAreas(); });
    connect(bar_, &MainToolbar::barWidthChanged, this, [this] { placeBar(); });

    // Every change of the tab announces itself; one refresh serves all of a turn's.
    connect(&workspace_, &Workspace::changed, this, [this] {
        if (refreshQueued_) return;
        refreshQueued_ = true;
        onMainThread(this, [this] {
            refreshQueued_ = false;
            refresh();
        });
    });
    connect(services_.themes, &ThemeStore::resolvedChanged, this, [this] { areaShown(); });
    connect(services_.magic, &MagicState::stageChanged, this, [this] { magicStageChanged(); });
    // Magic switched on or off in the settings shows in the toolbar at once.
    connect(&services_.defaults->notice(), &DefaultsNotice::changed, this, [this](const QString& key) {
        if (key == QLatin1String("magicEnabled")) bar_->setMagicEnabled(services_.defaults->boolValue("magicEnabled", true));
    });
    areaShown();
}

WindowRoot::~WindowRoot() {
    if (importAlert_) delete importAlert_.data();
}

QString WindowRoot::agentsSettingsTab(const QStringList& arguments) {
    const int at = arguments.indexOf("--settings-tab");
    if (at >= 0 && at + 1 < arguments.size()) return arguments[at + 1];
    return QStringLiteral("magic");
}

TimelineCanvas* WindowRoot::canvas() const { return canvas_.data(); }

QRectF WindowRoot::editorFrame() const {
    const int top = toolbarHeight();
    const QPoint origin = window() ? mapTo(window(), QPoint(0, top)) : QPoint(0, top);
    return QRectF(origin, QSizeF(width(), std::max(0, height() - top)));
}

int WindowRoot::toolbarHeight() const { return toolbarShown_ ? kToolbarHeight : 0; }

void WindowRoot::setToolbarShown(bool shown) {
    if (toolbarShown_ == shown) return;
    toolbarShown_ = shown;
    toolbar_->setVisible(shown);
    layoutAreas();
    update();
}

QuillframeAlert* WindowRoot::importAlert() const { return importAlert_ && importAlert_->isVisible() ? importAlert_.data() : nullptr; }

void WindowRoot::areaShown() {
    EditorModel& m = workspace_.active();
    shown_ = &m;
    if (auto* inspector = inspector_->findChild<inspector::InspectorView*>()) inspector->setModel(&m);
    if (auto* deck = colorDeck_->findChild<inspector::ColorDeck*>()) deck->setModel(&m);
    if (auto* media = library_->findChild<library::LibraryView*>()) media->setModel(&m);
    if (auto* titles = library_->findChild<library::TextLibrary*>()) titles->setModel(&m);
    if (auto* preview = viewer_->findChild<viewer::PreviewView*>()) preview->setModel(&m);
    placeScopes(m);
    showTimelineFor(m);
    watchModel();
    if (auto width = WindowLayout::libraryWidthFlag(QCoreApplication::arguments())) PanelLayout::shared().setLibraryWidth(*width);
    bar_->setMagicEnabled(services_.defaults->boolValue("magicEnabled", true));
    bar_->setModel(&m);
    answerExport();
    if (AppDelegate* delegate = AppDelegate::shared()) {
        KeyCommands::install();
        delegate->setModel(&m);
    }
    refresh();
    // A change of look repaints every part of the window.
    for (QWidget* w : findChildren<QWidget*>()) w->update();
    update();
    if (m.library().importError()) showImportError();
}

void WindowRoot::showTimelineFor(EditorModel& m) {
    // A timeline panel belongs to one tab's model: another tab gets a panel of its own.
    if (timelinePanel_ && &timelinePanel_->model() == &m) return;
    delete timelinePanel_.data();
    timelinePanel_ = new TimelinePanel(m, timeline_);
    canvas_ = timelinePanel_->canvas();
    timeline_->layout()->addWidget(timelinePanel_);
    // Drags over the track headers beside the canvas land on it too.
    canvasDrops_->setCanvas(canvas_);
    drops_->setTimeline(canvasDrops_.get());
}

void WindowRoot::watchModel() {
    for (const auto& c : modelWatch_) QObject::disconnect(c);
    modelWatch_.clear();
    EditorModel* m = shown_;
    if (!m) return;
    modelWatch_.push_back(connect(&m->state(), &EditorState::showExportChanged, this, [this] { answerExport(); }));
    modelWatch_.push_back(connect(&m->state(), &EditorState::showAgentsChanged, this, [this] { answerAgents(); }));
    // The alert opens after the change that set the error has finished.
    modelWatch_.push_back(connect(&m->library(), &LibraryUpkeep::importErrorChanged, this,
                                  [this] { showImportError(); }, Qt::QueuedConnection));
    modelWatch_.push_back(connect(&m->state(), &EditorState::viewerOnlyChanged, this, [this] {
        // Leaving the viewer alone puts the library column on screen anew.
        if (shown_ && !shown_->state().viewerOnly())
            if (auto width = WindowLayout::libraryWidthFlag(QCoreApplication::arguments()))
                PanelLayout::shared().setLibraryWidth(*width);
    }));
}

void WindowRoot::answerExport() {
    if (!shown_ || !shown_->state().showExport()) return;
    shown_->state().setPage(EditorPage::exportPage);
    shown_->state().setShowExport(false);
}

void WindowRoot::answerAgents() {
    if (!shown_ || !shown_->state().showAgents()) return;
    const QStringList& arguments =
        workspace_.arguments().isEmpty() ? QCoreApplication::arguments() : workspace_.arguments();
    services_.defaults->set("settingsTab", agentsSettingsTab(arguments).toStdString());
    if (services_.openSettings) services_.openSettings();
    shown_->state().setShowAgents(false);
}

void WindowRoot::showImportError() {
    if (!shown_) return;
    const auto& error = shown_->library().importError();
    if (!error) {
        if (importAlert_) importAlert_->close();
        return;
    }
    if (importAlert_) {
        // Already up: it shows the newest error.
        importAlert_->setInformativeText(*error);
        return;
    }
    auto* alert = new QuillframeAlert(this);
    alert->setMessageText("Import");
    alert->setInformativeText(*error);
    alert->addButton("OK");
    importAlert_ = alert;
    QPointer<EditorModel> model = shown_;
    alert->beginSheetModal(window(), [this, alert, model](int) {
        alert->deleteLater();
        importAlert_ = nullptr;
        if (model) model->library().setImportError(std::nullopt);
    });
}

void WindowRoot::magicStageChanged() {
    const bool stage = services_.magic->stage().has_value();
    if (stage && !hadStage_ && shown_) {
        // A run takes over: the library's preview ends and the cut page shows.
        shown_->library().sourcePreview().clear();
        shown_->state().setPage(EditorPage::cut);
    }
    hadStage_ = stage;
    layoutAreas();
}

void WindowRoot::refresh() {
    if (shown_ != &workspace_.active()) {
        // Another tab is shown: its editor area starts anew.
        areaShown();
        return;
    }
    drops_->setModel(&workspace_.active());
    pageBar_->setState(&workspace_.active().state());
    // The page or the viewer-only view may have changed. What the root paints
    // itself (the background and the toolbar's band) follows the look and the
    // toolbar switch, which repaint it when they change; the panels repaint
    // themselves.
    layoutAreas();
}

void WindowRoot::layoutAreas() {
    const EditorModel& m = workspace_.active();
    const PanelLayout& sizes = PanelLayout::shared();
    const QSizeF area(width(), std::max(0, height() - toolbarHeight()));
    const auto at = WindowLayout::layout(area, m.state().page(), m.state().viewerOnly(), sizes.libraryWidth(),
                                         sizes.timelineHeight());
    // On the export page the editor stays laid out behind the export dialog
    // but shows nothing and takes no clicks or keys.
    const bool behindExport = m.state().page() == EditorPage::exportPage && !m.state().viewerOnly();
    locked_ = services_.magic->stage().has_value();
    const auto place = [&](QWidget* w, const QRectF& r, bool underDialog) {
        w->setVisible(!r.isEmpty() && !(underDialog && behindExport));
        w->setEnabled(!(underDialog && behindExport));
        w->setAttribute(Qt::WA_TransparentForMouseEvents, locked_);
        w->setGeometry(r.translated(0, toolbarHeight()).toRect());
    };
    toolbar_->setGeometry(0, 0, width(), toolbarHeight());
    placeBar();
    place(library_, at.library, true);
    showLibraryFor(m.state().page());
    place(viewer_, at.viewer, true);
    place(inspector_, at.inspector, true);
    place(timeline_, at.timeline, true);
    place(colorDeck_, at.colorDeck, true);
    place(pageBar_, at.pageBar, false);
    // The grips straddle the edges they move.
    const int lib = static_cast<int>(at.library.right());
    const int split = static_cast<int>(at.timeline.top()) + toolbarHeight();
    columnSplitter_->setVisible(!at.library.isEmpty() && !behindExport);
    rowSplitter_->setVisible(!at.timeline.isEmpty() && !behindExport);
    columnSplitter_->setAttribute(Qt::WA_TransparentForMouseEvents, locked_);
    rowSplitter_->setAttribute(Qt::WA_TransparentForMouseEvents, locked_);
    columnSplitter_->setGeometry(lib - Splitter::kGrip / 2, toolbarHeight(), Splitter::kGrip,
                                 static_cast<int>(at.library.height()));
    rowSplitter_->setGeometry(0, split - Splitter::kGrip / 2, width(), Splitter::kGrip);
    // The grips lie over every area (the row's over the column's), under
    // only the export dialog. Raising repaints a grip and what it covers, so
    // it is done only when that order no longer holds.
    if (!gripsOnTop()) {
        columnSplitter_->raise();
        rowSplitter_->raise();
    }
    placeExportSheet(behindExport, QRectF(0, toolbarHeight(), area.width(),
                                          std::max(0.0, area.height() - WindowLayout::kPageBarHeight)));
}

bool WindowRoot::gripsOnTop() const {
    const QObjectList& kids = children();
    const qsizetype column = kids.indexOf(columnSplitter_);
    const qsizetype row = kids.indexOf(rowSplitter_);
    if (column < 0 || row < column) return false;
    for (qsizetype i = column + 1; i < kids.size(); ++i)
        if (i != row && kids[i]->isWidgetType() && kids[i] != exportSheet_.data()) return false;
    return true;
}

void WindowRoot::showLibraryFor(EditorPage page) {
    auto* media = library_->findChild<library::LibraryView*>();
    auto* titles = library_->findChild<library::TextLibrary*>();
    if (!media || !titles) return;
    const bool text = page == EditorPage::text;
    const bool color = page == EditorPage::color;
    const bool showMedia = !text && !color;
    // The media library comes back as made anew: its search starts empty.
    if (showMedia && !media->isVisibleTo(library_)) media->startAfresh();
    media->setVisible(showMedia);
    titles->setVisible(text);
    scopeRule_->setVisible(showMedia);
    if (smallScope_) smallScope_->setVisible(showMedia);
    if (largeScope_) largeScope_->setVisible(color);
    scopeSpace_->setVisible(color);
}

void WindowRoot::placeScopes(EditorModel& m) {
    if (smallScope_ && largeScope_ && scopesFor_ == &m) return;
    delete smallScope_.data();
    delete largeScope_.data();
    auto* box = static_cast<QVBoxLayout*>(library_->layout());
    smallScope_ = new viewer::LumaScopeView(m, false, library_);
    largeScope_ = new viewer::LumaScopeView(m, true, library_);
    box->insertWidget(box->indexOf(scopeRule_) + 1, smallScope_);
    box->insertWidget(box->indexOf(smallScope_) + 1, largeScope_);
    scopesFor_ = &m;
    showLibraryFor(m.state().page());
}

void WindowRoot::placeExportSheet(bool exportPage, const QRectF& stack) {
    EditorModel* model = shown_;
    // Leaving the page, or another tab shown: the dialog and its state go.
    if (exportSheet_ && (!exportPage || exportSheetFor_ != model)) {
        QWidget* old = exportSheet_;
        exportSheet_ = nullptr;
        old->hide();
        old->deleteLater();
    }
    if (!exportPage || !model) return;
    if (!exportSheet_ && services_.makeExportSheet) {
        exportSheet_ = services_.makeExportSheet(*model);
        exportSheetFor_ = model;
        if (exportSheet_) {
            exportSheet_->setParent(this);
            exportSheet_->show();
        }
    }
    if (!exportSheet_) return;
    // Centred over the editor behind it, never larger than that; a page
    // that expands takes the whole editing area.
    const bool fills = exportSheet_->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding &&
                       exportSheet_->sizePolicy().verticalPolicy() == QSizePolicy::Expanding;
    const QSize want = fills ? stack.size().toSize()
                             : exportSheet_->sizeHint().expandedTo(exportSheet_->minimumSize()).boundedTo(
                                   stack.size().toSize());
    exportSheet_->setGeometry(QRect(QPoint(static_cast<int>(stack.center().x() - want.width() / 2.0),
                                           static_cast<int>(stack.center().y() - want.height() / 2.0)),
                                    want));
    exportSheet_->raise();
}

void WindowRoot::placeBar() {
    // The row sits in the middle of the toolbar, its width set by the rule.
    const int h = static_cast<int>(TabStrip::kHeight) + 2;
    bar_->setGeometry(static_cast<int>(std::round((width() - bar_->barWidth()) / 2)), (kToolbarHeight - h) / 2,
                      static_cast<int>(bar_->barWidth()), h);
}

void WindowRoot::resizeEvent(QResizeEvent*) {
    // Until the window's first picture the row simply takes its width, so a
    // fresh window never shows it at the floor or the default width first.
    if (painted_) bar_->fitBar(width());
    else bar_->takeWidth(width());
    layoutAreas();
}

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
    painted_ = true;
    QPainter p(this);
    p.fillRect(rect(), Theme::bg());
    if (!toolbarShown_) return;
    p.fillRect(QRect(0, 0, width(), toolbarHeight()), Theme::panel());
    // The solid line under the toolbar, along the top of the editor area.
    p.fillRect(QRect(0, toolbarHeight() - 1, width(), 1), hairlineSolidColor());
}

MainWindow::MainWindow(Workspace& workspace, QWidget* parent) : MainWindow(workspace, WindowServices{}, parent) {}

MainWindow::MainWindow(Workspace& workspace, WindowServices services, QWidget* parent)
    : QMainWindow(parent), workspace_(workspace) {
    setObjectName("main");
    setWindowTitle("Quillframe");
    setMinimumSize(kMainMinWidth, kMainMinHeight);
    resize(kMainDefaultWidth, kMainDefaultHeight);
    root_ = new WindowRoot(workspace, std::move(services), this);
    setCentralWidget(root_);
}

void MainWindow::enterViewerScreen() {
    viewer::ViewerScreen::shared().enter(*this, [this](bool shown) { root_->setToolbarShown(shown); });
}

void MainWindow::exitViewerScreen() {
    viewer::ViewerScreen::shared().exit(*this, [this](bool shown) { root_->setToolbarShown(shown); });
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    // Leaving the window system's full screen (by its own keys or menus)
    // ends the viewer-only view too.
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if ((change->oldState() & Qt::WindowFullScreen) && !isFullScreen()) emit AppEvents::shared().didExitFullScreen();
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

}  // namespace qf
