#pragma once

// The dialogs of the running app: Qt file dialogs and message boxes over the
// main window.

#include <QPointer>
#include <QWidget>

#include "editor/presenter.h"

namespace qf {

class Defaults;

// Each kind of panel opens in the folder last chosen from for that kind
// (platform/core/last_folders.h): imports and locating in the media folder,
// opening and saving in the project folder.
class QtPresenter final : public Presenter {
public:
    explicit QtPresenter(Defaults* defaults = nullptr);

    // Dialogs open over `window` (none: over the active window).
    void setWindow(QWidget* window) { window_ = window; }

    std::optional<QString> savePanel(const QString& suggestedName, const QStringList& extensions) override;
    std::optional<QString> openPanel(const QStringList& extensions) override;
    QStringList importPanel(const std::vector<std::string>& extensions) override;
    int runAlert(const AlertRequest& alert) override;
    std::optional<QString> locatePanel(const QString& message, const QString& name) override;
    std::optional<QString> folderPanel(const QString& message) override;

    // The file-type filter of a panel: "Quillframe Project (*.room *.gatepak)".
    static QString filterFor(const QString& label, const QStringList& extensions);

private:
    QWidget* parent() const;
    QPointer<QWidget> window_;
    Defaults& defaults_;
};

}  // namespace qf
