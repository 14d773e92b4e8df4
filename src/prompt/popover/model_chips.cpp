/*
 * Shows an agent's model and effort as two capsule buttons with menus, and writes a picked value
 * back to the stored choice. ModelChipsRow keeps no copy of that choice: titles, ticks and menu
 * entries are read through AgentChoices whenever they are needed. A click makes ChipLabel ask its
 * makeMenu for a new menu, whose action calls pickModel or pickEffort; these store the choice and
 * refresh the titles. A change made elsewhere arrives through the defaults' change notice and
 * leads to the same refresh.
 */
#include "prompt/popover/model_chips.h"

#include <cmath>

#include <QActionGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "prompt/popover/popover_parts.h"
#include "platform/core/defaults.h"
#include "ui/look/theme.h"

namespace qf {

namespace ModelChips {

// An empty effort gives an empty label, which makes the chip drop its text and the gap after it.
QString effortLabel(const QString& effort) {
    if (effort == QLatin1String("xhigh")) return QStringLiteral("Extra high");
    if (effort.isEmpty()) return {};
    return effort.left(1).toUpper() + effort.mid(1);
}

QString effortBadge(const QString& effort) {
    if (effort == QLatin1String("low")) return QStringLiteral("Quickest");
    if (effort == QLatin1String("max")) return QStringLiteral("Slowest");
    return {};
}

QString effortAfterPicking(const std::vector<AgentChoices::ModelOption>& options, const QString& id,
                           const QString& currentEffort) {
    // Going from a model at "max" to one that offers just "low" and "high" gives the new model's
    // default, while "high" would be kept. An unknown id leaves the effort alone.
    for (const auto& option : options)
        if (option.id == id) return option.efforts.contains(currentEffort) ? currentEffort : option.defaultEffort;
    return currentEffort;
}

QString modelHelp(MagicAgent::Kind kind) {
    // The agent's name goes in after the lookup, so the text looked up keeps its %1 and is the
    // same for each agent.
    return PopoverLook::lookUp("Which %1 model makes the edit").arg(MagicAgent::name(kind));
}

QString effortHelp(MagicAgent::Kind kind) {
    return PopoverLook::lookUp("How hard %1 thinks: higher is slower and uses more of your plan").arg(MagicAgent::name(kind));
}

}  // namespace ModelChips

using namespace ModelChips;

namespace {
// Used for both measuring in fit() and drawing in paintEvent; a different font in one of them
// would make the title miss its space.
QFont chipTitleFont() { return pointFont(11, QFont::Medium); }
constexpr double kSymbolSide = 10;
constexpr double kChevronSide = 8;
}  // namespace

// ---- ChipLabel --------------------------------------------------------------------------------

ChipLabel::ChipLabel(std::optional<QString> symbol, QString title, QWidget* parent)
    : HoverArea(parent), symbol_(std::move(symbol)), title_(std::move(title)) {
    setCursor(Qt::ArrowCursor);
    fit();
}

void ChipLabel::setTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    fit();
    update();
}

void ChipLabel::fit() {
    // The sum must match the steps of x in paintEvent. A symbol and a title 30 wide give 18 + 8 +
    // 14 + 34 = 74: the symbol starts at 9, the title at 23, the chevron at 57, and 9 points
    // remain after it.
    double w = 2 * kPadding + kChevronSide;
    const QString shown = PopoverLook::lookUp(title_);
    if (symbol_) w += kSymbolSide + kGap;
    if (!shown.isEmpty()) w += QFontMetricsF(chipTitleFont()).horizontalAdvance(shown) + kGap;
    setFixedSize(static_cast<int>(std::ceil(w)), static_cast<int>(kHeight));
}

void ChipLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, Theme::ink(0.07));
    const QColor ink = Theme::chip();
    double x = kPadding;
    const double mid = r.height() / 2;
    if (symbol_) {
        Glyph::paint(p, *symbol_, QRectF(x, mid - kSymbolSide / 2, kSymbolSide, kSymbolSide), ink, QFont::DemiBold);
        x += kSymbolSide + kGap;
    }
    const QString shown = PopoverLook::lookUp(title_);
    if (!shown.isEmpty()) {
        p.setFont(chipTitleFont());
        p.setPen(ink);
        const double w = QFontMetricsF(chipTitleFont()).horizontalAdvance(shown);
        // The extra point and TextDontClip keep the last letter whole when its width is rounded.
        p.drawText(QRectF(x, 0, w + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip, shown);
        x += w + kGap;
    }
    QColor faded = ink;
    faded.setAlphaF(ink.alphaF() * 0.7f);
    Glyph::paint(p, QStringLiteral("chevron.down"), QRectF(x, mid - kChevronSide / 2, kChevronSide, kChevronSide),
                 faded, QFont::Bold);
}

void ChipLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) popUp();
}

void ChipLabel::popUp() {
    // A menu that is still open blocks a second one, and a chip without makeMenu ignores the
    // click.
    if (!makeMenu || menu_) return;
    menu_ = makeMenu();
    if (!menu_) return;
    // menu_ is cleared first so that the next click can build a new menu. The old one is deleted
    // later because QMenu triggers the chosen action after it starts to hide.
    connect(menu_, &QMenu::aboutToHide, this, [this] {
        QMenu* gone = menu_;
        menu_ = nullptr;
        gone->deleteLater();
    });
    menu_->popup(mapToGlobal(QPoint(0, height() + 2)));
}

