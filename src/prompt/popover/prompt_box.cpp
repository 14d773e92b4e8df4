/*
 * Ties a mention field to the shared request held by the agent. Typed text goes through the
 * field's onText into the agent, while a change made elsewhere comes back through agentChanged,
 * and writingPrompt_ keeps the box's own writes from being taken for outside ones. Each route ends
 * in measure(), which turns the text into the frame's height and emits resized() when that height
 * changes. The mention query takes a second path: the field reports it, refreshList() rebuilds the
 * choices, and key() steers the list or, with no choices, the request history. The geometry and
 * key rules are free functions without widget state.
 */
#include "prompt/popover/prompt_box.h"

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "magic/magic_agent.h"
#include "prompt/popover/mention_list.h"
#include "prompt/popover/popover_parts.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"

namespace qf {

namespace {

constexpr int kSide = 10;   // placeholder and measured text, left and right
constexpr int kAbove = 9;   // above and below the text

// Unlike QString::trimmed, this leaves line breaks in place, so opening() treats a text holding
// just a line break as content and keeps it. For an all-blank string the first loop runs a up to
// b, the second stops at once, and the result is empty.
QString trimmedSpacesAndTabs(const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t')) ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t')) --b;
    return s.mid(a, b - a);
}

std::vector<bool> enabledOf(const std::vector<MentionOption>& options) {
    std::vector<bool> out;
    out.reserve(options.size());
    for (const MentionOption& o : options) out.push_back(o.enabled);
    return out;
}

}  // namespace

namespace PromptBoxGeometry {
// Clamps to 66 and 198: a measured 40 gives 66, 120 stays 120, and 300 gives 198, at which point
// the field has to scroll.
double height(double textHeight) { return std::min(std::max(textHeight, kMinHeight), kMaxHeight); }

// Works on the full, unclamped height, since measure() compares that with kMaxHeight to decide on
// scrolling. The side padding comes off the width first: a 300-point box wraps at 280. The floor
// of 1 keeps the line width positive before the layout has given the box a real size.
double textHeight(const QString& text, const QString& placeholder, double width, const std::vector<TextRange>& bold) {
    const QFontMetricsF metrics(PromptBox::font());
    const double inner = std::max(1.0, width - 2 * kSide);
    if (text.isEmpty()) {
        // The placeholder as the frame draws it.
        const QRectF box = metrics.boundingRect(QRectF(0, 0, inner, 1e6), Qt::TextWordWrap, placeholder);
        return std::max(box.height(), metrics.lineSpacing()) + 2 * kAbove;
    }
    // With the space added, "a\n" is measured as the paragraphs "a" and " ", two lines high, so
    // the box has already grown when the caret moves to the new line.
    const QString measured = text + QStringLiteral(" ");
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextCharFormat heavy;
    heavy.setFontWeight(QFont::Bold);
    double height = 0;
    // One paragraph a line break, as the field keeps them.
    qsizetype start = 0;
    while (start <= measured.size()) {
        qsizetype end = measured.indexOf(u'\n', start);
        if (end < 0) end = measured.size();
        QTextLayout layout(measured.mid(start, end - start), PromptBox::font());
        layout.setTextOption(option);
        QList<QTextLayout::FormatRange> formats;
        // Bold ranges count from the start of the whole text, but each layout holds one paragraph,
        // so a range is cut to the paragraph and shifted. With a line break at 6, a range from 4
        // to 9 becomes start 4, length 2 in the first paragraph and start 0, length 2 in the next,
        // which begins at 7. Ranges outside the paragraph fail the from < to test.
        for (const TextRange& r : bold) {
            const qsizetype from = std::max(r.location, start);
            const qsizetype to = std::min(r.end(), end);
            if (from < to)
                formats.append({static_cast<int>(from - start), static_cast<int>(to - from), heavy});
        }
        layout.setFormats(formats);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(inner);
            height += line.height();
        }
        layout.endLayout();
        // Steps over the line break itself. After the last paragraph end equals the size, so start
        // passes it and the loop ends.
        start = end + 1;
    }
    return std::max(height, metrics.lineSpacing()) + 2 * kAbove;
}
}  // namespace PromptBoxGeometry

