/*
 * Shows and edits the colour grade of the selected video and image clips. User input becomes
 * either a single edit through once, for the buttons, or a run of live edits through grade that
 * commit closes, for the wheels and sliders. The controls hold no grade of their own: a project
 * change calls refresh, which reads the clips again and sets every control from them. While
 * visible, the panel also asks the editor state to pick the clip under the playhead as frames
 * change or the selection empties. The free functions at the top hold the rules for values and
 * button states and touch no widget.
 */
#include "ui/inspector/color_deck.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "ui/inspector/color_wheel.h"
#include "ui/inspector/inspector_controls.h"
#include "ui/inspector/inspector_logic.h"
#include "ui/inspector/row_icons.h"

namespace qf::inspector {

namespace {

QString translated(const char* text) { return QCoreApplication::translate("ColorDeck", text); }

constexpr double kNeutralKelvin = 6500;

// A value within 5 of neutral is stored as unset, so a slider brought back to the middle leaves no
// white balance in the grade. Others are held to 2000 to 15000: 6503 is unset, 6510 is kept, 20000
// becomes 15000.
void normaliseKelvin(ColorGrade& grade, double k) {
    if (std::abs(k - kNeutralKelvin) < 5)
        grade.kelvin.reset();
    else
        grade.kelvin = std::clamp(k, 2000.0, 15000.0);
}

// The same rule for tint: anything closer to zero than 0.5 is unset, the rest is held to -100 to
// 100.
void normaliseTint(ColorGrade& grade, double t) {
    if (std::abs(t) < 0.5)
        grade.lightTint.reset();
    else
        grade.lightTint = std::clamp(t, -100.0, 100.0);
}

}  // namespace

// ---- pure --------------------------------------------------------------------------------------------------

std::vector<Clip> deckClips(const Project& project, const std::set<Uuid>& selection) {
    std::vector<Clip> out;
    // The result follows the order of the project's clips, not the order of selection, and holds
    // copies, so changing them does not change the project. Selected clips of other kinds are left
    // out, which also keeps them out of every edit made through ids().
    for (const Clip& c : project.clips)
        if (selection.count(c.id) && (c.kind == ClipKind::video || c.kind == ClipKind::image)) out.push_back(c);
    return out;
}

ColorGrade shownGrade(const std::vector<Clip>& clips) {
    // Several clips are shown by the first one's grade. A first clip without a grade gives neutral
    // values, even when later clips have one.
    if (clips.empty() || !clips.front().grade) return ColorGrade{};
    return *clips.front().grade;
}

QString deckTitle(const Project& project, const std::vector<Clip>& clips) {
    if (clips.empty()) return {};
    if (clips.size() == 1) return QString::fromStdString(project.name(clips.front()));
    return QString::number(clips.size()) + " " + translated("clips");
}

DeckState deckState(const std::vector<Clip>& clips) {
    DeckState s;
    // One graded clip is enough to enable a button. If the first of two clips has no grade and the
    // second has exposure 1, the sliders show neutral values but Reset is enabled. Before / After
    // counts as on as soon as one grade is switched off.
    for (const Clip& c : clips) {
        if (!c.grade) continue;
        s.beforeAfterEnabled = true;
        if (c.grade->off) s.beforeAfterOn = true;
        if (!c.grade->isNeutral()) s.resetEnabled = true;
    }
    // Unlike the button states, the notice about old values looks at the first clip alone.
    const ColorGrade shown = shownGrade(clips);
    s.oldWhiteBalance = shown.temperature != 0 || shown.tint != 0;
    return s;
}

// buttonOn is the button's state before the click. On means some grade is off, so the click
// switches all of them on; a mixed selection thus ends up uniform. Clips without a grade are left
// alone.
void flipGrades(Clip& clip, bool buttonOn) {
    if (clip.grade) clip.grade->off = !buttonOn;
}

// Rounds to hundredths: 0.126 becomes 0.13. Adding 0.0 turns a negative zero into a plain one;
// without it -0.004 would round to -0.0 and be written as -0.00.
void setExposure(ColorGrade& grade, double v) { grade.exposure = std::round(v * 100) / 100 + 0.0; }
void setContrast(ColorGrade& grade, double v) { grade.contrast = std::round(v) + 0.0; }
void setSaturation(ColorGrade& grade, double v) { grade.saturation = std::round(v) + 0.0; }

void setKelvin(ColorGrade& grade, double v) {
    // Rounds to tens before the neutral test: 6496 becomes 6500 and is unset, 6494 becomes 6490
    // and is kept.
    normaliseKelvin(grade, std::round(v / 10) * 10);
    // The other half of the white balance is put through its rule too, so both are in normal form
    // whichever slider moved.
    normaliseTint(grade, grade.lightTint.value_or(0));
}

void setLightTint(ColorGrade& grade, double v) {
    normaliseKelvin(grade, grade.kelvin.value_or(kNeutralKelvin));
    normaliseTint(grade, std::round(v));
}

QString exposureSliderText(double v) {
    // asprintf writes the point whatever the locale says.
    return QString::asprintf("%+.2f", v);
}

QString kelvinText(double v) { return wholeText(v) + "K"; }

// ---- DeckButton ----------------------------------------------------------------------------------------------

DeckButton::DeckButton(const QString& title, const QString& symbol, std::function<void()> action, QWidget* parent)
    : HoverArea(parent), title_(title), symbol_(symbol), action_(std::move(action)) {
    // The untranslated title serves as object name and as the key ColorDeck::button looks for;
    // translation happens only in painting.
    setObjectName(title);
    setFixedHeight(26);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DeckButton::setOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    update();
}

void DeckButton::setSymbol(const QString& symbol) {
    if (symbol_ == symbol) return;
    symbol_ = symbol;
    update();
}

void DeckButton::click() {
    // The enabled test is made here, so a direct call obeys it just as a mouse click does.
    if (isEnabled() && action_) action_();
}

void DeckButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.4);
    p.setPen(Qt::NoPen);
    if (on_) {
        QColor wash = Theme::accent();
        wash.setAlphaF(0.16f);
        p.setBrush(wash);
    } else {
        // Hovering raises the ink from 0.05 to 0.12. A button that is on keeps its accent wash and
        // shows no hover.
        p.setBrush(Theme::ink(0.05 + 0.07 * hoverLevel()));
    }
    p.drawRoundedRect(QRectF(rect()), 7, 7);
    const QColor fore = on_ ? Theme::accent() : Theme::text();
    paintRowIcon(p, symbol_, QRectF(9 + 1, height() / 2.0 - 6.5, 13, 13), fore);
    // The label starts at 9 + 16 + 8 = 33, after the margin, the icon slot and the gap. A button
    // 200 wide leaves it 200 - 33 - 9 = 158.
    paintBilingualLabel(p, translated(title_.toUtf8().constData()), 11.5,
                        QRectF(9 + 16 + 8, 0, width() - 9 - 16 - 8 - 9, height()));
}

