// Replays the progress traces the export time-left bench writes
// (QF_BENCH_TRACE) through the time-left estimate, offline: each export's
// progress as it came in, the costs handed over when the queue had them,
// and every figure set beside the time then actually left, judged as the
// bench judges them (while at least 10 s are left, in the pill's whole
// seconds). A change to the estimate can so be read against every export
// recorded, quiet and loaded, rather than against the next run of a machine
// whose other work comes and goes.
//
//   replay_export_time_left [--true-costs] [--clock] [--shares-only] [--believe A] [--held F] [--rendered F]
//                           [--per-cost K] [--no-shots] [--no-alone] [--split S] [--series] TRACE.csv…
//
// Traces that carry the processor seconds the process had used at each
// progress are replayed with them, as the queue gives them; --clock leaves
// them out, as for an older trace without them, so the work is counted in
// seconds on the clock.
//
// --shares-only hands the costs over by their shares alone, without the
// whole cost the measure counted (as the queue did before it gave that);
// --held F counts the pictures the encoder held (where the trace records how
// far it had been handed them) F done, rather than as the estimate counts
// them (0: as if the progress were all there is), and --rendered F those
// rendered for it and waiting; --per-cost K takes the export to spend K
// processor seconds per second the measure counts until its own progress
// tells (rather than what the estimate takes for the export's encoder,
// TimeLeftEstimate::processorPerCost, read from the trace's codec line:
// H.264 where there is none); --no-shots leaves out where
// the shots meet (as the queue did before it gave them), so the export's
// rate goes for the rest of every shot; --no-alone leaves out what the
// measure itself took of the processor seconds (as the queue did before it
// gave that), so what the export got beside it is not read; --split S cuts
// each part in S pieces costed by the runs measured in each (where the trace
// records the runs), as if the measure had cut the timeline so finely; --series lists every
// figure judged, with the work left as read beside the processor seconds
// then still spent, and the seconds on the clock per processor second it
// was turned into time by beside those that followed: which of the two put
// a figure off.
//
// The costs are read as the queue reads them (ExportCost::likelyShareUpTo,
// with what the measure believed of them, or for a trace that does not say,
// what its runs tell); --believe A reads each stretch's cost A of the way
// from the timeline's mean to what was measured instead (1: as measured;
// with --true-costs, 1 unless given).
//
// --true-costs replaces the measured cost of each stretch with the processor
// seconds the export took to write it (the seconds on the clock where they
// are not recorded, and then by the shares alone): what the estimate reads
// when it is told each stretch's true cost. Between that and the measured
// costs lies what the measure misjudges.
//
// Per trace: the first figure's ratio to the truth and when it came, the
// one farthest from 1, and the middle one of all (and, where the trace has
// them, the rate factor the measure's runs came to and their bytes a
// picture: the further below the bit rate, the more the export spends per
// processor second measured; and how far the parts' costs were believed);
// then over all traces the
// median and the farthest of each, and the share of all figures within a
// fifth.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/export_cost.h"
#include "export/export_progress.h"

