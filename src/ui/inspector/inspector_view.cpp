/*
 * Builds the inspector column from the model's project, selection and page, and turns what the
 * user does in its rows into edits on the clips. A change in the project or the editor state
 * queues a rebuild, and a rebuild throws the old column away and makes a new one instead of
 * updating rows in place. While a control is dragged or words are typed, queued rebuilds wait; the
 * end of a drag commits the edit and asks for one. Callbacks carry the clip ids and values of the
 * moment they were built, so a row is right just until the next rebuild. Sections are found again
 * by title and rows by label, which is how focus, a first click and a requested scroll survive the
 * change of column.
 */
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/font_picker.h"
#include "ui/inspector/caption_field.h"
#include "ui/inspector/small_buttons.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "render/composition/caption_layout.h"
#include "speech/transcripts.h"
#include "media/media_store.h"
#include "platform/core/defaults.h"
#include <QMenu>

#include "render/look_library.h"
#include "render/looks.h"
#include "source/source_color.h"
#include "ui/inspector/color_rows.h"
#include "ui/inspector/levels_histogram.h"
#include "ui/inspector/curve_menu.h"
#include "ui/inspector/row_icons.h"
#include "ui/inspector/enhance_status.h"
#include "ui/inspector/speed_ramp_graph.h"
#include "ui/inspector/subject_row.h"
#include "ui/inspector/zoom_graph.h"
#include "ui/inspector/pan_graph.h"

namespace qf::inspector {

namespace {

// A widget set in from the leading edge.
QWidget* indented(QWidget* inner, int points) {
    // The box comes back without a parent. The layout takes inner as the box's child, so whoever
    // adds the box to a layout owns both.
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(points, 0, 0, 0);
    h->addWidget(inner);
    return box;
}

// The user's own looks: one library for every tab, over the user defaults,
// living as long as the process.
LookLibrary& userLooks() {
    // Allocated on the first call and not deleted, so no destructor runs for it at exit, in
    // whatever order the other statics go.
    static LookLibrary* library = new LookLibrary(Defaults::shared());
    return *library;
}

}  // namespace

// The header's icon: the drawn solid icon, or a symbol.
class HeaderIcon : public QWidget {
public:
    // The drawings in drawOwn use fixed coordinates inside this 18 by 18 square. Another size
    // would leave them off centre, while the solid icon is centred from the widget's real size.
    explicit HeaderIcon(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }
    void set(const QString& symbol, bool solid) {
        // The symbol is kept even when solid is true: painting then ignores it, but symbol() still
        // reports it. update() queues a repaint, so two calls in one turn paint once.
        symbol_ = symbol;
        solid_ = solid;
        update();
    }
    const QString& symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (solid_) {
            // Centred in the widget: (18 - 15) / 2 = 1.5 across and (18 - 11) / 2 = 3.5 down. The
            // frame is stroked first and the fill drawn over it without a pen, both from the same
            // size and line width so that they fit each other.
            const QSizeF size(15, 11);
            p.translate((width() - size.width()) / 2, (height() - size.height()) / 2);
            p.setPen(QPen(Theme::textDim(), 1.3));
            p.setBrush(Qt::NoBrush);
            p.drawPath(solidIconFrame(size, 1.3));
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::textDim());
            p.drawPath(solidIconFill(size, 1.3));
            return;
        }
        // The header's own drawings come first, and the shared glyphs serve the symbols drawOwn
        // turns down by returning false. By then drawOwn has already changed the painter's pen and
        // brush.
        if (drawOwn(p)) return;
        paintRowIcon(p, symbol_, QRectF(3, 3, 12, 12), Theme::textDim());
    }

    // The header's own drawings of the kind symbols the shared glyph set lacks.
    bool drawOwn(QPainter& p) const {
        const QColor ink = Theme::textDim();
        p.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The box spans 13 by 10 around the point (9, 9), the middle of the widget. The film,
        // photo and caption drawings share it, so they come out the same size.
        const QRectF box(2.5, 4, 13, 10);
        if (symbol_ == "film") {
            p.drawRoundedRect(box, 2, 2);
            p.drawLine(QPointF(5.5, 4), QPointF(5.5, 14));
            p.drawLine(QPointF(12.5, 4), QPointF(12.5, 14));
        } else if (symbol_ == "waveform") {
            // Six upright bars centred on y = 9, with x running from 3.5 to 3.5 + 5 * 2.2 = 14.5.
            // The first, 4 high, goes from y = 7 to y = 11. The loop's limit of 6 has to match the
            // length of this list.
            const double heights[] = {4, 8, 12, 7, 10, 5};
            for (int i = 0; i < 6; ++i)
                p.drawLine(QPointF(3.5 + i * 2.2, 9 - heights[i] / 2), QPointF(3.5 + i * 2.2, 9 + heights[i] / 2));
        } else if (symbol_ == "photo") {
            p.drawRoundedRect(box, 2, 2);
            QPainterPath hill;
            hill.moveTo(4, 12.5);
            hill.lineTo(8, 8);
            hill.lineTo(10.5, 10.5);
            hill.lineTo(12, 9.5);
            hill.lineTo(14.5, 12.5);
            p.drawPath(hill);
            p.drawEllipse(QPointF(12, 6.8), 0.9, 0.9);
        } else if (symbol_ == "square.fill") {
            p.setBrush(ink);
            p.drawRoundedRect(QRectF(3.5, 3.5, 11, 11), 2, 2);
        } else if (symbol_ == "square.stack" || symbol_ == "rectangle.on.rectangle") {
            p.drawRoundedRect(QRectF(5.5, 3, 10, 8), 1.8, 1.8);
            // The front card is filled with the panel's colour so that it hides the part of the
            // back card beneath it. Drawn the other way round, or without the fill, the two
            // outlines would cross.
            p.setBrush(Theme::panel());
            p.drawRoundedRect(QRectF(2.5, 7, 10, 8), 1.8, 1.8);
        } else if (symbol_ == "captions.bubble") {
            p.drawRoundedRect(box, 2.5, 2.5);
            p.drawLine(QPointF(5, 8), QPointF(13, 8));
            p.drawLine(QPointF(5, 11), QPointF(10, 11));
        } else {
            return false;
        }
        return true;
    }

private:
    QString symbol_;
    bool solid_ = false;
};

namespace {

// The panel's background and the hint's rounded field.
class Panel : public QWidget {
public:
    explicit Panel(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Theme::panel());
    }
};

class HintBox : public QWidget {
public:
    HintBox(const QString& symbol, const QString& text) {
        setObjectName("hint");
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(10, 10, 10, 10);
        h->setSpacing(8);
        // The glyph is held at the top, so it stays beside the first line when the text runs over
        // several. The label takes all the width that is left.
        auto* glyph = new RowIconView(symbol, 12, Theme::textDim());
        glyph->setFixedSize(14, 14);
        h->addWidget(glyph, 0, Qt::AlignTop);
        auto* label = note(text, 11.5, Theme::textDim());
        h->addWidget(label, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::field());
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

}  // namespace

// Makes just the fixed frame: the header with its icon, title and two menu buttons, and the scroll
// area. The column itself comes with the first rebuild, which is why methods that look into
// column_ test it for null.
InspectorView::InspectorView(QWidget* parent) : QWidget(parent) {
    setObjectName("inspector");
    luts_ = new LutLoader(this);
    // Times shown in the rows follow the user's time style.
    connect(&ThemeStore::shared(), &ThemeStore::timeStyleChanged, this, [this] { scheduleRebuild(); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* header = new QWidget(this);
    header->setFixedHeight(kHeaderHeight);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(16, 0, 13, 0);
    h->setSpacing(9);
    icon_ = new HeaderIcon(header);
    h->addWidget(icon_);
    title_ = new OneLineLabel(&Theme::text, header);
    title_->setFont(pointFont(13, QFont::DemiBold));
    // One line: a long name ends in "…" at the column's edge, never widening the panel.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(title_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    addEffect_ = new EntryMenuButton("plus", 24, tr("Add effect"), header);
    properties_ = new EntryMenuButton("ellipsis", 24, tr("Clip properties"), header);
    buttons->addWidget(addEffect_);
    buttons->addWidget(properties_);
    h->addLayout(buttons);
    outer->addWidget(header);

    scroll_ = new QScrollArea(this);
    // The column follows the width of the viewport instead of keeping its own size hint. Together
    // with the horizontal bar switched off, this means rows have to fit the panel's width, as they
    // can't be scrolled sideways.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(scroll_, 1);
    setAutoFillBackground(true);
}

InspectorView::~InspectorView() {
    // The QObject base would also drop these connections, but only after this class's own members
    // are gone. A signal arriving in between would run a handler on a view that is half destroyed.
    for (auto& c : watch_) disconnect(c);
}

// Moves the panel to another tab, or empties it when model is null. Without transcripts given, a
// new model gets the shared ones. The order matters: the old watches are dropped, the old tab's
// live edit is closed, the new edits object is made, the new watches are set, and the column is
// rebuilt last, when all of it is in place.
void InspectorView::setModel(EditorModel* model, Transcripts* transcripts) {
    // Null transcripts mean that the present ones stay, so setModel(m) after setModel(m, t) still
    // counts as the same tab. A null model fails the first test and goes on to the full change
    // below.
    if (model && model == model_.data() && (!transcripts || transcripts == transcripts_)) {
        rebuildNow();  // the same tab again (a change of look): redraw, keep the view state
        return;
    }
    // Colour dialogs write to the tab they were opened for.
    for (QColorDialog* dialog : findChildren<QColorDialog*>()) dialog->close();
    // Dropped before the commit below, so that whatever the old model emits while committing no
    // longer asks this view for a rebuild.
    for (auto& c : watch_) disconnect(c);
    watch_.clear();
    // Leaving a tab closes the edit that is live in it, because the row whose release would have
    // committed it is about to be replaced. A model that was destroyed reads as null here and is
    // skipped.
    if (model_ && model_.data() != model && edits_) model_->history().commitLive();
    model_ = model;
    transcripts_ = transcripts ? transcripts : (model ? &Transcripts::shared() : nullptr);
    // The rows capture this object as a plain pointer. Both places that replace or drop it, here
    // and in the handler for a closed tab, therefore call rebuildNow before they return. Keep that
    // pairing when adding another.
    edits_ = model ? std::make_unique<InspectorEdits>(*model) : nullptr;
    // A drag begun on the old tab's rows no longer counts. If the depth stayed at 1 and its end
    // did not come, the new tab's rebuilds would be held back for good.
    editingDepth_ = 0;
    // Lets the edits object ask for a section by title. It captures this view, which owns the
    // edits object and so outlives it.
    if (edits_) edits_->onReveal = [this](const QString& title) { reveal(title); };
    if (model) {
        const auto again = [this] { scheduleRebuild(); };
        watch_.push_back(connect(&model->history(), &DocumentHistory::projectChanged, this, again));
        // The handlers only queue a rebuild, so a burst of these signals in one turn costs one.
        // The list compiles because the signals share one signature; a signal with other
        // parameters needs a connect of its own.
        for (auto signal : {&EditorState::selectionChanged, &EditorState::captionSelectionChanged,
                            &EditorState::captionsFocusedChanged, &EditorState::pageChanged,
                            &EditorState::sectionCopiesChanged, &EditorState::copiedGradeChanged,
                            &EditorState::subjectPickingChanged, &EditorState::subjectProgressChanged})
            watch_.push_back(connect(&model->state(), signal, this, again));
        if (transcripts_)
            watch_.push_back(connect(transcripts_, &Transcripts::unsupportedLanguageChanged, this, again));
        // A closed tab takes its model away: nothing may write to it after.
        watch_.push_back(connect(model, &QObject::destroyed, this, [this] {
            // When destroyed is emitted, the EditorModel part of the object has already been torn
            // down. So nothing is committed to it here, unlike in a plain change of tab; the
            // pointers and the depth are just cleared.
            for (auto& c : watch_) disconnect(c);
            watch_.clear();
            model_ = nullptr;
            edits_.reset();
            editingDepth_ = 0;
            // Done at once and not queued, so that the closed tab's rows leave the panel before
            // the user can touch them again.
            rebuildNow();
        }));
    }
    rebuildNow();
}

// Tells whether the keyboard is in one of this column's text boxes. For a caption field focus is
// not enough, and the field has to report that it is editing; a title box counts as soon as it has
// the focus. Focus outside the column, or no column yet, gives false.
bool InspectorView::captionTyping() const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !column_ || !column_->isAncestorOf(focus)) return false;
    if (auto* field = qobject_cast<CaptionTextField*>(focus)) return field->editing();
    return qobject_cast<TitleTextBox*>(focus) != nullptr;
}

// Asks for a rebuild on the next turn of the event loop. During a drag or typing it just leaves a
// note in rebuildPending_, to be taken up when that ends. Otherwise the first call starts a zero
// timer and later calls in the same turn return at rebuildQueued_: a change of page and of
// selection together give one rebuild.
void InspectorView::scheduleRebuild() {
    if (editingDepth_ > 0 || captionTyping()) {
        rebuildPending_ = true;
        return;
    }
    if (rebuildQueued_) return;
    rebuildQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before anything else, so that a change arriving during the rebuild can queue the
        // next one.
        rebuildQueued_ = false;
        // The pace is told whether imports are running, since those change the project often. When
        // it puts the rebuild off, this turn ends without one.
        if (pace_.postpone(model_ && model_->library().importCount() > 0)) return;
        rebuildWhenFree();
    });
}

