#include "app/qt_presenter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace qf {

QString QtPresenter::filterFor(const QString& label, const QStringList& extensions) {
    QStringList globs;
    for (const auto& e : extensions) globs << "*." + e;
    return label + " (" + globs.join(' ') + ")";
}

QWidget* QtPresenter::parent() const { return window_ ? window_.data() : QApplication::activeWindow(); }

std::optional<QString> QtPresenter::savePanel(const QString& suggestedName, const QStringList& extensions) {
    QFileDialog dialog(parent(), QString(), QDir::homePath() + "/" + suggestedName,
                       filterFor(QApplication::translate("Panels", "Project"), extensions));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!extensions.isEmpty()) dialog.setDefaultSuffix(extensions.front());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    QString path = dialog.selectedFiles().front();
    // Only the offered extensions: anything else gets the first one.
    if (!extensions.isEmpty() && !extensions.contains(QFileInfo(path).suffix().toLower()))
        path += "." + extensions.front();
    return path;
}

std::optional<QString> QtPresenter::openPanel(const QStringList& extensions) {
    const QString path = QFileDialog::getOpenFileName(
        parent(), QString(), QDir::homePath(), filterFor(QApplication::translate("Panels", "Project"), extensions));
    if (path.isEmpty()) return std::nullopt;
    return path;
}

QStringList QtPresenter::importPanel(const std::vector<std::string>& extensions) {
    QStringList list;
    for (const auto& e : extensions) list << QString::fromStdString(e);
    QFileDialog dialog(parent(), QString(), QDir::homePath(),
                       filterFor(QApplication::translate("Panels", "Media"), list));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setLabelText(QFileDialog::Accept, QApplication::translate("Panels", "Import"));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

int QtPresenter::runAlert(const AlertRequest& alert) {
    QMessageBox box(parent());
    box.setIcon(QMessageBox::Warning);
    box.setText(alert.message);
    box.setInformativeText(alert.text);
    QStringList buttons = alert.buttons;
    if (buttons.isEmpty()) buttons << QApplication::translate("Alerts", "OK");
    std::vector<QAbstractButton*> made;
    for (int i = 0; i < buttons.size() && i < 3; ++i) {
        const auto role = i == 0 ? QMessageBox::AcceptRole : i == 1 ? QMessageBox::RejectRole : QMessageBox::DestructiveRole;
        QPushButton* b = box.addButton(buttons[i], role);
        if (i == 0) box.setDefaultButton(b);
        if (i == 2 && !alert.thirdButtonShortcut.isEmpty()) b->setShortcut(QKeySequence(alert.thirdButtonShortcut));
        made.push_back(b);
    }
    if (made.size() > 1) box.setEscapeButton(made[1]);
    box.exec();
    for (std::size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i]) return kFirstButton + static_cast<int>(i);
    return made.size() > 1 ? kSecondButton : kFirstButton;
}

}  // namespace qf
