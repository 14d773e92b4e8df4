/*
 * Provides the widgets an inspector panel is built from, together with the arithmetic behind them.
 * Conversions between values, track positions and typed text are free functions; the widgets feed
 * them events and hand the results to callbacks. Number fields work alike: while one has the focus
 * its ArrowSteps watches the application's key events, and losing the focus applies the typing. A
 * callback may rebuild the panel around the widget that called it, which is why actions are copied
 * before they run.
 */
#include "ui/inspector/inspector_controls.h"
#include "ui/inspector/row_icons.h"

#include <algorithm>
#include <cmath>

#include <QColorDialog>
#include <QFontMetricsF>
#include <QCoreApplication>
#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QApplication>
#include <QIntValidator>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QToolTip>
#include <QVBoxLayout>

#include "ui/look/controls.h"
#include "ui/look/theme.h"

namespace qf::inspector {

namespace {

QColor qcolor(const RGBA& c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)); }
RGBA rgba(const QColor& c) { return RGBA{c.redF(), c.greenF(), c.blueF(), c.alphaF()}; }


}  // namespace

// ---- pure arithmetic ----------------------------------------------------------------------------------

double trackFraction(double value, double lo, double hi, bool logarithmic) {
    // An empty or reversed range, or one with a NaN bound, puts the knob at the start instead of
    // dividing by zero or worse.
    if (!(hi > lo)) return 0;
    double f;
    // On a logarithmic track equal ratios take equal lengths: from 1 to 100, the value 10 sits at
    // 0.5. A lower bound of 0 or less allows no such ratio, so the range is then treated as
    // linear.
    if (logarithmic && lo > 0)
        f = std::log(std::max(value, lo) / lo) / std::log(hi / lo);
    else
        f = (value - lo) / (hi - lo);
    return std::clamp(f, 0.0, 1.0);
}

double valueAtFraction(double fraction, double lo, double hi, bool logarithmic) {
    const double f = std::clamp(fraction, 0.0, 1.0);
    // The inverse of trackFraction, under the same condition on lo. Both have to pick the same
    // scale, or the knob would not land where the pointer is. From 1 to 100 the fraction 0.5 gives
    // 10.
    if (logarithmic && lo > 0) return lo * std::pow(hi / lo, f);
    return lo + (hi - lo) * f;
}

std::optional<double> parseTyped(const QString& text, double lo, double hi) {
    QString t = text;
    // The decimal comma and the typographic minus become ASCII before the filter below sees them:
    // "1,5 dB" is read as 1.5. A sign in the middle, as in "1-2", is kept and makes the conversion
    // fail.
    t.replace(',', '.').replace(QChar(0x2212), '-');
    // Units, percent signs, spaces and letters typed with the number drop out.
    QString kept;
    for (QChar c : t)
        if (c.isDigit() && c.unicode() < 128) kept += c;
        else if (c == '.' || c == '-') kept += c;
    bool ok = false;
    const double v = kept.toDouble(&ok);
    if (kept.isEmpty() || !ok || !std::isfinite(v)) return std::nullopt;
    // A readable number outside the range is pulled to the nearer bound, unlike unreadable text,
    // which gives no value.
    return std::clamp(v, lo, hi);
}

double nudged(double base, double step, bool up, bool big, double lo, double hi) {
    const double u = big ? step * 10 : step;
    if (!(u > 0)) return std::clamp(base, lo, hi);
    double q = base / u;
    // A base on the grid stays on it despite binary fractions (0.3 / 0.1 is 2.9999…).
    if (const double whole = std::round(q); std::abs(q - whole) < 1e-9) q = whole;
    // Off the grid a step goes to the next grid line rather than a full step on: from 0.25 with a
    // step of 0.1, up gives 0.3 and down 0.2. From 0.3, which is on it, the results are 0.4 and
    // 0.2.
    const double k = up ? std::floor(q) : std::ceil(q);
    const double raw = (up ? k + 1 : k - 1) * u;
    const double rounded = std::round(raw * 1e6) / 1e6;
    // The rounding to six places above removes binary residue; adding 0.0 turns a negative zero
    // into a plain one, which could otherwise be shown with a minus sign.
    return std::clamp(rounded + 0.0, lo, hi);
}

double derivedStep(const QString& valueText) { return valueText.contains('.') ? 0.1 : 1; }

QRectF trackRect(double width, double height, double labelWidth, double trailingWidth) {
    // The track takes what the icon, label and value box leave. In a row 300 wide with a label of
    // 80 and nothing trailing, it runs from 114 to 224, before a box that starts at 232. A row too
    // narrow gives width 0, not a negative one.
    const double left = 18 + 8 + labelWidth + 8;
    const double right = valueBoxRect(width, height, trailingWidth).left() - 8;
    return QRectF(left, height / 2 - 10, std::max(0.0, right - left), 20);
}

QRectF valueBoxRect(double width, double height, double trailingWidth) {
    // A trailing widget moves the box left by its width and an 8 pt gap: at 300 wide with 20
    // trailing, the box ends at 272 instead of 300.
    const double right = trailingWidth > 0 ? width - trailingWidth - 8 : width;
    return QRectF(right - 68, height / 2 - 13, 68, 26);
}

// The knob's left edge runs over this length, so the whole knob stays inside a track at least one
// knob wide. The floor of 1 keeps sliderFraction from dividing by zero on a narrower one.
double sliderTravel(double sliderWidth) { return std::max(sliderWidth - kKnob, 1.0); }

double sliderFraction(double x, double sliderWidth) {
    // Taking off half a knob centres the knob under the pointer; a press within half a knob of
    // either end gives 0 or 1.
    return std::clamp((x - kKnob / 2) / sliderTravel(sliderWidth), 0.0, 1.0);
}

double knobLeft(double fraction, double sliderWidth) { return std::clamp(fraction, 0.0, 1.0) * sliderTravel(sliderWidth); }

bool secondClick(bool resets, std::optional<std::pair<qint64, double>> lastClick, qint64 now, double x,
                 qint64 interval) {
    // Distance is measured along x alone and both limits are strict. A row that can't be reset
    // never gets a second click, so its quick presses each set the value.
    return resets && lastClick && now - lastClick->first < interval && std::abs(x - lastClick->second) < 5;
}

QStringList bilingualParts(const QString& text) {
    const QString separator = QString(QChar(0x2009)) + QChar(0x200E);
    const QStringList parts = text.split(separator);
    // Exactly one separator makes a two-line label. With none, or with several, the text is kept
    // whole on one line.
    if (parts.size() == 2) return parts;
    return {text};
}

double bilingualLabelWidth(const QString& text, double size) {
    const QStringList parts = bilingualParts(text);
    if (parts.size() == 1) return QFontMetricsF(pointFont(size)).horizontalAdvance(text);
    // The wider of the two lines counts. The reductions of 0.5 and 3 have to match those in
    // paintBilingualLabel, or the measured width would not fit the drawn text.
    return std::max(QFontMetricsF(pointFont(size - 0.5)).horizontalAdvance(parts[0]),
                    QFontMetricsF(pointFont(size - 3)).horizontalAdvance(parts[1]));
}

