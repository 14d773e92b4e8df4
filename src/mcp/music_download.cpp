/*
 * Fetches an audio file from a link into a music folder and notes its origin in Sources.txt there.
 * fetch() starts the transfer and returns; the reply's signals then drive the rest through one
 * shared Download: checkHead() judges the headers, readyRead moves the body into a temporary file,
 * and complete() settles the outcome. Only a good transfer reaches store(), which runs on a worker
 * with copies of the values it needs, while the Download and its temporary file are kept alive.
 * The result goes to the caller's callback as either the saved path or a Failure with a readable
 * message.
 */
#include "mcp/music_download.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <unistd.h>

#include "mcp/text_units.h"
#include "platform/av/media_file.h"
#include "platform/core/free_name.h"
#include "platform/core/main_thread.h"
#include "platform/core/whole_file.h"
#include "platform/core/worker_pool.h"

namespace qf::MediaDownload {
namespace {

// Lower case without the dot; store() lowers a suffix before looking it up here.
const QStringList kExtensions = {"mp3", "m4a", "aac", "wav", "aif", "aiff", "caf", "flac"};

const char* const kWebPage =
    "That link is a web page, not an audio file. Find the direct link to the file (it usually ends in .mp3 or .wav).";
// Shared by the four size checks: the announced length, the bytes streamed so far, the finished
// temporary file, and store() itself.
const char* const kTooBig = "That file is over 200 MB, too big for a music track.";
const char* const kNotPlayable = "That file isn't audio Quillframe can play. Find the direct link to an .mp3 or .wav.";

// Last resort for the extension, when neither link nor suggested name has a known one. An unlisted
// or empty type, say audio/ogg, gives mp3; store() still opens the saved file and refuses it if it
// has no audio track.
QString extensionForMime(const QString& mime) {
    if (mime == "audio/mpeg" || mime == "audio/mp3") return "mp3";
    if (mime == "audio/mp4" || mime == "audio/x-m4a" || mime == "audio/aac") return "m4a";
    if (mime == "audio/wav" || mime == "audio/x-wav" || mime == "audio/wave") return "wav";
    if (mime == "audio/aiff" || mime == "audio/x-aiff") return "aiff";
    if (mime == "audio/flac" || mime == "audio/x-flac") return "flac";
    return "mp3";
}

// The file name a Content-Disposition header suggests, if any.
QString suggestedName(const QByteArray& disposition) {
    // A quoted or bare value matches, and a path is cut to its last part: filename="a/b.mp3" gives
    // b.mp3.
    static const QRegularExpression re(QStringLiteral("filename\\s*=\\s*\"?([^\";]+)\"?"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromUtf8(disposition));
    return m.hasMatch() ? QFileInfo(m.captured(1).trimmed()).fileName() : QString();
}

// State of one transfer, held by shared_ptr in the signal handlers. Deleting the manager removes
// those handlers and with them their holds.
struct Download {
    Request request;
    std::function<void(Result)> done;
    QNetworkAccessManager* manager = nullptr;
    QNetworkReply* reply = nullptr;
    std::unique_ptr<QTemporaryFile> temp;
    // Once set, it outranks whatever error the reply reports, since aborting makes the reply fail
    // too.
    std::optional<std::string> failure;  // decided while the body streams in
    QString mime;
    QString suggested;
    // Keeps done from being called twice.
    bool finished = false;
};

// Steps after the body has arrived: they read and copy files, so they run on
// a worker thread.
Result store(const Request& request, const QString& tempPath, qint64 size, const QString& mime,
             const QString& suggested) {
    if (size <= 0) return Failure{"The download was empty."};
    if (size > kSizeLimit) return Failure{kTooBig};

    // The link's own suffix wins, then the suggested name's, then the MIME type. A link ending in
    // get.php with the suggested name Song.WAV gives "php", which is unknown, then "wav", which is
    // taken.
    QString extension = QFileInfo(request.link.path()).suffix().toLower();
    if (!kExtensions.contains(extension)) {
        const QString fromSuggested = QFileInfo(suggested).suffix().toLower();
        extension = !suggested.isEmpty() && kExtensions.contains(fromSuggested) ? fromSuggested : extensionForMime(mime);
    }

    if (!QDir().mkpath(request.into))
        return Failure{QStringLiteral("Couldn't make the folder \u201C%1\u201D.").arg(request.into).toStdString()};

    std::string base;
    if (request.name)
        base = *request.name;
    else if (!suggested.isEmpty())
        base = QFileInfo(suggested).completeBaseName().toStdString();
    else
        base = QFileInfo(request.link.path()).completeBaseName().toStdString();
    // Cleaning turns slashes into spaces, so a name from the caller or the site stays a single
    // file name inside the folder.
    const QString cleaned = QString::fromStdString(clean(base));

    const QDir dir(request.into);
    const QString target = QString::fromStdString(freeNumberedName(dir.filePath(cleaned + "." + extension).toStdString()));
    // QFile::copy does not overwrite: if a file takes the chosen name in the meantime, this fails
    // and that file is left alone.
    if (!QFile::copy(tempPath, target))
        return Failure{QStringLiteral("Couldn't save \u201C%1\u201D.").arg(QFileInfo(target).fileName()).toStdString()};

    const auto media = av::MediaFile::open(target.toStdString());
    const double duration = media ? media->duration() : 0;
    // Written as a negated >= so that a NaN duration is refused as well as one under a second. The
    // copy is removed, so a refused download leaves no track behind.
    if (!media || !media->firstTrack(av::MediaType::audio) || !(duration >= 1.0)) {
        QFile::remove(target);
        return Failure{kNotPlayable};
    }

    QString entry = QFileInfo(target).fileName() + "\n";
    entry += "  Downloaded: " + QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + "\n";
    entry += "  File: " + request.link.toString(QUrl::FullyEncoded) + "\n";
    entry += "  Found on: " + QString::fromStdString(request.sourcePage.value_or("not given")) + "\n";
    entry += "  Licence: " + QString::fromStdString(request.licence.value_or("not given")) + "\n\n";
    const QString sources = dir.filePath(QStringLiteral("Sources.txt"));
    const QByteArray bytes = entry.toUtf8();
    QFile existing(sources);
    QString why;
    if (existing.exists() && existing.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        // An entry is added whole or not at all: a disk that takes only part
        // of it gets the file back as it was, so the next entry does not
        // continue a cut-off line.
        const qint64 before = existing.size();
        // Unbuffered, write() reports what the system really took, so a short count shows a full
        // disk here. An fsync that answers EINVAL or ENOTSUP counts as success, because some file
        // systems cannot sync.
        if (existing.write(bytes) != bytes.size()) {
            why = existing.errorString();
        } else if (::fsync(existing.handle()) != 0 && errno != EINVAL && errno != ENOTSUP) {
            why = QString::fromLocal8Bit(std::strerror(errno));
        }
        if (!why.isEmpty()) existing.resize(before);
    } else {
        replaceFileWhole(sources, bytes, &why);
    }
    // The file is a note beside the music; the download stands without it.
    if (!why.isEmpty())
        qWarning().noquote() << "Couldn't note" << QFileInfo(target).fileName() << "in" << sources << ":" << why;
    return target;
}

void complete(const std::shared_ptr<Download>& d) {
    if (d->finished) return;
    d->finished = true;
    QNetworkReply* reply = d->reply;
    // Capturing d keeps the temporary file in place until store() has copied it. The manager goes
    // through deleteLater because this can run inside a signal of its own reply.
    const auto finish = [d](Result result) {
        d->temp.reset();  // removes the temporary download on every way out
        d->manager->deleteLater();
        d->done(std::move(result));
    };
    // The order of these checks picks the message: our own refusal first, then a failure without
    // any HTTP status, then a bad status, then a transfer that broke after a good one. Qt reports
    // a 404 as an error too, so the status has to be looked at before the general error.
    if (d->failure) return finish(Failure{*d->failure});
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() && reply->error() != QNetworkReply::NoError)
        return finish(Failure{"Couldn't download it: " + reply->errorString().toStdString()});
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        return finish(Failure{"The site answered " + std::to_string(status.toInt()) + "; that link didn't give a file."});
    if (reply->error() != QNetworkReply::NoError)
        return finish(Failure{"Couldn't download it: " + reply->errorString().toStdString()});
    d->temp->write(reply->readAll());
    // store() reads the file by its path, so bytes still in this object's buffer would be missing
    // from the copy.
    d->temp->flush();
    if (d->temp->size() > kSizeLimit) return finish(Failure{kTooBig});

    // Probing and storing read the file: off the main thread, with the end
    // of the download (and the last hold on it) back on the main thread.
    runThenOnMain(
        backgroundWork(), nullptr,
        [request = d->request, path = d->temp->fileName(), size = d->temp->size(), mime = d->mime,
         suggested = d->suggested] { return store(request, path, size, mime, suggested); },
        finish);
}

// Headers are in: refuse a failed status, a web page or an announced size
// over the limit before any of the body is kept.
void checkHead(const std::shared_ptr<Download>& d) {
    QNetworkReply* reply = d->reply;
    d->mime = reply->header(QNetworkRequest::ContentTypeHeader).toString().section(QLatin1Char(';'), 0, 0).trimmed();
    d->suggested = suggestedName(reply->rawHeader("Content-Disposition"));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTML error page with status 404 is thus reported as "The site answered 404", not as a web
    // page link.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) return;  // reported when finished
    if (status.isValid() && (status.toInt() >= 300 && status.toInt() < 400)) return;
    if (d->mime.startsWith(QLatin1String("text/")) || d->mime.contains(QLatin1String("html")) ||
        d->mime.contains(QLatin1String("json"))) {
        d->failure = kWebPage;
    } else if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kSizeLimit) {
        // A missing Content-Length reads as 0 and passes; the check on readyRead then holds the
        // limit.
        d->failure = kTooBig;
    }
    // The failure must be set before abort(), which emits finished and so leads into complete().
    if (d->failure) reply->abort();
}

}  // namespace

