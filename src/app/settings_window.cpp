/*
 * Shows the settings in a window of fixed size with a strip of tabs over one page. The stored
 * "settingsTab" value decides which page is shown: a click on a tab writes it, and the store's
 * change notice leads to showStoredTab, which rebuilds strip and page through build. A change of
 * look also goes through build. The constructor fills in missing services before the first build,
 * since the pages receive them from there.
 */
#include "app/settings_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/magic_settings.h"
#include "app/settings_rows.h"
#include "app/shortcut_settings.h"
#include "app/shortcuts.h"
#include "editor/scheduler.h"
#include "mcp/mcp_server.h"
#include "platform/core/defaults.h"
#include "ui/look/theme.h"

namespace qf {

namespace SettingsTabs {

// The English title is the lookup key for the visible text and, in lower case, the stored value.
// Changing one here therefore also changes what key() writes and recognizes. The empty string is
// reached just for a value outside the enum.
const char* title(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general: return "General";
    case SettingsTab::shortcuts: return "Shortcuts";
    case SettingsTab::magic: return "Magic";
    }
    return "";
}

QString key(SettingsTab tab) { return QString::fromLatin1(title(tab)).toLower(); }

// paintSettingsSymbol draws the first two names itself and passes the third on to the glyphs.
const char* symbol(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general: return "gearshape";
    case SettingsTab::shortcuts: return "keyboard";
    case SettingsTab::magic: return "wand.and.sparkles";
    }
    return "";
}

// Shortcuts is the answer for a missing or unknown value. The value "appearance" belongs to no
// tab's key and is mapped to the general page by hand. Matching is case-sensitive: "magic" is
// found, "Magic" is not.
SettingsTab fromStored(const std::optional<std::string>& stored) {
    if (!stored) return SettingsTab::shortcuts;
    const QString value = QString::fromStdString(*stored);
    if (value == QLatin1String("appearance")) return SettingsTab::general;
    for (SettingsTab tab : allCases)
        if (key(tab) == value) return tab;
    return SettingsTab::shortcuts;
}

}  // namespace SettingsTabs

// ---- SettingsTabButton -------------------------------------------------------------------

SettingsTabButton::SettingsTabButton(SettingsTab tab, bool selected, std::function<void()> click, QWidget* parent)
    : HoverArea(parent, HoverArea::kTabEase), tab_(tab), selected_(selected), click_(std::move(click)) {
    // sizeHint reads tab_, which the initializer list has already set. The accessible description
    // tells assistive tools what the highlight tells the eye.
    setFixedSize(sizeHint());
    setAccessibleName(settingsText(SettingsTabs::title(tab)));
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
}

// The content is the wider of the label and the 28 pt symbol box, plus 10 on either side: a label
// of 60 gives 80, a label of 20 gives 48. The height adds up the same parts paintEvent lays out:
// margin, symbol box, gap, text, margin.
QSize SettingsTabButton::sizeHint() const {
    const QFontMetricsF metrics(pointFont(13));
    const double w = std::max(28.0, metrics.horizontalAdvance(settingsText(SettingsTabs::title(tab_)))) + 20;
    return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(5 + 26 + 3 + metrics.height() + 5))};
}

// The level the background settles at. paintEvent repeats the 0.1 and 0.05 but scales the hover
// part by its easing, so the numbers must be changed in both places.
double SettingsTabButton::highlight() const { return selected_ ? 0.1 : hovering() ? 0.05 : 0.0; }

void SettingsTabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The chosen tab keeps its own highlight under the pointer; others ease in.
    const double level = selected_ ? 0.1 : 0.05 * hoverLevel();
    if (level > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, Theme::ink(level));
    }
    const QColor colour = selected_ ? Theme::text() : Theme::textDim();
    // The box is centred across the button. The inset below leaves the symbol a square of 20 by
    // 20.
    const QRectF symbolBox((width() - 28) / 2.0, 5, 28, 26);
    paintSettingsSymbol(p, QString::fromLatin1(SettingsTabs::symbol(tab_)), symbolBox.adjusted(4, 3, -4, -3), colour);
    p.setFont(pointFont(13));
    p.setPen(colour);
    p.drawText(QRectF(0, symbolBox.bottom() + 3, width(), height() - symbolBox.bottom() - 3 - 5),
               Qt::AlignHCenter | Qt::AlignTop, settingsText(SettingsTabs::title(tab_)));
}

