/*
 * Tests the first-cut planner from end to end on a synthesised 128 bpm loop whose right answers
 * are known in advance. autoPlan drives it: the loop is written to disk and measured on a worker,
 * the run's videos are analysed the same way, AutoPlanner turns the measurements into a decision,
 * and Choreographer turns the decision into a plan that is played into a project. The judges are
 * functions of the decision and the measured beats, and they compare in song time, which is edit
 * time plus the music's source offset. Their answers gather in AutoPlanFindings, which gives both
 * the verdict and the logged line. Without a song analysis or a decision with music the check ends
 * early as failed.
 */
#include "diagnostics/auto_plan_check.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QFile>

#include "analysis/clip_analysis.h"
#include "diagnostics/log.h"
#include "diagnostics/planner_probe.h"
#include "diagnostics/result_line.h"
#include "diagnostics/waits.h"
#include "magic/core/magic_plan.h"
#include "magic/local/local_brain.h"
#include "magic/local/road/local_magic.h"
#include "magic/planning/auto_planner.h"
#include "magic/planning/choreographer.h"
#include "platform/audio/sound_file.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"

namespace qf::diagnostics {

namespace {

// The analyses read and decode files, so they run on a worker while the run's
// loop keeps turning; none when the work did not answer within the bound.
template <class T>
std::optional<T> onWorker(std::function<T()> work, int timeoutMs = 300000) {
    // The slot is shared with the reply, so an answer that arrives after the timeout still has
    // somewhere to go once this function has returned. When T is itself optional, an empty outer
    // value means no reply in time and an empty inner one means the work found nothing.
    auto answer = std::make_shared<std::optional<T>>();
    runThenOnMain(backgroundWork(), nullptr, std::move(work), [answer](T value) { *answer = std::move(value); });
    waitUntil([&] { return answer->has_value(); }, timeoutMs);
    return *answer;
}

// The distance from x to the nearest whole multiple of `step` (x ≥ 0).
double offGrid(double x, double step) {
    // The remainder alone would call a value just below a multiple far off: for x = 0.93 and a
    // step of 0.46875 it is 0.46125, while the distance to the next multiple is 0.0075, which is
    // what min returns.
    const double m = std::fmod(x, step);
    return std::min(m, step - m);
}

// The index of the first beat within 0.002 s of t, or −1.
int beatAt(const std::vector<double>& beats, double t) {
    for (std::size_t i = 0; i < beats.size(); ++i)
        if (std::abs(beats[i] - t) < 0.002) return static_cast<int>(i);
    return -1;
}

// Works in either direction, since a negative multiple of 4 also leaves remainder 0: beats 5 and 1
// are a bar apart, beats 5 and 2 are not.
bool wholeBarsApart(int a, int b) { return (b - a) % 4 == 0; }

}  // namespace

std::vector<float> beat128() {
    std::vector<float> samples(kBeat128Frames);
    // The hi-hat's noise: the same draws on every run.
    SeededRandom random(128);
    for (int i = 0; i < kBeat128Frames; ++i) {
        // A beat is 10335.9375 frames, not a whole number, so the beat index k and the time p into
        // the beat are derived from the absolute time of each frame. Counting rounded beats in
        // frames would drift off the grid over the 40 s.
        const double t = static_cast<double>(i) / kBeat128Rate;
        const double k = std::floor(t / kBeat128Beat);
        const double p = t - k * kBeat128Beat;
        // A kick with its beater's 2 ms click, as a drum's attack has.
        const double click = p < 0.002 ? (random.next() * 0.3 - 0.15) * 3 : 0.0;
        // The kick has decayed to under a thousandth by the middle of the beat, where the hat
        // starts, so the two hardly overlap.
        const double kick = std::exp(-30 * p) * std::sin(345.57519189487726 * p) + click;
        double hat = 0;
        if (p > kBeat128Beat / 2) hat = std::exp(-80 * (p - kBeat128Beat / 2)) * (random.next() * 0.3 - 0.15);
        // Beats 0, 4, 8 and so on get 0.9 and the others 0.6; the accent is what marks the
        // downbeat in the signal. It scales the kick only, not the hat.
        const double a = static_cast<long long>(k) % 4 == 0 ? 0.9 : 0.6;
        samples[static_cast<std::size_t>(i)] = static_cast<float>(a * kick + hat);
    }
    return samples;
}

bool writeBeat128(const QString& path) {
    try {
        SoundFileWriter writer(path, SoundFileWriter::Format::working, kBeat128Rate, 1);
        const std::vector<float> samples = beat128();
        // append takes one pointer per channel, hence an array of one for the mono loop.
        const float* mono[] = {samples.data()};
        writer.append(mono, static_cast<std::int64_t>(samples.size()));
        // Closing inside the try means that a SoundFileError raised while finishing the file also
        // gives false.
        writer.close();
        return true;
    } catch (const SoundFileError&) {
        return false;
    }
}

bool steadyBeats(const std::vector<double>& beats) {
    // Gaps and grid positions catch different errors. A skipped beat leaves both neighbours on the
    // grid but makes a gap of 0.9375 s, which fails here; a slow drift keeps each gap within 0.03
    // s but fails the grid test below. Writing i + 1 < size() keeps the unsigned arithmetic from
    // wrapping when there are no beats.
    for (std::size_t i = 0; i + 1 < beats.size(); ++i)
        if (std::abs(beats[i + 1] - beats[i] - kBeat128Beat) > 0.03) return false;
    return std::all_of(beats.begin(), beats.end(), [](double b) { return offGrid(b, kBeat128Beat) < 0.04; });
}

bool cutsOnBeats(const EditDecision& decision, const std::vector<double>& beats) {
    if (!decision.music) return false;
    double sum = 0;
    for (const EditDecision::Shot& s : decision.shots) {
        // After adding a shot's duration, sum is the edit time at which that shot ends. With the
        // music read from 1.875 s and two shots of 0.9375 s, the beats looked for are at 2.8125
        // and 3.75 s. The start itself is not looked up here; onWholeBars does that.
        sum += s.duration;
        if (beatAt(beats, sum + decision.music->source) < 0) return false;
    }
    return true;
}

bool onWholeBars(const EditDecision& decision, const MusicAnalysis& song) {
    if (!decision.music || song.barPhase < 0 || static_cast<std::size_t>(song.barPhase) >= song.beats.size())
        return false;
    // barPhase is an index into the beats, and the range test above has to come before this
    // lookup. With barPhase 1, a cut from beat 5 to beat 21 passes: 4 beats from the downbeat to
    // the start and 16 from the start to the end.
    if (offGrid(song.beats[static_cast<std::size_t>(song.barPhase)], kBeat128Bar) >= 0.04) return false;
    const int s = beatAt(song.beats, decision.music->source);
    if (s < 0 || !wholeBarsApart(song.barPhase, s)) return false;
    // A cut that ends off every beat has no bar to end on.
    const int e = beatAt(song.beats, decision.music->source + decision.length());
    return e >= 0 && wholeBarsApart(s, e);
}

bool shotsInside(const EditDecision& decision) {
    return std::all_of(decision.shots.begin(), decision.shots.end(), [](const EditDecision::Shot& s) {
        // The 0.001 s of slack applies to the end only, so a shot that uses its media to the last
        // frame is not failed by rounding; a negative source gets none.
        return s.source >= 0 && s.source + s.duration <= s.asset.duration + 0.001;
    });
}

bool sourcesClash(const EditDecision& decision) {
    const auto& shots = decision.shots;
    for (std::size_t i = 0; i < shots.size(); ++i)
        for (std::size_t j = i + 1; j < shots.size(); ++j) {
            const auto &a = shots[i], &b = shots[j];
            // Both comparisons are strict, so 0–2 and 2–4 of one media do not clash while 0–2 and
            // 1.9–4 do. Media are told apart by asset id.
            if (a.asset.id == b.asset.id && a.source < b.source + b.duration && b.source < a.source + a.duration)
                return true;
        }
    return false;
}

// Whether the request reads as a title at the end.
bool titleAtEnd(const char* request) {
    const Asks asks = LocalMagic::read(QString::fromUtf8(request), Project{}, {});
    const Ask* title = asks.first(Ask::What::title);
    return title && title->place && title->place->kind == AskPlace::Kind::end;
}

bool titlePhrasesRead() {
    // titleAsked has three outcomes, and the cases below cover each: no value when no title is
    // wanted, an empty string when one is wanted without words, and the words themselves.
    const auto none = [](const char* request) { return !LocalBrain::titleAsked(request).has_value(); };
    const auto summer = LocalBrain::titleAsked("put a title saying \"Summer '26\" on it");
    const auto untitled = LocalBrain::titleAsked("add a title");
    return none("make a fast cut") && untitled && untitled->empty() && summer && summer->starts_with("Summer") &&
           none("make it without a title") &&
           titleAtEnd("make a 18s video using all the media. add title at end \"Novemeber 23\"") &&
           titleAtEnd("put an end card on it") && !titleAtEnd("add a title saying \"Weekend\"");
}

bool builtAsDecided(const Project& built, const EditDecision& decision, const Uuid& song) {
    if (built.videoTracks.empty()) return false;
    const Uuid first = built.videoTracks[0].id;
    std::vector<Clip> v;
    for (const Clip& c : built.clips)
        if (c.trackID == first) v.push_back(c);
    // The clips are not assumed to be listed in time order, and the gap test below compares
    // neighbours, so they are sorted by start first.
    std::stable_sort(v.begin(), v.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    if (v.size() != decision.shots.size()) return false;
    // An absolute difference rejects gaps and overlaps alike.
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        if (std::abs(v[i + 1].start - v[i].end()) >= 1e-6) return false;
    for (const Clip& c : v) {
        const std::string look = c.grade && c.grade->look ? *c.grade->look : "";
        if (look != decision.look) return false;
    }
    const auto titled = [&](const Clip& c) { return c.kind == ClipKind::text; };
    // Titles are looked for on every track: an undecided title allows no text clip at all, a
    // decided one needs at least one text clip with exactly its words.
    if (decision.title.empty()) {
        if (std::any_of(built.clips.begin(), built.clips.end(), titled)) return false;
    } else if (std::none_of(built.clips.begin(), built.clips.end(), [&](const Clip& c) {
                   return titled(c) && c.text.string == decision.title;
               })) {
        return false;
    }
    // The phrase readings share this verdict, so a misread title request shows up as built=false
    // in the logged line.
    return titlePhrasesRead() &&
           std::any_of(built.clips.begin(), built.clips.end(), [&](const Clip& c) { return c.assetID == song; });
}

bool AutoPlanFindings::ok() const {
    // The tempo bound is strict: 126.6 passes, 129.5 does not. The number of beats is reported but
    // not judged. At least two shots are needed, because a single shot has no cut to place, and a
    // default-constructed value fails.
    return std::abs(bpm - 128) < 1.5 && steady && onBeat && onBar && inside && built && !clash && shots > 1;
}

std::string AutoPlanFindings::line() const {
    // The %s fields take C strings, so the flags are turned into words here.
    const auto b = [](bool v) { return v ? "true" : "false"; };
    return std::string("AUTO PLAN ") + (ok() ? "OK" : "FAIL") + " " +
           formatted("bpm=%.1f beats=%d steady=%s shots=%d onBeat=%s onBar=%s inside=%s clash=%s built=%s", bpm, beats,
                     b(steady), shots, b(onBeat), b(onBar), b(inside), b(clash), b(built));
}

namespace {

void autoPlan(SelfTestRun& run) {
    const QString path = run.out("beat128.caf");
    // Any earlier file goes first; if the write then failed, an old loop left at this path would
    // be analysed in its place.
    QFile::remove(path);
    // A song that could not be written is not analysed, which ends in "no plan".
    writeBeat128(path);
    const auto song = onWorker<std::optional<MusicAnalysis>>([path] { return MediaAnalyzer::music(path); });

    std::vector<std::pair<MediaAsset, ClipAnalysis>> clips;
    for (const MediaAsset& asset : run.base.assets) {
        if (asset.kind != MediaKind::video) continue;
        const QString file = QString::fromStdString(asset.url());
        // The videos are analysed one after another, each with its own time limit. The path is
        // captured by value so that work still running after a timeout does not depend on this
        // pass of the loop. A video with no reply or no analysis is left out instead of failing
        // the check.
        const auto analysis =
            onWorker<std::optional<ClipAnalysis>>([file] { return MediaAnalyzer::clip(file, MediaKind::video); });
        if (analysis && *analysis) clips.emplace_back(asset, **analysis);
    }

    // This one object goes to the project, the planner and the final judgement, so its id is the
    // same in all three. The duration is 882000 frames / 22050 Hz = 40 s.
    const MediaAsset songAsset{.path = path.toStdString(), .name = "beat128", .kind = MediaKind::audio,
                               .duration = 40, .hasAudio = true};
    Project planning = run.base;
    // The run's clips are dropped because builtAsDecided counts the clips on the first video track
    // and would take leftovers for shots.
    planning.clips = CowVector<Clip>{};
    planning.assets.push_back(songAsset);

    std::optional<EditDecision> decision;
    if (song && *song)
        decision = AutoPlanner::decide(planning, clips, std::make_pair(songAsset, **song), json::Date::now(),
                                       LocalRecipe::plain);
    if (!decision || !decision->music) {
        SelfTest::log("AUTO PLAN FAIL no plan");
        run.verdict.join(false);
        return;
    }
    // Both layers of song hold a value here, since a decision is made only in the branch that
    // tested them.
    const MusicAnalysis& measured = **song;
    AutoPlanFindings f;
    f.bpm = measured.bpm;
    f.beats = static_cast<int>(measured.beats.size());
    f.steady = steadyBeats(measured.beats);
    f.shots = static_cast<int>(decision->shots.size());
    f.onBeat = cutsOnBeats(*decision, measured.beats);
    f.onBar = onWholeBars(*decision, measured);
    f.inside = shotsInside(*decision);
    f.clash = sourcesClash(*decision);
    // A missing plan only leaves built false, so the line below still reports the other findings.
    const auto plan = Choreographer::plan(planning, *decision);
    f.built = plan && builtAsDecided(played(*plan), *decision, songAsset.id);
    SelfTest::log(f.line());
    run.verdict.join(f.ok());
}

}  // namespace

void addAutoPlanCheck(CheckTable& table) {
    table.add({"AUTO PLAN", "AUTO PLAN",
               "a 128 bpm loop is measured and cut to on the beat, in whole bars, from every video of the run", {},
               inOneTurn(autoPlan)});
}

}  // namespace qf::diagnostics
