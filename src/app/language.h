#pragma once

// The interface language: follow the desktop, or force English or Arabic.
// The choice is kept in "AppleLanguages" of our own settings and takes effect
// at the next start; the switch offers to reopen the app at once.

#include <functional>
#include <optional>
#include <string_view>

#include <QWidget>

namespace qf {

class Defaults;
class PillSegments;
class Presenter;

enum class AppLanguage { system, en, ar };

namespace AppLanguages {
inline constexpr AppLanguage allCases[] = {AppLanguage::system, AppLanguage::en, AppLanguage::ar};
std::string_view rawValue(AppLanguage language);
std::optional<AppLanguage> fromRawValue(std::string_view raw);
// The language stored for this app: `system` without a non-empty list of
// strings, `ar` when its first entry begins with "ar", else `en`.
AppLanguage current(const Defaults& defaults);
// Stores a choice; the running interface stays as it is.
void choose(Defaults& defaults, AppLanguage language);
// Whether the interface this process runs in is Arabic.
bool isArabic();
// The language the interface starts in: the stored choice, else the desktop's.
QString startupLanguage(const Defaults& defaults);
}  // namespace AppLanguages

// The pill row of the General settings page.
class LanguageSwitch : public QWidget {
    Q_OBJECT
public:
    // `relaunch` reopens the app (after the usual quit confirmation).
    LanguageSwitch(Defaults& defaults, Presenter& presenter, std::function<void()> relaunch, bool compact,
                   QWidget* parent = nullptr);
    AppLanguage selection() const { return selection_; }
    PillSegments& pills() { return *pills_; }

private:
    void picked(const QString& value);

    Defaults& defaults_;
    Presenter& presenter_;
    std::function<void()> relaunch_;
    AppLanguage selection_;
    PillSegments* pills_ = nullptr;
};

}  // namespace qf
