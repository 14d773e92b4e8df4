/*
 * Turns the transcript words that fall inside a clip into timed caption blocks, each stage
 * consuming the list of the one before: kept words with fixes, one entry per spoken word,
 * sentences, phrases, and last the blocks with their showing times. The first stage moves word
 * times from file seconds to timeline seconds; the file times travel along in `source` and
 * `covers`, by which later stages know the pieces of one caption word. The project-wide call runs
 * this clip by clip, then sorts the joined blocks and trims overlaps between clips, which the
 * single-clip call cannot see.
 */
#include "render/composition/caption_layout.h"

#include <algorithm>
#include <cmath>

#include <QList>
#include <QString>
#include <QTextBoundaryFinder>

#include "model/caption_targets.h"
#include "model/project.h"

namespace qf {

std::string CaptionBlock::id() const {
    // Cut, not rounded: a first word at 1.2349 s gives 1234. The id rests on file time, so moving
    // the clip along the timeline leaves it as it was.
    long long ms = words.empty() ? 0 : static_cast<long long>(std::trunc(words.front().source * 1000));
    return clipID.toString() + "@" + std::to_string(ms);
}

std::string CaptionBlock::text() const {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += ' ';
        out += words[i].text;
    }
    return out;
}

std::vector<double> CaptionBlock::covered() const {
    std::vector<double> out;
    // Pieces of one caption word carry the same covers, so a time already listed is passed over.
    // Comparing exactly is enough because those are copies of one value.
    for (const auto& w : words)
        for (double t : w.covers)
            if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    return out;
}

