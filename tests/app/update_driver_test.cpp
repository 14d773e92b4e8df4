// The updater driver: the alerts it shows for the four steps it takes over,
// the replies it hands back, the change lines of a feed item, the checkbox
// written back to the updater, and the steps it passes to the standard driver.

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "app/update_driver.h"

namespace qf::test {
namespace {

// Runs the update driver between a fake updater, a recording standard driver and a callback that
// plays the user. The driver either hands a step to the standard driver or builds an alert and
// passes it to the callback, whose number becomes the reply. Alerts come after the driver's call
// has returned, so the tests wait for the reply before they look at what was shown.
class FakeUpdater final : public Updater {
public:
    bool allows = true;
    bool downloads = false;
    bool allowsAutomaticUpdates() const override { return allows; }
    bool automaticallyDownloadsUpdates() const override { return downloads; }
    void setAutomaticallyDownloadsUpdates(bool on) override { downloads = on; }
};

// The framework's standard driver, counting what it is handed.
class CountingStandard final : public UserDriver {
public:
    // Keeps the calls in order, so a test can check both what was handed over and when.
    QStringList steps;
    void showUpdateFound(const UpdateItem&, UpdateStage, Reply reply) override {
        steps << "found";
        // Answers within the call, unlike the alerts; the information-only case relies on this.
        reply(UpdateChoice::dismiss);
    }
    void showDownloadInitiated(std::function<void()>) override { steps << "download"; }
    void showExtractionProgress(double) override { steps << "extract"; }
    void showUpdateInFocus() override { steps << "focus"; }
    void dismissUpdateInstallation() override { steps << "dismiss"; }
};

class UpdateDriverTest : public ::testing::Test {
protected:
    UpdateDriverTest() {
        // Name and version are global to the application and appear in the alert texts, so they
        // are set before any alert is made.
        QCoreApplication::setApplicationName("Quillframe");
        QCoreApplication::setApplicationVersion("1.4");
        auto counting = std::make_unique<CountingStandard>();
        // Taken before the move below. The driver owns the object from then on, so this pointer is
        // good only as long as the driver lives.
        standard = counting.get();
        driver = std::make_unique<UpdateDriver>(std::move(counting), [this](UpdateAlert& alert) {
            // A copy from before the tick is applied, so it shows the checkbox as the user first
            // saw it.
            shown.push_back(alert);
            // The alert comes by reference: changing it here is how the user's tick gets back to
            // the driver.
            if (tick) alert.checkboxOn = !alert.checkboxOn;
            // 1000 is the first button, so a test that queues no answers accepts each alert.
            const int a = answers.empty() ? 1000 : answers.front();
            if (!answers.empty()) answers.pop_front();
            return a;
        });
    }
    ~UpdateDriverTest() override {
        // Undoes the global change, so later tests do not run under this name and version.
        QCoreApplication::setApplicationName("test_app");
        QCoreApplication::setApplicationVersion({});
    }
    // The alerts run later: wait for the answer.
    template <class T>
    T await(std::optional<T>& value) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return value.has_value(); }, 10'000));
        // After a timeout the failure is already recorded; a default value lets the test go on
        // instead of throwing on an empty optional.
        return value.value_or(T{});
    }
    std::optional<UpdateChoice> found(const UpdateItem& item, UpdateStage stage) {
        std::optional<UpdateChoice> reply;
        // The callback writes to a local variable, so the function has to wait for the reply
        // before it returns.
        driver->showUpdateFound(item, stage, [&](UpdateChoice c) { reply = c; });
        EXPECT_FALSE(reply.has_value()) << "the alert comes after the call returns";
        await(reply);
        return reply;
    }

    CountingStandard* standard = nullptr;
    std::unique_ptr<UpdateDriver> driver;
    std::vector<UpdateAlert> shown;
    // Taken from the front, one for each alert.
    std::deque<int> answers;
    bool tick = false;
};

