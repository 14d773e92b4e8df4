/*
 * Turns a note's inline Markdown into styled text and shows it in a small view with a Done button
 * and, where it applies, an Undo button. The parser splits the text into runs, fill() writes them
 * into the browser's document, and text that can't be parsed goes in as one plain run. The view
 * measures the text once at full width, then fitToWindow caps the message to the room left in the
 * host window each time the view is shown or that window moves or resizes. Undo is checked against
 * the model's history twice, when the view is built and when the button is pressed.
 */
#include "prompt/popover/note_view.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>
#include <QVBoxLayout>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/transport.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"

namespace qf {

// ---- inline Markdown ------------------------------------------------------------------------

namespace InlineMarkdown {

namespace {

// Deeper nesting than this is no note anyone writes; the text is then shown
// plain rather than recursing without bound.
constexpr int kMaxDepth = 24;
constexpr qsizetype kMaxLength = 8000;

// Passed down by value: each nested level copies its parent's style and adds to it. inLink is
// separate from `link` because a link that isn't live has an empty target, yet still keeps other
// links out of its text.
struct Style {
    bool emphasis = false;
    bool strong = false;
    QString link{};
    bool inLink = false;  // links don't nest
};

// ASCII punctuation, the characters a backslash can escape. "\*" shows a bare star, while the
// backslash in "\n" stays because a letter follows.
bool isPunctuation(QChar c) { return c.unicode() < 128 && c.isPrint() && !c.isLetterOrNumber() && !c.isSpace(); }

class Parser {
public:
    // Keeps a reference, so the text must outlive the parser.
    explicit Parser(const QString& text) : s_(text) {}

    bool run(std::vector<Run>& out) {
        out_ = &out;
        // False comes from the nesting limit alone. `out` may then hold part of the text, which
        // parse() throws away.
        return inlines(0, s_.size(), Style{}, 0);
    }

private:
    void add(const QString& text, const Style& style, bool code = false) {
        if (text.isEmpty()) return;
        Run r{.text = text, .emphasis = style.emphasis, .strong = style.strong, .code = code, .link = style.link};
        if (!out_->empty()) {
            Run& last = out_->back();
            // Neighbours of the same style are joined, so a split made during parsing doesn't show
            // in the result. "a`b" arrives as "a", "`" and "b" and ends as one run.
            if (last.emphasis == r.emphasis && last.strong == r.strong && last.code == r.code && last.link == r.link) {
                last.text += r.text;
                return;
            }
        }
        out_->push_back(std::move(r));
    }

    // Places outside the text read as a space, so its start and end count as blank in the tests
    // around delimiters. The bound is the whole text, not the range being parsed, which is why
    // callers also compare with `end`.
    QChar at(qsizetype i) const { return i >= 0 && i < s_.size() ? s_[i] : QChar(' '); }

    qsizetype runLength(qsizetype i, QChar c, qsizetype end) const {
        qsizetype n = 0;
        while (i + n < end && s_[i + n] == c) ++n;
        return n;
    }

    // A code span: a run of n backticks up to the next run of exactly n.
    bool codeSpan(qsizetype& i, qsizetype end, const Style& style) {
        const qsizetype n = runLength(i, '`', end);
        for (qsizetype j = i + n; j < end;) {
            if (s_[j] != '`') {
                ++j;
                continue;
            }
            const qsizetype m = runLength(j, '`', end);
            if (m == n) {
                QString inner = s_.mid(i + n, j - i - n);
                // One space is taken from each side, so a span can begin or end with a backtick:
                // "`` `a` ``" shows "`a`". A span of spaces alone is kept as it is.
                if (inner.size() >= 2 && inner.front() == ' ' && inner.back() == ' ' && !inner.trimmed().isEmpty())
                    inner = inner.mid(1, inner.size() - 2);
                add(inner, style, true);
                i = j + m;
                return true;
            }
            // A run of another length belongs to the code and is stepped over whole, so no part of
            // it can close the span.
            j += m;
        }
        // With no closing run the backticks are ordinary text. `i` moves on in both outcomes, so
        // the caller needs no return value to make progress.
        add(s_.mid(i, n), style);
        i += n;
        return false;
    }

