#include "ui/inspector/inspector_controls.h"
#include "ui/inspector/row_icons.h"

#include <algorithm>
#include <cmath>

#include <QColorDialog>
#include <QFontMetricsF>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/controls.h"
#include "app/theme.h"

namespace qf::inspector {

namespace {

QColor qcolor(const RGBA& c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)); }
RGBA rgba(const QColor& c) { return RGBA{c.redF(), c.greenF(), c.blueF(), c.alphaF()}; }

constexpr double kValueWidth = 50;

}  // namespace

// ---- pure arithmetic ----------------------------------------------------------------------------------

double trackFraction(double value, double lo, double hi, bool logarithmic) {
    if (!(hi > lo)) return 0;
    double f;
    if (logarithmic && lo > 0)
        f = std::log(std::max(value, lo) / lo) / std::log(hi / lo);
    else
        f = (value - lo) / (hi - lo);
    return std::clamp(f, 0.0, 1.0);
}

double valueAtFraction(double fraction, double lo, double hi, bool logarithmic) {
    const double f = std::clamp(fraction, 0.0, 1.0);
    if (logarithmic && lo > 0) return lo * std::pow(hi / lo, f);
    return lo + (hi - lo) * f;
}

std::optional<double> parseTyped(const QString& text, double lo, double hi) {
    QString t = text.trimmed();
    t.replace(',', '.').replace(QChar(0x2212), '-');
    // A unit typed after the number ("250%", "12°", "-3 dB") is allowed.
    int end = 0;
    while (end < t.size() && (t[end].isDigit() || t[end] == '.' || (end == 0 && (t[end] == '-' || t[end] == '+'))))
        ++end;
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return std::clamp(v, lo, hi);
}

QRectF trackRect(double width, double height, double labelWidth, double valueWidth, double insideWidth) {
    const double left = 18 + 8 + labelWidth + 6;
    const double right = width - valueWidth - 6 - insideWidth;
    return QRectF(left, height / 2 - 2, std::max(0.0, right - left), 4);
}

// ---- the collapsible section --------------------------------------------------------------------------

