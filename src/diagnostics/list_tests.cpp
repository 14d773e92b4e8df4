/*
 * Fixes the sort keys and tolerances by which the checks judge lists and clips. The orderings take
 * their list by value and return the sorted copy, so the caller's list stays as it was unless it
 * is moved in. The tests depend on their arguments alone and can be handed to the all, allPairs
 * and inStep templates or called directly.
 */
#include "diagnostics/list_tests.h"

#include <cmath>
#include <cstdlib>

#include <QFileInfo>

namespace qf::diagnostics::lists {

namespace {

template <class T, class Before>
std::vector<T> sorted(std::vector<T> items, Before before) {
    std::stable_sort(items.begin(), items.end(), before);
    return items;
}

}  // namespace

std::vector<Clip> byStart(std::vector<Clip> clips) {
    return sorted(std::move(clips), [](const Clip& a, const Clip& b) { return a.start < b.start; });
}

std::vector<Clip> byTrackThenStart(std::vector<Clip> clips) {
    return sorted(std::move(clips), [](const Clip& a, const Clip& b) {
        // Tracks are ordered by the text of their ids, not by their place in the project; start
        // decides only within one track.
        const std::string x = a.trackID.toString(), y = b.trackID.toString();
        return x != y ? x < y : a.start < b.start;
    });
}

std::vector<Clip> byId(std::vector<Clip> clips) {
    return sorted(std::move(clips), [](const Clip& a, const Clip& b) { return a.id.toString() < b.id.toString(); });
}

QStringList byFileName(QStringList paths) {
    // Names compare as UTF-8 bytes, so capitals sort before small letters: B.mp4 comes before
    // a.mp4, whatever folders they are in.
    std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).fileName().toStdString() < QFileInfo(b).fileName().toStdString();
    });
    return paths;
}

std::vector<std::pair<std::string, bool>> byName(std::vector<std::pair<std::string, bool>> results) {
    return sorted(std::move(results), [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::vector<std::pair<QString, double>> longestFirst(std::vector<std::pair<QString, double>> files) {
    return sorted(std::move(files), [](const auto& a, const auto& b) { return a.second > b.second; });
}

bool grew(const Clip& c) { return std::abs(c.duration - 4) < 0.01; }
bool noOverlap(const Clip& a, const Clip& b) { return a.start + a.duration <= b.start + 0.000001; }
bool fitsSource(const Clip& c) {
    return c.sourceStart + c.sourceLength() <= 4.001 && std::abs(c.duration - 3) < 0.02;
}
bool endsOnHalfSecond(const Clip& c) {
    // Doubling turns half seconds into whole numbers: an end at 2.5 gives 5 and passes, one at 2.3
    // gives 4.6, is 0.4 from 5 and fails.
    const double twice = 2 * (c.start + c.duration);
    return std::abs(std::round(twice) - twice) < 0.000001;
}
bool trimmed(const Clip& c) { return c.duration <= 4.500001; }
bool monoRecipe(const Clip& c) { return c.grade && c.grade->look == "Mono"; }
bool withinSource(const Clip& c) {
    // Speed converts the clip's duration to source time: 4 s at speed 2 from source 2 ends at 10
    // and just passes.
    return c.sourceStart >= -0.000001 && c.sourceStart + c.duration * c.speed <= 10.000001;
}
bool gapless(const Clip& a, const Clip& b) { return std::abs(a.start + a.duration - b.start) < 0.000001; }
bool placedAt(const Clip& c, double time) { return c.start < time && time - 0.000001 < c.start + c.duration; }
bool follows(const Clip& next, const Clip& previous) {
    return std::abs(next.start - (previous.start + previous.duration)) < 0.000001;
}
bool shotInside(double source, double duration, double assetDuration) {
    return source >= 0 && source + duration <= assetDuration + 0.001;
}
bool sameSpan(const Clip& a, const Clip& b) {
    return std::abs(a.start - b.start) < 0.000001 && std::abs(a.duration - b.duration) < 0.000001;
}
bool captionPlaced(double blockEnd) { return blockEnd <= 8.000000001; }
bool meterEmpty(double level, double peak) { return level == -60 && peak == -60; }
bool threeClipEntry(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The number must take up the text to its end, so "0.5 dB" fails, as does an empty entry; -0.7
    // passes.
    return !text.empty() && end == text.c_str() + text.size() && std::abs(value) < 1;
}
bool timecodeAgrees(std::optional<double> parsed, std::optional<double> expected) {
    // No expected value means the text must be refused, so a parsed one fails.
    if (!expected) return !parsed;
    return parsed && std::abs(*parsed - *expected) < 0.000000001;
}
bool undone(const Clip& c, double longestCandidate) {
    return std::abs(c.start + c.duration - longestCandidate) < 0.05;
}
bool startsAt(const Clip& c, double start) { return c.start == start; }
bool isMp4(const QString& path) { return QFileInfo(path).suffix().toLower() == "mp4"; }
bool hasPrefix(const QString& text, const QString& prefix) { return text.startsWith(prefix); }

}  // namespace qf::diagnostics::lists
