// The transcript store's queue, cache, waits and language, with a
// transcription the tests control.

#include <condition_variable>
#include <mutex>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QThread>
#include <QTimer>

#include "speech/transcripts.h"
#include "speech_fixture.h"

namespace qf::test {
namespace {

using State = Transcripts::State;
using Heard = Transcripts::Heard;

// Transcriptions held until the test lets them go, one answer queued per path.
class ScriptedTranscriber {
public:
    // The returned closure keeps a pointer to this object, so the script has to outlive any store
    // that may still call it. The store runs it off the main thread: a pass can sit blocked here
    // while the test spins the main loop.
    Transcripts::Transcriber function() {
        return [this](const std::string& path) {
            std::unique_lock lock(mutex_);
            // Recorded before the wait, so started() already counts a pass that is still held.
            // Tests use this to know that a pass has begun.
            started_.push_back(path);
            changed_.notify_all();
            // The wait gives up the mutex, which lets the test queue answers or release passes
            // meanwhile. A permit given before the pass arrives is not lost: hold(), releaseOne(),
            // then a pass finds released_ at 1, takes it down to 0 and goes straight through, and
            // the next pass blocks.
            changed_.wait(lock, [&] { return released_ > 0 || !holding_; });
            if (released_ > 0) --released_;
            Heard h;
            // A path with no answer left yields a default Heard, which the store turns into
            // State::failed. Tests that want a failed file simply queue nothing for it.
            auto it = answers_.find(path);
            if (it != answers_.end() && !it->second.empty()) {
                h = it->second.front();
                it->second.erase(it->second.begin());
            }
            return h;
        };
    }
    // Answers for one path are handed out in the order queued, one per pass, so the second call
    // here scripts the second pass on that file.
    void answer(const std::string& path, Heard h) {
        std::lock_guard lock(mutex_);
        answers_[path].push_back(std::move(h));
    }
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void releaseOne() {
        std::lock_guard lock(mutex_);
        ++released_;
        changed_.notify_all();
    }
    // Opens the gate for later passes too, until hold() is called again. Unlike releaseOne() it
    // leaves no permit behind that could let a pass slip through a later hold().
    void releaseAll() {
        std::lock_guard lock(mutex_);
        holding_ = false;
        changed_.notify_all();
    }
    std::vector<std::string> started() {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::vector<Heard>> answers_;
    std::vector<std::string> started_;
    // Passes run through freely unless a test calls hold() first, so without it the answer must be
    // queued before the store is asked for the file.
    bool holding_ = false;
    int released_ = 0;
};

// The language is fixed to en_US, the model that the settings "en_US", "en_GB" and "en" lead to in
// these tests.
Heard heard(std::vector<Transcript::Word> words, bool partial = false) {
    Heard h;
    h.kind = Heard::Kind::transcript;
    h.transcript = Transcript{std::move(words), "en_US"};
    h.partial = partial;
    return h;
}

// Gives each test three small files and one script. The files hold plain text rather than sound,
// which is enough because the scripted transcriber looks at nothing but the path.
class TranscriptsTest : public SpeechFixture {
protected:
    void SetUp() override {
        SpeechFixture::SetUp();
        // The skip returns from SetUp and keeps the test body from running, so no test indexes
        // into an empty `paths`.
        if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
        for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
            writeFile(temp.file(name), QByteArray("sound of ") + name);
            paths.push_back(temp.str(name));
        }
    }
    // Lets go of a pass still held when the fixture goes, before the script's mutex and condition
    // variable are destroyed as members.
    ~TranscriptsTest() override { script.releaseAll(); }

    // A file the store has no state for compares unequal to any State, so this goes on spinning
    // until the state appears or spinUntil's 60 s are over.
    bool settled(Transcripts& store, const std::string& path, State s) {
        return spinUntil([&] { return store.state(path) == s; });
    }
    // Waits for the pass on the file to end: a caller waiting for it is
    // answered once its transcript is written to the cache.
    std::optional<Transcript> heardAndKept(Transcripts& store, const std::string& path) {
        bool answered = false;
        std::optional<Transcript> got;
        QObject context;
        store.ready(path, 60, &context, [&](std::optional<Transcript> t) {
            answered = true;
            got = std::move(t);
        });
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can't be used in a function that
        // returns a value. On a timeout the result is empty, and the caller's own ASSERT_TRUE
        // stops the test.
        EXPECT_TRUE(spinUntil([&] { return answered; }));
        return got;
    }