void paintBilingualLabel(QPainter& p, const QString& text, double size, const QRectF& box) {
    const QStringList parts = bilingualParts(text);
    const auto fitted = [&](const QString& line, double points) {
        QFont f = pointFont(points);
        const double natural = QFontMetricsF(f).horizontalAdvance(line);
        if (natural > box.width() && natural > 0) f = pointFont(points * std::max(0.6, box.width() / natural));
        return f;
    };
    p.save();
    if (parts.size() == 1) {
        p.setFont(fitted(text, size));
        p.setPen(Theme::text());
        p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, text);
        p.restore();
        return;
    }
    const QFont top = fitted(parts[0], size - 0.5);
    const QFont bottom = fitted(parts[1], size - 3);
    const double h1 = QFontMetricsF(top).height(), h2 = QFontMetricsF(bottom).height();
    // The lines overlap by 1 pt and are centred as one block of height h1 + h2 - 1.
    const double y = box.center().y() - (h1 + h2 - 1) / 2;
    p.setFont(top);
    p.setPen(Theme::text());
    p.drawText(QRectF(box.left(), y, box.width(), h1), Qt::AlignVCenter | Qt::AlignLeft, parts[0]);
    p.setFont(bottom);
    p.setPen(Theme::textDim());
    p.drawText(QRectF(box.left(), y + h1 - 1, box.width(), h2), Qt::AlignVCenter | Qt::AlignLeft, parts[1]);
    p.restore();
}

// ---- focus and keys -----------------------------------------------------------------------------------------

FocusDiscard& FocusDiscard::shared() {
    // Owned by the application so that it goes with it.
    static QPointer<FocusDiscard> one;
    // The guarded pointer turns null when the application deletes the object, and a later call
    // then makes another. One made before the application exists gets its parent on the first call
    // after that.
    if (!one) one = new FocusDiscard;
    if (QCoreApplication::instance() && !one->parent()) one->setParent(QCoreApplication::instance());
    return *one;
}

void FocusDiscard::post() {
    // The signal goes out before the focus is cleared, so that listeners can drop their typing; in
    // the other order the loss of focus would have applied it already.
    emit shared().posted();
    if (QWidget* w = QApplication::focusWidget()) w->clearFocus();
}

std::optional<ArrowSteps::Step> ArrowSteps::stepFor(int key, Qt::KeyboardModifiers modifiers) {
    if (key != Qt::Key_Up && key != Qt::Key_Down) return std::nullopt;
    // Arrows held with Control, Alt or Meta are left to whoever else handles them; Shift alone
    // asks for the big step.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
    return Step{key == Qt::Key_Up, bool(modifiers & Qt::ShiftModifier)};
}

ArrowSteps::ArrowSteps(std::function<void(bool, bool)> step, QObject* parent) : QObject(parent), step_(std::move(step)) {}

ArrowSteps::~ArrowSteps() { stop(); }

void ArrowSteps::setActive(bool active) {
    if (active)
        start();
    else
        stop();
}

void ArrowSteps::start() {
    // Stopping first makes repeated activation harmless and leaves installed_ in step with the
    // filter.
    stop();
    if (!QCoreApplication::instance()) return;
    // The filter sits on the application, not on the field, so it sees the arrows before the
    // focused widget does.
    QCoreApplication::instance()->installEventFilter(this);
    installed_ = true;
}

void ArrowSteps::stop() {
    if (!installed_) return;
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    installed_ = false;
}

bool ArrowSteps::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const auto s = stepFor(key->key(), key->modifiers());
    // Returning false lets every other key go on to its receiver.
    if (!s) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed, so that no shortcut on the arrows fires meanwhile.
        event->accept();
        return true;
    }
    // One step for each key-down the system delivers, repeats included.
    if (step_) step_(s->up, s->big);
    return true;
}

QImage fourWayArrowImage(double dpr) {
    // At a ratio of 2 this is 48 × 48 pixels, drawn in 24 × 24 units.
    QImage image(QSize(24, 24) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn with y growing upwards about the middle, as the heads are given.
    const double cx = 12, cy = 12;
    // Turns the upward y of the head coordinates into the image's downward one: the top tip at cy
    // + 9.5 = 21.5 lands at y 2.5.
    const auto at = [&](double x, double y) { return QPointF(x, 24 - y); };
    const QPolygonF heads[] = {
        {at(cx, cy + 9.5), at(cx + 2.6, cy + 4.2), at(cx - 2.6, cy + 4.2)},
        {at(cx + 9.5, cy), at(cx + 4.2, cy - 2.6), at(cx + 4.2, cy + 2.6)},
        {at(cx, cy - 9.5), at(cx - 2.6, cy - 4.2), at(cx + 2.6, cy - 4.2)},
        {at(cx - 9.5, cy), at(cx - 4.2, cy + 2.6), at(cx - 4.2, cy - 2.6)},
    };
    // A soft shadow under the white edges: a few offset strokes fading out.
    for (int i = 3; i >= 1; --i) {
        // Wide and faint first, narrow and darker last: i = 3 gives width 4.6 at an alpha of
        // 0.0875, i = 1 gives width 3 at 0.175. The overlap darkens towards the edge.
        p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.35 / (i + 1)), 2.2 + 0.8 * i, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        for (const QPolygonF& h : heads) p.drawPolygon(h.translated(0, 0.8));
    }
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF& h : heads) p.drawPolygon(h);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const QPolygonF& h : heads) p.drawPolygon(h);
    return image;
}

const QCursor& fourWayArrowCursor() {
    // Kept by the application, made on first use.
    struct Holder : QObject {
        QCursor cursor{QPixmap::fromImage(fourWayArrowImage(2)), 12, 12};
    };
    // The pixmap inside the cursor needs a live application. As its child the holder is deleted
    // with it, where a plain static would outlast an application object created in main.
    static QPointer<Holder> holder;
    if (!holder) {
        holder = new Holder;
        holder->setParent(QCoreApplication::instance());
    }
    return holder->cursor;
}

// ---- the collapsible section --------------------------------------------------------------------------

namespace {

// The section titles' fixed orange.
QColor sectionTitleColor(double alpha) { return QColor::fromRgbF(232 / 255.0, 121 / 255.0, 43 / 255.0, alpha); }

constexpr double kChevronBox = 8;
constexpr double kHeaderGap = 6;

}  // namespace