// Tests again what scheduleRebuild tested, because a drag or typing may have begun between
// queueing the rebuild and getting here. Rebuilding then would take the control away from under
// the user's hand.
void InspectorView::rebuildWhenFree() {
    if (editingDepth_ > 0 || captionTyping()) {
        rebuildPending_ = true;
        return;
    }
    rebuild();
}

// Rebuilds without asking whether an edit or typing is under way. It serves a changed model or
// look, where the old rows can't stay. A timer that was already queued still fires and brings one
// more rebuild.
void InspectorView::rebuildNow() {
    rebuildQueued_ = false;
    rebuild();
}

// Wraps a control's begin and end signals so that the panel holds still between them. The depth is
// a count and not a flag, because edits can overlap: with two open, the first end takes it from 2
// to 1 and just the second one rebuilds. The optional also handler runs inside the bracket at both
// ends, and commits tells whether the end closes the live edit.
std::function<void(bool)> InspectorView::editing(std::function<void(bool)> also, bool commits) {
    return [this, also, commits](bool began) {
        if (began) {
            ++editingDepth_;
            if (also) also(true);
            return;
        }
        // Runs before the commit, so that anything the handler still writes to the live edit
        // belongs to the same step.
        if (also) also(false);
        // Done while the depth is still above zero. A project change raised by the commit then
        // only marks a rebuild as pending, and the one queued below covers it.
        if (edits_ && commits) edits_->commit();
        // An end can arrive after setModel or a closed tab has put the depth back to 0. Without
        // the floor it would go to -1, the next begin would raise it to 0, and the panel would
        // rebuild in the middle of that drag.
        editingDepth_ = std::max(0, editingDepth_ - 1);
        // Rebuilt also when nothing changed: a value the clips did not take
        // (a locked track, a fade with no room) must not stay in its row.
        if (editingDepth_ == 0) {
            rebuildPending_ = false;
            scheduleRebuild();
        }
    };
}

QString InspectorView::titleText() const { return title_->text(); }
QString InspectorView::symbol() const { return icon_->symbol(); }

// Collects the sections that are direct children of the column, in the order they were added,
// which is from top to bottom. Before the first rebuild the list is empty.
std::vector<InspectorSection*> InspectorView::sections() const {
    std::vector<InspectorSection*> out;
    if (!column_) return out;
    for (QObject* child : column_->children())
        if (auto* s = qobject_cast<InspectorSection*>(child)) out.push_back(s);
    return out;
}

// Titles serve as the key, so with two sections of one title the upper one is found. The result
// belongs to the present column and must not be kept past a rebuild; null means that the column
// has no such section now.
InspectorSection* InspectorView::section(const QString& title) const {
    for (InspectorSection* s : sections())
        if (s->title() == title) return s;
    return nullptr;
}

void InspectorView::reveal(const QString& title) {
    // Scrolled on the next turn, after the column holds the filled section.
    reveal_ = title;
    // The title stays in reveal_ until the next rebuild takes it, also when a drag or typing holds
    // that rebuild back for a while.
    scheduleRebuild();
}

// Replaces the whole column in three stages. It first reads what has to survive from the old one:
// the scroll position, a focused value field and the last click. Then it swaps in a new column
// filled by buildHeader and buildColumn. Last it gives the saved things to the matching rows. The
// reading must come first, since the old rows are of no use once taken out.
void InspectorView::rebuild() {
    // Lives until the method returns, by the early way out as well, so the pace sees the whole
    // length of each rebuild.
    const RebuildPace::Run run(pace_);
    const int scrollY = scroll_->verticalScrollBar()->value();
    // A value field being typed in or stepped keeps its focus in the new column.
    struct Typing {
        // The row is named by its section's title and its own label, because the widget itself
        // won't exist any more. The text is what the old row hands over, and may be unset.
        QString section, label;
        std::optional<QString> text;
    };
    std::optional<Typing> typing;
    if (QWidget* f = QApplication::focusWidget(); f && column_ && column_->isAncestorOf(f)) {
        // Only a focused widget that sits directly in a ParamRow is carried over. For other
        // widgets the focus simply goes with the old column.
        if (auto* r = qobject_cast<ParamRow*>(f->parentWidget())) {
            QWidget* up = r->parentWidget();
            while (up && !qobject_cast<InspectorSection*>(up)) up = up->parentWidget();
            // The cast needs no test: the walk upwards stopped either at a section or at null. A
            // row outside any section is not carried over.
            if (up) typing = Typing{static_cast<InspectorSection*>(up)->title(), r->label(), r->handOver()};
        }
    }
    // A slider's first click rebuilds the panel; its second, on the new row, must still make a double-click.
    struct Clicked {
        QString section, label;
        qsizetype index = 0;
        ParamRow::Click click;
    };
    std::optional<Clicked> clicked;
    if (column_)
        for (InspectorSection* s : column_->findChildren<InspectorSection*>()) {
            // The row's place in its section is saved along with its label. Should several rows
            // hold a click, the last one found wins.
            const auto rows = s->findChildren<ParamRow*>();
            for (qsizetype i = 0; i < rows.size(); ++i)
                if (rows[i]->lastClick()) clicked = Clicked{s->title(), rows[i]->label(), i, rows[i]->lastClick()};
        }
    // The old column goes on the next turn: a rebuild may be asked for from inside one of its rows.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    // From here on column_ means the new column, so addSection and the lookups by title no longer
    // see the old rows. It has no parent until setWidget hands it to the scroll area, which then
    // owns it.
    column_ = new Panel;
    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setContentsMargins(16, 4, 16, 18);
    columnLayout_->setSpacing(22);
    // Colours are set again on each rebuild because the theme may have changed since the last one;
    // setModel with the same tab relies on this to redraw the panel in the new look.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::panel());
    setPalette(pal);
    title_->setStyleSheet(QString("color: %1;").arg(Theme::text().name()));

    // Without a model there is no edits object either, and the builders below use both without
    // testing. The header is emptied, its buttons are hidden, and the bare column is still
    // installed so that scroll_ and column_ agree.
    if (!model_) {
        title_->clear();
        icon_->set({}, false);
        addEffect_->hide();
        properties_->hide();
        scroll_->setWidget(column_);
        return;
    }
    const Project& p = model_->project();
    const EditorPage page = servedPage(model_->state().page());
    const auto clips = selectedClips(p, model_->state().selection(), page);
    const bool captions = showsCaptions(p, model_->state().captionsFocused(), model_->state().captionSelection());
    buildHeader(clips, captions, page);
    buildColumn(clips, captions, page);
    // Takes up the spare height, so that a few sections stay at the top instead of being spread
    // over the panel.
    columnLayout_->addStretch(1);
    scroll_->setWidget(column_);
    // Set after setWidget, when the bar's range belongs to the new column. Qt clamps the value to
    // that range, so a column that became shorter is shown at its end.
    scroll_->verticalScrollBar()->setValue(scrollY);
    // If the section or the row is gone, for instance because other clips are selected now, the
    // focus is dropped. The first row with the label takes over and the search stops there.
    if (typing) {
        if (InspectorSection* s = section(typing->section))
            for (ParamRow* r : s->findChildren<ParamRow*>())
                if (r->label() == typing->label) {
                    r->takeOver(typing->text);
                    break;
                }
    }
    if (clicked)
        if (InspectorSection* s = section(clicked->section)) {
            const auto rows = s->findChildren<ParamRow*>();
            // Place and label both have to match. A row inserted above shifts the places, and the
            // click is then dropped rather than given to a different control, where it could turn
            // a single click into a double one.
            if (clicked->index < rows.size() && rows[clicked->index]->label() == clicked->label)
                rows[clicked->index]->setLastClick(clicked->click);
        }
    if (reveal_) {
        // On the next turn, once the column is laid out: the section slides to the top.
        const QString title = *reveal_;
        // Cleared before the timer runs, so that a later rebuild doesn't scroll to the same
        // section a second time.
        reveal_.reset();
        QTimer::singleShot(0, this, [this, title] {
            // Looked up by title on the next turn instead of captured now, since another rebuild
            // may have replaced the column by then.
            InspectorSection* s = section(title);
            if (!s) return;
            auto* slide = new QPropertyAnimation(scroll_->verticalScrollBar(), "value", this);
            slide->setDuration(200);
            slide->setEasingCurve(QEasingCurve::OutCubic);
            // The end is held to what the bar can reach. With a section at 900 and a maximum of
            // 600, the slide ends smoothly at 600; aimed at 900 it would hit the bottom early and
            // stand still for the rest of its time.
            slide->setEndValue(std::min(s->y(), scroll_->verticalScrollBar()->maximum()));
            slide->start(QAbstractAnimation::DeleteWhenStopped);
        });
    }
    emit rebuilt();
}

// Fills the header for what is selected: icon, title and the two menus. It needs the model and the
// edits object, so rebuild calls it only after its test for a missing model.
void InspectorView::buildHeader(const std::vector<Clip>& clips, bool captions, EditorPage page) {
    const Project& p = model_->project();
    icon_->set(headerSymbol(clips, captions, page), headerShowsSolid(clips));
    // Counts the selected captions that still have a block in the cached list. An id left in the
    // selection after its block went away adds nothing, so the title doesn't promise more than
    // there is.
    std::size_t blocks = 0;
    if (captions) {
        for (const CaptionBlock& b : model_->cachedCaptionBlocks())
            if (model_->state().captionSelection().contains(b.id())) ++blocks;
    }
    title_->setText(headerTitle(p, clips, captions, blocks, page));

    // When addEffectInputs has nothing to offer, the list stays empty and the button is hidden
    // rather than opening an empty menu.
    std::vector<MenuEntry> effects;
    if (auto in = addEffectInputs(clips)) effects = menuEntries(edits_->addEffectMenu(in->visual, in->sound, page));
    addEffect_->setEntries(effects);
    addEffect_->setVisible(!effects.empty());

    // The entries act on the model and not on the clips passed in. Their enabled flags are read
    // here, once per rebuild, and not when the menu opens; whatever they depend on must therefore
    // also ask for a rebuild.
    EditorModel* m = model_;
    properties_->setVisible(!clips.empty());
    properties_->setEntries({
        {tr("Copy Properties"), m->canCopyProperties(), false, [m] { m->copyProperties(); }},
        {tr("Paste Properties"), m->canPasteProperties(), false, [m] { m->pasteProperties(); }},
        {{}, true, true, {}},
        {tr("Reset All"), m->canResetProperties(), false, [m] { m->resetProperties(); }},
        {tr("Remove All Effects"), m->canRemoveEffects(), false, [m] { m->removeEffects(); }},
    });
}