namespace {

constexpr double kJudgedFrom = 10;
constexpr double kGoal = 0.2;

struct Row {
    double at, progress;
    std::optional<double> processor;   // seconds the process had used, when recorded
    std::optional<double> handedOver;  // how far the encoder had been handed the pictures, when recorded
    std::optional<double> rendered;    // how far they had been rendered for it, when recorded
};

struct Trace {
    std::string name;
    std::vector<Row> rows;
    double length = 0;              // seconds from the button to done
    std::optional<double> costsAt;  // when the queue had the costs
    qf::ExportCost cost;
    // The rate factor the measure's runs came to and the bytes a picture they
    // were coded in, where the trace has them.
    std::optional<std::pair<double, double>> coded;
    // Each part's decoders' share, and each run the measure took, where the
    // trace has them.
    std::vector<double> decoding;
    std::vector<qf::ExportCost::Measured> runs;
    // The processors the process could run on: those of the machine every
    // trace that does not say was recorded on.
    int processors = 15;
};

// The fields of `line` between `separator`s, an empty last one among them.
std::vector<std::string> fields(const std::string& line, char separator = ',') {
    std::vector<std::string> out;
    for (std::size_t at = 0;;) {
        const auto next = line.find(separator, at);
        out.push_back(line.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) return out;
        at = next + 1;
    }
}

std::optional<Trace> read(const std::string& path) {
    std::ifstream csv(path);
    std::string line;
    if (!std::getline(csv, line)) return std::nullopt;  // the header
    Trace t;
    t.name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    while (std::getline(csv, line)) {
        const auto f = fields(line);
        if (f.size() < 5) continue;
        Row row{std::stod(f[0]), std::stod(f[1]), std::nullopt, std::nullopt, std::nullopt};
        if (f.size() >= 6 && !f[5].empty()) row.processor = std::stod(f[5]);
        if (f.size() >= 7 && !f[6].empty()) row.handedOver = std::stod(f[6]);
        if (f.size() >= 8 && !f[7].empty()) row.rendered = std::stod(f[7]);
        t.rows.push_back(row);
        t.length = std::stod(f[0]) + std::stod(f[4]);
    }
    if (t.rows.empty()) return std::nullopt;
    std::ifstream costs(path.substr(0, path.size() - 4) + ".costs");
    if (std::getline(costs, line)) {
        const auto f = fields(line);
        if (f.size() >= 3 && std::stod(f[0]) >= 0) {
            t.costsAt = std::stod(f[0]);
            t.cost.duration = std::stod(f[1]);
            for (std::size_t i = 2; i < f.size(); ++i) t.cost.parts.push_back(std::stod(f[i]));
        }
    }
    std::optional<double> believed;  // as the measure found it, where the trace has it
    while (std::getline(costs, line)) {
        const auto f = fields(line);
        if (f.size() >= 3 && f[0] == "coded") t.coded = {std::stod(f[1]), std::stod(f[2])};
        if (f.size() >= 2 && f[0] == "codec")
            t.cost.codec = f[1] == "prores" ? qf::av::VideoEncoding::Codec::proRes
                           : f[1] == "hevc" ? qf::av::VideoEncoding::Codec::hevc
                                            : qf::av::VideoEncoding::Codec::h264;
        if (!f.empty() && f[0] == "shots")
            for (std::size_t i = 1; i < f.size(); ++i) t.cost.shots.push_back(std::stod(f[i]));
        if (!f.empty() && f[0] == "decoding")
            for (std::size_t i = 1; i < f.size(); ++i) t.decoding.push_back(std::stod(f[i]));
        if (!f.empty() && f[0] == "runs")
            for (std::size_t i = 1; i < f.size(); ++i) {
                // part:from:cost, and :rate factor in newer traces
                const auto p = fields(f[i], ':');
                if (p.size() < 3) continue;
                qf::ExportCost::Measured run{std::stoi(p[0]), std::stod(p[1]), std::nullopt};
                if (!p[2].empty()) run.cost = std::stod(p[2]);
                if (p.size() > 3 && !p[3].empty()) run.rateFactor = std::stod(p[3]);
                t.runs.push_back(run);
            }
        if (f.size() >= 2 && f[0] == "believed") believed = std::stod(f[1]);
        if (f.size() >= 3 && f[0] == "measured")
            t.cost.measuredIn = std::stod(f[1]), t.cost.processorSeconds = std::stod(f[2]);
        if (f.size() >= 2 && f[0] == "processors") t.processors = std::stoi(f[1]);
    }
    if (believed) {
        t.cost.believed = *believed;
    } else if (!t.runs.empty()) {
        // An older trace: what its runs say, each stretch taken to run from
        // one shot's edge to the next within a part (the bench's edits change
        // layers only where their shots meet).
        std::vector<std::vector<double>> stretches;
        std::vector<std::pair<int, std::size_t>> keys;
        for (const auto& run : t.runs) {
            if (!run.cost) continue;
            const auto shot = static_cast<std::size_t>(
                std::count_if(t.cost.shots.begin(), t.cost.shots.end(), [&](double edge) { return edge <= run.from + 1e-3; }));
            const std::pair<int, std::size_t> key{run.part, shot};
            const auto at = std::find(keys.begin(), keys.end(), key);
            if (at == keys.end()) {
                keys.push_back(key);
                stretches.push_back({*run.cost});
            } else {
                stretches[static_cast<std::size_t>(at - keys.begin())].push_back(*run.cost);
            }
        }
        t.cost.believed = qf::ExportCost::believedFrom(t.cost.parts, stretches);
    }
    return t;
}

// When the progress crossed `share`, and the processor seconds used by then
// (0 where they are not recorded), by linear interpolation.
std::pair<double, double> crossed(const Trace& t, double share) {
    for (std::size_t i = 1; i < t.rows.size(); ++i) {
        const Row& a = t.rows[i - 1];
        const Row& b = t.rows[i];
        if (b.progress >= share && b.progress > a.progress) {
            const double k = (share - a.progress) / (b.progress - a.progress);
            return {a.at + (b.at - a.at) * k, a.processor && b.processor ? *a.processor + (*b.processor - *a.processor) * k : 0};
        }
    }
    return {t.length, t.rows.back().processor.value_or(0)};
}

// Each stretch's cost as the processor seconds the export took to write it
// where they are recorded (over what the estimate takes the export's codec
// to spend per unit of cost, processorPerCost(), so the whole cost stays
// in the measure's units), else as the seconds on the clock (the first from
// its second picture on: its start is the encoder's warm-up).
void trueCosts(Trace& t) {
    const std::size_t n = t.cost.parts.size();
    const bool processor = std::all_of(t.rows.begin(), t.rows.end(), [](const Row& r) { return r.processor.has_value(); });
    for (std::size_t i = 0; i < n; ++i) {
        const double from = i == 0 ? 1.0 / (2.0 * n) : static_cast<double>(i) / n;
        const double to = static_cast<double>(i + 1) / n;
        const auto [startAt, startProcessor] = crossed(t, from);
        const auto [endAt, endProcessor] = i + 1 == n ? std::pair{t.length, t.rows.back().processor.value_or(0)} : crossed(t, to);
        t.cost.parts[i] = processor ? (endProcessor - startProcessor) / (to - from) / t.cost.duration /
                                          qf::TimeLeftEstimate::processorPerCost(t.cost.codec)
                                    : (endAt - startAt) / (to - from);
    }
}

// Each part cut in `pieces` of equal length, each costed by the runs whose
// pictures lie in it (the encoder's) and its part's decoders; a piece no run
// read costs what its part does. Where the trace records no runs, nothing
// changes.
void split(Trace& t, int pieces) {
    const std::size_t n = t.cost.parts.size();
    if (pieces < 2 || t.runs.empty() || t.decoding.size() != n || !(t.cost.duration > 0)) return;
    const double part = t.cost.duration / static_cast<double>(n), piece = part / pieces;
    const double burst = qf::ExportCost::kBurst / 30.0;  // the bench's edits run at 30 frames a second
    std::vector<double> parts;
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < pieces; ++k) {
            const double from = part * static_cast<double>(i) + piece * k;
            double sum = 0;
            int count = 0;
            for (const auto& run : t.runs) {
                const double middle = run.from + burst / 2;
                if (run.part == static_cast<int>(i) && run.cost && middle >= from && middle < from + piece) sum += *run.cost, ++count;
            }
            parts.push_back(count > 0 ? sum / count + t.decoding[i] : t.cost.parts[i]);
        }
    t.cost.parts = std::move(parts);
}