InspectorSection::InspectorSection(const QString& title, bool collapsed, std::function<void(bool)> store,
                                   QWidget* parent)
    : QWidget(parent), title_(title), collapsed_(collapsed), store_(std::move(store)) {
    setObjectName(title);
    setAttribute(Qt::WA_Hover);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);
    auto* header = new QWidget(this);
    header->setFixedHeight(kHeaderHeight + 4);
    headerLayout_ = new QHBoxLayout(header);
    headerLayout_->setContentsMargins(0, 0, 0, 0);
    headerLayout_->setSpacing(int(kHeaderGap));
    // The chevron and the title are drawn; the header's widgets follow them.
    const double titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(shownTitle());
    // Keeps clear the room in which paintEvent draws the chevron and the title; without it the
    // header's widgets would lie over them. This spacer is item 0 of the layout, which setStatus
    // and setAccessory count on.
    headerLayout_->addSpacing(int(std::ceil(kChevronBox + kHeaderGap + titleWidth)));
    headerLayout_->addStretch(1);
    outer->addWidget(header);
    contentBox_ = new QWidget(this);
    contentLayout_ = new QVBoxLayout(contentBox_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    contentLayout_->setSpacing(8);
    outer->addWidget(contentBox_);
    contentBox_->setVisible(!collapsed_);
}

QString InspectorSection::shownTitle() const {
    // The stored title doubles as the translation key and stays untranslated, also as the object
    // name; only what is measured and drawn is translated and upper-cased.
    return QCoreApplication::translate("Inspector", title_.toUtf8().constData()).toUpper();
}

QFont InspectorSection::titleFont() const {
    QFont f = pointFont(10, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    return f;
}

void InspectorSection::setCollapsed(bool collapsed) {
    collapsed_ = collapsed;
    contentBox_->setVisible(!collapsed_);
    refreshHeader();
    update();
}

void InspectorSection::toggle() {
    // Only toggle reports the new state to store_. Calling setCollapsed directly folds the section
    // without storing anything.
    setCollapsed(!collapsed_);
    if (store_) store_(collapsed_);
}

void InspectorSection::setMarked(bool marked) {
    marked_ = marked;
    update();
}

void InspectorSection::setAccessory(QWidget* accessory) {
    accessory_ = accessory;
    // After the title (and its status), before the space that fills the row.
    headerLayout_->insertWidget(status_ ? 2 : 1, accessory);
}

void InspectorSection::setStatus(QWidget* status) {
    status_ = status;
    // Goes right after the title's spacer and pushes an accessory already there one place on, so
    // either order of the two calls ends with status, accessory, stretch.
    headerLayout_->insertWidget(1, status, 0, Qt::AlignVCenter);
}

void InspectorSection::setMenu(const SectionMenu& menu) {
    menu_ = menu;
    if (!menuButton_) {
        menuButton_ = new EntryMenuButton("ellipsis", 18, title_ + " " + tr("options"), this);
        menuButton_->setFixedSize(18, 16);
        headerLayout_->addWidget(menuButton_);
    }
    // The button is made by this method alone, as an EntryMenuButton, and the cast relies on that.
    // Later calls only exchange its entries.
    static_cast<EntryMenuButton*>(menuButton_)->setEntries(menuEntries(title_, menu));
    refreshHeader();
}

void InspectorSection::setAction(const QString& text, Action action) {
    if (!link_) {
        link_ = new TextLink(text, std::move(action), this);
        headerLayout_->addWidget(link_);
    }
    refreshHeader();
}

bool InspectorSection::menuOffered() const {
    // A menu that can neither copy, reset nor remove counts as not offered, which leaves the place
    // to the text link.
    return menu_ && (menu_->copyable || menu_->resettable || bool(menu_->remove));
}

bool InspectorSection::menuVisible() const { return menuOffered() && inside_; }

void InspectorSection::refreshHeader() {
    if (menuButton_) {
        menuButton_->setVisible(menuOffered());
        // Invisible until the pointer is over the section, but still there to click.
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(menuButton_->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(menuButton_);
            menuButton_->setGraphicsEffect(fade);
        }
        fade->setOpacity(inside_ ? 1 : 0);
    }
    // The link gives way to an offered menu and also hides while the section is folded.
    if (link_) link_->setVisible(!menuOffered() && !collapsed_);
}

void InspectorSection::enterEvent(QEnterEvent*) {
    inside_ = true;
    refreshHeader();
    update();
}

void InspectorSection::leaveEvent(QEvent*) {
    inside_ = false;
    refreshHeader();
    update();
}

void InspectorSection::setContentOpacity(double opacity) {
    opacity_ = opacity;
    auto* effect = new QGraphicsOpacityEffect(contentBox_);
    effect->setOpacity(opacity);
    // The widget owns the effect it is given and deletes the one it had. At full opacity it gets
    // null instead, so the new effect has no owner and is deleted below.
    contentBox_->setGraphicsEffect(opacity < 1 ? effect : nullptr);
    if (opacity >= 1) delete effect;
}

void InspectorSection::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double mid = (kHeaderHeight + 4) / 2.0;
    // The title brightens only with the pointer in the header strip, the same height in which
    // mouseReleaseEvent accepts a click for folding.
    const QColor ink = sectionTitleColor(underMouse() && mapFromGlobal(QCursor::pos()).y() <= kHeaderHeight + 4 ? 1.0
                                                                                                                : 0.85);
    // The chevron points right while folded and down while open.
    QPainterPath path;
    const double cx = kChevronBox / 2;
    if (collapsed_) {
        path.moveTo(cx - 1.6, mid - 3.4);
        path.lineTo(cx + 1.8, mid);
        path.lineTo(cx - 1.6, mid + 3.4);
    } else {
        path.moveTo(cx - 3.4, mid - 1.6);
        path.lineTo(cx, mid + 1.8);
        path.lineTo(cx + 3.4, mid - 1.6);
    }
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setFont(titleFont());
    p.setPen(ink);
    const QString shown = shownTitle();
    const double x = kChevronBox + kHeaderGap;
    p.drawText(QRectF(x, 0, width() - x, kHeaderHeight + 4), Qt::AlignVCenter | Qt::AlignLeft, shown);
    if (dotShown()) {
        double after = x + QFontMetricsF(p.font()).horizontalAdvance(shown);
        // With a status showing, the dot follows it rather than the title. The position has to be
        // mapped because the status is laid out inside the header, not directly in this widget.
        if (status_ && status_->isVisible()) after = status_->mapTo(this, QPoint(status_->width(), 0)).x();
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::accent());
        p.drawEllipse(QPointF(after + kHeaderGap + 2.5, mid), 2.5, 2.5);
    }
}

void InspectorSection::mouseReleaseEvent(QMouseEvent* event) {
    // A release that a child widget ignores travels up to the section, with its position mapped.
    // The height test keeps clicks on empty content from folding it.
    if (event->position().y() > kHeaderHeight + 4) return;
    toggle();
}

TextLink::TextLink(const QString& title, Action action, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [action] {
        if (action) action();
    });
}

QSize TextLink::sizeHint() const {
    // text() stays the untranslated key; the size and the painting both translate it with the same
    // font, so that the link is as wide as what it draws. The 2 is spare room.
    const QString shown = QCoreApplication::translate("Inspector", text().toUtf8().constData());
    return {int(std::ceil(QFontMetricsF(pointFont(11.5, QFont::Medium)).horizontalAdvance(shown))) + 2, 16};
}

