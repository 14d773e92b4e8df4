/*
 * Shows a project's media as a searchable, scrolling column of folders, assets and incoming files,
 * as a grid of tiles or a list of rows. Signals from the model and its stores queue a rebuild(),
 * which turns the project into entries_; relayout() then gives each entry a frame, and
 * showVisibleCells() shows the cells near the visible part. entries_ and frames_ run in parallel
 * by index, while cells_ owns the reuse of cell widgets by what they show. Clicks, menus and drops
 * go back to the model, and the changes return through the same signals.
 */
#include "ui/library/library_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

#include <QActionGroup>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "analysis/scene_tag_store.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "magic/magic_anchors.h"
#include "media/media_store.h"
#include "platform/core/defaults.h"
#include "platform/core/main_thread.h"
#include "speech/transcripts.h"
#include "ui/library/library_symbols.h"

namespace qf::library {

namespace {

// A label drawn in a colour of the look in force, cut short as asked.
class ThemedLabel : public QLabel {
public:
    // The colour comes as a function and is called at each paint, so a change of look needs a
    // repaint only. Shortening happens at paint time too: text() keeps the full string.
    ThemedLabel(QColor (*color)(), Qt::TextElideMode elide, QWidget* parent = nullptr)
        : QLabel(parent), color_(color), elide_(elide) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(color_());
        // Wrapped text is never shortened, since elidedLine() measures a single line.
        const QString shown = elide_ == Qt::ElideNone || wordWrap()
                                  ? text()
                                  : elidedLine(text(), font(), width(), elide_);
        p.drawText(rect(), static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), shown);
    }

private:
    QColor (*color_)();
    Qt::TextElideMode elide_;
};

// The small round-cornered buttons drawn with one symbol.
class SymbolButton : public ClickArea {
public:
    // The colour function receives the hover level, so a button can blend between two colours as
    // the pointer comes and goes. A wash radius of 0 leaves out the background behind the symbol.
    SymbolButton(QString symbol, double points, QSizeF box, std::function<QColor(double)> color, double washRadius,
                 std::function<void()> action, QWidget* parent)
        : ClickArea(std::move(action), parent), symbol_(std::move(symbol)), points_(points), color_(std::move(color)),
          washRadius_(washRadius) {
        setFixedSize(box.toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (washRadius_ > 0)
            p.fillPath(roundedPath(QRectF(rect()), washRadius_), Theme::ink(Theme::palette().hoverAlpha * hoverLevel()));
        const double side = points_ * 1.1;
        paintSymbol(p, symbol_, QRectF((width() - side) / 2, (height() - side) / 2, side, side), color_(hoverLevel()),
                    QFont::DemiBold);
    }

private:
    QString symbol_;
    double points_;
    std::function<QColor(double)> color_;
    double washRadius_;
};

}  // namespace

// The scrolling column; behind the cells it catches clicks on empty space.
class LibraryContent : public QWidget {
public:
    explicit LibraryContent(LibraryView* view) : QWidget(nullptr), view_(view) {
        setContextMenuPolicy(Qt::DefaultContextMenu);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Only presses no cell took arrive here. A right press clears too and
        // goes on, so the panel menu still opens.
        if (event->button() == Qt::LeftButton) {
            view_->clearPicks();
            event->accept();
            return;
        }
        if (event->button() == Qt::RightButton) view_->clearPicks();
        event->ignore();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        // exec() returns only when the menu has closed, and the menu is deleted right after, when
        // the pointer goes out of scope.
        auto menu = view_->panelMenu();
        menu->exec(event->globalPos());
    }

private:
    LibraryView* view_;
};

// Shown over the whole panel while files hover over it or the window.
class DropHighlight : public QWidget {
public:
    // Mouse events pass through to the panel beneath, although this widget covers all of it.
    explicit DropHighlight(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF band(0, height() - 150, width(), 150);
        // The shade runs upwards: position 0 is the bottom edge, at its darkest, and position 1 is
        // 150 above it, fully clear.
        QLinearGradient shade(band.bottomLeft(), band.topLeft());
        shade.setColorAt(0, QColor(0, 0, 0, static_cast<int>(0.92 * 255)));
        shade.setColorAt(0.45, QColor(0, 0, 0, static_cast<int>(0.7 * 255)));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(band, shade);
        const QColor ink(242, 242, 240);
        const QFont f = pointFont(12, QFont::DemiBold);
        const QString text = libraryText("Add to Media");
        const double tw = QFontMetricsF(f).horizontalAdvance(text);
        const double iconSide = 11 * 1.1;
        // Icon, gap and text are centred as one group. With a text 70 wide the total is 12.1 + 6 +
        // 70 = 88.1, so in a panel 300 wide the icon starts at about x = 106.
        const double total = iconSide + 6 + tw;
        const double x = (width() - total) / 2;
        const double lineH = QFontMetricsF(f).height();
        const double cy = height() - 22 - lineH / 2;
        paintSymbol(p, QStringLiteral("arrow.down.to.line"), QRectF(x, cy - iconSide / 2, iconSide, iconSide), ink,
                    QFont::DemiBold);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QRectF(x + iconSide + 6, cy - lineH / 2, tw + 2, lineH), Qt::AlignLeft | Qt::AlignVCenter, text);
        QColor edge = Theme::accent();
        edge.setAlphaF(0.9);
        p.setPen(QPen(edge, 2));
        p.setBrush(Qt::NoBrush);
        // Half of a 2-wide pen falls on each side of the line; moved in by 1, the whole border
        // stays inside the widget.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// The paths are read out at once, because the drag's data need not outlive its event; only the
// copied list goes into the deferred call. Links that are not local files are left out, and done
// also runs with an empty list, so the receiver has to check for that.
void loadURLs(const QMimeData& data, QObject* context, std::function<void(QStringList)> done) {
    QStringList paths;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    onMainThread(context, [paths, done = std::move(done)] { done(paths); });
}

// ---- SearchField -------------------------------------------------------------------------------

SearchField::SearchField(QWidget* parent) : QWidget(parent) {
    setFixedHeight(26);
    setCursor(Qt::IBeamCursor);
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    // Taken by a click, never handed the keyboard when the window opens.
    edit_->setFocusPolicy(Qt::ClickFocus);
    edit_->setFont(pointFont(11.5));
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    // The line edit is a child with its own events; the filter lets the field see its Escape key
    // and its changes of focus.
    edit_->installEventFilter(this);
    clear_ = new SymbolButton(
        QStringLiteral("xmark.circle.fill"), 11, QSizeF(14, 14), [](double) { return Theme::textFaint(); }, 0,
        [this] { setText(QString()); }, this);
    clear_->setToolTip(libraryText("Clear search"));
    clear_->setCursor(Qt::ArrowCursor);
    clear_->hide();
    // The clear button's visibility is set before place(), which reads it to decide how much room
    // the text gets. The field's own signal goes out last, so a listener finds the field already
    // up to date.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& t) {
        clear_->setVisible(!t.isEmpty());
        setToolTip(asksForSpeech(t) ? libraryText("Searching what's said in your clips") : QString());
        place();
        update();
        emit textChanged(t);
    });
}

