/*
 * Turns command-line arguments into typed requests: developerMode gives one alternative of a
 * variant, and formatCheckMode gives an output folder with its files. developerMode tries its
 * flags in a fixed order, so the one tested first wins wherever it stands in the list. Paths pass
 * through pathArgument, so results depend on the current folder at the time of the call.
 */
#include "diagnostics/dispatch.h"

#include <cmath>

#include <QDir>

namespace qf::diagnostics {

namespace {

// Takes everything after index as a path, later flags included. The result is empty when nothing
// follows.
QStringList pathsAfter(const QStringList& arguments, qsizetype index) {
    QStringList out;
    for (qsizetype i = index + 1; i < arguments.size(); ++i) out << pathArgument(arguments[i]);
    return out;
}

}  // namespace

QString pathArgument(const QString& argument) { return QDir::cleanPath(QDir::current().absoluteFilePath(argument)); }

std::optional<DeveloperMode> developerMode(const QStringList& arguments) {
    if (arguments.isEmpty()) return std::nullopt;
    const qsizetype n = arguments.size();
    if (const qsizetype i = arguments.indexOf("--bench"); i >= 0 && i + 1 < n)
        return BenchMode{pathArgument(arguments[i + 1])};
    if (const qsizetype i = arguments.indexOf("--bench-files"); i >= 0)
        return BenchFilesMode{pathsAfter(arguments, i)};
    if (const qsizetype i = arguments.indexOf("--reverse-bench"); i >= 0)
        return ReverseBenchMode{pathsAfter(arguments, i)};
    if (const qsizetype i = arguments.indexOf("--enhance-check"); i >= 0 && i + 1 < n) {
        EnhanceCheckMode mode{pathArgument(arguments[i + 1])};
        // The amount is optional; "abc" or "nan" leaves the default of 100.
        if (i + 2 < n) {
            bool ok = false;
            const double amount = arguments[i + 2].toDouble(&ok);
            if (ok && std::isfinite(amount)) mode.amount = amount;
        }
        return mode;
    }
    if (const qsizetype i = arguments.indexOf("--selftest"); i >= 0 && i + 2 < n)
        return SelfTestRunMode{pathArgument(arguments[i + 1]), pathArgument(arguments[i + 2])};
    return std::nullopt;
}

std::optional<FormatCheckRun> formatCheckMode(const QStringList& arguments) {
    const qsizetype i = arguments.indexOf("--format-check");
    if (i < 0 || i + 2 >= arguments.size()) return std::nullopt;
    FormatCheckRun run{pathArgument(arguments[i + 1]), {}};
    // Starts after the output folder, so that it isn't listed as a file.
    run.files = pathsAfter(arguments, i + 1);
    return run;
}

}  // namespace qf::diagnostics