    ScriptedTranscriber script;
    std::vector<std::string> paths;
};

TEST_F(TranscriptsTest, ATranscriptIsCachedAndFoundAgainWithoutTranscribing) {
    const auto& a = paths[0];
    script.answer(a, heard({{0.5, 0.9, "hello"}, {1.0, 1.4, "there."}}));
    {
        // The inner scope ends this store before the next is made, so whatever `later` knows must
        // come from the cache file and not from memory.
        Transcripts store(script.function());
        store.make(a, false);
        ASSERT_TRUE(heardAndKept(store, a));
        EXPECT_EQ(store.state(a), State::ready);
        EXPECT_EQ(store.transcript(a)->text(), "hello there.");
        EXPECT_TRUE(QFile::exists(Transcripts::cacheFile(a)));
    }
    ScriptedTranscriber never;
    Transcripts later(never.function());
    later.make(a, false);
    // Checked without spinning the loop: make() itself finds the cache file. Had it queued a pass,
    // the state would not be ready yet and `never` would have been started.
    EXPECT_EQ(later.state(a), State::ready);
    EXPECT_EQ(later.transcript(a)->words.size(), 2u);
    EXPECT_TRUE(never.started().empty());

    // Another language's cache is left alone and the file is heard again.
    Defaults::shared().set("speechLanguage", "en_GB");  // served by the en_US model
    // Written in the store's own encoding, at the place where the store looks for this file, so
    // that it is the language that rules it out.
    Transcript other{{{0, 1, "bonjour"}}, "fr_FR"};
    QFile file(Transcripts::cacheFile(paths[1]));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(other.encoded()));
    file.close();
    script.answer(paths[1], heard({{0, 1, "hello"}}));
    Transcripts third(script.function());
    // Nothing has been made for this file yet, so a transcript here could have come from the
    // French cache alone.
    EXPECT_FALSE(third.transcript(paths[1]));
    third.make(paths[1], false);
    ASSERT_TRUE(settled(third, paths[1], State::ready));
    EXPECT_EQ(third.transcript(paths[1])->words[0].text, "hello");
}

TEST_F(TranscriptsTest, TheWindowGoesOnWhileATranscriptIsWrittenToASlowDisk) {
    // A disk that takes its time: the write is held until the test lets it go.
    std::mutex mutex;
    std::condition_variable changed;
    bool writing = false, letGo = false, onMainThread = false;
    // What this captures is declared before the store and so destroyed after it, which keeps the
    // references good for a write still going on as the store shuts down.
    const auto slowDisk = [&](const QString& cache, const QByteArray& bytes) {
        std::unique_lock lock(mutex);
        writing = true;
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        changed.notify_all();
        // Held on the main thread nothing could let it go: a bound, so that
        // such a store fails here rather than hangs.
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return letGo; });
        writeFile(cache, bytes);
    };
    const auto& a = paths[0];
    script.answer(a, heard({{0.5, 0.9, "hello"}, {1.0, 1.4, "there."}}));
    Transcripts store(script.function(), slowDisk);
    QObject context;
    bool answered = false;
    std::optional<Transcript> got;
    // ready() by itself queues the file; no make() is needed before it.
    store.ready(a, 60, &context, [&](std::optional<Transcript> t) {
        answered = true;
        got = std::move(t);
    });
    ASSERT_TRUE(spinUntil([&] {
        std::lock_guard lock(mutex);
        return writing;
    }));
    // Read without the lock, yet in order: it was set under the same lock as `writing`, which the
    // loop above has already seen as true.
    EXPECT_FALSE(onMainThread) << "the cache file was written on the main thread";

    // While the disk holds the write, the store answers from memory and the
    // main loop keeps serving.
    EXPECT_EQ(store.state(a), State::ready);
    ASSERT_TRUE(store.transcript(a));
    EXPECT_EQ(store.transcript(a)->text(), "hello there.");
    bool served = false;
    // A zero timer fires from the event loop, so it is served only if the main thread is not stuck
    // behind the write.
    QTimer::singleShot(0, &context, [&] { served = true; });
    ASSERT_TRUE(spinUntil([&] { return served; }));
    // A caller waiting for the file hears once the file is there.
    EXPECT_FALSE(answered) << "answered before the cache file was written";
    EXPECT_FALSE(QFile::exists(Transcripts::cacheFile(a)));
    {
        std::lock_guard lock(mutex);
        letGo = true;
        changed.notify_all();
    }
    ASSERT_TRUE(spinUntil([&] { return answered; }));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->text(), "hello there.");
    EXPECT_TRUE(QFile::exists(Transcripts::cacheFile(a)));
    ScriptedTranscriber never;
    Transcripts later(never.function());
    // Compares the transcripts themselves rather than their text, so the cache must give back what
    // the waiting caller was given.
    EXPECT_EQ(later.transcript(a), got);
}

