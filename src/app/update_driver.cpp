/*
 * Shows some update steps as alerts and forwards the rest to the standard driver. The steps shown
 * here fill an UpdateAlert and give it to present, which closes the standard driver's windows,
 * queues the alert for the main thread and hands the answer to a closure that replies to the
 * updater. Answers count from 1000 in button order, so the order of a buttons list and the closure
 * that reads the answer must change together.
 */
#include "app/update_driver.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

#include "app/quillframe_alert.h"
#include "platform/core/main_thread.h"

namespace qf {

namespace {

QString t(const char* text) { return QCoreApplication::translate("UpdateDriver", text); }

// A tab is a control character, outside the space separator category, so it is tested by itself.
bool isBlank(QChar c) { return c == '\t' || c.category() == QChar::Separator_Space; }
// The space counts as a mark so that a bullet and the space after it go in one pass.
bool isMark(QChar c) { return c == QChar(0x2022) || c == '-' || c == '*' || c == ' '; }

// Drops matching characters from both ends only. When all of them match, the two positions meet
// and the result is empty.
QString trimmed(QString s, bool (*drop)(QChar)) {
    int from = 0;
    int to = static_cast<int>(s.size());
    while (from < to && drop(s[from])) ++from;
    while (to > from && drop(s[to - 1])) --to;
    return s.mid(from, to - from);
}

}  // namespace

// An empty runner falls back to runAlert, so run_ can be called without a test.
UpdateDriver::UpdateDriver(std::unique_ptr<UserDriver> standard, AlertRunner run, QObject* parent)
    : QObject(parent), standard_(std::move(standard)), run_(run ? std::move(run) : AlertRunner(&UpdateDriver::runAlert)) {}

QString UpdateDriver::appName() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Quillframe") : name;
}

QString UpdateDriver::appVersion() { return QCoreApplication::applicationVersion(); }

QStringList UpdateDriver::changes(const UpdateItem& item) {
    const QVariant value = item.properties.value("changes");
    // A missing entry is an invalid variant, so it gives an empty list just as a value of another
    // type does.
    if (value.typeId() != QMetaType::QString) return {};
    QStringList out;
    for (const QString& piece : value.toString().split('\n', Qt::SkipEmptyParts)) {
        // Blanks go first, to bring the marks to the ends: "  - Faster export " becomes "- Faster
        // export", then "Faster export". Hyphens inside a line stay, and a line made only of marks
        // ends up empty and is left out.
        const QString line = trimmed(trimmed(piece, isBlank), isMark);
        if (!line.isEmpty()) out << line;
    }
    return out;
}

QString UpdateDriver::changeList(const QStringList& changes) {
    if (changes.isEmpty()) return {};
    QStringList lines;
    for (const QString& c : changes) lines << QStringLiteral("•\t") + c;
    return t("What’s new") + "\n" + lines.join('\n');
}

// The standard windows close at once, before the alert is queued, so the two do not overlap.
void UpdateDriver::present(UpdateAlert alert, std::function<void(int, const UpdateAlert&)> then) {
    standard_->dismissUpdateInstallation();
    // Later, so the updater's call returns before the alert is up.
    AlertRunner run = run_;
    // The closure holds its own copy of the runner and no pointer to the driver, so the alert
    // still runs and replies if the driver is destroyed first. It is mutable because the runner
    // may change checkboxOn, and `then` must see that change.
    onMainThread([run, alert = std::move(alert), then = std::move(then)]() mutable {
        if (QWidget* window = QuillframeAlert::appWindow()) window->activateWindow();
        const int answer = run(alert);
        then(answer, alert);
    });
}

void UpdateDriver::showUpdatePermissionRequest(std::function<void(bool)> reply) {
    standard_->showUpdatePermissionRequest(std::move(reply));
}

void UpdateDriver::showUserInitiatedUpdateCheck(std::function<void()> cancellation) {
    standard_->showUserInitiatedUpdateCheck(std::move(cancellation));
}

void UpdateDriver::showUpdateFound(const UpdateItem& item, UpdateStage stage, Reply reply) {
    // An information-only item goes to the standard driver together with its reply, and no alert
    // is built.
    if (item.informationOnly) {
        standard_->showUpdateFound(item, stage, std::move(reply));
        return;
    }
    const QString name = appName();
    const QString version = appVersion();
    // True for a downloaded update and for one already installing; it selects the text and the
    // first button.
    const bool ready = stage != UpdateStage::notDownloaded;
    UpdateAlert alert;
    alert.message = "A new version of " + name + " is available!";
    alert.text = ready ? name + " " + item.displayVersion + " is ready to install — you have " + version + "."
                       : name + " " + item.displayVersion + " is now available — you have " + version +
                             ". Would you like to download it now?";
    alert.changes = changes(item);
    // The positions carry the meaning: 1000 installs, 1001 reminds later and 1002 skips.
    alert.buttons = {ready ? t("Install and Relaunch") : t("Install Update"), t("Remind Me Later"), t("Skip This Version")};
    // With the updater gone, or automatic updates not allowed, the title stays unset; the alert
    // then has no checkbox and the closure below writes no setting.
    if (auto u = updater.lock(); u && u->allowsAutomaticUpdates()) {
        alert.checkboxTitle = QStringLiteral("Automatically download and install updates in the future");
        alert.checkboxOn = u->automaticallyDownloadsUpdates();
    }
    // The driver may be destroyed while the alert waits or is open. Then the checkbox is ignored,
    // but the reply is still sent.
    QPointer<UpdateDriver> self(this);
    present(std::move(alert), [self, reply = std::move(reply)](int answer, const UpdateAlert& shown) {
        // A driver released meanwhile no longer speaks for the updater's setting.
        if (self && shown.checkboxTitle)
            if (auto u = self->updater.lock()) u->setAutomaticallyDownloadsUpdates(shown.checkboxOn);
        // Any answer other than 1000 or 1002 counts as a dismissal, so an unexpected code never
        // installs or skips. The setting has been stored by the time the updater hears the choice.
        reply(answer == 1000 ? UpdateChoice::install : answer == 1002 ? UpdateChoice::skip : UpdateChoice::dismiss);
    });
}

