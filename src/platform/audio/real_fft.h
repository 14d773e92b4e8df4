#pragma once

// One real FFT of a fixed size with its own buffers, reused frame after
// frame. Its plan is made and destroyed under the program's planner lock
// (fftPlannerLock), as FFTW's planner is not thread-safe; running it is.

#include <cstddef>

namespace qf {

class RealFFT {
public:
    explicit RealFFT(int size);
    ~RealFFT();
    RealFFT(const RealFFT&) = delete;
    RealFFT& operator=(const RealFFT&) = delete;

    int size() const { return size_; }
    // The `size` samples to transform; written before each run().
    float* input() { return in_; }
    // Transforms the input into bins 0 … size/2.
    void run();
    // The unscaled magnitude of bin k (0 ≤ k ≤ size/2) of the last run.
    float magnitude(int k) const;

private:
    int size_;
    float* in_;
    float (*out_)[2];
    void* plan_;
};

}  // namespace qf
