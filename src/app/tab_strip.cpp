/*
 * Draws a row of document tabs with a "+" after them, and moves tabs that don't fit into a menu
 * behind a "more tabs" button. Workspace signals queue one refresh, which matches the tab items to
 * the open models, gives each its state and then lays out the row. Layout first chooses the tabs
 * that stay visible, then shares the width among them by their natural widths. Clicks change only
 * the workspace, and the row follows through its signals. Items and menu actions check that their
 * model still exists before using it, since a tab can close while they are still around.
 */
#include "app/tab_strip.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "editor/document_history.h"
#include "ui/look/controls.h"
#include "app/shortcuts.h"
#include "ui/look/theme.h"
#include "app/workspace.h"
#include "editor/editor_model.h"

namespace qf {

namespace {

// The room one more tab needs: its least width and the gap after it.
constexpr double kTabStep = TabStrip::kMinTab + TabStrip::kSpacing;
// The overflow button's room beside the row.
constexpr double kMoreButton = 124;

// Both the measuring in naturalWidth() and the painting in paintEvent() are built from these
// distances, so a change in one of the two methods has to be made in the other.
constexpr double kLead = 13;        // before the title
constexpr double kTrailClose = 6;   // after the "x"
constexpr double kTrailPlain = 13;  // after the title without an "x"
constexpr double kContentGap = 6;
constexpr double kDot = 5;
constexpr double kCloseSide = 16;

// The English text is the lookup key within the "TabStrip" context, so rewording a string here
// drops its existing translations until they are updated.
QString t(const char* text) { return QCoreApplication::translate("TabStrip", text); }

// Only the first combination is shown, even when the command has several. The fallback appears
// when the command has no combination at all.
QString firstComboText(const ShortcutStore& keys, ShortcutAction action, const char* fallback) {
    const auto combos = keys.combos(action);
    return combos.empty() ? QString::fromUtf8(fallback) : combos.front().display();
}

// Measuring, eliding and painting must use this same font, or titles would be cut or centred by
// the wrong width.
QFont tabFont() { return pointFont(12.5, QFont::Medium); }

}  // namespace

// ---- arithmetic -------------------------------------------------------------------------

TabStrip::Split TabStrip::split(int tabCount, int activeIndex, double width) {
    // Indexes rather than items go in and out, so the choice depends on nothing but the three
    // arguments. Each index lands in exactly one of the two lists, in ascending order.
    Split out;
    const int n = std::max(0, tabCount);
    // The test uses the least tab width, so tabs are squeezed down to that before one is hidden.
    if (width >= kTabStep * n + kPlusWidth) {
        out.shown.resize(static_cast<std::size_t>(n));
        std::iota(out.shown.begin(), out.shown.end(), 0);
        return out;
    }
    // The overflow button's room is a fixed estimate here, because its text depends on the number
    // of hidden tabs, which is still being worked out. At least one tab stays visible however
    // narrow the strip is.
    const int count = std::max(1, static_cast<int>(std::trunc((width - kPlusWidth - kMoreButton - kStackSpacing) / kTabStep)));
    const int active = activeIndex >= 0 && activeIndex < n ? activeIndex : 0;
    // The window normally covers the last tabs, and moves left only as far as needed to end at the
    // active one. With 10 tabs and room for 4, active 9 shows 6 to 9, active 5 shows 2 to 5, and
    // active 2 shows 0 to 3 because the start is clamped to 0.
    int start = std::max(0, n - count);
    if (active < start) start = std::max(0, active - count + 1);
    const int end = std::min(start + count, n);
    for (int i = 0; i < n; ++i) (i >= start && i < end ? out.shown : out.hidden).push_back(i);
    return out;
}

std::vector<double> TabStrip::widths(const std::vector<double>& naturalTabWidths, double plusWidth, double available) {
    // Narrow tabs keep their natural width and the wide ones split what is left evenly. With 400
    // to share and natural widths 80, 200 and 200, the first share is 133, so 80 fits. That leaves
    // 320, a share of 160, and both others get 160.
    const std::size_t k = naturalTabWidths.size();
    std::vector<double> out(k);
    std::vector<double> natural(k);
    for (std::size_t i = 0; i < k; ++i) natural[i] = std::min(naturalTabWidths[i], kMaxTab);
    // One gap is counted per tab, including the one between the last tab and the "+".
    double remaining = available - plusWidth - kSpacing * static_cast<double>(k);
    std::vector<std::size_t> order(k);
    std::iota(order.begin(), order.end(), 0);
    // Sorting indexes instead of widths lets each result be written back to its tab's own
    // position. Going from narrow to wide means a tab that fits can only raise the share of those
    // after it.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return natural[a] < natural[b]; });
    for (std::size_t at = 0; at < order.size(); ++at) {
        const double share = remaining / static_cast<double>(order.size() - at);
        const double w = natural[order[at]];
        if (w <= share) {
            out[order[at]] = w;
            remaining -= w;
            continue;
        }
        // The remaining tabs are at least as wide as this one, so none of them fits either and
        // they take the same share. The lower limit wins over the available width, so the row can
        // come out wider than `available`.
        for (std::size_t rest = at; rest < order.size(); ++rest) out[order[rest]] = std::max(kMinTab, share);
        break;
    }
    // The result has one entry more than the input: the last is the "+" button's.
    out.push_back(plusWidth);
    return out;
}

QString TabStrip::moreTabsText(int hidden) {
    if (hidden == 1) return t("1 more tab");
    // The placeholder is part of the translation key and is filled in after the lookup, so a
    // translation must keep it. A count of 3 gives "3 more tabs" in English.
    return t("%lld more tabs").replace("%lld", QString::number(hidden));
}

QString TabStrip::overflowTitle(const QString& title, bool unsaved) { return unsaved ? title + QString::fromUtf8(" •") : title; }

QString TabStrip::closeTooltip(const ShortcutStore& keys) {
    return t("Close Tab (%@)").replace("%@", firstComboText(keys, ShortcutAction::closeTab, "Ctrl+W"));
}

QString TabStrip::newTabTooltip(const ShortcutStore& keys) {
    return t("New Tab (%@)").replace("%@", firstComboText(keys, ShortcutAction::new_, "Ctrl+N"));
}

TabStrip::CloseButton TabStrip::closeButton(bool single, bool blank, bool active) {
    // A sole blank tab has no "x". A sole tab with content has one that shows on hover, as do
    // inactive tabs. The active tab among several shows it permanently.
    if (single && blank) return {false, false};
    return {true, active && !single};
}


// ---- the small round buttons: a tab's "x" and the "+" -----------------------------------

class TabCircleButton : public HoverArea {
public:
    TabCircleButton(QString symbol, double points, QFont::Weight weight, double side, double hoverAlpha,
                    std::function<void()> action, QWidget* parent)
        : HoverArea(parent), symbol_(std::move(symbol)), points_(points), weight_(weight), hoverAlpha_(hoverAlpha),
          action_(std::move(action)) {
        setFixedSize(static_cast<int>(side), static_cast<int>(side));
    }
    // A tab's "x" fades in and out with its tab's hover.
    void setOpacity(double opacity) {
        // The tab sets this on each hover and state change, so an equal value must not cause a
        // repaint.
        if (opacity == opacity_) return;
        opacity_ = opacity;
        update();
    }
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity_);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::ink(hoverAlpha_ * hoverLevel()));
        p.drawEllipse(QRectF(rect()));
        const double side = points_ * 1.05;
        const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
        Glyph::paint(p, symbol_, box, mixColor(Theme::textDim(), Theme::text(), hoverLevel()), weight_);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        // Only the circle inside the square widget counts, so a release in a corner does nothing.
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        // The action may close the tab this button sits on: run it last.
        if (circle.contains(event->position()) && action_) action_();
    }

