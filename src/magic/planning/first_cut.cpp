// AutoPlanner::decide: the first cut from analysed clips and an optional song.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "magic/planning/auto_planner.h"
#include "magic/planning/improver_context.h"
#include "magic/planning/talk_keeping.h"
#include "magic/planning/window_scan.h"

namespace qf {

namespace {

using Sample = ClipAnalysis::Sample;
using Pace = LocalRecipe::Pace;

// Shot lengths without a song, by position mod 6: free seconds scaled by the
// pace, or a per-shot length varied a little so the cut does not tick.
constexpr std::array<double, 6> kSecondsCycle{2.4, 1.8, 2.1, 2.8, 1.7, 2.2};
constexpr std::array<double, 6> kPerShotCycle{1.08, 0.94, 1.0, 1.06, 0.92, 1.0};
// With a song: which positions get the long beat count.
constexpr std::array<bool, 6> kLongAt{true, false, false, true, true, false};
constexpr std::array<int, 4> kLongCounts{2, 4, 8, 16};
// Extra seconds sought around a shot so a later trim has room.
constexpr double kWindowPad = 0.08;
// Window starts of a stretch: 0.05 s in, then every 0.25 s.
constexpr double kWindowFirst = 0.05;
constexpr double kWindowStep = 0.25;
constexpr double kFallbackLength = 1.6;
constexpr double kTarget = 0.45;  // mean luma the exposure correction aims at
constexpr double kTailMax = 1.2;
constexpr double kFadeLead = 0.6;
constexpr double kScoreSlack = 1e-9;
// A cut keeps at least this far from a word (a frame of rounding and more).
constexpr double kTalkGuard = 0.04;
// A talking shot runs at most this long, or this many times its planned length.
constexpr double kLongestTalk = 6;
constexpr double kTalkLongShare = 2.5;
constexpr double kShortestShot = 0.4;
// A shot ends this far before its media's end at the latest.
constexpr double kEndRoom = 0.02;

double paceFactor(Pace p) {
    switch (p) {
    case Pace::fast: return 0.55;
    case Pace::calm: return 1.7;
    case Pace::unchanged: break;
    }
    return 1;
}

double secondsPerShot(Pace p) {
    switch (p) {
    case Pace::fast: return 0.9;
    case Pace::calm: return 2.5;
    case Pace::unchanged: break;
    }
    return 1.5;
}

// Exposure toward a mean luma of 0.45 in tenths of a stop, −0.5…0.5.
double exposureFor(const std::vector<Sample>& samples, double from, double to) {
    double sum = 0;
    int n = 0;
    for (const Sample& s : samples)
        if (s.time >= from && s.time <= to) {
            sum += s.luma;
            ++n;
        }
    if (n == 0) return 0;
    const double e = 0.5 * std::log2(kTarget / std::max(sum / n, 0.05));
    if (e <= -0.5) return -0.5;
    return std::round(std::min(e, 0.5) * 10) / 10;
}

struct Window {
    double start = 0;
    double score = 0;
};

// The working values of one decide call; the member functions are its local
// functions.
class FirstCut {
public:
    FirstCut(const std::vector<std::pair<MediaAsset, ClipAnalysis>>& clips,
             const std::optional<std::pair<MediaAsset, MusicAnalysis>>& music, const LocalRecipe& recipe)
        : music_(music), recipe_(recipe) {
        for (const auto& [asset, analysis] : clips)
            if (!analysis.samples.empty()) sources_.push_back({asset, analysis, {}, {}});
    }