    // Where the delimiter of k characters opened at `open` closes, or -1.
    qsizetype closer(qsizetype open, qsizetype k, QChar c, qsizetype end) const {
        // Starting one past the opener leaves at least one character between the two delimiters.
        for (qsizetype j = open + k + 1; j < end;) {
            if (s_[j] == '\\') {
                j += 2;
                continue;
            }
            if (s_[j] == '`') {
                // Delimiters inside a code span don't close anything.
                const qsizetype n = runLength(j, '`', end);
                qsizetype m = j + n;
                bool closed = false;
                while (m < end) {
                    if (s_[m] == '`') {
                        const qsizetype r = runLength(m, '`', end);
                        if (r == n) {
                            closed = true;
                            m += r;
                            break;
                        }
                        m += r;
                    } else {
                        ++m;
                    }
                }
                // A closed code span is skipped whole; for an unclosed one just its backticks are,
                // since what follows is ordinary text that may hold the closer.
                j = closed ? m : j + n;
                continue;
            }
            if (s_[j] != c) {
                ++j;
                continue;
            }
            const qsizetype n = runLength(j, c, end);
            const bool rightFlanking = !at(j - 1).isSpace();
            const bool wordAfter = at(j + n).isLetterOrNumber() && j + n < end;
            // Takes the last k characters of the run, leaving the rest to the inner text. In
            // "***a***" with k = 2 the closing run starts at 4 and the answer is 5, so the inner
            // range is "*a*" and becomes emphasis within strong. The underscore rule keeps the
            // second "_" in "_a_b" from closing, as a letter follows it.
            if (n >= k && rightFlanking && !(c == '_' && wordAfter)) return j + n - k;
            j += n;
        }
        return -1;
    }

    // A link: "[text](target)" or "<scheme:target>". Answers the end of the
    // link, or -1 when there is none at `i`.
    qsizetype link(qsizetype i, qsizetype end, QString& text, qsizetype& textStart, QString& target) const {
        if (s_[i] == '<') {
            const qsizetype close = s_.indexOf('>', i + 1);
            if (close < 0 || close >= end) return -1;
            const QString inside = s_.mid(i + 1, close - i - 1);
            const qsizetype colon = inside.indexOf(':');
            // At least two characters must come before the colon, so "<a:b>" stays text; the loop
            // below limits them to ASCII letters, digits, "+", "-" and ".".
            if (colon < 2 || inside.contains(' ') || inside.contains('<')) return -1;
            for (qsizetype k = 0; k < colon; ++k)
                if (!(inside[k].isLetterOrNumber() && inside[k].unicode() < 128) && inside[k] != '+' &&
                    inside[k] != '-' && inside[k] != '.')
                    return -1;
            text = inside;
            // -1 tells inlines() to add the text as it stands, so stars and underscores in an
            // address aren't taken for emphasis.
            textStart = -1;
            target = inside;
            return close + 1;
        }
        int depth = 0;
        qsizetype j = i;
        for (; j < end; ++j) {
            if (s_[j] == '\\') {
                ++j;
                continue;
            }
            if (s_[j] == '[') ++depth;
            // Counting the brackets lets the text hold pairs of its own: in "[a[b]](t)" the match
            // is the second "]". An escaped bracket isn't counted.
            if (s_[j] == ']' && --depth == 0) break;
        }
        if (j >= end || at(j + 1) != '(' || j + 1 >= end) return -1;
        qsizetype k = j + 2;
        while (k < end && s_[k] == ' ') ++k;
        QString url;
        // In angle brackets the target may contain spaces; the bare form below ends at the first
        // one.
        if (k < end && s_[k] == '<') {
            const qsizetype close = s_.indexOf('>', k + 1);
            if (close < 0 || close >= end) return -1;
            url = s_.mid(k + 1, close - k - 1);
            k = close + 1;
        } else {
            int parens = 0;
            const qsizetype from = k;
            for (; k < end; ++k) {
                const QChar c = s_[k];
                if (c.isSpace()) break;
                if (c == '(') ++parens;
                if (c == ')') {
                    // A ")" without a partner inside the target ends it, so "(a(b)c)" gives the
                    // target "a(b)c".
                    if (parens == 0) break;
                    --parens;
                }
            }
            url = s_.mid(from, k - from);
        }
        while (k < end && s_[k] == ' ') ++k;
        // A quoted title after the target is read past and dropped, but an unclosed one means this
        // is no link.
        if (k < end && (s_[k] == '"' || s_[k] == '\'')) {
            const qsizetype close = s_.indexOf(s_[k], k + 1);
            if (close < 0 || close >= end) return -1;
            k = close + 1;
            while (k < end && s_[k] == ' ') ++k;
        }
        if (k >= end || s_[k] != ')') return -1;
        textStart = i + 1;
        text = s_.mid(i + 1, j - i - 1);
        target = url;
        return k + 1;
    }

