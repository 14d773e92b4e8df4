/*
 * Draws a scrolling panel of title preset cards, two caption buttons and one row for each title
 * clip of the open project. The cards and buttons are made once in the constructor, while the rows
 * are remade as the project changes. Data comes in through the model's aboutToChange signal, which
 * queues a rebuild that rereads the project and the selection. Clicks go the other way: they call
 * the model, its state or its transport and leave the widgets alone. The cards, rows and buttons
 * share one pattern, a click area that takes its action as a callback and paints itself.
 */
#include "ui/library/text_library.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "editor/editor_page.h"
#include "editor/editor_state.h"
#include "editor/title_preset.h"
#include "editor/transport.h"
#include "model/time_text.h"
#include "platform/core/main_thread.h"
#include "ui/library/library_logic.h"
#include "ui/library/library_symbols.h"

namespace qf::library {

namespace {

// Takes the colour by value, so the caller's colour keeps its own alpha. The alpha is replaced,
// not multiplied.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}


// A section heading: 10 pt semibold, spaced, dim.
class Heading : public QWidget {
public:
    Heading(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
        setFixedHeight(static_cast<int>(std::ceil(QFontMetricsF(font()).height())));
        const QFont f = spacedFont(10, 1.4);
        setFont(f);
        // One line of the spaced font, rounded up so that a fractional height doesn't cut the
        // letters. It must follow the choice of font, as the height is measured from it.
        setFixedHeight(static_cast<int>(std::ceil(QFontMetricsF(f).height())));
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(Theme::textDim());
        p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
};

// A two-language label; a plain one is drawn in the primary colour.
void paintBilingual(QPainter& p, const QString& text, double size, const QRectF& box) {
    // Draws one line of text, first shrunk and then elided if it still doesn't fit. At 12.5
    // points, a text 200 wide in a box of 150 is drawn at 9.375 points; in a box of 100 the factor
    // 0.5 is under the floor, so it is drawn at 7.5 points and loses its end to an ellipsis.
    const auto fit = [&](const QString& t, double points, const QColor& color, const QRectF& r) {
        QFont f = pointFont(points);
        const double natural = QFontMetricsF(f).horizontalAdvance(t);
        // Shrinks down to 0.6 of its size when short of room.
        if (natural > r.width() && natural > 0) f = pointFont(std::max(points * 0.6, points * r.width() / natural));
        p.setFont(f);
        p.setPen(color);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(f).elidedText(t, Qt::ElideRight, r.width()));
    };
    if (auto parts = bilingualParts(text)) {
        // The two lines overlap by one pixel and are centred in the box as a block. With heights
        // of 16 and 13 the block is 28 tall, so it starts 14 above the centre and the second line
        // begins 15 below the first.
        const double h1 = QFontMetricsF(pointFont(size - 0.5)).height();
        const double h2 = QFontMetricsF(pointFont(size - 3)).height();
        const double top = box.center().y() - (h1 + h2 - 1) / 2;
        fit(parts->first, size - 0.5, Theme::text(), QRectF(box.x(), top, box.width(), h1));
        fit(parts->second, size - 3, Theme::textDim(), QRectF(box.x(), top + h1 - 1, box.width(), h2));
        return;
    }
    fit(text, size, Theme::text(), box);
}

}  // namespace

// Worked out from the current theme at each call, so a repaint after a change of theme gets the
// new tint.
QColor textTint() {
    const PageTint t = tint(EditorPage::text, AppThemes::isLight(Theme::current()));
    return QColor(t.r, t.g, t.b);
}

// ---- TitleCard ------------------------------------------------------------------------------------

TitleCard::TitleCard(EditorModel::TitlePreset preset, std::function<void()> action, QWidget* parent)
    : ClickArea(std::move(action), parent), preset_(preset) {
    setFixedHeight(68);
    setToolTip(libraryText("Add at the playhead"));
    setAccessibleName(presetName(preset));
}

void TitleCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ink goes from 0.045 at hover level 0 to 0.1 at level 1; halfway it is 0.0725.
    p.fillPath(roundedPath(QRectF(rect()), 10), Theme::ink(0.045 + (0.1 - 0.045) * hoverLevel()));
    // The preview: the same dusk gradient in every look.
    const QRectF preview(8, 8, kPreviewWidth, kPreviewHeight);
    // The rounded clip holds for the gradient and the sample text. Without the restore below, the
    // name and the plus would be clipped to the preview too.
    p.save();
    p.setClipPath(roundedPath(preview, 6));
    QLinearGradient sky(preview.topLeft(), preview.bottomLeft());
    sky.setColorAt(0, QColor(58, 74, 102));
    sky.setColorAt(1, QColor(28, 34, 48));
    p.fillRect(preview, sky);
    const TextStyle s = qf::style(preset_);
    QFont f = pointFont(previewFontSize(s.size), s.bold ? QFont::Bold : QFont::Normal);
    const QFontMetricsF fm(f);
    const QString text = QString::fromStdString(s.string);
    const QPointF centre = preview.topLeft() + previewCenter(s.x, s.y);
    const QSizeF ideal(fm.horizontalAdvance(text), fm.height());
    p.setFont(f);
    p.setPen(Qt::white);
    // The box is built around the centre point from the measured text. TextDontClip lets the
    // letters pass its edges, so only the preview's rounded clip cuts a long sample.
    p.drawText(QRectF(centre.x() - ideal.width() / 2, centre.y() - ideal.height() / 2, ideal.width() + 1, ideal.height()),
               Qt::AlignCenter | Qt::TextDontClip, text);
    p.restore();

