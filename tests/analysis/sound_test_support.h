#pragma once

// Sound in and out of files for the voice-isolation tests.

#include <cstdint>
#include <vector>

#include <QString>

namespace qf::test {

struct Stereo {
    std::vector<float> l, r;
    std::int64_t size() const { return static_cast<std::int64_t>(l.size()); }
};

// Writes a working-format (.caf) file.
void writeWorking(const QString& path, const Stereo& s);
// Reads a working-format file whole.
Stereo readWorking(const QString& path);
// Decodes any media file's first sound track to 48 kHz stereo with the media layer.
Stereo readMedia(const QString& path);
// A stereo signal of n frames from f(i) for both channels.
template <class F>
Stereo make(std::int64_t n, F f) {
    Stereo s{std::vector<float>(static_cast<std::size_t>(n)), std::vector<float>(static_cast<std::size_t>(n))};
    for (std::int64_t i = 0; i < n; ++i) s.l[i] = s.r[i] = static_cast<float>(f(i));
    return s;
}

}  // namespace qf::test
