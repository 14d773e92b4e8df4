#include "app/magic_button.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "editor/document_history.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "magic/magic_anchors.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "mcp/agent_connect.h"
#include "model/project.h"

namespace qf {

namespace MagicButtonLook {

namespace {
QString t(const char* text) { return QCoreApplication::translate("MagicButton", text); }
QString upperFirst(QString s) {
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s;
}
}  // namespace

bool hasMedia(const Project& project) {
    if (!project.clips.empty()) return true;
    return std::any_of(project.assets.begin(), project.assets.end(),
                       [](const MediaAsset& a) { return a.kind != MediaKind::audio; });
}

bool MediaCheck::operator()(const Project& project) {
    if (!project.clips.empty()) return true;
    const CowVector<MediaAsset>& assets = project.assets;
    // The leading items still the very ones seen before (no edit copies an
    // item it leaves alone) are known without reading them.
    const std::size_t before = std::min(sound_, std::min(assets.size(), seen_.size()));
    std::size_t known = 0;
    if (assets.sharesStorageWith(seen_)) known = before;
    else
        while (known < before && assets.sharesElement(known, seen_, known)) ++known;
    while (known < assets.size() && assets[known].kind == MediaKind::audio) ++known;
    seen_ = assets;
    sound_ = known;
    return known < assets.size();
}

bool working(const MagicAgent& ai, const MagicState& state) {
    return ai.running() || state.busy() || state.stage().has_value();
}

std::optional<QString> worker(const MagicAgent& ai, const MagicState& state) {
    if (ai.running()) {
        if (!ai.agent()) return std::nullopt;
        return MagicAgent::name(*ai.agent());
    }
    if (state.busy() || state.stage()) return QStringLiteral("Local");
    return std::nullopt;
}

std::optional<QString> status(const MagicAgent& ai, const MagicState& state) {
    if (!ai.running()) {
        if (ai.ready()) return ai.ready();
        if (state.status()) return state.status();
        return state.stage();
    }
    if (const auto& stage = state.stage()) {
        if (*stage == "Editing") return QStringLiteral("Editing");
        if (state.activity()) return upperFirst(*state.activity());
        return stage;
    }
    const auto& line = ai.status();
    if (!line || !ai.agent()) return line;
    // "Claude is thinking" reads "Thinking" beside the button that names Claude.
    const QString lead = MagicAgent::name(*ai.agent()) + " is ";
    if (line->startsWith(lead)) return upperFirst(line->mid(lead.size()));
    return line;
}

QString shownStatus(const std::optional<QString>& status) {
    if (!status) return {};
    if (status->size() > kStatusLimit) return status->left(kStatusLimit - 1) + QString::fromUtf8("…");
    return *status;
}

QString tooltip(bool working, bool hasMedia) {
    if (working) return t("Stop Magic (esc)");
    if (hasMedia) return t("Magic: have Claude or ChatGPT edit, or make a quick cut");
    return t("Import some clips first");
}

bool enabled(bool working, bool hasMedia, bool showPlaying) { return working || (hasMedia && !showPlaying); }

double opacity(bool working, bool hasMedia) { return hasMedia || working ? 1.0 : 0.4; }

QString idleIcon(const MagicAgent& ai) { return ai.ready() ? QStringLiteral("sparkles") : QStringLiteral("wand.and.sparkles"); }

QPoint popoverOrigin(const QRect& button, const QSize& popover, const QRect& bounds) {
    // QRect's right and bottom are the last pixel inside; the arithmetic
    // takes the edges just past them.
    const int left = bounds.left() + kPopoverMargin;
    const int right = bounds.left() + bounds.width() - kPopoverMargin;
    const int top = bounds.top() + kPopoverMargin;
    const int bottom = bounds.top() + bounds.height() - kPopoverMargin;
    int x = button.left() + button.width() / 2 - popover.width() / 2;
    // The left edge wins when the window is narrower than the popover.
    x = std::max(std::min(x, right - popover.width()), left);
    int y = button.top() + button.height() + kPopoverGap;
    if (y + popover.height() > bottom) y = std::max(bottom - popover.height(), top);
    return {x, y};
}

QRect popoverBounds(const QRect& window, const QRect& screen, const QRect& button) {
    const QRect shown = window.intersected(screen);
    return shown.contains(button.center()) ? shown : window;
}

}  // namespace MagicButtonLook

using namespace MagicButtonLook;

namespace {

constexpr double kIconBox = 12;  // the spinner's frame; the icons take the same room

QFont titleFont() { return pointFont(11.5, QFont::DemiBold); }

double faceWidth(const QString& title) { return kIconBox + kFaceGap + QFontMetricsF(titleFont()).horizontalAdvance(title); }

// A small spinner: twelve spokes, the brightest one turning.
void paintSpinner(QPainter& p, const QRectF& box, int phase, const QColor& color) {
    p.save();
    p.translate(box.center());
    const double r = box.width() / 2 * 0.9;
    for (int i = 0; i < 12; ++i) {
        QColor c = color;
        c.setAlphaF(static_cast<float>(0.25 + 0.75 * ((12 + i - phase) % 12) / 11.0));
        p.setPen(QPen(c, 1.3, Qt::SolidLine, Qt::RoundCap));
        const double a = i * M_PI / 6;
        p.drawLine(QPointF(std::sin(a) * r * 0.45, -std::cos(a) * r * 0.45), QPointF(std::sin(a) * r, -std::cos(a) * r));
    }
    p.restore();
}

}  // namespace

// The capsule itself: hover, clicks and the faces.
class MagicCapsule : public HoverArea {
public:
    explicit MagicCapsule(MagicButton& owner) : HoverArea(&owner), owner_(owner) {
        spin_ = new QTimer(this);
        spin_->setInterval(80);
        connect(spin_, &QTimer::timeout, this, [this] {
            phase_ = (phase_ + 1) % 12;
            update();
        });
    }