    const double plusSide = 11 * 1.1;
    // The plus is placed from the right edge and the name gets what lies between it and the
    // preview. On a card 300 wide the plus starts at 279.9 and the name ends at 269.9; on a very
    // narrow card the name's width stops at 0.
    const double plusX = width() - 8 - plusSide;
    const double nameX = preview.right() + 10;
    paintBilingual(p, presetName(preset_), 12.5, QRectF(nameX, 8, std::max(0.0, plusX - 10 - nameX), kPreviewHeight));
    Glyph::paint(p, QStringLiteral("plus"), QRectF(plusX, (height() - plusSide) / 2, plusSide, plusSide),
                 mixColor(Theme::textFaint(), textTint(), hoverLevel()), QFont::Bold);
}


// ---- TitleRow ----------------------------------------------------------------------------------------

TitleRow::TitleRow(const Clip& clip, bool on, std::function<void()> action, QWidget* parent)
    : ClickArea(std::move(action), parent, 0), clip_(clip), on_(on) {
    setFixedHeight(30);
}

void TitleRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Not eased: the row's hover look follows the pointer at once.
    const QColor fill = on_ ? withAlpha(textTint(), 0.16) : Theme::ink(hovering() ? 0.09 : 0.04);
    p.fillPath(roundedPath(QRectF(rect()), 8), fill);
    const double side = 11 * 1.15;
    double x = 10;
    Glyph::paint(p, QStringLiteral("textformat"), QRectF(x, (height() - side) / 2, side, side),
                 on_ ? textTint() : Theme::textDim(), QFont::Medium);
    x += side + 8;
    const QString time = QString::fromStdString(Timecode::shortForm(clip_.start));
    const QFont mono = figureFont(10);
    // The time is measured first and keeps its full width; the words get the rest. In a row 240
    // wide with a time of 30, the time starts at 200 and the words run from 30.65 to 194, which
    // leaves them 163.35.
    const double tw = std::ceil(QFontMetricsF(mono).horizontalAdvance(time));
    const double timeX = width() - 10 - tw;
    const QFont f = pointFont(12, QFont::Medium);
    p.setFont(f);
    p.setPen(Theme::text());
    const double textWidth = std::max(0.0, timeX - 6 - x);
    // The words in their own reading order (a Hebrew title reads from the
    // right, Latin words and numbers inside it included), still set at the left.
    const QString words = titleRowText(clip_);
    const int direction = words.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    // AlignAbsolute is needed because Qt otherwise swaps left and right alignment for
    // right-to-left text, which would push a Hebrew title against the time.
    p.drawText(QRectF(x, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | direction,
               QFontMetricsF(f).elidedText(words, Qt::ElideRight, textWidth));
    p.setFont(mono);
    p.setPen(Theme::textFaint());
    p.drawText(QRectF(timeX, 0, tw, height()), Qt::AlignRight | Qt::AlignVCenter, time);
}


// ---- PanelButton ---------------------------------------------------------------------------------------

PanelButton::PanelButton(QString title, QString symbol, std::function<void()> action, QWidget* parent)
    : ClickArea(std::move(action), parent), title_(std::move(title)), symbol_(std::move(symbol)) {
    setFixedHeight(32);
}

// The title is kept as passed and goes through libraryText only when painted, so callers hand over
// the raw text. Each rebuild calls this, and the comparison spares a repaint when nothing changed.
void PanelButton::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    update();
}

void PanelButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath(QRectF(rect()), 8), Theme::ink(0.045 + (0.1 - 0.045) * hoverLevel()));
    const double side = 11.5 * 1.15;
    // The symbol is centred in a slot 18 wide, so the text starts at 36 whatever the symbol's
    // shape.
    paintSymbol(p, symbol_, QRectF(10 + (18 - side) / 2, (height() - side) / 2, side, side), textTint(), QFont::Medium);
    const QFont f = pointFont(12, QFont::Medium);
    p.setFont(f);
    p.setPen(Theme::text());
    const double x = 10 + 18 + 8;
    const double w = std::max(0.0, width() - 10 - x);
    p.drawText(QRectF(x, 0, w, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(f).elidedText(libraryText(title_.toUtf8().constData()), Qt::ElideRight, w));
}


// ---- TextLibrary -------------------------------------------------------------------------------------------

