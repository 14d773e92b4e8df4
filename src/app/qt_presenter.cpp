/*
 * Turns the editor's requests for a path or an answer into modal dialogs and blocks until the user
 * has decided. The path panels share one course: start in the folder kept in defaults_ for their
 * kind, run, and store a new folder only after a choice, so a cancelled panel leaves the old one
 * in place. A cancel comes back as nullopt, or as an empty list from importPanel. runAlert goes
 * another way: it copies the request into a QuillframeAlert and passes on the number that returns.
 */
#include "app/qt_presenter.h"

#include "app/quillframe_alert.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

#include "model/media_folder.h"
#include "platform/core/defaults.h"
#include "platform/core/last_folders.h"

namespace qf {

QString QtPresenter::filterFor(const QString& label, const QStringList& extensions) {
    QStringList globs;
    // Extensions come without a dot, as the pattern adds its own.
    for (const auto& e : extensions) globs << "*." + e;
    return label + " (" + globs.join(' ') + ")";
}

// Null selects the shared defaults. A given object is held by reference, so it must outlive the
// presenter.
QtPresenter::QtPresenter(Defaults* defaults) : defaults_(defaults ? *defaults : Defaults::shared()) {}

// window_ turns null by itself when the window is destroyed, so a late dialog falls back to the
// active window instead of a dangling pointer.
QWidget* QtPresenter::parent() const { return window_ ? window_.data() : QApplication::activeWindow(); }

std::optional<QString> QtPresenter::savePanel(const QString& suggestedName, const QStringList& extensions) {
    QFileDialog dialog(parent(), QString(), lastFolder(defaults_, FolderKind::project) + "/" + suggestedName,
                       filterFor(QApplication::translate("Panels", "Project"), extensions));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Completes only a name typed without a suffix. A name with a foreign one gets past this and
    // is caught below: with "room" first, "clip.txt" becomes "clip.txt.room".
    if (!extensions.isEmpty()) dialog.setDefaultSuffix(extensions.front());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    QString path = dialog.selectedFiles().front();
    // Only the offered extensions: anything else gets the first one.
    if (!extensions.isEmpty() && !extensions.contains(QFileInfo(path).suffix().toLower()))
        path += "." + extensions.front();
    rememberFolder(defaults_, FolderKind::project, path);
    return path;
}

std::optional<QString> QtPresenter::openPanel(const QStringList& extensions) {
    const QString path =
        QFileDialog::getOpenFileName(parent(), QString(), lastFolder(defaults_, FolderKind::project),
                                     filterFor(QApplication::translate("Panels", "Project"), extensions));
    // An empty path is how Qt reports a cancel here.
    if (path.isEmpty()) return std::nullopt;
    rememberFolder(defaults_, FolderKind::project, path);
    return path;
}

QStringList QtPresenter::importPanel(const std::vector<std::string>& extensions) {
    QStringList list;
    for (const auto& e : extensions) list << QString::fromStdString(e);
    QFileDialog dialog(parent(), QString(), lastFolder(defaults_, FolderKind::media),
                       filterFor(QApplication::translate("Panels", "Media"), list));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setLabelText(QFileDialog::Accept, QApplication::translate("Panels", "Import"));
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty()) rememberFolder(defaults_, FolderKind::media, chosen.front());
    return chosen;
}

std::optional<QString> QtPresenter::locatePanel(const QString& message, const QString& name) {
    QStringList list;
    for (const auto& e : MediaFolder::types()) list << QString::fromStdString(e);
    // ";;" separates two filters; the second lets the user pick a file whose extension is not
    // among the media types.
    QFileDialog dialog(parent(), message, lastFolder(defaults_, FolderKind::media),
                       filterFor(QApplication::translate("Panels", "Media"), list) + ";;" +
                           QApplication::translate("Panels", "All Files (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, QApplication::translate("Panels", "Locate"));
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    rememberFolder(defaults_, FolderKind::media, dialog.selectedFiles().front());
    return dialog.selectedFiles().front();
}

std::optional<QString> QtPresenter::folderPanel(const QString& message) {
    QFileDialog dialog(parent(), message, lastFolder(defaults_, FolderKind::media));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QApplication::translate("Panels", "Locate"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    rememberFolder(defaults_, FolderKind::media, dialog.selectedFiles().front());
    return dialog.selectedFiles().front();
}

int QtPresenter::runAlert(const AlertRequest& alert) {
    QuillframeAlert box;
    box.setMessageText(alert.message);
    box.setInformativeText(alert.text);
    if (alert.applicationIcon) box.setApplicationIcon();
    QList<QPushButton*> added;
    // At most three buttons are added, so the answers run from 1000 to 1002.
    for (int i = 0; i < alert.buttons.size() && i < 3; ++i) {
        QPushButton* b = box.addButton(alert.buttons[i]);
        if (i == 2 && !alert.thirdButtonShortcut.isEmpty()) b->setShortcut(QKeySequence(alert.thirdButtonShortcut));
        added << b;
    }
    // Checked against the buttons really added, since the loop may have dropped some. Index 0
    // leaves the second button, if there is one, on Escape; with three buttons, index 2 makes
    // Escape answer 1002.
    if (alert.cancelButton > 0 && alert.cancelButton < added.size()) box.setCancelButton(added[alert.cancelButton]);
    // With no buttons in the request, runModal adds an OK and the answer is 1000.
    return box.runModal();
}

}  // namespace qf