void InspectorView::buildColumn(const std::vector<Clip>& clips, bool captions, EditorPage page) {
    // column() settles on one kind of content. Clips get their grade and effects on the colour
    // page and the cut page's sections elsewhere; with nothing selected to edit, the column holds
    // a hint or the sequence's settings followed by one.
    switch (column(clips, captions, page)) {
        case Column::clips:
            if (page == EditorPage::color) {
                colorSection(clips);
                effectSections(clips, page);
            } else {
                cutSections(clips, page);
            }
            break;
        case Column::captions: captionSections(); break;
        case Column::textHint: addHint("textformat", textHint()); break;
        case Column::colorHint: addHint("camera.filters", colorHint()); break;
        case Column::sequence:
            sequenceSections();
            addHint("hand.tap", sequenceHint());
            break;
    }
}

void InspectorView::addHint(const QString& symbol, const QString& text) { columnLayout_->addWidget(new HintBox(symbol, text)); }

InspectorSection* InspectorView::addSection(const QString& title, bool collapsedByDefault, const QString& key) {
    // The key under which the folded state is kept. Without a key of its own a section uses its
    // title, so the Transform section of a clip and that of a title share one state: folding one
    // folds the other.
    const QString k = key.isEmpty() ? title : key;
    InspectorEdits* e = edits_.get();
    auto* s = new InspectorSection(title, e->collapsed(k, collapsedByDefault),
                                   [e, k](bool collapsed) { e->setCollapsed(k, collapsed); }, column_);
    columnLayout_->addWidget(s);
    return s;
}

// Adds a slider row whose edits hold the panel still. The row's own onEditing is kept inside the
// wrapper and runs before the commit. The title rows that write through updateText pass false for
// commits; the other rows leave the commit to the wrapper.
ParamRow* InspectorView::addRow(InspectorSection* section, ParamRow::Setup setup, bool commits) {
    setup.onEditing = editing(setup.onEditing, commits);
    auto* row = new ParamRow(std::move(setup));
    section->content()->addWidget(row);
    return row;
}

// ---- captions -------------------------------------------------------------------------------------------

void InspectorView::captionSections() {
    const Project& p = model_->project();
    // Past this point the style is read straight out of the optional, so a project without
    // captions has to leave here.
    if (!p.captions) return;
    std::vector<CaptionBlock> selected;
    for (const CaptionBlock& b : model_->cachedCaptionBlocks())
        if (model_->state().captionSelection().contains(b.id())) selected.push_back(b);
    EditorModel* m = model_;
    // The text field needs one block to work on. With several captions selected, or none, the
    // column starts with the style, which belongs to all captions of the project.
    if (selected.size() == 1) {
        InspectorSection* s = addSection("Caption", false);
        auto* field = new CaptionTextField(*m, selected.front());
        // The panel waits for the typing to end before it rebuilds.
        connect(field, &CaptionTextField::finished, this, [this] {
            // Acts only if a rebuild was held back while typing. With a drag still under way it
            // leaves the note in place, because the end of that drag queues a rebuild itself.
            if (!rebuildPending_ || editingDepth_ > 0) return;
            rebuildPending_ = false;
            scheduleRebuild();
        });
        s->content()->addWidget(field);
        s->content()->addWidget(note(tr("Corrections apply wherever this clip is used. Delete removes these words "
                                        "from the captions."),
                                     10.5, Theme::textFaint()));
    }
    InspectorSection* s = addSection("Style", false);
    // A copy that supplies the rows' starting values. The callbacks change the style held by the
    // project, not this one.
    const CaptionStyle style = p.captions->style;
    addRow(s, {.icon = "textformat.size", .label = "Size", .value = style.size, .lo = 28, .hi = 140,
               .format = [](double v) { return wholeText(v); },
               .onChange = [m](double v) {
                   m->setCaptionStyle(true, false, [v](CaptionStyle& st) { st.size = std::round(v); });
               }});
    addRow(s, {.icon = "arrow.up.and.down", .label = "Position", .value = style.y * 100, .lo = 10, .hi = 95,
               .format = [](double v) { return percentText(v); },
               .onChange = [m](double v) {
                   // The slider shows percent and the project stores a fraction, rounded to three
                   // places. At 83.46 the sum is 834.6, rounded to 835 and stored as 0.835.
                   m->setCaptionStyle(true, false, [v](CaptionStyle& st) { st.y = std::round(v / 100 * 1000) / 1000; });
               }});
    // Builds one colour row. An unset on together with an empty toggle gives a plain colour
    // without a switch, as for Text. This helper captures by reference because it is used only
    // within this method, while the functions it hands to the row outlive the method and so
    // capture by value.
    const auto colourRow = [&](const QString& label, const QString& icon, std::optional<bool> on,
                               std::function<void(CaptionStyle&)> toggle, RGBA color,
                               std::function<void(CaptionStyle&, RGBA)> set) {
        std::function<void()> press;
        // Left empty when there is no toggle. Wrapping an empty function would give the row a
        // press that throws when it is called.
        if (toggle) press = [m, toggle] { m->setCaptionStyle(false, false, toggle); };
        s->content()->addWidget(colorRow(label, icon, on, press, color, [m, set](RGBA c) {
            // The captions may have been removed after the row was built, while its colour is
            // still being chosen. The test comes before the live edit so that none is opened for
            // nothing.
            if (!m->project().captions) return;
            m->history().live(true, [&](Project& pr) {
                if (pr.captions) set(pr.captions->style, c);
            });
        }));
    };
    colourRow("Text", "textformat", std::nullopt, {}, style.textColor,
              [](CaptionStyle& st, RGBA c) { st.textColor = c; });
    colourRow("Word highlight", "highlighter", style.highlight,
              [](CaptionStyle& st) { st.highlight = !st.highlight; }, style.highlightColor,
              [](CaptionStyle& st, RGBA c) { st.highlightColor = c; });
    colourRow("Outline", "a.square", style.outline, [](CaptionStyle& st) { st.outline = !st.outline; },
              style.outlineColor, [](CaptionStyle& st, RGBA c) { st.outlineColor = c; });
    // Waiting comes before the unsupported language, so at most one of the two notes is shown.
    if (m->captionsWaiting())
        s->content()->addWidget(note(tr("Listening for what's said in the captioned clips…"), 10.5, Theme::textFaint()));
    else if (transcripts_ && transcripts_->unsupportedLanguage())
        s->content()->addWidget(note(tr("%1 speech can't be transcribed on this computer yet. You can choose the "
                                        "speech language in Settings › General.")
                                         .arg(QString::fromStdString(*transcripts_->unsupportedLanguage())),
                                     10.5, Theme::textDim()));
}

// ---- sequence ---------------------------------------------------------------------------------------------

void InspectorView::sequenceSections() {
    const Project& p = model_->project();
    EditorModel* m = model_;
    InspectorEdits* e = edits_.get();

    InspectorSection* frame = addSection("Frame", false);
    std::vector<MenuEntry> sizes;
    for (const FramePreset& f : framePresets()) {
        // Copied into plain numbers because the menu's action runs long after the loop and must
        // not refer to its variable.
        const int w = f.width, h = f.height;
        sizes.push_back({tr(f.label.toUtf8()), true, false, [m, w, h] { m->setSequence(w, h); }});
    }
    frame->content()->addWidget(new MenuField(frameSizeLabel(p.width, p.height), 28, sizes));
    auto* fields = new FrameSizeFields(p.width, p.height, [this, e](int w, int h) {
        const auto refused = e->typeSequenceSize(w, h);
        // Kept in the view and not in the field, because the rebuild that shows the note also
        // makes the field anew. A refused size leaves the project as it was, so no signal comes
        // from there and the rebuild has to be asked for here.
        sizeError_ = refused;
        if (refused) scheduleRebuild();
    });
    fields->setObjectName("frameSize");
    frame->content()->addWidget(fields);
    if (sizeError_) frame->content()->addWidget(note(*sizeError_, 10, Theme::alert()));

    InspectorSection* rate = addSection("Frame rate", false);
    std::vector<MenuEntry> rates;
    for (double r : EditorModel::frameRates()) rates.push_back({fpsLabel(r), true, false, [m, r] { m->setFPS(r); }});
    rate->content()->addWidget(new MenuField(fpsLabel(p.fps), 28, rates));
    if (frameRateHintShown(p))
        rate->content()->addWidget(note(tr("Matches the first video you import."), 10, Theme::textFaint()));

    InspectorSection* range = addSection("Dynamic range", true);
    // An unset value counts as SDR, so just a project switched to HDR carries the mark.
    range->setMarked(p.hdr.value_or(false));
    range->content()->addWidget(new MenuField(dynamicRangeLabel(p), 28,
                                              {{tr("SDR (Rec. 709)"), true, false, [m] { m->setHDR(false); }},
                                               {tr("HDR (HLG)"), true, false, [m] { m->setHDR(true); }}}));
    range->content()->addWidget(note(dynamicRangeNote(p), 10, Theme::textFaint()));
}

// ---- colour page ----------------------------------------------------------------------------------------------

