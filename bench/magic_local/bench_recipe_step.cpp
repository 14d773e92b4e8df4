// The recipe step of a Local request, from Return to the finished recipe:
// the request read, checked against its own words, and the library's names
// and scene keywords looked up, over a 1,000-item library with scene tags
// prepared once (as the popover keeps it between requests until the library
// changes). Beside it, the reader alone on the same requests (the peer), and
// the library prepared anew for every request. Goals: an everyday request
// p99 <= 10 ms, a 2,000-character request <= 50 ms, 100 kB <= 1 s.
//
//   BENCH recipe_step_everyday [quiet] median=… best=… worst=… goal=<=10.00ms …
//   BENCH recipe_step_everyday_p99 [quiet] p99=… goal=<=10.00ms met
//   BENCH recipe_step_vs_reader_everyday [quiet] ours median=… peer median=… ratio=…

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "under_load.h"
#include "magic/local/local_brain.h"
#include "magic/local/request_reader.h"

namespace {

using namespace qf;
using Clock = std::chrono::steady_clock;

// Dividing into a double of milliseconds keeps the fraction, so calls far shorter than 1 ms still
// give a usable figure.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double at(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

struct Library {
    std::vector<MediaAsset> media;
    std::map<Uuid, SceneTags> tags;
    // The returned function keeps a pointer to this Library, not a copy, so the Library must stay
    // in place and outlive it. An id without tags gives nullopt rather than empty tags.
    LocalBrain::Shows shows() const {
        return [this](const Uuid& id) -> std::optional<SceneTags> {
            const auto it = tags.find(id);
            if (it == tags.end()) return std::nullopt;
            return it->second;
        };
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& m : media) out.push_back(m.name);
        return out;
    }
};

// 1,000 clips named as cameras and people name them, each with eight scene
// keywords seen at a few times.
Library library() {
    // The last word gets no space before its number: item 0 is "Beach 1000.mov", which one
    // everyday request asks for by name, and item 9 is "IMG_1009.mov".
    const char* words[] = {"Beach", "Plan", "Market", "Sunset", "Harbour", "Dog", "Kitchen", "Interview",
                           "City, day 2", "IMG_"};
    const char* keywords[] = {"beach",    "water body", "sky",      "people",    "adult",   "dog",     "automobile",
                              "building", "food",       "tree",     "child",     "sunset",  "boat",    "structure",
                              "foliage",  "road",       "bicycle",  "concert",   "surfing", "mountain", "snow",
                              "cat",      "bird",       "flower",   "kitchen",   "table",   "screen",  "crowd"};
    Library lib;
    for (int i = 0; i < 1000; ++i) {
        MediaAsset a;
        a.id = Uuid::random();
        a.name = std::string(words[i % 10]) + (i % 10 == 9 ? "" : " ") + std::to_string(1000 + i) + ".mov";
        a.kind = i % 9 == 4 ? MediaKind::image : MediaKind::video;
        a.duration = 12;
        SceneTags t;
        // The modulus must equal the number of keywords. Steps of 3 over 28 words don't repeat
        // within eight, so a clip's keywords all differ: clip 0 takes indexes 0, 3, 6 and so on to
        // 21, beach to cat.
        for (int k = 0; k < 8; ++k)
            t.tags.push_back({keywords[(i * 5 + k * 3) % 28], 0.3 + 0.08 * k, {1.0 * k, 2.5 * k + 0.5, 7.0}});
        // The id is read here, before the next line moves the asset away.
        lib.tags.emplace(a.id, std::move(t));
        lib.media.push_back(std::move(a));
    }
    return lib;
}

std::vector<std::string> everyday() {
    return {"make it warmer",
            "tighten it",
            "cut it to a minute",
            "Make it shorter and faster.",
            "a 30-second cut of the beach",
            "show me the dog at the beach",
            "Make a 20 second vertical video, fast.",
            "30 second black and white tiktok with music",
            "make it a minute, warmer, no music and square",
            "change it from black and white to warm",
            "only the surfing and the sunset, 45 seconds",
            "use only Beach 1000.mov and make it moodier",
            "take the song out and make it 16:10",
            "add sound effects and make it 20 seconds",
            "I'd rather have it warmer",
            "hazlo más cálido",
            "make it pop"};
}