// Each forbidden character becomes a space, and inner runs stay: "AC/DC: Live" gives "AC DC
// Live". The cut at 80 counts graphemes, so an accented letter or emoji is not split.
std::string clean(const std::string& name) {
    QString text = QString::fromStdString(name);
    for (QChar& c : text) {
        static const QString forbidden = QStringLiteral("/\\:?%*|\"<>");
        if (forbidden.contains(c) || c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    text = trimmedBlanks(text);
    if (text.isEmpty()) return "Music";
    return graphemes(text).mid(0, 80).join(QString()).toStdString();
}

// An unsaved project, with no path or an empty one, uses the folder under home. Nothing is created
// here; store() makes the folder.
QString folder(const std::optional<QString>& projectFile, const QString& home) {
    if (projectFile && !projectFile->isEmpty())
        return QFileInfo(*projectFile).absoluteDir().filePath(QStringLiteral("Downloaded Music"));
    return QDir(home).filePath(QStringLiteral(".local/share/Quillframe/Downloaded Music"));
}

// A refused link or a temporary file that cannot be opened calls done before fetch() returns, so
// callers must be ready for that.
void fetch(const Request& request, std::function<void(Result)> done) {
    const QString scheme = request.link.scheme();
    if (!(scheme == QLatin1String("https") || (request.allowFiles && scheme == QLatin1String("file")))) {
        done(Failure{"Use an https link to the audio file."});
        return;
    }
    auto d = std::make_shared<Download>();
    d->request = request;
    d->done = std::move(done);
    d->temp = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("quillframe-download-XXXXXX")));
    if (!d->temp->open()) {
        d->done(Failure{"Couldn't download it: " + d->temp->errorString().toStdString()});
        return;
    }
    d->manager = new QNetworkAccessManager;
    QNetworkRequest get(request.link);
    // Counts time without any bytes moving, not the whole transfer, so a slow but steady download
    // goes on.
    get.setTransferTimeout(120'000);
    get.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Quillframe"));
    if (request.tls) get.setSslConfiguration(*request.tls);
    d->reply = d->manager->get(get);
    d->reply->setParent(d->manager);
    // Qt's network thread reads no further ahead than this, so what arrives
    // between two looks at the size stays small.
    d->reply->setReadBufferSize(1 << 20);
    // With the manager as context, these connections end when it is deleted.
    QObject::connect(d->reply, &QNetworkReply::metaDataChanged, d->manager, [d] { checkHead(d); });
    // The size cap holds while the body streams in: the download stops the
    // moment it passes 200 MiB, whatever the server announced.
    QObject::connect(d->reply, &QNetworkReply::readyRead, d->manager, [d] {
        if (d->failure) return;
        const QVariant status = d->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The body of a failed status stays out of the temporary file; complete() reports the
        // status.
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) return;
        d->temp->write(d->reply->readAll());
        if (d->temp->size() > kSizeLimit) {
            d->failure = kTooBig;
            d->reply->abort();
        }
    });
    QObject::connect(d->reply, &QNetworkReply::finished, d->manager, [d] { complete(d); });
}

}  // namespace qf::MediaDownload
