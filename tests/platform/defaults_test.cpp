/*
 * Exercises a settings store backed by a JSON file, mostly by writing through one Defaults and
 * reading through a second one opened on the same path. In several tests the first is still alive,
 * so a change has to reach the file before set or remove returns. Change notices and the lookup of
 * the application's folders are checked as well.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"
#include "support/temp_dir.h"

using qf::Defaults;

TEST(Defaults, KeepsTypesAcrossReload) {
    qf::test::TempDir dir;
    QString path = dir.file("cfg/defaults.json");
    {
        Defaults d(path);
        d.set("autosave", true);
        d.set("count", 3);
        d.set("gain", -6.5);
        d.set("timeStyle", "simple");
    }
    Defaults d(path);
    ASSERT_TRUE(d.value("autosave"));
    EXPECT_TRUE(d.value("autosave")->is_boolean());
    EXPECT_TRUE(d.boolValue("autosave"));
    EXPECT_EQ(d.intValue("count"), 3);
    EXPECT_DOUBLE_EQ(d.doubleValue("gain"), -6.5);
    EXPECT_EQ(d.stringValue("timeStyle"), "simple");
    // A value of another type reads as the fallback, never coerced.
    EXPECT_EQ(d.boolValue("timeStyle", true), true);
    // The key holds true, so getting "x" shows that the stored boolean was not turned into text.
    EXPECT_EQ(d.stringValue("autosave", "x"), "x");
    d.remove("count");
    Defaults again(path);
    EXPECT_FALSE(again.has("count"));
}

TEST(Defaults, DamagedFileStartsEmpty) {
    qf::test::TempDir dir;
    qf::test::writeFile(dir.file("defaults.json"), "{not json");
    Defaults d(dir.file("defaults.json"));
    EXPECT_FALSE(d.has("anything"));
    d.set("k", 1);
    EXPECT_EQ(Defaults(dir.file("defaults.json")).intValue("k"), 1);
}

// A string that is not valid UTF-8 (a Latin-1 file name, say) must not stop
// every later setting from being saved.
TEST(Defaults, InvalidUtf8ValueDoesNotBlockLaterSaves) {
    qf::test::TempDir dir;
    QString path = dir.file("defaults.json");
    Defaults d(path);
    // In UTF-8 the byte E9 opens a three-byte sequence, and the dot after it cannot continue one.
    EXPECT_NO_THROW(d.set("lastProject", std::string("/media/caf\xE9.room")));
    EXPECT_NO_THROW(d.set("autosave", true));
    Defaults again(path);
    EXPECT_TRUE(again.boolValue("autosave"));
    EXPECT_TRUE(again.has("lastProject"));
}

TEST(AppPaths, FollowXdgAndOverrides) {
    qf::test::TempDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.file("conf").toUtf8());
    EXPECT_EQ(qf::appDataDir(), dir.path() + "/Quillframe");
    EXPECT_EQ(qf::appConfigDir(), dir.file("conf") + "/Quillframe");
    EXPECT_TRUE(QFile::exists(qf::appDataSubdir("Waveforms")));
    qf::setAppDataDirForTesting(dir.file("other"));
    // The override is used as it stands, without the application folder that is appended to the
    // XDG paths.
    EXPECT_EQ(qf::appDataDir(), dir.file("other"));
    qf::setAppDataDirForTesting({});
}

TEST(Defaults, AnnouncesEachChangedKey) {
    qf::test::TempDir dir;
    Defaults d(dir.file("defaults.json"));
    QStringList heard;
    // With no receiver object the lambda runs directly inside set or remove, so heard is complete
    // without an event loop.
    QObject::connect(&d.notice(), &qf::DefaultsNotice::changed, [&](const QString& key) {
        heard << key;
        // The new value is already readable when the notice arrives.
        if (key == "mediaLayout") {
            EXPECT_EQ(d.stringValue("mediaLayout"), "list");
        }
    });
    d.set("mediaLayout", "list");
    d.set("mediaLayout", "list");  // the same value: nothing changed, nothing said
    d.set("autosave", false);
    d.remove("autosave");
    d.remove("autosave");  // nothing left to remove
    // One entry for the first set of mediaLayout, then two for autosave: one for its set, one for
    // its removal.
    EXPECT_EQ(heard, (QStringList{"mediaLayout", "autosave", "autosave"}));
}
