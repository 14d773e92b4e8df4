/*
 * Fills a popup menu with earlier requests and hands the full text of a clicked row to a callback.
 * Opening reads the model's history and builds a new menu around a list widget, whose rows each
 * hold a copy of one entry and of the callback. Clicking a row closes the menu first and then
 * passes the text on. The layout functions are plain arithmetic and string work without widgets:
 * wrapping decides a row's height, and the row heights decide how tall the list is and where each
 * row sits.
 */
#include "prompt/popover/history_menu.h"

#include <cmath>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QWidgetAction>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "magic/magic_agent.h"

namespace qf {

namespace {

// Lengths count what a reader sees as one character: an accented letter, a
// flag or a family emoji is one, however many code units it takes.
int graphemes(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() > 0) ++n;
    return n;
}

// Cuts only on a grapheme boundary, so an emoji or accented letter is never split. A text shorter
// than the count comes back whole, and a count of zero or less gives an empty string.
QString firstGraphemes(const QString& text, int count) {
    if (count <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    qsizetype end = 0;
    while (n < count) {
        const qsizetype next = finder.toNextBoundary();
        // The finder answers -1 once the text is used up; leaving here keeps the last good
        // boundary in `end`.
        if (next < 0) break;
        end = next;
        ++n;
    }
    return text.left(end);
}

QFont rowFont() { return QApplication::font("QMenu"); }

QFont badgeFont() { return pointFont(11, QFont::DemiBold); }

}  // namespace

namespace HistoryLook {

// Fills lines greedily, two at most, and marks left-over words with an ellipsis. With width 10,
// "hello brave new world" gives "hello" (adding "brave" would make 11), then "brave new" (9);
// "world" no longer fits, so the result is "hello" over "brave new…".
QString wrapped(const QString& text, int width) {
    // Splitting on any white space turns line breaks, tabs and runs of spaces in a request into
    // single gaps, so the only line breaks in the result are the ones added at the end.
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!word.isEmpty()) words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty()) words << word;

    QStringList lines{QString()};
    bool stopped = false;
    for (qsizetype i = 0; i < words.size();) {
        const QString& w = words[i];
        // Fetched again on each pass, because appending to `lines` may move its strings and leave
        // an older reference dangling.
        QString& last = lines.last();
        if (last.isEmpty()) {
            // An empty line takes its word even when the word is too wide, cut to the width.
            // Without that the same word would be retried on new lines and never be used up.
            last = firstGraphemes(w, width);
            ++i;
        } else if (graphemes(last) + 1 + graphemes(w) > width) {
            if (lines.size() == 2) {
                stopped = true;
                break;
            }
            // The index stays put, so the next pass places the same word on this new line.
            lines << QString();
        } else {
            last += QLatin1Char(' ') + w;
            ++i;
        }
    }
    if (stopped) {
        QString& last = lines.last();
        // Makes room for the ellipsis inside the width: at width 10 a full line "brave news"
        // becomes "brave new" before the mark is added. Trimming keeps a space from standing in
        // front of it.
        if (graphemes(last) > width - 1) last = firstGraphemes(last, width - 1).trimmed();
        last += QChar(0x2026);
    }
    return lines.join(QLatin1Char('\n'));
}

// Empty text wraps to a single empty line, which counts as 0 here, so such a row is only its
// padding high.
int lineCount(const QString& wrappedText) {
    int n = 0;
    for (const QString& line : wrappedText.split(QLatin1Char('\n')))
        if (!line.isEmpty()) ++n;
    return n;
}

// Rounds up once for the whole block, not per line: two lines of 16.3 make 32.6, so 33 plus the
// padding.
double rowHeight(int lines, double lineHeight) { return std::ceil(lineHeight * lines) + kRowPadding; }

// Adds up real heights because rows can have one line or two. Heights 20, 35 and 20 with 2 rows
// give 55; fewer entries than rows give a shorter list, and a negative row count acts as 0.
double listHeight(const std::vector<double>& rowHeights, int rows) {
    double sum = 0;
    for (std::size_t i = 0; i < rowHeights.size() && i < static_cast<std::size_t>(std::max(rows, 0)); ++i)
        sum += rowHeights[i];
    return sum;
}

// Clamps the row count as `listHeight` does, so the scroller appears exactly when that sum leaves
// entries out.
bool scrolls(std::size_t entries, int rows) { return entries > static_cast<std::size_t>(std::max(rows, 0)); }

// A tab that `MagicAgent` doesn't recognise gives an empty badge instead of an error.
QString badge(const std::string& tab) {
    if (auto t = MagicAgent::tabFrom(QString::fromStdString(tab))) return MagicAgent::name(*t);
    return {};
}

// The right edge is fixed at the side inset, so a longer badge grows to the left and takes its
// space from the text.
QRectF pillRect(double width, double height, double badgeWidth) {
    const double w = badgeWidth + kPillPadding;
    return {width - kSideInset - w, (height - kPillHeight) / 2, w, kPillHeight};
}