TEST_F(UpdateDriverTest, TheUpdateFoundAlertFollowsTheStage) {
    // The fields are the information-only flag, the version and the feed item's properties.
    const UpdateItem item{false, "1.5", {}};
    found(item, UpdateStage::notDownloaded);
    found(item, UpdateStage::downloaded);
    found(item, UpdateStage::installing);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].message, "A new version of Quillframe is available!");
    EXPECT_EQ(shown[0].text, "Quillframe 1.5 is now available — you have 1.4. Would you like to download it now?");
    EXPECT_EQ(shown[0].buttons, (QStringList{"Install Update", "Remind Me Later", "Skip This Version"}));
    // Downloaded and installing share one wording; only an update not yet downloaded asks about
    // the download.
    for (int i : {1, 2}) {
        EXPECT_EQ(shown[i].text, "Quillframe 1.5 is ready to install — you have 1.4.");
        EXPECT_EQ(shown[i].buttons, (QStringList{"Install and Relaunch", "Remind Me Later", "Skip This Version"}));
    }
    // Every alert first closes the standard windows.
    EXPECT_EQ(standard->steps, (QStringList{"dismiss", "dismiss", "dismiss"}));
}

TEST_F(UpdateDriverTest, RepliesFollowTheButtons) {
    const UpdateItem item{false, "2.0", {}};
    struct Case {
        int answer;
        UpdateChoice reply;
    };
    // The buttons count up from 1000 in the order shown. 1003 and -1 belong to no button and are
    // treated as \"Remind Me Later\", so an unexpected answer never installs or skips.
    for (const Case& c : std::vector<Case>{{1000, UpdateChoice::install}, {1001, UpdateChoice::dismiss},
                                           {1002, UpdateChoice::skip}, {1003, UpdateChoice::dismiss},
                                           {-1, UpdateChoice::dismiss}}) {
        answers = {c.answer};
        EXPECT_EQ(found(item, UpdateStage::notDownloaded), c.reply) << c.answer;
    }
    // Ready to install: only "Install and Relaunch" installs.
    for (const Case& c : std::vector<Case>{{1000, UpdateChoice::install}, {1001, UpdateChoice::dismiss}, {1002, UpdateChoice::dismiss}}) {
        answers = {c.answer};
        std::optional<UpdateChoice> reply;
        driver->showReadyToInstallAndRelaunch([&](UpdateChoice r) { reply = r; });
        EXPECT_EQ(await(reply), c.reply);
    }
    EXPECT_EQ(shown.back().message, "Ready to Install");
    EXPECT_EQ(shown.back().text, "A new version of Quillframe is ready to install.");
    EXPECT_EQ(shown.back().buttons, (QStringList{"Install and Relaunch", "Later"}));
    // Information-only items are the standard driver's.
    const std::size_t before = shown.size();
    std::optional<UpdateChoice> reply;
    driver->showUpdateFound(UpdateItem{true, "2.0", {}}, UpdateStage::notDownloaded, [&](UpdateChoice r) { reply = r; });
    // Read without waiting, because the standard driver replies within the call.
    EXPECT_EQ(reply, UpdateChoice::dismiss) << "the standard driver answered";
    // Lets a queued alert run, so the unchanged count shows that none was waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), before);
    EXPECT_EQ(standard->steps.last(), "found");
}

TEST_F(UpdateDriverTest, TheChangeLinesLoseTheirMarksButKeepTheirInnerSpaces) {
    // Marks and spaces are taken off both ends of a line, and the blank line gives no entry.
    EXPECT_EQ(UpdateDriver::changes(UpdateItem{false, "1", {{"changes", "• a\n\n- b *\n"}}}), (QStringList{"a", "b"}));
    // The tab and the non-breaking space at the ends go, and a line with only a mark is dropped.
    // The double space in \"Faster  export\" and the dash inside the last line stay.
    EXPECT_EQ(UpdateDriver::changes(UpdateItem{false, "1", {{"changes", "\t* Faster  export \u00a0\n-\n*  Fixed - the thing"}}}),
              (QStringList{"Faster  export", "Fixed - the thing"}));
    // A property that is not text counts as no changes, the same as a missing one.
    EXPECT_TRUE(UpdateDriver::changes(UpdateItem{false, "1", {{"changes", 12}}}).isEmpty());
    EXPECT_TRUE(UpdateDriver::changes(UpdateItem{false, "1", {}}).isEmpty());
    EXPECT_EQ(UpdateDriver::changeList({"a", "b"}), "What’s new\n•\ta\n•\tb");
    // Without changes the heading is left out too.
    EXPECT_EQ(UpdateDriver::changeList({}), "");

    found(UpdateItem{false, "1.5", {{"changes", "• a\n- b"}}}, UpdateStage::notDownloaded);
    EXPECT_EQ(shown.back().changes, (QStringList{"a", "b"}));
}