    bool inlines(qsizetype from, qsizetype end, const Style& style, int depth) {
        // Each link or emphasis adds one level of recursion. The false passes up through every
        // caller and makes parse() give up on the whole text.
        if (depth > kMaxDepth) return false;
        QString plain;
        // `plain` gathers unstyled characters. It has to be flushed before anything with a style
        // of its own is added, or the runs would come out in the wrong order.
        auto flush = [&] {
            add(plain, style);
            plain.clear();
        };
        for (qsizetype i = from; i < end;) {
            const QChar c = s_[i];
            if (c == '\\' && i + 1 < end && isPunctuation(s_[i + 1])) {
                plain += s_[i + 1];
                i += 2;
                continue;
            }
            if (c == '`') {
                flush();
                codeSpan(i, end, style);
                continue;
            }
            if ((c == '[' || c == '<') && !style.inLink) {
                QString text, target;
                qsizetype textStart = -1;
                const qsizetype after = link(i, end, text, textStart, target);
                // link() answers -1 when there is none, and the bracket then falls through to be
                // added as a plain character.
                if (after > 0) {
                    flush();
                    Style inner = style;
                    inner.inLink = true;
                    // Only web and mail links are live; any other keeps its words.
                    inner.link = opensLink(target) ? target : QString();
                    if (textStart < 0) {
                        add(text, inner);
                    } else if (!inlines(textStart, textStart + text.size(), inner, depth + 1)) {
                        return false;
                    }
                    i = after;
                    continue;
                }
            }
            if (c == '*' || c == '_') {
                const qsizetype n = runLength(i, c, end);
                const bool leftFlanking = !at(i + n).isSpace() && i + n < end;
                // An underscore directly after a letter or digit doesn't open, so "file_name_here"
                // is left alone; a star in the same place may.
                const bool wordBefore = i > 0 && at(i - 1).isLetterOrNumber();
                if (leftFlanking && !(c == '_' && wordBefore)) {
                    // The strong pair first, so "***a***" is both.
                    const qsizetype k = n >= 2 ? 2 : 1;
                    qsizetype close = closer(i, k, c, end);
                    qsizetype used = k;
                    // No strong closer was found, so the second character is tried as an emphasis
                    // opener and the first becomes text. "**a*" gives a plain "*" followed by an
                    // emphasised "a".
                    if (close < 0 && k == 2) {
                        close = closer(i + 1, 1, c, end);
                        used = 1;
                        if (close >= 0) {
                            plain += c;
                            ++i;
                        }
                    }
                    if (close >= 0) {
                        flush();
                        Style inner = style;
                        if (used == 2)
                            inner.strong = true;
                        else
                            inner.emphasis = true;
                        if (!inlines(i + used, close, inner, depth + 1)) return false;
                        i = close + used;
                        continue;
                    }
                }
                // The whole run becomes text at once, so its remaining characters aren't tried as
                // openers one by one.
                plain += s_.mid(i, n);
                i += n;
                continue;
            }
            plain += c;
            ++i;
        }
        flush();
        return true;
    }