void InspectorView::colorSection(const std::vector<Clip>& clips) {
    // Gives the state to show: the switch, its action, the menu and the grade whose values fill
    // the rows. The clips themselves are changed through ids, so an edit reaches the whole
    // selection although the rows show one set of values.
    auto c = edits_->colorSection(clips);
    InspectorSection* s = addSection("Color", false);
    s->setAccessory(new CaptionEye(c.on, c.eye));
    s->setMenu(c.menu);
    const std::set<Uuid> ids = idsOf(clips);
    InspectorEdits* e = edits_.get();
    // Both grade edits start a clip without a grade from the default one and switch a grade that is off back on.
    const auto gradeStep = [e, ids](std::function<void(ColorGrade&)> change) {
        e->effect(ids, [&](Clip& clip) {
            ColorGrade g = clip.grade.value_or(ColorGrade{});
            g.off = false;
            change(g);
            clip.grade = g;
        });
    };

    // The camera input.
    std::vector<MenuEntry> inputs{{tr("Default (as recorded)"), true, false,
                                   [e, ids] { e->effect(ids, [](Clip& clip) { clip.inputColor.reset(); }); }},
                                  {{}, true, true, {}}};
    for (SourceColor::CameraLog log : SourceColor::allCameraLogs()) {
        // The raw name is what the clip stores and the label is made from it for display. It is
        // copied, since the action runs after the loop is over.
        const std::string stored(SourceColor::rawValue(log));
        inputs.push_back({cameraLogLabel(stored), true, false,
                          [e, ids, stored] { e->effect(ids, [&](Clip& clip) { clip.inputColor = stored; }); }});
    }
    auto* input = new MenuField(inputFieldLabel(clips), 26, std::move(inputs));
    input->setObjectName("input");
    s->content()->addWidget(menuRow("Input", "camera.aperture", input,
                                    tr("How the camera recorded colour. For Log footage, choose its profile to turn "
                                       "the flat picture into normal colour; your grade and look then work on top. "
                                       "Apple Log and HDR are found on their own.")));

    // The Log exposure, for the clips that have a camera input.
    const std::vector<Clip> logged = clipsWithInput(clips);
    // Clips without a camera input are left out of the targets as well as of the display. In a
    // mixed selection a drag changes just the clips whose Log is being converted, and the row
    // starts from the first of those.
    if (!logged.empty()) {
        const std::set<Uuid> targets = idsOf(logged);
        ParamRow* row = addRow(s, {.icon = "plusminus.circle", .label = "Log exposure",
                                   .value = logged.front().inputExposure.value_or(0), .lo = -4, .hi = 2,
                                   .format = exposureText, .onChange = [e, targets](double v) {
                                       const auto stored = storedLogExposure(v);
                                       e->liveEffect(targets, [stored](Clip& clip) { clip.inputExposure = stored; });
                                   }});
        row->setToolTip(tr("Stops added before the Log is turned into normal colour. Log is usually shot brighter: "
                           "bring it down here (not with Exposure below) so the highlights come back instead of "
                           "turning grey."));
    }

    // The look: none, a built-in look, or one of the user's ".cube" files.
    EditorModel* m = model_;
    // A library given to the view takes the place of the user's own. The shared one is created
    // only when this line falls back to it.
    LookLibrary* library = looks_ ? looks_ : &userLooks();
    QPointer<LutLoader> loader = luts_;
    const auto applyFile = [gradeStep, library](const std::string& path) {
        library->used(path);
        gradeStep([&](ColorGrade& g) { g.look = path; });
    };
    // A file is parsed on a worker first; the grade takes its path only when it reads as a table.
    const auto checked = [m, loader, applyFile](const std::string& path) {
        if (!loader) return;
        QPointer<EditorModel> model(m);
        loader->check(path, [model, path, applyFile](bool ok) {
            if (!model) return;
            if (!ok) {
                model->library().setImportError(unreadableCubeMessage(path));
                return;
            }
            applyFile(path);
        });
    };
    const std::optional<std::string> current = c.shown.look;
    // Makes the menu's entries on demand instead of once, because the recent files and the folders
    // can change while the column stands. The field below takes this function as its source of
    // entries, and thus starts with an empty list.
    const auto lookEntries = [gradeStep, library, checked, current, m] {
        std::vector<MenuEntry> out{{tr("None"), true, false, [gradeStep] { gradeStep([](ColorGrade& g) { g.look.reset(); }); }},
                                   {{}, true, true, {}}};
        for (const BuiltInLook::Entry& look : BuiltInLook::all()) {
            const std::string name(look.name);
            out.push_back({QCoreApplication::translate("Inspector", name.c_str()), true, false,
                           [gradeStep, name] { gradeStep([&](ColorGrade& g) { g.look = name; }); }});
        }
        QPointer<EditorModel> model(m);
        LookFiles files{.current = current, .recent = library->recentShown(), .folders = library->folders(),
                        .pick = checked,
                        .load = [checked] {
                            // Closing the chooser without a file gives nothing, and the look stays
                            // as it is.
                            if (auto path = runCubeChooser()) checked(*path);
                        },
                        .addFolder = [library, model] {
                            library->chooseFolder([model](std::optional<QString> message) {
                                if (message && model) model->library().setImportError(*message);
                            });
                        },
                        .removeFolder = [library](const std::string& folder) { library->remove(folder); }};
        for (MenuEntry& entry : lookFileEntries(files)) out.push_back(std::move(entry));
        return out;
    };
    const LookFieldLabel lookLabel = lookFieldLabel(current);
    auto* look = new MenuField(lookLabel.text, 26, {});
    look->setObjectName("look");
    look->setEntrySource(lookEntries);
    // Each opening lists the folders' files afresh: the disk is read off the main loop, and a menu
    // still open when the lists land is made again with them.
    connect(look->menu(), &QMenu::aboutToShow, library, &LookLibrary::reload);
    // The library can outlive the field by far. With the field as receiver, Qt drops these
    // connections when the old column is deleted; otherwise each rebuild would leave one more
    // behind.
    connect(library, &LookLibrary::foldersChanged, look, &MenuField::refill);
    connect(library, &LookLibrary::recentChanged, look, &MenuField::refill);
    s->content()->addWidget(menuRow("Look", "camera.filters", look));

    // The strength is offered only while a look is chosen, as it has nothing to act on without
    // one.
    if (current)
        addRow(s, {.icon = "circle.dotted", .label = "Intensity", .value = c.shown.lookIntensity * 100, .lo = 0,
                   .hi = 100, .format = [](double v) { return percentText(v); },
                   .onChange = [e, ids](double v) {
                       e->liveEffect(ids, [v](Clip& clip) {
                           ColorGrade g = clip.grade.value_or(ColorGrade{});
                           g.off = false;
                           // Shown in percent and stored from 0 to 1 in whole hundredths: 72.6 on
                           // the slider rounds to 73 and is stored as 0.73.
                           g.lookIntensity = std::round(v) / 100;
                           clip.grade = g;
                       });
                   }});
    // The mask buttons work on a single clip's id and on its subject, so they are left out for
    // several clips and for anything but video.
    if (clips.size() == 1 && clips.front().kind == ClipKind::video) smartMaskRows(s, clips.front());
}

// Adds the two mask buttons to the colour section, with the rows of the mask in use under its own
// button. A clip holds one mask: with a subject it counts as the smart one, without a subject as
// the shape. So at most one of smart and shape is set, and the rows appear once.
void InspectorView::smartMaskRows(InspectorSection* s, const Clip& clip) {
    EditorModel* m = model_;
    InspectorEdits* e = edits_.get();
    const Uuid id = clip.id;
    const std::optional<ClipMask> smart = clip.mask && clip.mask->subject ? clip.mask : std::nullopt;
    const std::optional<ClipMask> shape = clip.mask && !clip.mask->subject ? clip.mask : std::nullopt;
    const std::optional<Uuid> subject = smart ? std::optional<Uuid>(smart->subject->id) : std::nullopt;
    // Changes the mask as one step, for clicks. A clip whose mask has gone since the row was built
    // is left alone rather than given a new mask. The live variant further down does the same for
    // drags.
    const auto maskEdit = [e, id](std::function<void(ClipMask&)> change) {
        e->effect({id}, [&](Clip& c) {
            if (c.mask) change(*c.mask);
        });
    };
    // Shared by both kinds of mask. It is used only inside this method and so may capture by
    // reference, while the functions passed on to the rows copy what they need.
    const auto rows = [&](const ClipMask& mask, bool picks) {
        SubjectRow::Actions actions{.flip = [maskEdit] { maskEdit([](ClipMask& k) { k.keepOutside = !k.keepOutside; }); },
                                    .mode = [maskEdit] {
                                        maskEdit([](ClipMask& k) {
                                            if (k.colorOnly.value_or(false)) {
                                                // Off is stored as an unset value, the same as in a
                                                // mask on which it was never switched on.
                                                k.colorOnly.reset();
                                            } else {
                                                k.colorOnly = true;
                                                // Limiting the mask to the colour also drops its
                                                // shadow. The Mask section agrees with this and
                                                // shows no Shadow row for such a mask. Switching
                                                // back does not restore the old value.
                                                k.shadow.reset();
                                            }
                                        });
                                    },
                                    .picks = picks};
        s->content()->addWidget(new SubjectRow(*m, clip, mask, std::move(actions)));
        const auto live = [e, id](std::function<void(ClipMask&)> change) {
            e->liveEffect({id}, [&](Clip& c) {
                if (c.mask) change(*c.mask);
            });
        };
        // Corners belong to a placed shape; a mask that follows a subject has no such row.
        if (!mask.subject)
            addRow(s, {.icon = "square.dashed", .label = "Corners", .value = mask.corners, .lo = 0, .hi = 100,
                       .format = percentText,
                       .onChange = [live](double v) { live([v](ClipMask& k) { k.corners = std::round(v); }); }});
        addRow(s, {.icon = "aqi.medium", .label = "Feather", .value = mask.feather, .lo = 0, .hi = 200,
                   .format = wholeText,
                   .onChange = [live](double v) { live([v](ClipMask& k) { k.feather = std::round(v); }); }});
    };
    // The button is lit while a subject is still being picked as well as when the mask exists. The
    // separate last flag is true only for an existing mask, so the two states can be told apart.
    auto* smartButton = new MaskChoiceButton(
        "wand.and.stars", tr("Smart Mask"), smart || m->state().subjectPicking() == id, smart.has_value(),
        tr("Smart mask: click a person or an object in the viewer, and the colour changes only it, following it "
           "through the clip. Click again to take it off."),
        [m, e, id, subject] {
            // Without a smart mask a press only turns picking on or off, and the clip stays
            // unchanged until something is picked.
            if (!subject) {
                m->toggleSubjectPicking(id, true);
                return;
            }
            // The subject is stopped first and its mask removed after. The id was copied when the
            // button was built, so it doesn't depend on the clip still having the mask.
            m->stopSubject(*subject);
            e->effect({id}, [](Clip& c) { c.mask.reset(); });
        });
    smartButton->setObjectName("smartMask");
    s->content()->addWidget(smartButton);
    if (smart) rows(*smart, true);
    auto* shapeButton = new MaskChoiceButton(
        "square.dashed", tr("Shape Mask"), shape.has_value(), shape.has_value(),
        tr("Shape mask: a rectangle or an oval you place in the viewer; the colour changes only inside it. Click "
           "again to take it off."),
        [m, e, id, subject, hasShape = shape.has_value()] {
            // Choosing a shape ends any picking and stops the subject of a smart mask, because the
            // one mask of the clip is about to be replaced. Pressing again with a shape in place
            // removes it instead; which of the two happens was settled when the button was built.
            m->state().setSubjectPicking(std::nullopt);
            if (subject) m->stopSubject(*subject);
            e->effect({id}, [hasShape](Clip& c) {
                if (hasShape)
                    c.mask.reset();
                else
                    c.mask = defaultShapeMask();
            });
        });
    shapeButton->setObjectName("shapeMask");
    s->content()->addWidget(shapeButton);
    if (shape) rows(*shape, false);
}