InspectorSection::InspectorSection(const QString& title, bool collapsed, std::function<void(bool)> store,
                                   QWidget* parent)
    : QWidget(parent), title_(title), collapsed_(collapsed), store_(std::move(store)) {
    setObjectName(title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    auto* header = new QWidget(this);
    header->setFixedHeight(kHeaderHeight);
    header->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    headerLayout_ = new QHBoxLayout(header);
    headerLayout_->setContentsMargins(0, 0, 0, 0);
    headerLayout_->setSpacing(6);
    headerLayout_->addStretch(1);
    outer->addWidget(header);
    contentBox_ = new QWidget(this);
    contentLayout_ = new QVBoxLayout(contentBox_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    contentLayout_->setSpacing(8);
    outer->addWidget(contentBox_);
    contentBox_->setVisible(!collapsed_);
}

void InspectorSection::setCollapsed(bool collapsed) {
    collapsed_ = collapsed;
    contentBox_->setVisible(!collapsed_);
    update();
}

void InspectorSection::setMarked(bool marked) {
    marked_ = marked;
    update();
}

void InspectorSection::setAccessory(QWidget* accessory) {
    accessory_ = accessory;
    headerLayout_->insertWidget(headerLayout_->count() - (menuButton_ ? 1 : 0), accessory);
}

void InspectorSection::setStatus(QWidget* status) {
    status_ = status;
    contentLayout_->insertWidget(0, status);
}

void InspectorSection::setMenu(const SectionMenu& menu) {
    menu_ = menu;
    if (!menuButton_) {
        menuButton_ = new EntryMenuButton("ellipsis", 20, title_ + " " + tr("options"), this);
        headerLayout_->addWidget(menuButton_);
    }
    static_cast<EntryMenuButton*>(menuButton_)->setEntries(menuEntries(title_, menu));
}

void InspectorSection::setContentOpacity(double opacity) {
    opacity_ = opacity;
    auto* effect = new QGraphicsOpacityEffect(contentBox_);
    effect->setOpacity(opacity);
    contentBox_->setGraphicsEffect(opacity < 1 ? effect : nullptr);
    if (opacity >= 1) delete effect;
}

void InspectorSection::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The chevron, then the title; a collapsed, marked section shows a dot.
    const QRectF chevron(0, (kHeaderHeight - 10) / 2.0, 10, 10);
    QPainterPath path;
    if (collapsed_) {
        path.moveTo(chevron.left() + 3, chevron.top() + 1.5);
        path.lineTo(chevron.left() + 7, chevron.center().y());
        path.lineTo(chevron.left() + 3, chevron.bottom() - 1.5);
    } else {
        path.moveTo(chevron.left() + 1.5, chevron.top() + 3);
        path.lineTo(chevron.center().x(), chevron.top() + 7);
        path.lineTo(chevron.right() - 1.5, chevron.top() + 3);
    }
    p.setPen(QPen(Theme::textDim(), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setFont(pointFont(12, QFont::DemiBold));
    p.setPen(Theme::text());
    const QRectF titleBox(16, 0, width() - 16, kHeaderHeight);
    p.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft, title_);
    if (collapsed_ && marked_) {
        const double w = QFontMetricsF(p.font()).horizontalAdvance(title_);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::accent());
        p.drawEllipse(QPointF(16 + w + 7, kHeaderHeight / 2.0), 2.5, 2.5);
    }
}

void InspectorSection::mouseReleaseEvent(QMouseEvent* event) {
    if (event->position().y() > kHeaderHeight) return;
    setCollapsed(!collapsed_);
    if (store_) store_(collapsed_);
}

// ---- menu button ----------------------------------------------------------------------------------------

namespace {

// Builds a menu from entries: group headings as disabled titles, submenus
// for entries with children, ticks for checked entries.
void fillMenu(QMenu* menu, const std::vector<MenuEntry>& entries, QObject* owner) {
    for (const MenuEntry& e : entries) {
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
        QObject::connect(a, &QAction::triggered, owner, [run] {
            if (run) run();
        });
    }
}

}  // namespace

EntryMenuButton::EntryMenuButton(const QString& symbol, double side, const QString& help, QWidget* parent)
    : QToolButton(parent), symbol_(symbol) {
    setFixedSize(int(side), int(side));
    setToolTip(help);
    setPopupMode(QToolButton::InstantPopup);
    setMenu(new QMenu(this));
    connect(menu(), &QMenu::aboutToShow, this, [this] {
        menu()->clear();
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
    if (source_) entries_ = source_();
    return entries_;
}

bool EntryMenuButton::trigger(const QString& title) {
    const MenuEntry* e = findEntry(refreshedEntries(), title);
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
        p.setBrush(Theme::textDim());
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
    setFixedSize(20, 20);
    setToolTip(on ? tr("Turn off") : tr("Turn on"));
    connect(this, &QAbstractButton::clicked, this, [action] {
        if (action) action();
    });
}

void CaptionEye::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Glyph::paint(p, on_ ? "eye" : "eye.slash", QRectF(3, 3, 14, 14), on_ ? Theme::textDim() : Theme::textFaint());
}

// ---- value row ------------------------------------------------------------------------------------------------

ParamRow::ParamRow(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup)) {
    setObjectName(setup_.label);
    setFixedHeight(kHeight);
    setMinimumWidth(200);
    field_ = new QLineEdit(this);
    field_->setFrame(false);
    field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field_->setFont(pointFont(setup_.valueSize));
    field_->setText(valueText());
    field_->setStyleSheet(QString("QLineEdit { background: transparent; color: %1; }").arg(Theme::text().name()));
    connect(field_, &QLineEdit::returnPressed, this, [this] { type(field_->text()); });
    if (setup_.inside) setup_.inside->setParent(this);
}

QString ParamRow::valueText() const { return setup_.format ? setup_.format(setup_.value) : wholeText(setup_.value); }

std::optional<double> ParamRow::resetValue() const {
    if (setup_.resetTo) return setup_.resetTo;
    return standardReset(setup_.label, setup_.lo, setup_.hi);
}

void ParamRow::changeTo(double value) {
    setup_.value = value;
    field_->setText(valueText());
    update();
    if (setup_.onChange) setup_.onChange(value);
}

void ParamRow::type(const QString& text) {
    const auto v = parseTyped(text, setup_.lo, setup_.hi);
    if (!v) {
        field_->setText(valueText());
        return;
    }
    if (setup_.onEditing) setup_.onEditing(true);
    changeTo(*v);
    if (setup_.onEditing) setup_.onEditing(false);
}

void ParamRow::drag(const std::vector<double>& values) {
    if (setup_.onEditing) setup_.onEditing(true);
    for (double v : values) changeTo(std::clamp(v, setup_.lo, setup_.hi));
    if (setup_.onEditing) setup_.onEditing(false);
}

void ParamRow::reset() {
    if (auto v = resetValue()) drag({*v});
}

QRectF ParamRow::track() const {
    const double inside = setup_.inside ? setup_.inside->sizeHint().width() + 4 : 0;
    return trackRect(width(), height(), setup_.labelWidth, kValueWidth, inside);
}

void ParamRow::resizeEvent(QResizeEvent*) {
    const double inside = setup_.inside ? setup_.inside->sizeHint().width() + 4 : 0;
    field_->setGeometry(int(width() - kValueWidth - inside), 0, int(kValueWidth), height());
    if (setup_.inside) {
        const QSize s = setup_.inside->sizeHint();
        setup_.inside->setGeometry(width() - s.width(), (height() - s.height()) / 2, s.width(), s.height());
    }
}

void ParamRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRowIcon(p, setup_.icon, QRectF(2, height() / 2.0 - 7, 14, 14), Theme::textDim());
    // A label longer than its column shrinks a little to fit before it is cut.
    const QString label = QCoreApplication::translate("Inspector", setup_.label.toUtf8().constData());
    QFont font = pointFont(11.5);
    const double natural = QFontMetricsF(font, this).horizontalAdvance(label);
    if (natural > setup_.labelWidth) font = pointFont(11.5 * std::max(0.75, setup_.labelWidth / natural));
    p.setFont(font);
    p.setPen(Theme::text());
    p.drawText(QRectF(26, 0, setup_.labelWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    const QRectF t = track();
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::ink(0.12));
    p.drawRoundedRect(t, 2, 2);
    const double f = trackFraction(setup_.value, setup_.lo, setup_.hi, setup_.logarithmic);
    // Ranges around zero fill from the centre.
    const double zero = setup_.lo < 0 && setup_.hi > 0 ? trackFraction(0, setup_.lo, setup_.hi, false) : 0;
    const double a = t.left() + t.width() * std::min(zero, f);
    const double b = t.left() + t.width() * std::max(zero, f);
    p.setBrush(Theme::textDim());
    p.drawRoundedRect(QRectF(a, t.top(), b - a, t.height()), 2, 2);
    p.setBrush(Theme::text());
    p.drawEllipse(QPointF(t.left() + t.width() * f, t.center().y()), 5, 5);
}

void ParamRow::mousePressEvent(QMouseEvent* event) {
    const QRectF t = track().adjusted(-6, -8, 6, 8);
    if (!t.contains(event->position())) return;
    dragging_ = true;
    if (setup_.onEditing) setup_.onEditing(true);
    mouseMoveEvent(event);
}

void ParamRow::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const QRectF t = track();
    const double f = t.width() > 0 ? (event->position().x() - t.left()) / t.width() : 0;
    changeTo(valueAtFraction(f, setup_.lo, setup_.hi, setup_.logarithmic));
}