void SettingsTabButton::mouseReleaseEvent(QMouseEvent* event) {
    // The callback may be empty. When it leads to a new build, this button is on its way out,
    // which is why build() defers the deletion.
    if (clickedInside(*this, *event) && click_) click_();
}

// ---- SettingsWindow ----------------------------------------------------------------------

SettingsWindow::SettingsWindow(SettingsServices services, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(std::move(services)) {
    // Whatever the caller left out falls back to the shared instance, so later code uses these
    // pointers without checking.
    if (!services_.defaults) services_.defaults = &Defaults::shared();
    if (!services_.themes) services_.themes = &ThemeStore::shared();
    if (!services_.keys) services_.keys = &ShortcutStore::shared();
    if (!services_.server) services_.server = &MCPServer::shared();
    if (!services_.scheduler) services_.scheduler = &Scheduler::main();
    // A link is created and held here when none was handed in; otherwise ownLink_ stays empty and
    // the caller's link is used.
    if (!services_.link) {
        ownLink_ = AgentLink::of(services_.connect ? *services_.connect : AgentConnect::shared());
        services_.link = ownLink_.get();
    }
    setObjectName("settings");
    setWindowTitle(settingsText("Settings"));
    setFixedSize(kWidth, kHeight);
    // build() reuses this layout, so it has to be installed before the first call.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    build();
    // With the window as context object, the connection ends when the window is destroyed.
    connect(&services_.defaults->notice(), &DefaultsNotice::changed, this, [this](const QString& key) {
        if (key == QLatin1String("settingsTab")) showStoredTab();
    });
    // A new look: every colour is read again.
    connect(services_.themes, &ThemeStore::resolvedChanged, this, [this] { build(); });
}

// Left to QWidget's destructor, the page would be deleted after this class's members, ownLink_
// among them, were gone.
SettingsWindow::~SettingsWindow() {
    // The pages go before the link they were handed.
    delete page_.data();
}

// Centres the frame over the main window, or over the screen when there is no valid main frame. A
// 600 by 400 frame over a main window at 100, 100 of 1200 by 800 lands at 400, 300. QRect::right()
// is the last pixel inside, hence the + 1 in the limits.
QPoint settingsPlacement(const QRect& mainFrame, const QSize& frame, const QRect& screen) {
    const QRect over = mainFrame.isValid() ? mainFrame : screen;
    QPoint at(over.x() + (over.width() - frame.width()) / 2, over.y() + (over.height() - frame.height()) / 2);
    if (screen.isValid()) {
        // Inside the screen, the top-left corner first when it can't all fit.
        at.setX(std::max(std::min(at.x(), screen.right() + 1 - frame.width()), screen.x()));
        at.setY(std::max(std::min(at.y(), screen.bottom() + 1 - frame.height()), screen.y()));
    }
    return at;
}

// A window that is already visible keeps its place and is just raised and activated.
void SettingsWindow::present(const QWidget* over) {
    if (!isVisible()) {
        // Placed once it has its frame: the window manager's decorations count.
        const QWidget* main = over ? over->window() : nullptr;
        // The main window's screen is preferred, so that settings open on the same monitor.
        const QScreen* screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        const QRect mainFrame = main && main->isVisible() ? main->frameGeometry() : QRect();
        // Its layout settles its size on the first show, so it is measured after.
        show();
        // The frame should be no smaller than the window itself; expandedTo ensures that where the
        // decorations aren't reported yet.
        const QSize frame = frameGeometry().size().expandedTo(size());
        move(settingsPlacement(mainFrame, frame, area));
    }
    show();
    raise();
    activateWindow();
}

// Plain Escape closes, and so does whatever combination is assigned to closeTab in the shortcut
// store, so a reassigned shortcut works here too. Escape with a modifier counts merely as a
// possible combination.
bool SettingsWindow::closesWindow(const QKeyEvent& event) const {
    if (event.key() == Qt::Key_Escape && event.modifiers() == Qt::NoModifier) return true;
    const auto combo = KeyCombo::fromEvent(event);
    if (!combo || !services_.keys) return false;
    const auto action = services_.keys->action(*combo);
    return action == ShortcutAction::closeTab;
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    // A key a control keeps (a recorded shortcut, a list's own Escape) never gets here.
    if (closesWindow(*event)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
}

// The pointer is good until the next build(), which replaces the buttons. Null when no button has
// that tab.
SettingsTabButton* SettingsWindow::tabButton(SettingsTab tab) const {
    for (SettingsTabButton* b : buttons_)
        if (b->tab() == tab) return b;
    return nullptr;
}

// Nothing is switched here; the page follows from the store's notice, as it does when other code
// changes the value.
void SettingsWindow::choose(SettingsTab tab) { services_.defaults->set("settingsTab", SettingsTabs::key(tab).toStdString()); }

void SettingsWindow::build() {
    // The cast relies on the constructor having installed a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // This may run inside an event handler of one of these widgets, such as a click on a
            // tab, so they are hidden at once and deleted later from the event loop. Deleting the
            // layout item doesn't delete its widget.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // These would otherwise point at widgets about to be deleted.
    buttons_.clear();
    page_ = nullptr;
    strip_ = new QWidget(this);
    auto* row = new QHBoxLayout(strip_);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(2);
    row->addStretch();
    // Read before the buttons are made, since they compare against it to find the selected one.
    tab_ = storedTab();
    for (SettingsTab tab : SettingsTabs::allCases) {
        auto* b = new SettingsTabButton(tab, tab == tab_, [this, tab] { choose(tab); }, strip_);
        buttons_.push_back(b);
        row->addWidget(b);
    }
    row->addStretch();
    column->addWidget(strip_);
    column->addWidget(new Hairline(false, false, this));
    page_ = makePage(tab_);
    column->addWidget(page_, 1);
    update();
}

SettingsTab SettingsWindow::storedTab() const {
    // A stored value that isn't a string is treated like a missing one, so get is never called on
    // the wrong type.
    const auto stored = services_.defaults->value("settingsTab");
    return SettingsTabs::fromStored(stored && stored->is_string() ? std::optional(stored->get<std::string>())
                                                                  : std::nullopt);
}

void SettingsWindow::showStoredTab() {
    // A write that resolves to the current tab keeps the page and its state: an unknown value
    // while Shortcuts is open changes nothing.
    if (storedTab() == tab_ && page_) return;
    build();
}

// Hands the page the services it works with, as borrowed pointers among them, so they must outlive
// it. The page becomes a child of this window.
QWidget* SettingsWindow::makePage(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general: {
        GeneralServices g;
        g.defaults = services_.defaults;
        g.themes = services_.themes;
        g.presenter = services_.presenter;
        g.relaunch = services_.relaunch;
        g.speech = services_.speech;
        return new GeneralSettings(std::move(g), this);
    }
    case SettingsTab::shortcuts: {
        ShortcutPageServices s;
        s.keys = services_.keys;
        s.defaults = services_.defaults;
        s.scheduler = services_.scheduler;
        return new ShortcutSettings(s, this);
    }
    case SettingsTab::magic: {
        MagicPageServices m;
        m.defaults = services_.defaults;
        m.server = services_.server;
        m.link = services_.link;
        m.scheduler = services_.scheduler;
        m.now = services_.now;
        return new MagicSettings(std::move(m), this);
    }
    }
    // Reached just for a value outside the enum; an empty page gives build() something to add.
    return new QWidget(this);
}

}  // namespace qf
