#pragma once

// Changes the rate of interleaved stereo float sound by linear interpolation,
// block after block, keeping its place between blocks. Output frames land on
// the output rate's own grid (frame k is at k / outRate seconds), so blocks
// resampled apart from one stream join without a seam.

#include <cstdint>
#include <vector>

namespace qf::audio {

class LinearResampler {
public:
    LinearResampler(int inRate, int outRate) : inRate_(inRate), outRate_(outRate) {}

    // Feeds a block whose first frame is input frame `firstFrame` (counted on
    // the input rate's grid from time 0); appends the output frames that the
    // input so far covers. Returns the output frame index of the first frame
    // appended (valid when any were).
    std::int64_t push(const float* in, int frames, std::int64_t firstFrame, std::vector<float>& out);

private:
    int inRate_;
    int outRate_;
    bool primed_ = false;
    std::int64_t next_ = 0;       // next output frame to make
    std::int64_t lastFrame_ = 0;  // input frame index of `last_`
    float last_[2] = {0, 0};      // the previous block's last frame
};

}  // namespace qf::audio