void ParamRow::mouseReleaseEvent(QMouseEvent*) {
    if (!dragging_) return;
    dragging_ = false;
    if (setup_.onEditing) setup_.onEditing(false);
}

void ParamRow::mouseDoubleClickEvent(QMouseEvent*) { reset(); }

// ---- colour well --------------------------------------------------------------------------------------------------

ColorField::ColorField(RGBA color, std::function<void(RGBA)> onChange, QWidget* parent)
    : QWidget(parent), color_(color), onChange_(std::move(onChange)) {
    setFixedSize(38, 20);
}

void ColorField::choose(RGBA color) {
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
    dialog->setOption(QColorDialog::ShowAlphaChannel);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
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
    setMinimumWidth(120);
    setMaximumWidth(QWIDGETSIZE_MAX);
    setFixedHeight(int(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setEntries(std::move(entries));
}

void MenuField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(underMouse() ? Theme::ink(0.09) : Theme::field());
    p.drawRoundedRect(QRectF(rect()), 7, 7);
    p.setFont(pointFont(12));
    p.setPen(Theme::text());
    p.drawText(QRectF(rect()).adjusted(10, 0, -26, 0), Qt::AlignVCenter | Qt::AlignLeft, label_);
    Glyph::paint(p, "chevron.down", QRectF(width() - 20, height() / 2.0 - 5, 10, 10), Theme::textDim());
}

// ---- frame size fields -----------------------------------------------------------------------------------------------

FrameSizeFields::FrameSizeFields(int width, int height, std::function<void(int, int)> apply, QWidget* parent)
    : QWidget(parent), apply_(std::move(apply)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const auto field = [&](int value) {
        auto* f = new QLineEdit(QString::number(value), this);
        f->setValidator(new QIntValidator(0, 99999, f));
        f->setFixedHeight(24);
        f->setAlignment(Qt::AlignCenter);
        f->setFont(pointFont(12));
        f->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: none; border-radius: 6px; }")
                             .arg(Theme::field().name(), Theme::text().name()));
        connect(f, &QLineEdit::returnPressed, this, [this] { applyTyped(); });
        return f;
    };
    width_ = field(width);
    height_ = field(height);
    auto* times = new QLabel(QString::fromUtf8("×"), this);
    times->setStyleSheet(QString("color: %1;").arg(Theme::textDim().name()));
    row->addWidget(width_, 1);
    row->addWidget(times);
    row->addWidget(height_, 1);
}

