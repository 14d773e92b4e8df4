/*
 * Keeps the interface language as a list of language codes in the settings and provides the pill
 * row that changes it. current sorts the stored list into one of the three choices, while
 * startupLanguage gives the code to start with and falls back to the desktop's. A pick is stored
 * first and then followed by an offer to reopen, because isArabic holds on to the language it read
 * at its first call.
 */
#include "app/language.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLocale>

#include "ui/look/controls.h"
#include "editor/presenter.h"
#include "platform/core/defaults.h"

namespace qf {

namespace {

constexpr const char* kLanguagesKey = "AppleLanguages";

QString& runningLanguage() {
    static QString language;
    return language;
}

}  // namespace

namespace AppLanguages {

std::string_view rawValue(AppLanguage language) {
    // Indexed by the enum's value, so the order must follow AppLanguage.
    static constexpr std::string_view raws[] = {"system", "en", "ar"};
    return raws[static_cast<int>(language)];
}

std::optional<AppLanguage> fromRawValue(std::string_view raw) {
    for (AppLanguage l : allCases)
        if (rawValue(l) == raw) return l;
    return std::nullopt;
}

AppLanguage current(const Defaults& defaults) {
    auto v = defaults.value(kLanguagesKey);
    if (!v || !v->is_array() || v->empty()) return AppLanguage::system;
    for (const auto& e : *v)
        if (!e.is_string()) return AppLanguage::system;
    // A search limited to position 0 tests the prefix: "ar-EG" gives ar, "fr" gives en. The loop
    // above has made sure the entry is a string.
    return v->front().get<std::string>().rfind("ar", 0) == 0 ? AppLanguage::ar : AppLanguage::en;
}

void choose(Defaults& defaults, AppLanguage language) {
    switch (language) {
        // Following the desktop is stored as no entry at all, which current reads back as system.
        case AppLanguage::system: defaults.remove(kLanguagesKey); break;
        case AppLanguage::en: defaults.set(kLanguagesKey, nlohmann::json::array({"en"})); break;
        case AppLanguage::ar: defaults.set(kLanguagesKey, nlohmann::json::array({"ar"})); break;
    }
}

QString startupLanguage(const Defaults& defaults) {
    auto v = defaults.value(kLanguagesKey);
    if (v && v->is_array() && !v->empty() && v->front().is_string())
        return QString::fromStdString(v->front().get<std::string>());
    const QStringList ui = QLocale::system().uiLanguages();
    return ui.isEmpty() ? QString("en") : ui.front();
}

bool isArabic() {
    // Read once and kept, so a choice stored later leaves the running interface unchanged.
    if (runningLanguage().isEmpty()) runningLanguage() = startupLanguage(Defaults::shared());
    return runningLanguage().startsWith("ar");
}

}  // namespace AppLanguages

LanguageSwitch::LanguageSwitch(Defaults& defaults, Presenter& presenter, std::function<void()> relaunch,
                               bool compact, QWidget* parent)
    : QWidget(parent), defaults_(defaults), presenter_(presenter), relaunch_(std::move(relaunch)),
      selection_(AppLanguages::current(defaults)) {
    std::vector<PillSegments::Option> options;
    if (!compact) options.push_back({"system", tr("System")});
    options.push_back({"en", "English"});
    options.push_back({"ar", QString::fromUtf8("العربية")});
    // Reading from data() needs a terminated string, which holds because rawValue returns views of
    // whole literals.
    pills_ = new PillSegments(std::move(options), QString::fromUtf8(AppLanguages::rawValue(selection_).data()), false,
                              this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pills_);
    layout->addStretch();
    connect(pills_, &PillSegments::picked, this, &LanguageSwitch::picked);
}

void LanguageSwitch::picked(const QString& value) {
    auto language = AppLanguages::fromRawValue(value.toStdString());
    if (!language || *language == selection_) return;  // the shown choice again asks nothing
    selection_ = *language;
    // Stored before the question, so Later keeps the choice for the next start.
    AppLanguages::choose(defaults_, selection_);
    AlertRequest alert;
    alert.message = tr("Reopen Quillframe to change the language?");
    alert.buttons = {tr("Reopen Now"), tr("Later")};
    if (presenter_.runAlert(alert) == kFirstButton && relaunch_) relaunch_();
}

}  // namespace qf
