/*
 * Looks up flags in the argument list, where a flag's value is the entry right after its first
 * occurrence. The number and path readers build on that lookup, so a missing flag or value gives
 * an empty optional in both.
 */
#include "diagnostics/scenarios/scenario_context.h"

#include <QDir>

namespace qf::scenarios {

bool Arguments::has(const QString& flag) const {
    return list_.contains(flag);
}

std::optional<QString> Arguments::value(const QString& flag) const {
    const qsizetype at = list_.indexOf(flag);
    if (at < 0 || at + 1 >= list_.size()) return std::nullopt;
    return list_[at + 1];
}

std::optional<double> Arguments::number(const QString& flag) const {
    const auto text = value(flag);
    if (!text) return std::nullopt;
    bool ok = false;
    const double n = text->toDouble(&ok);
    // Unreadable text counts as absent, which keeps it distinct from a given 0.
    if (!ok) return std::nullopt;
    return n;
}

std::optional<QString> Arguments::path(const QString& flag) const {
    const auto text = value(flag);
    if (!text) return std::nullopt;
    return QDir::current().absoluteFilePath(*text);
}

}  // namespace qf::scenarios