QString SearchField::text() const { return edit_->text(); }

void SearchField::setText(const QString& text) {
    // QLineEdit moves the cursor to the end and drops the selection and undo history even when it
    // is given the text it already has, so an equal text is left alone.
    if (edit_->text() != text) edit_->setText(text);
}

// The prompt is passed in as the key for libraryText(), while prompt() gives back the text that
// came out of it.
void SearchField::setPrompt(const QString& prompt) { edit_->setPlaceholderText(libraryText(prompt.toUtf8().constData())); }

QString SearchField::prompt() const { return edit_->placeholderText(); }

QString SearchField::symbol() const {
    return asksForSpeech(edit_->text()) ? QStringLiteral("text.bubble") : QStringLiteral("magnifyingglass");
}

void SearchField::place() {
    const int symbolSide = 13;
    // The text starts at 9 + 13 + 6 = 28. In a field 200 wide it gets 200 - 28 - 9 = 163, or 143
    // while the 14-wide clear button takes its share on the right.
    const int left = 9 + symbolSide + 6;
    const int right = clear_->isVisible() ? 9 + clear_->width() + 6 : 9;
    edit_->setGeometry(left, 0, std::max(0, width() - left - right), height());
    clear_->move(width() - 9 - clear_->width(), (height() - clear_->height()) / 2);
    // A palette holds fixed colours, so they are fetched again from the look in force on each
    // placing.
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, Theme::text());
    pal.setColor(QPalette::PlaceholderText, Theme::textFaint());
    edit_->setPalette(pal);
}

void SearchField::resizeEvent(QResizeEvent*) { place(); }

void SearchField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.fillPath(roundedPath(r, 7), Theme::field());
    if (edit_->hasFocus()) {
        QColor edge = Theme::text();
        edge.setAlphaF(0.85);
        p.setPen(QPen(edge, 1));
        // The outline is 1 wide and lies half a unit inside the edge, so its radius is 6.5 where
        // the background has 7 and both corners share one centre.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);
    }
    const bool speech = asksForSpeech(edit_->text());
    const double side = 10.5 * 1.15;
    paintSymbol(p, symbol(), QRectF(9, (height() - side) / 2, side, side), speech ? Theme::text() : Theme::textFaint(),
                QFont::Medium);
}

// Presses on the symbol or the margins land here rather than in the line edit, and hand it the
// keyboard.
void SearchField::mousePressEvent(QMouseEvent* event) {
    event->accept();
    edit_->setFocus(Qt::MouseFocusReason);
}

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Cancel: the text goes and so does the focus.
            setText(QString());
            edit_->clearFocus();
            // Returning true ends the key press here, so the line edit does not handle it as well.
            return true;
        }
        // The focus ring is painted by this widget, not by the line edit, so it needs a repaint of
        // its own when focus comes or goes.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- MediaTitle ----------------------------------------------------------------------------------

MediaTitle::MediaTitle(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    // The back button is pulled 6 pt to the left.
    row->setContentsMargins(-6, 0, 0, 0);
    row->setSpacing(5);
    back_ = new SymbolButton(
        QStringLiteral("chevron.left"), 10, QSizeF(20, 20),
        [](double level) { return mixColor(Theme::textDim(), Theme::text(), level); }, 6, [this] { goBack(); }, this);
    auto* name = new ThemedLabel(&Theme::textDim, Qt::ElideMiddle, this);
    name->setFont(spacedFont(10, 1.6));
    // Without a minimum of its own the label would ask the layout for the full width of its text,
    // and a long folder name would never shrink far enough to be cut in the middle.
    name->setMinimumWidth(10);
    name_ = name;
    row->addWidget(back_);
    row->addWidget(name_, 1);
}

// The parent is worked out here, while the tree is at hand, and kept for goBack(). rebuild() calls
// this each time while a folder is open, so the way back follows changes in the tree.
void MediaTitle::setFolder(EditorModel* model, const MediaTree& tree, const std::string& folder) {
    model_ = model;
    parent_ = parentFolder(tree, folder);
    back_->setToolTip(backTooltip(parent_));
    name_->setText(headerName(folder));
    name_->setToolTip(QString::fromStdString(tree.label(folder)));
}