// Takes off the padding that `rowHeight` added, half above and half below, which leaves the text
// its own rounded line height.
QRectF textRect(double height, const QRectF& pill) {
    return {kSideInset, kRowPadding / 2, pill.left() - kTextGap, height - kRowPadding};
}

}  // namespace HistoryLook

// ---- HistoryRow --------------------------------------------------------------------------------

namespace {

// The small rounded pill behind the badge; a faint wash of the label colour.
class BadgePill : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor wash = palette().color(QPalette::Active, QPalette::WindowText);
        wash.setAlphaF(0.1f);
        QPainterPath path;
        // A radius of half the pill's height makes both ends full half circles.
        path.addRoundedRect(QRectF(rect()), HistoryLook::kPillHeight / 2, HistoryLook::kPillHeight / 2);
        p.fillPath(path, wash);
    }
};

}  // namespace

// The order matters: the wrapped text sets the height, the badge's measured width sets the pill,
// and the pill's left edge limits the text. `recolor` comes last because it uses all three child
// widgets.
HistoryRow::HistoryRow(MagicHistory::Entry entry, double width, Pick pick, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), pick_(std::move(pick)) {
    using namespace HistoryLook;
    const QString full = QString::fromStdString(entry_.text);
    const QString shown = wrapped(full, kWrapWidth);
    const QFont font = rowFont();
    const double height = rowHeight(lineCount(shown), QFontMetricsF(font).height());
    setFixedSize(static_cast<int>(std::ceil(width)), static_cast<int>(height));
    setMouseTracking(true);

    badge_ = new QLabel(badge(entry_.tab));
    badge_->setFont(badgeFont());
    badge_->setAlignment(Qt::AlignCenter);
    badge_->adjustSize();
    const double badgeWidth = badge_->text().isEmpty() ? 0 : QFontMetricsF(badge_->font()).horizontalAdvance(badge_->text());
    const QRectF pillFrame = pillRect(width, height, badgeWidth);
    pill_ = new BadgePill(this);
    pill_->setGeometry(pillFrame.toAlignedRect());
    // Gives the parentless label an owner; from here its geometry is relative to the pill, not the
    // row.
    badge_->setParent(pill_);
    const int badgeHeight = badge_->sizeHint().height();
    badge_->setGeometry(0, static_cast<int>((kPillHeight - badgeHeight) / 2), pill_->width(), badgeHeight);

    text_ = new QLabel(shown, this);
    text_->setFont(font);
    text_->setWordWrap(false);
    // Requests are free text, so anything in them that looks like markup must show as typed.
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    text_->setGeometry(textRect(height, pillFrame).toAlignedRect());
    // Lets the mouse through the text, and below through the pill with its badge, so the release
    // reaches the row's own handler wherever it lands.
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    pill_->setAttribute(Qt::WA_TransparentForMouseEvents);

    setToolTip(full);
    recolor();
}

void HistoryRow::setLit(bool lit) {
    if (lit_ == lit) return;
    lit_ = lit;
    update();
    recolor();
}

// The text and badge switch to the highlighted colour when lit. The pill keeps the normal text
// colour, since `BadgePill` mixes its wash from it, and the badge's own setting stops it from
// inheriting that colour.
void HistoryRow::recolor() {
    const QPalette system = QApplication::palette("QMenu");
    const QColor lit = system.color(QPalette::Active, QPalette::HighlightedText);
    QPalette textPalette = text_->palette();
    textPalette.setColor(QPalette::WindowText, lit_ ? lit : system.color(QPalette::Active, QPalette::WindowText));
    text_->setPalette(textPalette);
    QPalette badgePalette = badge_->palette();
    QColor secondary = system.color(QPalette::Active, QPalette::WindowText);
    secondary.setAlphaF(0.55f);
    badgePalette.setColor(QPalette::WindowText, lit_ ? lit : secondary);
    badge_->setPalette(badgePalette);
    QPalette pillPalette = pill_->palette();
    pillPalette.setColor(QPalette::WindowText, system.color(QPalette::Active, QPalette::WindowText));
    pill_->setPalette(pillPalette);
}

