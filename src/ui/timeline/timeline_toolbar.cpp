/*
 * Builds the row of timeline controls and keeps it in step with the editor. A click only changes
 * the model, its state or its view; the control does not alter its own look. The state's change
 * signals then run sync, which reads the flags back and sets the keys and chips, so a change made
 * elsewhere shows here as well. The range readout follows the project instead: syncRange creates
 * and removes it as in and out points come and go.
 */
#include "ui/timeline/timeline_toolbar.h"

#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/timeline_view_state.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "ui/timeline/range_readout.h"

namespace qf {

namespace {

QFont chipFont() { return pointFont(11.5, QFont::Medium); }

// The English text is the lookup key, and Qt gives it back unchanged when it finds no translation.
// Controls store the English and translate on use, so measuring and painting must both go through
// here or the width would not fit the text.
QString translated(const QString& english) {
    return QCoreApplication::translate("TimelineToolbar", english.toUtf8().constData());
}

// Rounded up so the last letter is not cut off: an advance of 30.2 with an inset of 8 gives 46.2,
// hence 47.
int textWidth(const QString& text, double inset) {
    return static_cast<int>(std::ceil(QFontMetricsF(chipFont()).horizontalAdvance(translated(text)) + 2 * inset));
}

void fillRounded(QPainter& p, const QRectF& r, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, color);
}

// The two tool keys on a rounded Theme.bg plate.
class ToolGroup : public QWidget {
public:
    static constexpr int kInset = 3;
    static constexpr int kGap = 2;
    static constexpr double kCorner = 9;

    // Only sets up the row; the toolbar adds the keys through layout() after making them.
    explicit ToolGroup(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(kInset, kInset, kInset, kInset);
        row->setSpacing(kGap);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        fillRounded(p, QRectF(rect()), kCorner, Theme::bg());
    }
};

// Holds one item with extra room at its leading edge.
QWidget* leadingRoom(QWidget* parent, QWidget* item, double room) {
    auto* slot = new QWidget(parent);
    auto* row = new QHBoxLayout(slot);
    row->setContentsMargins(static_cast<int>(room), 0, 0, 0);
    row->setSpacing(0);
    // A null item leaves an empty slot that can be filled later, as the range slot is.
    if (item) row->addWidget(item, 0, Qt::AlignVCenter);
    return slot;
}

}  // namespace

namespace toolbar {

// A chip that is off keeps a fifth of the dim colour's alpha at rest and three fifths at full
// hover (0.2 + 0.4), so even then it stays fainter than one that is on, which starts at the full
// dim colour.
QColor chipTextColor(bool on, double hover) {
    if (on) return mixColor(Theme::textDim(), Theme::text(), hover);
    QColor c = Theme::textDim();
    c.setAlphaF(static_cast<float>(c.alphaF() * (0.2 + 0.4 * hover)));
    return c;
}

QColor actionTextColor(double hover) { return mixColor(Theme::textDim(), Theme::text(), hover); }

double actionOpacity(bool enabled) { return enabled ? 1.0 : 0.4; }

}  // namespace toolbar

// ---- ToolKey ------------------------------------------------------------------------------------

ToolKey::ToolKey(QString symbol, bool on, QString help, std::function<void()> action, QWidget* parent)
    : HoverArea(parent), symbol_(std::move(symbol)), on_(on), action_(std::move(action)) {
    setFixedSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
    setToolTip(translated(help));
}

// sync calls this on every signal it listens to, whichever flag changed, so an unchanged value
// returns before asking for a repaint.
void ToolKey::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
}

void ToolKey::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    if (on_) {
        fillRounded(p, r, 6, Theme::raised());
        QPainterPath border;
        // Moved in by half a point, with the radius cut to match, so the 1-point stroke lies
        // wholly inside the widget instead of being clipped at its edge.
        border.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        p.strokePath(border, QPen(Theme::ink(0.1), 1));
    }
    const QColor color = on_ ? Theme::text() : mixColor(Theme::textDim(), Theme::text(), hoverLevel());
    // The glyph's box is 14.4 points square and centred: in a key 30 wide it would leave 7.8 at
    // each side.
    const double side = 12 * 1.2;
    Glyph::paint(p, symbol_, QRectF((r.width() - side) / 2, (r.height() - side) / 2, side, side), color,
                 QFont::Medium);
}

// Acts on release, and only if clickedInside accepts it. on_ is left alone here; it changes when
// the state's signal comes back through setOn.
void ToolKey::mouseReleaseEvent(QMouseEvent* event) {
    if (clickedInside(*this, *event) && action_) action_();
}

// ---- ToggleChip ----------------------------------------------------------------------------------

