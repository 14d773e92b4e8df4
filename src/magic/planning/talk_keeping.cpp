#include "magic/planning/talk_keeping.h"

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

// A pause between sentences this near the wanted end (seconds, or share of
// the wanted length) is where the cut goes; else the nearest pause between words.
constexpr double kNearEnough = 1.5;
constexpr double kNearShare = 0.2;

}  // namespace

std::vector<std::pair<double, double>> passagesOf(const SpokenWords& words) {
    std::vector<std::pair<double, double>> out;
    for (const auto& [start, end] : words) {
        if (!out.empty() && start - out.back().second < kPassageGap) out.back().second = std::max(out.back().second, end);
        else out.emplace_back(start, end);
    }
    return out;
}

std::optional<TalkCut> talkCut(double lo, double hi, double from, double to, const SpokenWords& words, double wanted,
                               bool whole) {
    std::vector<std::pair<double, double>> inside;
    for (const auto& p : passagesOf(words))
        if (p.second > lo && p.first < hi) inside.push_back(p);
    if (inside.empty()) return std::nullopt;
    // A passage the shot already cuts into stays cut where it is.
    const double talkHead = std::max(lo, inside.front().first - kTalkLead);
    const double talkEnd = std::min(hi, inside.back().second + kTalkTail);
    if (whole) wanted = std::max(wanted, talkEnd - talkHead);
    if (wanted >= talkEnd - talkHead) {
        double head = talkHead;
        double end = std::min(head + wanted, to);
        head = std::max(from, std::min(head, end - wanted));
        // Extra length reaches out of the talking: keep it in pauses.
        for (const auto& p : passagesOf(words)) {
            if (p.first < head && head < p.second) head = std::max(from, p.first - kTalkLead);
            if (p.first < end && end < p.second) end = std::min(to, p.second + kTalkTail);
        }
        return TalkCut{head, end, true};
    }
    // Too long for the wanted length: whole passages from the first on.
    double end = talkEnd;
    double best = INFINITY;
    for (const auto& p : inside) {
        const double candidate = std::min(hi, p.second + kTalkTail);
        const double off = std::abs(candidate - (talkHead + wanted));
        if (off < best - 1e-9) {
            best = off;
            end = candidate;
        }
    }
    // No pause between sentences near enough: the pause after the word
    // nearest the wanted end.
    const double goal = talkHead + wanted;
    if (best > std::max(kNearEnough, kNearShare * wanted)) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const auto& [from, to] = words[i];
            if (to <= talkHead || to > hi) continue;
            const double gap = i + 1 < words.size() ? words[i + 1].first - to : kTalkTail;
            const double candidate = std::min(hi, to + std::clamp(gap / 2, 0.0, kTalkTail));
            const double off = std::abs(candidate - goal);
            if (off < best - 1e-9) {
                best = off;
                end = candidate;
            }
        }
    }
    return TalkCut{talkHead, end, end >= talkEnd - 1e-9};
}

std::optional<std::pair<double, double>> sentenceStretch(double head, double end, double from, double to,
                                                         const SpokenWords& words, double shortest, double longest) {
    const auto passages = passagesOf(words);
    // Where each end may go: out or in to the edges of the passage it cuts
    // into; or, from a pause, where it is or in to the nearest passage edge.
    std::vector<double> heads{head}, ends{end};
    bool headInside = false, endInside = false;
    for (std::size_t i = 0; i < passages.size(); ++i) {
        const auto& [a, b] = passages[i];
        if (a - kTalkLead < head && head < b) {
            headInside = true;
            heads = {std::max(from, a - kTalkLead)};
            if (i + 1 < passages.size()) heads.push_back(passages[i + 1].first - kTalkLead);
        }
        if (a < end && end < b + kTalkTail) {
            endInside = true;
            ends = {std::min(to, b + kTalkTail)};
            if (i > 0) ends.push_back(passages[i - 1].second + kTalkTail);
        }
    }
    if (!headInside)
        for (const auto& p : passages)
            if (p.first - kTalkLead > head) {
                heads.push_back(p.first - kTalkLead);
                break;
            }
    if (!endInside)
        for (auto p = passages.rbegin(); p != passages.rend(); ++p)
            if (p->second + kTalkTail < end) {
                ends.push_back(p->second + kTalkTail);
                break;
            }
    std::optional<std::pair<double, double>> best;
    for (double h : heads)
        for (double e : ends) {
            const double length = e - h;
            if (length < shortest || length > longest) continue;
            if (!best || std::abs(length - (end - head)) < std::abs(best->second - best->first - (end - head)) - 1e-9)
                best = std::make_pair(h, e);
        }
    return best;
}

}  // namespace qf
