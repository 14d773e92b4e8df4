// The shortcut table as key presses and the settings page use it, and the
// speech-language setting as the recogniser resolves it. Both borrow a
// setting of the user's and put it back on every way out.

#include <algorithm>

#include <QKeyEvent>
#include <QLocale>

#include "app/shortcuts.h"
#include "diagnostics/command_checks.h"
#include "diagnostics/log.h"
#include "diagnostics/result_line.h"
#include "speech/transcripts.h"

namespace qf::diagnostics {

SettingAside::SettingAside(Defaults& defaults, std::string key)
    : defaults_(defaults), key_(std::move(key)), kept_(defaults.value(key_)) {
    defaults_.remove(key_);
}

SettingAside::~SettingAside() {
    if (kept_) defaults_.set(key_, *kept_);
    else defaults_.remove(key_);
}

namespace {

// A key press as the window hands it over, through the same translation.
std::optional<KeyCombo> press(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    return KeyCombo::fromEvent(event);
}

void shortcuts(SelfTestRun& run) {
    using A = ShortcutAction;
    Defaults& defaults = Defaults::shared();
    // With the user's table aside every store starts from the defaults.
    SettingAside aside(defaults, "shortcuts");
    ShortcutStore first(defaults);
    const auto reaches = [&](const std::optional<KeyCombo>& combo, A action) {
        return combo && first.action(*combo) == action;
    };
    const bool find = reaches(press(Qt::Key_Space, Qt::NoModifier, " "), A::playPause) &&
                      reaches(press(Qt::Key_S, Qt::ShiftModifier, "S"), A::audioScrubbing) &&
                      reaches(press(Qt::Key_S, Qt::ControlModifier, QString(QChar(0x13))), A::save) &&
                      reaches(press(Qt::Key_Backspace, Qt::ShiftModifier, "\b"), A::rippleDelete);

    const KeyCombo p{.key = "p"}, s{.key = "s"}, shiftS{.key = "s", .shift = true};
    first.set(A::snapping, p);
    const auto lost = first.set(A::loop, s);  // snapping gave "s" up already
    const bool move = first.action(p) == A::snapping && first.action(s) == A::loop && !lost;
    const auto taken = first.set(A::loop, shiftS);
    const bool steal = taken == A::audioScrubbing && first.combos(A::audioScrubbing).empty();

    ShortcutStore second(defaults);
    const bool saved = second.combos(A::snapping) == std::vector<KeyCombo>{p};
    second.resetAll();
    const bool reset = ShortcutStore(defaults).combos(A::snapping) == Shortcuts::defaults(A::snapping);
    // The delete command shows its own key in the menu, the Delete key, with
    // Backspace doing the same.
    const auto deletes = second.menu(A::delete_);
    const bool menu = deletes &&
                      (*deletes == QKeySequence(Qt::Key_Delete) || *deletes == QKeySequence(Qt::Key_Backspace)) &&
                      second.menu(A::save) == QKeySequence(Qt::CTRL | Qt::Key_S);

    const bool ok = find && move && steal && saved && reset && menu;
    SelfTest::log(ResultLine("SHORTCUTS", ok)
                      .field("find", find)
                      .field("move", move)
                      .field("steal", steal)
                      .field("saved", saved)
                      .field("reset", reset)
                      .field("menu", menu)
                      .str());
    run.verdict.join(ok);
}

// The language part of a locale name ("es" of "es_ES").
std::string languageOf(const std::string& locale) {
    return QLocale(QString::fromStdString(locale)).bcp47Name().section('-', 0, 0).toStdString();
}

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += (out.empty() ? "" : ", ") + t;
    return out;
}

void speechLanguage(SelfTestRun& run) {
    const std::vector<std::string> installed = Transcripts::supportedLanguages();
    if (installed.empty()) {
        SelfTest::log(skipLine("SPEECH LANGUAGE", "a speech model"));
        return;
    }
    // Spanish is the supported language the check asks for; without a
    // Spanish model there is nothing to resolve it to, and asking for another
    // language would only prove that one.
    const bool spanishInstalled = std::any_of(installed.begin(), installed.end(),
                                              [](const std::string& locale) { return languageOf(locale) == "es"; });

    Defaults& defaults = Defaults::shared();
    SettingAside aside(defaults, "speechLanguage");
    const auto resolveFor = [&](const std::string& setting) {
        defaults.set("speechLanguage", setting);
        return Transcripts::resolve();
    };
    const Transcripts::Resolved vietnamese = resolveFor("vi_VN");
    const std::optional<Transcripts::Resolved> chosen =
        spanishInstalled ? std::optional<Transcripts::Resolved>(resolveFor("es_ES")) : std::nullopt;
    const Transcripts::Resolved automatic = resolveFor("");

    std::string name = vietnamese.name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool unsupported = !vietnamese.locale && name.find("vietnam") != std::string::npos;
    const bool spanish = chosen && chosen->locale && languageOf(*chosen->locale) == "es";
    const bool automaticOK = automatic.locale.has_value();
    const auto shown = [](const std::optional<std::string>& locale) { return "(" + locale.value_or("-") + ")"; };

    // The parts it could judge passed, and the Spanish part could not run.
    if (!spanishInstalled && unsupported && automaticOK) {
        SelfTest::log(skipLine("SPEECH LANGUAGE", "a Spanish speech model (installed: " + joined(installed) + ")"));
        return;
    }
    const bool ok = unsupported && spanish && automaticOK;
    SelfTest::log(ResultLine("SPEECH LANGUAGE", ok)
                      .field("unsupported", unsupported)
                      .text(" (" + vietnamese.name + ")")
                      .field("spanish", spanish)
                      .text(" " + shown(chosen ? chosen->locale : std::nullopt))
                      .field("automatic", automaticOK)
                      .text(" " + shown(automatic.locale))
                      .str());
    run.verdict.join(ok);
}

}  // namespace

void addKeyAndSpeechChecks(CheckTable& table) {
    table.add({"SPEECH LANGUAGE", "SPEECH LANGUAGE",
               "the speech-language setting resolves to an installed model, or names the language none speaks", {},
               inOneTurn(speechLanguage)});
    table.add({"SHORTCUTS", "SHORTCUTS",
               "key presses reach their commands; keys move, are taken away, saved, reset and shown in the menus", {},
               inOneTurn(shortcuts)});
}

}  // namespace qf::diagnostics
