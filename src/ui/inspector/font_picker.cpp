/*
 * Lets the user choose a font family from a searchable popover and reports the choice through a
 * callback. The field computes once, at construction, whether its family is replaced by another
 * when drawn, and shows that beside the name. A click builds a new list, which filters its string
 * model on every edit of the search text and draws its rows through a delegate. Rows carry the raw
 * family name, empty for the system font, and turn it into a shown name only for drawing and
 * searching. Neither the field nor the list changes its own selection after a pick.
 */
#include "ui/inspector/font_picker.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "render/text_drawing.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "ui/inspector/row_icons.h"

namespace qf::inspector {

namespace {

QString translated(const char* text) { return QCoreApplication::translate("Inspector", text); }

// Narrows the half-open range from a to b from both ends; text of nothing but spaces and tabs ends
// with a equal to b and gives an empty string. Other white space, such as a no-break space, stays.
QString trimmedSpacesAndTabs(const QString& s) {
    int a = 0, b = int(s.size());
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.mid(a, b - a);
}

// An empty family keeps the face that pointFont chose, so the system row is drawn in the interface
// font.
QFont familyFont(const QString& family) {
    QFont f = pointFont(14);
    if (!family.isEmpty()) f.setFamily(family);
    return f;
}

// One row: the family in its own face, a tick when chosen, a wash when hovered.
class FontRowDelegate : public QStyledItemDelegate {
public:
    FontRowDelegate(const QString& selection, QObject* parent) : QStyledItemDelegate(parent), selection_(selection) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), FontList::kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The model holds the raw family, which is compared with the selection and used to pick
        // the face; only the drawn text goes through fontDisplayName.
        const QString family = index.data(Qt::DisplayRole).toString();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver) {
            p->setPen(Qt::NoPen);
            p->setBrush(Theme::ink(Theme::palette().hoverAlpha));
            p->drawRoundedRect(QRectF(option.rect), 6, 6);
        }
        const QRectF inner = QRectF(option.rect).adjusted(8, 0, -8, 0);
        const bool selected = family == selection_;
        p->setFont(familyFont(family));
        p->setPen(Theme::text());
        // A chosen row gives up 16 pt on the right: 10 for the tick and 6 of gap, so a long name
        // is cut before it reaches the tick.
        const QRectF text = inner.adjusted(0, 0, selected ? -16 : 0, 0);
        p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(p->font()).elidedText(fontDisplayName(family), Qt::ElideRight, int(text.width())));
        if (selected) {
            const QRectF tick(inner.right() - 10, inner.center().y() - 5, 10, 10);
            p->setPen(QPen(Theme::accent(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p->drawPolyline(QPolygonF({QPointF(tick.left() + 1, tick.center().y()),
                                       QPointF(tick.left() + 4, tick.bottom() - 1.5),
                                       QPointF(tick.right() - 0.5, tick.top() + 1.5)}));
        }
        p->restore();
    }

private:
    QString selection_;
};

}  // namespace

// ---- pure ---------------------------------------------------------------------------------------------------

QString fontDisplayName(const QString& family) { return family.isEmpty() ? translated("System") : family; }

std::optional<QString> familyDrawnFor(const QString& family, const QStringList& installed) {
    // The system font and installed families need no replacement note. The comparison ignores
    // case, so a title that stores "arial" counts as installed where the list has "Arial".
    if (family.isEmpty() || installed.contains(family, Qt::CaseInsensitive)) return std::nullopt;
    // What the titles are drawn with: the renderer's own choice of family.
    const QString used = text::fontFor(family, false, 12).family();
    // The renderer may still settle on the very family asked for although the list lacks it; then
    // there is nothing to tell the user.
    if (used.compare(family, Qt::CaseInsensitive) == 0) return std::nullopt;
    return used;
}

QStringList fontMatches(const QString& query, const QStringList& families) {
    // The empty family stands for the system font and always leads the list, whatever the order of
    // the others.
    QStringList candidates{QString()};
    candidates += families;
    const QString q = trimmedSpacesAndTabs(query);
    if (q.isEmpty()) return candidates;
    QStringList out;
    // The search runs over shown names, so typing part of the translated "System" finds the system
    // font, whose stored name is empty and would not match otherwise.
    for (const QString& c : candidates)
        if (fontDisplayName(c).contains(q, Qt::CaseInsensitive)) out << c;
    return out;
}

