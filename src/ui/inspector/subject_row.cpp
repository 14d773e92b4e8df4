/*
 * Builds the controls for a clip's mask: subject picking, invert, back to a plain shape, the
 * choice between cutting and colour only, and a line on how far the following has come. SubjectRow
 * reads the clip, the mask and the model once in its constructor, and its buttons call the given
 * actions or the model. What it shows is therefore a snapshot, and a changed mask or progress
 * needs a new row. MaskChoiceButton is a separate button that paints itself, and
 * defaultShapeMask() gives the starting values of a shape mask.
 */
#include "ui/inspector/subject_row.h"

#include <cmath>

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include "editor/editor_state.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "ui/inspector/inspector_controls.h"
#include "ui/inspector/row_icons.h"

namespace qf::inspector {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Inspector", text); }

// The button has no parent until a layout takes it. The name set here lets it be found as a child
// object.
SymbolButton* pill(const QString& symbol, const QString& label, bool on, const QString& help, std::function<void()> action,
                   const QString& name) {
    auto* b = new SymbolButton(symbol, label, on, std::move(action));
    b->setObjectName(name);
    b->setToolTip(help);
    b->setFixedHeight(30);
    return b;
}

}  // namespace

// Takes a fraction and rounds to whole percent: 0.426 gives 43%.
QString followingText(double progress) {
    return tr("Following %1%").arg(static_cast<long long>(std::round(progress * 100)));
}

SubjectRow::SubjectRow(EditorModel& model, const Clip& clip, const ClipMask& mask, Actions a, QWidget* parent)
    : QWidget(parent) {
    setObjectName("subjectRow");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 3, 0, 3);
    v->setSpacing(6);
    // Lit only while the model is picking for this very clip, not for another one.
    const bool picking = model.state().subjectPicking() == clip.id;
    // A mask that doesn't say counts as cutting the picture.
    const bool colorOnly = mask.colorOnly.value_or(false);

    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    if (a.picks) {
        // The handler keeps the model's address and copies of the id and the mode, not the clip or
        // mask references, which may be gone by the time of a click. The model has to outlive the
        // row.
        EditorModel* m = &model;
        const Uuid id = clip.id;
        first->addWidget(pill("wand.and.stars", mask.subject ? tr("Pick Again") : tr("Pick Subject"), picking,
                              tr("Smart mask: click a person, an animal or an object in the viewer. The mask takes "
                                 "its outline and follows it through the clip."),
                              [m, id, colorOnly] { m->toggleSubjectPicking(id, colorOnly); }, "pick"));
    }
    first->addWidget(pill("circle.lefthalf.filled", tr("Invert"), mask.keepOutside,
                          tr("Invert the mask: what was outside it becomes the inside"), a.flip, "invert"));
    if (mask.subject && a.shape)
        first->addWidget(pill("square.dashed", tr("Shape"), false, tr("Back to the plain shape"), a.shape, "shape"));
    first->addStretch(1);
    v->addLayout(first);

    // Cut Out and Color Only are a two-way choice: pressing the one already on does nothing.
    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    // Both buttons share this one callback, which takes no argument and so can't tell which was
    // pressed. The colorOnly value captured in each handler decides whether the press is a change.
    const auto mode = a.mode;
    second->addWidget(pill("scissors", tr("Cut Out"), !colorOnly,
                           tr("The mask cuts the picture: only what's inside it shows"),
                           [mode, colorOnly] {
                               if (colorOnly && mode) mode();
                           },
                           "cutOut"));
    second->addWidget(pill("paintpalette", tr("Color Only"), colorOnly,
                           tr("The picture stays whole: the clip's colour work applies only inside the mask"),
                           [mode, colorOnly] {
                               if (!colorOnly && mode) mode();
                           },
                           "colorOnly"));
    second->addStretch(1);
    v->addLayout(second);

    // Set only when the model has an entry for this mask's subject. The row then shows a bar and a
    // percentage; a subject without an entry gets a plain note, and a mask without a subject gets
    // neither.
    std::optional<double> progress;
    if (mask.subject)
        if (auto it = model.state().subjectProgress().find(mask.subject->id); it != model.state().subjectProgress().end())
            progress = it->second;
    if (progress) {
        auto* third = new QHBoxLayout;
        third->setSpacing(8);
        auto* bar = new QProgressBar;
        bar->setObjectName("following");
        bar->setRange(0, 1000);
        // The bar counts in thousandths, finer than the percentage beside it: 0.426 sets 426.
        bar->setValue(static_cast<int>(std::round(*progress * 1000)));
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        bar->setStyleSheet(QString("QProgressBar { background: %1; border: none; border-radius: 2px; }"
                                   "QProgressBar::chunk { background: %2; border-radius: 2px; }")
                               .arg(Theme::field().name(), Theme::accent().name()));
        third->addWidget(bar, 1);
        auto* text = new QLabel(followingText(*progress));
        text->setObjectName("status");
        QFont f = pointFont(10.5, QFont::Medium);
        f.setStyleHint(QFont::Monospace);
        text->setFont(f);
        text->setStyleSheet(QString("color: %1;").arg(Theme::textDim().name()));
        third->addWidget(text);
        v->addLayout(third);
    } else if (mask.subject) {
        v->addWidget(note(tr("Follows the subject through the clip."), 10.5, Theme::textFaint()));
        // The note gets the same name as the percentage label above, so status() finds whichever
        // of the two exists.
        v->itemAt(v->count() - 1)->widget()->setObjectName("status");
    }
    // Subjects are followed in video only: for other clips the controls are shown greyed out.
    if (clip.kind != ClipKind::video) {
        // Disabling the row disables its buttons too, and the effect fades everything in it at
        // once.
        setEnabled(false);
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.4);
        setGraphicsEffect(dim);
    }
}

ClipMask defaultShapeMask() {
    // Fields not set here keep ClipMask's own defaults. With colorOnly on, a new shape leaves the
    // whole picture visible instead of cutting it.
    ClipMask m;
    m.feather = 30;
    m.corners = 100;
    m.colorOnly = true;
    return m;
}

MaskChoiceButton::MaskChoiceButton(const QString& symbol, const QString& label, bool on, bool ticked,
                                   const QString& help, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), on_(on), ticked_(ticked) {
    setText(label);
    setToolTip(help);
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The action is copied into the handler and may be empty, in which case a click does nothing.
    connect(this, &QAbstractButton::clicked, this, [action] {
        if (action) action();
    });
}

void MaskChoiceButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor orange(232, 121, 43);
    QColor wash = orange;
    wash.setAlphaF(0.16f);
    p.setPen(Qt::NoPen);
    p.setBrush(on_ ? wash : Theme::field());
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    paintRowIcon(p, symbol_, QRectF(11, height() / 2.0 - 6.5, 13, 13), orange);
    p.setPen(orange);
    p.setFont(pointFont(11.5, QFont::Medium));
    // The text starts after the icon and its box ends 28 px before the right edge, leaving room
    // for the tick. At a width of 200 it runs from 32 to 172, and the tick from 179 to 188.
    p.drawText(QRectF(32, 0, width() - 60, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (ticked_) {
        p.setPen(QPen(orange, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double x = width() - 21, y = height() / 2.0;
        p.drawPolyline(QPolygonF({QPointF(x, y), QPointF(x + 3, y + 3), QPointF(x + 9, y - 4)}));
    }
}

QString SubjectRow::status() const {
    // Empty when the mask has no subject, since no label of that name was made.
    if (auto* l = findChild<QLabel*>("status")) return l->text();
    return {};
}

}  // namespace qf::inspector
