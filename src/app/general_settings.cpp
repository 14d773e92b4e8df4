/*
 * Builds the General settings page and the logic of its speech-language row. Controls write to
 * Defaults or ThemeStore as soon as they are used, and signals from those stores lead back to the
 * controls, so a change made elsewhere shows up too. The speech row works differently: it rebuilds
 * its menu from its language sources each time it is shown, and a flag keeps that filling from
 * being taken for a user's choice. The SpeechLanguages functions work on plain values and touch no
 * widget. The stores are held by reference and must outlive the page.
 */
#include "app/general_settings.h"

#include <algorithm>

#include <QCollator>
#include <QHBoxLayout>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/language.h"
#include "app/settings_rows.h"
#include "app/theme_preview.h"
#include "editor/presenter.h"
#include "platform/core/defaults.h"
#include "speech/transcripts.h"
#include "ui/look/theme.h"

namespace qf {

namespace SpeechLanguages {

namespace {

// The language part of an identifier ("en" of "en-GB"); empty when the
// identifier names no language we know.
QString languageCode(const QString& id) {
    // QLocale turns a name it doesn't recognise into the C locale, so that result stands for "no
    // language" here.
    const QLocale locale(id);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return {};
    return QLocale::languageToCode(locale.language());
}

// Empty for a code Qt doesn't know; callers then leave the name out or use a substitute.
QString codeName(const QString& code) {
    const QLocale::Language language = QLocale::codeToLanguage(code);
    if (language == QLocale::AnyLanguage || language == QLocale::C) return {};
    return QLocale::languageToString(language);
}

}  // namespace

QString displayName(const QString& id) {
    const QLocale locale(id);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return id;
    QString name = QLocale::languageToString(locale.language());
    // The territory is named only when the identifier has a further part, because QLocale fills in
    // a likely one by itself: "en" stays "English", while "en_US" becomes "English (United
    // States)".
    if (id.contains('_') || id.contains('-')) name += " (" + QLocale::territoryToString(locale.territory()) + ")";
    return name;
}

// Taken by value, so the caller can move its list in and get the same storage back sorted.
std::vector<Language> sorted(std::vector<Language> languages) {
    QCollator collator;
    std::stable_sort(languages.begin(), languages.end(),
                     [&](const Language& a, const Language& b) { return collator.compare(a.name, b.name) < 0; });
    return languages;
}

// Compares bare language codes, so regions don't matter. With "en_US" supported and "en-GB",
// "fr-FR", "fr-CA" preferred, "en" is covered, the first "fr" adds "French" and the second is
// skipped as already taken.
QStringList unavailable(const std::vector<std::string>& supported, const QStringList& preferred) {
    QStringList supportedCodes;
    for (const std::string& id : supported) {
        const QString code = languageCode(QString::fromStdString(id));
        if (!code.isEmpty()) supportedCodes << code;
    }
    QStringList taken;
    QStringList names;
    for (const QString& id : preferred) {
        const QString code = languageCode(id);
        if (code.isEmpty() || supportedCodes.contains(code) || taken.contains(code)) continue;
        taken << code;
        const QString name = codeName(code);
        if (!name.isEmpty()) names << name;
    }
    return names;
}

QString computerLanguage() {
    const QLocale locale;
    // The plain "C" locale speaks the system's messages: English.
    if (locale.language() == QLocale::C) return QLocale::languageToString(QLocale::English);
    const QString name = codeName(QLocale::languageToCode(locale.language()));
    return name.isEmpty() ? settingsText("this computer's") : name;
}

// An empty choice stands for Automatic. The second sentence appears only when there are names to
// list, which are joined with commas.
QString detail(const QString& chosen, const QString& computerLanguage, const QStringList& unavailable) {
    QString text = chosen.isEmpty()
                       ? settingsText("Automatic uses this computer's language (%1).").arg(computerLanguage)
                       : settingsText("Captions and search hear speech in this language.");
    if (!unavailable.isEmpty())
        text += " " + settingsText("%1 can't be transcribed on this computer.").arg(unavailable.join(", "));
    return text;
}

}  // namespace SpeechLanguages

// ---- SpeechLanguageRow -------------------------------------------------------------------

SpeechLanguageRow::SpeechLanguageRow(Defaults& defaults, SpeechLanguageSources sources, QWidget* parent)
    : QWidget(parent), defaults_(defaults), sources_(std::move(sources)) {
    // load() calls both functions without checking them, so the defaults have to be in place
    // before it first runs.
    if (!sources_.supported) sources_.supported = [] { return Transcripts::supportedLanguages(); };
    if (!sources_.preferred) sources_.preferred = [] { return QLocale().uiLanguages(); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    menu_ = new QComboBox;
    menu_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row_ = new SettingsRow("Speech language", QString(), menu_, this);
    layout->addWidget(row_);
    // Connected before the first load(); filling_ is what keeps the index changes of that load
    // from being stored.
    connect(menu_, &QComboBox::currentIndexChanged, this, [this](int index) { chose(index); });
    load();
}

void SpeechLanguageRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Supported languages, preferred languages or the stored choice may have changed while the row
    // was hidden.
    load();
}

void SpeechLanguageRow::load() {
    std::vector<SpeechLanguages::Language> languages;
    const std::vector<std::string> supported = sources_.supported();
    for (const std::string& id : supported) {
        const QString q = QString::fromStdString(id);
        languages.push_back({q, SpeechLanguages::displayName(q)});
    }
    languages = SpeechLanguages::sorted(std::move(languages));
    unavailable_ = SpeechLanguages::unavailable(supported, sources_.preferred());
    // Clearing the menu and adding its first item both change the current index. Without the flag,
    // chose() would see the new index 0 as a pick of Automatic and overwrite the stored language.
    filling_ = true;
    menu_->clear();
    // Automatic carries an empty string as its data, so an empty setting finds this entry below.
    menu_->addItem(settingsText("Automatic"), QString());
    // The separator takes index 1 and the languages start at 2, so a position in the menu is not a
    // position in the list; chose() reads the identifier from the item's data instead.
    menu_->insertSeparator(1);
    for (const auto& l : languages) menu_->addItem(l.name, l.id);
    const QString chosen = QString::fromStdString(defaults_.stringValue("speechLanguage"));
    // A stored language that is no longer offered gives -1, which leaves nothing selected and the
    // setting as it was.
    menu_->setCurrentIndex(menu_->findData(chosen));
    filling_ = false;
    refreshDetail();
}

// Handles a pick by the user: stores it, updates the explanation, then tells the transcript store.
// An index of -1 means that nothing is selected and is ignored.
void SpeechLanguageRow::chose(int index) {
    if (filling_ || index < 0) return;
    const QString id = menu_->itemData(index).toString();
    // Picking the stored value again does nothing. The has() test lets Automatic be written the
    // first time, when a missing setting and an empty one would read alike.
    if (QString::fromStdString(defaults_.stringValue("speechLanguage")) == id && defaults_.has("speechLanguage")) return;
    defaults_.set("speechLanguage", id.toStdString());
    refreshDetail();
    Transcripts& store = sources_.transcripts ? *sources_.transcripts : Transcripts::shared();
    // Called after the setting is written, so the new language is already in defaults_ when the
    // store reacts.
    store.languageChanged();
}

// Uses the names the last load() found, so a pick changes the first sentence without asking the
// sources again.
void SpeechLanguageRow::refreshDetail() {
    const QString chosen = QString::fromStdString(defaults_.stringValue("speechLanguage"));
    row_->setDetail(SpeechLanguages::detail(chosen, SpeechLanguages::computerLanguage(), unavailable_));
}

// ---- GeneralSettings ---------------------------------------------------------------------

namespace {

// The layout is always a QVBoxLayout; the constructor below relies on that when it casts layout()
// back.
QWidget* column(QWidget* parent, int spacing, QMargins margins = {}) {
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(margins);
    l->setSpacing(spacing);
    return w;
}

// The key is copied into the handler, but defaults is captured by reference and must outlive the
// switch. The fallback applies while nothing is stored, and follow() has to use the same one for
// the same key.
ToggleSwitch* switchFor(Defaults& defaults, const std::string& key, bool fallback) {
    auto* s = new ToggleSwitch(defaults.boolValue(key, fallback));
    QObject::connect(s, &QAbstractButton::toggled, s, [&defaults, key](bool on) { defaults.set(key, on); });
    return s;
}

}  // namespace

GeneralSettings::GeneralSettings(GeneralServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    // From here on both pointers are set; follow() dereferences services_.defaults without a
    // check.
    if (!services_.defaults) services_.defaults = &Defaults::shared();
    if (!services_.themes) services_.themes = &ThemeStore::shared();
    // Static, because the language switch is handed a reference to it and the page may live long
    // after this constructor returns.
    static HeadlessPresenter headless;
    Presenter& presenter = services_.presenter ? *services_.presenter : headless;
    Defaults& defaults = *services_.defaults;
    ThemeStore& themes = *services_.themes;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* page = column(nullptr, 0, {24, 16, 24, 16});
    outer->addWidget(makeSettingsScroll(page, this));
    auto* pageLayout = static_cast<QVBoxLayout*>(page->layout());
    pageLayout->addWidget(makePageTitle("General", page));
    QWidget* sections = column(page, 18);
    pageLayout->addWidget(sections);
    // Takes up the spare height, so the sections stay together at the top.
    pageLayout->addStretch();
    auto* list = static_cast<QVBoxLayout*>(sections->layout());

    // Language
    auto* languageLine = new QWidget;
    auto* ll = new QHBoxLayout(languageLine);
    ll->setContentsMargins(10, 10, 10, 10);
    language_ = new LanguageSwitch(defaults, presenter, services_.relaunch, false, languageLine);
    ll->addWidget(language_);
    ll->addStretch();
    list->addWidget(new SettingsSection("Language", languageLine));

    // Theme
    auto* tiles = new QWidget;
    auto* tl = new QHBoxLayout(tiles);
    tl->setContentsMargins(10, 12, 10, 10);
    tl->setSpacing(10);
    for (AppTheme theme : AppThemes::allCases) {
        // Clicking only sets the theme in the store; the selected ring moves when themeChanged
        // comes back.
        auto* tile = new ThemeChoice(theme, theme == themes.theme(), [&themes, theme] { themes.setTheme(theme); }, tiles);
        tiles_.push_back(tile);
        tl->addWidget(tile, 1, Qt::AlignTop);
    }
    list->addWidget(new SettingsSection("Theme", tiles));
    // Auto picked while the desktop's mode matches the look in use: no new
    // look, so no new window; the ring moves here.
    connect(&themes, &ThemeStore::themeChanged, this, [this, &themes] {
        for (ThemeChoice* tile : tiles_) tile->setSelected(tile->theme() == themes.theme());
    });

    // View
    QWidget* view = column(nullptr, 0);
    media_ = new SegmentedChoice({{"thumbnails", "Thumbnails"}, {"list", "List"}},
                                 QString::fromStdString(defaults.stringValue("mediaLayout", "thumbnails")), false);
    connect(media_, &SegmentedChoice::picked, this, [&defaults](const QString& v) { defaults.set("mediaLayout", v.toStdString()); });
    time_ = new SegmentedChoice({{"timecode", "00:00:05:15"}, {"simple", "0:05.50"}},
                                themes.timeStyle() == TimeStyle::simple ? "simple" : "timecode", true);
    // Anything but "simple" counts as timecode, here and in the handler below.
    connect(time_, &SegmentedChoice::picked, this, [&themes](const QString& v) {
        themes.setTimeStyle(v == "simple" ? TimeStyle::simple : TimeStyle::timecode);
    });
    // The time style belongs to ThemeStore, so it is followed through this signal and not through
    // follow().
    connect(&themes, &ThemeStore::timeStyleChanged, time_, [this, &themes] {
        time_->setSelection(themes.timeStyle() == TimeStyle::simple ? "simple" : "timecode");
    });
    view->layout()->addWidget(new SettingsRow("Media", QString(), media_));
    view->layout()->addWidget(new Hairline(false, false));
    view->layout()->addWidget(new SettingsRow("Show time as", QString(), time_));
    list->addWidget(new SettingsSection("View", view));

    // Saving
    autosave_ = switchFor(defaults, "autosave", true);
    autosaveRow_ = new SettingsRow("Auto-save", QString(), autosave_);
    connect(autosave_, &QAbstractButton::toggled, this, [this] { showAutosave(); });
    // The switch emits nothing for its initial state, so the first text has to be set by hand.
    showAutosave();
    list->addWidget(new SettingsSection("Saving", autosaveRow_));

    // Transcription
    speech_ = new SpeechLanguageRow(defaults, services_.speech);
    list->addWidget(new SettingsSection("Transcription", speech_));

    // Export
    fcpxml_ = switchFor(defaults, "fcpxmlExportEnabled", false);
    list->addWidget(new SettingsSection(
        "Export", new SettingsRow("FCPXML timeline",
                                  "Adds FCPXML (.fcpxml) to the Export format list for Final Cut Pro and DaVinci Resolve.",
                                  fcpxml_)));

    // Connected last, when all the controls that follow() uses without a null check exist.
    connect(&defaults.notice(), &DefaultsNotice::changed, this, [this](const QString& key) { follow(key); });
}

// Reads the switch and not the setting, so the text is right whichever toggled handler runs first.
void GeneralSettings::showAutosave() {
    autosaveRow_->setDetail(autosave_->isChecked() ? "Saved projects save themselves as you edit."
                                                   : "Projects change only when you save (Ctrl+S).");
}

// Brings the controls in line with a setting changed elsewhere; other keys are ignored. A change
// made by a switch on this page comes back here too, but setChecked() with the value it already
// has emits nothing, so the round trip ends.
void GeneralSettings::follow(const QString& key) {
    Defaults& d = *services_.defaults;
    if (key == "mediaLayout") media_->setSelection(QString::fromStdString(d.stringValue("mediaLayout", "thumbnails")));
    if (key == "autosave") autosave_->setChecked(d.boolValue("autosave", true));
    if (key == "fcpxmlExportEnabled") fcpxml_->setChecked(d.boolValue("fcpxmlExportEnabled", false));
}

}  // namespace qf