// ---- the row ---------------------------------------------------------------------------------

ModelChipsRow::ModelChipsRow(MagicAgent::Kind kind, Defaults& defaults, QString home, QWidget* parent)
    : QWidget(parent), kind_(kind), defaults_(defaults), home_(std::move(home)) {
    model_ = new ChipLabel(std::nullopt, {}, this);
    effort_ = new ChipLabel(QStringLiteral("gauge.with.dots.needle.33percent"), {}, this);
    model_->setObjectName("modelChip");
    effort_->setObjectName("effortChip");
    model_->setToolTip(modelHelp(kind));
    effort_->setToolTip(effortHelp(kind));
    model_->makeMenu = [this] {
        QStringList ids;
        // The ids must come in the order modelItems() uses, since buildMenu pairs titles and
        // values by index.
        for (const auto& option : AgentChoices::models(kind_, home_)) ids << option.id;
        return buildMenu(QStringLiteral("Model"), modelItems(), ids, [this](const QString& id) { pickModel(id); });
    };
    effort_->makeMenu = [this] {
        QStringList efforts;
        // The efforts on offer are those of the chosen model; if the model isn't in the list, the
        // menu holds nothing but its heading.
        const QString chosen = AgentChoices::model(kind_, defaults_, home_);
        for (const auto& option : AgentChoices::models(kind_, home_))
            if (option.id == chosen) efforts = option.efforts;
        return buildMenu(QStringLiteral("Effort"), effortItems(), efforts,
                         [this](const QString& effort) { pickEffort(effort); });
    };
    // The choice is stored in the defaults; whoever changes it, both chips follow.
    connect(&defaults_.notice(), &DefaultsNotice::changed, this, [this](const QString& key) {
        // refresh() reads the choice and doesn't write it, so answering the notice here starts no
        // loop.
        if (key.startsWith(QLatin1String("magicModel.")) || key.startsWith(QLatin1String("magicEffort."))) refresh();
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(model_);
    row->addWidget(effort_);
    refresh();
}

void ModelChipsRow::refresh() {
    model_->setTitle(AgentChoices::modelName(kind_, defaults_, home_));
    effort_->setTitle(effortLabel(AgentChoices::effort(kind_, defaults_, home_)));
    // The chips have fixed sizes that change with their titles, so the row has to take its new
    // size too.
    adjustSize();
}

std::vector<ModelChipsRow::Item> ModelChipsRow::modelItems() const {
    std::vector<Item> items;
    const QString chosen = AgentChoices::model(kind_, defaults_, home_);
    for (const auto& option : AgentChoices::models(kind_, home_))
        items.push_back({option.name, option.blurb.isEmpty() ? QString() : PopoverLook::lookUp(option.blurb),
                         option.id == chosen});
    return items;
}

std::vector<ModelChipsRow::Item> ModelChipsRow::effortItems() const {
    std::vector<Item> items;
    const QString chosen = AgentChoices::model(kind_, defaults_, home_);
    const QString effort = AgentChoices::effort(kind_, defaults_, home_);
    for (const auto& option : AgentChoices::models(kind_, home_)) {
        if (option.id != chosen) continue;
        for (const QString& e : option.efforts) {
            const QString badge = effortBadge(e);
            items.push_back({effortLabel(e), badge.isEmpty() ? QString() : PopoverLook::lookUp(badge), e == effort});
        }
    }
    return items;
}

void ModelChipsRow::pickModel(const QString& id) {
    // The effort to keep is worked out before setModel replaces the stored choice it is read from.
    const QString effort =
        effortAfterPicking(AgentChoices::models(kind_, home_), id, AgentChoices::effort(kind_, defaults_, home_));
    AgentChoices::setModel(id, effort, kind_, defaults_);
    refresh();
}

void ModelChipsRow::pickEffort(const QString& effort) {
    // Model and effort are stored together, so the current model is read and passed along
    // unchanged.
    AgentChoices::setModel(AgentChoices::model(kind_, defaults_, home_), effort, kind_, defaults_);
    refresh();
}

QMenu* ModelChipsRow::buildMenu(const QString& title, const std::vector<Item>& items, const QStringList& values,
                                std::function<void(const QString&)> pick) const {
    // The row is the menu's parent, which needs a non-const pointer although building a menu
    // changes nothing in the row.
    auto* menu = new QMenu(const_cast<ModelChipsRow*>(this));
    menu->addSection(PopoverLook::lookUp(title));
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    // Stops at the shorter list, so an item without a value never becomes an action.
    for (std::size_t i = 0; i < items.size() && i < static_cast<std::size_t>(values.size()); ++i) {
        // The badge sits at the item's trailing edge, where a menu shows its key.
        const Item& item = items[i];
        QAction* action = menu->addAction(item.badge.isEmpty() ? item.title : item.title + QLatin1Char('\t') + item.badge);
        action->setCheckable(true);
        action->setChecked(item.checked);
        group->addAction(action);
        const QString value = values[static_cast<qsizetype>(i)];
        // Both captures are copies, because `items` and `values` are gone by the time an action is
        // triggered. With the menu as context, the connection ends when the menu does.
        connect(action, &QAction::triggered, menu, [pick, value] { pick(value); });
    }
    return menu;
}

}  // namespace qf
