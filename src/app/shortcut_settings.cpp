/*
 * Lets the user search the commands' key combinations and change them by pressing new ones. A
 * click on a row starts the recorder, which marks the command as recording in the shortcut store
 * and filters the whole application's key events. The next usable press goes into the store, whose
 * change signal makes the page build its list again, while recording and note signals only refresh
 * rows or the message. Rows hold no combinations of their own but read the store whenever they
 * paint. The recorder has to be stopped before the page hides or goes away, since its filter
 * reaches every window.
 */
#include "app/shortcut_settings.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/settings_rows.h"
#include "platform/core/defaults.h"

namespace qf {

// ---- ShortcutRecorder --------------------------------------------------------------------

namespace {

// Pressing Ctrl+K sends a press for Ctrl before the one for K. The recorder uses this to wait
// through the first instead of ending on it.
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

}  // namespace

ShortcutRecorder::ShortcutRecorder(ShortcutStore& keys, Scheduler& scheduler, QObject* parent)
    : QObject(parent), keys_(keys), scheduler_(scheduler) {}

// Takes the filter off the application and clears the store's recording, so the store must still
// be alive here.
ShortcutRecorder::~ShortcutRecorder() { stop(); }

void ShortcutRecorder::start(ShortcutAction action) {
    // Ends a recording in progress for another command, so one command at most is waiting.
    // Listeners hear two changes, first to none and then to the new action.
    stop();
    keys_.setRecording(action);
    qApp->installEventFilter(this);
    listening_ = true;
}

void ShortcutRecorder::stop() {
    if (listening_) {
        qApp->removeEventFilter(this);
        listening_ = false;
    }
    // Runs even when nothing was listening, and setRecording signals each time. A stop while idle
    // therefore still repaints the rows and the message.
    keys_.setRecording(std::nullopt);
}

void ShortcutRecorder::show(const QString& text) {
    note_ = text;
    emit noteChanged();
    // When the time is up the note is cleared and signalled again, which brings the page's usual
    // hint back.
    noteTimer_ = scheduler_.after(kNoteSeconds, [this] {
        note_.reset();
        emit noteChanged();
    });
}

QString ShortcutRecorder::takenNote(const KeyCombo& combo, ShortcutAction loser) {
    const QString title = QString::fromUtf8(Shortcuts::title(loser));
    return combo.display() + " was " + title + "'s shortcut, so " + title + " no longer has it.";
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
    // The command comes from the store, not from a copy kept here. If the store's recording has
    // been cleared, keys go through to the application untouched.
    const std::optional<ShortcutAction> action = keys_.recording();
    if (!action) return false;
    // Claiming the shortcut check keeps menu keys from firing; the press itself follows.
    if (type == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // Only KeyPress gets this far, and Qt sends that type as a QKeyEvent, so the cast holds.
    auto* key = static_cast<QKeyEvent*>(event);
    if (isModifierKey(key->key())) return true;  // a modifier alone: still waiting
    // Escape and keys without a combination yield nothing here, so the store stays as it was and
    // the recording just ends. Otherwise set() changes the store and the page rebuilds at once,
    // before stop() below clears the recording; the last signal then repaints the new rows with
    // their keys.
    if (const auto combo = KeyCombo::fromEvent(*key)) {
        if (const auto loser = keys_.set(*action, *combo)) show(takenNote(*combo, *loser));
    }
    stop();
    return true;
}

// ---- the search ------------------------------------------------------------------------

namespace ShortcutSearch {

// Moves two indexes inward past the blanks. For a space, a tab, "Ctrl+K" and a space, from ends at
// 2 and to at 8, giving "ctrl+k". Text of blanks alone gives an empty query, which matches every
// command.
QString query(const QString& search) {
    int from = 0;
    int to = static_cast<int>(search.size());
    auto blank = [](QChar c) { return c == ' ' || c == '\t'; };
    while (from < to && blank(search[from])) ++from;
    while (to > from && blank(search[to - 1])) --to;
    return search.mid(from, to - from).toLower();
}

// Looks for the query anywhere in the title or in the text of any current combination. A command
// whose shortcuts were removed can be found by its title alone.
bool matches(ShortcutAction action, const QString& search, const ShortcutStore& keys) {
    const QString q = query(search);
    if (q.isEmpty()) return true;
    if (QString::fromUtf8(Shortcuts::title(action)).toLower().contains(q)) return true;
    for (const KeyCombo& combo : keys.combos(action))
        if (combo.display().toLower().contains(q)) return true;
    return false;
}

// The skimming row goes along with Play / Pause and also answers to its own words. The prefix test
// works both ways: "sk" begins "skim", and "skimming" begins with "skim", so both show the row.
// "head" does not, as it is only the end of "playhead".
bool showsSkim(const QString& search, const ShortcutStore& keys) {
    if (matches(ShortcutAction::playPause, search, keys)) return true;
    const QString q = query(search);
    if (q.isEmpty()) return false;
    for (const char* word : kSkimWords) {
        const QString w = QString::fromLatin1(word);
        if (w.startsWith(q) || q.startsWith(w)) return true;
    }
    return false;
}

std::vector<Section> sections(const QString& search, const ShortcutStore& keys) {
    const bool skim = showsSkim(search, keys);
    std::vector<Section> out;
    // The loop counts from 0 to view, so view must remain the last group; one added after it would
    // not be listed.
    for (int g = 0; g <= static_cast<int>(Shortcuts::Group::view); ++g) {
        const auto group = static_cast<Shortcuts::Group>(g);
        // Rows follow the order of allActions(). An entry of nullopt stands for the skimming row,
        // which is no command.
        Section section{group, {}};
        bool skimPlaced = false;
        const bool wantsSkim = group == Shortcuts::Group::playback && skim;
        for (ShortcutAction a : Shortcuts::allActions()) {
            if (Shortcuts::group(a) != group || !matches(a, search, keys)) continue;
            section.rows.emplace_back(a);
            if (wantsSkim && a == ShortcutAction::playPause) {
                section.rows.emplace_back(std::nullopt);
                skimPlaced = true;
            }
        }
        // The skimming row normally sits right under Play / Pause. When the search hides that
        // command it goes to the end of the group: with the default keys, "skim" gives a Playback
        // section holding this row alone, and a View section with Skimming.
        if (wantsSkim && !skimPlaced) section.rows.emplace_back(std::nullopt);
        // A group without a match is left out, so its heading disappears too.
        if (!section.rows.empty()) out.push_back(std::move(section));
    }
    return out;
}

// Lists the built-in combinations, not the current ones, so the menu tells what a restore would
// bring back.
QString restoreDefaultTitle(ShortcutAction action) {
    QStringList texts;
    for (const KeyCombo& c : Shortcuts::defaults(action)) texts << c.display();
    return settingsText("Restore Default (%1)").arg(texts.join(", "));
}

}  // namespace ShortcutSearch

// ---- ShortcutRow -------------------------------------------------------------------------

ShortcutRow::ShortcutRow(ShortcutAction action, ShortcutStore& keys, ShortcutRecorder& recorder, QWidget* parent)
    : HoverArea(parent), action_(action), keys_(keys), recorder_(recorder) {
    // The same height as in sizeHint() and as the skimming row, so the lines of a box stay even.
    setFixedHeight(34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QStringList ShortcutRow::keyTexts() const {
    // Recording comes before the combinations, in the same order of cases as paintEvent(), so both
    // must change together.
    if (recording()) return {settingsText("Press keys…")};
    QStringList out;
    for (const KeyCombo& c : keys_.combos(action_)) out << c.display();
    if (out.isEmpty()) return {settingsText("None")};
    return out;
}

// A second click on the recording row cancels and leaves its keys alone. A click on another row
// moves the recording there, because start() first stops the old one.
void ShortcutRow::click() {
    if (recording())
        recorder_.stop();
    else
        recorder_.start(action_);
}

QMenu* ShortcutRow::makeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The callbacks capture the action by value and the store and recorder by reference, but not
    // the row. Changing the store rebuilds the list and discards this row while the callback is
    // still running.
    const ShortcutAction action = action_;
    ShortcutStore& keys = keys_;
    ShortcutRecorder& recorder = recorder_;
    menu->addAction(settingsText("Change Shortcut"), [&recorder, action] { recorder.start(action); });
    QAction* remove = menu->addAction(settingsText("Remove Shortcut"), [&keys, action] {
        auto changed = keys.changed();
        // An empty list means the command has no shortcut. Erasing the entry, as the restore item
        // does, means it has its defaults again.
        changed[action] = {};
        keys.setChanged(std::move(changed));
        // setChanged() only signals, so without this call the change would be gone at the next
        // start.
        keys.save();
    });
    remove->setEnabled(!keys.combos(action).empty());
    QAction* restore = menu->addAction(ShortcutSearch::restoreDefaultTitle(action), [&keys, action] {
        auto changed = keys.changed();
        changed.erase(action);
        keys.setChanged(std::move(changed));
        keys.save();
    });
    restore->setEnabled(keys.isChanged(action));
    return menu;
}

bool ShortcutRow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The changed mark explains itself.
        setToolTip(showsChangedMark() ? settingsText("Changed from the default") : QString());
    }
    // The text is set just before the base class handles the same event, so the tooltip fits the
    // current state. With an empty text none appears.
    return HoverArea::event(event);
}

void ShortcutRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (hovering() || recording()) {
        QPainterPath bg;
        bg.addRoundedRect(r, 7, 7);
        p.fillPath(bg, Theme::ink(0.05));
    }
    const QFont titleFont = pointFont(12.5);
    p.setFont(titleFont);
    p.setPen(Theme::text());
    const QString title = settingsText(Shortcuts::title(action_));
    // The changed mark follows the title: a title 100 wide puts the dot at 12 + 100 + 8 = 120.
    const double titleWidth = QFontMetricsF(titleFont).horizontalAdvance(title);
    p.drawText(QRectF(12, 0, r.width() - 24, r.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (showsChangedMark()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::accent());
        p.drawEllipse(QRectF(12 + titleWidth + 8, r.center().y() - 2.5, 5, 5));
    }
    // The key area, drawn from the trailing edge.
    double right = r.width() - 12;
    if (recording()) {
        const QFont f = pointFont(11.5, QFont::DemiBold);
        const QString text = settingsText("Press keys…");
        // Ten of padding on each side of the text; the radius of 11 is half the height of 22,
        // which makes the ends round.
        const double w = QFontMetricsF(f).horizontalAdvance(text) + 20;
        const QRectF capsule(right - w, r.center().y() - 11, w, 22);
        QPainterPath path;
        path.addRoundedRect(capsule, 11, 11);
        QColor fill = Theme::accent();
        fill.setAlphaF(0.25f);
        p.fillPath(path, fill);
        QColor line = Theme::accent();
        line.setAlphaF(0.8f);
        QPainterPath inner;
        // Inset by half the pen's width, so the line stays inside the filled capsule.
        inner.addRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), 10.5, 10.5);
        p.setPen(QPen(line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(inner);
        p.setFont(f);
        p.setPen(Theme::text());
        p.drawText(capsule, Qt::AlignCenter, text);
        return;
    }
    const auto combos = keys_.combos(action_);
    if (combos.empty()) {
        p.setFont(pointFont(11.5));
        p.setPen(Theme::textFaint());
        p.drawText(QRectF(0, 0, right, r.height()), Qt::AlignRight | Qt::AlignVCenter, settingsText("None"));
        return;
    }
    const QFont f = pointFont(11.5, QFont::Medium);
    p.setFont(f);
    // Painted from the right edge leftwards, so the list is walked backwards to read in order.
    // Select Tool's V and A are drawn A first, then V to its left.
    for (auto it = combos.rbegin(); it != combos.rend(); ++it) {
        const QString text = it->display();
        // Short keys still get a cap 24 wide. In a row 400 wide, right starts at 388; text 9 wide
        // needs 23 and gets 24, so the cap spans 364 to 388 and the next one ends at 360.
        const double w = std::max(24.0, QFontMetricsF(f).horizontalAdvance(text) + 14);
        const QRectF cap(right - w, r.center().y() - 11, w, 22);
        QPainterPath path;
        path.addRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        p.fillPath(path, Theme::raised());
        p.setPen(QPen(Theme::ink(0.1), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(Theme::text());
        p.drawText(cap, Qt::AlignCenter, text);
        right -= w + 4;
    }
}

void ShortcutRow::mouseReleaseEvent(QMouseEvent* event) {
    if (clickedInside(*this, *event)) click();
}

void ShortcutRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeMenu(this);
    // popup() returns at once, so the menu must live on the heap. Deleting it on close keeps old
    // menus from piling up under the row.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---- SkimPlayRow -------------------------------------------------------------------------

namespace {

// Hands the choice back through a QPointer, which turns null by itself once a rebuild deletes the
// row. The left margin of 24 indents it under Play / Pause, whose title starts at 12.
QWidget* makeSkimRow(Defaults& defaults, QPointer<SegmentedChoice>& choice) {
    auto* row = new QWidget;
    row->setFixedHeight(34);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(24, 0, 12, 0);
    line->setSpacing(8);
    line->addWidget(settingsLabel(settingsText("↳  While skimming, play from"), 12, QFont::Normal, Theme::textDim()));
    line->addStretch();
    auto* pick = new SegmentedChoice({{"false", "Playhead"}, {"true", "Skimmer"}},
                                     defaults.boolValue("playFromSkimmer", true) ? "true" : "false", false);
    // The choice works with the strings "true" and "false", while the setting is stored as a bool.
    // With nothing stored it reads as true, Skimmer.
    QObject::connect(pick, &SegmentedChoice::picked, pick,
                     [&defaults](const QString& v) { defaults.set("playFromSkimmer", v == "true"); });
    line->addWidget(pick);
    choice = pick;
    return row;
}

}  // namespace

// ---- ShortcutSettings --------------------------------------------------------------------

ShortcutSettings::ShortcutSettings(ShortcutPageServices services, QWidget* parent)
    : QWidget(parent), services_(services) {
    // Missing services are filled in before the recorder is made, because it takes references to
    // two of them.
    if (!services_.keys) services_.keys = &ShortcutStore::shared();
    if (!services_.defaults) services_.defaults = &Defaults::shared();
    if (!services_.scheduler) services_.scheduler = &Scheduler::main();
    recorder_ = new ShortcutRecorder(*services_.keys, *services_.scheduler, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(0);
    column->addWidget(makePageTitle("Shortcuts", page));

    auto* field = new RoundedBox(8, Theme::field(), false, page);
    field->setFixedHeight(30);
    auto* fl = new QHBoxLayout(field);
    fl->setContentsMargins(10, 0, 10, 0);
    fl->setSpacing(8);
    auto* glass = new SymbolView("magnifyingglass", field);
    glass->setFixedSize(13, 13);
    fl->addWidget(glass);
    search_ = new QLineEdit(field);
    search_->setFrame(false);
    search_->setPlaceholderText(settingsText("Search shortcuts"));
    search_->setFont(pointFont(12.5));
    QPalette pal = search_->palette();
    // A transparent base lets the rounded box behind the field show through.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Theme::text());
    pal.setColor(QPalette::PlaceholderText, Theme::textFaint());
    search_->setPalette(pal);
    fl->addWidget(search_, 1);
    column->addWidget(field);
    column->addSpacing(16);
    list_ = new QWidget(page);
    auto* ll = new QVBoxLayout(list_);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(18);
    column->addWidget(list_);
    column->addStretch();
    outer->addWidget(makeSettingsScroll(page, this), 1);

    outer->addWidget(new Hairline(false, false, this));
    auto* bar = new QWidget(this);
    bar->setFixedHeight(52);
    auto* bl = new QHBoxLayout(bar);
    bl->setContentsMargins(24, 0, 24, 0);
    message_ = settingsLabel(QString(), 11.5, QFont::Normal, Theme::textDim(), true, bar);
    message_->setMaximumHeight(QFontMetrics(message_->font()).lineSpacing() * 2 + 2);
    bl->addWidget(message_, 1);
    restoreAll_ = new PillButton("Restore Defaults", false, false, std::nullopt, [this] {
        // Stopped first, so no command is left waiting for a key after the reset.
        recorder_->stop();
        services_.keys->resetAll();
    }, bar);
    bl->addWidget(restoreAll_);
    outer->addWidget(bar);

    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(services_.keys, &ShortcutStore::changedChanged, this, [this] { rebuild(); });
    // A change of recording alters no row's place, so repainting is enough and the list is kept.
    connect(services_.keys, &ShortcutStore::recordingChanged, this, [this] {
        for (ShortcutRow* r : rows()) r->update();
        showMessage();
    });
    connect(recorder_, &ShortcutRecorder::noteChanged, this, [this] { showMessage(); });
    // Comes last because rebuild() uses the list, the message and the restore button made above.
    rebuild();
}

ShortcutSettings::~ShortcutSettings() {
    // Stopped while the page's parts still exist. The recorder is a child and stops again in its
    // own destructor, after this class's members are gone; without the disconnects below, the
    // store's signal would then run the page's handlers on them.
    recorder_->stop();
    // The store outlives the page: nothing it says may reach the page's parts as they go.
    disconnect(services_.keys, nullptr, this, nullptr);
    disconnect(recorder_, nullptr, this, nullptr);
}

// The filter covers the whole application, so a recording left running would swallow the next key
// typed in another window.
void ShortcutSettings::hideEvent(QHideEvent* event) {
    // No recording outlives the page on screen.
    recorder_->stop();
    QWidget::hideEvent(event);
}

void ShortcutSettings::showMessage() {
    // A note wins over both hints until its time is up.
    if (const auto& note = recorder_->note()) {
        message_->setText(settingsText(*note));
        setLabelColor(message_, Theme::text());
    } else {
        message_->setText(services_.keys->recording() ? settingsText("Press the new shortcut, or Esc to cancel.")
                                                      : settingsText("Click a shortcut to change it. Right-click for more."));
        setLabelColor(message_, Theme::textDim());
    }
    // Kept up to date here, which works because rebuild() also ends in this method after every
    // change of the store. A removed shortcut counts as a change.
    restoreAll_->setEnabled(!services_.keys->changed().empty());
}

void ShortcutSettings::rebuild() {
    auto* layout = static_cast<QVBoxLayout*>(list_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // A rebuild can start from a callback of one of these rows' menus, so deletion waits
            // for the event loop, and hiding takes the row off the screen meanwhile. Deleting the
            // layout item does not delete its widget.
            w->deleteLater();
        }
        delete item;
    }
    headings_.clear();
    // Rows waiting for deletion must not be found by rows() any more.
    rows_.clear();
    for (const auto& section : ShortcutSearch::sections(search_->text(), *services_.keys)) {
        auto* holder = new QWidget(list_);
        auto* hl = new QVBoxLayout(holder);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->setSpacing(4);
        const char* name = Shortcuts::groupName(section.group);
        headings_ << QString::fromUtf8(name);
        QLabel* label = makeSectionLabel(name, holder);
        label->setContentsMargins(10, 0, 0, 0);
        hl->addWidget(label);
        auto* box = new RoundedBox(9, Theme::field(), false, holder);
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->setSpacing(0);
        for (const auto& entry : section.rows) {
            if (entry) {
                auto* row = new ShortcutRow(*entry, *services_.keys, *recorder_, box);
                rows_.push_back(row);
                bl->addWidget(row);
            } else
                bl->addWidget(makeSkimRow(*services_.defaults, skim_));
        }
        hl->addWidget(box);
        layout->addWidget(holder);
    }
    showMessage();
}

std::vector<ShortcutRow*> ShortcutSettings::rows() const {
    std::vector<ShortcutRow*> out;
    for (const auto& r : rows_)
        if (r) out.push_back(r);
    return out;
}

// Gives null when the search hides the command. Pointers from here last only until the next
// rebuild.
ShortcutRow* ShortcutSettings::row(ShortcutAction action) const {
    for (ShortcutRow* r : rows())
        if (r->action() == action) return r;
    return nullptr;
}

QStringList ShortcutSettings::headings() const { return headings_; }

}  // namespace qf