TEST_F(TranscriptsTest, WhatWasHeardIsNeverCachedAsTheSoundOfAFileChangedMeanwhile) {
    // A file recorded over (or replaced) while it is being heard: the words
    // belong to the sound that was read, so a later look-up of the new file
    // must not find them.
    struct Case {
        // Serves as the failure message and, with spaces turned into dashes, as the file name:
        // "written longer" becomes written-longer.wav.
        const char* what;
        std::function<void(const QString&)> change;
    };
    const std::vector<Case> cases{
        {"written longer", [](const QString& f) { writeFile(f, QByteArray(4096, 'x')); }},
        {"written again at the same length, later",
         [](const QString& f) {
             // Read in a lambda called on the spot, so that the file is closed again before it is
             // overwritten.
             const QByteArray old = [&] { QFile in(f); in.open(QIODevice::ReadOnly); return in.readAll(); }();
             writeFile(f, QByteArray(old.size(), 'y'));
             QFile touched(f);
             touched.open(QIODevice::ReadWrite);
             // The length stays at 19 bytes, so the time has to tell the two apart. It is set 120
             // s ahead because two writes in quick succession could carry the same time stamp. Qt
             // needs the file open to set it.
             touched.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime);
         }},
        {"replaced by another file",
         [](const QString& f) {
             const QString other = f + ".new";
             writeFile(other, "another recording");
             // QFile::rename does not overwrite, so the old file has to go first.
             QFile::remove(f);
             QFile::rename(other, f);
         }},
    };
    for (const auto& c : cases) {
        const std::string path = temp.str(QString(c.what).replace(QLatin1Char(' '), QLatin1Char('-')) + ".wav");
        const QString file = QString::fromStdString(path);
        writeFile(file, "the first recording");
        {
            // The change is made from inside the transcription, when the store has already begun
            // its pass and before it gets the words to keep.
            Transcripts store([&](const std::string& p) {
                c.change(QString::fromStdString(p));
                return heard({{0.5, 0.9, "first"}, {1.0, 1.4, "recording."}});
            });
            store.make(path, false);
            // The store still reaches ready with the words it was given; it is the next store,
            // which has just the cache to go by, that must not find them.
            ASSERT_TRUE(settled(store, path, State::ready)) << c.what;
        }
        ScriptedTranscriber never;
        Transcripts later(never.function());
        EXPECT_FALSE(later.transcript(path)) << c.what << ": the old words were cached for the new sound";
    }
}