void FrameSizeFields::type(const QString& width, const QString& height) {
    width_->setText(width);
    height_->setText(height);
    applyTyped();
}

void FrameSizeFields::applyTyped() {
    bool okW = false, okH = false;
    const int w = width_->text().trimmed().toInt(&okW);
    const int h = height_->text().trimmed().toInt(&okH);
    if (okW && okH && apply_) apply_(w, h);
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
    return {int(std::ceil(QFontMetricsF(pointFont(11.5)).horizontalAdvance(text()))) + 30 + (chevron_ ? 24 : 10), 28};
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = on_ ? Theme::accent() : Theme::textDim();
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
    h->addWidget(text);
    return h;
}

}  // namespace

QWidget* titleRow(const QString& label, const QString& icon, QWidget* control, bool dim) {
    auto* row = new QWidget;
    QHBoxLayout* h = labelledRow(row, label, icon, dim);
    h->addStretch(1);
    if (control) h->addWidget(control);
    return row;
}

void fieldBox(QLineEdit* field) {
    field->setFont(pointFont(12));
    field->setFixedHeight(30);
    field->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
                                 "padding: 0 8px; }")
                             .arg(Theme::field().name(), Theme::text().name(), Theme::ink(0.08).name(QColor::HexArgb)));
}

QWidget* menuRow(const QString& label, const QString& icon, MenuField* field, const QString& help) {
    auto* row = new QWidget;
    row->setFixedHeight(28);
    QHBoxLayout* h = labelledRow(row, label, icon, false);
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
    well->setEnabled(!dim);
    if (dim) {
        // The veil: the panel colour over the well, letting clicks through.
        auto* veil = new QWidget(well);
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
    l->setStyleSheet(QString("color: %1;").arg(color.name(QColor::HexArgb)));
    return l;
}

}  // namespace qf::inspector
