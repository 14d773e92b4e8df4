#include "support/temp_dir.h"

#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace qf::test {

TempDir::TempDir() : dir_(QDir::tempPath() + "/qf-test-XXXXXX") {
    EXPECT_TRUE(dir_.isValid());
}

TempDir::~TempDir() {
    // By the bytes of the names: Qt reads a name that is not UTF-8 as one it
    // cannot find again, and so cannot remove it.
    if (!dir_.isValid()) return;
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(dir_.path()).toStdString()), ignored);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

}  // namespace qf::test