    std::optional<EditDecision> run() {
        if (sources_.empty()) return std::nullopt;
        score();
        setUp();
        if (target_ <= 0) return std::nullopt;
        takeShots();
        if (cut_.empty()) return std::nullopt;
        fill();
        trim();

        EditDecision decision;
        if (recipe_.title) decision.title = recipe_.title->empty() ? "Title" : *recipe_.title;
        if (recipe_.look && *recipe_.look != "none") decision.look = *recipe_.look;
        decision.titleAtEnd = recipe_.titleAtEnd;
        decision.spoken = recipe_.spoken;
        decision.loudness = recipe_.loudness;
        if (!layMusic(decision)) {
            for (std::size_t i = 4; i < cut_.size(); i += 4) cut_[i].shot.dissolve = true;
        }
        for (Taken& t : cut_) {
            EditDecision::Shot& s = t.shot;
            if (s.asset.kind == MediaKind::video)
                s.source = std::max(0.0, std::min(s.source, s.asset.duration - s.duration - 0.02));
        }
        const double drift = fitTalk();
        for (const Taken& t : cut_) decision.shots.push_back(t.shot);
        if (decision.music) decision.music->duration = std::max(0.0, decision.music->duration + drift);
        return decision;
    }

private:
    // A talking shot keeps the passages it was chosen for and may start and
    // end anywhere in the pauses around them: it takes the length the beat
    // gave it when a pause allows, else the nearest length that keeps every
    // word, and the next shot, when it shows no one talking and its media
    // allows, gives or takes the difference so the cuts after it stay where
    // they were. Returns how much longer the cut became (shorter when
    // negative), which a song under it follows.
    double fitTalk() {
        double drift = 0;
        for (std::size_t k = 0; k < cut_.size(); ++k) {
            Taken& t = cut_[k];
            if (!t.talk) continue;
            EditDecision::Shot& s = t.shot;
            Talk talk = *t.talk;
            // Never over another shot of the same clip: the pause between
            // two passages is played once. The two keep a guard apart, since
            // the cuts are rounded to frames later and a shot's end may move
            // by up to a frame.
            for (std::size_t j = 0; j < cut_.size(); ++j) {
                if (j == k || cut_[j].shot.asset.id != s.asset.id) continue;
                const EditDecision::Shot& o = cut_[j].shot;
                if (o.source >= talk.head)
                    talk.endHi = std::max(talk.endLo, std::min(talk.endHi, o.source - kTalkGuard));
                else
                    talk.headLo = std::min(talk.headHi, std::max(talk.headLo, o.source + o.duration + kTalkGuard));
            }
            const double wanted = s.duration;
            const double d = std::clamp(wanted, std::max(kShortestShot, talk.endLo - talk.headHi),
                                        std::max(kShortestShot, talk.endHi - talk.headLo));
            const double from = std::max(talk.headLo, talk.endLo - d), to = std::min(talk.headHi, talk.endHi - d);
            s.source = from <= to ? std::clamp(talk.head, from, to) : talk.headLo;
            s.duration = d;
            double off = d - wanted;
            if (std::abs(off) > 1e-9 && k + 1 < cut_.size() && !cut_[k + 1].talk &&
                cut_[k + 1].shot.asset.kind == MediaKind::video) {
                EditDecision::Shot& next = cut_[k + 1].shot;
                const double room = std::min(next.asset.duration, sources_[cut_[k + 1].source].analysis.duration) - 0.05;
                const double length = next.duration - off;
                if (length >= kShortestShot && next.source + length <= room) {
                    next.duration = length;
                    off = 0;
                }
            }
            drift += off;
        }
        return drift;
    }

    // Where a talking shot may start and end: in the pauses around the
    // passages it holds (source seconds), and where it starts and ends when
    // nothing moves it.
    struct Talk {
        double headLo = 0, headHi = 0;
        double endLo = 0, endHi = 0;
        double head = 0, end = 0;
    };
    struct Taken {
        EditDecision::Shot shot;
        std::size_t source = 0;  // index into sources_
        int beats = 0;           // grid steps the shot spans
        std::optional<Talk> talk;
    };

