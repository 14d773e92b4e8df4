#pragma once

// Which developer mode the arguments ask for. The search runs over the whole
// list, the program path included, and matches whole arguments exactly; a
// flag without the arguments it needs is passed over.

#include <optional>
#include <variant>

#include <QString>
#include <QStringList>

namespace qf::diagnostics {

struct BenchMode {
    QString folder;
};
struct BenchFilesMode {
    QStringList files;
};
struct ReverseBenchMode {
    QStringList files;
};
struct EnhanceCheckMode {
    QString file;
    double amount = 100;
};
struct SelfTestRunMode {
    QString mediaDir;
    QString outDir;
};
using DeveloperMode = std::variant<BenchMode, BenchFilesMode, ReverseBenchMode, EnhanceCheckMode, SelfTestRunMode>;

// The self-test dispatcher's choice, in its order: "--bench", "--bench-files",
// "--reverse-bench", "--enhance-check", "--selftest".
std::optional<DeveloperMode> developerMode(const QStringList& arguments);

struct FormatCheckRun {
    QString outDir;
    QStringList files;  // at least one
};
// "--format-check OUT FILE…".
std::optional<FormatCheckRun> formatCheckMode(const QStringList& arguments);

// Every path argument becomes an absolute path as written (relative ones
// against the current folder); nothing checks that it exists.
QString pathArgument(const QString& argument);

}  // namespace qf::diagnostics