void DeckButton::mouseReleaseEvent(QMouseEvent* event) {
    if (clickedInside(*this, *event)) click();
}

// ---- the panel --------------------------------------------------------------------------------------------------

namespace {

// The empty panel's message on its capsule.
class Capsule : public QLabel {
public:
    Capsule(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setFont(pointFont(12.5, QFont::Medium));
        setContentsMargins(14, 8, 14, 8);
        setAlignment(Qt::AlignCenter);
        // Clicks go through to what lies beneath, as if the capsule were not there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::raised());
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // The painter must end before the base class opens its own, as a widget takes one active
        // painter at a time. The capsule is drawn first so that the text lands on top of it.
        p.end();
        QLabel::paintEvent(event);
    }
};

}  // namespace

ColorDeck::ColorDeck(QWidget* parent) : QWidget(parent) {
    setObjectName("colorDeck");
    setMinimumHeight(kHeight);
    row_ = new QWidget(this);
    auto* h = new QHBoxLayout(row_);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto* actions = new QWidget(row_);
    actions->setFixedWidth(kActionsWidth);
    buildActions(actions);
    h->addWidget(actions);
    h->addWidget(new Hairline(true, false, row_));
    auto* wheels = new QWidget(row_);
    buildWheels(wheels);
    h->addWidget(wheels, 1);
    h->addWidget(new Hairline(true, false, row_));
    auto* sliders = new QWidget(row_);
    sliders->setFixedWidth(kSlidersWidth);
    buildSliders(sliders);
    h->addWidget(sliders);
    // A child of the panel and not of row_, so the message is neither dimmed nor disabled along
    // with the row.
    message_ = new Capsule(translated("Move the playhead over a video or photo to color it."), this);
    // Comes last because refresh uses every control made above without testing that it exists.
    refresh();
}