void MediaTitle::goBack() {
    if (!model_) return;
    // All three selections are emptied before the folder changes, so no pick is left behind in a
    // folder that is no longer on show.
    model_->state().setMediaSelection({});
    model_->state().setFolderSelection({});
    model_->library().setIncomingSelection({});
    model_->state().setMediaFolder(parent_);
}

// ---- MissingFolder --------------------------------------------------------------------------------

MissingFolder::MissingFolder(QWidget* parent) : QWidget(parent) {}

// Takes a copy of the folder, because the one passed in belongs to the contents of a single
// rebuild. The copy's id is what locate() later asks the library for.
void MissingFolder::setFolder(EditorModel* model, const MediaFolder& folder) {
    model_ = model;
    folder_ = folder;
    text_ = missingFolderText(folder.path);
    update();
}

QSize MissingFolder::sizeHint() const {
    // The taller of the message and the button, which has 6 of padding, sets the height; 14 more
    // goes around it. relayout() uses the height only and stretches the row to the column's width.
    const double h = std::max(QFontMetricsF(pointFont(11)).height(), QFontMetricsF(pointFont(11, QFont::Medium)).height() + 6);
    return {200, static_cast<int>(std::ceil(h + 14))};
}

// Painting and hit testing both take the button from here, so the area that reacts is the one
// drawn. It is worked out from the current size and font and ends 9 from the right edge.
QRectF MissingFolder::buttonRect() const {
    const QFont f = pointFont(11, QFont::Medium);
    const QFontMetricsF fm(f);
    const double w = fm.horizontalAdvance(libraryText("Locate\u2026")) + 16;
    const double h = fm.height() + 6;
    return {width() - 9 - w, (height() - h) / 2, w, h};
}

void MissingFolder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath(QRectF(rect()), 7), Theme::raised());
    // The mark is 12 wide around x = 15, so it covers 9 to 21, and the text starts 7 further on at
    // 28.
    paintWarning(p, QPointF(9 + 6, height() / 2.0), 12);
    const QRectF button = buttonRect();
    const double x = 9 + 12 + 7;
    p.setFont(pointFont(11));
    p.setPen(Theme::text());
    // In a narrow panel the room between the mark and the button can fall below zero, so it is
    // held at 0 for the measuring.
    const QString shown =
        QFontMetricsF(pointFont(11)).elidedText(text_, Qt::ElideRight, std::max(0.0, button.left() - 7 - x));
    p.drawText(QRectF(x, 0, button.left() - 7 - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::text());
    p.drawRoundedRect(button, button.height() / 2, button.height() / 2);
    p.setFont(pointFont(11, QFont::Medium));
    p.setPen(Theme::onText());
    p.drawText(button, Qt::AlignCenter, libraryText("Locate\u2026"));
}

// Taking the press keeps it from the column behind, which would clear the picks, and makes sure
// the release comes to this widget.
void MissingFolder::mousePressEvent(QMouseEvent* event) { event->accept(); }

void MissingFolder::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // The button acts on release, so a press that slides off it before letting go does nothing.
    if (event->button() == Qt::LeftButton && buttonRect().contains(event->position())) locate();
}

void MissingFolder::locate() {
    if (model_) model_->library().locateFolder(folder_.id);
}

// ---- LibraryView ----------------------------------------------------------------------------------

LibraryView::LibraryView(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    setAttribute(Qt::WA_StyledBackground, false);

    header_ = new QWidget(this);
    header_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is a temporary that lives to the end of the whole expression, hence until exec()
    // returns.
    connect(header_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { panelMenu()->exec(header_->mapToGlobal(at)); });
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(16, 0, 12, 0);
    row->setSpacing(6);
    auto* label = new ThemedLabel(&Theme::textDim, Qt::ElideRight, header_);
    label->setFont(spacedFont(10, 1.6));
    label->setText(libraryText("MEDIA"));
    headerLabel_ = label;
    title_ = new MediaTitle(header_);
    title_->hide();
    spinner_ = new Spinner(0.6, header_);
    spinner_->hide();
    // Both add buttons start without a model; setModel() gives them one whenever the panel gets
    // its own.
    addText_ = new AddButton(nullptr, QStringLiteral("textformat"), DragPayload::text(),
                             QStringLiteral("Text: click to add at the playhead, or drag to the timeline"), header_);
    addSolid_ = new AddButton(nullptr, QStringLiteral("solid"), DragPayload::solid(),
                              QStringLiteral("Solid: click to add at the playhead, or drag to the timeline"), header_);
    import_ = new IconButton(QStringLiteral("square.and.arrow.down"), false, 26, QStringLiteral("Import Media (Ctrl+I)"),
                             0, [this] {
                                 if (model_) model_->library().showImportPanel();
                             },
                             header_);
    row->addWidget(headerLabel_);
    row->addWidget(title_, 1);
    row->addWidget(spinner_);
    row->addStretch(0);
    row->addWidget(addText_);
    row->addWidget(addSolid_);
    row->addWidget(import_);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Clicks in the list leave the keyboard where it was; picking ends text editing itself.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // relayout() sizes the column itself, because its height follows from the placed cells and not
    // from a layout.
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->setAutoFillBackground(false);
    content_ = new LibraryContent(this);
    // The scroll area takes ownership of the column, and with it of the search field, the message
    // and the cells, which are its children.
    scroll_->setWidget(content_);
    // The panel's own colour shows through (setting the widget turned filling on).
    content_->setAutoFillBackground(false);
    // The column follows the visible width, which the scroll bar's coming and going changes.
    scroll_->viewport()->installEventFilter(this);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showVisibleCells(); });
    new MagicAnchor(QStringLiteral("libraryList"), scroll_);

    missing_ = new MissingFolder(content_);
    missing_->hide();
    searchField_ = new SearchField(content_);
    searchField_->setPrompt(QStringLiteral("Search"));
    connect(searchField_, &SearchField::textChanged, this, [this](const QString& text) {
        // An equal text means the change began in this class, which had already set search_, so no
        // second rebuild is due. startAfresh() relies on this when it empties the field.
        if (search_ == text) return;
        search_ = text;
        rebuildNow();
    });
    auto* message = new ThemedLabel(&Theme::textFaint, Qt::ElideNone, content_);
    message->setFont(pointFont(11.5));
    message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    message->setWordWrap(true);
    message->hide();
    message_ = message;

    highlight_ = new DropHighlight(this);
    highlight_->hide();
}

