#pragma once

// The process-wide transcript store: what was said in each media file, made
// on this computer in the background, one file at a time, and cached on disk
// as "Transcripts/<cache name>.5.json" in the app data folder. Files are keyed
// by their path. Main thread only; the recognition runs on the store's worker.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "model/transcript.h"

namespace qf {

class SerialQueue;

class Transcripts : public QObject {
    Q_OBJECT
public:
    enum class State { waiting, working, ready, failed, unsupported };

    // What one transcription gave.
    struct Heard {
        enum class Kind { transcript, unsupported, nothing };
        Kind kind = Kind::nothing;
        Transcript transcript;     // kind transcript
        std::string languageName;  // kind unsupported: the language no model speaks
        // The sound stopped before its end: the words are only part of it.
        bool partial = false;
    };
    using Transcriber = std::function<Heard(const std::string& path)>;
    // Puts a cache file's bytes in place; runs on the store's worker.
    using CacheWriter = std::function<void(const QString& cache, const QByteArray& bytes)>;

    // The language to recognise in: an installed locale, or none with the
    // chosen language's display name.
    struct Resolved {
        std::optional<std::string> locale;
        std::string name;
    };

    // What callers tell the user when no speech model is installed.
    static constexpr const char* kUnavailableText = "Hearing speech needs the speech model installed on this computer.";

    static Transcripts& shared();
    // A store that transcribes with `transcriber` (none: the speech reader)
    // and writes its cache files with `writer` (none: replaced whole).
    explicit Transcripts(Transcriber transcriber = {}, CacheWriter writer = {});
    ~Transcripts() override;

    // Path → transcription state of every file the store was asked about.
    const std::map<std::string, State>& states() const { return states_; }
    // The chosen language's display name while no model speaks it.
    const std::optional<std::string>& unsupportedLanguage() const { return unsupportedLanguage_; }
    const std::optional<std::string>& currentLanguage() const { return currentLanguage_; }

    // The transcript from memory, else from its cache file, else none.
    virtual std::optional<Transcript> transcript(const std::string& path);
    // Ready while a whole transcript is in memory; else the file's state, or
    // none when the store knows nothing of it.
    std::optional<State> state(const std::string& path) const;
    // Queues the file for transcription (at the front when `soon`) unless a
    // whole transcript exists. Without any speech model it does nothing.
    virtual void make(const std::string& path, bool soon);
    // Drops what the store knows of the file (it changed on disk); a pass in
    // work on it goes on but its result is not kept.
    void forget(const std::string& path);
    // Calls `done` on the main thread with the file's transcript: at once
    // when one is known, else when its transcription ends (none when that
    // failed), or with none once `limit` seconds pass, which answers every
    // caller waiting for that file. A failed file is not retried here.
    void ready(const std::string& path, double limit, QObject* context,
               std::function<void(std::optional<Transcript>)> done);

    // Resolves the language again and offers every known file again.
    void languageChanged();

    // One transcription in the language chosen now; changes no store state.
    static Heard transcribe(const std::string& path);
    // Locales the user can choose: those with an installed model.
    static std::vector<std::string> supportedLanguages();
    // The "speechLanguage" setting (the system's language when empty)
    // resolved to an installed model.
    static Resolved resolve();
    // The cache folder, created on every use.
    static QString folder();
    // The cache file of the media file at `path`.
    static QString cacheFile(const std::string& path);
    // Some speech model is installed on this computer.
    static bool available();

signals:
    // The states map changed.
    void statesChanged();
    void unsupportedLanguageChanged();

protected:
    void setState(const std::string& path, State s);
    void removeState(const std::string& path);

    std::map<std::string, State> states_;
    std::map<std::string, Transcript> loaded_;  // transcripts in memory

private:
    struct Waiter {
        long long id = 0;
        QPointer<QObject> context;
        std::function<void(std::optional<Transcript>)> done;
    };

    void resolveLanguage();
    std::optional<Transcript> load(const std::string& path);
    // Writes the transcript to `cache`, the cache file named for the sound
    // as it was when the pass began reading it, on the worker ahead of the
    // next pass; the callers waiting for the file are answered once it is
    // written.
    void save(const std::string& path, const Transcript& t, const QString& cache);
    void next();
    void complete(const std::string& path, Heard heard, const QString& cache);
    void answer(const std::string& path, const std::optional<Transcript>& t);

    Transcriber transcriber_;
    CacheWriter writer_;
    std::optional<std::string> currentLanguage_;
    std::optional<std::string> unsupportedLanguage_;
    std::vector<std::string> queue_;
    std::optional<std::string> working_;
    std::map<std::string, std::vector<Waiter>> waiters_;
    std::set<std::string> stale_;
    // Files whose last pass stopped part way: kept in memory for this run,
    // never cached, and transcribed again.
    std::set<std::string> partial_;
    std::set<std::string> retried_;
    long long lastWaiter_ = 0;
    std::unique_ptr<SerialQueue> worker_;
};

}  // namespace qf