    void refresh() {
        const MagicAgent& ai = owner_.ai_;
        const MagicState& state = owner_.state_;
        const bool working = MagicButtonLook::working(ai, state);
        std::optional<QString> worker = MagicButtonLook::worker(ai, state);
        QString icon = idleIcon(ai);
        QStringList faces{t(worker ? worker->toUtf8().constData() : "Magic"), t("Stop")};
        // Most calls (every change of the project) find the capsule as it is
        // drawn: it is then neither measured nor painted again.
        const bool same = working == working_ && worker == worker_ && icon == icon_ && faces == faces_;
        working_ = working;
        worker_ = std::move(worker);
        icon_ = std::move(icon);
        if (worker_ && isVisible()) spin_->start();
        else spin_->stop();
        if (same) return;
        faces_ = std::move(faces);
        // As wide as the widest face, hidden ones included, so the button
        // keeps its width when its state changes.
        const double widest = std::max(faceWidth(faces_[0]), faceWidth(faces_[1]));
        setFixedSize(static_cast<int>(std::ceil(widest + 2 * kPadding)), static_cast<int>(kHeight));
        update();
    }

    double opacity() const { return opacity_; }
    void setOpacity(double opacity) {
        if (opacity == opacity_) return;
        opacity_ = opacity;
        update();
    }

protected:
    static QString t(const char* s) { return QCoreApplication::translate("MagicButton", s); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity_);
        const QRectF r = QRectF(rect());
        QPainterPath shape;
        shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(shape, Theme::ink(0.08 + 0.06 * hoverLevel()));
        QPainterPath border;
        const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
        border.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        p.setPen(QPen(Theme::ink(0.05), 1));
        p.drawPath(border);

        // While working the Stop face crossfades with the worker's face as
        // the pointer comes and goes.
        const double stop = working_ ? hoverLevel() : 0.0;
        if (stop < 1) {
            p.setOpacity(opacity_ * (1 - stop));
            if (worker_) paintFace(p, t(worker_->toUtf8().constData()), true, {}, Theme::text(), 11);
            else paintFace(p, t("Magic"), false, icon_, Theme::text(), 11);
        }
        if (stop > 0) {
            p.setOpacity(opacity_ * stop);
            paintFace(p, t("Stop"), false, "stop.fill", Theme::accent(), 9);
        }
    }

