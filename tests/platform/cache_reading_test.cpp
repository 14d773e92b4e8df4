// Reading back cache files: whole plain files within a size only, budgets
// that refuse what a file cannot justify, and JSON parsed within a cost and
// a depth.

#include <sys/stat.h>

#include <limits>
#include <string>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/cache_reading.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

TEST(CacheReading, OnlyWholePlainFilesWithinTheirLimitAreRead) {
    test::TempDir folder;
    const QString file = folder.path() + "/cache.bin";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(1000, 'x'));
    }
    EXPECT_EQ(readCacheFile(file, 1000), QByteArray(1000, 'x'));
    EXPECT_EQ(readCacheFile(file, 999), std::nullopt);
    EXPECT_EQ(readCacheFile(folder.path() + "/missing", 1000), std::nullopt);
    EXPECT_EQ(readCacheFile(folder.path(), 1 << 20), std::nullopt);  // a folder
    // A pipe in the file's place is refused without waiting for a writer.
    const QString pipe = folder.path() + "/pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(readCacheFile(pipe, 1 << 20), std::nullopt);
    // An empty file is read as empty.
    QFile(file).resize(0);
    EXPECT_EQ(readCacheFile(file, 10), QByteArray());
}

TEST(CacheReading, BudgetsRefuseWhatTheyCannotHoldAndTakeNothingThen) {
    ReadBudget budget(100, 3);
    EXPECT_EQ(budget.left(), 300u);
    EXPECT_TRUE(budget.take(10, 20));
    EXPECT_FALSE(budget.take(101));
    EXPECT_EQ(budget.left(), 100u);
    EXPECT_FALSE(budget.take(std::numeric_limits<std::size_t>::max(), 2));  // overflows
    EXPECT_TRUE(budget.take(100));
    EXPECT_FALSE(budget.take(1));
    EXPECT_TRUE(budget.take(0, 1000));
    EXPECT_EQ(ReadBudget(10, 2, 5).left(), 25u);
    EXPECT_EQ(ReadBudget(std::numeric_limits<std::size_t>::max(), 2).left(), std::numeric_limits<std::size_t>::max());
}

TEST(CacheReading, JsonIsParsedWithinItsCostAndDepth) {
    const auto parsed = parseCacheJson(R"({"words":[{"start":0,"end":1,"text":"a"}],"language":"en"})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["words"][0]["text"], "a");

    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(parseCacheJson(nested(kJsonDeepest)));
    EXPECT_FALSE(parseCacheJson(nested(kJsonDeepest + 2)));

    // Text that costs more per byte than any record: empty objects in an array.
    std::string objects = "[";
    for (int i = 0; i < 10000; ++i) objects += "{},";
    objects += "{}]";
    EXPECT_FALSE(parseCacheJson(objects));
    // Numbers side by side cost less and read.
    std::string numbers = "[";
    for (int i = 0; i < 10000; ++i) numbers += "1234567,";
    numbers += "0]";
    EXPECT_TRUE(parseCacheJson(numbers));

    for (const char* bad : {"", "{", "[1,]", "nul", "{\"a\" 1}"}) EXPECT_FALSE(parseCacheJson(bad)) << bad;
}

}  // namespace
}  // namespace qf
