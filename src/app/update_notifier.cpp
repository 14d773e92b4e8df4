/*
 * Asks an update server for the newest released version and turns the answer into at most one
 * alert per check. start() schedules the automatic checks and checkForUpdatesAction() makes manual
 * ones; both go through check(), which has fetch() send the request and parse() read the answer,
 * compares versions with isNewer() and passes a newer release to offer(). Automatic checks stay
 * silent unless there is something to offer, while manual ones also report a failure or an
 * up-to-date version. check() and offer() share showing_, which keeps a second offer from being
 * stacked on the first.
 */
#include "app/update_notifier.h"

#include <QCoreApplication>
#include <QPointer>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include "app/language.h"
#include "editor/editor_environment.h"
#include "editor/presenter.h"
#include "platform/core/defaults.h"
#include "platform/core/main_thread.h"
#include "platform/core/version.h"

#ifndef QF_UPDATE_SERVER
#define QF_UPDATE_SERVER ""
#endif
#ifndef QF_PRODUCT_WEBSITE
#define QF_PRODUCT_WEBSITE ""
#endif

namespace qf {

namespace {

QString t(const char* text) { return QCoreApplication::translate("UpdateNotifier", text); }

// The URL with one more path component.
QUrl appending(QUrl url, const QString& component) {
    // With path "/app" and component "download" the result is "/app/download"; "/app/" gives the
    // same, because the slash is added only where it is missing.
    QString path = url.path();
    if (!path.endsWith('/')) path += '/';
    url.setPath(path + component);
    return url;
}

}  // namespace

UpdateConfig UpdateConfig::build() { return {QStringLiteral(QF_UPDATE_SERVER), QStringLiteral(QF_PRODUCT_WEBSITE)}; }

UpdateNotifier::UpdateNotifier(UpdateServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // Only what the caller left unset is filled in, so one service can be replaced and the rest
    // kept. The defaults and scheduler pointers are borrowed, not owned, and must outlive the
    // notifier.
    if (!services_.defaults) services_.defaults = &Defaults::shared();
    if (!services_.scheduler) services_.scheduler = &Scheduler::main();
    if (!services_.presenter) services_.presenter = [] { return EditorEnvironment::standard().presenter; };
    if (!services_.openUrl) services_.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (services_.currentVersion.isEmpty()) services_.currentVersion = QString::fromLatin1(kAppVersion);
}

UpdateNotifier::~UpdateNotifier() = default;

UpdateNotifier& UpdateNotifier::shared() {
    static UpdateNotifier* instance = new UpdateNotifier;  // lives as long as the process
    return *instance;
}

bool UpdateNotifier::start(const QStringList& arguments) {
    // Index 0 is the program itself. A single argument such as "--selftest" is enough to keep both
    // timers from being set.
    for (int i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith("--")) return false;
    // With no server to ask there is nothing to check now or later.
    if (!checks()) return false;
    launch_ = services_.scheduler->after(kLaunchDelay, [this] { check(false); });
    daily_ = services_.scheduler->every(kInterval, [this] { check(false); });
    return true;
}

std::optional<QUrl> UpdateNotifier::endpoint(const QString& base) {
    // Strict mode makes a malformed address invalid instead of letting Qt correct it, so a
    // mistyped base yields no endpoint.
    const QUrl url(base, QUrl::StrictMode);
    // Anything but https could be rewritten on the way, version and notes included.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return std::nullopt;
    return appending(url, QStringLiteral("api/version"));
}

std::optional<UpdateNotifier::Release> UpdateNotifier::parse(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();
    const QJsonValue version = object.value("version");
    if (!version.isString()) return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^\\d+(\\.\\d+){0,3}$"));
    const QString v = version.toString();
    // ASCII digits only: \d would also take digits of other scripts.
    for (QChar c : v)
        if (c != '.' && (c < '0' || c > '9')) return std::nullopt;
    if (!pattern.match(v).hasMatch()) return std::nullopt;
    Release release{v, {}};
    const QJsonValue notes = object.value("notes");
    if (notes.isArray()) {
        const QJsonArray list = notes.toArray();
        // One entry that is not a string drops the whole list, but the release is still returned
        // with its version, so bad notes never hide an update.
        bool allStrings = true;
        for (const QJsonValue& n : list) allStrings = allStrings && n.isString();
        if (allStrings)
            for (const QJsonValue& n : list) {
                if (release.notes.size() == kMaxNotes) break;
                release.notes << n.toString().left(kMaxNoteLength);
            }
    }
    return release;
}

bool UpdateNotifier::isNewer(const QString& release, const QString& current) {
    // Runs of digits compare as numbers, everything else character by character.
    int i = 0;
    int j = 0;
    while (i < release.size() && j < current.size()) {
        if (release[i].isDigit() && current[j].isDigit()) {
            int ei = i;
            int ej = j;
            while (ei < release.size() && release[ei].isDigit()) ++ei;
            while (ej < current.size() && current[ej].isDigit()) ++ej;
            // The runs are cut out as text and lose their leading zeros, but keep one digit, so
            // "02" equals "2" and "00" equals "0".
            QString a = release.mid(i, ei - i);
            QString b = current.mid(j, ej - j);
            while (a.size() > 1 && a[0] == '0') a.remove(0, 1);
            while (b.size() > 1 && b[0] == '0') b.remove(0, 1);
            // Without leading zeros the longer run is the larger number, and equal lengths compare
            // correctly as text, so no run can overflow an integer. For "1.10" against "1.9" the
            // runs "10" and "9" differ in length and the release is newer.
            if (a.size() != b.size()) return a.size() > b.size();
            if (a != b) return a > b;
            // The two positions move separately, since equal numbers can have runs of different
            // length, as "02" and "2" do.
            i = ei;
            j = ej;
            continue;
        }
        if (release[i] != current[j]) return release[i] > current[j];
        ++i;
        ++j;
    }
    // One text has run out with no difference found, so only a longer release is newer: "1.2.0"
    // beats "1.2", but not the other way round, and equal versions give false.
    return i < release.size() && j >= current.size();
}

QString UpdateNotifier::offerText(const Release& release) const {
    QString text = t("Version %1 is ready to download. You have %2.").arg(release.version, services_.currentVersion);
    if (!release.notes.isEmpty()) {
        QStringList lines;
        for (const QString& n : release.notes) lines << QStringLiteral("• ") + n;
        text += "\n\n" + t("What’s new:") + "\n" + lines.join('\n');
    }
    text += "\n\n" + t("Your projects stay as they are. To install it, download the new version and replace the "
                       "installed Quillframe (or its package) with it.");
    return text;
}

int UpdateNotifier::alert(const QString& message, const QString& text, const QStringList& buttons) {
    // The presenter is looked up for each alert rather than kept; when there is none, the headless
    // one answers instead.
    Presenter* presenter = services_.presenter ? services_.presenter() : nullptr;
    static HeadlessPresenter headless;
    // Every alert of the update check carries the application's icon.
    AlertRequest request{message, text, buttons, {}};
    request.applicationIcon = true;
    return (presenter ? *presenter : headless).runAlert(request);
}

bool UpdateNotifier::checks() const { return endpoint(services_.config.serverBase).has_value(); }

void UpdateNotifier::check(bool manual, std::function<void()> done) {
    // While an offer is up, a check ends here without a request, but still runs done so that its
    // caller is not left waiting.
    if (showing_) {
        if (done) done();
        return;
    }
    if (!checks()) {
        // Said as it is: no server was asked, so nothing failed to reach one.
        onMainThread(this, [this, manual, done = std::move(done)] {
            if (manual)
                alert(t("This build doesn’t check for updates"),
                      t("It was built without an update server, so Quillframe never asks for a newer version. New "
                        "versions come the way this one came."),
                      {t("OK")});
            if (done) done();
        });
        return;
    }
    fetch([this, manual, done = std::move(done)](std::optional<Release> release) {
        // Every failure arrives as an empty release, be it the network, the status, the size or a
        // malformed body, so they all share one message.
        if (!release) {
            if (manual)
                alert(t("Couldn't check for updates"),
                      t("Couldn’t reach the server. Check your internet connection and try again."), {t("OK")});
        } else if (!isNewer(release->version, services_.currentVersion)) {
            if (manual)
                alert(t("You’re up to date"), t("Quillframe %1 is the latest version.").arg(services_.currentVersion),
                      {t("OK")});
        } else {
            const auto skipped = services_.defaults->value(kSkippedKey);
            // The type is tested before get(), which throws on a value of another type; a setting
            // that is not a string counts as nothing skipped.
            const bool wasSkipped = skipped && skipped->is_string() &&
                                    QString::fromStdString(skipped->get<std::string>()) == release->version;
            // A skip holds for that exact version: after skipping "1.4" automatic checks still
            // offer "1.5", and a manual check offers "1.4" too.
            if (manual || !wasSkipped) offer(*release);
        }
        if (done) done();
    });
}

void UpdateNotifier::fetch(std::function<void(std::optional<Release>)> done) {
    const std::optional<QUrl> url = endpoint(services_.config.serverBase);
    if (!url) {
        onMainThread(this, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    // The manager is created with the first request and reused, so a build without a server never
    // makes one.
    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(*url);
    request.setTransferTimeout(kTimeoutMs);
    request.setRawHeader("Accept-Language", AppLanguages::isArabic() ? "ar" : "en");
    request.setRawHeader("User-Agent", "Quillframe/" + services_.currentVersion.toUtf8());
    // A cached answer could hide a release that came out since, so the request always goes to the
    // network.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (services_.tls) request.setSslConfiguration(*services_.tls);
    ++requests_;
    QNetworkReply* reply = network_->get(request);
    // A server that keeps sending is cut off, whatever length it announced;
    // the cut ends the reply as an error.
    auto tooLong = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, tooLong](qint64 received, qint64 total) {
        // The total is -1 when no length was announced, and then only the received count can trip
        // the limit. An announced length over the limit is cut off at the first progress signal.
        if (*tooLong || (received <= kMaxAnswerBytes && total <= kMaxAnswerBytes)) return;
        *tooLong = true;
        // Aborting emits finished, whose handler reads the flag, so the flag has to be set before
        // this call.
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, tooLong, done = std::move(done)] {
        // The reply is the sender of this signal, so it is deleted on a later turn of the event
        // loop and not under its own call.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*tooLong || reply->error() != QNetworkReply::NoError || status != 200) {
            done(std::nullopt);
            return;
        }
        done(parse(reply->readAll()));
    });
}