// Adds whole 98-character sentences until size is reached, then the settings at the very end, so
// the text runs somewhat over: 2,000 gives 21 sentences and the 37-character ending, 2,095 in all.
std::string longRequest(std::size_t size) {
    std::string text;
    while (text.size() < size)
        text += "we went to the beach and then the market, the dog ran after a bicycle near the harbour at sunset, ";
    return text + "make it 45 seconds, warm, with a song";
}

void measure(const qf::bench::Phase& phase, const Library& lib, const LibraryIndex& index) {
    const auto names = lib.names();
    const auto requests = everyday();
    auto step = [&](const std::string& r) { return LocalBrain::recipe(r, index, {}, true, false); };

    std::vector<double> ours, reader, unprepared;
    // Counts results that set something, which gives the timed calls a visible use and lets the
    // end of the run tell when nothing was read at all.
    int settings = 0;
    // The recipe step and the reader take turns on the same request, so a change in the machine's
    // load falls on both sides of the ratio. 40 rounds of 17 requests give 680 samples each.
    for (int round = 0; round < 40; ++round)
        for (const auto& r : requests) {
            auto start = Clock::now();
            const LocalRecipe recipe = step(r);
            ours.push_back(msSince(start));
            settings += !recipe.isEmpty();
            // Restarted so that the check of the recipe above isn't charged to the reader.
            start = Clock::now();
            const RecipeOut out = RequestReader::read(r, names);
            reader.push_back(msSince(start));
            settings += out.seconds > 0;
        }
    for (int round = 0; round < 2; ++round)
        for (const auto& r : requests) {
            const auto start = Clock::now();
            // Same arguments as step, but with the media and the tag lookup in place of the index,
            // so preparing the library falls inside the timed span.
            LocalBrain::recipe(r, lib.media, {}, true, false, lib.shows());
            unprepared.push_back(msSince(start));
        }
    phase.figure("recipe_step_everyday", ours, "ms", 10.0);
    const double p99 = at(ours, 0.99);
    // The verdict uses the unrounded value: 10.004 prints as 10.00ms and still says NOT MET.
    std::printf("BENCH recipe_step_everyday_p99 [%s] p99=%.2fms goal=<=10.00ms %s (%zu requests of %zu kinds)\n",
                phase.name().c_str(), p99, p99 <= 10 ? "met" : "NOT MET", ours.size(), requests.size());
    phase.ratio("recipe_step_vs_reader_everyday", ours, reader, "ms");
    std::printf("BENCH reader_everyday_p99 [%s] p99=%.3fms\n", phase.name().c_str(), at(reader, 0.99));
    phase.figure("recipe_step_everyday_library_prepared_per_request", unprepared, "ms");

    // The names bind to elements of the temporary vector, which lives until the loop ends.
    for (const auto& [key, size, rounds, goal] :
         std::vector<std::tuple<std::string, std::size_t, int, double>>{{"2000_chars", 2000, 20, 50.0},
                                                                       {"100_kB", 100'000, 5, 1000.0}}) {
        const std::string r = longRequest(size);
        std::vector<double> long_, longReader;
        for (int i = 0; i < rounds; ++i) {
            auto start = Clock::now();
            settings += !step(r).isEmpty();
            long_.push_back(msSince(start));
            start = Clock::now();
            RequestReader::read(r, names);
            longReader.push_back(msSince(start));
        }
        phase.figure("recipe_step_" + key, long_, "ms", goal);
        phase.ratio("recipe_step_vs_reader_" + key, long_, longReader, "ms");
    }
    if (settings == 0) std::printf("bench_recipe_step: nothing was read\n");
}

}  // namespace

int main() {
    const Library lib = library();
    qf::bench::Phases phases;
    phases.each([&](const qf::bench::Phase& phase) {
        std::vector<double> prepare;
        // Optional, so the index can be built inside the timed loop and outlast it. From the
        // second pass on, emplace first destroys the previous index, and that time is counted too.
        std::optional<LibraryIndex> index;
        for (int i = 0; i < 5; ++i) {
            const auto start = Clock::now();
            index.emplace(lib.media, lib.shows());
            prepare.push_back(msSince(start));
        }
        phase.figure("recipe_step_prepare_library_once_per_change", prepare, "ms");
        // Uses the index from the fifth build, so no preparation enters the prepared figures.
        measure(phase, lib, *index);
    });
    return 0;
}