ToggleChip::ToggleChip(QString title, bool on, QString help, std::function<void()> action, QWidget* parent)
    : HoverArea(parent), title_(std::move(title)), on_(on), action_(std::move(action)) {
    // The width is fixed from the translation in force when the chip is made.
    setFixedSize(textWidth(title_, kInset), static_cast<int>(kHeight));
    setToolTip(translated(help));
}

QSize ToggleChip::sizeHint() const { return {textWidth(title_, kInset), static_cast<int>(kHeight)}; }

void ToggleChip::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
}

void ToggleChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The backing fades in with the hover: its alpha is the palette's hover value times the level,
    // so at rest it is fully transparent.
    fillRounded(p, QRectF(rect()), 7, Theme::ink(Theme::palette().hoverAlpha * hoverLevel()));
    p.setFont(chipFont());
    p.setPen(toolbar::chipTextColor(on_, hoverLevel()));
    p.drawText(rect(), Qt::AlignCenter, translated(title_));
}

void ToggleChip::mouseReleaseEvent(QMouseEvent* event) {
    if (clickedInside(*this, *event) && action_) action_();
}

// ---- TextAction -----------------------------------------------------------------------------------

TextAction::TextAction(QString title, QString help, std::function<void()> action, QWidget* parent)
    : HoverArea(parent), title_(std::move(title)), action_(std::move(action)) {
    setFixedSize(textWidth(title_, kInset), static_cast<int>(kHeight));
    setToolTip(translated(help));
}

QSize TextAction::sizeHint() const { return {textWidth(title_, kInset), static_cast<int>(kHeight)}; }

void TextAction::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Applies to everything drawn after it, backing and text alike.
    p.setOpacity(toolbar::actionOpacity(isEnabled()));
    // A disabled action takes no hover, so it shows none either.
    const double hover = isEnabled() ? hoverLevel() : 0.0;
    fillRounded(p, QRectF(rect()), 7, Theme::ink(Theme::palette().hoverAlpha * hover));
    p.setFont(chipFont());
    p.setPen(toolbar::actionTextColor(hover));
    p.drawText(rect(), Qt::AlignCenter, translated(title_));
}

void TextAction::mouseReleaseEvent(QMouseEvent* event) {
    if (isEnabled() && clickedInside(*this, *event) && action_) action_();
}

// The opacity and the hover shown both depend on the enabled state, so a change of it calls for a
// repaint.
void TextAction::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) update();
    HoverArea::changeEvent(event);
}

// ---- the bar ---------------------------------------------------------------------------------------

