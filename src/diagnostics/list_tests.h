#pragma once

// The tests and orderings the checks apply to lists, each with its
// tolerance and operator fixed once: all-element tests (true for an empty
// list), tests over consecutive pairs (true for fewer than two), tests in
// step over two lists (stopping at the shorter) and stable orderings (equal
// keys keep their input order).

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "model/clip.h"

namespace qf::diagnostics::lists {

// ---- the shapes of the tests ----
template <class T, class Test>
bool all(const std::vector<T>& items, Test test) {
    return std::all_of(items.begin(), items.end(), test);
}
template <class T, class Test>
bool allPairs(const std::vector<T>& items, Test test) {
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        if (!test(items[i], items[i + 1])) return false;
    return true;
}
template <class A, class B, class Test>
bool inStep(const std::vector<A>& a, const std::vector<B>& b, Test test) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (!test(a[i], b[i])) return false;
    return true;
}

// ---- orderings ----
std::vector<Clip> byStart(std::vector<Clip> clips);
std::vector<Clip> byTrackThenStart(std::vector<Clip> clips);  // track id text, then start
std::vector<Clip> byId(std::vector<Clip> clips);              // id text
QStringList byFileName(QStringList paths);                     // last path component, plain text order
std::vector<std::pair<std::string, bool>> byName(std::vector<std::pair<std::string, bool>> results);
std::vector<std::pair<QString, double>> longestFirst(std::vector<std::pair<QString, double>> files);

// ---- element and pair tests, by the check and key they decide ----
bool grew(const Clip& c);                             // SPEED MANY STICKY grew=: |duration − 4| < 0.01
bool noOverlap(const Clip& a, const Clip& b);         // noOverlap=, sticky=: a ends ≤ b.start + 1e-6
bool fitsSource(const Clip& c);                       // TRANSITION ROOM fits=: source ≤ 4.001, |duration − 3| < 0.02
bool endsOnHalfSecond(const Clip& c);                 // LOCAL IMPROVE beats=
bool trimmed(const Clip& c);                          // trimmed=: duration ≤ 4.500001
bool monoRecipe(const Clip& c);                       // recipe=: a grade with the look "Mono"
bool withinSource(const Clip& c);                     // longer=: source 0 … 10 within 1e-6
bool gapless(const Clip& a, const Clip& b);           // gapless=: |a end − b.start| < 1e-6
bool placedAt(const Clip& c, double time);            // placed=: start < time < end + 1e-6
bool follows(const Clip& next, const Clip& previous); // AUTO PLAN built=
bool shotInside(double source, double duration, double assetDuration);  // AUTO PLAN inside=
bool sameSpan(const Clip& a, const Clip& b);          // MENTIONS cut=
bool captionPlaced(double blockEnd);                  // CAPTIONS placed=: end ≤ 8.000000001
bool meterEmpty(double level, double peak);           // METERS emptyOnStop=: both exactly −60
bool threeClipEntry(const std::string& text);         // VOICE ISOLATION THREE all=: a number below 1 in size
bool timecodeAgrees(std::optional<double> parsed, std::optional<double> expected);  // TIMECODE
bool undone(const Clip& c, double longestCandidate);  // RELOAD undone=: |end − length| < 0.05
bool startsAt(const Clip& c, double start);           // GAPS+PASTE paste= (10), OVERWRITE LINKS (5): exactly
bool isMp4(const QString& path);                      // RELOAD candidates: extension "mp4", any case
bool hasPrefix(const QString& text, const QString& prefix);  // DOWNLOAD "page", AGENT CONNECT "["

}  // namespace qf::diagnostics::lists