    void score() {
        std::vector<Sample> all;
        for (const auto& s : sources_) all.insert(all.end(), s.analysis.samples.begin(), s.analysis.samples.end());
        const SampleScorer scorer = AutoPlanner::scorer(all);
        std::vector<double> everyScore;
        for (auto& s : sources_) {
            for (const Sample& sample : s.analysis.samples) s.scores.push_back(scorer(sample));
            everyScore.insert(everyScore.end(), s.scores.begin(), s.scores.end());
        }
        // Recorded clips first, earliest first; the rest keep the given order.
        std::stable_sort(sources_.begin(), sources_.end(), [](const AutoPlanner::Source& a, const AutoPlanner::Source& b) {
            if (a.analysis.created && b.analysis.created)
                return a.analysis.created->sinceReferenceDate < b.analysis.created->sinceReferenceDate;
            return a.analysis.created.has_value() && !b.analysis.created.has_value();
        });
        p30_ = AutoPlanner::percentile(everyScore, 0.3);
        p12_ = AutoPlanner::percentile(everyScore, 0.12);
        passages_.clear();
        for (const auto& s : sources_) {
            const auto words = recipe_.spoken.find(s.asset.id);
            const bool talks = s.asset.kind == MediaKind::video && words != recipe_.spoken.end() && !words->second.empty();
            passages_.push_back(talks ? passagesOf(words->second) : std::vector<std::pair<double, double>>{});
        }
        scans_.clear();
        for (const auto& s : sources_) {
            std::vector<double> times;
            for (const Sample& sample : s.analysis.samples) times.push_back(sample.time);
            scans_.emplace_back(times, s.scores);
        }
    }

    void setUp() {
        pace_ = paceFactor(recipe_.pace);
        // A song without a usable tempo cannot set shot lengths in beats.
        onBeat_ = music_ && music_->second.bpm > 0 && std::isfinite(music_->second.bpm);
        if (onBeat_) beat_ = 60 / music_->second.bpm;

        if (recipe_.every) {
            wanted_ = int(sources_.size());
            if (recipe_.shots && *recipe_.shots > wanted_) wanted_ = *recipe_.shots;
            hasCount_ = true;
        } else if (recipe_.shots && *recipe_.shots > 0) {
            wanted_ = *recipe_.shots;
            hasCount_ = true;
        }

        if (onBeat_) {
            long_ = 16;
            for (int n : kLongCounts)
                if (1.5 * pace_ <= n * beat_) {
                    long_ = n;
                    break;
                }
            short_ = (long_ / 2) * beat_ >= 0.8 ? long_ / 2 : long_;
        }

        if (hasCount_) {
            const double total = recipe_.seconds ? *recipe_.seconds : wanted_ * secondsPerShot(recipe_.pace);
            perShot_ = std::max(total / wanted_, recipe_.every ? 0.2 : 0.35);
            if (onBeat_ && recipe_.every && *perShot_ < 0.9 * beat_) {
                beat_ /= 2;
                factor_ = 2;
            }
            if (onBeat_) long_ = short_ = std::max(1, int(std::floor(*perShot_ / beat_)));
            fallback_ = std::min(*perShot_, kFallbackLength);
        }

        if (recipe_.seconds) {
            target_ = *recipe_.seconds;
        } else if (!hasCount_) {
            double material = 0;
            for (const auto& s : sources_) {
                const std::size_t n = s.analysis.samples.size();
                const double each = n >= 2 ? s.analysis.duration / double(n) : 2.5;
                material += each * double(std::count_if(s.scores.begin(), s.scores.end(),
                                                        [&](double v) { return v >= p30_; }));
            }
            target_ = std::clamp(material / 2, 12.0, 40.0);
        } else {
            target_ = *perShot_ * wanted_;
        }
        // A cut fits its song, unless a longer length was asked for: the
        // song then plays again under the rest.
        if (music_ && !(recipe_.seconds && onBeat_)) target_ = std::min(target_, music_->second.duration - 2);
    }