LibraryView::~LibraryView() {
    // The connected objects can outlive the view. Cutting the connections first keeps their
    // signals from reaching a view whose members are being destroyed.
    for (const auto& c : watch_) QObject::disconnect(c);
}

QWidget* LibraryView::dropHighlight() const { return highlight_; }

// Points the panel at a model, or at none. A null transcript or scene store stands for the shared
// one, and this is settled before the comparison, so passing null twice counts as the same store.
// With a null model the panel drops its old cells and connections and stops there.
void LibraryView::setModel(EditorModel* model, Transcripts* transcripts, SceneTagStore* scenes) {
    transcripts = transcripts ? transcripts : &Transcripts::shared();
    scenes = scenes ? scenes : &SceneTagStore::shared();
    if (model == model_ && transcripts == transcripts_ && scenes == scenes_ && model) {
        // The same tab shown again (a change of look): the view state stays.
        rebuildNow();
        return;
    }
    // The connections to the previous model and stores go before the members change, so none of
    // their signals can act on the new model.
    for (const auto& c : watch_) QObject::disconnect(c);
    watch_.clear();
    model_ = model;
    transcripts_ = transcripts;
    scenes_ = scenes;
    addText_->setModel(model);
    addSolid_->setModel(model);
    // Another tab: its own cells, and the panel's view state starts afresh.
    startAfresh();
    if (!model) return;
    watch_.push_back(connect(model, &EditorModel::aboutToChange, this, [this] { scheduleRebuild(); }));
    watch_.push_back(connect(&model->state(), &EditorState::mediaRevealChanged, this, [this] { reveal(); }));
    watch_.push_back(connect(&model->library().media(), &MediaStore::postersChanged, this, [this] { scheduleRebuild(); }));
    watch_.push_back(connect(transcripts_, &Transcripts::statesChanged, this, [this] { scheduleRebuild(); }));
    watch_.push_back(connect(scenes_, &SceneTagStore::versionChanged, this, [this] { scheduleRebuild(); }));
    // The layout chosen anywhere else (the settings window, another window) shows here at once.
    watch_.push_back(connect(&model->defaults().notice(), &DefaultsNotice::changed, this, [this](const QString& key) {
        if (key == QLatin1String("mediaLayout") && model_)
            showLayout(mediaLayout(model_->defaults().stringValue("mediaLayout", "thumbnails")));
    }));
    rebuildNow();
}

// The cells go first, since they were made for the model shown before. search_ is emptied ahead of
// the field, so the field's report finds nothing new and starts no rebuild between the steps. The
// layout is read before rebuilding, because new cells are made for it.
void LibraryView::startAfresh() {
    dropCells();
    search_.clear();
    searchField_->setText(QString());
    setDropTargeted(false);
    if (model_) {
        layout_ = mediaLayout(model_->defaults().stringValue("mediaLayout", "thumbnails"));
        rebuildNow();
    }
}

void LibraryView::setSearch(const QString& text) {
    searchField_->setText(text);  // reports back through textChanged
    // Normally the field's report has already set search_ and rebuilt: going from "cat" to "dog"
    // ends with both equal here. The branch is for a field that already held the text and so
    // reported nothing.
    if (search_ != text) {
        search_ = text;
        rebuildNow();
    }
}

// The choice is stored before it is shown. If the change notice has already brought showLayout()
// the new layout, the second call finds nothing to do. Without a model the layout changes but is
// not saved.
void LibraryView::setLayout(MediaLayout layout) {
    if (model_) model_->defaults().set("mediaLayout", rawValue(layout));
    showLayout(layout);
}

void LibraryView::showLayout(MediaLayout layout) {
    if (layout_ == layout) return;
    layout_ = layout;
    // A cell is given its layout when it is made, so none can be carried over to the other one.
    dropCells();
    shownCells_.clear();
    rebuildNow();
}

// Deletion is put off to the event loop, because a click inside one of these cells may have led
// here; hiding takes them off the screen meanwhile. The lists that point to the cells or run
// parallel to them are emptied in the same step, so no stale pointer or index remains.
void LibraryView::dropCells() {
    for (auto& [key, cell] : cells_) {
        cell->hide();
        cell->deleteLater();
    }
    cells_.clear();
    shownCells_.clear();
    entries_.clear();
    frames_.clear();
}

// In the list these are all rows, including hidden ones away from the visible part; in the grid
// only the tiles that exist at the moment.
std::vector<LibraryCell*> LibraryView::cells() const { return shownCells_; }