namespace PromptRules {

// Finds the place in the history by looking up the text itself, so no index is stored. With
// entries c, b, a (newest first), "b" goes back to "a" and forward to "c", and "c" goes forward to
// an empty text. A blank text goes back to "c". A text that matches no entry gives none, which
// protects a half-written request from being replaced.
std::optional<QString> recall(const std::vector<QString>& entries, const QString& text, bool back) {
    if (entries.empty()) return std::nullopt;
    const QString current = text.trimmed();
    if (current.isEmpty()) {
        if (back) return entries.front();
        return std::nullopt;
    }
    const auto found = std::find(entries.begin(), entries.end(), current);
    if (found == entries.end()) return std::nullopt;
    const std::size_t i = static_cast<std::size_t>(found - entries.begin());
    // At the oldest entry the text itself is returned rather than none, so the key counts as used
    // and the text is held.
    if (back) return i + 1 < entries.size() ? entries[i + 1] : text;
    return i == 0 ? QString() : entries[i - 1];
}

// Steps through the enabled rows alone and maps the result back to a row index. With rows 0, 2 and
// 3 enabled, down from 3 wraps to 0 and up from 0 wraps to 3.
int move(const std::vector<bool>& enabled, int picked, bool down) {
    std::vector<int> e;
    for (std::size_t i = 0; i < enabled.size(); ++i)
        if (enabled[i]) e.push_back(static_cast<int>(i));
    if (e.empty()) return picked;
    const auto at = std::find(e.begin(), e.end(), picked);
    const int position = at == e.end() ? 0 : static_cast<int>(at - e.begin());
    const int n = static_cast<int>(e.size());
    // Going up adds n - 1 instead of subtracting 1, because -1 % n is negative in C++ and would
    // index outside the vector.
    return e[static_cast<std::size_t>((position + (down ? 1 : n - 1)) % n)];
}

int firstEnabled(const std::vector<bool>& enabled) {
    for (std::size_t i = 0; i < enabled.size(); ++i)
        if (enabled[i]) return static_cast<int>(i);
    return 0;
}

// A leftover "@selected" is treated like a blank text, so it is renewed or dropped to match the
// present selection. Text with anything more in it, such as "@selected faster", comes back
// untouched, outer spaces included.
QString opening(const QString& text, bool hasSelectedClips) {
    const QString trimmed = trimmedSpacesAndTabs(text);
    if (!trimmed.isEmpty() && trimmed != QStringLiteral("@selected")) return text;
    return hasSelectedClips ? QStringLiteral("@selected ") : QString();
}

}  // namespace PromptRules

// The rounded field behind the text, with the placeholder under it.
class PromptBox::Frame : public QWidget {
public:
    explicit Frame(PromptBox& box) : QWidget(&box), box_(box) { setAttribute(Qt::WA_TransparentForMouseEvents, false); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        PopoverLook::paintField(p, QRectF(rect()), Theme::field());
        // Both copies of the text must be empty, and no composition under way, before the
        // placeholder is drawn; otherwise it would show through behind what is being entered.
        if (box_.text().isEmpty() && box_.field_->toPlainText().isEmpty() && !box_.field_->composing()) {
            p.setFont(PromptBox::font());
            p.setPen(Theme::textFaint());
            const QRectF area = QRectF(rect()).adjusted(kSide, kAbove, -kSide, -kAbove);
            p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       QCoreApplication::translate("Magic", box_.placeholder_.toUtf8().constData()));
        }
    }

private:
    PromptBox& box_;
};