    double lengthFor(std::size_t index) const {
        const std::size_t k = index % 6;
        if (onBeat_) return beat_ * (kLongAt[k] ? long_ : short_);
        if (!perShot_) return pace_ * kSecondsCycle[k];
        return *perShot_ * kPerShotCycle[k];
    }
    int beatsFor(std::size_t index) const { return kLongAt[index % 6] ? long_ : short_; }

    std::optional<Window> bestWindow(std::size_t index, double length, double apart) {
        AutoPlanner::Source& source = sources_[index];
        if (source.asset.kind == MediaKind::image) {
            if (!source.picked.empty()) return std::nullopt;
            return Window{0, source.scores.front()};
        }
        const double usable = std::min(source.asset.duration, source.analysis.duration);
        if (length + 0.1 > usable) return std::nullopt;
        const std::vector<double>* asked = nullptr;
        if (auto it = recipe_.moments.find(source.asset.id); it != recipe_.moments.end()) asked = &it->second;
        const double margin = 0.25 * length < 0.3 ? 0.25 * length : 0.3;

        WindowScan& scan = scans_[index];
        scan.reset();
        std::optional<Window> best, bestAsked;
        for (long i = 0;; ++i) {
            const double start = kWindowFirst + double(i) * kWindowStep;
            if (start + length > usable - 0.05) break;
            const auto rating = scan.next(start, start + length);
            if (!rating) continue;
            const bool admissible = std::all_of(source.picked.begin(), source.picked.end(), [&](const auto& p) {
                return start + length + apart <= p.first || p.second + apart <= start;
            });
            if (!admissible) continue;
            const Window w{start, rating->value};
            if (!best || w.score > best->score) best = w;
            if (asked && std::any_of(asked->begin(), asked->end(), [&](double t) {
                    return start + margin <= t && t <= start + length - margin;
                })) {
                if (!bestAsked || w.score > bestAsked->score) bestAsked = w;
            }
        }
        return bestAsked ? bestAsked : best;
    }

    // The next stretch of a talking source: from the first passage after
    // the last one taken (or the first holding a requested moment), as many
    // whole passages as come nearest `length` without passing the longest a
    // talking shot runs; a passage longer than that on its own is cut in
    // the pause between two of its words nearest the length. Each end lies
    // in a pause, at least a guard away from any word.
    std::optional<Talk> talkWindow(std::size_t index, double length) const {
        const AutoPlanner::Source& source = sources_[index];
        const auto& passages = passages_[index];
        const auto& words = recipe_.spoken.at(source.asset.id);
        const double usable = std::min(source.asset.duration, source.analysis.duration);
        double after = 0;
        for (const auto& p : source.picked) after = std::max(after, p.second);
        const double longest = std::max(kTalkLongShare * length, kLongestTalk);
        std::optional<std::size_t> first;
        const std::vector<double>* asked = nullptr;
        if (auto it = recipe_.moments.find(source.asset.id); it != recipe_.moments.end()) asked = &it->second;
        for (std::size_t i = 0; i < passages.size(); ++i) {
            // After what was taken, with a pause between; the media's start is a pause.
            if (passages[i].first < (after > 0 ? after + kTalkGuard : 0) - 1e-9 || passages[i].first >= usable) continue;
            if (!first) first = i;
            if (asked && std::any_of(asked->begin(), asked->end(), [&](double t) {
                    return passages[i].first <= t && t <= passages[i].second;
                })) {
                first = i;
                break;
            }
        }
        if (!first) return std::nullopt;
        const std::size_t i = *first;
        const double before = i > 0 ? std::max(after, passages[i - 1].second) : after;
        Talk talk;
        talk.headLo = i > 0 ? before + kTalkGuard : before;
        talk.headHi = std::max(talk.headLo, passages[i].first - kTalkGuard);
        talk.head = std::clamp(passages[i].first - kTalkLead, talk.headLo, talk.headHi);
        std::optional<Talk> best;
        // The media's end is a cut too, whatever is said at it.
        const double last = usable - kEndRoom;
        for (std::size_t j = i; j < passages.size() && passages[j].first < last; ++j) {
            const double next = j + 1 < passages.size() ? passages[j + 1].first - kTalkGuard : last;
            Talk t = talk;
            t.endHi = std::min(next, last);
            t.endLo = std::min(passages[j].second + kTalkGuard, t.endHi);
            t.end = std::clamp(passages[j].second + kTalkTail, t.endLo, t.endHi);
            const double span = t.end - t.head;
            if (j > i && span > longest) break;
            if (!best || std::abs(span - length) < std::abs(best->end - best->head - length)) best = t;
        }
        if (!best) return std::nullopt;
        if (best->end - best->head <= longest) return best;
        // One passage longer than a talking shot runs: end in the pause
        // between two of its words nearest the length.
        std::optional<Talk> within;
        for (std::size_t k = 0; k + 1 < words.size(); ++k) {
            const double gapFrom = words[k].second, gapTo = words[k + 1].first;
            if (gapFrom <= talk.head || gapTo > passages[i].second || gapTo - gapFrom < 2 * kTalkGuard) continue;
            Talk t = talk;
            t.endLo = gapFrom + kTalkGuard;
            t.endHi = gapTo - kTalkGuard;
            t.end = (gapFrom + gapTo) / 2;
            if (t.end - t.head < kShortestShot) continue;
            if (!within || std::abs(t.end - t.head - length) < std::abs(within->end - within->head - length)) within = t;
        }
        return within ? within : best;
    }