void ColorDeck::buildActions(QWidget* column) {
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(14, 10, 14, 10);
    v->setSpacing(4);
    title_ = new OneLineLabel(&Theme::text, column);
    title_->setFont(pointFont(12.5, QFont::DemiBold));
    title_->setFixedHeight(QFontMetrics(title_->font()).height());
    v->addWidget(title_);
    v->addSpacing(2);
    beforeAfter_ = new DeckButton("Before / After", "eye", [this] {
        // The click does not flip the button itself. It reads the present state and changes the
        // clips; refresh then sets the button from the result.
        const bool on = beforeAfter_->isOn();
        once(ids(), [on](Clip& c) { flipGrades(c, on); });
    }, column);
    copy_ = new DeckButton("Copy Grade", "doc.on.doc", [this] {
        if (model_) model_->copyGrade();
    }, column);
    paste_ = new DeckButton("Paste Grade", "doc.on.clipboard", [this] {
        if (model_) model_->pasteGrade();
    }, column);
    reset_ = new DeckButton("Reset color", "arrow.counterclockwise", [this] {
        // Removes the whole grade instead of setting it to neutral, so the clip counts as ungraded
        // and Before / After no longer applies to it.
        once(ids(), [](Clip& c) { c.grade.reset(); });
    }, column);
    for (DeckButton* b : {beforeAfter_, copy_, paste_, reset_}) v->addWidget(b);
    v->addStretch(1);
}

void ColorDeck::buildWheels(QWidget* row) {
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(8, 0, 8, 0);
    h->setSpacing(0);
    // Ties each wheel to the two grade fields it edits through member pointers, so one loop serves
    // all three ranges.
    struct Range {
        const char* title;
        WheelPoint ColorGrade::*point;
        double ColorGrade::*level;
    };
    const Range ranges[] = {{"Shadows", &ColorGrade::shadows, &ColorGrade::shadowsLevel},
                            {"Midtones", &ColorGrade::midtones, &ColorGrade::midtonesLevel},
                            {"Highlights", &ColorGrade::highlights, &ColorGrade::highlightsLevel}};
    for (const Range& r : ranges) {
        // Copied out of the table because the callbacks outlive it; they capture these values and
        // not the loop's reference.
        const auto point = r.point;
        const auto level = r.level;
        auto* wheel = new ColorWheel(
            r.title, [this, point](WheelPoint p) { grade([&](ColorGrade& g) { g.*point = p; }); },
            [this, level](double v) { grade([&](ColorGrade& g) { g.*level = v; }); }, [this] { commit(); },
            kWheelSize, row);
        auto* cell = new QWidget(row);
        auto* v = new QVBoxLayout(cell);
        v->setContentsMargins(0, 0, 0, 0);
        v->addStretch(1);
        v->addWidget(wheel, 0, Qt::AlignHCenter);
        v->addStretch(1);
        h->addWidget(cell, 1);
        // refresh addresses the wheels by index, so the order of the table (shadows, midtones,
        // highlights) must match the order there.
        wheels_.push_back(wheel);
    }
}

