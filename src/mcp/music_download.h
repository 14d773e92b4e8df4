#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <QSslConfiguration>
#include <QString>
#include <QUrl>

namespace qf::MediaDownload {

inline constexpr qint64 kSizeLimit = 209'715'200;  // 200 MiB; exactly this much is taken

// A download refused or failed; `message` is shown to the agent and the user.
struct Failure {
    std::string message;
};

struct Request {
    QUrl link;
    std::optional<std::string> name;        // wanted file name, no extension
    std::optional<std::string> sourcePage;  // where the music was found
    std::optional<std::string> licence;     // recorded unchanged
    QString into;                           // the download folder
    bool allowFiles = false;                // also take file links
    // TLS settings for this one request (tests trust their own authority
    // here); the system's settings otherwise. Verification is never off.
    std::optional<QSslConfiguration> tls;
};

// The stored file's path, or why there is none.
using Result = std::variant<QString, Failure>;

// Fetches one audio file over https, checks it is a playable sound of at least
// a second and at most 200 MiB, stores it under a clean unique name in the
// folder and records where it came from in "Sources.txt". `done` is called
// once on the calling thread's event loop. Copying and checking the file run
// on a worker, so the main loop never waits on them.
void fetch(const Request& request, std::function<void(Result)> done);

// "Downloaded Music" beside the project file, or under the app's folder in
// `home` for a project never saved.
QString folder(const std::optional<QString>& projectFile, const QString& home);

// A wanted name as a safe file name: path, wildcard and control characters
// become spaces, the ends are trimmed, at most 80 characters; "Music" when
// nothing is left.
std::string clean(const std::string& name);

}  // namespace qf::MediaDownload
