#pragma once

// The General page of the settings window: interface language, theme tiles,
// media layout, time style, auto-save, the speech language and the FCPXML
// switch. Every control writes its setting at once; the page also follows
// changes made elsewhere while it is shown.

#include <functional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QStringList>
#include <QWidget>

namespace qf {

class Defaults;
class LanguageSwitch;
class Presenter;
class SegmentedChoice;
class SettingsRow;
class ThemeChoice;
class ThemeStore;
class ToggleSwitch;
class Transcripts;

// The arithmetic of the speech-language row, without a display.
namespace SpeechLanguages {
struct Language {
    QString id;    // a locale identifier, "en_US"
    QString name;  // its display name
};
// The name of a locale identifier in the interface's language ("English
// (United States)"), or the identifier itself when it names no language.
QString displayName(const QString& id);
// Sorted by name with the locale's collation; equal names keep their order.
std::vector<Language> sorted(std::vector<Language> languages);
// The names of the preferred languages (in their order, each once) whose
// language no supported locale shares.
QStringList unavailable(const std::vector<std::string>& supported, const QStringList& preferred);
// The name of the current locale's language, or "this computer's".
QString computerLanguage();
// The row's explanation: the first sentence follows the choice, the second
// names what can't be transcribed.
QString detail(const QString& chosen, const QString& computerLanguage, const QStringList& unavailable);
}  // namespace SpeechLanguages

// Where the row gets its languages; tests give their own.
struct SpeechLanguageSources {
    std::function<std::vector<std::string>()> supported;  // Transcripts::supportedLanguages by default
    std::function<QStringList()> preferred;               // QLocale::uiLanguages by default
    Transcripts* transcripts = nullptr;                   // the shared store by default
};

class SpeechLanguageRow : public QWidget {
    Q_OBJECT
public:
    SpeechLanguageRow(Defaults& defaults, SpeechLanguageSources sources, QWidget* parent = nullptr);
    QComboBox* menu() const { return menu_; }
    SettingsRow* row() const { return row_; }
    const QStringList& unavailableNames() const { return unavailable_; }
    // Fills the menu and the lists again (each time the row comes on screen).
    void load();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chose(int index);
    void refreshDetail();

    Defaults& defaults_;
    SpeechLanguageSources sources_;
    SettingsRow* row_ = nullptr;
    QComboBox* menu_ = nullptr;
    QStringList unavailable_;
    bool filling_ = false;
};

struct GeneralServices {
    Defaults* defaults = nullptr;
    ThemeStore* themes = nullptr;
    Presenter* presenter = nullptr;
    std::function<void()> relaunch;
    SpeechLanguageSources speech;
};

class GeneralSettings : public QWidget {
    Q_OBJECT
public:
    GeneralSettings(GeneralServices services, QWidget* parent = nullptr);

    const std::vector<ThemeChoice*>& themeTiles() const { return tiles_; }
    SegmentedChoice* mediaChoice() const { return media_; }
    SegmentedChoice* timeChoice() const { return time_; }
    ToggleSwitch* autosaveSwitch() const { return autosave_; }
    SettingsRow* autosaveRow() const { return autosaveRow_; }
    ToggleSwitch* fcpxmlSwitch() const { return fcpxml_; }
    SpeechLanguageRow* speechRow() const { return speech_; }
    LanguageSwitch* languageSwitch() const { return language_; }

private:
    void follow(const QString& key);
    void showAutosave();

    GeneralServices services_;
    std::vector<ThemeChoice*> tiles_;
    SegmentedChoice* media_ = nullptr;
    SegmentedChoice* time_ = nullptr;
    ToggleSwitch* autosave_ = nullptr;
    SettingsRow* autosaveRow_ = nullptr;
    ToggleSwitch* fcpxml_ = nullptr;
    SpeechLanguageRow* speech_ = nullptr;
    LanguageSwitch* language_ = nullptr;
};

}  // namespace qf