TEST_F(TranscriptsTest, APassCutShortIsNotCachedAndIsDoneAgain) {
    const auto& a = paths[0];
    script.hold();
    script.answer(a, heard({{0.5, 0.9, "hello"}}, true));
    script.answer(a, heard({{0.5, 0.9, "hello"}, {1.0, 1.4, "again"}}));
    Transcripts store(script.function());
    store.make(a, true);
    // One permit for two scripted passes: the first returns its partial answer, the second blocks
    // at the gate. That holds the state between them still for the checks below.
    script.releaseOne();
    // The part heard shows at once, but the file waits for a second pass.
    ASSERT_TRUE(spinUntil([&] { return store.transcript(a).has_value(); }));
    EXPECT_EQ(store.transcript(a)->text(), "hello");
    EXPECT_NE(store.state(a), State::ready);
    EXPECT_FALSE(QFile::exists(Transcripts::cacheFile(a)));
    script.releaseAll();
    ASSERT_TRUE(heardAndKept(store, a));
    EXPECT_EQ(store.state(a), State::ready);
    EXPECT_EQ(store.transcript(a)->text(), "hello again");
    EXPECT_EQ(script.started().size(), 2u);
    EXPECT_TRUE(QFile::exists(Transcripts::cacheFile(a)));

    // Cut short twice in a row: kept for this run, still not cached, and
    // asking again tries once more.
    const auto& b = paths[1];
    script.answer(b, heard({{0, 1, "one"}}, true));
    script.answer(b, heard({{0, 1, "one"}}, true));
    store.make(b, false);
    // Two passes on the first file and two on this one make 4. The count rises as a pass begins,
    // so the state is needed as well to know that the fourth has ended.
    ASSERT_TRUE(spinUntil([&] { return script.started().size() == 4 && store.state(b) == State::ready; }));
    EXPECT_FALSE(QFile::exists(Transcripts::cacheFile(b)));
    store.make(b, false);
    EXPECT_EQ(store.state(b), State::working);
    ASSERT_TRUE(spinUntil([&] { return script.started().size() == 5; }));
}

TEST_F(TranscriptsTest, TheQueueTakesOneFileAtATimeAndSoonGoesFirst) {
    const auto& [a, b, c] = std::tie(paths[0], paths[1], paths[2]);
    script.hold();
    Transcripts store(script.function());
    store.make(a, false);
    store.make(b, false);
    store.make(c, false);
    // With the first file held at the gate the other two stay queued, so the calls below reorder a
    // queue that cannot move.
    ASSERT_TRUE(spinUntil([&] { return script.started().size() == 1; }));
    EXPECT_EQ(store.state(a), State::working);
    store.make(a, true);  // in work: nothing changes
    store.make(c, true);  // moves to the front
    store.make(b, false);  // keeps its place
    EXPECT_EQ(store.state(c), State::waiting);
    script.releaseAll();
    // No answers were queued, so all three fail. The second file is the last in the order a, c, b,
    // and its failure means that the queue is done.
    ASSERT_TRUE(spinUntil([&] { return script.started().size() == 3 && store.states().at(b) == State::failed; }));
    EXPECT_EQ(script.started(), (std::vector<std::string>{a, c, b}));
    // Nothing heard: failed, and asking again tries again.
    store.make(b, false);
    EXPECT_EQ(store.state(b), State::working);
}

TEST_F(TranscriptsTest, ForgettingDuringAPassDropsItsResult) {
    const auto& a = paths[0];
    script.hold();
    script.answer(a, heard({{0, 1, "old"}}));
    script.answer(a, heard({{0, 1, "new"}}));
    Transcripts store(script.function());
    std::optional<Transcript> answered;
    bool called = false;
    store.make(a, false);
    ASSERT_TRUE(spinUntil([&] { return script.started().size() == 1; }));
    // This caller joins the pass that is about to be forgotten. forget() neither answers it nor
    // drops it: it is carried over to the pass asked for next.
    store.ready(a, 30, &store, [&](std::optional<Transcript> t) {
        called = true;
        answered = std::move(t);
    });
    store.forget(a);
    EXPECT_FALSE(store.state(a));
    store.make(a, false);
    // Waiting, not working: the forgotten pass still occupies the transcriber, and the new one
    // can't start until it returns.
    EXPECT_EQ(store.state(a), State::waiting);
    script.releaseAll();
    // Answered by the second pass only, once its transcript is written.
    ASSERT_TRUE(spinUntil([&] { return called; }));
    EXPECT_EQ(store.state(a), State::ready);
    EXPECT_EQ(store.transcript(a)->words[0].text, "new");
    EXPECT_EQ(answered->words[0].text, "new");

    // Forgotten without asking again: no state, nothing kept.
    const auto& b = paths[1];
    script.hold();
    script.answer(b, heard({{0, 1, "gone"}}));
    store.make(b, false);
    ASSERT_TRUE(spinUntil([&] { return store.state(b) == State::working; }));
    store.forget(b);
    script.releaseAll();
    ASSERT_TRUE(spinUntil([&] { return script.started().size() == 3; }));
    // The condition is never true, so this just runs the main loop for 0.2 s, giving a result that
    // should have been dropped time to arrive.
    spinUntil([] { return false; }, 0.2);
    EXPECT_FALSE(store.state(b));
    EXPECT_FALSE(store.transcript(b));
}

