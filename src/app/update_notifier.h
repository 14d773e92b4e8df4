#pragma once

// The update check: shortly after launch, once a day and on demand it asks
// the maker's update server for the newest released version and, when that
// is newer than this one, offers to open the download page, to remind later
// or to skip that version. It only tells and links; nothing is downloaded or
// installed. The server's address and the product's web address are build
// settings; a build without them (or with an address that is not https)
// makes no request at all.

#include <functional>
#include <memory>
#include <optional>

#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>
#include <QStringList>
#include <QUrl>

#include "editor/scheduler.h"

namespace qf {

class Defaults;
class Presenter;

// Where the check asks and where the download page lives.
struct UpdateConfig {
    QString serverBase;  // the update server's base address
    QString website;     // the product's web address
    // The values this build was configured with (empty unless set when building).
    static UpdateConfig build();
};

struct UpdateServices {
    UpdateConfig config = UpdateConfig::build();
    Defaults* defaults = nullptr;    // the shared settings by default
    Scheduler* scheduler = nullptr;  // the main loop's by default
    // The alerts' presenter, looked up when an alert is shown (the app's, by default).
    std::function<Presenter*()> presenter;
    std::function<void(const QUrl&)> openUrl;  // the desktop's browser by default
    QString currentVersion;                   // kAppVersion by default
    // TLS settings for the request (tests trust their own certificate).
    std::optional<QSslConfiguration> tls;
};

class UpdateNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr double kLaunchDelay = 8;
    static constexpr double kInterval = 86'400;
    static constexpr int kTimeoutMs = 15'000;
    static constexpr int kMaxNotes = 12;
    static constexpr int kMaxNoteLength = 200;
    // The most of an answer that is read: a version and its notes take a few
    // kilobytes, so anything longer is no answer rather than a growing buffer.
    static constexpr qint64 kMaxAnswerBytes = 1 << 20;
    static constexpr const char* kSkippedKey = "skippedUpdateVersion";

    struct Release {
        QString version;
        QStringList notes;
    };

    explicit UpdateNotifier(UpdateServices services = {}, QObject* parent = nullptr);
    ~UpdateNotifier() override;
    static UpdateNotifier& shared();

    // Sets up the check 8 s from now and the daily one, unless an argument
    // after the program begins with "--" or the build has no update server.
    // True when it did.
    bool start(const QStringList& arguments);
    // Whether this build has an update server to ask (an https address).
    bool checks() const;
    // One check; `done` runs when it has finished (alerts included). Without
    // an update server a manual check says that this build doesn't check, and
    // an automatic one does nothing.
    void check(bool manual, std::function<void()> done = {});
    bool showing() const { return showing_; }
    bool scheduled() const { return launch_ != nullptr || daily_ != nullptr; }
    // Requests sent so far.
    int requests() const { return requests_; }

    // The server's answer read as a release: a JSON object whose "version" is
    // one to four dot-separated groups of digits; at most 12 notes of at most
    // 200 characters each. None for anything else.
    static std::optional<Release> parse(const QByteArray& body);
    // Whether `release` is newer, runs of digits compared as numbers.
    static bool isNewer(const QString& release, const QString& current);
    // "api/version" under the base address; none unless the base is an https address.
    static std::optional<QUrl> endpoint(const QString& base);
    // The offer's text for a release.
    QString offerText(const Release& release) const;
    QString currentVersion() const { return services_.currentVersion; }

private:
    void fetch(std::function<void(std::optional<Release>)> done);
    void offer(const Release& release);
    int alert(const QString& message, const QString& text, const QStringList& buttons);

    UpdateServices services_;
    std::unique_ptr<QNetworkAccessManager> network_;
    Scheduler::TimerHandle launch_;
    Scheduler::TimerHandle daily_;
    bool showing_ = false;
    int requests_ = 0;
};

// What the menu's "Check for Updates…" does: a manual check.
std::function<void()> checkForUpdatesAction(UpdateNotifier& notifier);

}  // namespace qf