void TextLink::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(pointFont(11.5, QFont::Medium));
    p.setPen(underMouse() ? Theme::accent() : Theme::textDim());
    p.drawText(QRectF(rect()), Qt::AlignVCenter | Qt::AlignLeft,
               QCoreApplication::translate("Inspector", text().toUtf8().constData()));
}

// ---- menu button ----------------------------------------------------------------------------------------

namespace {

// Builds a menu from entries: group headings as disabled titles, submenus
// for entries with children, ticks for checked entries.
void fillMenu(QMenu* menu, const std::vector<MenuEntry>& entries, QObject* owner) {
    for (const MenuEntry& e : entries) {
        // The order of these tests decides: a separator ignores all its other fields, and an entry
        // with children becomes a submenu without its own action ever being connected.
        if (e.separator) {
            menu->addSeparator();
            continue;
        }
        if (e.heading) {
            QAction* a = menu->addAction(e.title);
            a->setEnabled(false);
            continue;
        }
        if (!e.children.empty()) {
            fillMenu(menu->addMenu(e.title), e.children, owner);
            continue;
        }
        QAction* a = menu->addAction(e.title);
        a->setEnabled(e.enabled);
        if (e.checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        const Action run = e.action;
        // With the owner as context, entries stop running once it is destroyed. The action is
        // copied, so replacing the entry list does not affect a menu already filled.
        QObject::connect(a, &QAction::triggered, owner, [run] {
            if (run) run();
        });
    }
}

// Empties a menu for filling again. Its submenus are its own children, which
// clearing the actions leaves behind: they go too, once control returns to the
// event loop (one of their entries may be running now).
void emptyMenu(QMenu* menu) {
    menu->clear();
    for (QMenu* sub : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) sub->deleteLater();
}

}  // namespace

EntryMenuButton::EntryMenuButton(const QString& symbol, double side, const QString& help, QWidget* parent)
    : QToolButton(parent), symbol_(symbol) {
    setFixedSize(int(side), int(side));
    setToolTip(help);
    setPopupMode(QToolButton::InstantPopup);
    setMenu(new QMenu(this));
    // The menu is filled at the moment it opens, so entries set or changed before that need no
    // update of the menu itself.
    connect(menu(), &QMenu::aboutToShow, this, [this] {
        emptyMenu(menu());
        fillMenu(menu(), refreshedEntries(), this);
    });
}

void EntryMenuButton::setEntries(std::vector<MenuEntry> entries) { entries_ = std::move(entries); }

void EntryMenuButton::setEntrySource(std::function<std::vector<MenuEntry>()> source) {
    // Made when the menu opens, not now: a source may list folders on disk.
    source_ = std::move(source);
    entries_.clear();
}

const std::vector<MenuEntry>& EntryMenuButton::refreshedEntries() {
    // A source takes precedence over a stored list and is asked afresh on each opening, each
    // refill of an open menu and each trigger. The returned reference points into entries_, whose
    // contents the next such call replaces.
    if (source_) entries_ = source_();
    return entries_;
}

void EntryMenuButton::refill() {
    // A closed menu is left alone, since opening fills it anyway.
    if (!menu()->isVisible()) return;
    emptyMenu(menu());
    fillMenu(menu(), refreshedEntries(), this);
}

bool EntryMenuButton::trigger(const QString& title) {
    const MenuEntry* e = findEntry(refreshedEntries(), title);
    // Reports false for a title that isn't found, a disabled entry or one without an action, so
    // the caller can tell that nothing ran.
    if (!e || !e->enabled || !e->action) return false;
    const Action run = e->action;  // the inspector may rebuild under it
    run();
    return true;
}

void EntryMenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::ink(Theme::palette().hoverAlpha));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    if (symbol_ == "ellipsis") {
        p.setPen(Qt::NoPen);
        p.setBrush(underMouse() ? Theme::textDim() : Theme::textFaint());
        const QPointF c = QRectF(rect()).center();
        // The three dots stand vertically.
        for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(c.x(), c.y() + i * 4.5), 1.4, 1.4);
        return;
    }
    const double s = std::min(width(), height()) * 0.5;
    Glyph::paint(p, symbol_, QRectF(QRectF(rect()).center() - QPointF(s / 2, s / 2), QSizeF(s, s)), Theme::text());
}

// ---- eye ---------------------------------------------------------------------------------------------------

CaptionEye::CaptionEye(bool on, std::function<void()> action, QWidget* parent) : QAbstractButton(parent), on_(on) {
    setFixedSize(18, 16);
    setAttribute(Qt::WA_Hover);
    // The tip and the picture follow the state given at construction; a click only runs the action
    // and does not flip on_.
    setToolTip(on ? tr("Hide") : tr("Show"));
    connect(this, &QAbstractButton::clicked, this, [action] {
        if (action) action();
    });
}

void CaptionEye::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Brightened a little under the pointer.
    const QColor base = on_ ? Theme::textDim() : Theme::textFaint();
    const QColor ink = underMouse() ? mixColor(base, Theme::text(), 0.35) : base;
    Glyph::paint(p, on_ ? "eye" : "eye.slash", QRectF(2.5, 1.5, 13, 13), ink);
}

// ---- value row ------------------------------------------------------------------------------------------------

ParamRow::ParamRow(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup)) {
    setObjectName(setup_.label);
    setFixedHeight(kHeight);
    setMinimumWidth(200);
    // Without tracking, moves would arrive only with a button held, and the knob could not react
    // to hovering.
    setMouseTracking(true);
    if (resetValue()) setToolTip(QCoreApplication::translate("Inspector", "Double-click to reset"));
    field_ = new QLineEdit(this);
    field_->setFrame(false);
    field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The value in a monospaced face, so digits line up as they change.
    QFont mono = pointFont(setup_.valueSize, QFont::Medium);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    field_->setFont(mono);
    field_->setTextMargins(0, 0, 0, 0);
    field_->setText(valueText());
    styleField();
    // The field's focus changes and Escape reach the row through eventFilter.
    field_->installEventFilter(this);
    // Return ends the typing; the loss of focus applies it.
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        commit();
        // Setting the text clears the field's modified flag, so the loss of focus that follows
        // finds no typing and does not report the value a second time.
        field_->setText(valueText());
        field_->clearFocus();
    });
    arrows_ = new ArrowSteps([this](bool up, bool big) { nudge(up, big); }, this);
    connect(&FocusDiscard::shared(), &FocusDiscard::posted, this, [this] {
        if (!field_->hasFocus()) return;
        // This comes before clearFocus, which runs fieldFocus(false) at once: the flag and the
        // restored, unmodified text each keep the dropped typing from being applied.
        cancelled_ = true;
        field_->setText(valueText());
        field_->clearFocus();
    });
    if (setup_.inside) setup_.inside->setParent(this);
    if (setup_.trailing) setup_.trailing->setParent(this);
}

QString ParamRow::valueText() const { return setup_.format ? setup_.format(setup_.value) : wholeText(setup_.value); }

std::optional<double> ParamRow::resetValue() const {
    // An explicit target wins; otherwise the label and the range decide. When neither gives a
    // value the row shows no reset hint and treats no press as a second click.
    if (setup_.resetTo) return setup_.resetTo;
    return standardReset(setup_.label, setup_.lo, setup_.hi);
}

