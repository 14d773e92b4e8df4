// Reading a typed Local request on this computer: the request reader alone,
// on everyday requests of every form, from a word to 2,000 characters,
// against a 1,000-file library, each read many times (goal: p99 under 1 ms).
//
//   BENCH request_reader p50=<ms> p99=<ms> best=<ms> worst=<ms> goal=1.00ms ratio=<p99 / goal>
//
// The run prints the machine's load average and processor count beside its
// figures, and the thread's own processor time beside the wall time.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>


#include "under_load.h"
#include "magic/local/request_reader.h"

namespace {

using namespace qf;
using Clock = std::chrono::steady_clock;

std::string load() {
    return "load " + qf::bench::loadAverages() + " on " + std::to_string(qf::bench::processors()) + " processors";
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double at(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

std::vector<std::string> corpus() {
    std::vector<std::string> out{
        "make it warmer",
        "tighten it",
        "Make it shorter and faster.",
        "Give every shot the Film print look.",
        "Make a 20 second vertical video, fast.",
        "30 second black and white tiktok with music",
        "make it a minute, warmer, no music and square",
        "relaxed golden hour edit for youtube, 2 minutes",
        "add sound effects and make it 20 seconds",
        "remove the background noise from the dog",
        "don't change the colours, just make it snappier",
        "I don't want any music, and keep it under a minute and a half",
        "use only Beach 12.mov and make it look like it was shot on film",
        "asdf qwerty",
        "hazlo más cálido",
        "",
    };
    std::string longText;
    while (longText.size() < 2000)
        longText += "we went to the beach and then the market, it was sunny and the dog ran around a lot, ";
    out.push_back(longText + "make it 45 seconds, warm, with a song");
    return out;
}

std::vector<std::string> libraryNames() {
    std::vector<std::string> names;
    const char* words[] = {"Beach", "Plan", "Market", "Sunset", "Harbour", "Dog", "Kitchen", "Interview"};
    for (int i = 0; i < 1000; ++i) names.push_back(std::string(words[i % 8]) + " " + std::to_string(i) + ".mov");
    return names;
}

void readerFigure() {
    const auto requests = corpus();
    const auto names = libraryNames();
    std::vector<double> ms, cpu;
    int settings = 0;
    for (int round = 0; round < 60; ++round)
        for (const auto& r : requests) {
            const double c0 = threadCpuMs();
            const auto start = Clock::now();
            const RecipeOut out = RequestReader::read(r, names);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            cpu.push_back(threadCpuMs() - c0);
            settings += out.seconds > 0 || out.look != "unchanged";
        }
    const double p99 = at(ms, 0.99);
    std::printf("BENCH request_reader p50=%.3fms p99=%.3fms best=%.3fms worst=%.3fms goal=1.00ms ratio=%.2f "
                "(thread cpu p50=%.3fms p99=%.3fms; %zu reads of %zu requests up to 2,000 characters, 1,000 library "
                "names; %s)\n",
                at(ms, 0.5), p99, at(ms, 0), at(ms, 1.0), p99 / 1.0, at(cpu, 0.5), at(cpu, 0.99), ms.size(),
                requests.size(), load().c_str());
    if (settings == 0) std::printf("bench_request_reader: the reader read nothing\n");
}

}  // namespace

int main() {
    readerFigure();
    return 0;
}