// Null does not mean that the pick is not listed: in the grid its tile may just be too far from
// the visible part to exist. cellFrame() answers for those as well.
LibraryCell* LibraryView::cell(const MediaPick& pick) const {
    for (LibraryCell* c : shownCells_)
        if (c->pick() == pick) return c;
    return nullptr;
}

// The frame is in the column's coordinates, not the panel's, and is known for entries without a
// widget. Both sizes are checked because the frames lag behind the entries between a rebuild's
// start and its layout pass.
std::optional<QRect> LibraryView::cellFrame(const MediaPick& pick) const {
    for (std::size_t i = 0; i < entries_.size() && i < frames_.size(); ++i)
        if (entries_[i].pick == pick) return frames_[i].toRect();
    return std::nullopt;
}

void LibraryView::clearPicks() {
    if (!model_) return;
    model_->state().setMediaSelection({});
    model_->state().setFolderSelection({});
    model_->library().setIncomingSelection({});
}

// The caller owns the menu. The actions hold guarded pointers, since the model or the panel can go
// away while the menu is open; an action chosen after that does nothing.
std::unique_ptr<QMenu> LibraryView::panelMenu() {
    auto menu = std::make_unique<QMenu>();
    QPointer<EditorModel> model = model_;
    menu->addAction(libraryText("Add Text"), [model] {
        if (model) model->addAtPlayhead(DragPayload::text());
    });
    menu->addAction(libraryText("Add Solid"), [model] {
        if (model) model->addAtPlayhead(DragPayload::solid());
    });
    QAction* import = menu->addAction(libraryText("Import Media\u2026"), [model] {
        if (model) model->library().showImportPanel();
    });
    // The window's menu command owns the key; the item only shows it.
    import->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    import->setShortcutContext(Qt::WidgetShortcut);
    menu->addSeparator();
    menu->addSection(libraryText("View as"));
    // An action group allows one checked action at a time, and as a child of the menu it is
    // deleted with it.
    auto* group = new QActionGroup(menu.get());
    QPointer<LibraryView> self = this;
    for (const auto& [layout, title] : {std::pair{MediaLayout::thumbnails, "Thumbnails"}, std::pair{MediaLayout::list, "List"}}) {
        QAction* a = menu->addAction(libraryText(title), [self, layout = layout] {
            if (self) self->setLayout(layout);
        });
        a->setCheckable(true);
        a->setChecked(layout_ == layout);
        group->addAction(a);
    }
    return menu;
}

// Gives the search two lookups that run for one asset at a time, so only the assets the search
// asks about cost anything. An asset without a URL, or a model that has gone, gives no result. The
// two stores are held as plain pointers and must outlive the returned functions.
SearchSources LibraryView::sources() {
    SearchSources s;
    QPointer<EditorModel> model = model_;
    SceneTagStore* scenes = scenes_;
    Transcripts* transcripts = transcripts_;
    s.tags = [model, scenes](const MediaAsset& asset) -> std::optional<SceneTags> {
        if (!model) return std::nullopt;
        const auto url = model->library().media().tagURL(asset.id);
        if (!url) return std::nullopt;
        return scenes->tags(QString::fromStdString(*url));
    };
    s.transcript = [model, transcripts](const MediaAsset& asset) -> std::optional<Transcript> {
        if (!model) return std::nullopt;
        const auto url = model->library().media().soundURL(asset.id);
        if (!url) return std::nullopt;
        return transcripts->transcript(*url);
    };
    return s;
}

// Many signals can arrive in one go, and the flag folds them into a single rebuild: ten calls
// before the queued one runs give one pass over the project. Work that needs the new contents at
// once calls rebuildNow() instead.
void LibraryView::scheduleRebuild() {
    if (rebuildQueued_) return;
    rebuildQueued_ = true;
    onMainThread(this, [this] {
        // Cleared before the work starts, so a change that arrives during the rebuild, or after it
        // was postponed, can queue another.
        rebuildQueued_ = false;
        // Only queued rebuilds are subject to the pace, and only while files are being imported;
        // rebuildNow() skips this test.
        if (pace_.postpone(model_ && model_->library().importCount() > 0)) return;
        rebuild();
    });
}

void LibraryView::rebuildNow() { rebuild(); }

// Returns the widget that shows this entry, making it when there is none yet. A cell found in
// cells_ comes back with its old state, so the callers follow up with applyState(). model_ must be
// set.
LibraryCell* LibraryView::cellFor(const Entry& entry) {
    const MediaPick& pick = entry.pick;
    // The kind is part of the key, so an asset and an incoming file with the same id, or a folder
    // path that reads like an id, still get separate cells.
    const std::pair<int, std::string> key{static_cast<int>(pick.kind()),
                                          pick.kind() == MediaPick::Kind::folder ? pick.path() : pick.id().toString()};
    auto it = cells_.find(key);
    if (it != cells_.end()) return it->second;
    EditorModel& m = *model_;
    LibraryCell* cell = nullptr;
    switch (pick.kind()) {
        case MediaPick::Kind::folder: cell = new FolderCell(m, pick.path(), layout_, content_); break;
        case MediaPick::Kind::asset: cell = new AssetCell(m, entry.asset.asset, layout_, content_); break;
        case MediaPick::Kind::incoming: cell = new IncomingCell(m, pick.id(), layout_, content_); break;
    }
    // order_ is read when the click comes, not when the cell is made, so a reused cell passes on
    // the order of the latest rebuild.
    cell->clicked = [this](const MediaPick& p) {
        if (model_) model_->clickMedia(p, order_);
    };
    cells_.emplace(key, cell);
    return cell;
}