const QStringList& installedFontFamilies() {
    // The system's list, read on first use; fonts added later show after a restart.
    static const QStringList families = [] {
        QStringList out;
        // Private families, which Qt keeps for the system's own interface, are left out. The first
        // call needs a running QGuiApplication, since the font database does.
        for (const QString& f : QFontDatabase::families())
            if (!QFontDatabase::isPrivateFamily(f)) out << f;
        return out;
    }();
    return families;
}

// ---- FontList -------------------------------------------------------------------------------------------------

FontList::FontList(const QString& selection, std::function<void(const QString&)> onPick, QStringList families,
                   QWidget* parent)
    : QFrame(parent), selection_(selection), onPick_(std::move(onPick)), families_(std::move(families)) {
    setObjectName("fontList");
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::panel());
    pal.setColor(QPalette::Base, Theme::panel());
    pal.setColor(QPalette::Text, Theme::text());
    setPalette(pal);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* searchRow = new QWidget(this);
    searchRow->setFixedHeight(34);
    auto* h = new QHBoxLayout(searchRow);
    h->setContentsMargins(10, 0, 10, 0);
    h->setSpacing(6);
    auto* glass = new RowIconView("magnifyingglass", 11, Theme::textFaint(), searchRow);
    glass->setFixedSize(14, 14);
    h->addWidget(glass);
    search_ = new QLineEdit(searchRow);
    search_->setFrame(false);
    search_->setPlaceholderText(translated("Search fonts"));
    search_->setFont(pointFont(11.5));
    search_->setStyleSheet(QString("QLineEdit { background: transparent; color: %1; }").arg(Theme::text().name()));
    h->addWidget(search_, 1);
    v->addWidget(searchRow);
    v->addWidget(new Hairline(false, false, this));
    model_ = new QStringListModel(this);
    list_ = new QListView(this);
    list_->setModel(model_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);  // only the rows in view are measured and drawn
    list_->setMouseTracking(true);
    list_->viewport()->setAttribute(Qt::WA_Hover);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate takes a copy of the selection, so the tick stays on the family that was current
    // when the list was built.
    list_->setItemDelegate(new FontRowDelegate(selection_, list_));
    list_->setStyleSheet(QString("QListView { background: %1; }").arg(Theme::panel().name()));
    // The rows sit 4 points in from the list's edges.
    auto* inset = new QWidget(this);
    auto* insetBox = new QVBoxLayout(inset);
    insetBox->setContentsMargins(4, 4, 4, 4);
    insetBox->addWidget(list_);
    list_->setParent(inset);
    v->addWidget(inset, 1);
    // Placed on the viewport, the note lies over the area of the rows, which is bare whenever it
    // shows.
    empty_ = new QLabel(translated("No fonts match"), list_->viewport());
    empty_->setFont(pointFont(11.5));
    empty_->setStyleSheet(QString("color: %1;").arg(Theme::textFaint().name()));
    empty_->move(12, 12);
    empty_->adjustSize();
    connect(search_, &QLineEdit::textChanged, this, [this] { filter(); });
    // Return takes the top row. With an empty search that is the system font, as fontMatches puts
    // it first.
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        if (model_->rowCount() > 0) pickRow(0);
    });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { pickRow(i.row()); });
    // The first run fills the model. It has to come after the search field, the model and the note
    // exist, because filter uses all three.
    filter();
}

QStringList FontList::shown() const { return model_->stringList(); }

bool FontList::emptyNoteShown() const { return !empty_->isHidden(); }

void FontList::filter() {
    model_->setStringList(fontMatches(search_->text(), families_));
    empty_->setVisible(model_->rowCount() == 0);
}

void FontList::pickRow(int index) {
    // Works on a copy of the rows and of the chosen name, so a callback that changes the list does
    // not pull the text from under the call. An index outside the rows, such as the -1 of an
    // invalid model index, is ignored.
    const QStringList rows = shown();
    if (index < 0 || index >= rows.size()) return;
    const QString family = rows[index];
    if (onPick_) onPick_(family);
}