void UpdateNotifier::offer(const Release& release) {
    // One offer at a time, even when two checks answered while it was up.
    if (showing_) return;
    // The flag stays up until the choice has been dealt with, so a check that answers during the
    // alert adds no second one.
    showing_ = true;
    const int answer = alert(t("A new version of Quillframe is available"), offerText(release),
                             {t("Download"), t("Remind Me Later"), t("Skip This Version")});
    // "Remind Me Later" matches neither branch: nothing is stored, and the next check offers the
    // same version again.
    if (answer == kFirstButton) {
        const QUrl site(services_.config.website, QUrl::StrictMode);
        if (site.isValid() && !site.scheme().isEmpty()) services_.openUrl(appending(site, QStringLiteral("download")));
    } else if (answer == kThirdButton) {
        // The key holds a single version, so skipping a newer one replaces the earlier skip.
        services_.defaults->set(kSkippedKey, release.version.toStdString());
    }
    showing_ = false;
}

std::function<void()> checkForUpdatesAction(UpdateNotifier& notifier) {
    // The action may be kept longer than the notifier lives; the guarded pointer then turns it
    // into a no-op.
    QPointer<UpdateNotifier> guard(&notifier);
    return [guard] {
        if (guard) guard->check(true);
    };
}

}  // namespace qf