private:
    QString symbol_;
    double points_;
    QFont::Weight weight_;
    double hoverAlpha_;
    std::function<void()> action_;
    double opacity_ = 1;
};

// ---- the overflow button ------------------------------------------------------------------

class MoreTabsButton : public HoverArea {
public:
    MoreTabsButton(const TabStrip& strip, QWidget* parent) : HoverArea(parent), strip_(strip) {}
    void setCount(int hidden) {
        text_ = TabStrip::moreTabsText(hidden);
        // Left margin, text, gap, arrow and right margin, in the order paintEvent() draws them;
        // the numbers there must match. A text 60 wide gives 98.9, rounded up to 99.
        const double w = 12 + QFontMetricsF(tabFont()).horizontalAdvance(text_) + 5 + 9 * 1.1 + 12;
        setFixedWidth(static_cast<int>(std::ceil(w)));
        update();
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.fillPath(capsule, Theme::ink(0.04 + 0.04 * hoverLevel()));
        const QColor color = mixColor(Theme::textDim(), Theme::text(), hoverLevel());
        p.setFont(tabFont());
        p.setPen(color);
        const double textWidth = QFontMetricsF(tabFont()).horizontalAdvance(text_);
        p.drawText(QRectF(12, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
        const double side = 9 * 1.1;
        Glyph::paint(p, "chevron.down", QRectF(12 + textWidth + 5, (height() - side) / 2, side, side), color,
                     QFont::DemiBold);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!clickedInside(*this, *event)) return;
        // The menu has no parent, so deleting itself on close is what frees it. popup() returns at
        // once, which is why the menu can't be a local variable.
        QMenu* menu = strip_.makeOverflowMenu(nullptr);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(QCursor::pos());
    }

private:
    const TabStrip& strip_;
    QString text_;
};

// ---- a tab -------------------------------------------------------------------------------------

TabItem::TabItem(EditorModel& model, Workspace& workspace, ShortcutStore& keys, QWidget* parent)
    : HoverArea(parent, kTabEase), model_(&model), workspace_(workspace) {
    setFixedHeight(static_cast<int>(TabStrip::kHeight));
    // The guarded pointer turns null when the model is destroyed, so a late click on the "x" does
    // nothing.
    QPointer<EditorModel> target(&model);
    Workspace* ws = &workspace;
    close_ = new TabCircleButton("xmark", 8, QFont::Bold, kCloseSide, 0.12, [ws, target] {
        if (target) ws->close(*target);
    }, this);
    close_->setToolTip(TabStrip::closeTooltip(keys));
}

void TabItem::setCloseTooltip(const QString& text) { close_->setToolTip(text); }

QWidget* TabItem::closeButton() const {
    // Tells whether the tab has an "x" by rule, not whether it is visible now: a hover-only "x" is
    // returned while it is faded out too.
    return TabStrip::closeButton(single_, model_ && model_->history().isBlank(), active_).present ? close_ : nullptr;
}

void TabItem::setState(bool active, bool single) {
    active_ = active;
    single_ = single;
    refresh();
}

void TabItem::refresh() {
    if (!model_) return;
    const auto path = model_->history().openPath();
    // An opened or saved document shows its path, which also helps when the title is elided; one
    // without a path shows its title.
    setToolTip(path ? *path : model_->history().title());
    placeClose();
    // Every change of the tab (each file of an import is one) comes here;
    // the tab is painted again only when something it draws is new.
    Drawn drawn{active_, single_, model_->history().title(), model_->history().showsUnsaved(), closeButton() != nullptr};
    if (drawn_ == drawn) return;
    drawn_ = std::move(drawn);
    update();
}

double TabItem::naturalWidth() const {
    if (!model_) return TabStrip::kMinTab;
    // Room for a hover-only "x" is counted even while it is hidden, so tabs don't change width
    // under the pointer. A title 60 wide with a dot and an "x" needs 13 + 60 + 11 + 28 = 112.
    double w = kLead + QFontMetricsF(tabFont()).horizontalAdvance(model_->history().title());
    if (model_->history().showsUnsaved()) w += kContentGap + kDot;
    w += closeButton() ? kContentGap + kCloseSide + kTrailClose : kTrailPlain;
    return std::ceil(w);
}

QColor TabItem::fill() const {
    if (single_) return Qt::transparent;
    if (active_) return Theme::ink(0.13);
    return Theme::ink(0.06 * hoverLevel());
}

void TabItem::placeClose() {
    const auto rule = TabStrip::closeButton(single_, model_ && model_->history().isBlank(), active_);
    // A hover-only "x" fades with the tab, and takes clicks only while the
    // pointer is over the tab.
    close_->setVisible(rule.present && (rule.alwaysShown || hovering() || hoverLevel() > 0));
    // While it ignores the mouse, a click at its place goes to the tab underneath and selects it
    // instead of closing it.
    close_->setAttribute(Qt::WA_TransparentForMouseEvents, !(rule.alwaysShown || hovering()));
    close_->setOpacity(rule.alwaysShown ? 1.0 : hoverLevel());
    close_->move(static_cast<int>(width() - kTrailClose - kCloseSide), static_cast<int>((height() - kCloseSide) / 2));
}

void TabItem::resizeEvent(QResizeEvent*) { placeClose(); }

void TabItem::paintEvent(QPaintEvent*) {
    if (!model_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.fillPath(capsule, fill());

    const bool hasClose = closeButton() != nullptr;
    const bool dot = model_->history().showsUnsaved();
    const double trail = hasClose ? kContentGap + kCloseSide + kTrailClose : kTrailPlain;
    const double marks = dot ? kContentGap + kDot : 0;
    const QFontMetricsF metrics(tabFont());
    // The dot's room is taken off before eliding, so a long title is shortened and never pushes
    // the dot under the "x".
    const double room = std::max(0.0, width() - kLead - trail - marks);
    const QString title = metrics.elidedText(model_->history().title(), Qt::ElideRight, room);
    const double titleWidth = metrics.horizontalAdvance(title);
    // Content narrower than the tab sits in its middle.
    const double x = kLead + std::max(0.0, (room - titleWidth) / 2);
    p.setFont(tabFont());
    p.setPen(active_ && !single_ ? Theme::text() : Theme::textDim());
    p.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    if (dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(active_ ? Theme::textDim() : Theme::textFaint());
        p.drawEllipse(QRectF(x + titleWidth + kContentGap, (height() - kDot) / 2, kDot, kDot));
    }
}

void TabItem::hoverChanged() { placeClose(); }

void TabItem::hoverLevelChanged() {
    placeClose();
    update();
}

void TabItem::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !model_) return;
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    if (capsule.contains(event->position())) workspace_.select(*model_);
}

