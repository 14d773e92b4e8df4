/*
 * Turns a colour grade into a colour cube and keeps the results. cube first looks for a finished
 * bake; failing that, it resolves the grade's look to a built-in recipe or a parsed table, then
 * evaluates the whole grade once per cube entry. Files are told apart by a stamp from stat, so a
 * changed look file makes both its table and its bakes stale. gradeColor goes through the same
 * evaluation as the bake, so the two agree up to the final clamp.
 */
#include "render/grade_baking.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <unordered_map>

#include <sys/stat.h>

#include "model/white_balance.h"
#include "platform/core/bounded_cache.h"
#include "platform/core/hashing.h"

namespace qf {

// The three channels are cosines of one angle taken 120 degrees apart, which is why they sum to
// zero. A puck at (1, 0) gives (0.22, -0.11, -0.11); one at (0.5, 0) gives half of that.
Rgb wheelOffset(const WheelPoint& p) {
    const double d = std::sqrt(p.x * p.x + p.y * p.y);
    // Past the rim the strength stays at 0.22, so only the direction of a far puck counts.
    const double m = d < 1 ? 0.22 * d : 0.22;
    if (!(m > 0)) return {0, 0, 0};
    const double a = std::atan2(p.y, p.x);
    constexpr double third = 2 * std::numbers::pi / 3;
    return {m * std::cos(a), m * std::cos(a - third), m * std::cos(a + third)};
}

namespace GradeBaker {
namespace {

// What identifies a file's contents without reading it.
struct FileStamp {
    bool exists = false;
    long long size = 0;
    long long mtimeNs = 0;
    unsigned long long inode = 0;
    unsigned long long device = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A failed stat gives the default stamp. Two such stamps compare equal, so a caller that needs the
// file itself must check exists as well.
FileStamp stampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {true, static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<unsigned long long>(st.st_ino), static_cast<unsigned long long>(st.st_dev)};
}

// The table is never null here: loadTable stores an entry only after a successful parse, and reads
// its size without a check when it drops one.
struct TableEntry {
    FileStamp stamp;
    std::shared_ptr<const CubeLUT> table;
};

struct BakeEntry {
    image::ColorCube cube;
    // For a look taken as a file path: the file as it was when baked.
    std::optional<FileStamp> lookStamp;
};

// Bounds of the table cache: a few big tables at most. Going past either
// empties it whole, like every picture cache of the renderer.
constexpr std::size_t kMaxTables = 16;
constexpr std::size_t kMaxTableFloats = std::size_t(128) << 20;  // 512 MB
constexpr std::size_t kMaxBakes = 200;

// The bakes and parsed tables, in the render context.
struct Caches {
    // Guards tables, tableFloats and reads. The bakes are reached without it.
    std::mutex mutex;
    std::unordered_map<std::string, TableEntry> tables;
    // The sum of the value counts of the tables held. It has to change with each insertion and
    // removal, or the limit is measured against a wrong total.
    std::size_t tableFloats = 0;
    BoundedCache<ColorGrade, BakeEntry, RecordHash> bakes{kMaxBakes};
    std::size_t reads = 0;
};


std::shared_ptr<const CubeLUT> loadTable(Caches& c, const std::string& path, FileStamp* usedStamp) {
    // The stamp is taken before the file is parsed. If the file changes in between, the table is
    // kept under the older stamp and the next lookup reads the file again.
    const FileStamp now = stampOf(path);
    if (usedStamp) *usedStamp = now;
    {
        std::lock_guard lock(c.mutex);
        auto it = c.tables.find(path);
        if (it != c.tables.end()) {
            if (now.exists && it->second.stamp == now) return it->second.table;
            // The entry is stale or its file is gone. Its size comes off the total first, as it is
            // read from the entry about to be erased.
            c.tableFloats -= it->second.table->table().values->size();
            c.tables.erase(it);
        }
        ++c.reads;
    }
    if (!now.exists) return nullptr;
    // Parsing runs outside the lock, so a slow file does not hold up lookups of other tables.
    auto table = CubeLUT::fromFile(path);
    if (!table) return nullptr;
    std::lock_guard lock(c.mutex);
    const std::size_t floats = table->table().values->size();
    if (c.tables.size() >= kMaxTables || c.tableFloats + floats > kMaxTableFloats) {
        c.tables.clear();
        c.tableFloats = 0;
    }
    // A table larger than the whole limit is still returned to the caller, but not kept.
    if (floats <= kMaxTableFloats) {
        c.tables[path] = {now, table};
        c.tableFloats += floats;
    }
    return table;
}

// Sets the recipe or the table, never both; a built-in name wins over a file path spelled the
// same. Both stay empty when there is no look or the file cannot be parsed, and the grade is then
// baked without it. fileStamp is written only for a file look.
ResolvedLook resolve(Caches& c, const ColorGrade& g, std::optional<FileStamp>* fileStamp) {
    ResolvedLook look;
    if (!g.look) return look;
    if (auto recipe = BuiltInLook::named(*g.look)) {
        look.recipe = recipe;
        return look;
    }
    FileStamp stamp;
    look.table = loadTable(c, *g.look, &stamp);
    if (fileStamp) *fileStamp = stamp;
    return look;
}

// The zone offsets of a grade: wheel colour plus ±0.2 of level on every channel.
Rgb zoneOffset(const WheelPoint& wheel, double level) {
    // A level of 50 adds 0.1 to every channel, and 250 is held at 100 and adds 0.2.
    const double l = std::clamp(level, -100.0, 100.0) / 100 * 0.2;
    Rgb o = wheelOffset(wheel);
    return {o[0] + l, o[1] + l, o[2] + l};
}

// How far the tone numbers of a grade are taken. A project file may hold any
// number; past these the picture no longer changes (64 stops already make
// every colour but black white), while the maths would overflow to infinity
// and turn whole pictures black.
constexpr double kFarthestStops = 64;
constexpr double kFarthestUnits = 1e6;

GradeRecipe gradeStep(const ColorGrade& g) {
    GradeRecipe r;
    r.exposure = std::clamp(g.exposure, -kFarthestStops, kFarthestStops);
    r.contrast = std::clamp(g.contrast, -kFarthestUnits, kFarthestUnits);
    r.saturation = std::clamp(g.saturation, -kFarthestUnits, kFarthestUnits);
    r.temperature = std::clamp(g.temperature, -kFarthestUnits, kFarthestUnits);
    r.tint = std::clamp(g.tint, -kFarthestUnits, kFarthestUnits);
    r.shadows = zoneOffset(g.shadows, g.shadowsLevel);
    r.midtones = zoneOffset(g.midtones, g.midtonesLevel);
    r.highlights = zoneOffset(g.highlights, g.highlightsLevel);
    return r;
}

std::optional<WhiteBalance::Matrix> whiteBalanceOf(const ColorGrade& g) {
    // Neither value set means no white balance step at all. With only one set, the other falls
    // back to 6500 or to 0.
    if (!g.kelvin && !g.lightTint) return std::nullopt;
    return WhiteBalance::matrix(g.kelvin.value_or(6500), g.lightTint.value_or(0));
}

// The order is fixed: white balance, then the look, then the tone step, each fed by the one
// before. Nothing is clamped here, as gradeColor reports the raw colour.
Rgb evaluate(const ResolvedLook& look, double li, const std::optional<WhiteBalance::Matrix>& wb,
             const GradeRecipe& step, Rgb c) {
    if (wb) {
        auto out = WhiteBalance::applyKeepingWhite(*wb, {c[0], c[1], c[2]});
        c = {out[0], out[1], out[2]};
    }
    if (li > 0 && (look.recipe || look.table)) {
        Rgb l = look.table ? look.table->sample(c) : look.recipe->apply(c);
        // Mixes towards the look by its intensity: a channel at 0.4 with a look value of 0.8 and
        // an intensity of 0.25 becomes 0.5.
        for (int i = 0; i < 3; ++i) c[i] = c[i] + li * (l[i] - c[i]);
    }
    return step.toneStep(c);
}

image::ColorCube bake(const ColorGrade& g, const ResolvedLook& look) {
    const int n = kCubeSize;
    // Four floats an entry, 32 x 32 x 32 x 4 = 131072 in all. Filling with 1 sets the fourth float
    // of each entry, which the loop below never writes.
    auto values = std::make_shared<std::vector<float>>(static_cast<std::size_t>(n) * n * n * 4, 1.0f);
    const double li = std::clamp(g.lookIntensity, 0.0, 1.0);
    const auto wb = whiteBalanceOf(g);
    const GradeRecipe step = gradeStep(g);
    float* out = values->data();
    // Red runs fastest and blue slowest, so entry (ri, gi, bi) starts at float 4 * (ri + 32 * gi +
    // 1024 * bi).
    for (int bi = 0; bi < n; ++bi)
        for (int gi = 0; gi < n; ++gi)
            for (int ri = 0; ri < n; ++ri, out += 4) {
                // 31 is kCubeSize - 1, so that the last index lands exactly on 1.0. It has to
                // change along with the cube size.
                Rgb c = evaluate(look, li, wb, step, {ri / 31.0, gi / 31.0, bi / 31.0});
                for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(LookMath::clamp01(c[i]));
            }
    return {n, values};
}

}  // namespace

Rgb gradeColor(const ColorGrade& grade, const ResolvedLook& look, const Rgb& c) {
    return evaluate(look, std::clamp(grade.lookIntensity, 0.0, 1.0), whiteBalanceOf(grade), gradeStep(grade), c);
}

std::shared_ptr<const CubeLUT> cubeFile(RenderContext& context, const std::string& path) {
    return loadTable(context.cache<Caches>(), path, nullptr);
}

std::optional<image::ColorCube> cube(RenderContext& context, const std::optional<ColorGrade>& grade) {
    if (!grade || grade->off || grade->isNeutral()) return std::nullopt;
    Caches& c = context.cache<Caches>();
    // Only a look that is not a built-in name is a file whose changes matter.
    const bool fileLook = grade->look && !BuiltInLook::named(*grade->look);
    // A bake made while the file was missing carries the missing stamp and stays a hit until the
    // file appears. A file that exists but does not parse is likewise not tried again for this
    // bake until its stamp changes.
    if (auto hit = c.bakes.find(*grade)) {
        if (!fileLook || (hit->lookStamp && *hit->lookStamp == stampOf(*grade->look))) return hit->cube;
    }
    std::optional<FileStamp> stamp;
    ResolvedLook look = resolve(c, *grade, &stamp);
    image::ColorCube baked = bake(*grade, look);
    c.bakes.insert(*grade, {baked, stamp});
    return baked;
}

bool looksAtFile(const std::optional<ColorGrade>& grade) {
    return grade && !grade->off && !grade->isNeutral() && grade->look && !BuiltInLook::named(*grade->look);
}

// Follows the same decisions as cube and loadTable, so a change to their cache rules belongs here
// too. It asks the disk for the file's stamp but never opens the file.
bool readsLookFile(RenderContext& context, const std::optional<ColorGrade>& grade) {
    if (!looksAtFile(grade)) return false;
    Caches& c = context.cache<Caches>();
    const FileStamp now = stampOf(*grade->look);
    if (const auto hit = c.bakes.find(*grade); hit && hit->lookStamp && *hit->lookStamp == now) return false;
    if (!now.exists) return false;  // nothing to read: baked without its look
    std::lock_guard lock(c.mutex);
    const auto it = c.tables.find(*grade->look);
    // The bake may be missing while the parsed table is still current; cube then bakes from memory
    // without reading.
    return it == c.tables.end() || !(it->second.stamp == now);
}

std::size_t cachedGrades(RenderContext& context) { return context.cache<Caches>().bakes.size(); }

std::size_t cachedTables(RenderContext& context) {
    std::lock_guard lock(context.cache<Caches>().mutex);
    return context.cache<Caches>().tables.size();
}

std::size_t fileReads(RenderContext& context) {
    std::lock_guard lock(context.cache<Caches>().mutex);
    return context.cache<Caches>().reads;
}

// The count of reads is left as it is, so fileReads goes on from its old value after a clear.
void clearCaches(RenderContext& context) {
    context.cache<Caches>().bakes.clear();
    std::lock_guard lock(context.cache<Caches>().mutex);
    context.cache<Caches>().tables.clear();
    context.cache<Caches>().tableFloats = 0;
}

}  // namespace GradeBaker
}  // namespace qf
