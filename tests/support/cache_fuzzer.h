#pragma once

// A seeded mutation fuzzer for the readers of this program's cache files.
// Starting from files the program's own writers made, it damages them the
// way disks and half-finished writes do and the way a hostile file would:
// flipped and replaced bytes, lengths, counts and offsets overwritten with
// telling values, cuts, deletions, repeated and moved runs, text tokens. It
// checks that each reader survives every input and never takes more heap
// than a small multiple of the input's size (plus a fixed allowance).
// Deterministic: the same seed gives the same inputs.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <QByteArray>
#include <gtest/gtest.h>

#include "support/allocation_meter.h"

namespace qf::test {

class CacheMutator {
public:
    // `tokens`: pieces of the format's text to splice in (JSON punctuation
    // and the like); none for binary formats.
    explicit CacheMutator(std::uint64_t seed, std::vector<QByteArray> tokens = {})
        : random_(seed), tokens_(std::move(tokens)) {}

    // One to four damages stacked on a copy of one of the seeds.
    QByteArray mutate(const std::vector<QByteArray>& seeds) {
        QByteArray out = seeds[below(seeds.size())];
        const std::size_t steps = 1 + below(4);
        for (std::size_t i = 0; i < steps; ++i) damage(out, seeds);
        return out;
    }

private:
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random_() % n); }

    // A value a length, count or offset field would make trouble with.
    std::uint64_t tellingValue(std::size_t size) {
        const std::uint64_t values[] = {0,
                                        1,
                                        2,
                                        size,
                                        size - 1,
                                        size + 1,
                                        size / 2,
                                        size * 2,
                                        3000,
                                        0x7F,
                                        0x80,
                                        0xFF,
                                        0xFFFF,
                                        0x7FFFFFFF,
                                        0x80000000,
                                        0xFFFFFFFF,
                                        0x100000000ull,
                                        0x7FFFFFFFFFFFFFFFull,
                                        0xFFFFFFFFFFFFFFFFull,
                                        random_() % 256,
                                        random_() % 65536,
                                        random_()};
        return values[below(std::size(values))];
    }

    void damage(QByteArray& b, const std::vector<QByteArray>& seeds) {
        const auto size = static_cast<std::size_t>(b.size());
        switch (below(tokens_.empty() ? 9 : 11)) {
            case 0:  // a flipped bit
                if (size) b[static_cast<qsizetype>(below(size))] ^= char(1 << below(8));
                break;
            case 1:  // a byte replaced
                if (size) b[static_cast<qsizetype>(below(size))] = char(tellingValue(size));
                break;
            case 2: {  // a 1, 2, 4 or 8 byte number overwritten, either byte order
                const std::size_t width = std::size_t{1} << below(4);
                if (size < width) break;
                const std::size_t at = below(size - width + 1);
                const std::uint64_t value = tellingValue(size);
                const bool big = below(2) == 0;
                for (std::size_t i = 0; i < width; ++i) {
                    const std::size_t shift = 8 * (big ? width - 1 - i : i);
                    b[static_cast<qsizetype>(at + i)] = char((value >> shift) & 0xFF);
                }
                break;
            }
            case 3:  // cut short
                b.truncate(static_cast<qsizetype>(below(size + 1)));
                break;
            case 4: {  // a run deleted
                const std::size_t at = below(size + 1), length = below(std::min<std::size_t>(size - at, 256) + 1);
                b.remove(static_cast<qsizetype>(at), static_cast<qsizetype>(length));
                break;
            }
            case 5: {  // a run repeated, right after itself or elsewhere
                const std::size_t at = below(size + 1), length = below(std::min<std::size_t>(size - at, 512) + 1);
                const QByteArray run = b.mid(static_cast<qsizetype>(at), static_cast<qsizetype>(length));
                const std::size_t copies = 1 + below(4);
                const std::size_t to = below(2) ? at + length : below(size + 1);
                for (std::size_t i = 0; i < copies; ++i) b.insert(static_cast<qsizetype>(to), run);
                break;
            }
            case 6: {  // a run copied over another place
                if (!size) break;
                const std::size_t from = below(size), to = below(size);
                const std::size_t length = below(std::min<std::size_t>(size - std::max(from, to), 64) + 1);
                const QByteArray run = b.mid(static_cast<qsizetype>(from), static_cast<qsizetype>(length));
                b.replace(static_cast<qsizetype>(to), run.size(), run);
                break;
            }
            case 7: {  // random bytes put in
                QByteArray noise(static_cast<qsizetype>(1 + below(16)), '\0');
                for (char& c : noise) c = char(random_());
                b.insert(static_cast<qsizetype>(below(size + 1)), noise);
                break;
            }
            case 8: {  // the tail of another seed spliced on
                const QByteArray& other = seeds[below(seeds.size())];
                b.truncate(static_cast<qsizetype>(below(size + 1)));
                b.append(other.mid(static_cast<qsizetype>(below(static_cast<std::size_t>(other.size()) + 1))));
                break;
            }
            default: {  // a token of the format, once or many times
                const QByteArray& token = tokens_[below(tokens_.size())];
                const std::size_t copies = below(3) == 0 ? 1 + below(200) : 1;
                b.insert(static_cast<qsizetype>(below(size + 1)), token.repeated(static_cast<qsizetype>(copies)));
                break;
            }
        }
    }

    std::mt19937_64 random_;
    std::vector<QByteArray> tokens_;
};

// What one reader's run found.
struct FuzzFigures {
    std::size_t inputs = 0;
    std::size_t accepted = 0;
    double worstRatio = 0;  // the most heap taken per byte of input, over the allowance
};

// Feeds `count` damaged inputs made from `seeds` to `read` (true when it
// accepted the input) and checks each took at most `multiple` × its size +
// `allowance` bytes of heap at once. The seeds themselves must be accepted.
inline FuzzFigures fuzzReader(const char* name, const std::vector<QByteArray>& seeds, std::size_t count,
                              std::uint64_t seed, std::size_t multiple, std::size_t allowance,
                              const std::function<bool(const QByteArray&)>& read,
                              std::vector<QByteArray> tokens = {}) {
    EXPECT_TRUE(allocationsCounted()) << "the allocation counter is not linked in";
    FuzzFigures figures;
    const auto check = [&](const QByteArray& input) {
        bool accepted = false;
        std::size_t peak = 0;
        {
            AllocationMeter meter;
            accepted = read(input);
            peak = meter.peak();
        }
        ++figures.inputs;
        figures.accepted += accepted ? 1 : 0;
        const auto size = static_cast<std::size_t>(input.size());
        if (peak > allowance)
            figures.worstRatio = std::max(figures.worstRatio, double(peak - allowance) / double(std::max<std::size_t>(size, 1)));
        EXPECT_LE(peak, multiple * size + allowance)
            << name << ": an input of " << size << " bytes took " << peak << " bytes; it begins "
            << input.left(96).toHex().toStdString();
        return accepted;
    };
    for (const QByteArray& s : seeds) EXPECT_TRUE(check(s)) << name << ": a file its own writer made was refused";
    CacheMutator mutator(seed, std::move(tokens));
    for (std::size_t i = 0; i < count && !::testing::Test::HasFailure(); ++i) check(mutator.mutate(seeds));
    std::printf("FUZZ %s inputs=%zu accepted=%zu worst=%.2f bytes per input byte\n", name, figures.inputs,
                figures.accepted, figures.worstRatio);
    return figures;
}

}  // namespace qf::test
