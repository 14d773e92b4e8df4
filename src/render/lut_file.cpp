#include "render/lut_file.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>
#include <locale.h>
#include <sys/stat.h>

namespace qf {
namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int n;
        char32_t cp, min;
        if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07, min = 0x10000;
        else return false;
        if (end - p <= n) return false;
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += n + 1;
    }
    return true;
}

// Code points of already validated UTF-8; -1 at the end.
struct Utf8Reader {
    const unsigned char* p;
    const unsigned char* end;
    long operator()() {
        if (p >= end) return -1;
        unsigned char c = *p++;
        if (c < 0x80) return c;
        int n = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
        char32_t cp = c & (n == 1 ? 0x1F : n == 2 ? 0x0F : 0x07);
        for (int i = 0; i < n && p < end; ++i) cp = (cp << 6) | (*p++ & 0x3F);
        return static_cast<long>(cp);
    }
};

// ISO Latin 1: every byte is its own code point.
struct Latin1Reader {
    const unsigned char* p;
    const unsigned char* end;
    long operator()() { return p < end ? static_cast<long>(*p++) : -1; }
};

bool isLineBreak(long c) {
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Spaces and tabs: the tab and every space separator of Unicode.
bool isSpace(long c) {
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The C locale's conversion, whatever locale the process runs in. "nan",
// "inf" and numbers beyond the float range read as no number: such a row
// cannot colour a picture, and taken as it stands it would turn whatever it
// covers black.
bool parseFloat(const std::string& word, float& out) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (word.empty()) return false;
    char* end = nullptr;
    out = strtof_l(word.c_str(), &end, cLocale);
    return end == word.c_str() + word.size() && std::isfinite(out);
}

// An optional sign and digits only; anything else, or a number too large, is 0.
long long parseSize(const std::string& word) {
    std::string_view s = word;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Digits only after the one sign: from_chars would take a second sign.
    if (s.empty() || s[0] < '0' || s[0] > '9') return 0;
    long long v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return 0;
    return negative ? -v : v;
}

// Rows are stored as the picture layer's cube entries: red, green, blue and an opaque alpha.
constexpr std::size_t kEntryFloats = 4;
constexpr std::size_t kMostValues = std::size_t(CubeLUT::kMaxSize) * CubeLUT::kMaxSize * CubeLUT::kMaxSize * kEntryFloats;

}  // namespace

template <class Decoder>
std::shared_ptr<const CubeLUT> CubeLUT::parse(Decoder next) {
    long long size = 0;
    std::vector<float> values;
    bool tooMany = false;
    std::vector<std::string> words;
    std::string word;
    bool wordIsAscii = true;
    bool inComment = false;

    auto endWord = [&] {
        if (!word.empty()) words.push_back(wordIsAscii ? word : std::string("\x01"));
        word.clear();
        wordIsAscii = true;
    };
    auto endLine = [&] {
        endWord();
        inComment = false;
        if (words.empty()) return;
        if (words[0] == "LUT_3D_SIZE" && words.size() >= 2) {
            size = parseSize(words[1]);
            if (size >= kMinSize && size <= kMaxSize && values.capacity() < std::size_t(size * size * size) * kEntryFloats)
                values.reserve(std::size_t(size * size * size) * kEntryFloats);
        } else if (words.size() == 3) {
            float v[kEntryFloats] = {0, 0, 0, 1};
            if (parseFloat(words[0], v[0]) && parseFloat(words[1], v[1]) && parseFloat(words[2], v[2])) {
                // More rows than the largest table can hold make the text
                // invalid whatever its size line says; stop storing them.
                if (values.size() + kEntryFloats > kMostValues) tooMany = true;
                else values.insert(values.end(), v, v + kEntryFloats);
            }
        }
        words.clear();
    };

    for (long c = next(); c >= 0; c = next()) {
        if (isLineBreak(c)) {
            endLine();
        } else if (inComment) {
            continue;
        } else if (c == '#') {
            inComment = true;
        } else if (isSpace(c)) {
            endWord();
        } else if (c < 0x80) {
            word.push_back(static_cast<char>(c));
        } else {
            // Non-ASCII characters never make a number or a keyword.
            word.push_back('?');
            wordIsAscii = false;
        }
    }
    endLine();

    if (tooMany || size < kMinSize || size > kMaxSize) return nullptr;
    if (values.size() != std::size_t(size * size * size) * kEntryFloats) return nullptr;
    values.shrink_to_fit();
    return std::shared_ptr<const CubeLUT>(
        new CubeLUT(image::ColorCube{static_cast<int>(size), std::make_shared<const std::vector<float>>(std::move(values))}));
}

std::shared_ptr<const CubeLUT> CubeLUT::fromText(std::string_view utf8Text) {
    if (!isValidUtf8(utf8Text)) return fromBytes(utf8Text);
    const auto* p = reinterpret_cast<const unsigned char*>(utf8Text.data());
    return parse(Utf8Reader{p, p + utf8Text.size()});
}

std::shared_ptr<const CubeLUT> CubeLUT::fromBytes(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    if (isValidUtf8(bytes)) {
        // A byte-order mark is not part of the text.
        if (bytes.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3;
        return parse(Utf8Reader{p, end});
    }
    return parse(Latin1Reader{p, end});
}

std::shared_ptr<const CubeLUT> CubeLUT::fromFile(const std::string& path) try {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // The file may have grown since stat; never take more than the limit.
    if (in && in.peek() != std::char_traits<char>::eof()) return nullptr;
    return fromBytes(bytes);
} catch (const std::bad_alloc&) {
    // A file near the size limit on a machine short of memory: the file is
    // unusable here, not a reason to stop rendering.
    return nullptr;
}

CubeLUT::Color CubeLUT::sample(const Color& rgb) const {
    const auto c = table_.sample(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]));
    return {c[0], c[1], c[2]};
}

}  // namespace qf
