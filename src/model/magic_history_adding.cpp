#include "model/magic_history_adding.h"

#include <algorithm>

#include <QString>

namespace qf {

namespace {

// Requests compare as text does on screen: canonically equivalent spellings
// are the same request, letter case and inner spacing are not ignored.
QString canonical(const QString& text) { return text.normalized(QString::NormalizationForm_C); }

}  // namespace

std::optional<std::vector<MagicHistory::Entry>> addingToHistory(std::string_view text, std::string_view tab,
                                                                const std::vector<MagicHistory::Entry>& to,
                                                                json::Date now) {
    // QString::trimmed takes off every Unicode white-space and line-break
    // character at both ends.
    const QString trimmed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const QString key = canonical(trimmed);

    std::vector<MagicHistory::Entry> out;
    out.reserve(std::min(to.size() + 1, kMagicHistoryLimit));
    out.push_back(MagicHistory::Entry{.text = trimmed.toStdString(), .tab = std::string(tab), .date = now});
    for (const auto& e : to) {
        if (out.size() >= kMagicHistoryLimit) break;
        if (canonical(QString::fromStdString(e.text)) == key) continue;
        out.push_back(e);
    }
    return out;
}

}  // namespace qf