double offBy(double ratio) { return std::abs(ratio - 1); }

struct Judged {
    std::optional<double> first, firstAt;
    // At the first figure, where the processor seconds are recorded: the
    // processor seconds left as read ÷ those truly spent after it, and the
    // seconds on the clock per processor second taken ÷ the truth after it.
    std::optional<double> workOff, shareOff;
    double worst = 1, worstAt = 0;
    double median = 1;
    std::vector<double> all;
};

// Options: the work counted in seconds on the clock; the costs handed over by
// their shares alone (without the whole cost); every figure listed.
struct Options {
    bool clock = false, sharesOnly = false, series = false, noShots = false, noAlone = false;
    std::optional<double> believed;  // as the queue reads them, unless given
    // How much of their work the pictures the encoder held, and those
    // rendered for it, count as done: as the estimate counts them
    // (kHeldDone, and renderedDone() of the export's codec), unless given.
    std::optional<double> held, rendered;
    // The processor seconds the export spends per second the measure
    // counts, as the estimate takes it before the export's own progress
    // tells (kProcessorPerCost, unless given).
    std::optional<double> perCost;
};

Judged replay(const Trace& t, const Options& o) {
    const bool clock = o.clock;
    qf::TimeLeftEstimate estimate;
    estimate.start();
    estimate.setCodec(t.cost.codec);
    estimate.setProcessors(t.processors);
    if (t.costsAt) estimate.expectCosts();
    auto cost = std::make_shared<const qf::ExportCost>(t.cost);
    bool given = false;
    Judged j;
    for (const Row& r : t.rows) {
        if (t.costsAt && !given && r.at >= *t.costsAt) {
            given = true;
            qf::TimeLeftEstimate::Share share = [cost](double p) { return cost->likelyShareUpTo(p * cost->duration); };
            if (const auto a = o.believed)
                share = [cost, a = *a](double p) { return a * cost->shareUpTo(p * cost->duration) + (1 - a) * p; };
            const double scale = o.perCost ? *o.perCost / qf::TimeLeftEstimate::processorPerCost(cost->codec) : 1.0;
            estimate.setCosts(share, o.sharesOnly ? std::nullopt : std::optional<double>(cost->total() * scale),
                              o.noAlone ? 0.0 : cost->processorSeconds);
            if (!o.noShots) estimate.setShots(cost->shots, cost->duration);
        }
        // With --held or --rendered, the shares handed over and rendered are
        // moved so far that the estimate's own count comes to the one asked for.
        std::optional<double> handed = r.handedOver, rendered = r.rendered;
        if ((o.held || o.rendered) && (handed || rendered)) {
            const double held = std::max(r.handedOver.value_or(r.progress), r.progress) - r.progress;
            const double waiting = std::max(r.rendered.value_or(0) - r.progress - held, 0.0);
            handed = r.progress + held * o.held.value_or(qf::TimeLeftEstimate::kHeldDone) / qf::TimeLeftEstimate::kHeldDone;
            // (An estimate that counts the rendered pictures as not begun cannot be moved to count them otherwise.)
            const double counted = qf::TimeLeftEstimate::renderedDone(t.cost.codec);
            rendered = *handed + (counted > 0 ? waiting * o.rendered.value_or(counted) / counted : waiting);
        }
        estimate.sample(r.at, r.progress, clock ? std::nullopt : r.processor, handed, rendered);
        const auto left = estimate.reading(r.at);
        const double truth = t.length - r.at;
        if (!left || truth < kJudgedFrom) continue;
        const double ratio = std::round(*left) / truth;
        j.all.push_back(ratio);
        if (o.series) {
            const auto work = estimate.workLeft();
            const bool known = work && r.processor && t.rows.back().processor && *t.rows.back().processor > *r.processor;
            // And how far the clock per processor second read was off what followed.
            const double spent = known ? *t.rows.back().processor - *r.processor : 0.0;
            std::printf("  %6.1f s at %.3f: %4.0f for %4.0f (%.2f), work left %.2f, clock per processor second %.2f\n",
                        r.at, r.progress, *left, truth, ratio, known ? *work / spent : 0.0,
                        known && *work > 0 ? (*left / *work) / (truth / spent) : 0.0);
        }
        if (!j.first) {
            j.first = ratio, j.firstAt = r.at;
            const auto work = estimate.workLeft();
            if (work && r.processor && t.rows.back().processor && *t.rows.back().processor > *r.processor) {
                const double spent = *t.rows.back().processor - *r.processor;
                j.workOff = *work / spent;
                j.shareOff = (*left / *work) / (truth / spent);
            }
        }
        if (offBy(ratio) > offBy(j.worst)) j.worst = ratio, j.worstAt = r.at;
    }
    std::vector<double> ranked = j.all;
    std::sort(ranked.begin(), ranked.end(), [](double a, double b) { return offBy(a) < offBy(b); });
    if (!ranked.empty()) j.median = ranked[ranked.size() / 2];
    return j;
}

