// The update check against a loopback HTTPS server whose certificate is made
// at test time, its address given through the configuration: when it runs,
// what it sends, how it reads the answer, the offer and its three answers,
// the skipped version, and the addresses it refuses.

#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSslSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/loopback_tls.h"

#include "app/menu_bar.h"
#include "app/shortcuts.h"
#include "app/update_notifier.h"
#include "app_fixture.h"

namespace qf::test {
namespace {

// Answers every request with the body set, remembering the requests' heads.
class VersionServer final : public LoopbackTlsServer {
public:
    explicit VersionServer(const TempDir& dir) : LoopbackTlsServer(dir) {}
    // The path is part of the base on purpose: the notifier has to append to it, so a check
    // arrives as "GET /updates/api/version". With "http" the host and port stay the same, which
    // leaves the scheme as the one reason to refuse the address.
    QString base(const QString& scheme = "https") const {
        return QStringLiteral("%1://127.0.0.1:%2/updates").arg(scheme).arg(port());
    }
    // Holds for each later request until the next call. It leaves `endless` and the recorded heads
    // as they were.
    void answer(const QByteArray& json, int status = 200) {
        body = json;
        this->status = status;
    }

    // The same number as the `currentVersion` the fixture sets, so a test that never calls
    // answer() sees an installation that is up to date.
    QByteArray body = R"({"version": "1.9"})";
    int status = 200;
    // Instead of the body: an answer that never ends, the body's text and
    // then a blank at a time, with no length given.
    bool endless = false;
    // One entry per answered request, in order of arrival: the request line and headers, without
    // the blank line that ends them.
    QList<QByteArray> heads;

private:
    void serve(QSslSocket* socket) override {
        // A request may arrive in several pieces. The buffer is shared with the slot below, so it
        // outlives this call and lasts as long as the connection does.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // Nothing is answered before the blank line that ends the headers. A GET has no body,
            // so the request is complete at that point.
            if (!buffer->contains("\r\n\r\n")) return;
            heads << buffer->left(buffer->indexOf("\r\n\r\n"));
            if (endless) {
                // Chunk sizes are written in hexadecimal: a body of 2 MiB is announced as 200000.
                // The chunk of size zero that would end the answer is never sent, so the client
                // cannot learn the length in advance or see an end.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" +
                              QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n");
                // A child of the socket, so the blanks stop when the socket is deleted, which
                // happens once the client hangs up.
                auto* more = new QTimer(socket);
                QObject::connect(more, &QTimer::timeout, socket, [socket] { socket->write("1\r\n \r\n"); });
                more->start(100);
                return;
            }
            // The length is taken from the body itself, so even the 4 MiB answer is well-formed
            // HTTP and a refusal can't be blamed on a truncated reply.
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            // Closes only after the pending bytes are written, so the whole body still goes out.
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }
};

// Alerts answered by a script, which may act while its alert is up.
class HookPresenter final : public Presenter {
public:
    std::vector<AlertRequest> alerts;
    // Used from the front, one per alert. When none is left the second button is pressed, which in
    // the offer is Remind Me Later.
    std::deque<int> answers;
    std::function<void()> whileUp;  // runs once, while the next alert is up