TextLibrary::TextLibrary(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* header = new QWidget(this);
    header->setFixedHeight(44);
    auto* headerRow = new QVBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    headerRow->addWidget(new Heading(libraryText("TITLES"), header), 0, Qt::AlignVCenter);
    outer->addWidget(header);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    // The viewport and the content leave their backgrounds unfilled, so the panel colour painted
    // by paintEvent shows through.
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(12, 0, 12, 16);
    column_->setSpacing(8);
    for (TitlePreset preset : kTitlePresets) {
        // The model is read at the click, not captured, so the cards made here serve whichever
        // model setModel gives later.
        auto* card = new TitleCard(preset, [this, preset] {
            if (model_) model_->addTitle(preset);
        }, content);
        cards_.push_back(card);
        column_->addWidget(card);
    }
    column_->addSpacing(14);
    column_->addWidget(new Heading(libraryText("CAPTIONS"), content));
    captions_ = new PanelButton(QStringLiteral("Make captions from speech"), QStringLiteral("captions.bubble"), [this] {
        if (model_) model_->captionsFromMenu();
    }, content);
    column_->addWidget(captions_);
    style_ = new PanelButton(QStringLiteral("Caption style"), QStringLiteral("paintbrush"), [this] {
        if (!model_) return;
        // The selection's own observers run first; then the inspector shows the caption settings.
        model_->state().setSelection({});
        model_->state().setCaptionsFocused(true);
    }, content);
    column_->addWidget(style_);
    // The gap of 14 above this heading is a margin inside its box, so hiding the box hides the gap
    // with it. The box also marks where rebuild inserts the rows.
    auto* headingBox = new QWidget(content);
    auto* headingLayout = new QVBoxLayout(headingBox);
    headingLayout->setContentsMargins(0, 14, 0, 0);
    headingLayout->addWidget(new Heading(libraryText("ON THE TIMELINE"), headingBox));
    timelineHeading_ = headingBox;
    column_->addWidget(timelineHeading_);
    // Takes up the spare height so that the column stays packed at the top. The rows are inserted
    // ahead of it.
    column_->addStretch(1);
    scroll_->setWidget(content);
    // QScrollArea::setWidget turns autoFillBackground on for its widget, so it has to be turned
    // off again after that call.
    content->setAutoFillBackground(false);
    outer->addWidget(scroll_, 1);
}

void TextLibrary::setModel(EditorModel* model) {
    // The old model's connections go first; otherwise its changes would still queue rebuilds here.
    for (const auto& c : watch_) QObject::disconnect(c);
    watch_.clear();
    model_ = model;
    if (model) watch_.push_back(connect(model, &EditorModel::aboutToChange, this, [this] { scheduleRebuild(); }));
    rebuildNow();
}

void TextLibrary::scheduleRebuild() {
    if (queued_) return;
    // Changes signalled while a rebuild is waiting share it. The flag is cleared before rebuild
    // runs, so a change signalled during the rebuild queues another one.
    queued_ = true;
    onMainThread(this, [this] {
        queued_ = false;
        rebuild();
    });
}

void TextLibrary::rebuildNow() { rebuild(); }

void TextLibrary::rebuild() {
    EditorModel* m = model_;
    if (!m) return;
    const Project& project = m->project();
    // The caption buttons and the heading are brought up to date before the early return below, so
    // they follow the project even when the rows stay.
    captions_->setTitle(captionsButtonTitle(project, m->captionsMenuTitle()));
    style_->setVisible(project.captions.has_value());
    const std::vector<Clip> titles = titleClips(project);
    timelineHeading_->setVisible(!titles.empty());

    // The rows are made anew only when what they show changed, so hover survives playback.
    bool same = titles.size() == rows_.size();
    for (std::size_t i = 0; same && i < titles.size(); ++i)
        same = rows_[i]->clip() == titles[i] && rows_[i]->on() == m->state().selection().contains(titles[i].id);
    if (same) return;
    for (TitleRow* row : rows_) {
        // Hiding frees the row's room in the column at once, while deleteLater lets an event still
        // being handled by the row finish before it is destroyed.
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    QWidget* content = scroll_->widget();
    // Counted from the heading, so the number of cards above doesn't matter: with the heading at
    // index 10, the rows go in at 11, 12 and so on, ahead of old rows still waiting for deletion.
    const int at = column_->indexOf(timelineHeading_) + 1;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const Clip clip = titles[i];
        // The action holds its own copy of the clip, as the list of titles is gone by the time of
        // a click. The click replaces the whole selection with this clip, then seeks to the time
        // titleSeekTime gives for it.
        auto* row = new TitleRow(clip, m->state().selection().contains(clip.id), [this, clip] {
            if (!model_) return;
            model_->state().setSelection({clip.id});
            model_->transport().seek(titleSeekTime(clip));
        }, content);
        column_->insertWidget(at + static_cast<int>(i), row);
        rows_.push_back(row);
    }
}

void TextLibrary::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
}

}  // namespace qf::library