void FontList::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    search_->setFocus(Qt::PopupFocusReason);
    // A selection that is not listed gives -1 and leaves the list at the top.
    const int at = int(shown().indexOf(selection_));
    if (at >= 0) list_->scrollTo(model_->index(at), QAbstractItemView::PositionAtCenter);
}

// ---- FontPicker -----------------------------------------------------------------------------------------------

FontPicker::FontPicker(const QString& selection, std::function<void(const QString&)> onPick, QStringList families,
                       QWidget* parent)
    : HoverArea(parent), selection_(selection), onPick_(std::move(onPick)), families_(std::move(families)) {
    setObjectName("font");
    setFixedHeight(28);
    // An empty list means that the installed families are to be used, here as in open.
    drawnFamily_ = familyDrawnFor(selection_, families_.isEmpty() ? installedFontFamilies() : families_);
    if (drawnFamily_)
        setToolTip(translated("%1 isn't installed here: titles are drawn in %2.").arg(selection_, *drawnFamily_));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
}

void FontPicker::open() {
    if (isOpen()) return;
    const QStringList families = families_.isEmpty() ? installedFontFamilies() : families_;
    // Every choice closes the popover; the caller hands the new family back.
    QPointer<FontPicker> self(this);
    // The callback is copied and the picker held through a guarded pointer, because running the
    // callback may lead to the picker's removal; the popover is reached only if the picker is
    // still there.
    const auto pick = onPick_;
    auto* list = new FontList(selection_, [self, pick](const QString& family) {
        if (pick) pick(family);
        if (self && self->popover_) self->popover_->close();
    }, families, this);
    list->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // The list deletes itself on closing and popover_ then turns null, which makes isOpen false
    // and lets the next click build a new list.
    list->setAttribute(Qt::WA_DeleteOnClose);
    popover_ = list;
    // It opens towards the leading side, level with the field, kept on screen.
    const QPoint at = mapToGlobal(QPoint(0, height() / 2));
    // The list's right edge sits 6 pt left of the field, and its middle at the field's mid-height.
    // For a field whose left middle is at (900, 400) on the screen, it starts at (634, 220).
    QRect place(at.x() - FontList::kWidth - 6, at.y() - FontList::kHeight / 2, FontList::kWidth, FontList::kHeight);
    if (QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        if (place.left() < room.left()) place.moveLeft(mapToGlobal(QPoint(width() + 6, 0)).x());
        // The inner max keeps the upper bound from falling below the lower one on a screen shorter
        // than the list, which std::clamp does not allow; the list then starts at the top of the
        // screen.
        place.moveTop(std::clamp(place.top(), room.top(), std::max(room.top(), room.bottom() - place.height())));
    }
    list->move(place.topLeft());
    list->show();
}

void FontPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::ink(0.05), 1));
    p.setBrush(mixColor(Theme::field(), Theme::ink(Theme::palette().hoverAlpha), hoverLevel()));
    p.drawRoundedRect(r, 8, 8);
    p.setFont(pointFont(11.5));
    p.setPen(Theme::text());
    // The text area leaves out 42 pt in all: 11 of margin on the left, and 31 on the right that
    // hold the chevron with its space. A field 200 wide has 158 for the name.
    const QRectF text(11, 0, width() - 11 - 11 - 8 - 4 - 8, height());
    const QFontMetrics metrics(p.font());
    const QString name = metrics.elidedText(shownText(), Qt::ElideRight, int(text.width()));
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, name);
    if (drawnFamily_) {
        // The name as stored, then what is drawn instead, dimmer, as room allows.
        const double used = metrics.horizontalAdvance(name + QLatin1Char(' '));
        // The stored name is measured after eliding, so a long one leaves little or no width here,
        // and the replacement is cut first.
        const QRectF rest = text.adjusted(used, 0, 0, 0);
        p.setPen(Theme::textDim());
        p.drawText(rest, Qt::AlignVCenter | Qt::AlignLeft,
                   metrics.elidedText(QStringLiteral("\u2192 ") + *drawnFamily_, Qt::ElideRight, int(std::max(rest.width(), 0.0))));
    }
    Glyph::paint(p, "chevron.down", QRectF(width() - 11 - 8.5, height() / 2.0 - 4.25, 8.5, 8.5), Theme::textDim(),
                 QFont::Bold);
}

void FontPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (clickedInside(*this, *event)) open();
}

}  // namespace qf::inspector
