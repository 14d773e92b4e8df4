#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <set>

#include "model/id_table.h"

namespace qf::edit_support {
namespace {

// An id whose hash's low ten bits are 1008 + `home`: ids of one home share
// a slot in every table up to 1,024 slots, so searches run through long
// clusters, across the array's end too. Found by trying random ids.
Uuid crowded(unsigned char home) {
    for (;;) {
        const Uuid id = Uuid::random();
        if ((idHash(id) & 1023) == 1008u + home) return id;
    }
}

// The tables against the standard ones over a long random run of
// insertions, lookups and erasures, on random ids and on crowded ones.
TEST(IdTable, AgreesWithTheStandardContainersThroughInsertsAndErases) {
    for (const bool crowd : {false, true}) {
        SCOPED_TRACE(crowd ? "crowded ids" : "random ids");
        std::mt19937 random(7);
        std::vector<Uuid> pool;
        for (int i = 0; i < 300; ++i)
            pool.push_back(crowd ? crowded(static_cast<unsigned char>(i % 3 == 0 ? 15 : 14)) : Uuid::random());
        IdMap<int> map;
        IdSet set;
        std::map<Uuid, int> mapTruth;
        std::set<Uuid> setTruth;
        for (int step = 0; step < 20000; ++step) {
            const Uuid& id = pool[random() % pool.size()];
            switch (random() % 4) {
                case 0:
                case 1: {
                    const int v = static_cast<int>(random() % 1000);
                    const bool made = map.try_emplace(id, v).second;
                    EXPECT_EQ(made, mapTruth.try_emplace(id, v).second);
                    EXPECT_EQ(set.insert(id).second, setTruth.insert(id).second);
                    map[id] += 1;
                    mapTruth[id] += 1;
                    break;
                }
                case 2:
                    EXPECT_EQ(map.erase(id), mapTruth.erase(id));
                    EXPECT_EQ(set.erase(id), setTruth.erase(id));
                    break;
                default: {
                    auto it = map.find(id);
                    auto truth = mapTruth.find(id);
                    ASSERT_EQ(it == map.end(), truth == mapTruth.end());
                    if (truth != mapTruth.end()) {
                        EXPECT_EQ(it->second, truth->second);
                    }
                    EXPECT_EQ(set.contains(id), setTruth.contains(id));
                }
            }
            ASSERT_EQ(map.size(), mapTruth.size());
            ASSERT_EQ(set.size(), setTruth.size());
        }
        // Every entry is found once by walking the table.
        std::map<Uuid, int> walked;
        for (const auto& [id, v] : map) EXPECT_TRUE(walked.emplace(id, v).second);
        EXPECT_EQ(walked, mapTruth);
        std::set<Uuid> walkedSet(set.begin(), set.end());
        EXPECT_EQ(walkedSet, setTruth);
    }
}

// Ids numbered in any one byte, as a project written elsewhere may number
// them, spread over a table's slots like random ones.
TEST(IdTable, NumberedIdsSpreadOverTheSlots) {
    for (std::size_t at = 0; at < 16; ++at) {
        std::set<std::size_t> homes;
        for (int n = 0; n < 256; ++n) {
            std::array<std::uint8_t, 16> bytes{};
            bytes[at] = static_cast<std::uint8_t>(n);
            homes.insert(idHash(Uuid(bytes)) & 1023);
        }
        // 256 random ids in 1,024 slots take about 226.
        EXPECT_GE(homes.size(), 200u) << "numbered in byte " << at;
    }
}

TEST(IdTable, EmptyTablesAnswerWithoutStorage) {
    const IdMap<int> map;
    const IdSet set;
    EXPECT_TRUE(map.find(Uuid::random()) == map.end());
    EXPECT_FALSE(set.contains(Uuid::random()));
    EXPECT_TRUE(set.begin() == set.end());
    IdSet filled;
    filled.reserve(1000);
    EXPECT_TRUE(filled.begin() == filled.end());
    const Uuid id = Uuid::random();
    EXPECT_TRUE(filled.insert(id).second);
    EXPECT_FALSE(filled.insert(id).second);
    EXPECT_EQ(*filled.begin(), id);
}

}  // namespace
}  // namespace qf::edit_support