    const QString& s_;
    std::vector<Run>* out_ = nullptr;
};

}  // namespace

std::optional<std::vector<Run>> parse(const QString& text) {
    // Unclosed delimiters make every later one search to the end; past this
    // length a note is shown as written rather than stall the main loop.
    if (text.size() > kMaxLength) return std::nullopt;
    std::vector<Run> runs;
    Parser parser(text);
    if (!parser.run(runs)) return std::nullopt;
    return runs;
}

bool opensLink(const QString& target) {
    const QUrl url(target.trimmed(), QUrl::StrictMode);
    // Checked when parsing and again on a click. A mail target needs an address and a web target a
    // host; any other scheme is turned down.
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void fill(QTextDocument& document, const std::vector<Run>& runs) {
    document.clear();
    QTextCursor cursor(&document);
    QTextCharFormat base;
    base.setFont(pointFont(12.5));
    base.setForeground(Theme::text());
    QFont code = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    code.setPixelSize(12);
    for (const Run& run : runs) {
        // Each run starts from a copy of the base format, so bold or link colour doesn't carry
        // over to the next one.
        QTextCharFormat f = base;
        if (run.strong) f.setFontWeight(QFont::Bold);
        if (run.emphasis) f.setFontItalic(true);
        if (run.code) {
            f.setFontFamilies(code.families());
            f.setFontFixedPitch(true);
        }
        if (!run.link.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(run.link);
            f.setForeground(NoteLook::linkColor());
        }
        cursor.insertText(run.text, f);
    }
    // Two points between lines, in every paragraph the line breaks made.
    QTextCursor all(&document);
    // The spacing is merged after the text is in, because the selection has to cover every block
    // that insertText made.
    all.select(QTextCursor::Document);
    QTextBlockFormat lines;
    lines.setLineHeight(2, QTextBlockFormat::LineDistanceHeight);
    all.mergeBlockFormat(lines);
}

}  // namespace InlineMarkdown

// ---- look --------------------------------------------------------------------------------------

namespace NoteLook {

QString title(const MagicAgent::Note& note) {
    return note.agent ? MagicAgent::name(*note.agent) : QStringLiteral("Local");
}

QString message(const MagicAgent::Note& note) { return note.text.isEmpty() ? QStringLiteral("Done.") : note.text; }

QColor linkColor() { return QColor(138, 180, 255); }

bool stepIsNewest(const MagicAgent::Note& note, const EditorModel& model) {
    if (!note.stepDepth || *note.stepDepth == 0) return false;
    const auto& steps = model.history().undoStack();
    // With a recorded depth of 4, five steps mean a later edit lies on top and three mean the step
    // was already undone. As zero was refused above, a matching stack isn't empty and back() below
    // is valid.
    if (steps.size() != *note.stepDepth) return false;
    // A step undone and another made in its place leaves the depth as it was;
    // the snapshot under it tells them apart.
    return note.stepBefore != nullptr && steps.back() == *note.stepBefore;
}

bool offersUndo(const MagicAgent::Note& note, const EditorModel& model) {
    return note.changed && stepIsNewest(note, model);
}

int messageHeight(double textHeight, int room) {
    // Rounded up so the last line isn't cut: 41.2 becomes 42. When room is short the height stops
    // at kLeastMessageHeight and the text scrolls, while a text smaller than that keeps its own
    // height.
    const int whole = static_cast<int>(std::ceil(std::max(textHeight, 0.0)));
    return std::min(whole, std::max(room, kLeastMessageHeight));
}

}  // namespace NoteLook

// ---- the view ----------------------------------------------------------------------------------

namespace {

// Who wrote the note: the agent's square, or a computer for the Local run.
class NoteLogo : public QWidget {
public:
    static constexpr double kSide = 18;
    explicit NoteLogo(std::optional<MagicAgent::Kind> agent, QWidget* parent = nullptr)
        : QWidget(parent), agent_(agent) {
        setFixedSize(static_cast<int>(kSide), static_cast<int>(kSide));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!agent_) {
            // Sits a little high, as the symbol's own box does.
            Glyph::paint(p, QString::fromLatin1(NoteLook::kLocalSymbol), QRectF(0, -1.5, kSide, kSide), Theme::text(),
                         QFont::DemiBold);
            return;
        }
        const bool claude = *agent_ == MagicAgent::Kind::claude;
        QPainterPath square;
        square.addRoundedRect(QRectF(0, 0, kSide, kSide), 0.24 * kSide, 0.24 * kSide);
        p.fillPath(square, claude ? QColor(217, 119, 87) : QColor(242, 242, 240));
        const QColor mark = claude ? QColor(Qt::white) : QColor(Qt::black);
        const QPointF c(kSide / 2, kSide / 2);
        const double r = kSide * 0.25;
        QPen pen(mark, 1.6, Qt::SolidLine, Qt::RoundCap);
        if (claude) {
            p.setPen(pen);
            for (int i = 0; i < 3; ++i) {
                // Three lines through the centre, at 90, 150 and 210 degrees, make six even
                // spokes.
                const double a = M_PI / 3 * i + M_PI / 2;
                p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * r, c - QPointF(std::cos(a), std::sin(a)) * r);
            }
        } else {
            // Qt counts dashes in pen widths, so 1.2 means 1.2 × 1.6 = 1.92 points for both dash
            // and gap.
            pen.setDashPattern({1.2, 1.2});
            p.setPen(pen);
            p.drawEllipse(c, r, r);
        }
    }

private:
    std::optional<MagicAgent::Kind> agent_;
};

QLabel* label(const QString& text, double points, QFont::Weight weight, const QColor& color) {
    // Created without a parent; it becomes a child of the view once the layout it is put in joins
    // the view's own.
    auto* l = new QLabel(text);
    l->setFont(pointFont(points, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

}  // namespace

// The order matters near the message: its document is filled, then given a width, then measured,
// and the widget's size comes from that measurement. Undo exists only if the run's step is the
// newest at this moment, so undo_ and after_ are set together.
MagicNoteView::MagicNoteView(MagicAgent::Note note, EditorModel& model, std::function<void()> close, QWidget* parent)
    : QWidget(parent), note_(std::move(note)), model_(&model), close_(std::move(close)) {
    using namespace NoteLook;
    setObjectName(QStringLiteral("magicNoteView"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(static_cast<int>(kWidth + 2 * kInset));

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(static_cast<int>(kInset), static_cast<int>(kInset), static_cast<int>(kInset),
                              static_cast<int>(kInset));
    stack->setSpacing(static_cast<int>(kSpacing));

    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    header->addWidget(new NoteLogo(note_.agent, this), 0, Qt::AlignVCenter);
    header->addWidget(label(tr(title(note_).toUtf8().constData()), 12, QFont::DemiBold, Theme::text()), 0,
                      Qt::AlignVCenter);
    if (!note_.detail.isEmpty())
        header->addWidget(label(tr(note_.detail.toUtf8().constData()), 11, QFont::Normal, Theme::textFaint()), 0,
                          Qt::AlignVCenter);
    header->addStretch(1);
    stack->addLayout(header);

    message_ = new QTextBrowser(this);
    message_->setObjectName(QStringLiteral("magicNoteMessage"));
    message_->setFrameShape(QFrame::NoFrame);
    message_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    message_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Left on, QTextBrowser would follow a clicked link itself. Off, the click just arrives as
    // anchorClicked, where opensLink decides.
    message_->setOpenLinks(false);
    message_->setOpenExternalLinks(false);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                      Qt::LinksAccessibleByMouse);
    message_->viewport()->setAutoFillBackground(false);
    message_->setAutoFillBackground(false);
    message_->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    message_->document()->setDocumentMargin(0);
    // Keys belong to the note (Space plays, Return closes); the text still
    // takes the mouse for selecting and links.
    message_->setFocusPolicy(Qt::NoFocus);
    const QString text = NoteLook::message(note_);
    if (auto runs = InlineMarkdown::parse(text)) {
        InlineMarkdown::fill(*message_->document(), *runs);
    } else {
        InlineMarkdown::fill(*message_->document(), {InlineMarkdown::Run{.text = text}});
    }
    connect(message_, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (InlineMarkdown::opensLink(url.toString())) QDesktopServices::openUrl(url);
    });
    // The width fixes where lines wrap, so it has to be set before the height is read.
    message_->document()->setTextWidth(kWidth);
    textHeight_ = message_->document()->documentLayout()->documentSize().height();
    message_->setFixedSize(static_cast<int>(kWidth), static_cast<int>(std::ceil(textHeight_)));
    stack->addWidget(message_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    if (offersUndo(note_, model)) {
        // The run's step is the newest now; should it be undone and another
        // edit of the same depth made in its place, the project tells.
        after_ = std::make_shared<const Project>(model.project());
        undo_ = new PillButton(QStringLiteral("Undo"), false, false, std::nullopt, [this] { undo(); }, this);
        buttons->addWidget(undo_);
    }
    buttons->addStretch(1);
    done_ = new PillButton(QStringLiteral("Done"), true, false, std::nullopt, [this] {
        if (close_) close_();
    }, this);
    buttons->addWidget(done_);
    stack->addLayout(buttons);

    setAutoFillBackground(false);
    adjustSize();
}

// Must name the keys keyPressEvent handles; one missing here could go to a shortcut of the window
// instead. The keypad flag is masked out so that it doesn't count as a modifier for Space.
bool MagicNoteView::ownKey(const QKeyEvent& event) {
    const auto mods = event.modifiers() & ~Qt::KeypadModifier;
    if (event.matches(QKeySequence::Copy)) return true;
    switch (event.key()) {
    case Qt::Key_Space:
        return mods == Qt::NoModifier;
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

bool MagicNoteView::event(QEvent* event) {
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press rather than
    // trigger a matching shortcut.
    if (event->type() == QEvent::ShortcutOverride && ownKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void MagicNoteView::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->matches(QKeySequence::Copy)) {
        // The message has no focus of its own, so the copy command is passed to it from here.
        message_->copy();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        if (mods == Qt::NoModifier) {
            togglePlayback();
            return;
        }
        // Space with a modifier isn't the note's key and goes on to the base class.
        break;
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // close_ may lead to this view being deleted, so nothing of it is touched afterwards.
        if (close_) close_();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

QWidget* MagicNoteView::hostWindow() const {
    QWidget* top = window();
    // A view that is itself the window has no host, and fitToWindow then gives the message its
    // full height.
    if (top == this) return nullptr;
    // A popup is a window of its own; the editor's window is its owner's.
    if (top->windowType() == Qt::Popup && top->parentWidget()) return top->parentWidget()->window();
    return top;
}

void MagicNoteView::fitToWindow() {
    QWidget* host = hostWindow();
    // The host can change between two showings, so the event filter moves along with it and the
    // old window stops sending events here.
    if (host != watched_) {
        if (watched_) watched_->removeEventFilter(this);
        watched_ = host;
        if (host) host->installEventFilter(this);
    }
    int room = static_cast<int>(std::ceil(textHeight_));
    if (host) {
        const int bottom = host->mapToGlobal(QPoint(0, host->height())).y();
        const int top = mapToGlobal(QPoint(0, 0)).y();
        // Everything of the note but the message: insets, header, buttons.
        const int rest = sizeHint().height() - message_->height();
        // What remains under the note's top edge. With the window's bottom at 900, the note's top
        // at 300 and 100 for the rest, the message gets 500 less kRoomBelow. Since `rest` leaves
        // out the message's current height, an earlier fit doesn't affect the result.
        room = bottom - NoteLook::kRoomBelow - top - rest;
    }
    const int height = NoteLook::messageHeight(textHeight_, room);
    const bool scrolls = height < static_cast<int>(std::ceil(textHeight_));
    message_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // A scrolling message wraps short of its scroll bar, so no word runs into it.
    QTextFrame* root = message_->document()->rootFrame();
    QTextFrameFormat frame = root->frameFormat();
    const double gap = scrolls ? NoteLook::kScrollGap : 0.0;
    // Setting a frame format lays the document out again, so it is done just when the margin
    // changes. textHeight_ stays the height measured without the gap.
    if (frame.rightMargin() != gap) {
        frame.setRightMargin(gap);
        root->setFrameFormat(frame);
    }
    // An unchanged height ends here, so repeated move and resize events don't resize the note or
    // its popup.
    if (height == message_->height()) return;
    message_->setFixedHeight(height);
    adjustSize();
    if (QWidget* top = window(); top != this && top->windowType() == Qt::Popup) top->adjustSize();
}

bool MagicNoteView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        // After the window's own layout and the popup's placing have run.
        QMetaObject::invokeMethod(this, &MagicNoteView::fitToWindow, Qt::QueuedConnection);
    // The event is watched, not consumed; the window still handles it.
    return QWidget::eventFilter(watched, event);
}

void MagicNoteView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
}

void MagicNoteView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The fit waits for the view to be shown, when its place on screen and its window can be read.
    // Focus is then taken here because the message refuses it and the keys are handled by this
    // view.
    fitToWindow();
    setFocus(Qt::PopupFocusReason);
}

void MagicNoteView::undo() {
    // Read before closing: the host may delete this view as the note goes.
    QPointer<EditorModel> model = model_;
    // The step must still be the newest and the project equal to the copy taken when the view was
    // built. If either differs, the button closes the note and leaves the history alone.
    const bool own = model && after_ && NoteLook::offersUndo(note_, *model) && model->project() == *after_;
    // A copy, because close_ goes with the view if the host deletes it during the call. From here
    // on just local variables are used.
    auto close = close_;
    if (close) close();
    // Another step came on top meanwhile: undoing now would take that one
    // back instead of the run's.
    if (own && model) model->history().undo();
}

void MagicNoteView::togglePlayback() {
    // The model may be gone while the note is still shown; Space then does nothing.
    if (!model_) return;
    Transport& transport = model_->transport();
    if (transport.isPlaying())
        transport.pause();
    else
        transport.play();
}

QWidget* makeNoteView(const MagicAgent::Note& note, EditorModel& model, std::function<void()> close) {
    // No parent is passed, so the caller has to give the view an owner.
    return new MagicNoteView(note, model, std::move(close));
}

}  // namespace qf
