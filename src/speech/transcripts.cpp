#include "speech/transcripts.h"

#include <algorithm>
#include <utility>

#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QTimer>

#include "platform/core/app_paths.h"
#include "platform/core/cache_reading.h"
#include "platform/core/defaults.h"
#include "platform/core/main_thread.h"
#include "platform/core/serial_queue.h"
#include "platform/core/whole_file.h"
#include "platform/speech/recognizer.h"
#include "source/gate/playback_gate.h"
#include "source/reverse_audio.h"
#include "speech/speech_reader.h"

namespace qf {

namespace {

Q_LOGGING_CATEGORY(speechLog, "speech")

constexpr const char* kLanguageKey = "speechLanguage";

}  // namespace

Transcripts& Transcripts::shared() {
    static Transcripts* store = new Transcripts;  // lives as long as the process
    return *store;
}

Transcripts::Transcripts(Transcriber transcriber, CacheWriter writer)
    : transcriber_(transcriber ? std::move(transcriber) : Transcriber(&Transcripts::transcribe)),
      writer_(writer ? std::move(writer) : CacheWriter([](const QString& cache, const QByteArray& bytes) {
          // A disk without room for the whole transcript keeps the file that was there.
          replaceFileWhole(cache, bytes);
      })),
      worker_(std::make_unique<SerialQueue>("quillframe.transcripts")) {
    resolveLanguage();
}

Transcripts::~Transcripts() {
    // Finishes the pass in work before the members it reports to go.
    worker_.reset();
}

bool Transcripts::available() { return !speech::supportedLocales().empty(); }

// ---- language ---------------------------------------------------------------

Transcripts::Resolved Transcripts::resolve() {
    std::string requested = Defaults::shared().stringValue(kLanguageKey);
    if (requested.empty()) {
        const QLocale system = QLocale::system();
        // The plain "C" locale speaks the messages of the system: English.
        requested = system.language() == QLocale::C ? "en_US" : system.name().toStdString();
    }
    const QLocale locale(QString::fromStdString(requested));
    Resolved r;
    r.name = locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage
                 ? requested
                 : QLocale::languageToString(locale.language()).toStdString();
    r.locale = speech::supportedLocale(requested);
    return r;
}

void Transcripts::resolveLanguage() {
    const Resolved r = resolve();
    currentLanguage_ = r.locale;
    std::optional<std::string> unsupported;
    if (!r.locale) unsupported = r.name;
    if (unsupported != unsupportedLanguage_) {
        unsupportedLanguage_ = unsupported;
        emit unsupportedLanguageChanged();
    }
}

std::vector<std::string> Transcripts::supportedLanguages() { return speech::supportedLocales(); }

void Transcripts::languageChanged() {
    onMainThread(this, [this] {
        resolveLanguage();
        std::set<std::string> offered;
        for (const auto& [path, _] : loaded_) offered.insert(path);
        for (const auto& [path, s] : states_)
            if (s != State::working) offered.insert(path);
        loaded_.clear();
        partial_.clear();
        for (const auto& path : offered) states_.erase(path);
        if (!offered.empty()) emit statesChanged();
        for (const auto& path : offered) make(path, false);  // in path order
    });
}

// ---- cache ------------------------------------------------------------------

QString Transcripts::folder() { return appDataSubdir(QStringLiteral("Transcripts")); }

QString Transcripts::cacheFile(const std::string& path) {
    // ".4": heard with the check that only speech becomes words, which
    // since ".2" also tells a drip's or a whistle's lone pitch from a
    // voice's, and since ".3" a machine's repeated stroke (ticks, a motor,
    // a drum) from syllables; transcripts heard before it may hold words
    // made of drips or of a sewing machine's clatter. ".5": a pair of
    // channels that cancel when added is heard from one side, where before
    // it was heard as silence.
    return folder() + "/" + ReverseAudio::cacheName(QString::fromStdString(path)) + ".5.json";
}

std::optional<Transcript> Transcripts::load(const std::string& path) {
    // Ten hours of speech is a few megabytes; a file far larger is not one of ours.
    constexpr std::size_t kLargest = 64ull * 1024 * 1024;
    const auto bytes = readCacheFile(cacheFile(path), kLargest);
    if (!bytes) return std::nullopt;
    Transcript t;
    try {
        t = Transcript::decoded(bytes->toStdString());
    } catch (const json::CodingError&) {
        return std::nullopt;
    }
    // A transcript heard in another language is left on disk for that one.
    if (!t.language.empty() && currentLanguage_ && t.language != *currentLanguage_) return std::nullopt;
    loaded_[path] = t;
    return t;
}

void Transcripts::save(const std::string& path, const Transcript& t, const QString& cache) {
    // Making the text and writing it (a sync to the disk, and a look through
    // a folder of thousands of cache files for leftovers of killed writes)
    // is the worker's, so the window goes on meanwhile; the transcript is in
    // memory already. Callers waiting for the file hear of it once the file
    // is there, as a program that quits once answered expects.
    std::vector<Waiter> waiting;
    if (auto it = waiters_.find(path); it != waiters_.end()) {
        waiting = std::move(it->second);
        waiters_.erase(it);
    }
    runThenOnMain(
        *worker_, this,
        [t, cache, writer = writer_] {
            try {
                writer(cache, QByteArray::fromStdString(t.encoded()));
            } catch (const json::CodingError&) {
            }
        },
        [t, waiting = std::move(waiting)] {
            for (const auto& w : waiting)
                if (w.context) w.done(t);
        });
}

// ---- reading ----------------------------------------------------------------

std::optional<Transcript> Transcripts::transcript(const std::string& path) {
    if (auto it = loaded_.find(path); it != loaded_.end()) return it->second;
    return load(path);
}

std::optional<Transcripts::State> Transcripts::state(const std::string& path) const {
    if (loaded_.contains(path) && !partial_.contains(path)) return State::ready;
    auto it = states_.find(path);
    if (it == states_.end()) return std::nullopt;
    return it->second;
}

void Transcripts::setState(const std::string& path, State s) {
    auto it = states_.find(path);
    if (it != states_.end() && it->second == s) return;
    states_[path] = s;
    emit statesChanged();
}

void Transcripts::removeState(const std::string& path) {
    if (states_.erase(path)) emit statesChanged();
}

// ---- the queue --------------------------------------------------------------

void Transcripts::make(const std::string& path, bool soon) {
    if (!available()) return;
    if (loaded_.contains(path) && !partial_.contains(path)) return;
    if (working_ == path && stale_.contains(path)) {
        setState(path, State::waiting);
        return;
    }
    if (!partial_.contains(path) && load(path)) {
        setState(path, State::ready);
        return;
    }
    if (working_ == path) return;
    retried_.erase(path);  // asked again: a stopped pass may be retried again
    auto queued = std::find(queue_.begin(), queue_.end(), path);
    if (queued != queue_.end()) {
        if (!soon) return;
        queue_.erase(queued);
        queue_.insert(queue_.begin(), path);
    } else if (soon) {
        queue_.insert(queue_.begin(), path);
    } else {
        queue_.push_back(path);
    }
    setState(path, State::waiting);
    next();
}

void Transcripts::next() {
    if (working_ || queue_.empty()) return;
    const std::string path = queue_.front();
    queue_.erase(queue_.begin());
    working_ = path;
    setState(path, State::working);
    // A caller waiting for the file skips the wait for playback to stop.
    const bool urgent = waiters_.contains(path);
    runThenOnMain(
        *worker_, this,
        [path, urgent, transcriber = transcriber_] {
            if (!urgent) PlaybackGate::waitUntilIdle();
            // The cache name is taken from the file as it is before it is
            // read: a file recorded over during the pass gets a new name, so
            // these words are never found as the new sound's.
            std::pair<Heard, QString> pass;
            pass.second = cacheFile(path);
            pass.first = transcriber(path);
            return pass;
        },
        [this, path](std::pair<Heard, QString> pass) { complete(path, std::move(pass.first), pass.second); });
}

void Transcripts::complete(const std::string& path, Heard heard, const QString& cache) {
    working_.reset();
    if (heard.kind == Heard::Kind::unsupported) {
        if (unsupportedLanguage_ != heard.languageName) {
            unsupportedLanguage_ = heard.languageName;
            emit unsupportedLanguageChanged();
        }
        setState(path, State::unsupported);
        answer(path, std::nullopt);
        next();
        return;
    }
    std::optional<Transcript> t;
    if (heard.kind == Heard::Kind::transcript) t = std::move(heard.transcript);

    if (stale_.erase(path)) {
        auto s = states_.find(path);
        if (s != states_.end() && s->second == State::waiting) {
            queue_.push_back(path);
            next();
            return;
        }
        removeState(path);
    } else if (t) {
        loaded_[path] = *t;
        if (heard.partial) {
            // Cut short: what was heard is shown for now, but not cached as
            // the whole file; the file is transcribed again once.
            qCInfo(speechLog) << "transcript of" << QString::fromStdString(path) << "stopped part way";
            partial_.insert(path);
            if (retried_.insert(path).second) {
                queue_.push_back(path);
                setState(path, State::waiting);
            } else {
                setState(path, State::ready);
            }
        } else {
            partial_.erase(path);
            retried_.erase(path);
            setState(path, State::ready);
            save(path, *t, cache);
            next();
            return;
        }
    } else {
        setState(path, State::failed);
    }
    answer(path, t);
    next();
}

void Transcripts::answer(const std::string& path, const std::optional<Transcript>& t) {
    auto it = waiters_.find(path);
    if (it == waiters_.end()) return;
    auto waiting = std::move(it->second);
    waiters_.erase(it);
    for (auto& w : waiting)
        if (w.context) w.done(t);
}

void Transcripts::forget(const std::string& path) {
    loaded_.erase(path);
    partial_.erase(path);
    removeState(path);
    if (working_ == path) stale_.insert(path);
}

void Transcripts::ready(const std::string& path, double limit, QObject* context,
                        std::function<void(std::optional<Transcript>)> done) {
    if (!partial_.contains(path))
        if (auto t = transcript(path)) return done(std::move(t));
    const auto known = states_.find(path);
    if (!available() || (known != states_.end() && known->second == State::failed)) return done(std::nullopt);
    make(path, true);
    // make() may have found it cached after all.
    if (loaded_.contains(path) && !partial_.contains(path)) return done(loaded_.at(path));
    const long long id = ++lastWaiter_;
    waiters_[path].push_back({id, QPointer<QObject>(context), std::move(done)});
    // The limit releases every caller still waiting for the file, but only
    // while this call is among them: an answered call's timer must not cut
    // short a later call's wait.
    QTimer::singleShot(static_cast<int>(std::max(0.0, limit) * 1000), this, [this, path, id] {
        auto it = waiters_.find(path);
        if (it == waiters_.end()) return;
        if (std::any_of(it->second.begin(), it->second.end(), [id](const Waiter& w) { return w.id == id; }))
            answer(path, std::nullopt);
    });
}

// ---- one transcription ----------------------------------------------------

Transcripts::Heard Transcripts::transcribe(const std::string& path) {
    Heard heard;
    if (!available()) return heard;
    const Resolved language = resolve();
    if (!language.locale) {
        heard.kind = Heard::Kind::unsupported;
        heard.languageName = language.name;
        return heard;
    }
    std::string error;
    auto result = SpeechReader::read(path, *language.locale, &error);
    if (!result) {
        qCInfo(speechLog) << "no transcript of" << QString::fromStdString(path) << ":" << QString::fromStdString(error);
        return heard;
    }
    heard.kind = Heard::Kind::transcript;
    heard.transcript = std::move(result->transcript);
    heard.partial = result->partial;
    return heard;
}

}  // namespace qf