// Adds a section for each effect that the edits object lists for these clips. The rows show the
// values of the section's first clip and write to all the clips in its ids. The title also picks
// the rows, so the names compared below must match those of the list exactly; an unknown title
// gives a section with its eye and menu but no rows.
void InspectorView::effectSections(const std::vector<Clip>& clips, EditorPage page) {
    InspectorEdits* e = edits_.get();
    for (const EffectSection& fx : e->effectSections(clips, page)) {
        InspectorSection* s = addSection(fx.title, false);
        s->setAccessory(new CaptionEye(fx.on, fx.eye));
        s->setMenu(fx.menu);
        // Copied for the callbacks, because fx is gone after this pass of the loop. The effect
        // records below are copied for the same reason.
        const std::set<Uuid> ids = fx.ids;
        const Clip& first = fx.first;
        if (fx.title == "Hue/Saturation") {
            // Read without a test, as in the other branches: this relies on a section being listed
            // only when its first clip carries the effect.
            const HueSaturation record = *first.hueSaturation;
            std::vector<MenuEntry> ranges;
            for (auto r : {HueSaturation::Range::master, HueSaturation::Range::reds, HueSaturation::Range::yellows,
                           HueSaturation::Range::greens, HueSaturation::Range::cyans, HueSaturation::Range::blues,
                           HueSaturation::Range::magentas})
                ranges.push_back({rangeMenuTitle(r, record), true, false, [this, e, r] {
                                      // The chosen range is a state of the panel and not of the
                                      // project. No project signal follows from it, so the rebuild
                                      // that loads the other range's values is asked for by hand.
                                      // It lives in the edits object and therefore outlasts the
                                      // column.
                                      e->hueRange = r;
                                      scheduleRebuild();
                                  }});
            auto* menu = new MenuField(rangeTitle(e->hueRange), 28, ranges);
            menu->setObjectName("hueRange");
            menu->setFixedWidth(150);
            s->content()->addWidget(titleRow("Colors", "paintpalette", menu));
            const auto shift = record.shift(e->hueRange);
            // The three rows differ only in their label, range and field. A clip that lacks the
            // record when the drag reaches it gets a fresh one, so all the clips end up with the
            // same shift in the chosen range.
            const auto shiftRow = [&](const char* label, const char* icon, double value, double lo, double hi,
                                      ShiftField field, std::function<QString(double)> format) {
                addRow(s, {.icon = icon, .label = label, .value = value, .lo = lo, .hi = hi, .resetTo = 0,
                           .format = format, .onChange = [e, ids, field](double v) {
                               const auto range = e->hueRange;
                               e->liveEffect(ids, [&](Clip& c) {
                                   HueSaturation h = c.hueSaturation.value_or(newHueSaturation());
                                   setShift(h, range, field, v);
                                   c.hueSaturation = h;
                               });
                           },
                           .labelWidth = 66});
            };
            shiftRow("Hue", "swatchpalette", shift.hue, -180, 180, ShiftField::hue, hueText);
            shiftRow("Saturation", "drop.halffull", shift.saturation, -100, 100, ShiftField::saturation, signedText);
            shiftRow("Lightness", "sun.max", shift.lightness, -100, 100, ShiftField::lightness, signedText);
        } else if (fx.title == "Levels") {
            const LevelsAdjust lv = *first.levels;
            const auto levels = [e, ids](std::function<void(LevelsAdjust&)> change) {
                e->liveEffect(ids, [&](Clip& c) {
                    if (c.levels) change(*c.levels);
                });
            };
            // The histogram reports no start of a drag: its first change opens the edit, its end commits it.
            auto opened = std::make_shared<bool>(false);
            // The callbacks share one flag for the whole drag. Twenty changes in a row raise the
            // editing depth once, and an end without any change before it does not lower it.
            const auto bracket = editing();
            const auto open = [opened, bracket] {
                if (!*opened) bracket(true);
                *opened = true;
            };
            LevelsHistogram::Setup hs{.black = lv.black, .white = lv.white, .mid = lv.midPoint()};
            hs.onChange = [e, ids, open](std::optional<double> b, std::optional<double> w) {
                open();
                e->liveEffect(ids, [&](Clip& c) {
                    if (c.levels) setBlackWhite(*c.levels, b, w);
                });
            };
            hs.onMid = [e, ids, open, lv](double x) {
                open();
                // The slider works with a point between black and white, while the clip stores a
                // gamma. It is worked out once, from the first clip's levels as they were when the
                // row was built, and all the clips get that same gamma. Black and white stay put
                // during this drag, so the copy remains right.
                const auto gamma = lv.midtonesAt(std::round(x));
                e->liveEffect(ids, [&](Clip& c) {
                    if (c.levels) c.levels->midtones = gamma;
                });
            };
            hs.onEnd = [opened, bracket] {
                if (*opened) bracket(false);
                *opened = false;
            };
            s->content()->addWidget(new LevelsHistogram(*model_, first, std::move(hs)));
            // Black stops at 254 and White starts at 1, which leaves the other end at least one
            // step of room. The changes go through setBlack and setWhite instead of writing the
            // fields directly.
            addRow(s, {.icon = "circle.lefthalf.filled", .label = "Black", .value = lv.black, .lo = 0, .hi = 254,
                       .resetTo = 0, .format = wholeText,
                       .onChange = [levels](double v) { levels([v](LevelsAdjust& l) { setBlack(l, v); }); },
                       .labelWidth = 66});
            // The range of the midtones depends on where black and white stand, so it is worked
            // out anew with each rebuild. Resetting goes to the middle between them: with 20 and
            // 220 that is 120.
            const auto [midLo, midHi] = midtonesRange(lv);
            addRow(s, {.icon = "circle.bottomhalf.filled", .label = "Midtones", .value = lv.midPoint(), .lo = midLo,
                       .hi = midHi, .resetTo = (lv.black + lv.white) / 2, .format = wholeText,
                       .onChange = [levels, lv](double v) {
                           const auto gamma = lv.midtonesAt(std::round(v));
                           levels([gamma](LevelsAdjust& l) { l.midtones = gamma; });
                       },
                       .labelWidth = 66});
            addRow(s, {.icon = "sun.max", .label = "White", .value = lv.white, .lo = 1, .hi = 255, .resetTo = 255,
                       .format = wholeText,
                       .onChange = [levels](double v) { levels([v](LevelsAdjust& l) { setWhite(l, v); }); },
                       .labelWidth = 66});
        } else if (fx.title == "Mask") {
            const ClipMask mask = *first.mask;
            const auto maskEdit = [e, ids](std::function<void(ClipMask&)> change) {
                e->liveEffect(ids, [&](Clip& c) {
                    if (c.mask) change(*c.mask);
                });
            };
            // Here the masks of all the listed clips are changed together, through the edits
            // object. The colour section's version changes the one clip it was built for and
            // offers no action for the shape.
            SubjectRow::Actions actions{.shape = [e, ids] { e->maskShape(ids); },
                                        .flip = [e, ids] { e->maskFlip(ids); },
                                        .mode = [e, ids] { e->maskMode(ids); },
                                        .picks = true};
            s->content()->addWidget(new SubjectRow(*model_, first, mask, std::move(actions)));
            if (!mask.subject)
                addRow(s, {.icon = "square.dashed", .label = "Corners", .value = mask.corners, .lo = 0, .hi = 100,
                           .format = percentText, .onChange = [maskEdit](double v) {
                               maskEdit([v](ClipMask& k) { k.corners = std::round(v); });
                           }});
            addRow(s, {.icon = "aqi.medium", .label = "Feather", .value = mask.feather, .lo = 0, .hi = 200,
                       .format = wholeText, .onChange = [maskEdit](double v) {
                           maskEdit([v](ClipMask& k) { k.feather = std::round(v); });
                       }});
            // A mask that limits only the colour has no shadow, and switching it to that mode
            // clears the stored value.
            if (!mask.colorOnly.value_or(false))
                addRow(s, {.icon = "shadow", .label = "Shadow", .value = mask.shadow.value_or(0), .lo = 0, .hi = 100,
                           .format = wholeText, .onChange = [maskEdit](double v) {
                               maskEdit([v](ClipMask& k) { k.shadow = std::round(v); });
                           }});
        } else if (fx.title == "Green Screen") {
            const ChromaKey key = *first.greenScreen;
            // The segments' ids stand for the stored flag: "1" is blue and "0" is green. The test
            // in the handler has to use the same ids.
            auto* segments = new Segments({{"0", tr("Green")}, {"1", tr("Blue")}}, key.blue ? "1" : "0");
            segments->setObjectName("screen");
            segments->setFixedWidth(150);
            connect(segments, &PillSegments::picked, segments, [e, ids](const QString& v) {
                const bool blue = v == "1";
                // A click is a step of its own, so this uses effect; the sliders below use
                // liveEffect and are committed at the end of the drag.
                e->effect(ids, [blue](Clip& c) {
                    if (c.greenScreen) c.greenScreen->blue = blue;
                });
            });
            s->content()->addWidget(titleRow("Screen", "rectangle.inset.filled", segments));
            const auto keyEdit = [e, ids](std::function<void(ChromaKey&)> change) {
                e->liveEffect(ids, [&](Clip& c) {
                    if (c.greenScreen) change(*c.greenScreen);
                });
            };
            addRow(s, {.icon = "slider.horizontal.3", .label = "Amount", .value = key.threshold, .lo = 0, .hi = 100,
                       .resetTo = 40, .format = wholeText, .onChange = [keyEdit](double v) {
                           keyEdit([v](ChromaKey& k) { k.threshold = std::round(v); });
                       }});
            addRow(s, {.icon = "aqi.medium", .label = "Feather", .value = key.feather, .lo = 0, .hi = 100,
                       .format = wholeText, .onChange = [keyEdit](double v) {
                           keyEdit([v](ChromaKey& k) { k.feather = std::round(v); });
                       }});
        } else if (fx.title == "Drop Shadow") {
            const TextShadow shadow = *first.dropShadow;
            const auto shadowEdit = [e, ids](std::function<void(TextShadow&)> change) {
                e->liveEffect(ids, [&](Clip& c) {
                    if (c.dropShadow) change(*c.dropShadow);
                });
            };
            s->content()->addWidget(colorRow("Color", "paintpalette", shadow.on, {}, shadow.color, [e, ids](RGBA c) {
                // Wells report no end of editing: the change settles by itself.
                e->settlingEffect(ids, [c](Clip& clip) {
                    if (clip.dropShadow) clip.dropShadow->color = c;
                });
            }));
            addRow(s, {.icon = "circle.lefthalf.filled", .label = "Opacity", .value = shadow.opacity * 100, .lo = 0,
                       .hi = 100, .resetTo = 60, .format = percentText, .onChange = [shadowEdit](double v) {
                           // Rounded to a whole percent before it is stored as a fraction, so 62.4
                           // becomes 0.62 and the row shows the same number after the rebuild.
                           shadowEdit([v](TextShadow& t) { t.opacity = std::round(v) / 100; });
                       }});
            addRow(s, {.icon = "aqi.medium", .label = "Blur", .value = shadow.blur, .lo = 0, .hi = 120, .resetTo = 14,
                       .format = wholeText,
                       .onChange = [shadowEdit](double v) { shadowEdit([v](TextShadow& t) { t.blur = std::round(v); }); }});
            addRow(s, {.icon = "arrow.down", .label = "Distance", .value = shadow.distance, .lo = 0, .hi = 120,
                       .resetTo = 5, .format = wholeText, .onChange = [shadowEdit](double v) {
                           shadowEdit([v](TextShadow& t) { t.distance = std::round(v); });
                       }});
            if (dropShadowHintShown(first))
                s->content()->addWidget(note(tr("Shows once the clip is smaller than the frame (Transform) or masked."),
                                             10.5, Theme::textFaint()));
        }
        // An effect that is switched off is dimmed rather than hidden, so its values can still be
        // read.
        s->setContentOpacity(fx.on ? 1 : 0.5);
    }
}

// ---- the cut page -----------------------------------------------------------------------------------------------

void InspectorView::cutSections(const std::vector<Clip>& clips, EditorPage page) {
    // Sorts the selection into its visual, sounding and sourced clips. cutPlaces then decides
    // which sections apply, and the order of the tests below is the order on screen.
    const ClipGroups g = groups(clips);
    const CutPlaces places = cutPlaces(clips, g, page);
    // The first clip is taken without a test, so the column must not be built this way for an
    // empty selection.
    if (places.text) textSections(clips.front());
    if (places.solid) solidSection(clips.front());
    if (places.playback) playbackSection(clips, g);
    if (!places.transform.empty()) transformSection(places.transform);
    if (places.textTransform) textTransformSection(*places.textTransform);
    if (places.transitions) transitionSection(g.visual);
    if (places.visualFade) fadeSection(*places.visualFade, g.visual);
    if (places.audioFade) fadeSection(*places.audioFade, g.audio);
    if (places.goToColor) {
        EditorModel* m = model_;
        // Only the page is set. The state's pageChanged signal then queues the rebuild that shows
        // the colour page, on a later turn and so not from inside this button's click.
        auto* button = new GoToColorButton([m] { m->state().setPage(EditorPage::color); });
        button->setObjectName("goToColor");
        columnLayout_->addWidget(button);
    }
    if (places.effects) effectSections(g.visual, page);
    if (places.voiceIsolation) voiceIsolationSection(g.audio);
}