    void takeShots() {
        for (int pass = 0;; ++pass) {
            bool took = false;
            for (std::size_t i = 0; i < sources_.size(); ++i) {
                AutoPlanner::Source& source = sources_[i];
                double spacing = 0.3;
                if (total_ < target_) {
                    if (pass > 0) {
                        // What is said goes on passage after passage, however
                        // short the clip: a talking source gives its next
                        // passages in order and never repeats one.
                        if (passages_[i].empty() && std::min(source.asset.duration, source.analysis.duration) < 12)
                            continue;
                        spacing = 4;
                    }
                } else if (!(recipe_.every && pass == 0)) {
                    continue;
                }
                double length = lengthFor(cut_.size());
                int beats = beatsFor(cut_.size());
                if (!passages_[i].empty()) {
                    // Someone talking: whole passages, each after the last one taken.
                    const auto talk = talkWindow(i, length);
                    if (!talk) continue;
                    // After the first, only passages the media holds whole:
                    // one its end cuts off is left out.
                    if (pass > 0) {
                        const auto& said = recipe_.spoken.at(source.asset.id);
                        if (std::any_of(said.begin(), said.end(), [&](const auto& w) {
                                return w.first < talk->endHi && talk->endHi < w.second + kTalkGuard;
                            }))
                            continue;
                    }
                    if (sources_.size() > 1 && !cut_.empty() && cut_.back().shot.asset.id == source.asset.id) continue;
                    source.picked.emplace_back(talk->head, talk->end);
                    EditDecision::Shot shot;
                    shot.asset = source.asset;
                    shot.source = talk->head;
                    shot.duration = talk->end - talk->head;
                    shot.exposure = exposureFor(source.analysis.samples, talk->head, talk->end);
                    scans_[i].reset();
                    const auto rating = scans_[i].next(talk->head, talk->end);
                    shot.score = rating ? rating->value : 0;
                    const int spans = onBeat_ ? std::max(1, int(std::lround(shot.duration / beat_))) : beats;
                    cut_.push_back({shot, i, spans, *talk});
                    total_ += shot.duration;
                    took = true;
                    continue;
                }
                auto window = bestWindow(i, length + kWindowPad, spacing);
                if (!window) {
                    if (onBeat_) {
                        if (beats == short_) continue;
                        length = beat_ * short_;
                        beats = short_;
                    } else {
                        length = fallback_;
                    }
                    window = bestWindow(i, length + kWindowPad, spacing);
                    if (!window) continue;
                }
                // Someone talking is never passed over for the look of the picture.
                const auto said = recipe_.spoken.find(source.asset.id);
                const bool talking = said != recipe_.spoken.end() && !said->second.empty();
                if (!recipe_.every && !talking) {
                    // Within rounding of the threshold counts as reaching it:
                    // a stretch of frames that all score p12 rates p12.
                    const double floor = (total_ < 18 || pass == 0) ? p12_ : p30_;
                    if (window->score < floor - kScoreSlack) continue;
                }
                if (sources_.size() > 1 && !cut_.empty() && cut_.back().shot.asset.id == source.asset.id) continue;

                source.picked.emplace_back(window->start, window->start + length);
                EditDecision::Shot shot;
                shot.asset = source.asset;
                shot.source = window->start;
                shot.duration = length;
                shot.exposure = exposureFor(source.analysis.samples, window->start, window->start + length);
                shot.score = window->score;
                cut_.push_back({shot, i, beats, std::nullopt});
                total_ += length;
                took = true;
            }
            if (!took || recipe_.every || total_ >= target_) break;
        }
    }