// The casts rest on cellFor(), which picks the cell's class by the same kind. Folder cells read
// *tree_, so rebuild() has to fill the tree before a state is applied.
void LibraryView::applyState(LibraryCell* cell, const Entry& entry) {
    switch (entry.pick.kind()) {
        case MediaPick::Kind::folder: {
            auto* folder = static_cast<FolderCell*>(cell);
            folder->setState(*tree_, entry.picked, picks_);
            folder->clearSearch = [this] { setSearch(QString()); };
            break;
        }
        case MediaPick::Kind::asset: static_cast<AssetCell*>(cell)->setState(entry.asset); break;
        case MediaPick::Kind::incoming: cell->setPicked(entry.picked); break;
    }
    cell->setThumbWidth(listThumbWidth(width()));
}

// Measures from the entry alone, because the grid needs the height of every tile while most of
// them have no widget.
int LibraryView::tileHeight(const Entry& entry, int width) const {
    switch (entry.pick.kind()) {
        case MediaPick::Kind::folder: return FolderCell::tileHeight(width);
        case MediaPick::Kind::asset: return AssetCell::tileHeight(entry.asset, width);
        case MediaPick::Kind::incoming: return IncomingCell::tileHeight(width);
    }
    return 0;
}

// The whole refresh in one pass: gather the inputs, work out the contents, set the header and
// messages, fill entries_, then lay out. The order matters, since each later step reads what the
// earlier ones stored. Without a model it leaves the panel as it is.
void LibraryView::rebuild() {
    const RebuildPace::Run run(pace_);
    EditorModel* m = model_;
    if (!m) return;
    const Project& project = m->project();
    PanelInputs in;
    in.project = &project;
    in.mediaFolder = m->state().mediaFolder();
    in.search = search_;
    in.incomingFiles = m->library().incomingFiles();
    in.isDirectory = [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isDir(); };
    in.sources = sources();
    PanelContents c = contents(in);
    order_ = c.order;
    emptyLibrary_ = c.emptyLibrary;
    picks_ = pickCount(*m);

    // Header.
    headerLabel_->setVisible(!c.openFolder);
    title_->setVisible(c.openFolder.has_value());
    if (c.openFolder) title_->setFolder(m, c.tree, *c.openFolder);
    spinner_->setVisible(m->library().importCount() > 0);

    // Missing folder and search field.
    missing_->setVisible(c.missingRoot.has_value() && !c.emptyLibrary);
    if (c.missingRoot) missing_->setFolder(m, *c.missingRoot);
    searchField_->setPrompt(c.openFolder && !c.emptyLibrary ? QStringLiteral("Search folder") : QStringLiteral("Search"));

    // What each entry shows.
    entries_.clear();
    // An empty library leaves entries_ empty, and only the message is shown. Otherwise folders
    // come first, then assets, then incoming files, and this order decides the index each entry
    // shares with its frame.
    if (!c.emptyLibrary) {
        for (const std::string& folder : c.folders)
            entries_.push_back({MediaPick::folder(folder), {}, m->state().folderSelection().contains(folder)});
        MediaStore& media = m->library().media();
        for (const MediaAsset& asset : c.shownAssets) {
            AssetCellState state;
            state.asset = asset;
            state.snippet = snippet(asset, search_, in.sources);
            state.place = place(c.tree, asset, c.openFolder, c.searching);
            state.offline = media.looksOffline(asset);
            state.picked = m->state().mediaSelection().contains(asset.id);
            state.pickedCount = picks_;
            state.matchesSequence = m->sequenceMatches(asset);
            entries_.push_back({MediaPick::asset(asset.id), std::move(state), false});
        }
        if (c.incomingListed)
            for (const Uuid& id : m->library().incomingFiles())
                entries_.push_back({MediaPick::incoming(id), {}, m->library().incomingSelection().contains(id)});
    }
    // The tree is moved out only now, because place() still reads it in the loop above. From here
    // on tree_ is the one to use.
    tree_.emplace(std::move(c.tree));

    if (layout_ == MediaLayout::list) {
        // Every row, reused by what it shows.
        std::vector<LibraryCell*> shown;
        shown.reserve(entries_.size());
        for (const Entry& entry : entries_) {
            LibraryCell* row = cellFor(entry);
            applyState(row, entry);
            shown.push_back(row);
        }
        // Rows no longer shown go, except the items a search only filters away:
        // they are kept hidden for the next keystroke, which may bring them back.
        const std::unordered_set<LibraryCell*> showing(shown.begin(), shown.end());
        // Stays empty when no search is on, so every row that is not showing is then deleted.
        // During a search, an asset the text filters out keeps its row, while one removed from the
        // project loses it.
        std::unordered_set<std::string> inLibrary;
        if (c.searching)
            for (const MediaAsset& a : project.assets) inLibrary.insert(a.id.toString());
        for (auto it = cells_.begin(); it != cells_.end();) {
            if (showing.contains(it->second)) {
                ++it;
                continue;
            }
            it->second->hide();
            if (it->first.first == static_cast<int>(MediaPick::Kind::asset) && inLibrary.contains(it->first.second)) {
                ++it;
                continue;
            }
            // Later: the cell may be the one whose click led here.
            it->second->deleteLater();
            it = cells_.erase(it);
        }
        // From here on shownCells_ matches entries_ index by index, which relayout() needs when it
        // asks each row for its height.
        shownCells_ = std::move(shown);
    } else {
        // The grid makes its tiles once laid out, only those in view; the
        // ones it keeps take the entries' state afresh then.
        restateTiles_ = true;
    }

    // Messages.
    messageShown_ = c.emptyLibrary || c.nothingListed;
    message_->setText(c.emptyLibrary ? libraryText(kEmptyLibraryText) : noMatchText(search_));
    message_->setVisible(messageShown_);

    // The flag is passed back unchanged: the call is made to look again at the library's own hover
    // state, which may have changed since.
    setDropTargeted(dropTargeted_);
    relayout();
    update();
    // Sent after the layout, so listeners can ask for frames and cells of the new contents.
    emit rebuilt();
}