QMenu* TabItem::makeContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QPointer<EditorModel> target = model_;
    Workspace* ws = &workspace_;
    menu->addAction(t("Close Tab"), [ws, target] {
        if (target) ws->close(*target);
    });
    // Checked when the menu is built, so a sole tab is offered only its own closing.
    if (ws->tabs().size() >= 2)
        menu->addAction(t("Close Other Tabs"), [ws, target] {
            if (target) ws->closeOthers(*target);
        });
    return menu;
}

void TabItem::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeContextMenu(nullptr);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---- the strip -----------------------------------------------------------------------------------

TabStrip::TabStrip(Workspace& workspace, ShortcutStore& keys, QWidget* parent)
    : QWidget(parent), workspace_(workspace), keys_(keys) {
    setFixedHeight(static_cast<int>(kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Workspace* ws = &workspace_;
    // The action captures the workspace, not the strip, and the new tab appears in the row through
    // the signals connected below.
    plus_ = new TabCircleButton("plus", 11.5, QFont::Medium, kPlusWidth, 0.08, [ws] { ws->newTab(); }, this);
    plus_->setToolTip(newTabTooltip(keys_));
    more_ = new MoreTabsButton(*this, this);
    more_->hide();
    // Closing a tab runs inside a click on that tab: its item goes on a later turn.
    const auto later = [this] {
        // Several signals raised in one turn lead to a single refresh. The flag is cleared before
        // refresh() runs, so a change signalled during it queues another. With `this` as the
        // timer's context, a destroyed strip is never called.
        if (refreshQueued_) return;
        refreshQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            refreshQueued_ = false;
            refresh();
        });
    };
    connect(&workspace_, &Workspace::tabsChanged, this, later);
    connect(&workspace_, &Workspace::activeChanged, this, later);
    connect(&workspace_, &Workspace::changed, this, later);
    connect(&keys_, &ShortcutStore::changedChanged, this, [this] {
        plus_->setToolTip(newTabTooltip(keys_));
        // Items hold their tooltip text as it was when they were made, so existing ones need the
        // new text; later ones read the changed keys themselves.
        for (auto& [model, item] : items_) item->setCloseTooltip(closeTooltip(keys_));
    });
    refresh();
}