// Builds the Text, Outline and Shadow sections of one title. Words, font, size and colours go
// through updateText, while single presses such as the weight and the eyes use effect. The outline
// and the shadow are optional in the clip: until they are stored, the rows show the defaults, and
// merely looking at them writes nothing.
void InspectorView::textSections(const Clip& clip) {
    InspectorSection* s = addSection("Text", false);
    s->setMenu(edits_->textMenu(clip));
    InspectorEdits* e = edits_.get();
    const Uuid id = clip.id;
    // Each edit goes to the title at once; the panel holds still while the words are typed.
    auto* words = new TitleTextBox(QString::fromStdString(clip.text.string), [e, id](const QString& text) {
        const std::string words = text.toStdString();
        e->updateText(id, [&](TextStyle& st) { st.string = words; });
    });
    connect(words, &TitleTextBox::finished, this, [this] {
        if (!rebuildPending_ || editingDepth_ > 0) return;
        rebuildPending_ = false;
        scheduleRebuild();
    });
    s->content()->addWidget(words);

    // The font: a family picked in the popover; a family not installed here shows as it stands.
    auto* font = new FontPicker(QString::fromStdString(clip.text.fontName), [e, id](const QString& family) {
        const std::string name = family.toStdString();
        e->updateText(id, [&](TextStyle& st) { st.fontName = name; });
    });
    font->setFixedWidth(150);
    s->content()->addWidget(titleRow("Font", "textformat", font));

    auto* weight = new Segments({{"0", tr("Regular")}, {"1", tr("Bold")}}, clip.text.bold ? "1" : "0");
    weight->setObjectName("weight");
    weight->setFixedWidth(150);
    const bool bold = clip.text.bold;
    connect(weight, &PillSegments::picked, weight, [e, id, bold](const QString& v) {
        // Choosing the weight that the title already has is ignored, so no step without a change
        // is made.
        if ((v == "1") == bold) return;
        e->effect({id}, [v](Clip& c) { c.text.bold = v == "1"; });
    });
    s->content()->addWidget(titleRow("Weight", "bold", weight));
    // On a logarithmic scale equal ratios take equal travel, so 12 to 24 gets as much of the
    // slider as 300 to 600. The small sizes stay easy to hit although the range is wide.
    addRow(s, {.icon = "textformat.size", .label = "Size", .value = clip.text.size, .lo = 12, .hi = 600,
               .logarithmic = true, .format = wholeText, .onChange = [e, id](double v) {
                   e->updateText(id, [v](TextStyle& st) { st.size = std::round(v); });
               }}, false);
    s->content()->addWidget(colorRow("Color", "paintpalette", std::nullopt, {}, clip.text.color, [e, id](RGBA c) {
        e->updateText(id, [c](TextStyle& st) { st.color = c; });
    }));

    // The outline: black, 6 wide and off until first used; any row change switches it on.
    const TextOutline outline = clip.text.outline.value_or(defaultTitleOutline());
    InspectorSection* o = addSection("Outline", true);
    // The section is marked only for an outline that can be seen: one that is stored, switched on
    // and wider than 0.
    o->setMarked(clip.text.outline && clip.text.outline->on && clip.text.outline->width > 0);
    // The function copies just the outline from one record to the other, so whatever the menu does
    // with it leaves the rest of the title alone.
    o->setMenu(edits_->sectionMenu("Outline", clip, {clip}, [](Clip& c, const Clip& stored) {
        c.text.outline = stored.text.outline;
    }, false, {}, {}));
    o->setAccessory(new CaptionEye(outline.on, [e, id] {
        e->effect({id}, [](Clip& c) {
            // The defaults are off. A first press therefore stores them with the switch on, which
            // is what the user asked for; after that a press just flips the stored switch and
            // keeps the width and colour.
            if (!c.text.outline) {
                TextOutline t = defaultTitleOutline();
                t.on = true;
                c.text.outline = t;
            } else {
                c.text.outline->on = !c.text.outline->on;
            }
        });
    }));
    const auto outlineEdit = [e, id](std::function<void(TextOutline&)> change) {
        e->updateText(id, [&](TextStyle& st) {
            // Starts from the stored outline when there is one, so that changing the colour keeps
            // the width and the other way round.
            TextOutline t = st.outline.value_or(defaultTitleOutline());
            t.on = true;
            change(t);
            st.outline = t;
        });
    };
    o->content()->addWidget(colorRow("Color", "paintpalette", outline.on, {}, outline.color, [outlineEdit](RGBA c) {
        outlineEdit([c](TextOutline& t) { t.color = c; });
    }));
    ParamRow* width = addRow(o, {.icon = "lineweight", .label = "Width", .value = outline.width, .lo = 1, .hi = 40,
                                 .format = wholeText, .onChange = [outlineEdit](double v) {
                                     outlineEdit([v](TextOutline& t) { t.width = std::round(v); });
                                 }}, false);
    if (!outline.on) {
        // Only the width row is dimmed here, since the colour row is told by its own argument that
        // the outline is off. The effect belongs to the row and is deleted with it.
        auto* dim = new QGraphicsOpacityEffect(width);
        dim->setOpacity(0.5);
        width->setGraphicsEffect(dim);
    }

    // The shadow: black, 60 %, blur 14, distance 5 and off until first used.
    const TextShadow shadow = clip.text.shadow.value_or(defaultTitleShadow());
    InspectorSection* sh = addSection("Shadow", true);
    sh->setMarked(clip.text.shadow && clip.text.shadow->on);
    sh->setMenu(edits_->sectionMenu("Shadow", clip, {clip}, [](Clip& c, const Clip& stored) {
        c.text.shadow = stored.text.shadow;
    }, false, {}, {}));
    sh->setAccessory(new CaptionEye(shadow.on, [e, id] {
        e->effect({id}, [](Clip& c) {
            if (!c.text.shadow) {
                TextShadow t = defaultTitleShadow();
                t.on = true;
                c.text.shadow = t;
            } else {
                c.text.shadow->on = !c.text.shadow->on;
            }
        });
    }));
    const auto shadowEdit = [e, id](std::function<void(TextShadow&)> change) {
        e->updateText(id, [&](TextStyle& st) {
            TextShadow t = st.shadow.value_or(defaultTitleShadow());
            t.on = true;
            change(t);
            st.shadow = t;
        });
    };
    sh->content()->addWidget(colorRow("Color", "paintpalette", shadow.on, {}, shadow.color, [shadowEdit](RGBA c) {
        shadowEdit([c](TextShadow& t) { t.color = c; });
    }));
    addRow(sh, {.icon = "circle.lefthalf.filled", .label = "Opacity", .value = shadow.opacity * 100, .lo = 0, .hi = 100,
                .format = percentText, .onChange = [shadowEdit](double v) {
                    shadowEdit([v](TextShadow& t) { t.opacity = std::round(v) / 100; });
                }}, false);
    addRow(sh, {.icon = "aqi.medium", .label = "Blur", .value = shadow.blur, .lo = 0, .hi = 60, .format = wholeText,
                .onChange = [shadowEdit](double v) { shadowEdit([v](TextShadow& t) { t.blur = std::round(v); }); }}, false);
    addRow(sh, {.icon = "arrow.down", .label = "Distance", .value = shadow.distance, .lo = 0, .hi = 60,
                .format = wholeText,
                .onChange = [shadowEdit](double v) { shadowEdit([v](TextShadow& t) { t.distance = std::round(v); }); }}, false);
    // The whole content is dimmed here. The rows still react, and the first change switches the
    // shadow on.
    sh->setContentOpacity(shadow.on ? 1 : 0.5);
}

void InspectorView::solidSection(const Clip& clip) {
    InspectorSection* s = addSection("Solid", false);
    s->setMenu(edits_->solidMenu(clip));
    InspectorEdits* e = edits_.get();
    const Uuid id = clip.id;
    s->content()->addWidget(colorRow("Fill", "paintbrush", std::nullopt, {}, clip.color, [e, id](RGBA c) {
        // The colour row gives no sign that choosing has ended, so the change is left to settle by
        // itself, as with the drop shadow's colour.
        e->settlingEffect({id}, [c](Clip& cl) { cl.color = c; });
    }));
}

void InspectorView::playbackSection(const std::vector<Clip>& clips, const ClipGroups& g) {
    // Decided by the first sourced clip alone, and only if it plays its source. The order of the
    // tests matters, because front() on an empty list is undefined.
    const bool hasRamp = !g.sourced.empty() && g.sourced.front().ramp && g.sourced.front().playsSource();
    const bool marked = g.offSpeed || hasRamp || g.offGain;
    InspectorSection* s = addSection("Playback", false);
    s->setMarked(marked);
    EditorModel* m = model_;
    InspectorEdits* e = edits_.get();
    Action reset;
    // Without anything to reset the action stays empty and is passed to the menu like that.
    if (marked) {
        const std::set<Uuid> volume = idsOf(g.audio);
        reset = [m, volume] { m->resetPlayback(volume); };
    }
    s->setMenu(e->playbackMenu(clips, g.sourced, g.audio, reset));
    if (!g.audio.empty()) {
        // Whole clips are copied here and not just their ids. setVolume thus receives them as they
        // stood when the row was built, along with the new value, for the whole length of the
        // drag.
        const std::vector<Clip> audio = g.audio;
        addRow(s, {.icon = "speaker.wave.2", .label = "Volume", .value = audio.front().gainDB, .lo = -60, .hi = 12,
                   .format = dbText, .onChange = [e, audio](double v) { e->setVolume(audio, v); }});
    }
    if (!g.sourced.empty()) {
        const Clip first = g.sourced.front();
        const std::set<Uuid> ids = g.ids;
        auto* ramp = new RampButton(hasRamp, std::nullopt, [e, first, ids] { e->toggleRamp(first, ids); });
        ramp->setObjectName("ramp");
        // Shown in percent of normal speed, so 10 to 5000 stands for a speed from 0.1 to 50. The
        // logarithmic scale keeps the part around 100 usable within so wide a range.
        addRow(s, {.icon = "clock.arrow.circlepath", .label = "Speed", .value = first.speed * 100, .lo = 10,
                   .hi = 5000, .logarithmic = true, .format = percentText,
                   .onEditing = [e](bool began) {
                       // beginSpeed is called before the first change. The origin is cleared at
                       // the end, still ahead of the commit, so that the next drag doesn't start
                       // from this one's values.
                       if (began)
                           e->beginSpeed();
                       else
                           e->speedOrigin.reset();
                   },
                   .onChange = [e, ids](double v) { e->speedChanged(v, ids); }, .inside = ramp});
        // The graph is also kept while rampOrigin is set, even if the first clip has no ramp at
        // that moment.
        if (hasRamp || e->rampOrigin) {
            const Uuid graphID = first.id;
            SpeedRampGraph::Callbacks cb;
            // The graph's handler goes through the same bracket as the rows. rampEnded therefore
            // runs before the commit, and the panel doesn't replace the graph during a drag.
            cb.onEditing = editing([e](bool began) {
                if (began)
                    e->rampBegan();
                else
                    e->rampEnded();
            });
            cb.onChange = [e, graphID, ids](const RampShape& shape, std::optional<double> position) {
                e->rampChanged(shape, position, graphID, ids);
            };
            cb.onSet = [e, ids](const RampShape& shape) { e->rampFinal(shape, ids); };
            s->content()->addWidget(new SpeedRampGraph(first, model_->project().fps, std::move(cb)));
        }
    }
}

