#pragma once

// A user driver for an application-update framework: the updater hands each
// step of an update to its user driver, and this one shows four of them in
// the application's own alert (an update was found, there is none, the
// updater failed, an update is ready to install), handing every other step
// to the framework's standard driver. No updater exists in this program and
// nothing creates the driver; the update check that runs is UpdateNotifier.
// `Updater` and `UserDriver` are the small interfaces the driver needs of
// such a framework.

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace qf {

enum class UpdateStage { notDownloaded, downloaded, installing };
enum class UpdateChoice { install, skip, dismiss };

// One entry of the update feed.
struct UpdateItem {
    bool informationOnly = false;
    QString displayVersion;
    QVariantMap properties;  // the item's extra properties ("changes": the change lines)
};

struct UpdateError {
    QString description;
    QString recoverySuggestion;
};

// The updater's settings the driver reads and writes.
class Updater {
public:
    virtual ~Updater() = default;
    virtual bool allowsAutomaticUpdates() const = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool on) = 0;
};

// The steps an updater hands to its user driver, in the order it declares
// them. Every step does nothing here: this is also the stand-in for the
// framework's standard driver.
class UserDriver {
public:
    using Reply = std::function<void(UpdateChoice)>;
    using Acknowledgement = std::function<void()>;
    virtual ~UserDriver() = default;

    virtual void showUpdatePermissionRequest(std::function<void(bool)> /*reply*/) {}
    virtual void showUserInitiatedUpdateCheck(std::function<void()> /*cancellation*/) {}
    virtual void showUpdateFound(const UpdateItem& /*item*/, UpdateStage /*stage*/, Reply /*reply*/) {}
    virtual void showUpdateReleaseNotes(const QString& /*notes*/) {}
    virtual void showUpdateReleaseNotesFailed(const UpdateError& /*error*/) {}
    virtual void showUpdateNotFound(const UpdateError& /*error*/, Acknowledgement /*acknowledgement*/) {}
    virtual void showUpdaterError(const UpdateError& /*error*/, Acknowledgement /*acknowledgement*/) {}
    virtual void showDownloadInitiated(std::function<void()> /*cancellation*/) {}
    virtual void showDownloadExpectedContentLength(quint64 /*length*/) {}
    virtual void showDownloadReceivedData(quint64 /*length*/) {}
    virtual void showDownloadStartedExtracting() {}
    virtual void showExtractionProgress(double /*progress*/) {}
    virtual void showReadyToInstallAndRelaunch(Reply /*reply*/) {}
    virtual void showInstallingUpdate(bool /*applicationTerminated*/, std::function<void()> /*retryTerminating*/) {}
    virtual void showUpdateInstalledAndRelaunched(bool /*relaunched*/, Acknowledgement /*acknowledgement*/) {}
    virtual void showUpdateInFocus() {}
    virtual void dismissUpdateInstallation() {}
};

// The framework's standard driver, which would show its own windows.
class StandardUserDriver final : public UserDriver {};

// One of the driver's alerts, as shown.
struct UpdateAlert {
    QString message;
    QString text;
    QStringList buttons;  // none: the single default button
    bool warning = false;
    QStringList changes;                  // the list under the text
    std::optional<QString> checkboxTitle;  // the suppression checkbox, when shown
    bool checkboxOn = false;               // its state, read back after the run
};

class UpdateDriver : public QObject, public UserDriver {
    Q_OBJECT
public:
    // Runs an alert modally and answers 1000 for its first button, 1001…;
    // it may change `checkboxOn`.
    using AlertRunner = std::function<int(UpdateAlert&)>;

    explicit UpdateDriver(std::unique_ptr<UserDriver> standard = std::make_unique<StandardUserDriver>(),
                          AlertRunner run = {}, QObject* parent = nullptr);

    // The updater served; only the update-found alert reads it.
    std::weak_ptr<Updater> updater;
    UserDriver& standard() { return *standard_; }

    // The change lines of a feed item: its "changes" text split into lines,
    // each trimmed of blanks and of bullet marks ("•", "-", "*") at both ends.
    static QStringList changes(const UpdateItem& item);
    // The change list as shown: "What’s new" over "•\t" lines; empty for no changes.
    static QString changeList(const QStringList& changes);
    // The application's name and version as the alerts name them.
    static QString appName();
    static QString appVersion();

    void showUpdatePermissionRequest(std::function<void(bool)> reply) override;
    void showUserInitiatedUpdateCheck(std::function<void()> cancellation) override;
    void showUpdateFound(const UpdateItem& item, UpdateStage stage, Reply reply) override;
    void showUpdateReleaseNotes(const QString&) override {}
    void showUpdateReleaseNotesFailed(const UpdateError&) override {}
    void showUpdateNotFound(const UpdateError& error, Acknowledgement acknowledgement) override;
    void showUpdaterError(const UpdateError& error, Acknowledgement acknowledgement) override;
    void showDownloadInitiated(std::function<void()> cancellation) override;
    void showDownloadExpectedContentLength(quint64 length) override;
    void showDownloadReceivedData(quint64 length) override;
    void showDownloadStartedExtracting() override;
    void showExtractionProgress(double progress) override;
    void showReadyToInstallAndRelaunch(Reply reply) override;
    void showInstallingUpdate(bool applicationTerminated, std::function<void()> retryTerminating) override;
    void showUpdateInstalledAndRelaunched(bool relaunched, Acknowledgement acknowledgement) override;
    void showUpdateInFocus() override;
    void dismissUpdateInstallation() override;

    // The standard alert runner: the application's alert, the change list
    // under its text sized to that text, the checkbox below.
    static int runAlert(UpdateAlert& alert);

private:
    // Closes the standard windows, then runs the alert later on the main
    // thread and hands its answer to `then`.
    void present(UpdateAlert alert, std::function<void(int, const UpdateAlert&)> then);

    std::unique_ptr<UserDriver> standard_;
    AlertRunner run_;
};

}  // namespace qf