std::vector<TabItem*> TabStrip::items() const { return shown_; }
QWidget* TabStrip::newTabButton() const { return plus_; }
// Also null while the strip itself is not on screen, because isVisible() depends on the parents.
QWidget* TabStrip::moreButton() const { return more_->isVisible() ? more_ : nullptr; }

QMenu* TabStrip::makeOverflowMenu(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    Workspace* ws = &workspace_;
    // Lists the tabs hidden by the latest layout. A model destroyed since then is skipped here,
    // and one destroyed while the menu is open is caught by the check in the action.
    for (const QPointer<EditorModel>& model : hidden_) {
        if (!model) continue;
        QPointer<EditorModel> target = model;
        menu->addAction(overflowTitle(model->history().title(), model->history().showsUnsaved()), [ws, target] {
            if (target) ws->select(*target);
        });
    }
    return menu;
}

void TabStrip::refresh() {
    // The steps depend on their order: stale items go first, missing ones are made, states are
    // set, and layout comes last because natural widths depend on the state.
    const auto tabs = workspace_.tabs();
    // Items of closed tabs go; their clicks may still be on the stack.
    for (auto it = items_.begin(); it != items_.end();) {
        // The key is only compared, never dereferenced, as a closed tab's model may already be
        // destroyed.
        if (std::find(tabs.begin(), tabs.end(), it->first) == tabs.end()) {
            it->second->hide();
            // `shown_` may still point to this item; the layout at the end of this refresh
            // rebuilds that list before the deferred deletion happens.
            it->second->deleteLater();
            it = items_.erase(it);
        } else {
            ++it;
        }
    }
    for (EditorModel* m : tabs)
        if (!items_.count(m)) items_[m] = new TabItem(*m, workspace_, keys_, this);
    const bool single = tabs.size() == 1;
    for (EditorModel* m : tabs) items_[m]->setState(m == &workspace_.active(), single);
    layoutItems();
}