    // Whether another shot of the same media lies clear of [from, to) by gap.
    bool clearOfOthers(std::size_t self, double from, double to, double gapAfter, double gapBefore) const {
        for (std::size_t j = 0; j < cut_.size(); ++j) {
            if (j == self || cut_[j].shot.asset.id != cut_[self].shot.asset.id) continue;
            const auto& o = cut_[j].shot;
            if (!(o.source >= to + gapAfter || o.source + o.duration <= from - gapBefore)) return false;
        }
        return true;
    }

    void fill() {
        const double step = onBeat_ ? beat_ : 0.25;
        auto room = [&] { return total_ + step <= target_ + 0.05; };
        if (!room()) return;
        bool grew = true;
        while (grew && room()) {
            grew = false;
            for (std::size_t i = 0; i < cut_.size() && room(); ++i) {
                EditDecision::Shot& s = cut_[i].shot;
                if (s.asset.kind != MediaKind::video || cut_[i].talk) continue;
                const double end = s.source + s.duration + step;
                const double limit = std::min(s.asset.duration, sources_[cut_[i].source].analysis.duration) - 0.05;
                if (end > limit || !clearOfOthers(i, s.source, end, 0.1, 0)) continue;
                s.duration += step;
                cut_[i].beats += 1;
                total_ += step;
                grew = true;
            }
        }
    }

    void trim() {
        if (!recipe_.every || !recipe_.seconds || total_ <= *recipe_.seconds + 0.15) return;
        Taken& last = cut_.back();
        // A talking shot keeps its passages whole.
        if (last.talk) return;
        if (!onBeat_) {
            const double by = std::max(0.0, std::min(last.shot.duration - 0.3, total_ - *recipe_.seconds));
            last.shot.duration -= by;
            total_ -= by;
            return;
        }
        while (total_ > *recipe_.seconds + 0.15 && last.beats >= 2) {
            last.shot.duration -= beat_;
            last.beats -= 1;
            total_ -= beat_;
        }
    }

    int beatSum() const {
        int t = 0;
        for (const Taken& s : cut_) t += s.beats;
        return t;
    }

    // Whether the last shot, at a new duration, can start at `start`.
    bool fits(double start, double duration) const {
        const EditDecision::Shot& s = cut_.back().shot;
        if (s.asset.kind != MediaKind::video) return true;
        if (start < 0 || start + duration > s.asset.duration - 0.05) return false;
        return clearOfOthers(cut_.size() - 1, start, start + duration, 0.1, 0.1);
    }

