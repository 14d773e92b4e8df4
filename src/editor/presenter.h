#pragma once

// The dialogs the editor model asks questions through: file panels and alerts.
// The app shows Qt dialogs; tests and developer runs answer from a script.

#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

namespace qf {

// One alert: a title, a body and up to three buttons, the first the default.
struct AlertRequest {
    QString message;
    QString text;
    QStringList buttons;
    // The third button also answers to this key sequence text ("Ctrl+D").
    QString thirdButtonShortcut;
    // The button Escape (or closing the alert) answers with, by its place in
    // `buttons`; never the first, which is the default.
    int cancelButton = 1;
    // Shown with the application's icon, as news rather than a warning.
    bool applicationIcon = false;
};

// Alert answers, by the button pressed.
inline constexpr int kFirstButton = 1000;
inline constexpr int kSecondButton = 1001;
inline constexpr int kThirdButton = 1002;

class Presenter {
public:
    virtual ~Presenter() = default;

    // A save panel offering only `extensions`, its name field preset to
    // `suggestedName`. The chosen path, or none when cancelled.
    virtual std::optional<QString> savePanel(const QString& suggestedName, const QStringList& extensions) = 0;
    // An open panel, one file, of the given extensions. None when cancelled.
    virtual std::optional<QString> openPanel(const QStringList& extensions) = 0;
    // An open panel choosing several files and folders of the given
    // extensions, with the prompt "Import". Empty when cancelled.
    virtual QStringList importPanel(const std::vector<std::string>& extensions) = 0;
    // Shows the alert over the window; the answer is kFirstButton, kSecondButton
    // or kThirdButton.
    virtual int runAlert(const AlertRequest& alert) = 0;
    // A panel locating one missing file, with `message` above it, the prompt
    // "Locate", media files offered and any other file allowed, the name field
    // preset to `name`. The chosen path, or none when cancelled.
    virtual std::optional<QString> locatePanel(const QString& /*message*/, const QString& /*name*/) {
        return std::nullopt;
    }
    // A panel choosing one folder, with `message` above it and the prompt
    // "Locate". None when cancelled.
    virtual std::optional<QString> folderPanel(const QString& /*message*/) { return std::nullopt; }
};

// Answers every question with "no": panels are cancelled, alerts get their
// cancel button (so nothing is ever discarded).
// For runs without a window.
class HeadlessPresenter final : public Presenter {
public:
    std::optional<QString> savePanel(const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> openPanel(const QStringList&) override { return std::nullopt; }
    QStringList importPanel(const std::vector<std::string>&) override { return {}; }
    int runAlert(const AlertRequest& alert) override {
        const bool cancels = alert.cancelButton > 0 && alert.cancelButton < alert.buttons.size();
        return kFirstButton + (cancels ? alert.cancelButton : 0);
    }
};

}  // namespace qf