// Places everything from the top down, with y as the next free position in the column. It works
// from the stored entries and does not read the project, so a change of size costs no rebuild.
void LibraryView::relayout() {
    const int w = width();
    header_->setGeometry(0, 0, w, static_cast<int>(kHeaderHeight));
    scroll_->setGeometry(0, static_cast<int>(kHeaderHeight), w, std::max(0, height() - static_cast<int>(kHeaderHeight)));
    highlight_->setGeometry(rect());
    highlight_->raise();

    // The viewport is narrower than the panel while a scroll bar takes up room, so the column is
    // measured by it.
    const int viewportWidth = scroll_->viewport()->width();
    const double inner = std::max(0.0, viewportWidth - 2 * kContentInset);
    const int x0 = static_cast<int>(kContentInset);
    double y = 0;
    if (missing_->isVisible()) {
        const int h = missing_->sizeHint().height();
        missing_->setGeometry(x0, static_cast<int>(y), static_cast<int>(inner), h);
        y += h + 12;
    }
    searchField_->setGeometry(x0, static_cast<int>(y), static_cast<int>(inner), 26);
    y += 26;
    if (emptyLibrary_) {
        y += 12 + 16;
    } else if (!entries_.empty()) {
        y += 12;
        const bool grid = layout_ == MediaLayout::thumbnails;
        // Tiles share one width, so all but those showing spoken words come in
        // a few heights: each is measured once.
        int measuredAt = -1;
        std::array<int, 4> measured{};
        const auto heightAt = [&](std::size_t i, double cellWidth) -> double {
            const int at = static_cast<int>(std::round(cellWidth));
            // In the list each row exists and knows its own height; shownCells_ must therefore be
            // in step with entries_ before this runs.
            if (!grid) return shownCells_[i]->heightFor(at);
            const Entry& e = entries_[i];
            // Spoken words take a different amount of room from one asset to the next, so these
            // tiles are measured one by one.
            if (e.pick.kind() == MediaPick::Kind::asset && e.asset.snippet) return tileHeight(e, at);
            // A new cell width voids the stored heights, and -1 marks a slot as not yet measured.
            // With 500 plain assets at one width, tileHeight() runs once for slot 3 and the other
            // 499 read the result.
            if (measuredAt != at) {
                measuredAt = at;
                measured.fill(-1);
            }
            const std::size_t slot = e.pick.kind() == MediaPick::Kind::folder     ? 0
                                     : e.pick.kind() == MediaPick::Kind::incoming ? 1
                                     : e.asset.place                              ? 2
                                                                                  : 3;
            if (measured[slot] < 0) measured[slot] = tileHeight(e, at);
            return measured[slot];
        };
        CellFrames placed = placeCells(grid, x0, y, inner, entries_.size(), heightAt);
        frames_ = std::move(placed.frames);
        // The column count is kept for showVisibleCells(), which needs it to find the tiles in
        // view without laying out again.
        columns_ = grid ? gridColumns(inner).count : 1;
        if (!grid)
            for (std::size_t i = 0; i < shownCells_.size(); ++i) shownCells_[i]->setGeometry(frames_[i].toRect());
        y = placed.bottom;
    } else {
        frames_.clear();
    }
    if (messageShown_) {
        if (!emptyLibrary_) y += 12 + 8;
        // QLabel gives a height for a width only when its text can wrap; a result of zero or less
        // falls back on the size hint.
        const int h = message_->heightForWidth(static_cast<int>(inner)) > 0
                          ? message_->heightForWidth(static_cast<int>(inner))
                          : message_->sizeHint().height();
        message_->setGeometry(x0, static_cast<int>(y), static_cast<int>(inner), h + 2);
        y += h + 2;
    }
    y += kContentInset;
    const int visible = std::max(0, scroll_->viewport()->height());
    // The column is never shorter than the visible part. With 240 of content in a viewport of 600
    // it becomes 600 high, so clicks and menus on the empty space below the cells still reach it.
    content_->resize(viewportWidth, std::max(static_cast<int>(std::ceil(y)), visible));
    showVisibleCells();
}

