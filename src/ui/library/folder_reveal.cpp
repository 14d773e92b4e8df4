/*
 * Asks the session bus's file manager to show an item and falls back to opening the holding folder
 * when there is no bus or the call fails.
 */
#include "ui/library/folder_reveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace qf::library {

QUrl holdingFolder(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(QDir::cleanPath(path)).absolutePath());
}

// With no opener given, the desktop's default handler is used, so openFolder is callable from here
// on.
void showInFolder(const QString& path, std::function<void(const QUrl&)> openFolder) {
    if (!openFolder) openFolder = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    const QUrl folder = holdingFolder(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QDir::cleanPath(path)).toString()} << QString();
    // The 5 second limit turns a silent file manager into an error, which leads to the fallback.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, folder, openFolder = std::move(openFolder)] {
                         if (QDBusPendingReply<> reply = *watcher; reply.isError()) openFolder(folder);
                         // The watcher has no parent, so it must delete itself; deleteLater waits
                         // until its own signal has been handled.
                         watcher->deleteLater();
                     });
}

}  // namespace qf::library