void UpdateDriver::showUpdateNotFound(const UpdateError& error, Acknowledgement acknowledgement) {
    UpdateAlert alert;
    // A recovery suggestion means there is something to tell beyond being up to date, so the
    // error's own words are shown.
    if (!error.recoverySuggestion.isEmpty()) {
        alert.message = error.description;
        alert.text = error.recoverySuggestion;
    } else {
        alert.message = t("You’re up to date!");
        alert.text = appName() + " " + appVersion() + " is currently the newest version available.";
    }
    alert.buttons = {t("OK")};
    present(std::move(alert), [ack = std::move(acknowledgement)](int, const UpdateAlert&) { ack(); });
}

void UpdateDriver::showUpdaterError(const UpdateError& error, Acknowledgement acknowledgement) {
    UpdateAlert alert;
    alert.warning = true;
    alert.message = t("Update Error!");
    // Empty parts are left out before joining, so a lone description or suggestion has no blank
    // line beside it.
    QStringList parts;
    if (!error.description.isEmpty()) parts << error.description;
    if (!error.recoverySuggestion.isEmpty()) parts << error.recoverySuggestion;
    alert.text = parts.join('\n');
    alert.buttons = {t("OK")};
    present(std::move(alert), [ack = std::move(acknowledgement)](int, const UpdateAlert&) { ack(); });
}

void UpdateDriver::showReadyToInstallAndRelaunch(Reply reply) {
    UpdateAlert alert;
    alert.message = t("Ready to Install");
    alert.text = "A new version of " + appName() + " is ready to install.";
    alert.buttons = {t("Install and Relaunch"), t("Later")};
    present(std::move(alert), [reply = std::move(reply)](int answer, const UpdateAlert&) {
        // There is no skip button here, so everything but the first button postpones the install.
        reply(answer == 1000 ? UpdateChoice::install : UpdateChoice::dismiss);
    });
}

void UpdateDriver::showDownloadInitiated(std::function<void()> cancellation) {
    standard_->showDownloadInitiated(std::move(cancellation));
}
void UpdateDriver::showDownloadExpectedContentLength(quint64 length) { standard_->showDownloadExpectedContentLength(length); }
void UpdateDriver::showDownloadReceivedData(quint64 length) { standard_->showDownloadReceivedData(length); }
void UpdateDriver::showDownloadStartedExtracting() { standard_->showDownloadStartedExtracting(); }
void UpdateDriver::showExtractionProgress(double progress) { standard_->showExtractionProgress(progress); }
void UpdateDriver::showInstallingUpdate(bool applicationTerminated, std::function<void()> retryTerminating) {
    standard_->showInstallingUpdate(applicationTerminated, std::move(retryTerminating));
}
void UpdateDriver::showUpdateInstalledAndRelaunched(bool relaunched, Acknowledgement acknowledgement) {
    standard_->showUpdateInstalledAndRelaunched(relaunched, std::move(acknowledgement));
}
void UpdateDriver::showUpdateInFocus() { standard_->showUpdateInFocus(); }
void UpdateDriver::dismissUpdateInstallation() { standard_->dismissUpdateInstallation(); }

// Runs modally and returns only once the alert is answered. The box lives on the stack and owns
// the label and checkbox, so both go with it.
int UpdateDriver::runAlert(UpdateAlert& alert) {
    QuillframeAlert box;
    box.setMessageText(alert.message);
    box.setInformativeText(alert.text);
    if (alert.warning)
        box.setIcon(QMessageBox::Warning);
    else
        box.setApplicationIcon();  // news of an update, not a problem
    // Added in list order, which the answers counted from 1000 rely on.
    for (const QString& b : alert.buttons) box.addButton(b);
    const QString list = changeList(alert.changes);
    if (!list.isEmpty()) {
        // The list takes the height of its text, no more.
        auto* label = new QLabel(list, &box);
        label->setWordWrap(true);
        label->setMaximumWidth(480);
        // Plain text shows any markup in the feed's lines literally; by default a QLabel would
        // detect and render it.
        label->setTextFormat(Qt::PlainText);
        // Takes a new row below the existing ones, from column 1 to the right edge.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) grid->addWidget(label, grid->rowCount(), 1, 1, -1);
    }
    QCheckBox* check = nullptr;
    if (alert.checkboxTitle) {
        check = new QCheckBox(*alert.checkboxTitle, &box);
        check->setChecked(alert.checkboxOn);
        box.setCheckBox(check);
    }
    const int answer = box.runModal();
    // Read back before the box and its checkbox are destroyed; this is how the choice reaches the
    // closure given to present.
    if (check) alert.checkboxOn = check->isChecked();
    return answer;
}

}  // namespace qf