    std::optional<QString> savePanel(const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> openPanel(const QStringList&) override { return std::nullopt; }
    QStringList importPanel(const std::vector<std::string>&) override { return {}; }
    int runAlert(const AlertRequest& alert) override {
        alerts.push_back(alert);
        // The hook is taken out before it runs, so an alert raised from inside it would not start
        // it again. The alert is already recorded by then, and its answer is not yet given.
        if (auto hook = std::exchange(whileUp, nullptr)) hook();
        if (answers.empty()) return kSecondButton;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};

class UpdateCheckTest : public AppFixture {
protected:
    // A fatal failure here keeps the test's body from running, so a missing certificate shows up
    // as this message and not as a string of failed checks.
    void SetUp() override { ASSERT_TRUE(https.ok) << "openssl could not make a test certificate"; }

    // Null and empty differ here: no argument gives a null string and selects the loopback server,
    // while "" is empty but not null and is passed on as a build without a server. Each call
    // replaces the previous notifier, so a reference from an earlier call must not be used
    // afterwards.
    UpdateNotifier& notifier(QString base = {}) {
        UpdateServices s;
        s.config.serverBase = base.isNull() ? https.base() : base;
        s.config.website = "https://example.invalid/quillframe";
        s.defaults = defaults.get();
        s.scheduler = &clock;
        s.presenter = [this] { return &alerts; };
        // Records the address in place of opening a browser, so tests can compare what the
        // Download button asked for.
        s.openUrl = [this](const QUrl& url) { opened << url; };
        s.currentVersion = "1.9";
        s.tls = https.trusting();
        made = std::make_unique<UpdateNotifier>(std::move(s));
        return *made;
    }
    // Runs one check to its end.
    void check(bool manual) {
        // Needs notifier() to have been called. The wait runs the event loop, which both the
        // client and the server in this process depend on. A timeout is a fatal failure in this
        // helper only: the calling test goes on to its next line.
        bool done = false;
        made->check(manual, [&] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60'000));
    }
    QStringList titles() const {
        QStringList out;
        for (const auto& a : alerts.alerts) out << a.message;
        return out;
    }

    // The order of these members matters. The server is built from `certs`, so that comes first;
    // `made` comes last and is therefore destroyed first, while the alerts, the list and the
    // server its callbacks refer to still exist.
    TempDir certs;
    VersionServer https{certs};
    HookPresenter alerts;
    QList<QUrl> opened;
    std::unique_ptr<UpdateNotifier> made;
};

// Parts compare as numbers, not as text: 10 is greater than 9, though "1.10" sorts before "1.9". A
// leading zero changes nothing, and when all shared parts are equal the longer version is the
// newer one, even if the extra part is 0.
TEST(UpdateCheck, VersionsCompareByTheirNumbers) {
    struct Case {
        const char* release;
        const char* current;
        bool newer;
    };
    for (const Case& c : std::vector<Case>{{"1.10", "1.9", true},  {"1.9", "1.10", false}, {"1.9", "1.9", false},
                                           {"0.1.0", "0.1", true}, {"2", "10", false},     {"1.2.3.4", "1.2.3", true},
                                           {"01.5", "1.5", false}, {"1.5", "0", true}})
        EXPECT_EQ(UpdateNotifier::isNewer(c.release, c.current), c.newer) << c.release << " vs " << c.current;
}

// A version is a JSON string of one to four numbers joined by single dots. The last case uses
// Arabic-Indic digits, which Unicode counts as digits but a version does not accept.
TEST(UpdateCheck, OnlyAWellFormedVersionIsAnAnswer) {
    for (const char* body : {R"({"version": "1.2.3.4.5"})", R"({"version": "v1.2"})", R"({"version": "1.2-beta"})",
                             R"({"version": "1.2 "})", R"({"version": "1..2"})", R"({"version": 1.2})", R"({"notes": []})",
                             R"(["1.2"])", "not json", R"({"version": "١.٢"})"})
        EXPECT_FALSE(UpdateNotifier::parse(body).has_value()) << body;
    // Four parts is the most allowed. Notes of the wrong type are dropped without spoiling the
    // version, and unknown keys are ignored.
    const auto plain = UpdateNotifier::parse(R"({"version": "1.2.3.4", "notes": "not a list", "extra": 1})");
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->version, "1.2.3.4");
    EXPECT_TRUE(plain->notes.isEmpty());

    nlohmann::json notes = nlohmann::json::array();
    // Note i repeats the letter 'a' + i, so the letter tells which notes survived: the twelfth,
    // index 11, is 'l'. Only the first is over-long, 250 characters cut to 200.
    for (int i = 0; i < 15; ++i) notes.push_back(std::string(i == 0 ? 250 : 10, char('a' + i)));
    const auto many = UpdateNotifier::parse(QByteArray::fromStdString(nlohmann::json{{"version", "2"}, {"notes", notes}}.dump()));
    ASSERT_TRUE(many.has_value());
    ASSERT_EQ(many->notes.size(), 12);
    EXPECT_EQ(many->notes[0], QString(200, 'a'));
    EXPECT_EQ(many->notes[11], QString(10, 'l'));
}

TEST(UpdateCheck, OnlyAnHttpsAddressIsAsked) {
    // The fixed path is added to whatever path the base has, and a slash at its end is not
    // doubled.
    EXPECT_EQ(UpdateNotifier::endpoint("https://updates.example.com"), QUrl("https://updates.example.com/api/version"));
    EXPECT_EQ(UpdateNotifier::endpoint("https://example.com/q/"), QUrl("https://example.com/q/api/version"));
    // Besides the wrong schemes, this covers a host with no scheme and a scheme with no host.
    for (const char* refused : {"", "http://updates.example.com", "ftp://example.com", "updates.example.com", "https://"})
        EXPECT_FALSE(UpdateNotifier::endpoint(refused).has_value()) << refused;
}

TEST_F(UpdateCheckTest, ADeveloperRunSchedulesNothingAndOtherRunsCheckAfterEightSecondsAndDaily) {
    UpdateNotifier& n = notifier();
    // Other tasks may already wait on the clock, so the test compares against this count and not
    // against zero.
    const std::size_t before = clock.pending();
    for (const QStringList& args : {QStringList{"quillframe", "--mcp"}, QStringList{"quillframe", "a.qfproj", "--x"}}) {
        EXPECT_FALSE(n.start(args));
        EXPECT_FALSE(n.scheduled());
        EXPECT_EQ(clock.pending(), before);
    }
    ASSERT_TRUE(n.start({"quillframe", "project.qfproj"}));
    // Two tasks: the first check and the repeating one.
    EXPECT_EQ(clock.pending(), before + 2);
    clock.advance(7.9);
    EXPECT_EQ(n.requests(), 0);
    clock.advance(0.1);
    EXPECT_EQ(n.requests(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return https.heads.size() == 1; }, 60'000));
    const QString head = QString::fromUtf8(https.heads[0]);
    EXPECT_TRUE(head.startsWith("GET /updates/api/version HTTP/1.1")) << head.toStdString();
    EXPECT_TRUE(head.contains("Accept-Language: en", Qt::CaseInsensitive)) << head.toStdString();
    EXPECT_TRUE(head.contains("User-Agent: Quillframe/1.9", Qt::CaseInsensitive)) << head.toStdString();
    // The repeating check counts from start(), not from the first check. At 8.0 seconds gone, this
    // step leads to 0.1 short of the interval, and the next 0.2 carries it past.
    clock.advance(UpdateNotifier::kInterval - 8.1);
    EXPECT_EQ(n.requests(), 1);
    clock.advance(0.2);
    EXPECT_EQ(n.requests(), 2);
    clock.advance(UpdateNotifier::kInterval);
    EXPECT_EQ(n.requests(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return https.heads.size() == 3; }, 60'000));
    // The same version as ours: automatic checks stay silent.
    processEvents();
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(UpdateCheckTest, TheSameVersionIsSilentUnlessAskedAndANewerOneIsOffered) {
    notifier();
    check(false);
    EXPECT_TRUE(alerts.alerts.empty());
    check(true);
    ASSERT_EQ(titles(), QStringList{"You’re up to date"});
    EXPECT_EQ(alerts.alerts[0].text, "Quillframe 1.9 is the latest version.");
    EXPECT_EQ(alerts.alerts[0].buttons, QStringList{"OK"});

    https.answer(R"({"version": "1.10"})");
    // The first button is Download, which opens the website's address with "/download" added.
    alerts.answers = {kFirstButton};
    check(false);
    ASSERT_EQ(alerts.alerts.size(), 2u);
    // Refers into the vector, so no further alert may be raised while it is in use.
    const AlertRequest& offer = alerts.alerts[1];
    EXPECT_EQ(offer.message, "A new version of Quillframe is available");
    EXPECT_EQ(offer.buttons, (QStringList{"Download", "Remind Me Later", "Skip This Version"}));
    EXPECT_TRUE(offer.text.startsWith("Version 1.10 is ready to download. You have 1.9.\n\n"));
    EXPECT_FALSE(offer.text.contains("What’s new:")) << "no notes, no list";
    EXPECT_TRUE(offer.text.endsWith("download the new version and replace the installed Quillframe (or its package) "
                                    "with it."));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.invalid/quillframe/download")});
    EXPECT_FALSE(made->showing());
    // News, not a warning: each alert carries the application's icon.
    for (const AlertRequest& a : alerts.alerts) EXPECT_TRUE(a.applicationIcon) << a.message.toStdString();
}

TEST_F(UpdateCheckTest, ASkippedVersionIsOfferedOnlyWhenAskedUntilANewerOneComes) {
    notifier();
    https.answer(R"({"version": "2.0"})");
    alerts.answers = {kThirdButton};
    check(false);
    // Skipping is remembered in the settings as the version itself, so it silences 2.0 but not the
    // 2.1 offered below.
    EXPECT_EQ(defaults->stringValue("skippedUpdateVersion"), "2.0");
    check(false);
    EXPECT_EQ(alerts.alerts.size(), 1u) << "skipped: silent when automatic";
    alerts.answers = {kSecondButton};
    check(true);
    ASSERT_EQ(alerts.alerts.size(), 2u) << "a manual check still offers it";
    EXPECT_EQ(alerts.alerts[1].message, "A new version of Quillframe is available");
    EXPECT_EQ(defaults->stringValue("skippedUpdateVersion"), "2.0") << "Remind Me Later changes nothing";
    https.answer(R"({"version": "2.1"})");
    alerts.answers = {kSecondButton};
    check(false);
    EXPECT_EQ(alerts.alerts.size(), 3u);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateCheckTest, TheOfferListsAtMostTwelveShortNotes) {
    notifier();
    nlohmann::json notes = nlohmann::json::array();
    for (int i = 0; i < 15; ++i) notes.push_back("Note " + std::to_string(i) + " " + std::string(300, 'x'));
    https.answer(QByteArray::fromStdString(nlohmann::json{{"version", "3"}, {"notes", notes}}.dump()));
    alerts.answers = {kSecondButton};
    check(false);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    const QString text = alerts.alerts[0].text;
    const int at = text.indexOf("\n\nWhat’s new:\n");
    ASSERT_GE(at, 0) << text.toStdString();
    // Skips the two line breaks so that the heading is the first line, then stops at the next
    // blank line, where the list ends.
    const QStringList lines = text.mid(at + 2).split("\n\n").first().split('\n');
    ASSERT_EQ(lines.size(), 13);  // the heading and twelve notes
    for (int i = 1; i <= 12; ++i) {
        EXPECT_TRUE(lines[i].startsWith("• Note " + QString::number(i - 1) + " "));
        // The bullet and its blank are two characters, added after the note was cut to 200.
        EXPECT_EQ(lines[i].size(), 2 + 200);
    }
}

TEST_F(UpdateCheckTest, MalformedAnswersAndFailuresAreNoAnswer) {
    notifier();
    for (const QByteArray& body : {QByteArray(R"({"version": "1.2.3.4.5"})"), QByteArray(R"({"version": "1.10b"})"),
                                   QByteArray("<html>")}) {
        https.answer(body);
        check(false);
        EXPECT_TRUE(alerts.alerts.empty()) << body.toStdString();
        check(true);
        ASSERT_FALSE(alerts.alerts.empty());
        // The title has a straight apostrophe and the text a curly one. The comparison is exact,
        // so both must stay as they are.
        EXPECT_EQ(alerts.alerts.back().message, "Couldn't check for updates");
        EXPECT_EQ(alerts.alerts.back().text, "Couldn’t reach the server. Check your internet connection and try again.");
        alerts.alerts.clear();
    }
    // The body alone would be a valid offer of version 9; the status is what makes it a failure.
    https.answer(R"({"version": "9"})", 404);
    check(true);
    EXPECT_EQ(titles(), QStringList{"Couldn't check for updates"});
}

TEST_F(UpdateCheckTest, AnAnswerTooLongForAVersionIsNoAnswerAndTheCheckEnds) {
    notifier();
    // Blanks before the object would still read as JSON: only the length refuses them.
    const QByteArray padded = QByteArray(4 << 20, ' ') + R"({"version": "7"})";
    struct Case {
        const char* what;
        QByteArray body;
        bool endless;
    };
    // The first answer announces its length and the second does not, so a limit based on the
    // announced length alone would miss the second. There the server never finishes, and check()
    // passes only if the notifier ends the request by itself.
    for (const Case& c : std::vector<Case>{{"a version after 4 MiB of blanks", padded, false},
                                           {"2 MiB of blanks and then a blank at a time, never ending",
                                            QByteArray(2 << 20, ' '), true}}) {
        SCOPED_TRACE(c.what);
        https.answer(c.body);
        https.endless = c.endless;
        check(false);
        EXPECT_TRUE(alerts.alerts.empty());
        check(true);
        EXPECT_EQ(titles(), QStringList{"Couldn't check for updates"});
        alerts.alerts.clear();
    }
    // A short answer on the same server still reads.
    https.endless = false;
    https.answer(R"({"version": "7"})");
    check(true);
    EXPECT_EQ(titles(), QStringList{"A new version of Quillframe is available"});
}

TEST_F(UpdateCheckTest, ACheckWhileTheOfferIsUpDoesNothing) {
    UpdateNotifier& n = notifier();
    https.answer(R"({"version": "5"})");
    // Starts at -1 so that a hook that never ran can't pass for one that saw no requests.
    int requestsWhileUp = -1;
    bool innerDone = false;
    alerts.whileUp = [&] {
        EXPECT_TRUE(n.showing());
        const int before = n.requests();
        // Even a manual check is dropped here, yet its callback still runs, so a caller waiting
        // for the end is not left hanging.
        n.check(true, [&] { innerDone = true; });
        requestsWhileUp = n.requests() - before;
    };
    check(false);
    EXPECT_TRUE(innerDone);
    EXPECT_EQ(requestsWhileUp, 0);
    EXPECT_EQ(alerts.alerts.size(), 1u);
}

TEST_F(UpdateCheckTest, WithoutAnUpdateServerTheBuildSaysItDoesNotCheck) {
    // The first address reaches a real port but lacks https; the second is empty. Both count as
    // having no server.
    for (const QString& base : {https.base("http"), QString("")}) {
        SCOPED_TRACE(base.toStdString());
        UpdateNotifier& n = notifier(base);
        EXPECT_FALSE(n.checks());
        // Nothing is scheduled, and an automatic check stays silent.
        const std::size_t before = clock.pending();
        EXPECT_FALSE(n.start({"quillframe"}));
        EXPECT_FALSE(n.scheduled());
        EXPECT_EQ(clock.pending(), before);
        check(false);
        EXPECT_TRUE(alerts.alerts.empty());
        // Asked, it says why, not that a server could not be reached.
        check(true);
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].message, "This build doesn’t check for updates");
        EXPECT_EQ(alerts.alerts[0].text, "It was built without an update server, so Quillframe never asks for a newer "
                                         "version. New versions come the way this one came.");
        EXPECT_EQ(alerts.alerts[0].buttons, QStringList{"OK"});
        EXPECT_EQ(made->requests(), 0);
        alerts.alerts.clear();
    }
    // Lets anything still queued reach the server before its list is expected to be empty.
    processEvents();
    EXPECT_TRUE(https.heads.isEmpty());
    // This repository's own build leaves both addresses empty.
    EXPECT_TRUE(UpdateConfig::build().serverBase.isEmpty());
    EXPECT_TRUE(UpdateConfig::build().website.isEmpty());
}

TEST_F(UpdateCheckTest, TheMenuItemRunsTheManualCheck) {
    // Without a server the answer needs no network. The notifier must exist before its action is
    // made below, and the workspace before the menu bar.
    notifier("");
    makeWorkspace();
    ShortcutStore keys(*defaults);
    QMenuBar bar;
    MenuHooks hooks;
    hooks.checkForUpdates = checkForUpdatesAction(*made);
    MenuBar menus(bar, *workspace, keys, std::move(hooks));
    QAction* item = nullptr;
    for (QAction* top : bar.actions())
        if (top->menu())
            for (QAction* a : top->menu()->actions())
                if (a->objectName() == "checkForUpdates") item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Check for Updates…");
    item->trigger();
    // Waits, so the test holds whether the alert comes during the trigger or later from the event
    // loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.alerts.empty(); }, 30'000));
    EXPECT_EQ(titles(), QStringList{"This build doesn’t check for updates"});
}

}  // namespace
}  // namespace qf::test
