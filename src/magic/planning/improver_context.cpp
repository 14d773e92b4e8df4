/*
 * Measures the shots an improver run works on: which source seconds a clip plays, how its analysed
 * pictures score, and what length it should have. The score methods and best read the analyses
 * through the scorer, while wanted falls back on paced when no length was planned. The level
 * methods turn the recipe's gain targets into edits and a summary phrase, and betweenWords moves
 * cut points out of speech. Nothing here changes the project or the context; edits are only
 * returned. The context holds references, so the project, analyses and recipe must outlive it.
 */
#include "magic/planning/improver_context.h"

#include <algorithm>
#include <cmath>

#include "magic/planning/window_scan.h"

namespace qf {

namespace {

// Steps of the search for a shot's best stretch, in source seconds.
constexpr double kBestStep = 0.1;
// Lets a stretch that ends exactly at the range's end still count when floating-point sums land a
// hair past it.
constexpr double kEndSlack = 0.000001;
constexpr double kPhotoLength = 30;
// Level targets this close to a clip's gain need no edit.
constexpr double kLevelTolerance = 0.05;

}  // namespace

Project::ClosedRange ImproverContext::sourceRange(const Clip& clip) {
    const double lower = clip.sourceStart;
    // The max keeps upper from falling below lower, even for a negative source length.
    return {lower, std::max(lower, lower + clip.sourceLength())};
}

std::vector<ClipAnalysis::Sample> ImproverContext::samplesOf(const Clip& clip,
                                                             const std::map<Uuid, ClipAnalysis>& analyses) {
    if (!clip.assetID) return {};
    auto it = analyses.find(*clip.assetID);
    if (it == analyses.end()) return {};
    // A photo's samples are taken whatever their times, as it has no source range to match.
    if (clip.kind == ClipKind::image) return it->second.samples;
    const auto range = sourceRange(clip);
    std::vector<ClipAnalysis::Sample> out;
    for (const auto& s : it->second.samples)
        if (s.time >= range.lower && s.time <= range.upper) out.push_back(s);
    return out;
}

double ImproverContext::shotScore(const Clip& clip) const {
    const auto samples = samplesOf(clip);
    if (samples.empty()) return 0.5;
    double sum = 0;
    for (const auto& s : samples) sum += scorer(s);
    return sum / double(samples.size());
}

ImproverContext::Best ImproverContext::best(const Clip& clip, double length) const {
    auto plain = [&] { return Best{clip.sourceStart, shotScore(clip)}; };
    if (clip.kind != ClipKind::video || !clip.assetID) return plain();
    auto it = analyses.find(*clip.assetID);
    if (it == analyses.end() || it->second.samples.empty()) return plain();
    const auto range = sourceRange(clip);
    const double span = length * clip.speed;
    const double limit = range.upper + kEndSlack;

    std::vector<double> times, scores;
    for (const auto& s : it->second.samples) {
        times.push_back(s.time);
        scores.push_back(scorer(s));
    }
    WindowScan scan(times, scores);
    std::optional<Best> found;
    for (long i = 0;; ++i) {
        // Multiplying the index, rather than adding the step repeatedly, keeps rounding errors
        // from piling up.
        const double s = range.lower + double(i) * kBestStep;
        if (s + span > limit) break;
        const auto rating = scan.next(s, s + span);
        if (!rating) continue;
        // The strict comparison keeps the earliest of equally rated stretches.
        if (!found || rating->value > found->score) found = Best{s, rating->value};
    }
    // Nothing is found when the window is longer than the range or no window has a rating.
    return found ? *found : plain();
}

// A calm 10 s shot becomes 8 s; a fast one of 4 s becomes 2 s, and of 10 s 2.5 s.
double ImproverContext::paced(const Clip& clip) const {
    const double d = clip.duration;
    switch (recipe.pace) {
    case LocalRecipe::Pace::calm: return d > 6 ? std::max(0.8 * d, 4.0) : d;
    case LocalRecipe::Pace::fast: return d > 2 ? std::max(std::min(0.5 * d, 2.5), 1.2) : d;
    case LocalRecipe::Pace::unchanged: break;
    }
    // Reached only with an unchanged pace, so a focused recipe that does set a pace still alters
    // lengths.
    if (recipe.isFocused()) return d;
    // A 10 s shot gives 4.5, a 5 s shot 3, and a 4 s shot 2.5 rather than 2.4.
    const double c = std::max(std::min(0.6 * d, 4.5), 2.5);
    return d > 3.5 && c < d ? c : d;
}

double ImproverContext::wanted(const Clip& clip) const {
    auto it = lengths.find(clip.id);
    return it != lengths.end() ? it->second : paced(clip);
}

double ImproverContext::fileLength(const Clip& clip) const {
    if (clip.kind == ClipKind::image) return kPhotoLength;
    const auto asset = project.asset(clip.assetID);
    const double media = asset ? asset->duration : clip.duration;
    // Media of 20 s at speed 2 gives 10 s, but never less than the clip already plays; the speed
    // floor avoids dividing by zero.
    return std::max(clip.duration, media / std::max(clip.speed, 0.01));
}

// Only the name is lowered, so the words must already be lower case. They match anywhere inside
// it.
bool ImproverContext::named(const MediaAsset& asset, const std::vector<std::string>& words) {
    std::string name = asset.name;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return name.find(w) != std::string::npos; });
}