TimelineToolbar::TimelineToolbar(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedHeight(static_cast<int>(toolbar::kHeight));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(static_cast<int>(toolbar::kInset), 0, static_cast<int>(toolbar::kInset), 0);
    row_->setSpacing(static_cast<int>(toolbar::kSpacing));

    auto* tools = new ToolGroup(this);
    // The keys and chips are all made off; the sync at the end of the constructor gives them their
    // real state.
    select_ = new ToolKey(QStringLiteral("cursorarrow"), false, QStringLiteral("Select (V or A)"),
                          [this] { model_.state().setTool(Tool::move); }, tools);
    cut_ = new ToolKey(QStringLiteral("scissors"), false, QStringLiteral("Cut (C)"),
                       [this] { model_.state().setTool(Tool::cut); }, tools);
    tools->layout()->addWidget(select_);
    tools->layout()->addWidget(cut_);
    row_->addWidget(tools, 0, Qt::AlignVCenter);

    split_ = new TextAction(QStringLiteral("Split"), QStringLiteral("Split at Playhead (Ctrl+K)"),
                            [this] { model_.splitAtPlayhead(); }, this);
    delete_ = new TextAction(QStringLiteral("Delete"), QStringLiteral("Delete (Backspace)"),
                             [this] { model_.deleteSelected(false); }, this);
    row_->addWidget(split_, 0, Qt::AlignVCenter);
    row_->addWidget(delete_, 0, Qt::AlignVCenter);

    // Holds the readout's place in the row between the actions and the stretch, so syncRange can
    // add it later without working out a position.
    rangeSlot_ = leadingRoom(this, nullptr, toolbar::kExtraLead);
    row_->addWidget(rangeSlot_, 0, Qt::AlignVCenter);
    // Takes up the spare width, which pushes the chips and the fit button to the right end.
    row_->addStretch(1);

    // The callback flips the flag as it stands in the state at the click, not the chip's own copy,
    // so the two cannot drift apart through clicks.
    strip_ = new ToggleChip(QStringLiteral("Strip"), false,
                            QStringLiteral("Filmstrip: pictures in clips. Off shows clips as flat color by type"),
                            [this] { model_.state().setThumbnails(!model_.state().thumbnails()); }, this);
    snap_ = new ToggleChip(QStringLiteral("Snap"), false, QStringLiteral("Snapping (S)"),
                           [this] { model_.state().setSnapping(!model_.state().snapping()); }, this);
    sticky_ = new ToggleChip(QStringLiteral("Sticky"), false,
                             QStringLiteral("Sticky Edges (R): clips touching a clip that changes length move with it"),
                             [this] { model_.state().setSticky(!model_.state().sticky()); }, this);
    skim_ = new ToggleChip(QStringLiteral("Skim"), false,
                           QStringLiteral("Skimming (K): hover the timeline to preview frames"),
                           [this] { model_.state().setSkimming(!model_.state().skimming()); }, this);
    audio_ = new ToggleChip(QStringLiteral("Audio"), false,
                            QStringLiteral("Audio Scrubbing (Shift+S): hear sound while dragging the playhead or skimming"),
                            [this] { model_.state().setAudioScrub(!model_.state().audioScrub()); }, this);
    for (ToggleChip* chip : {strip_, snap_, sticky_, skim_, audio_}) row_->addWidget(chip, 0, Qt::AlignVCenter);

    // Made without a parent; adding it to the slot's layout gives it one, and with it an owner.
    fit_ = new IconButton(QStringLiteral("arrow.left.and.right"), false, 28, QStringLiteral("Zoom to Fit (Shift+Z)"), 0,
                          [this] { model_.view().zoomToFit(); });
    row_->addWidget(leadingRoom(this, fit_, toolbar::kExtraLead), 0, Qt::AlignVCenter);

    // The loop needs one common pointer type, so a signal can join this list only if its signature
    // matches the others. One with different arguments needs its own connect.
    for (auto signal : {&EditorState::toolChanged, &EditorState::snappingChanged, &EditorState::skimmingChanged,
                        &EditorState::thumbnailsChanged, &EditorState::audioScrubChanged, &EditorState::stickyChanged,
                        &EditorState::selectionChanged, &EditorState::mediaSelectionChanged,
                        &EditorState::folderSelectionChanged})
        connect(&model_.state(), signal, this, &TimelineToolbar::sync);
    connect(&model_.history(), &DocumentHistory::projectChanged, this, &TimelineToolbar::syncRange);
    // Colours are read while painting, so a repaint is enough to follow a change of look. The
    // search goes through all levels, which reaches the keys inside their plate and the widgets
    // inside the slots.
    connect(&ThemeStore::shared(), &ThemeStore::resolvedChanged, this, [this] {
        for (QWidget* w : findChildren<QWidget*>()) w->update();
        update();
    });
    sync();
    syncRange();
}

void TimelineToolbar::sync() {
    select_->setOn(model_.state().tool() == Tool::move);
    cut_->setOn(model_.state().tool() == Tool::cut);
    // Any one of the three selections enables Delete, so it works for picked media or folders even
    // with no clip selected.
    delete_->setEnabled(!model_.state().selection().empty() || !model_.state().mediaSelection().empty() ||
                        !model_.state().folderSelection().empty());
    strip_->setOn(model_.state().thumbnails());
    snap_->setOn(model_.state().snapping());
    sticky_->setOn(model_.state().sticky());
    skim_->setOn(model_.state().skimming());
    audio_->setOn(model_.state().audioScrub());
}

// Brings the readout in line with the project and does nothing when it already matches, so it can
// run on every project change. The pointer itself records whether a readout exists.
void TimelineToolbar::syncRange() {
    const Project& p = model_.project();
    // One point is enough: a range with only an in point or only an out point still shows the
    // readout.
    const bool shown = p.inPoint.has_value() || p.outPoint.has_value();
    if (shown && !readout_) {
        readout_ = new RangeReadout(model_, ThemeStore::shared(), rangeSlot_);
        rangeSlot_->layout()->addWidget(readout_);
    } else if (!shown && readout_) {
        // Made afresh when a point is set again, so its hover starts over.
        // Deleted later: its own clear button may be mid-click.
        readout_->hide();
        // The object lives on until the event loop gets to it. Clearing the pointer right away
        // lets a point set before then build a new readout.
        readout_->deleteLater();
        readout_ = nullptr;
    }
    // A hidden slot takes no room in the row, so its leading margin goes too.
    rangeSlot_->setVisible(shown);
}

void TimelineToolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
    // The faint light along the top edge.
    p.fillRect(QRectF(0, 0, width(), 1), Theme::ink(0.045));
}

}  // namespace qf