void ColorDeck::buildSliders(QWidget* column) {
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(16, 18, 16, 0);
    v->setSpacing(6);
    const auto editing = [this](bool on) {
        // The end of a slider's editing closes the run of live edits; its start needs no action.
        if (!on) commit();
    };
    // One label column for the five rows, wide enough that none of their
    // labels is shrunk to fit (as "White balance" was beside its neighbours).
    double labelWidth = 76;
    for (const char* label : {"Exposure", "Contrast", "Saturate", "White balance", "Tint"})
        labelWidth = std::max(labelWidth, std::ceil(bilingualLabelWidth(
                                                  QCoreApplication::translate("Inspector", label), kRowLabelSize)));
    // Sets what the rows have in common and records them in rows_. refresh finds each row by its
    // untranslated label and uses it unchecked, so a label changed here must be changed there as
    // well.
    const auto add = [&](ParamRow::Setup s) {
        s.labelWidth = labelWidth;
        s.onEditing = editing;
        auto* r = new ParamRow(std::move(s), column);
        rows_.push_back(r);
        v->addWidget(r);
    };
    add({.icon = "sun.max", .label = "Exposure", .lo = -2, .hi = 2, .format = exposureSliderText,
         .onChange = [this](double x) { grade([x](ColorGrade& g) { setExposure(g, x); }); }});
    add({.icon = "circle.lefthalf.filled", .label = "Contrast", .lo = -50, .hi = 50, .format = wholeText,
         .onChange = [this](double x) { grade([x](ColorGrade& g) { setContrast(g, x); }); }});
    add({.icon = "drop", .label = "Saturate", .lo = -100, .hi = 100, .format = wholeText,
         .onChange = [this](double x) { grade([x](ColorGrade& g) { setSaturation(g, x); }); }});
    // Made before the White balance row because that row takes it as its inner control.
    eyedropper_ = new EyedropperButton(false, [this] {
        if (model_) model_->toggleBalancing(ids());
    });
    add({.icon = "thermometer.medium", .label = "White balance", .value = kNeutralKelvin, .lo = 2000, .hi = 15000,
         .logarithmic = true, .step = 50, .format = kelvinText,
         .onChange = [this](double x) { grade([x](ColorGrade& g) { setKelvin(g, x); }); }, .inside = eyedropper_,
         .valueSize = 10.5});
    add({.icon = "circle.lefthalf.striped.horizontal", .label = "Tint", .lo = -100, .hi = 100, .format = wholeText,
         .onChange = [this](double x) { grade([x](ColorGrade& g) { setLightTint(g, x); }); }});
    notice_ = new QWidget(column);
    auto* h = new QHBoxLayout(notice_);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* text = new OneLineLabel(&Theme::textDim, notice_);
    text->setText(translated("Old temperature and tint are on."));
    text->setFont(pointFont(10.5));
    auto* remove = new QPushButton(translated("Remove"), notice_);
    remove->setFlat(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setFont(pointFont(10.5, QFont::DemiBold));
    connect(remove, &QPushButton::clicked, this, [this] {
        once(ids(), [](Clip& c) {
            // Only the two old fields are zeroed; kelvin, lightTint and the rest of the grade
            // stay. It applies to every selected clip, although the notice appears for the first
            // one.
            if (!c.grade) return;
            c.grade->temperature = 0;
            c.grade->tint = 0;
        });
    });
    noticeRemove_ = remove;
    styleRemove();
    h->addWidget(text);
    h->addWidget(remove);
    h->addStretch(1);
    v->addWidget(notice_);
    v->addStretch(1);
}

void ColorDeck::setModel(EditorModel* model) {
    // The former model's connections are cut before the new ones are made, so its signals no
    // longer reach the panel. A null model is allowed and leaves the panel in its empty state.
    for (auto& c : watch_) disconnect(c);
    watch_.clear();
    model_ = model;
    if (model) {
        watch_.push_back(connect(&model->history(), &DocumentHistory::projectChanged, this, [this] { refresh(); }));
        for (auto signal :
             {&EditorState::copiedGradeChanged, &EditorState::balancingChanged, &EditorState::pageChanged})
            watch_.push_back(connect(&model->state(), signal, this, [this] { refresh(); }));
        watch_.push_back(connect(&model->state(), &EditorState::selectionChanged, this, [this] {
            refresh();
            selectionMoved();
        }));
        // Moving the playhead changes the picked clip, not the grade, so this goes to pick; a
        // selection change that results reaches refresh through selectionChanged.
        watch_.push_back(connect(&model->transport().clock(), &Clock::frameChanged, this, [this] { pick(); }));
    }
    refresh();
    if (isVisible()) pick();
}

std::vector<Clip> ColorDeck::clips() const {
    if (!model_) return {};
    return deckClips(model_->project(), model_->state().selection());
}

std::set<Uuid> ColorDeck::ids() const { return idsOf(clips()); }

QString ColorDeck::titleText() const { return title_->text(); }

// Asks whether the message would show if the panel did, so the answer holds even while the panel
// itself is hidden.
bool ColorDeck::messageShown() const { return message_->isVisibleTo(this); }

DeckButton* ColorDeck::button(const QString& title) const {
    for (DeckButton* b : {beforeAfter_, copy_, paste_, reset_})
        if (b->title() == title) return b;
    return nullptr;
}

ColorWheel* ColorDeck::wheel(const QString& title) const {
    for (ColorWheel* w : wheels_)
        if (w->title() == title) return w;
    return nullptr;
}

ParamRow* ColorDeck::row(const QString& label) const {
    for (ParamRow* r : rows_)
        if (r->label() == label) return r;
    return nullptr;
}

void ColorDeck::refresh() {
    // Read once, so that the title, the buttons and the sliders all describe the same set of
    // clips.
    const std::vector<Clip> shown = clips();
    const ColorGrade g = shownGrade(shown);
    const DeckState s = deckState(shown);
    title_->setText(model_ ? deckTitle(model_->project(), shown) : QString());
    beforeAfter_->setOn(s.beforeAfterOn);
    beforeAfter_->setSymbol(s.beforeAfterOn ? "eye.slash" : "eye");
    beforeAfter_->setEnabled(s.beforeAfterEnabled);
    copy_->setEnabled(model_ && model_->canCopyGrade());
    paste_->setEnabled(model_ && model_->canPasteGrade());
    reset_->setEnabled(s.resetEnabled);
    wheels_[0]->setValues(g.shadows, g.shadowsLevel);
    wheels_[1]->setValues(g.midtones, g.midtonesLevel);
    wheels_[2]->setValues(g.highlights, g.highlightsLevel);
    row("Exposure")->setValue(g.exposure);
    row("Contrast")->setValue(g.contrast);
    row("Saturate")->setValue(g.saturation);
    row("White balance")->setValue(g.kelvin.value_or(kNeutralKelvin));
    row("Tint")->setValue(g.lightTint.value_or(0));
    // Lit only when balancing is running for exactly the clips shown; a run started for another
    // selection leaves it unlit.
    eyedropper_->setOn(model_ && model_->state().balancing() && *model_->state().balancing() == idsOf(shown));
    notice_->setVisible(s.oldWhiteBalance);
    // With nothing to grade the row is dimmed and still; the message says why.
    const bool empty = shown.empty();
    row_->setEnabled(!empty);
    // The effect is made only on the change to empty and removed on the change back, so repeated
    // refreshes do not rebuild it. The row owns it, and setting null deletes it.
    if (empty && !row_->graphicsEffect()) {
        auto* fade = new QGraphicsOpacityEffect(row_);
        fade->setOpacity(0.35);
        row_->setGraphicsEffect(fade);
    } else if (!empty && row_->graphicsEffect()) {
        row_->setGraphicsEffect(nullptr);
    }
    // Every change of the project comes here, shown or not (each file of an
    // import is one): the sheet is set only when the look changed its colour.
    restyle(message_, QString("color: %1;").arg(Theme::text().name()));
    message_->setVisible(empty);
    // Called by hand to centre the message again and keep it on top after its style or visibility
    // changed. The handler does not use its argument, so null is fine.
    resizeEvent(nullptr);
}

void ColorDeck::once(const std::set<Uuid>& ids, const std::function<void(Clip&)>& edit) {
    // Without a model or clips nothing is sent, so a click on an empty panel makes no edit.
    if (!model_ || ids.empty()) return;
    model_->mutate([&](Project& p) { p.clips.mutateWhere([&](const Clip& c) { return ids.count(c.id) > 0; }, edit); });
}

void ColorDeck::live(const std::set<Uuid>& ids, const std::function<void(ColorGrade&)>& edit) {
    if (!model_ || ids.empty()) return;
    model_->history().live(false, [&](Project& p) {
        p.clips.mutateWhere([&](const Clip& c) { return ids.count(c.id) > 0; }, [&](Clip& c) {
            // Each clip starts from its own grade, or a neutral one, and the callback changes only
            // its own field. With contrasts of 10 and 20, moving exposure to 0.5 gives both clips
            // 0.5 and leaves their contrasts apart.
            ColorGrade g = c.grade.value_or(ColorGrade{});
            // Changing a value switches a grade that was off back on, so the edit can be seen.
            g.off = false;
            edit(g);
            c.grade = g;
        });
    });
}

void ColorDeck::grade(const std::function<void(ColorGrade&)>& edit) { live(ids(), edit); }

void ColorDeck::commit() {
    if (model_) model_->history().commitLive();
}

void ColorDeck::pick() {
    // A hidden panel must not change the selection as the playhead moves.
    if (model_ && isVisible()) model_->state().pickUnderPlayhead();
}

void ColorDeck::selectionMoved() {
    // Checked after the current update: clicking empty timeline space empties
    // the selection, and the clip under the playhead comes back at once.
    QTimer::singleShot(0, this, [this] {
        // Tested again when the timer fires: if a clip was selected in the meantime, that choice
        // stands. With the panel as context, the call is dropped if the panel is destroyed first.
        if (model_ && model_->state().selection().empty()) pick();
    });
}

void ColorDeck::styleRemove() {
    noticeRemove_->setStyleSheet(
        QString("QPushButton { color: %1; border: none; background: transparent; padding: 0; }").arg(Theme::accent().name()));
}

bool ColorDeck::event(QEvent* event) {
    // The panel lives across a change of look: what it coloured itself takes the new one.
    if (event->type() == QEvent::PaletteChange && noticeRemove_) styleRemove();
    return QWidget::event(event);
}

void ColorDeck::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    pick();
    // Picks a second time shortly after showing. pick checks visibility again, so a panel hidden
    // within the 150 ms does nothing.
    QTimer::singleShot(150, this, [this] { pick(); });
}

void ColorDeck::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
}

void ColorDeck::resizeEvent(QResizeEvent*) {
    // The row keeps its fixed height at the top, whatever extra height the panel gets, and the
    // message is centred on the row. In a panel 1000 wide, a message 300 wide starts at 350.
    row_->setGeometry(0, 0, width(), kHeight);
    const QSize m = message_->sizeHint();
    message_->setGeometry((width() - m.width()) / 2, (kHeight - m.height()) / 2, m.width(), m.height());
    message_->raise();
}

}  // namespace qf::inspector