// The order matters here: the frame must exist before the field, which is its child, and the field
// takes the current request before its callbacks are set, so that first fill cannot run onText.
// The closing measure() needs both the frame and the field. The model and agent are held by
// reference and must outlive the box.
PromptBox::PromptBox(EditorModel& model, MagicAgent& agent, QString placeholder, QWidget* parent)
    : QWidget(parent), model_(model), agent_(agent), placeholder_(std::move(placeholder)),
      arguments_(QCoreApplication::arguments()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(PromptBoxGeometry::kSpacing));
    frame_ = new Frame(*this);
    frame_->installEventFilter(this);
    layout->addWidget(frame_);
    list_ = new MentionList(this);
    list_->hide();
    list_->pick = [this](const MentionOption& o) { choose(o); };
    layout->addWidget(list_);

    // The field's text starts 10 points in, as the placeholder does.
    field_ = new MentionField(controller_, model_.scheduler(), frame_);
    field_->setRequest(agent_.prompt());
    field_->onText = [this](const QString& text) {
        writingPrompt_ = true;
        agent_.setPrompt(text);
        writingPrompt_ = false;
        frame_->update();
        measure();
        emit textChanged(text);
    };
    field_->onQuery = [this](std::optional<QString> query) { queried(std::move(query)); };
    field_->onKey = [this](MentionKey k) { return key(k); };
    updateSources();
    setFocusProxy(field_);

    connect(&agent_, &MagicAgent::changed, this, &PromptBox::agentChanged);
    connect(&ThemeStore::shared(), &ThemeStore::resolvedChanged, this, [this] {
        frame_->update();
        list_->update();
    });
    connect(&model_.history(), &DocumentHistory::projectChanged, this, [this] {
        updateSources();
        if (query_) refreshList();
    });
    // The choices are built from the model, so a new selection can change them while a mention is
    // open. Without a query there is no list to rebuild.
    connect(&model_.state(), &EditorState::selectionChanged, this, [this] {
        if (query_) refreshList();
    });
    measure();
}

// Qt deletes child widgets in the base class destructor, after this class's members are gone. A
// callback fired by the dying field would then touch a destroyed query_ or controller_, so the
// callbacks are cleared while the members still exist.
PromptBox::~PromptBox() {
    // The field's callbacks reach into the box; the field outlives nothing of it.
    field_->onText = nullptr;
    field_->onQuery = nullptr;
    field_->onKey = nullptr;
}

QFont PromptBox::font() { return MentionField::font(); }

QString PromptBox::text() const { return agent_.prompt(); }

// The flag must be up while the agent is written: the field still holds the old text then, so
// agentChanged() would load it and emit textChanged() itself, and the signal would go out twice.
// The field is reloaded only if its text differs, which leaves it alone when it already shows the
// new text.
void PromptBox::setText(const QString& text) {
    writingPrompt_ = true;
    agent_.setPrompt(text);
    writingPrompt_ = false;
    if (field_->toPlainText() != text) field_->setRequest(text);
    frame_->update();
    measure();
    emit textChanged(text);
}

// While the text is empty the placeholder sets the height, so a longer one can make the box grow.
void PromptBox::setPlaceholder(const QString& placeholder) {
    placeholder_ = placeholder;
    frame_->update();
    measure();
}

std::vector<MentionOption> PromptBox::choices() const {
    if (!query_) return {};
    return MentionOption::list(*query_, model_);
}

bool PromptBox::listShowing() const { return !list_->isHidden() && !list_->options().empty(); }

// The choices are built anew for each key, and a non-empty list implies that query_ is set, which
// the accept branch relies on when it reads *query_. Without choices, up and down walk the
// history, while accept and escape return false and stay with the field.
bool PromptBox::key(MentionKey key) {
    const std::vector<MentionOption> list = choices();
    if (list.empty()) {
        switch (key) {
        case MentionKey::up: return recall(true);
        case MentionKey::down: return recall(false);
        case MentionKey::accept:
        case MentionKey::escape: return false;
        case MentionKey::submit: emit submitted(); return true;
        }
        return false;
    }
    switch (key) {
    case MentionKey::up:
    case MentionKey::down:
        picked_ = PromptRules::move(enabledOf(list), picked_, key == MentionKey::down);
        list_->setOptions(list, picked_);
        return true;
    case MentionKey::accept:
        if (picked_ >= 0 && picked_ < static_cast<int>(list.size()) && list[static_cast<std::size_t>(picked_)].enabled) {
            const MentionOption& option = list[static_cast<std::size_t>(picked_)];
            // Return on a name typed out in full: the mention is finished
            // and the request goes, in one press.
            const bool complete = field_->offeringReturn() && !option.opensList &&
                                  option.name.compare(*query_, Qt::CaseInsensitive) == 0;
            // Must come after complete is worked out, because choose() resets query_ for a
            // finished mention. For instance, with the query "beach" and a choice named "Beach"
            // that opens no further list, accept inserts the name and also submits, provided the
            // field is offering Return.
            choose(option);
            if (complete) emit submitted();
        } else {
            // Accepting a disabled row, or an index outside the list, inserts nothing and just
            // closes the list. The key still counts as used.
            query_.reset();
            refreshList();
        }
        return true;
    case MentionKey::escape:
        query_.reset();
        refreshList();
        return true;
    case MentionKey::submit: emit submitted(); return true;
    }
    return false;
}