    void paintFace(QPainter& p, const QString& title, bool spinning, const QString& icon, const QColor& iconColor,
                   double iconPoints) {
        const double w = faceWidth(title);
        const double x = (width() - w) / 2;
        const QRectF box(x, (height() - kIconBox) / 2, kIconBox, kIconBox);
        if (spinning) {
            paintSpinner(p, box.adjusted(kIconBox * 0.125, kIconBox * 0.125, -kIconBox * 0.125, -kIconBox * 0.125), phase_,
                         Theme::text());
        } else {
            const double side = iconPoints * 1.1;
            Glyph::paint(p, icon, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), iconColor,
                         QFont::DemiBold);
        }
        p.setFont(titleFont());
        p.setPen(Theme::text());
        p.drawText(QRectF(x + kIconBox + kFaceGap, 0, w, height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        if (shape.contains(event->position())) owner_.clicked();
    }
    void showEvent(QShowEvent*) override { refresh(); }
    void hideEvent(QHideEvent*) override { spin_->stop(); }

private:
    MagicButton& owner_;
    QTimer* spin_;
    int phase_ = 0;
    double opacity_ = 1;
    bool working_ = false;
    std::optional<QString> worker_;
    QString icon_;
    // The faces measured for the size, none before the first refresh.
    QStringList faces_;
};

// ---- the status line ------------------------------------------------------------------------

namespace {
QFont statusFont() { return pointFont(11.5); }
}  // namespace

MagicStatusLine::MagicStatusLine(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);  // it takes no clicks
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ease_ = new QVariantAnimation(this);
    ease_->setStartValue(0.0);
    ease_->setEndValue(1.0);
    ease_->setDuration(static_cast<int>(kFadeSeconds * 1000));
    ease_->setEasingCurve(QEasingCurve::OutQuad);
    connect(ease_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        fade_ = value.toDouble();
        update();
    });
    connect(ease_, &QVariantAnimation::finished, this, [this] {
        // The old text has gone: the line takes the new text's width.
        old_.clear();
        updateGeometry();
        setVisible(!text_.isEmpty());
    });
    hide();
}

void MagicStatusLine::setText(const QString& text) {
    if (text == text_) return;
    old_ = fade_ < 0.5 ? old_ : text_;  // a change mid-fade lets the fainter text go
    text_ = text;
    fade_ = 0;
    ease_->stop();
    ease_->start();
    updateGeometry();
    if (!text_.isEmpty() || !old_.isEmpty()) show();
}

QSize MagicStatusLine::sizeHint() const {
    const QFontMetricsF metrics(statusFont());
    const double w = std::max(metrics.horizontalAdvance(text_), old_.isEmpty() ? 0.0 : metrics.horizontalAdvance(old_));
    return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(metrics.height()))};
}

void MagicStatusLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(statusFont());
    QColor color = Theme::text();
    color.setAlphaF(0.6f);
    p.setPen(color);
    // Both texts sit against the button, on the line's right edge.
    const auto draw = [&](const QString& text, double opacity) {
        if (text.isEmpty() || opacity <= 0) return;
        p.setOpacity(opacity);
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignRight, text);
    };
    draw(old_, 1 - fade_);
    draw(text_, fade_);
}

// ---- the button -------------------------------------------------------------------------------

MagicButton::MagicButton(MagicState& state, MagicAgent& ai, AgentConnect& connections, QWidget* parent)
    : QWidget(parent), state_(state), ai_(ai), connections_(connections) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(kRowGap));
    status_ = new MagicStatusLine(this);
    capsule_ = new MagicCapsule(*this);
    // Where the Magic show's cursors come from.
    new MagicAnchor(QStringLiteral("magicButton"), capsule_);
    row->addWidget(status_);
    row->addWidget(capsule_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&state_, &MagicState::changed, this, &MagicButton::refresh);
    connect(&ai_, &MagicAgent::changed, this, &MagicButton::refresh);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive && isVisible()) connections_.refresh();
    });
    refresh();
}

MagicButton::~MagicButton() {
    if (popover_) {
        popover_->removeEventFilter(this);
        delete popover_.data();
    }
}

QWidget* MagicButton::capsule() const { return capsule_; }
QWidget* MagicButton::popover() const { return popover_ && popover_->isVisible() ? popover_.data() : nullptr; }
bool MagicButton::hovering() const { return capsule_->hovering(); }
double MagicButton::hoverLevel() const { return capsule_->hoverLevel(); }
double MagicButton::capsuleOpacity() const { return capsule_->opacity(); }

void MagicButton::setModel(EditorModel* model) {
    QObject::disconnect(modelWatch_);
    model_ = model;
    if (model) modelWatch_ = connect(&model->history(), &DocumentHistory::projectChanged, this, &MagicButton::refresh);
    refresh();
}