std::vector<MagicEdit> ImproverContext::levelEdits(const Project& p) const {
    std::vector<MagicEdit> edits;
    // Gains are compared as they stand in p, which need not be the context's own project.
    for (const Clip& c : p.clips) {
        auto it = recipe.levelGains.find(c.id);
        if (it != recipe.levelGains.end() && std::abs(it->second - c.gainDB) > kLevelTolerance)
            edits.push_back(MagicEdit::gain(c.id, c.gainDB, it->second));
    }
    return edits;
}

std::string ImproverContext::levelPart(const std::vector<MagicEdit>& edits) const {
    const long n = std::count_if(edits.begin(), edits.end(), [](const MagicEdit& e) { return e.kind() == MagicEdit::Kind::gain; });
    std::string note;
    if (!recipe.levelSilent.empty()) {
        const bool one = recipe.levelSilent.size() == 1;
        std::string names;
        for (const auto& name : recipe.levelSilent) names += (names.empty() ? "" : ", ") + name;
        note = " (" + names + " " + (one ? "has" : "have") + " no sound, so " + (one ? "it was" : "they were") +
               " left as " + (one ? "it is" : "they are") + ")";
    }
    return "set " + std::to_string(n) + " audio clip" + plural(n) + " to the same level" + note;
}

// With a word from 2.0 to 3.0, a head at 2.3 moves to 2.0, or to 3.0 if lo is 2.1.
std::optional<std::pair<double, double>> betweenWords(double head, double end, double lo, double hi,
                                                      const std::vector<std::pair<double, double>>& words,
                                                      double shortest) {
    // A cut this close to a word's edge counts as outside it, so it stays put.
    constexpr double kSlack = 0.001;
    auto within = [&words](double t) -> const std::pair<double, double>* {
        for (const auto& w : words)
            if (w.first + kSlack < t && t < w.second - kSlack) return &w;
        return nullptr;
    };
    // The nearer edge of the word, where the bounds allow it.
    if (const auto* w = within(head))
        head = w->first >= lo - kSlack && head - w->first <= w->second - head ? w->first : w->second;
    if (const auto* w = within(end))
        end = w->second <= hi + kSlack && w->second - end <= end - w->first ? w->second : w->first;
    // Both ends can land on the same edge: 2.6 and 2.8 in that word both become 3.0, leaving
    // nothing.
    if (end - head < shortest) return std::nullopt;
    return std::make_pair(head, end);
}

}  // namespace qf