TEST_F(TranscriptsTest, WaitsEndAtTheirLimitForEveryCallerOfTheFile) {
    const auto& a = paths[0];
    script.hold();
    script.answer(a, heard({{0, 1, "late"}}));
    Transcripts store(script.function());
    int answers = 0;
    int empty = 0;
    auto count = [&](std::optional<Transcript> t) {
        ++answers;
        if (!t) ++empty;
    };
    store.ready(a, 0.2, &store, count);
    store.ready(a, 30, &store, count);
    // The first caller's 0.2 s limit ends the wait for both. The second asked for 30 s, so two
    // answers within 5 s show that it did not wait for its own limit.
    ASSERT_TRUE(spinUntil([&] { return answers == 2; }, 5));
    EXPECT_EQ(empty, 2);
    EXPECT_EQ(store.state(a), State::working);  // the pass goes on
    script.releaseAll();
    ASSERT_TRUE(settled(store, a, State::ready));
    // A limit of 0 leaves no time to wait, and the loop is not spun before the count is checked:
    // the callback runs inside ready() itself.
    store.ready(a, 0, &store, count);
    EXPECT_EQ(answers, 3);  // at once from memory
    EXPECT_EQ(empty, 2);

    // A failed file answers nothing at once and is not tried again.
    const auto& b = paths[1];
    store.make(b, false);
    ASSERT_TRUE(settled(store, b, State::failed));
    store.ready(b, 30, &store, count);
    EXPECT_EQ(answers, 4);
    // One pass for each of the two files; the last ready() added none. A new try after a failure
    // takes make().
    EXPECT_EQ(script.started().size(), 2u);
}

TEST_F(TranscriptsTest, ALanguageWithoutAModelIsUnsupported) {
    Defaults::shared().set("speechLanguage", "fr_FR");
    const auto heardNow = Transcripts::transcribe(paths[0]);
    EXPECT_EQ(heardNow.kind, Heard::Kind::unsupported);
    EXPECT_EQ(heardNow.languageName, "French");

    Transcripts store;  // the real transcription
    EXPECT_EQ(store.unsupportedLanguage(), std::optional<std::string>("French"));
    EXPECT_FALSE(store.currentLanguage());
    // Starts out filled, so that finding it empty later proves the callback ran and brought no
    // transcript.
    std::optional<Transcript> answered{Transcript{}};
    store.ready(paths[0], 30, &store, [&](std::optional<Transcript> t) { answered = std::move(t); });
    ASSERT_TRUE(settled(store, paths[0], State::unsupported));
    EXPECT_FALSE(answered);

    Defaults::shared().set("speechLanguage", "en");
    store.languageChanged();
    // The change takes effect through the main loop, so the old answer may stand for a while after
    // languageChanged() returns. The plain "en" then resolves to en_US.
    ASSERT_TRUE(spinUntil([&] { return !store.unsupportedLanguage(); }));
    EXPECT_EQ(store.currentLanguage(), std::optional<std::string>("en_US"));
    EXPECT_EQ(Transcripts::supportedLanguages(), std::vector<std::string>{"en_US"});
}

}  // namespace
}  // namespace qf::test