    // The last shot makes up for what the beats took from or gave to the
    // shots before it, so the cut comes out at the length asked for: it ends
    // there, off the beat if need be, as far as its media reaches (sliding
    // back in it when its end is near). Shots that would start at or after
    // the length go. A talking shot keeps its passages.
    void reachLength(double asked) {
        auto before = [&] {
            double t = 0;
            for (std::size_t k = 0; k + 1 < cut_.size(); ++k) t += cut_[k].shot.duration;
            return t;
        };
        while (cut_.size() > 1 && before() + kShortestShot > asked) cut_.pop_back();
        Taken& last = cut_.back();
        if (last.talk) return;
        EditDecision::Shot& s = last.shot;
        const double want = std::max(kShortestShot, asked - before());
        if (want <= s.duration || s.asset.kind != MediaKind::video) {
            s.duration = want;
            return;
        }
        const double usable = std::min(s.asset.duration, sources_[last.source].analysis.duration) - kEndRoom - 0.04;
        for (const double start : {s.source, std::max(0.0, usable - want)})
            if (fits(start, want)) {
                s.source = start;
                s.duration = want;
                return;
            }
        const double reach = usable - s.source;
        if (reach > s.duration && fits(s.source, reach)) s.duration = reach;
    }

    // Puts the cut on the song's grid and the song under it; false when the
    // song has no usable beat grid.
    bool layMusic(EditDecision& decision) {
        if (!music_ || !onBeat_) return false;
        const MusicAnalysis& song = music_->second;
        std::vector<double> grid;
        std::vector<double> energy;
        for (std::size_t i = 0; i < song.beats.size(); ++i) {
            grid.push_back(song.beats[i]);
            if (factor_ == 2 && i + 1 < song.beats.size()) grid.push_back((song.beats[i] + song.beats[i + 1]) / 2);
        }
        for (float e : song.energy)
            for (int k = 0; k < factor_; ++k) energy.push_back(e);
        const int songPoints = int(grid.size());
        // One grid point holds no step to cut on.
        if (songPoints < 2) return false;

        const int phase = song.barPhase * factor_;
        const int bar = 4 * factor_;
        const double gridStep = 60 / song.bpm / factor_;
        int total = beatSum();

        // A cut longer than the song's grid repeats the whole bars of the
        // song from its first downbeat, as the song will be played.
        std::optional<double> loop;
        const int lastBar = phase + ((songPoints - 1 - phase) / bar) * bar;
        if (recipe_.seconds && total + phase + 2 >= songPoints && lastBar - phase >= bar) {
            const double period = grid[std::size_t(lastBar)] - grid[std::size_t(phase)];
            const int steps = lastBar - phase;
            grid.resize(std::size_t(lastBar + 1));
            for (int r = 1; int(grid.size()) < phase + total + bar + 2; ++r)
                for (int j = 1; j <= steps; ++j) grid.push_back(grid[std::size_t(phase + j)] + r * period);
            loop = period;
        }
        const int points = int(grid.size());

        // A length asked for is met by the last shot below, not by whole bars.
        if (!recipe_.seconds) {
            const int missing = (bar - total % bar) % bar;
            if (missing > 0) {
                Taken& last = cut_.back();
                const double duration = last.shot.duration + missing * gridStep;
                std::optional<double> start;
                if (fits(last.shot.source, duration)) start = last.shot.source;
                else if (fits(last.shot.source - missing * gridStep, duration))
                    start = last.shot.source - missing * gridStep;
                if (start) {
                    last.shot.source = *start;
                    last.shot.duration = duration;
                    last.beats += missing;
                } else {
                    const int remove = bar - missing;
                    if (remove < last.beats) {
                        last.beats -= remove;
                        last.shot.duration -= remove * gridStep;
                    } else if (cut_.size() > 1 && last.beats == remove && !recipe_.every) {
                        cut_.pop_back();
                    }
                }
                total = beatSum();
            }
        }

        while (total + 2 >= points && cut_.size() >= 2) {
            cut_.pop_back();
            total = beatSum();
        }

        const int nEnergy = int(energy.size());
        const int reach = 8 * factor_;
        auto meanEnergy = [&](int from, int to) {  // steps [from, to)
            double sum = 0;
            for (int i = from; i < to; ++i) sum += energy[std::size_t(i)];
            return sum / std::max(to - from, 1);
        };
        std::optional<int> chosen;
        double bestScore = 0;
        for (int s = phase; s + total + 1 < points && s + total <= nEnergy; s += bar) {
            const double inCut = meanEnergy(s, s + total);
            const double before = s < reach ? inCut : meanEnergy(s - reach, s);
            const int afterEnd = std::min(s + reach, nEnergy);
            double afterSum = 0;
            for (int i = s; i < afterEnd; ++i) afterSum += energy[std::size_t(i)];
            const double after = afterSum / std::max(std::min(nEnergy - s, reach), 1);
            double score = inCut + 0.5 * std::max(0.0, after - before);
            if (s == phase && s < bar) score -= 0.05;
            if (!chosen || score > bestScore) {
                chosen = s;
                bestScore = score;
            }
        }
        int start = chosen ? *chosen : phase;

        // Never read past the grid: a start too late for one step moves back
        // to the last whole beat that leaves one; shots that would start at or
        // after the last grid point go, and the last shot ends on it.
        if (start > points - 2) start = ((points - 2) / factor_) * factor_;
        while (cut_.size() > 1 && start + (total - cut_.back().beats) >= points - 1) {
            cut_.pop_back();
            total = beatSum();
        }
        if (start + total > points - 1) {
            cut_.back().beats -= start + total - (points - 1);
            total = points - 1 - start;
        }

        int p = start;
        for (std::size_t k = 0; k < cut_.size(); ++k) {
            Taken& t = cut_[k];
            t.shot.duration = grid[std::size_t(p + t.beats)] - grid[std::size_t(p)];
            t.shot.dissolve = k >= 1 && factor_ == 1 && (p - start) % 16 == 0;
            p += t.beats;
        }
        // A song that does not play again holds the cut to its own end.
        if (recipe_.seconds && !recipe_.every)
            reachLength(loop && start == phase ? *recipe_.seconds
                                               : std::min(*recipe_.seconds, song.duration - grid[std::size_t(start)]));
        double end = grid[std::size_t(start)];
        for (const Taken& t : cut_) end += t.shot.duration;
        const double left = song.duration - end;
        const double tail = left >= 0 ? std::min(left, kTailMax) : 0;
        decision.music = EditDecision::Music{music_->first, grid[std::size_t(start)], end - grid[std::size_t(start)] + tail,
                                             tail + kFadeLead, loop && start == phase ? loop : std::nullopt,
                                             recipe_.musicQuiet};
        decision.bpm = song.bpm;
        return true;
    }

    const std::optional<std::pair<MediaAsset, MusicAnalysis>>& music_;
    const LocalRecipe& recipe_;
    std::vector<AutoPlanner::Source> sources_;
    std::vector<WindowScan> scans_;
    std::vector<Taken> cut_;
    double p30_ = 0, p12_ = 0;
    double pace_ = 1;
    bool onBeat_ = false;
    double beat_ = 0;
    int factor_ = 1;
    int long_ = 4, short_ = 2;
    bool hasCount_ = false;
    int wanted_ = 0;
    std::optional<double> perShot_;
    double fallback_ = kFallbackLength;
    double target_ = 0;
    double total_ = 0;
    // By source: its passages of talking (none for a source without words).
    std::vector<std::vector<std::pair<double, double>>> passages_;
};

}  // namespace

std::optional<EditDecision> AutoPlanner::decide(const Project&, const std::vector<std::pair<MediaAsset, ClipAnalysis>>& clips,
                                                const std::optional<std::pair<MediaAsset, MusicAnalysis>>& music,
                                                json::Date, const LocalRecipe& recipe) {
    return FirstCut(clips, music, recipe).run();
}

}  // namespace qf