TEST_F(UpdateDriverTest, TheCheckboxIsWrittenBackToTheUpdater) {
    const UpdateItem item{false, "1.5", {}};
    found(item, UpdateStage::notDownloaded);
    EXPECT_FALSE(shown.back().checkboxTitle.has_value()) << "no updater, no checkbox";

    auto updater = std::make_shared<FakeUpdater>();
    driver->updater = updater;
    tick = true;  // the user turns it on
    found(item, UpdateStage::notDownloaded);
    // Stops the test if there is no title, because the next line reads it.
    ASSERT_TRUE(shown.back().checkboxTitle.has_value());
    EXPECT_EQ(*shown.back().checkboxTitle, "Automatically download and install updates in the future");
    // The recorded copy is from before the tick, so it holds the updater's false; the next line
    // sees the true written back.
    EXPECT_FALSE(shown.back().checkboxOn) << "shown as the updater has it";
    EXPECT_TRUE(updater->downloads);
    tick = false;
    // Without a tick the box shows the stored true, and writing it back leaves it unchanged.
    found(item, UpdateStage::notDownloaded);
    EXPECT_TRUE(shown.back().checkboxOn);
    EXPECT_TRUE(updater->downloads);

    // The updater is still attached, but once it does not allow automatic updates the checkbox is
    // left out.
    updater->allows = false;
    found(item, UpdateStage::notDownloaded);
    EXPECT_FALSE(shown.back().checkboxTitle.has_value());
}

TEST_F(UpdateDriverTest, UpToDateAndErrorAlerts) {
    std::optional<bool> acknowledged;
    driver->showUpdateNotFound({"No newer version here.", "Try again tomorrow."}, [&] { acknowledged = true; });
    await(acknowledged);
    EXPECT_EQ(shown.back().message, "No newer version here.");
    EXPECT_EQ(shown.back().text, "Try again tomorrow.");
    // Cleared before each new alert; otherwise await would return at once on the old answer.
    acknowledged.reset();
    // With an empty second string the first one is not used either: the alert falls back to its
    // own title and text.
    driver->showUpdateNotFound({"Nothing new.", ""}, [&] { acknowledged = true; });
    await(acknowledged);
    EXPECT_EQ(shown.back().message, "You’re up to date!");
    EXPECT_EQ(shown.back().text, "Quillframe 1.4 is currently the newest version available.");
    EXPECT_EQ(shown.back().buttons, QStringList{"OK"});

    acknowledged.reset();
    driver->showUpdaterError({"The feed could not be read.", ""}, [&] { acknowledged = true; });
    await(acknowledged);
    EXPECT_EQ(shown.back().message, "Update Error!");
    EXPECT_TRUE(shown.back().warning);
    // The heading of an error alert is fixed, so the error's own words go in the text. The second
    // string follows on a new line, and no line break is added when it is empty.
    EXPECT_EQ(shown.back().text, "The feed could not be read.");
    acknowledged.reset();
    driver->showUpdaterError({"Failed.", "Check the network."}, [&] { acknowledged = true; });
    await(acknowledged);
    EXPECT_EQ(shown.back().text, "Failed.\nCheck the network.");
}

TEST_F(UpdateDriverTest, OtherStepsGoToTheStandardDriver) {
    // Handed on within the call, so the steps can be checked without waiting.
    driver->showDownloadInitiated([] {});
    driver->showExtractionProgress(0.5);
    driver->showUpdateInFocus();
    driver->dismissUpdateInstallation();
    EXPECT_EQ(standard->steps, (QStringList{"download", "extract", "focus", "dismiss"}));
    EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace qf::test