// Builds the Transform section for one or more clips. The rows start from the first clip's values;
// edits go to all the clips, each held to its own limits. A clip without a transform counts as one
// with the defaults, and the section is marked only when the first clip differs from them.
void InspectorView::transformSection(const std::vector<Clip>& clips) {
    const ClipTransform t = clips.front().transform.value_or(ClipTransform{});
    InspectorSection* s = addSection("Transform", true);
    s->setMarked(!(t == ClipTransform{}));
    s->setMenu(edits_->transformMenu(clips));
    InspectorEdits* e = edits_.get();
    EditorModel* m = model_;
    const std::set<Uuid> ids = idsOf(clips);
    // Set only for a single clip. The playhead is moved to show the effect of a drag just then,
    // since several clips have no common moment to show.
    const std::optional<Uuid> single = clips.size() == 1 ? std::optional<Uuid>(clips.front().id) : std::nullopt;
    const double w = model_->project().width, h = model_->project().height;
    const TransformReach reach = transformReach(t);
    const double sign = reach.sign;
    // A vector keeps the clips in the order given, which the set of ids does not. The calls that
    // add or remove moves take this one.
    std::vector<Uuid> ordered;
    for (const Clip& c : clips) ordered.push_back(c.id);
    // A move button is lit only when all the clips have that move, so a mixed selection shows it
    // as off.
    const auto every = [&](auto has) { return std::all_of(clips.begin(), clips.end(), has); };
    // The move buttons inside the Scale, X and Y rows.
    const auto moveButton = [&](bool on, const QString& onHelp, const QString& offHelp, std::function<void()> action,
                                const QString& name) {
        auto* b = new RampButton(on, on ? onHelp : offHelp, std::move(action));
        b->setObjectName(name);
        return b;
    };
    auto* zoomButton = moveButton(every([](const Clip& c) { return c.transform && c.transform->zoom; }),
                                  tr("Remove the zoom"), tr("Zoom: move between the full frame and this scale over the clip"),
                                  [m, ordered] { m->toggleZoom(ordered); }, "zoomMove");
    addRow(s, {.icon = "arrow.up.left.and.arrow.down.right", .label = "Scale", .value = t.scale * 100, .lo = 5,
               .hi = 1000, .logarithmic = true, .format = percentText,
               .onEditing = [m, single](bool began) {
                   // One clip: the playhead goes where its zoom is fully in, so the change shows.
                   if (began && single) m->showZoomed(*single);
               },
               .onChange = [e, ids](double v) {
                   e->updateTransform(ids, [v](ClipTransform& tr) {
                       // Rounded to a tenth of a percent: 133.37 gives 1333.7, then 1334, stored
                       // as 1.334. The clamp from 0.05 to 10 matches the slider's 5 to 1000.
                       tr.scale = std::clamp(std::round(v * 10) / 1000, 0.05, 10.0);
                       // The offsets allowed depend on the scale, so they are fitted after it is
                       // set. Shrinking a clip would otherwise leave it shifted further than its
                       // new size allows.
                       tr.clampOffsets();
                   });
               },
               .inside = zoomButton});
    // Called here so that the graph comes directly under the Scale row. It adds nothing when none
    // of the clips has a zoom.
    zoomGraph(s, clips);
    // Offsets in pixels; a clip zoomed in keeps its own offset within its overhang.
    const auto axisRow = [&](const char* icon, const char* label, double shown, double size,
                             EditorModel::TransformAxis axis, bool isX) {
        const bool panned = every([isX](const Clip& c) { return c.transform && (isX ? c.transform->xMove : c.transform->yMove); });
        auto* pan = moveButton(panned, isX ? tr("Remove the X animation") : tr("Remove the Y animation"),
                               isX ? tr("Animate X: pan across the frame over the clip")
                                   : tr("Animate Y: tilt across the frame over the clip"),
                               [m, ordered, axis] { m->toggleAxisMove(axis, ordered); }, isX ? "xMove" : "yMove");
        // Offsets are stored as a fraction of the frame and shown in pixels, turned by sign so
        // that the slider and the picture move the same way. The small floor on the upper end
        // keeps the range from being empty when there is no reach at all.
        addRow(s, {.icon = icon, .label = label, .value = size * sign * shown, .lo = -(size * reach.reach),
                   .hi = std::max(size * reach.reach, 0.001), .format = wholeText,
                   .onEditing = [m, single, axis](bool began) {
                       if (began && single) m->showAxisTarget(*single, axis);
                   },
                   .onChange = [e, ids, sign, size, isX](double v) {
                       e->updateTransform(ids, [&](ClipTransform& tr) {
                           double p = sign * std::round(v) / size;
                           // A clip scaled above the frame may shift by half its overhang. At a
                           // scale of 1.5 that is 0.25 of the frame: in a width of 1920, 300
                           // pixels give 0.156 and are kept, while 600 give 0.3125 and are held at
                           // 0.25, or 480 pixels. The limit comes from each clip's own scale, so
                           // one drag can stop clips at different places.
                           if (tr.scale > 1.001) p = std::clamp(p, -(tr.scale - 1) / 2, (tr.scale - 1) / 2);
                           (isX ? tr.x : tr.y) = p;
                       });
                   },
                   .inside = pan});
        panGraph(s, clips, isX);
    };
    axisRow("arrow.left.and.right", "X", reach.shownX, w, EditorModel::TransformAxis::x, true);
    axisRow("arrow.up.and.down", "Y", reach.shownY, h, EditorModel::TransformAxis::y, false);

    std::vector<Clip> visual;
    // Only video and images can be turned. A selection without any gets no rotation row, and in a
    // mixed one the buttons change just these clips.
    for (const Clip& c : clips)
        if (c.kind == ClipKind::video || c.kind == ClipKind::image) visual.push_back(c);
    if (visual.empty()) return;
    const std::set<Uuid> turned = idsOf(visual);
    const auto turn = [e, turned](int d) {
        e->effect(turned, [d](Clip& c) {
            ClipTransform tr = c.transform.value_or(ClipTransform{});
            turnBy(tr, d);
            // A transform equal to the defaults is stored as none, so a clip turned back to where
            // it was is no different from one that was not touched.
            c.transform = tr == ClipTransform{} ? std::nullopt : std::optional<ClipTransform>(tr);
        });
    };
    auto* left = new TurnButton("rotate.left", "Rotate left 90°", [turn] { turn(-1); });
    left->setObjectName("rotateLeft");
    auto* right = new TurnButton("rotate.right", "Rotate right 90°", [turn] { turn(1); });
    right->setObjectName("rotateRight");
    auto* value = new QLabel(rotationText(visual));
    value->setObjectName("rotation");
    QFont f = pointFont(11.5);
    f.setStyleHint(QFont::Monospace);
    value->setFont(f);
    value->setStyleSheet(QString("color: %1;").arg(Theme::textDim().name()));
    value->setContentsMargins(0, 0, 10, 0);
    s->content()->addWidget(turnRow(left, right, value));
}

// The begin and end handler shared by the pan and zoom graphs. While a handle is dragged the time
// at the playhead is shown. At the end the move is committed first and the viewer is released
// after, so it returns to a picture that already holds the finished move.
std::function<void(bool)> InspectorView::moveGraphEditing() {
    EditorModel* m = model_;
    InspectorEdits* e = edits_.get();
    return editing([m, e](bool began) {
        m->state().setShowPlayheadTime(began);
        if (began) return;
        m->history().commitLive();
        // The viewer goes back to where it was before the drag previewed other times.
        if (e->zoomPlayhead) {
            const double back = *e->zoomPlayhead;
            e->zoomPlayhead.reset();
            m->transport().endPreview(back);
        } else if (!m->transport().isPlaying()) {
            m->transport().endPreview(m->transport().playhead());
        }
    });
}

// Gives a function that shows the frame at a time within the clip. Times count from the clip's
// start: for a clip starting at 12 s, a handle at 1.5 s shows 13.5 s. During playback it does
// nothing, so no place to return to is saved either.
std::function<void(double)> InspectorView::movePreview(double clipStart) {
    EditorModel* m = model_;
    InspectorEdits* e = edits_.get();
    return [m, e, clipStart](double time) {
        if (m->transport().isPlaying()) return;
        // Saved by the first preview only. Later ones in the same drag must not replace it, as the
        // viewer has already left its place by then.
        if (!e->zoomPlayhead) e->zoomPlayhead = m->transport().playhead();
        m->transport().previewAt(clipStart + time);
    };
}

// Adds the graph of the X or Y move under its row. It draws the first clip that has the move, and
// edits go to all the clips that have it. Clips without the move are not given one here, and
// without any such clip there is no graph.
void InspectorView::panGraph(InspectorSection* s, const std::vector<Clip>& clips, bool isX) {
    const auto has = [isX](const Clip& c) { return c.transform && (isX ? c.transform->xMove : c.transform->yMove); };
    const auto g = std::find_if(clips.begin(), clips.end(), has);
    if (g == clips.end()) return;
    const Clip graph = *g;
    std::set<Uuid> panned;
    for (const Clip& c : clips)
        if (has(c)) panned.insert(c.id);
    InspectorEdits* e = edits_.get();
    const ClipTransform& gt = *graph.transform;
    const double sc = gt.scale;
    PanAxis axis;
    // The furthest offset as a fraction of the frame. At a scale of 2 it is (2 - 1) / 2 = 0.5,
    // where the picture's edge meets the frame's edge; at 0.5 it is (0.5 + 1) / 2 = 0.75, where
    // the smaller picture has just left the frame. The 1.001 keeps rounding in a full-size clip
    // from counting as a zoom.
    axis.reach = sc > 1.001 ? std::max((sc - 1) / 2, 0.0) : (sc + 1) / 2;
    axis.dimension = isX ? model_->project().width : model_->project().height;
    axis.sign = sc > 1.001 ? -1 : 1;
    double target = isX ? gt.x : gt.y;
    // Held to the reach for drawing only, so that the end handle stays on the graph. The clip's
    // stored offset is not changed by this.
    if (sc > 1.001) target = std::clamp(target, -(sc - 1) / 2, (sc - 1) / 2);
    const double length = graph.duration;
    // Every panned clip gets the same move fitted to its length, held within its own overhang when zoomed in.
    const auto apply = [length, isX](Clip& c, const AxisMove& move, std::optional<double> to) {
        ClipTransform t = c.transform.value_or(ClipTransform{});
        AxisMove m = move.scaled(length, c.duration);
        const double s = t.scale;
        if (s > 1.001) {
            // Half the clip's own overhang, the same limit as in the X and Y rows: 0.2 at a scale
            // of 1.4. It holds the start of the move, and the offset where the move ends whenever
            // a new one is given. Without a new end the stored offset stays.
            const double r = (s - 1) / 2;
            m.from = std::clamp(m.from, -r, r);
            if (to) (isX ? t.x : t.y) = std::clamp(*to, -r, r);
        } else if (to) {
            (isX ? t.x : t.y) = *to;
        }
        (isX ? t.xMove : t.yMove) = m;
        c.transform = t == ClipTransform{} ? std::nullopt : std::optional<ClipTransform>(t);
    };
    AxisGraph::Callbacks cb;
    cb.onEditing = moveGraphEditing();
    const auto preview = movePreview(graph.start);
    cb.onChange = [e, panned, apply, preview](const AxisMove& move, double to, double time) {
        // The clips are changed before the preview is asked for, so the frame shown already has
        // the new move.
        e->liveEffect(panned, [&](Clip& c) { apply(c, move, to); });
        preview(time);
    };
    cb.onSet = [e, panned, apply](const AxisMove& move) {
        // Sets a finished move as one step, outside a drag, and leaves each clip's own end
        // position alone.
        e->effect(panned, [&](Clip& c) { apply(c, move, std::nullopt); });
    };
    auto* view = new AxisGraph(graph, isX ? *gt.xMove : *gt.yMove, target, axis, model_->project().fps, std::move(cb));
    view->setObjectName(isX ? "panX" : "panY");
    s->content()->addWidget(view);
}