void MagicButton::refresh() {
    const bool work = working(ai_, state_);
    const bool media = model_ && mediaCheck_(model_->project());
    status_->setText(shownStatus(status(ai_, state_)));
    capsule_->refresh();
    capsule_->setEnabled(enabled(work, media, MagicShow::current() != nullptr));
    capsule_->setToolTip(tooltip(work, media));
    capsule_->setOpacity(opacity(work, media));
    adjustSize();
    syncPopover();
}

void MagicButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    connections_.refresh();
    refresh();
}

void MagicButton::clicked() {
    if (!capsule_->isEnabled()) return;
    if (working(ai_, state_)) {
        MagicShow::stopAll();
        return;
    }
    connections_.refresh();
    ai_.setNote(std::nullopt);
    ai_.setAsking(true);
}

void MagicButton::syncPopover() {
    // The note wins over the request form; a popover stays as long as what it
    // shows does, so a request being typed is never rebuilt away.
    const auto& note = ai_.note();
    const Shown want = note ? Shown::note : ai_.asking() ? Shown::form : Shown::none;
    if (want == shown_ && (want != Shown::note || note->id == shownNote_) && (want == Shown::none || popover_)) return;
    closePopover();
    if (want == Shown::none || !model_) return;
    QWidget* content = nullptr;
    if (want == Shown::note && makeNoteView) {
        content = makeNoteView(*note, *model_, [this] { ai_.setNote(std::nullopt); });
        shownNote_ = note->id;
    } else if (want == Shown::form && makeRequestForm) {
        content = makeRequestForm(*model_, ai_, [this] { ai_.setAsking(false); });
    }
    if (!content) return;
    shown_ = want;
    // A popup under the button; a click outside dismisses it.
    auto* pop = new QWidget(this, Qt::Popup);
    pop->setObjectName("magicPopover");
    QPalette pal = pop->palette();
    pal.setColor(QPalette::Window, Theme::panel());
    pop->setPalette(pal);
    pop->setAutoFillBackground(true);
    auto* box = new QVBoxLayout(pop);
    box->setContentsMargins(0, 0, 0, 0);
    // The content sets the size (its width, padding and the height of what it
    // shows now); the popup follows it as a card, a list or a box grows.
    box->setSizeConstraint(QLayout::SetFixedSize);
    content->setParent(pop);
    box->addWidget(content);
    pop->adjustSize();
    pop->installEventFilter(this);
    // The popover follows the button wherever it goes: with the window, and
    // inside it as the toolbar row takes a new width or the capsule moves.
    for (QWidget* w = capsule_; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        placeWatch_.append(w);
    }
    popover_ = pop;
    placePopover();
    pop->show();
}

void MagicButton::placePopover() {
    if (!popover_) return;
    QWidget* frame = window();
    const QRect button(capsule_->mapToGlobal(QPoint(0, 0)), capsule_->size());
    const QRect inside(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    const QScreen* screen = frame->screen();
    const QRect bounds = popoverBounds(inside, screen ? screen->availableGeometry() : inside, button);
    popover_->move(popoverOrigin(button, popover_->size(), bounds));
}

void MagicButton::closePopover() {
    shown_ = Shown::none;
    for (const QPointer<QWidget>& w : std::as_const(placeWatch_))
        if (w) w->removeEventFilter(this);
    placeWatch_.clear();
    if (!popover_) return;
    QWidget* pop = popover_;
    popover_ = nullptr;  // its hiding is ours, not the user's dismissal
    pop->removeEventFilter(this);
    pop->hide();
    pop->deleteLater();
}

bool MagicButton::eventFilter(QObject* watched, QEvent* event) {
    // A card, a list or a note that grows keeps the popover inside the window.
    if (watched == popover_ && event->type() == QEvent::Resize) placePopover();
    if (popover_ && watched != popover_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        std::any_of(placeWatch_.cbegin(), placeWatch_.cend(), [watched](const QPointer<QWidget>& w) { return w == watched; }))
        placePopover();
    if (watched == popover_ && event->type() == QEvent::Hide) {
        closePopover();
        popoverDismissed();
    }
    return QWidget::eventFilter(watched, event);
}

void MagicButton::popoverDismissed() {
    ai_.setAsking(false);
    ai_.setNote(std::nullopt);
}

}  // namespace qf