bool PromptBox::recall(bool back) {
    std::vector<QString> entries;
    for (const MagicHistory::Entry& e : model_.history().magicHistory()) entries.push_back(QString::fromStdString(e.text));
    const std::optional<QString> next = PromptRules::recall(entries, text(), back);
    if (!next) return false;
    if (*next != text()) setText(*next);
    return true;
}

// A choice that opens a further list keeps query_, so the list stays up until the field reports
// the next query. Any other choice ends the mention and hides the list.
void PromptBox::choose(const MentionOption& option) {
    if (!option.enabled) return;
    controller_.insert(option.name, !option.opensList);
    if (!option.opensList) {
        query_.reset();
        refreshList();
    }
}

double PromptBox::boxHeight() const { return PromptBoxGeometry::height(textHeight_); }

void PromptBox::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Skipping them keeps the opening text and the flags tied to the application showing
    // the box.
    if (!event->spontaneous()) shown();
}

void PromptBox::paintEvent(QPaintEvent* event) { QWidget::paintEvent(event); }

void PromptBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    measure();
}

// The text is measured against the frame's width, which the layout may set after the box's own
// resize event. The filter just watches, and the event still goes on to the frame.
bool PromptBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frame_ && event->type() == QEvent::Resize) measure();
    return QWidget::eventFilter(watched, event);
}

void PromptBox::shown() {
    bool selected = false;
    const std::set<Uuid>& selection = model_.state().selection();
    // Selected ids are checked against the project's clips, so an id that belongs to no clip does
    // not bring in "@selected".
    if (!selection.empty())
        for (const Clip& c : model_.project().clips)
            if (selection.contains(c.id)) {
                selected = true;
                break;
            }
    const QString opened = PromptRules::opening(text(), selected);
    if (opened != text()) setText(opened);
    runFlags();
}

void PromptBox::queried(std::optional<QString> query) {
    query_ = std::move(query);
    refreshList();
}

void PromptBox::refreshList() {
    const std::vector<MentionOption> list = choices();
    QStringList ids;
    for (const MentionOption& o : list) ids << o.id;
    // The highlight returns to the first enabled row only when the rows themselves change. A
    // refresh with the same ids in the same order keeps the row the user had moved to.
    if (ids != shownIDs_) {
        picked_ = PromptRules::firstEnabled(enabledOf(list));
        shownIDs_ = ids;
    }
    // isHidden() reads the list's own flag, whereas isVisible() would also be false while a parent
    // is hidden.
    const bool wasShowing = !list_->isHidden();
    list_->setOptions(list, picked_);
    list_->setVisible(!list.empty());
    // Signals in every case but one, a hidden list that stays hidden. A list that stays open
    // counts too, since its number of rows may have changed.
    if (wasShowing != !list.empty() || !list.empty()) {
        updateGeometry();
        emit resized();
    }
}