void summarize(const char* what, std::vector<double> v) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end(), [](double a, double b) { return offBy(a) < offBy(b); });
    const auto within = std::count_if(v.begin(), v.end(), [](double r) { return offBy(r) <= kGoal; });
    std::printf(" %s median=%.2f worst=%.2f (%td of %zu within a fifth);", what, v[v.size() / 2], v.back(), within, v.size());
}

}  // namespace

int main(int argc, char** argv) {
    bool trueCost = false, sharesOnly = false;
    std::optional<double> believed;
    int pieces = 1;
    Options options;
    std::vector<Trace> traces;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--true-costs") {
            trueCost = true;
            continue;
        }
        if (arg == "--clock") {
            options.clock = true;
            continue;
        }
        if (arg == "--shares-only") {
            sharesOnly = true;
            continue;
        }
        if (arg == "--believe" && i + 1 < argc) {
            believed = std::stod(argv[++i]);
            continue;
        }
        if (arg == "--held" && i + 1 < argc) {
            options.held = std::stod(argv[++i]);
            continue;
        }
        if (arg == "--rendered" && i + 1 < argc) {
            options.rendered = std::stod(argv[++i]);
            continue;
        }
        if (arg == "--per-cost" && i + 1 < argc) {
            options.perCost = std::stod(argv[++i]);
            continue;
        }
        if (arg == "--no-alone") {
            options.noAlone = true;
            continue;
        }
        if (arg == "--no-shots") {
            options.noShots = true;
            continue;
        }
        if (arg == "--split" && i + 1 < argc) {
            pieces = std::stoi(argv[++i]);
            continue;
        }
        if (arg == "--series") {
            options.series = true;
            continue;
        }
        if (auto t = read(arg)) {
            traces.push_back(std::move(*t));
        } else {
            std::fprintf(stderr, "not a trace: %s\n", arg.c_str());
        }
    }
    if (traces.empty()) {
        std::fprintf(stderr, "usage: %s [--true-costs] [--clock] [--shares-only] [--believe A] [--held F] [--rendered F] "
                     "[--per-cost K] [--no-shots] [--no-alone] [--split S] [--series] TRACE.csv...\n",
                     argv[0]);
        return 2;
    }
    std::vector<double> firsts, worsts, medians;
    std::size_t figures = 0, within = 0;
    for (Trace& t : traces) {
        if (trueCost && !t.cost.parts.empty()) {
            trueCosts(t);
        } else {
            split(t, pieces);
        }
        const bool byClock = trueCost && !std::all_of(t.rows.begin(), t.rows.end(), [](const Row& r) { return r.processor.has_value(); });
        options.sharesOnly = sharesOnly || byClock;
        options.believed = believed ? believed : trueCost ? std::optional<double>(1) : std::nullopt;
        const Judged j = replay(t, options);
        std::printf("REPLAY %-28s export %5.1f s, costs at %5.1f s: first %.2f at %4.1f s, worst %.2f at %5.1f s, median %.2f",
                    t.name.c_str(), t.length, t.costsAt.value_or(-1), j.first.value_or(0), j.firstAt.value_or(-1), j.worst,
                    j.worstAt, j.median);
        if (j.workOff) std::printf(" (work left %.2f, clock per processor second %.2f)", *j.workOff, *j.shareOff);
        if (t.coded) std::printf(" [rate factor %.1f, %.0f bytes a picture]", t.coded->first, t.coded->second);
        if (!t.cost.parts.empty()) std::printf(" believed %.2f", options.believed.value_or(t.cost.believed));
        std::printf("\n");
        if (j.first) firsts.push_back(*j.first);
        worsts.push_back(j.worst);
        medians.push_back(j.median);
        figures += j.all.size();
        within += static_cast<std::size_t>(std::count_if(j.all.begin(), j.all.end(), [](double r) { return offBy(r) <= kGoal; }));
    }
    std::printf("REPLAY all %zu exports%s%s%s:", traces.size(), trueCost ? " (each stretch costed by what it took to write)" : "",
                options.clock ? " (by seconds on the clock)" : "", sharesOnly ? " (the costs by their shares alone)" : "");
    summarize("first", firsts);
    summarize("worst", worsts);
    summarize("median", medians);
    std::printf(" %.0f%% of %zu figures within a fifth\n", figures ? 100.0 * within / figures : 0.0, figures);
    return 0;
}