void ParamRow::setValue(double value) {
    // For values coming from outside: it reports nothing, unlike changeTo, so refreshing a row
    // can't call back into onChange.
    if (setup_.value == value) return;
    setup_.value = value;
    // While the field is being typed in, the typed text stays.
    if (!field_->hasFocus()) field_->setText(valueText());
    update();
}

void ParamRow::changeTo(double value) {
    // Changes made in the row itself pass through here. The callers clamp the value first and put
    // the call between onEditing(true) and onEditing(false).
    setup_.value = value;
    if (!field_->hasFocus()) field_->setText(valueText());
    update();
    if (setup_.onChange) setup_.onChange(value);
}

void ParamRow::commit() {
    const QString text = field_->text();
    // Unchanged text is not read back. If the format shows 12.34 as "12", committing the untouched
    // field must not turn the value into 12.
    if (text == valueText()) return;
    const auto v = parseTyped(text, setup_.lo, setup_.hi);
    if (!v) return;
    if (setup_.onEditing) setup_.onEditing(true);
    changeTo(*v);
    if (setup_.onEditing) setup_.onEditing(false);
}

void ParamRow::type(const QString& text) {
    // Setting text from code leaves the field unmodified, so commit is called directly instead of
    // waiting for the focus to go.
    field_->setText(text);
    commit();
    field_->setText(valueText());
}

void ParamRow::nudge(bool up, bool big) {
    // Unfinished typing is the base: with a step of 1, typing 40 and pressing Up gives 41. The
    // huge limits leave the clamping to nudged, and text that is no number falls back to the
    // stored value.
    const double base =
        field_->isModified() ? parseTyped(field_->text(), -1e300, 1e300).value_or(setup_.value) : setup_.value;
    // Without a fixed step the shown text decides: "1.5" steps by 0.1 and "12" by 1.
    const double s = setup_.step.value_or(derivedStep(valueText()));
    const double v = nudged(base, s, up, big, setup_.lo, setup_.hi);
    if (setup_.onEditing) setup_.onEditing(true);
    changeTo(v);
    if (setup_.onEditing) setup_.onEditing(false);
    // changeTo leaves a focused field alone, so its text is set here. That also clears the
    // modified flag, and the next press counts from the new value.
    field_->setText(valueText());
    cancelled_ = false;
}

std::optional<QString> ParamRow::handOver() {
    // Keeps this row's coming loss of focus from applying the typing, which continues in the row
    // that receives it through takeOver.
    cancelled_ = true;
    if (!field_->isModified()) return std::nullopt;
    return field_->text();
}

void ParamRow::takeOver(const std::optional<QString>& typed) {
    // Taking the focus comes first: it runs fieldFocus(true), which clears cancelled_ and starts
    // the arrow keys.
    field_->setFocus(Qt::OtherFocusReason);
    // A field that only showed its value shows the new one; typing stays typing, applied when it ends.
    if (!typed) return;
    field_->setText(*typed);
    // setText has just cleared this flag; without it fieldFocus(false) would discard the text
    // instead of applying it.
    field_->setModified(true);
}

void ParamRow::fieldFocus(bool in) {
    if (in) {
        cancelled_ = false;
        // The arrows are caught for the whole application, so the filter may run only while this
        // field has the focus.
        arrows_->setActive(true);
        update();
        return;
    }
    arrows_->setActive(false);
    // Only typing is applied: a field merely holding the focus keeps what the value became meanwhile.
    if (!cancelled_ && field_->isModified()) commit();
    // Puts the formatted value in place of the raw typing, whether that was applied, cancelled or
    // unreadable.
    field_->setText(valueText());
    update();
}

void ParamRow::fieldKey(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) return;
    cancelled_ = true;
    field_->setText(valueText());
    field_->clearFocus();
}

void ParamRow::styleField() {
    field_->setStyleSheet(QString("QLineEdit { background: transparent; color: %1; }").arg(Theme::text().name()));
}

bool ParamRow::event(QEvent* event) {
    // A row kept across a change of look takes the new look's text colour.
    if (event->type() == QEvent::PaletteChange) styleField();
    // The reset hint belongs to the slider alone.
    if (event->type() == QEvent::ToolTip && !track().contains(static_cast<QHelpEvent*>(event)->pos())) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

bool ParamRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        // Focus events are noted and still passed on to the field, which needs them itself. Escape
        // ends here, so it does not travel on to an enclosing widget.
        if (event->type() == QEvent::FocusIn) fieldFocus(true);
        if (event->type() == QEvent::FocusOut) fieldFocus(false);
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            fieldKey(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ParamRow::drag(const std::vector<double>& values) {
    if (setup_.onEditing) setup_.onEditing(true);
    // All values share one editing bracket, as in a drag with the mouse; reset uses the same path
    // with a single value.
    for (double v : values) changeTo(std::clamp(v, setup_.lo, setup_.hi));
    if (setup_.onEditing) setup_.onEditing(false);
}

void ParamRow::reset() {
    if (auto v = resetValue()) drag({*v});
}

double ParamRow::trailingWidth() const { return setup_.trailing ? setup_.trailing->sizeHint().width() : 0; }

QRectF ParamRow::track() const { return trackRect(width(), height(), setup_.labelWidth, trailingWidth()); }

QRectF ParamRow::valueBox() const { return valueBoxRect(width(), height(), trailingWidth()); }

void ParamRow::resizeEvent(QResizeEvent*) {
    const QRectF box = valueBox();
    if (setup_.trailing) {
        const QSize s = setup_.trailing->sizeHint();
        setup_.trailing->setGeometry(width() - s.width(), (height() - s.height()) / 2, s.width(), s.height());
    }
    // The text field is fitted into the box: for a box from 232 to 300 with a 16 pt widget inside,
    // that widget starts at 280, the text ends at 276 and the field is 38 wide.
    double right = box.right() - 6;
    if (setup_.inside) {
        const QSize s = setup_.inside->sizeHint();
        setup_.inside->setGeometry(int(box.right() - 4 - s.width()), int(box.center().y() - s.height() / 2.0),
                                   s.width(), s.height());
        right = box.right() - 4 - s.width() - 4;
    }
    field_->setGeometry(QRectF(box.left() + 6, box.top(), right - box.left() - 6, box.height()).toRect());
}

void ParamRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRowIcon(p, setup_.icon, QRectF(2, height() / 2.0 - 7, 14, 14), Theme::textDim());
    // A label longer than its column shrinks a little to fit before it is cut.
    const QString label = QCoreApplication::translate("Inspector", setup_.label.toUtf8().constData());
    paintBilingualLabel(p, label, kRowLabelSize, QRectF(26, 0, setup_.labelWidth, height()));
    // The slider: a hairline track, filled up to the knob, the knob ringed in the panel colour.
    const QRectF t = track();
    const double cy = t.center().y();
    // The knob's place comes from the value, not the pointer, so it also follows typing, arrow
    // steps and setValue. knobLeft gives its left edge; the centre lies half a knob further.
    const double knob = t.left() + knobLeft(trackFraction(setup_.value, setup_.lo, setup_.hi, setup_.logarithmic),
                                            t.width());
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::ink(0.12));
    p.drawRoundedRect(QRectF(t.left(), cy - 1, t.width(), 2), 1, 1);
    p.setBrush(Theme::text());
    p.drawRoundedRect(QRectF(t.left(), cy - 1, knob - t.left() + kKnob / 2, 2), 1, 1);
    const bool lifted = dragging_ || (underMouse() && t.contains(mapFromGlobal(QCursor::pos())));
    const double r = kKnob / 2 * (lifted ? 1.12 : 1.0);
    const QPointF c(knob + kKnob / 2, cy);
    p.setBrush(Theme::panel());
    // This larger disc in the panel's colour cuts a 3 pt gap into the track around the knob, so it
    // has to be drawn after the track and before the knob.
    p.drawEllipse(c, r + 3, r + 3);
    p.setBrush(Theme::text());
    p.drawEllipse(c, r, r);
    // The value box, outlined while typed in.
    const QRectF box = valueBox();
    p.setBrush(Theme::field());
    if (field_->hasFocus()) {
        QColor edge = Theme::text();
        edge.setAlphaF(0.85f);
        p.setPen(QPen(edge, 1));
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    } else {
        p.drawRoundedRect(box, 6, 6);
    }
}

void ParamRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !track().contains(event->position())) return;
    // A press on the slider ends typing in the value field, as a click elsewhere does.
    if (field_->hasFocus()) field_->clearFocus();
    const QRectF t = track();
    dragging_ = true;
    press_ = event->position();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Compared with the release time and press position of the last click: at an interval of 400
    // ms, a release at 1000 and a press at 1300 less than 5 pt away make a double click.
    second_ = secondClick(resetValue().has_value(), lastClick_, now, press_.x(), QApplication::doubleClickInterval());
    // Opened before the early return below as well, because the release closes the bracket for
    // second presses too.
    if (setup_.onEditing) setup_.onEditing(true);
    // Under a double click the value stays where the first click put it.
    if (second_) return;
    changeTo(valueAtFraction(sliderFraction(press_.x() - t.left(), t.width()), setup_.lo, setup_.hi,
                             setup_.logarithmic));
}

void ParamRow::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        update();  // the knob grows under the pointer
        return;
    }
    const QRectF t = track();
    const double dx = event->position().x() - press_.x();
    // A second press may wander by less than 3 pt and still count as a double click; from there on
    // it becomes a drag and the value follows the pointer.
    if (second_ && std::abs(dx) < 3) return;
    second_ = false;
    changeTo(valueAtFraction(sliderFraction(event->position().x() - t.left(), t.width()), setup_.lo, setup_.hi,
                             setup_.logarithmic));
}

void ParamRow::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    dragging_ = false;
    const double dx = event->position().x() - press_.x();
    const double dy = event->position().y() - press_.y();
    // Only a press that hardly moved is remembered as a click. A drag or a finished double click
    // forgets it, so a third quick press starts a new pair instead of resetting again.
    if (std::abs(dx) >= 3) {
        lastClick_.reset();
    } else if (second_) {
        if (std::abs(dy) < 3) {
            if (auto v = resetValue()) changeTo(std::clamp(*v, setup_.lo, setup_.hi));
        }
        lastClick_.reset();
    } else if (std::abs(dy) >= 3) {
        lastClick_.reset();
    } else {
        lastClick_ = std::make_pair(QDateTime::currentMSecsSinceEpoch(), press_.x());
    }
    second_ = false;
    update();
    if (setup_.onEditing) setup_.onEditing(false);
}

// The second press of a double click has been handled as a press already;
// where the platform sends no press before the double click, this is it.
void ParamRow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!dragging_) mousePressEvent(event);
}

// ---- colour well --------------------------------------------------------------------------------------------------

ColorField::ColorField(RGBA color, std::function<void(RGBA)> onChange, QWidget* parent)
    : QWidget(parent), color_(color), onChange_(std::move(onChange)) {
    setFixedSize(38, 20);
}

void ColorField::choose(RGBA color) {
    // The check covers calls from code as well as clicks: a disabled well keeps its colour and
    // reports nothing.
    if (!isEnabled()) return;
    color_ = color;
    update();
    if (onChange_) onChange_(color);
}

void ColorField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::ink(0.25), 1));
    p.setBrush(qcolor(color_));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

void ColorField::mouseReleaseEvent(QMouseEvent*) {
    if (!isEnabled()) return;
    // The panel rebuilds after each change; the dialog belongs to the panel, not
    // to this well, so it stays open while the user tries colours.
    QWidget* owner = this;
    while (owner->parentWidget() && owner->objectName() != "inspector") owner = owner->parentWidget();
    auto* dialog = new QColorDialog(qcolor(color_), owner);
    dialog->setWindowFlag(Qt::Window);
    // Like the platform's colour panel here: no opacity control.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The callback is copied and the dialog serves as the connection's context, so colours are
    // still reported after this well is gone.
    const auto report = onChange_;
    connect(dialog, &QColorDialog::currentColorChanged, dialog, [report](const QColor& c) {
        if (report) report(rgba(c));
    });
    dialog->show();
}

// ---- menu field ------------------------------------------------------------------------------------------------------