void HistoryRow::paintEvent(QPaintEvent*) {
    if (!lit_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The 1 pixel inset above and below leaves a 2 pixel gap between the highlight areas of
    // neighbouring rows.
    path.addRoundedRect(QRectF(rect()).adjusted(5, 1, -5, -1), 4, 4);
    p.fillPath(path, QApplication::palette("QMenu").color(QPalette::Active, QPalette::Highlight));
}

void HistoryRow::enterEvent(QEnterEvent*) { setLit(true); }

void HistoryRow::leaveEvent(QEvent*) { setLit(false); }

// The callback stays the last step, since the one from `buildMenu` closes the menu this row sits
// in.
void HistoryRow::mouseReleaseEvent(QMouseEvent* event) {
    if (!clickedInside(*this, *event)) return;
    // The full request, never the shortened one on show.
    if (pick_) pick_(QString::fromStdString(entry_.text));
}

// ---- HistoryList -------------------------------------------------------------------------------

HistoryList::HistoryList(const std::vector<MagicHistory::Entry>& entries, int rows, HistoryRow::Pick pick,
                         QWidget* parent)
    : QWidget(parent) {
    using namespace HistoryLook;
    // The list sits on the menu's own background.
    setAutoFillBackground(true);
    setPalette(QApplication::palette("QMenu"));
    setBackgroundRole(QPalette::Window);
    auto* document = new QWidget;
    document->setAutoFillBackground(false);
    std::vector<double> heights;
    double y = 0;
    for (const auto& entry : entries) {
        auto* row = new HistoryRow(entry, kListWidth, pick, document);
        row->move(0, static_cast<int>(y));
        // Stacks by the widget's whole-pixel height, so rows meet without gaps or overlap.
        y += row->height();
        heights.push_back(row->height());
        rows_.push_back(row);
    }
    document->setFixedSize(static_cast<int>(kListWidth), static_cast<int>(y));
    setFixedSize(static_cast<int>(kListWidth), static_cast<int>(listHeight(heights, rows)));

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroller lies over the rows instead of narrowing them; the area's
    // own bar stays hidden and still carries the position.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the document here, and through it of all the rows.
    scroll_->setWidget(document);
    scroll_->setGeometry(rect());

    if (scrolls(entries.size(), rows)) {
        auto* overlay = new QScrollBar(Qt::Vertical, this);
        overlay->setObjectName(QStringLiteral("historyScroller"));
        overlay->setStyleSheet(QStringLiteral("QScrollBar:vertical { background: transparent; width: 7px; margin: 2px 1px; }"
                                              "QScrollBar::handle:vertical { background: rgba(128,128,128,0.55);"
                                              " border-radius: 2px; min-height: 20px; }"
                                              "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                                              "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"));
        overlay->setGeometry(width() - 7, 0, 7, height());
        QScrollBar* carried = scroll_->verticalScrollBar();
        // The copied range may still change when the area lays itself out; the connection below
        // keeps it in step.
        overlay->setRange(carried->minimum(), carried->maximum());
        overlay->setPageStep(carried->pageStep());
        overlay->setSingleStep(carried->singleStep());
        connect(carried, &QScrollBar::rangeChanged, overlay, &QScrollBar::setRange);
        // The two bars drive each other without looping, because setting a value a bar already has
        // emits no signal.
        connect(carried, &QScrollBar::valueChanged, overlay, &QScrollBar::setValue);
        connect(overlay, &QScrollBar::valueChanged, carried, &QScrollBar::setValue);
        overlay->raise();
    }
}

// Finds the bar by the object name given in the constructor; null when the list has no scroller.
QScrollBar* HistoryList::scroller() const { return findChild<QScrollBar*>(QStringLiteral("historyScroller")); }

// ---- HistoryMenu -------------------------------------------------------------------------------

HistoryMenu::HistoryMenu(EditorModel& model, Use use, QWidget* parent)
    : MenuIcon(QStringLiteral("clock.arrow.circlepath"), tr("History"), [this] { open(); }, parent), model_(&model),
      use_(std::move(use)), opensByItself_(opensByItself(QCoreApplication::arguments())) {}

QMenu* HistoryMenu::buildMenu(const std::vector<MagicHistory::Entry>& entries, const Use& use, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // A section is a kind of separator, and a menu may hide separators at its top; turning that
    // off keeps the title in place.
    menu->setSeparatorsCollapsible(false);
    menu->addSection(tr("History"));
    if (entries.empty()) {
        QAction* none = menu->addAction(tr("Prompts you send show up here."));
        none->setEnabled(false);
        return menu;
    }
    // Each row keeps a copy of the callback, so it holds the menu weakly and skips the closing if
    // the menu is already gone.
    QPointer<QMenu> weak(menu);
    auto pick = [weak, use](const QString& text) {
        // The menu goes first, so the host's change lands with it closed.
        if (weak) weak->close();
        if (use) use(text);
    };
    auto* item = new QWidgetAction(menu);
    // The action owns the list and the menu owns the action, so deleting the menu frees the rows
    // too.
    item->setDefaultWidget(new HistoryList(entries, HistoryLook::kVisibleRows, pick));
    menu->addAction(item);
    return menu;
}

// Builds the menu anew each time, so it shows the history as it stands now; a menu from an earlier
// opening is closed first.
void HistoryMenu::open() {
    if (!model_) return;
    if (menu_) menu_->close();
    menu_ = buildMenu(model_->history().magicHistory(), use_, this);
    MenuAnchor::popUp(menu_, this);
}

bool HistoryMenu::opensByItself(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--magic-history-menu"));
}

void HistoryMenu::showEvent(QShowEvent* event) {
    MenuIcon::showEvent(event);
    // While the handle is set, showing the icon again doesn't schedule a second opening.
    if (!opensByItself_ || !model_ || delayedOpen_) return;
    QPointer<HistoryMenu> self(this);
    delayedOpen_ = model_->scheduler().after(HistoryLook::kOpenDelay, [self] {
        // The icon may have been destroyed or hidden during the delay, so both are checked before
        // opening.
        if (self && self->isVisible()) self->open();
    });
}

}  // namespace qf
