#pragma once

// The dialogs of the running app: Qt file dialogs and message boxes over the
// main window.

#include <QPointer>
#include <QWidget>

#include "editor/presenter.h"

namespace qf {

class QtPresenter final : public Presenter {
public:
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
};

}  // namespace qf