// The counterpart of panGraph for the zoom: it draws the first clip that zooms and edits all that
// do. Here the move ends at the clip's scale, as a pan ends at its offset.
void InspectorView::zoomGraph(InspectorSection* s, const std::vector<Clip>& clips) {
    const auto g = std::find_if(clips.begin(), clips.end(), [](const Clip& c) { return c.transform && c.transform->zoom; });
    if (g == clips.end()) return;
    const Clip graph = *g;
    std::set<Uuid> zoomed;
    for (const Clip& c : clips)
        if (c.transform && c.transform->zoom) zoomed.insert(c.id);
    InspectorEdits* e = edits_.get();
    const double length = graph.duration;
    // Every zoomed clip gets the same move fitted to its own length.
    const auto apply = [length](Clip& c, const ZoomMove& move, std::optional<double> scale) {
        ClipTransform t = c.transform.value_or(ClipTransform{});
        t.zoom = move.scaled(length, c.duration);
        // A drag can change the scale the zoom arrives at, and the offsets are then fitted to it.
        // When only the move is set, no scale is passed and the clips keep their different scales.
        if (scale) {
            t.scale = *scale;
            t.clampOffsets();
        }
        c.transform = t == ClipTransform{} ? std::nullopt : std::optional<ClipTransform>(t);
    };
    ZoomGraph::Callbacks cb;
    cb.onEditing = moveGraphEditing();
    const auto preview = movePreview(graph.start);
    cb.onChange = [e, zoomed, apply, preview](const ZoomMove& move, double scale, double time) {
        e->liveEffect(zoomed, [&](Clip& c) { apply(c, move, scale); });
        preview(time);
    };
    cb.onSet = [e, zoomed, apply](const ZoomMove& move) {
        e->effect(zoomed, [&](Clip& c) { apply(c, move, std::nullopt); });
    };
    s->content()->addWidget(new ZoomGraph(graph, *graph.transform->zoom, graph.transform->scale, model_->project().fps,
                                          std::move(cb)));
}

void InspectorView::textTransformSection(const Clip& clip) {
    const double w = model_->project().width, h = model_->project().height;
    const TextStyle st = clip.text;
    // Positions are fractions that come out of a division, so they are compared with a tolerance.
    // One pixel in a width of 1920 is about 0.0005, far more than this, so a shift by a single
    // pixel still marks the section.
    const bool centred = std::fabs(st.x - 0.5) < 0.000001 && std::fabs(st.y - 0.5) < 0.000001;
    InspectorSection* s = addSection("Transform", true);
    s->setMarked(!centred);
    s->setMenu(edits_->titlePositionMenu(clip));
    InspectorEdits* e = edits_.get();
    const std::set<Uuid> ids{clip.id};
    // The title's position is a fraction of the frame, with 0.5 in the middle, and the row shows
    // pixels from the middle. In a width of 1920, 0.75 is shown as 480, and 480 / 1920 + 0.5 leads
    // back to 0.75.
    addRow(s, {.icon = "arrow.left.and.right", .label = "X", .value = (st.x - 0.5) * w, .lo = -w / 2, .hi = w / 2,
               .format = wholeText, .onChange = [e, ids, w](double v) {
                   e->liveEffect(ids, [v, w](Clip& c) { c.text.x = std::round(v) / w + 0.5; });
               }});
    addRow(s, {.icon = "arrow.up.and.down", .label = "Y", .value = (st.y - 0.5) * h, .lo = -h / 2, .hi = h / 2,
               .format = wholeText, .onChange = [e, ids, h](double v) {
                   e->liveEffect(ids, [v, h](Clip& c) { c.text.y = std::round(v) / h + 0.5; });
               }});
}

void InspectorView::transitionSection(const std::vector<Clip>& clips) {
    const Project& p = model_->project();
    const Cuts cuts = findCuts(p, clips);
    // A single clip that meets no other gets no section at all. With several selected the section
    // appears and says why it has nothing to offer.
    if (cuts.incoming.empty() && cuts.outgoing.empty() && clips.size() < 2) return;
    InspectorSection* s = addSection("Transitions", true);
    if (cuts.incoming.empty() && cuts.outgoing.empty()) {
        s->content()->addWidget(note(tr("None of these clips meet another on their track."), 10.5, Theme::textFaint()));
        return;
    }
    bool marked = false;
    // A transition is stored in the clip after the cut, so both lists are checked through the into
    // clip.
    for (const auto* list : {&cuts.incoming, &cuts.outgoing})
        for (const Cut& c : *list) marked = marked || c.into.transitionIn.has_value();
    s->setMarked(marked);
    EditorModel* m = model_;
    // Builds the menu and the length for one side of the selection. The clips changed are those
    // after the cuts: for In the selected ones, for Out the ones that follow them. The helper runs
    // at once and captures by reference, while its actions copy the ids.
    const auto group = [&](const QString& label, const std::vector<Cut>& list) {
        if (list.empty()) return;
        std::set<Uuid> into;
        for (const Cut& c : list) into.insert(c.into.id);
        // Cuts into clips on locked tracks are listed and counted, never changed.
        const std::set<Uuid> ids = p.unlocked(into);
        const auto& first = list.front().into.transitionIn;
        // The length a new transition starts with: that of the first cut, or half a second if it
        // has none.
        const double fallback = first ? first->duration : 0.5;
        std::vector<MenuEntry> kinds{
            {tr("None"), true, false, [m, ids] { m->setTransitions(ids, [](std::optional<Transition>& t) { t.reset(); }); }},
            {{}, true, true, {}}};
        for (auto k : {TransitionKind::dissolve, TransitionKind::dipToBlack, TransitionKind::wipe})
            kinds.push_back({transitionName(k), true, false, [m, ids, k, fallback] {
                                 m->setTransitions(ids, [k, fallback](std::optional<Transition>& t) {
                                     // Changing the kind keeps the length of a clip that already
                                     // has a transition. The fallback is just for clips that get
                                     // their first one.
                                     t = Transition{k, t ? t->duration : fallback};
                                 });
                             }});
        auto* menu = new MenuField(first ? transitionName(first->kind) : tr("None"), 26, kinds);
        menu->setObjectName("transition" + label);
        s->content()->addWidget(menuRow(label, label == "In" ? "arrow.right.to.line" : "arrow.right.to.line.compact",
                                        menu));
        // The length is shown only when the first cut has a transition, since its value fills the
        // row.
        if (!first) return;
        addRow(s, {.icon = "timer", .label = "Length", .value = first->duration, .lo = 0.1, .hi = 5,
                   .format = [](double v) { return QString::asprintf("%.2fs", v); },
                   .onEditing = [m, ids](bool began) {
                       // After the length is committed, the clips at the cuts make room for it (a step of its own).
                       if (!began) {
                           // The row's own handler runs ahead of the wrapper's commit, so the
                           // length is committed here; otherwise making room would fall into the
                           // same step.
                           m->history().commitLive();
                           m->makeRoomForTransitions(ids);
                       }
                   },
                   .onChange = [m, ids](double v) {
                       // When all the clips after the cuts are on locked tracks there is nothing
                       // to change, and no live edit is opened.
                       if (ids.empty()) return;
                       const double d = std::round(v * 100) / 100;
                       m->history().live(false, [&](Project& pr) {
                           pr.clips.mutateWhere([&](const Clip& c) { return ids.contains(c.id); }, [d](Clip& c) {
                               // Only the transitions that exist are changed. Clips in the group
                               // without one stay that way.
                               if (c.transitionIn) c.transitionIn->duration = d;
                           });
                       });
                   }});
        if (const auto text = transitionNote(p, list))
            s->content()->addWidget(indented(note(*text, 10, Theme::textFaint()), 26));
    };
    group("In", cuts.incoming);
    group("Out", cuts.outgoing);
}

void InspectorView::fadeSection(const QString& title, const std::vector<Clip>& clips) {
    const Clip& first = clips.front();
    InspectorSection* s = addSection(title, true);
    s->setMarked(first.fadeIn > 0 || first.fadeOut > 0);
    s->setMenu(edits_->fadeMenu(title, clips));
    InspectorEdits* e = edits_.get();
    const std::set<Uuid> ids = idsOf(clips);
    const double most = fadeMaximum(first);
    const double fps = model_->project().fps;
    const double step = fadeStep(fps);
    const auto text = [](double v) { return QString::asprintf("%.2fs", v); };
    // Makes the handler for one of the two curve menus; in chooses which of the clip's curves it
    // writes.
    const auto curve = [e, ids](bool in) {
        return [e, ids, in](FadeCurve c) {
            e->effect(ids, [in, c](Clip& clip) { (in ? clip.fadeInCurve : clip.fadeOutCurve) = c; });
        };
    };
    // Fades fall on whole frames, and the two fades of a clip never overlap.
    addRow(s, {.icon = "fade.in", .label = "Fade In", .value = first.fadeIn, .lo = 0, .hi = most, .step = step,
               .format = text,
               .onChange = [e, ids, fps](double v) {
                   // The limit comes from each clip and not from the row. A clip of 4 s with a
                   // fade out of 1.5 s takes a fade in of at most 2.5 s, even if the slider, made
                   // for the first clip, goes further.
                   e->liveEffect(ids, [v, fps](Clip& c) { c.fadeIn = fadeOnFrames(v, fps, c.duration - c.fadeOut); });
               },
               .trailing = new CurveMenu(first.fadeInCurve.value_or(FadeCurve::linear), true, first.fadeIn > 0,
                                       curve(true))});
    addRow(s, {.icon = "fade.out", .label = "Fade Out", .value = first.fadeOut, .lo = 0, .hi = most, .step = step,
               .format = text,
               .onChange = [e, ids, fps](double v) {
                   e->liveEffect(ids, [v, fps](Clip& c) { c.fadeOut = fadeOnFrames(v, fps, c.duration - c.fadeIn); });
               },
               .trailing = new CurveMenu(first.fadeOutCurve.value_or(FadeCurve::linear), false, first.fadeOut > 0,
                                       curve(false))});
}

void InspectorView::voiceIsolationSection(const std::vector<Clip>& audio) {
    auto v = edits_->voiceIsolationSection(audio);
    // Nothing comes back when the section doesn't apply to these clips, and it is then left out.
    if (!v) return;
    InspectorSection* s = addSection("Voice Isolation", false);
    s->setAccessory(new CaptionEye(v->first.on, v->eye));
    s->setMenu(v->menu);
    // A set, so several clips cut from the same file are followed as one. Clips without an asset
    // have no file to follow.
    std::set<Uuid> files;
    for (const Clip& c : v->carriers)
        if (c.assetID) files.insert(*c.assetID);
    s->setStatus(new EnhanceStatus(model_->library().media(), std::move(files)));
    InspectorEdits* e = edits_.get();
    const std::set<Uuid> ids = v->ids;
    ParamRow* row = addRow(s, {.icon = "waveform", .label = "Amount", .value = v->first.amount, .lo = 0, .hi = 100,
                               .resetTo = 100, .format = percentText, .onChange = [e, ids](double x) {
                                   e->liveEffect(ids, [x](Clip& c) {
                                       // Changes the amount only where the effect exists, so a
                                       // drag does not add it to a clip. Whole percents are
                                       // stored.
                                       if (c.voiceIsolation) c.voiceIsolation->amount = std::round(x);
                                   });
                               }});
    // The amount stays readable while the effect is off. The dimming belongs to the row and goes
    // with it at the next rebuild.
    if (!v->first.on) {
        auto* dim = new QGraphicsOpacityEffect(row);
        dim->setOpacity(0.5);
        row->setGraphicsEffect(dim);
    }
}

}  // namespace qf::inspector
