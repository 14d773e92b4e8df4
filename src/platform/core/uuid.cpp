/*
 * Ids are made, read and written in one byte order: the first byte gives the first two digits of
 * the text. Random ids draw on a generator that each thread seeds for itself on first use, so
 * making them needs no lock. Parsing undoes toString, and also takes lower case.
 */
#include "platform/core/uuid.h"

#include <random>

namespace qf {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::mt19937_64& generator() {
    thread_local std::mt19937_64 gen([] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }());
    return gen;
}

}  // namespace

Uuid Uuid::random() {
    Bytes b;
    auto& gen = generator();
    std::uint64_t hi = gen(), lo = gen();
    for (int i = 0; i < 8; ++i) {
        b[i] = static_cast<std::uint8_t>(hi >> (56 - 8 * i));
        b[8 + i] = static_cast<std::uint8_t>(lo >> (56 - 8 * i));
    }
    // The top bits of two bytes are overwritten with the version and the variant: 0x3C in byte 6
    // becomes 0x4C, 0xFF in byte 8 becomes 0xBF. The other 122 bits stay random.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    return Uuid(b);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Bytes b{};
    int byte = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        // Every group has an even number of digits, so a pair never straddles a dash and the last
        // one starts at 34, which keeps i + 1 inside the text.
        int h = hexDigit(text[i]), l = hexDigit(text[i + 1]);
        if (h < 0 || l < 0) return std::nullopt;
        b[byte++] = static_cast<std::uint8_t>(h * 16 + l);
        i += 2;
    }
    return Uuid(b);
}

std::string Uuid::toString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes_[i] >> 4]);
        out.push_back(digits[bytes_[i] & 0xF]);
    }
    return out;
}

bool Uuid::isNil() const {
    for (auto v : bytes_)
        if (v) return false;
    return true;
}

std::size_t hashValue(const Uuid& id) {
    std::uint64_t h = 1469598103934665603ull;
    for (auto v : id.bytes()) {
        h ^= v;
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

}  // namespace qf