// Runs on each scroll step and at the end of each layout. The list shows and hides rows that
// already exist, while the grid makes and deletes its tiles.
void LibraryView::showVisibleCells() {
    const int top = scroll_->verticalScrollBar()->value();
    const int screen = std::max(1, scroll_->viewport()->height());
    if (layout_ == MediaLayout::list) {
        // Only the rows in view, and a screen's worth on either side, are shown:
        // the window system then has a few dozen widgets to arrange, not one per
        // item of a large library, on every search keystroke or scroll.
        const QRect band(0, top - screen, content_->width(), 3 * screen);
        for (LibraryCell* cell : shownCells_) cell->setVisible(cell->geometry().intersects(band));
        return;
    }
    if (!model_) return;
    // The grid's tiles exist only in and near the visible part: they are made
    // as they scroll into view and go once they are well out of it.
    const ViewBand band = gridBand(top, screen);
    // When frames and entries are out of step an index could lead to the wrong entry, so the span
    // is then empty and no tile is made until the next layout.
    const CellSpan span = frames_.size() == entries_.size() ? cellsInView(frames_, columns_, band.top, band.bottom)
                                                            : CellSpan{};
    const std::unordered_set<LibraryCell*> before(shownCells_.begin(), shownCells_.end());
    std::vector<LibraryCell*> made;
    made.reserve(span.end - span.first);
    for (std::size_t i = span.first; i < span.end; ++i) {
        const Entry& entry = entries_[i];
        LibraryCell* tile = cellFor(entry);
        // Tiles that stay in view while scrolling are left as they are. New ones need their state,
        // and so does one that was kept out of view for a drag and has come back; after a rebuild
        // all of them do.
        if (restateTiles_ || !before.contains(tile)) applyState(tile, entry);
        tile->setGeometry(frames_[i].toRect());
        tile->show();
        made.push_back(tile);
    }
    restateTiles_ = false;
    const std::unordered_set<LibraryCell*> inView(made.begin(), made.end());
    // Goes through all cells and not just those shown before, so a tile kept for its drag is
    // removed by a later pass, once the drag is over.
    for (auto it = cells_.begin(); it != cells_.end();) {
        LibraryCell* tile = it->second;
        // A tile whose drag is under way stays until the drag is over.
        if (inView.contains(tile) || tile->dragging()) {
            ++it;
            continue;
        }
        tile->hide();
        // Later: the tile may be the one whose click led here.
        tile->deleteLater();
        it = cells_.erase(it);
    }
    shownCells_ = std::move(made);
}

// Scrolls the column until the requested item is in the middle. The target is copied first, since
// the request may have changed by the time the deferred part runs.
void LibraryView::reveal() {
    if (!model_ || !model_->state().mediaReveal()) return;
    const MediaPick target = model_->state().mediaReveal()->target;
    // The target must not be filtered away.
    setSearch(QString());
    onMainThread(this, [this, target] {
        // Rebuilding at once, without waiting for a queued pass, makes the frames match the
        // current project before the target is looked up. A target that is not listed ends the
        // call without scrolling.
        rebuildNow();
        const std::optional<QRect> frame = cellFrame(target);
        if (!frame) return;
        QScrollBar* bar = scroll_->verticalScrollBar();
        // Aims for the middle and stays within the bar's range. A frame centred at 1500 in a
        // viewport of 600 asks for 1200; if the bar ends at 1100, it goes to 1100.
        const int to = std::clamp(frame->center().y() - scroll_->viewport()->height() / 2,
                                  bar->minimum(), bar->maximum());
        // Each step of the animation changes the bar's value, which calls showVisibleCells(), so
        // tiles appear along the way. The animation deletes itself when it ends, or goes with the
        // bar.
        auto* ease = new QPropertyAnimation(bar, "value", bar);
        ease->setDuration(250);
        ease->setEasingCurve(QEasingCurve::OutCubic);
        ease->setStartValue(bar->value());
        ease->setEndValue(to);
        ease->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Remembers whether a drag is over this panel. The highlight also shows when the library reports a
// hover from elsewhere, so turning the flag off does not always hide it.
void LibraryView::setDropTargeted(bool on) {
    dropTargeted_ = on;
    const bool show = on || (model_ && model_->library().importDropHover());
    highlight_->setVisible(show);
    if (show) highlight_->raise();
}

bool LibraryView::eventFilter(QObject* watched, QEvent* event) {
    // relayout() can itself resize the viewport, by bringing the scroll bar in or out. Deferring
    // the answer keeps it from being entered again halfway through, and the flag folds several
    // resizes into one pass.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && !relayoutQueued_) {
        relayoutQueued_ = true;
        onMainThread(this, [this] {
            relayoutQueued_ = false;
            relayout();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void LibraryView::resizeEvent(QResizeEvent*) {
    // The list's thumbnails follow the panel's width.
    const double thumbWidth = listThumbWidth(width());
    // The thumbnail width is set before the layout, so that the rows are measured with it. Rows
    // hidden by a search are not in this list and get theirs from applyState() when they return.
    for (LibraryCell* cell : shownCells_) cell->setThumbWidth(thumbWidth);
    relayout();
}

namespace {
// One local file among the links is enough; a drag that carries only web addresses, or no links at
// all, is refused.
bool offersFiles(const QMimeData* data) {
    if (!data) return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return true;
    return false;
}
}  // namespace

// Accepting here is what makes Qt send the moves and the drop that follow; an ignored drag goes on
// to the parent widget.
void LibraryView::dragEnterEvent(QDragEnterEvent* event) {
    if (!offersFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropTargeted(true);
}

void LibraryView::dragMoveEvent(QDragMoveEvent* event) {
    if (offersFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LibraryView::dragLeaveEvent(QDragLeaveEvent*) { setDropTargeted(false); }

void LibraryView::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the highlight has to be taken down here, whether or
    // not the drop is accepted.
    setDropTargeted(false);
    if (!offersFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The import goes to the model in place when the files were dropped, even if the panel shows
    // another one by the time the paths arrive. The guarded pointer covers a model that was closed
    // meanwhile.
    QPointer<EditorModel> model = model_;
    // Into the library as a whole, whatever folder is open.
    loadURLs(*event->mimeData(), this, [model](const QStringList& paths) {
        if (model && !paths.isEmpty()) model->library().importFiles(paths, true);
    });
}

void LibraryView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The one background fill for the panel: the viewport and the column are set not to fill their
    // own.
    p.fillRect(rect(), Theme::panel());
}

}  // namespace qf::library