void TabStrip::resizeEvent(QResizeEvent*) { layoutItems(); }

void TabStrip::layoutItems() {
    // The tabs are read afresh, since a resize can come between a change of the workspace and its
    // queued refresh.
    const auto tabs = workspace_.tabs();
    const Split s = split(static_cast<int>(tabs.size()), workspace_.activeIndex(), width());
    shown_.clear();
    hidden_.clear();
    // A tab that arrived since the last refresh has no item yet; that refresh lays the row out again.
    auto itemOf = [this](EditorModel* m) -> TabItem* {
        auto it = items_.find(m);
        return it == items_.end() ? nullptr : it->second;
    };
    for (int i : s.hidden) {
        hidden_.emplace_back(tabs[static_cast<std::size_t>(i)]);
        if (TabItem* item = itemOf(tabs[static_cast<std::size_t>(i)])) item->hide();
    }
    double x = 0;
    if (!s.hidden.empty()) {
        // The count sets the button's width, so it must come before the two reads of that width
        // below.
        more_->setCount(static_cast<int>(s.hidden.size()));
        more_->setGeometry(0, 0, more_->width(), height());
        more_->show();
        x = more_->width() + kStackSpacing;
    } else {
        more_->hide();
    }
    std::vector<double> natural;
    for (int i : s.shown) {
        TabItem* item = itemOf(tabs[static_cast<std::size_t>(i)]);
        if (!item) continue;
        shown_.push_back(item);
        natural.push_back(item->naturalWidth());
    }
    // The tabs share what the measured button leaves over, which can differ from the fixed room
    // split() assumed for it.
    const std::vector<double> w = widths(natural, kPlusWidth, width() - x);
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        // Positions are rounded only when applied, while `x` keeps its fraction, so rounding
        // errors don't add up along the row.
        shown_[i]->setGeometry(static_cast<int>(std::round(x)), 0, static_cast<int>(std::round(w[i])), height());
        shown_[i]->show();
        x += w[i] + kSpacing;
    }
    // `x` now lies one gap past the last tab, or at the row's start when no tab is shown.
    plus_->move(static_cast<int>(std::round(x)), static_cast<int>((height() - kPlusWidth) / 2));
}

}  // namespace qf