MenuField::MenuField(const QString& label, double height, std::vector<MenuEntry> entries, QWidget* parent)
    : EntryMenuButton("chevron.down", height, label, parent), label_(label) {
    setToolTip({});
    // The base constructor fixed a square of side `height` and set the label as its tip. The tip
    // is cleared, and these limits give the width back to the layout.
    setMinimumWidth(120);
    setMaximumWidth(QWIDGETSIZE_MAX);
    setFixedHeight(int(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setEntries(std::move(entries));
}

void MenuField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The field box with its faint outline; the hover wash in place of the fill.
    p.setPen(QPen(Theme::ink(0.05), 1));
    p.setBrush(underMouse() ? Theme::ink(Theme::palette().hoverAlpha) : Theme::field());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setFont(pointFont(11.5));
    p.setPen(Theme::text());
    // The right side leaves 23.5 pt for an 11 pt margin, the 8.5 pt chevron and a 4 pt gap.
    const QRectF text = QRectF(rect()).adjusted(11, 0, -(11 + 8.5 + 4), 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(p.font()).elidedText(label_, Qt::ElideMiddle, int(text.width())));
    Glyph::paint(p, "chevron.down", QRectF(width() - 11 - 8.5, height() / 2.0 - 4.25, 8.5, 8.5), Theme::textDim(),
                 QFont::Bold);
}

// ---- frame size fields -----------------------------------------------------------------------------------------------

std::optional<long long> readSideNumber(const QString& text) {
    QString digits;
    // Anything that is not a number character drops out, separators and signs included: "1,920 px"
    // reads as 1920, but "1.5" reads as 15.
    for (QChar c : text)
        if (c.isNumber()) digits += c;
    if (digits.isEmpty()) return std::nullopt;
    // isNumber also accepts digits of other scripts and characters such as ½. They make the whole
    // text unreadable rather than being skipped, which would yield a different number.
    for (QChar c : digits)
        if (c.unicode() < '0' || c.unicode() > '9') return std::nullopt;
    bool ok = false;
    const long long v = digits.toLongLong(&ok);
    // A run of digits too long for a long long gives no value.
    if (!ok) return std::nullopt;
    return v;
}

int constrainSide(long long side) {
    if (side < kMinTypedSide) return kMinTypedSide;
    // Odd sides go down to the next even one, 1081 to 1080. The upper limit is applied while the
    // number is still a long long, so a huge entry can't wrap when it becomes an int.
    return int(std::min<long long>(side / 2 * 2, kMaxTypedSide));
}

int steppedSide(std::optional<long long> typed, int current, bool up, bool big) {
    // Counting starts from an even number: within the limits a typed 1081 counts as 1080, so up
    // gives 1082 and a big step down 1060. With no readable text the current side is the base.
    const long long base = typed.value_or(current) / 2 * 2;
    const long long d = (up ? 2 : -2) * (big ? 10 : 1);
    return int(std::clamp<long long>(base + d, kMinTypedSide, kMaxTypedSide));
}

FrameSizeFields::FrameSizeFields(int width, int height, std::function<void(int, int)> apply, QWidget* parent)
    : QWidget(parent), shownWidth_(width), shownHeight_(height), apply_(std::move(apply)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const auto field = [&](int value, int tag) {
        auto* f = new QLineEdit(QString::number(value), this);
        f->setFixedHeight(28);
        f->setAlignment(Qt::AlignCenter);
        QFont mono = pointFont(11.5, QFont::Medium);
        mono.setStyleHint(QFont::Monospace);
        f->setFont(mono);
        f->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: 1px solid transparent; "
                                 "border-radius: 8px; } QLineEdit:focus { border: 1px solid %3; }")
                             .arg(Theme::field().name(), Theme::text().name(),
                                  mixColor(Theme::field(), Theme::text(), 0.85).name()));
        f->installEventFilter(this);
        // Each field has its own stepper, switched on and off with its focus in eventFilter; tag 0
        // is the width and 1 the height.
        arrows_[tag] = new ArrowSteps([this, tag](bool up, bool big) { step(tag, up, big); }, this);
        // Return applies and leaves the field.
        connect(f, &QLineEdit::returnPressed, this, [this, f] {
            commit();
            f->clearFocus();
        });
        return f;
    };
    width_ = field(width, 0);
    height_ = field(height, 1);
    auto* times = new QLabel(QString::fromUtf8("×"), this);
    times->setFont(pointFont(11.5));
    times->setStyleSheet(QString("color: %1;").arg(Theme::textFaint().name()));
    row->addWidget(width_, 1);
    row->addWidget(times);
    row->addWidget(height_, 1);
}

void FrameSizeFields::type(const QString& width, const QString& height) {
    width_->setText(width);
    height_->setText(height);
    commit();
}

void FrameSizeFields::restore() {
    width_->setText(QString::number(shownWidth_));
    height_->setText(QString::number(shownHeight_));
}

void FrameSizeFields::commit() {
    const auto w = readSideNumber(width_->text());
    const auto h = readSideNumber(height_->text());
    // One unreadable side rejects both, and both fields go back to the size shown before.
    if (!w || !h) {
        restore();
        return;
    }
    const int cw = constrainSide(*w), ch = constrainSide(*h);
    // The comparison comes after rounding, so typing 1081 over a shown 1080 applies nothing and
    // only puts the text back.
    if (cw == shownWidth_ && ch == shownHeight_) {
        restore();
        return;
    }
    if (apply_) apply_(cw, ch);
}

void FrameSizeFields::step(int tag, bool up, bool big) {
    QLineEdit* f = tag == 0 ? width_ : height_;
    // Steps from the text in the field, so typing not yet applied is included and repeated presses
    // add up. Each step is committed at once, together with the other field.
    f->setText(QString::number(steppedSide(readSideNumber(f->text()), tag == 0 ? shownWidth_ : shownHeight_, up, big)));
    commit();
}

bool FrameSizeFields::eventFilter(QObject* watched, QEvent* event) {
    const int tag = watched == width_ ? 0 : watched == height_ ? 1 : -1;
    if (tag < 0) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) arrows_[tag]->setActive(true);
    if (event->type() == QEvent::FocusOut) {
        arrows_[tag]->setActive(false);
        // Moving between the two fields applies nothing yet.
        QWidget* next = QApplication::focusWidget();
        // Qt has already moved the focus when FocusOut arrives, so focusWidget names the new
        // holder. This lets the user type both sides before they are applied together.
        if (next != width_ && next != height_) commit();
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The texts go back before the focus is cleared, because the FocusOut that follows commits
        // whatever the fields hold.
        restore();
        static_cast<QWidget*>(watched)->clearFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- segments -------------------------------------------------------------------------------------------------------

Segments::Segments(std::vector<Option> options, QString selection, QWidget* parent)
    : PillSegments(options, std::move(selection), true, parent), options_(std::move(options)) {
    setFixedHeight(28);
    setMouseTracking(true);
}

std::vector<QRectF> Segments::segmentRects() const {
    std::vector<QRectF> out;
    if (options_.empty()) return out;
    const double n = double(options_.size());
    // A margin of 2 at each end and gaps of 2 are taken off before the division: 206 wide with two
    // options gives segments of 100, starting at 2 and 104. Painting and clicks both use these
    // rectangles.
    const double w = (width() - 4 - 2 * (n - 1)) / n;
    for (std::size_t i = 0; i < options_.size(); ++i) out.push_back(QRectF(2 + double(i) * (w + 2), 2, w, height() - 4));
    return out;
}

void Segments::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::ink(0.05), 1));
    p.setBrush(Theme::field());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QPointF pointer = mapFromGlobal(QCursor::pos());
    const auto rects = segmentRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const bool on = options_[i].value == selection();
        const bool hovered = underMouse() && rects[i].contains(pointer);
        p.setPen(Qt::NoPen);
        if (on || hovered) {
            p.setBrush(on ? Theme::ink(0.14) : Theme::ink(Theme::palette().hoverAlpha));
            p.drawRoundedRect(rects[i], 6, 6);
        }
        p.setFont(pointFont(11, on ? QFont::DemiBold : QFont::Normal));
        p.setPen(on || hovered ? Theme::text() : Theme::textDim());
        p.drawText(rects[i], Qt::AlignCenter, options_[i].title);
    }
}

void Segments::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto rects = segmentRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (!rects[i].contains(event->position())) continue;
        // A click on the chosen segment emits nothing, and neither does one in a gap between
        // segments.
        if (options_[i].value == selection()) return;
        // The selection changes before the signal, so a receiver that asks for it gets the new
        // one.
        setSelection(options_[i].value);
        emit picked(options_[i].value);
        return;
    }
}