// Safe to re-enter: setting the frame's height sends a resize that comes back here through
// eventFilter(), and the height comparison stops the second round. Before the frame has a width,
// the box's own width stands in.
void PromptBox::measure() {
    const double w = frame_->width() > 0 ? frame_->width() : width();
    // The field's bold stretches, while they are of the text measured.
    static const std::vector<TextRange> kNone;
    const bool current = field_->toPlainText() == text();
    textHeight_ = PromptBoxGeometry::textHeight(text(), placeholder_, w, current ? field_->boldRanges() : kNone);
    const int h = static_cast<int>(std::lround(boxHeight()));
    if (frame_->height() != h || frame_->minimumHeight() != h) {
        frame_->setFixedHeight(h);
        updateGeometry();
        emit resized();
    }
    // The field scrolls only once the box has stopped growing; below that its
    // scroll bar would narrow the lines the box was measured for.
    const auto scrolling = textHeight_ > PromptBoxGeometry::kMaxHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (field_->verticalScrollBarPolicy() != scrolling) field_->setVerticalScrollBarPolicy(scrolling);
    // With a frame 352 wide and 66 high, the field starts at 5, 9 and is 342 by 48. The lower
    // bound of 0 avoids negative sizes while the frame is still tiny.
    field_->setGeometry(kSide - 5, kAbove, std::max(0, frame_->width() - 2 * (kSide - 5)), std::max(0, h - 2 * kAbove));
    // All of the text shows now: none of it stays scrolled away from when
    // the box was lower (a long idea put in at once).
    if (scrolling == Qt::ScrollBarAlwaysOff) field_->verticalScrollBar()->setValue(0);
}

void PromptBox::updateSources() {
    const Project& project = model_.project();
    field_->setSources(project.assets, MentionLabels::cached(project));
}

// The escape test runs as a chain, each step starting the next: "@" is typed at 0.6 s, Escape sent
// at 0.9 s, "@" deleted and typed again at 1.2 s, and the result written at 1.5 s. The pauses let
// the field report its query before it is read. The two results sit in shared pointers because
// they must outlast this call.
void PromptBox::runFlags() {
    timers_.clear();
    Scheduler& clock = model_.scheduler();
    if (arguments_.contains(QStringLiteral("--magic-esc-test"))) {
        auto open = std::make_shared<bool>(false);
        auto closed = std::make_shared<bool>(false);
        timers_.push_back(clock.after(0.6, [this, &clock, open, closed] {
            typeAtSelection(QStringLiteral("@"));
            timers_.push_back(clock.after(0.3, [this, &clock, open, closed] {
                *open = query_.has_value();
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(field_, &escape);
                timers_.push_back(clock.after(0.3, [this, &clock, open, closed] {
                    *closed = !query_.has_value();
                    QTextCursor cursor = field_->textCursor();
                    cursor.deletePreviousChar();
                    field_->setTextCursor(cursor);
                    typeAtSelection(QStringLiteral("@"));
                    timers_.push_back(clock.after(0.3, [this, open, closed] {
                        const auto word = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
                        write(QStringLiteral("MENTION ESC open=") + word(*open) + QStringLiteral(" closed=") +
                              word(*closed) + QStringLiteral(" reopened=") + word(query_.has_value()));
                    }));
                }));
            }));
        }));
    }
    const qsizetype typed = arguments_.indexOf(QStringLiteral("--magic-type"));
    // The words to type are the argument after the flag; a flag that comes last does nothing.
    if (typed >= 0 && typed + 1 < arguments_.size()) {
        const QString words = arguments_[typed + 1];
        timers_.push_back(clock.after(0.6, [this, words] { typeAtSelection(words); }));
    }
}

void PromptBox::typeAtSelection(const QString& text) {
    if (!controller_.textView) return;
    MentionField* field = controller_.textView.data();
    QTextCursor cursor = field->textCursor();
    cursor.insertText(text);
    field->setTextCursor(cursor);
}

// The sink gets the line without a line break; the break is added only for standard error.
void PromptBox::write(const QString& line) {
    if (sink_) {
        sink_(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// The agent's signal may report changes other than the prompt, so the text is compared with the
// field first. Reloading an equal text would disturb the field for nothing. The field is loaded
// before measure(), so that its bold ranges match the text being measured.
void PromptBox::agentChanged() {
    if (writingPrompt_) return;
    const QString prompt = agent_.prompt();
    if (prompt == field_->toPlainText()) return;
    field_->setRequest(prompt);
    frame_->update();
    measure();
    emit textChanged(prompt);
}

}  // namespace qf