namespace CaptionLayout {

namespace {

// A fix belongs to the transcript word whose start is this close.
constexpr double kFixMatch = 0.0005;

// User-perceived characters, as a reader counts them on screen.
int characterCount(const std::string& text) {
    const QString s = QString::fromStdString(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    // Each boundary reached closes one character, so a letter followed by a combining accent
    // counts as 1.
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

bool isHorizontalSpace(char32_t c) { return c == U'\t' || QChar::category(c) == QChar::Separator_Space; }

// An empty text is blank too. A line break is not horizontal space, so a text holding one is not
// blank.
bool isBlank(const std::string& text) {
    for (const char32_t c : QString::fromStdString(text).toUcs4())
        if (!isHorizontalSpace(c)) return false;
    return true;
}

bool endsSentence(const std::string& text) {
    // The three marks are ASCII, so the last byte of a UTF-8 text is enough to tell.
    return !text.empty() && (text.back() == '.' || text.back() == '?' || text.back() == '!');
}

// The first fix near enough wins. The pointer leads into `fixes` and lasts only as long as that
// list does.
const CaptionFix* fixFor(const std::vector<CaptionFix>& fixes, double start) {
    for (const auto& f : fixes)
        if (std::abs(f.start - start) < kFixMatch) return &f;
    return nullptr;
}

// Stage 1: the kept transcript words in timeline time, fixes applied.
std::vector<CaptionBlock::Word> captionWords(const Clip& clip, const std::vector<Transcript::Word>& words,
                                             const std::vector<CaptionFix>& fixes) {
    const double s0 = clip.sourceStart, length = clip.sourceLength();
    const double S = clip.start, D = clip.duration;
    // Held within the clip, so no word shows before its start or after its end.
    auto onTimeline = [&](double t) { return std::min(std::max(S + clip.timelineSpan(s0, t), S), S + D); };

    std::vector<CaptionBlock::Word> out;
    bool first = true;
    double previous = 0;  // file start of the word taken just before
    for (const auto& w : words) {
        // The midpoint decides, so a word cut by the clip's edge is kept when at least half of it
        // lies inside. With file range 2 to 5 s, a word from 1.9 to 2.3 has its middle at 2.1, is
        // kept, and is timed from 2.0.
        const double mid = (w.start + w.end) * 0.5;
        if (!(s0 <= mid && mid < s0 + length)) continue;
        const CaptionFix* fix = fixFor(fixes, w.start);
        const double start = onTimeline(std::max(s0, w.start));
        const double end = onTimeline(std::min(s0 + length, w.end));
        if (fix && fix->merged.value_or(false)) {
            // Folded into the word before, but only when that one was kept.
            if (!first && !out.empty() && out.back().covers.back() == previous) {
                out.back().end = std::max(out.back().end, end);
                // This start becomes `previous` below, so a run of merged words folds into one:
                // words at 1.0, 1.3 and 1.6, the last two merged, end as one word covering all
                // three.
                out.back().covers.push_back(w.start);
            }
        } else {
            const std::string& text = fix ? fix->text : w.text;
            // A fix with blank text removes the word. So does a span squeezed to nothing at the
            // clip's edge, which leaves each entry with a length above zero to share out in stage
            // 2.
            if (!isBlank(text) && start < end)
                out.push_back({.start = start, .end = end, .text = text, .source = w.start, .covers = {w.start}});
        }
        // Set for dropped words as well. A merged word after a dropped one then finds no match and
        // is dropped too, instead of joining an older word.
        first = false;
        previous = w.start;
    }
    return out;
}

// Stage 2: a caption word whose text holds several words becomes one word
// each, sharing its time by length.
std::vector<CaptionBlock::Word> spokenWords(const std::vector<CaptionBlock::Word>& words) {
    std::vector<CaptionBlock::Word> out;
    for (const auto& w : words) {
        // The qualifier is needed: the bare name would find the stage 1 function above.
        const auto pieces = qf::captionWords(w.text);
        if (pieces.size() < 2) {
            out.push_back(w);
            continue;
        }
        std::vector<int> weights;
        double total = 0;
        for (const auto& p : pieces) {
            // The extra one keeps each weight above zero. Pieces "New" and "York" lasting 0.9 s
            // together weigh 4 and 5, and get 0.4 s and 0.5 s.
            weights.push_back(characterCount(p) + 1);
            total += weights.back();
        }
        double at = w.start;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const double share = (w.end - w.start) * weights[i] / total;
            // All pieces keep the `source` of their word, which is how `phrases` knows not to part
            // them.
            out.push_back({.start = at, .end = at + share, .text = pieces[i], .source = w.source, .covers = w.covers});
            at += share;
        }
    }
    return out;
}

// Stage 3: sentences end at a pause or after ".", "?" or "!".
std::vector<std::vector<CaptionBlock::Word>> sentences(const std::vector<CaptionBlock::Word>& words) {
    std::vector<std::vector<CaptionBlock::Word>> out;
    for (const auto& w : words) {
        // The gap runs from the end of the word before to the start of this one. The empty test
        // must come first, as the others read the last word.
        if (out.empty() || !(w.start - out.back().back().end < kPause) || endsSentence(out.back().back().text)) {
            out.push_back({w});
        } else {
            out.back().push_back(w);
        }
    }
    return out;
}

}  // namespace

std::vector<std::vector<CaptionBlock::Word>> phrases(const std::vector<CaptionBlock::Word>& words) {
    const std::size_t n = words.size();
    if (n == 0) return {};
    // Length of the text up to and including word j, spaces counted: words of 3, 2 and 5
    // characters give 3, 6 and 12.
    std::vector<int> running(n);
    for (std::size_t j = 0; j < n; ++j)
        running[j] = characterCount(words[j].text) + (j == 0 ? 0 : running[j - 1] + 1);
    const double L = running[n - 1];
    const double seconds = words.back().end - words.front().start;
    // The stricter aim wins: 60 characters in 4 s ask for 3 phrases by length and 2 by time, so 3.
    // The line after holds that to one phrase per word at most.
    const long long wanted = std::max(static_cast<long long>(std::ceil(L / kCharactersPerPhrase)),
                                      static_cast<long long>(std::ceil(seconds / kSecondsPerPhrase)));
    const std::size_t k = static_cast<std::size_t>(std::min<long long>(std::max(wanted, 0LL), static_cast<long long>(n)));
    if (k <= 1) return {words};

    std::vector<std::size_t> breaks;  // word j ends a phrase
    for (std::size_t m = 1; m < k; ++m) {
        const double ideal = L * static_cast<double>(m) / static_cast<double>(k);
        const std::size_t from = breaks.empty() ? 0 : breaks.back() + 1;
        // With 5 words and 3 phrases the first break comes at index 2 at the latest. It never
        // passes n - 2, so `words[j + 1]` below exists.
        const std::size_t last = n - k + m - 1;  // leaves a word for every later phrase
        std::optional<std::size_t> best;
        double bestCost = 0;
        for (std::size_t j = from; j <= last; ++j) {
            // Pieces of one caption word stay together.
            if (words[j].source == words[j + 1].source) continue;
            double cost = std::abs(running[j] - ideal);
            if (!words[j].text.empty() && words[j].text.back() == ',') cost -= kCommaBonus;
            // A comma can push the cost below zero, so `best` itself tells whether there is a
            // candidate. On a tie the earlier word wins.
            if (!best || cost < bestCost) {
                best = j;
                bestCost = cost;
            }
        }
        // Each candidate lay inside one caption word. What is left stays a single phrase, so there
        // may be fewer than k.
        if (!best) break;
        breaks.push_back(*best);
    }

    std::vector<std::vector<CaptionBlock::Word>> out;
    std::size_t from = 0;
    for (std::size_t b : breaks) {
        out.emplace_back(words.begin() + static_cast<std::ptrdiff_t>(from), words.begin() + static_cast<std::ptrdiff_t>(b + 1));
        from = b + 1;
    }
    out.emplace_back(words.begin() + static_cast<std::ptrdiff_t>(from), words.end());
    return out;
}

std::vector<CaptionBlock> blocks(const Clip& clip, const MediaAsset& asset, const std::vector<Transcript::Word>& words,
                                 const std::vector<CaptionFix>& fixes) {
    std::vector<std::vector<CaptionBlock::Word>> all;
    for (auto& sentence : sentences(spokenWords(captionWords(clip, words, fixes))))
        for (auto& phrase : phrases(sentence)) all.push_back(std::move(phrase));

    const double clipEnd = clip.start + clip.duration;
    std::vector<CaptionBlock> out;
    out.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const double start = all[i].front().start;
        const double lastEnd = all[i].back().end;
        const double limit = i + 1 < all.size() ? std::min(clipEnd, all[i + 1].front().start) : clipEnd;
        // A lone word from 1.0 to 1.2 shows until 1.6, or until 1.4 when the next block starts
        // there. The outer maximum keeps a block from ending before its last word does.
        const double end = std::max(lastEnd, std::min(std::max(start + kMinimumShowing, lastEnd + kHold), limit));
        out.push_back({.clipID = clip.id, .assetID = asset.id, .start = start, .end = end, .words = std::move(all[i])});
    }
    return out;
}

std::vector<CaptionBlock> blocks(const Project& project, const TranscriptFor& transcript) {
    std::vector<CaptionBlock> out;
    for (const Clip& clip : captionedClips(project)) {
        if (!clip.assetID) continue;
        const auto asset = std::find_if(project.assets.begin(), project.assets.end(),
                                        [&](const MediaAsset& a) { return a.id == *clip.assetID; });
        if (asset == project.assets.end()) continue;
        const auto heard = transcript(*asset);
        if (!heard || heard->words.empty()) continue;
        static const std::vector<CaptionFix> none;
        // Fixes belong to the media, so clips of the same file share them.
        const std::vector<CaptionFix>* fixes = &none;
        if (project.captionFixes)
            if (auto it = project.captionFixes->find(asset->id); it != project.captionFixes->end()) fixes = &it->second;
        auto mine = blocks(clip, *asset, heard->words, *fixes);
        out.insert(out.end(), std::make_move_iterator(mine.begin()), std::make_move_iterator(mine.end()));
    }
    std::stable_sort(out.begin(), out.end(), [](const CaptionBlock& a, const CaptionBlock& b) { return a.start < b.start; });
    // Each block is measured against its next neighbour only. One from 1.0 to 3.0 ends at 2.5 if
    // the next starts there; if the next starts at 1.02 it ends at 1.05.
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i].end > out[i + 1].start) out[i].end = std::max(out[i + 1].start, out[i].start + kMinimumAfterOverlap);
    return out;
}

}  // namespace CaptionLayout

}  // namespace qf