// ---- symbol button -------------------------------------------------------------------------------------------------------

SymbolButton::SymbolButton(const QString& symbol, const QString& text, bool on, std::function<void()> action,
                           QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), on_(on) {
    setText(text);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [action] {
        if (action) action();
    });
}

QSize SymbolButton::sizeHint() const {
    if (text().isEmpty()) return {20, 20};
    // The 30 covers an 8 pt margin, the 14 pt symbol and 8 pt up to the text, matching the offsets
    // in paintEvent; a chevron needs more room on the right.
    return {int(std::ceil(QFontMetricsF(pointFont(11.5)).horizontalAdvance(text()))) + 30 + (chevron_ ? 24 : 10), 28};
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = on_ ? Theme::accent() : Theme::textDim();
    // Tested before the text, so a diamond symbol is drawn alone even when a text is set.
    if (symbol_.startsWith("diamond")) {
        // The ramp switch: a diamond, filled while a ramp is on.
        const QPointF c = QRectF(rect()).center();
        QPainterPath d;
        d.moveTo(c.x(), c.y() - 5.5);
        d.lineTo(c.x() + 5.5, c.y());
        d.lineTo(c.x(), c.y() + 5.5);
        d.lineTo(c.x() - 5.5, c.y());
        d.closeSubpath();
        p.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(symbol_ == "diamond.fill" ? QBrush(ink) : QBrush(Qt::NoBrush));
        p.drawPath(d);
        return;
    }
    if (text().isEmpty()) {
        paintRowIcon(p, symbol_, QRectF(3, 3, width() - 6, height() - 6), ink);
        return;
    }
    p.setPen(Qt::NoPen);
    QColor wash = Theme::accent();
    wash.setAlphaF(0.16f);
    // A pill that is on shows it with an accent wash and an accent symbol.
    p.setBrush(on_ ? wash : underMouse() ? Theme::ink(0.09) : Theme::field());
    p.drawRoundedRect(QRectF(rect()), 7, 7);
    paintRowIcon(p, symbol_, QRectF(8, height() / 2.0 - 7, 14, 14), on_ ? Theme::accent() : Theme::textDim());
    p.setFont(pointFont(11.5));
    p.setPen(Theme::text());
    p.drawText(QRectF(rect()).adjusted(30, 0, chevron_ ? -24 : -6, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (chevron_) {
        const double x = width() - 15, y = height() / 2.0;
        p.setPen(QPen(Theme::textDim(), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(x - 2, y - 4), QPointF(x + 2, y), QPointF(x - 2, y + 4)}));
    }
}

// ---- row helpers ------------------------------------------------------------------------------------------------------------

namespace {

// A row named `label` starting with its icon in an 18 pt slot and its label;
// the caller adds the rest to the returned layout.
QHBoxLayout* labelledRow(QWidget* row, const QString& label, const QString& icon, bool dim) {
    row->setObjectName(label);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* glyph = new RowIconView(icon, 14, dim ? Theme::textFaint() : Theme::textDim());
    glyph->setFixedSize(18, 18);
    h->addWidget(glyph);
    auto* text = new QLabel(QCoreApplication::translate("Inspector", label.toUtf8().constData()));
    text->setFont(pointFont(11.5));
    text->setStyleSheet(QString("color: %1;").arg((dim ? Theme::textFaint() : Theme::text()).name()));
    // The icon is item 0 and the label item 1 of this layout; menuRow and turnRow reach for the
    // label by that index.
    h->addWidget(text);
    return h;
}

}  // namespace

QWidget* titleRow(const QString& label, const QString& icon, QWidget* control, bool dim) {
    // The row is created without a parent, so the caller has to place it in a layout or under a
    // widget that will own it.
    auto* row = new QWidget;
    QHBoxLayout* h = labelledRow(row, label, icon, dim);
    h->addStretch(1);
    if (control) h->addWidget(control);
    return row;
}

void fieldBox(QLineEdit* field) {
    field->setFont(pointFont(12));
    field->setFixedHeight(30);
    // The border colour is translucent, so it is written with its alpha; the plain name() would
    // make it opaque.
    field->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
                                 "padding: 0 8px; }")
                             .arg(Theme::field().name(), Theme::text().name(), Theme::ink(0.08).name(QColor::HexArgb)));
}

QWidget* menuRow(const QString& label, const QString& icon, MenuField* field, const QString& help) {
    auto* row = new QWidget;
    row->setFixedHeight(28);
    QHBoxLayout* h = labelledRow(row, label, icon, false);
    // The fixed label width makes the controls of successive rows start at the same x; turnRow
    // uses the same 52.
    if (auto* text = qobject_cast<QLabel*>(h->itemAt(1)->widget())) text->setFixedWidth(52);
    field->setFixedHeight(26);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    h->addWidget(field, 1);
    if (!help.isEmpty()) row->setToolTip(help);
    return row;
}

QWidget* turnRow(QWidget* left, QWidget* right, QWidget* value) {
    auto* row = new QWidget;
    row->setFixedHeight(28);
    QHBoxLayout* h = labelledRow(row, "Rotation", "rotate.right", false);
    if (auto* text = qobject_cast<QLabel*>(h->itemAt(1)->widget())) text->setFixedWidth(52);
    h->addWidget(left);
    h->addWidget(right);
    h->addStretch(1);
    h->addWidget(value);
    return row;
}

QWidget* colorRow(const QString& label, const QString& icon, std::optional<bool> on, std::function<void()> toggle,
                  RGBA color, std::function<void(RGBA)> set) {
    // A row without a switch counts as on; only an explicit false dims it. The eye below needs
    // both the state and a toggle to appear.
    const bool dim = on.has_value() && !*on;
    auto* row = new QWidget;
    QHBoxLayout* h = labelledRow(row, label, icon, dim);
    if (toggle && on) {
        auto* eye = new CaptionEye(*on, std::move(toggle));
        h->addSpacing(-4);
        h->addWidget(eye);
    }
    h->addStretch(1);
    auto* well = new ColorField(color, std::move(set));
    // The veil only changes the look. Disabling the well is what stops it from choosing colours or
    // opening the dialog.
    well->setEnabled(!dim);
    if (dim) {
        // The veil: the panel colour over the well, letting clicks through.
        auto* veil = new QWidget(well);
        // Set once, which is enough because the well has a fixed size.
        veil->setGeometry(well->rect());
        veil->setAttribute(Qt::WA_TransparentForMouseEvents);
        QColor c = Theme::panel();
        c.setAlphaF(0.62f);
        veil->setStyleSheet(QString("background: rgba(%1,%2,%3,%4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
        veil->setAutoFillBackground(false);
        veil->setAttribute(Qt::WA_StyledBackground);
    }
    h->addWidget(well);
    return row;
}

QLabel* note(const QString& text, double points, const QColor& color) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setFont(pointFont(points));
    // Written with its alpha, so that a translucent text colour stays translucent.
    l->setStyleSheet(QString("color: %1;").arg(color.name(QColor::HexArgb)));
    return l;
}

}  // namespace qf::inspector
