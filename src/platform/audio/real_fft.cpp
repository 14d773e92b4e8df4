/*
 * Transforms blocks of real samples of one fixed length: buffers and plan are made once, then the
 * caller fills input(), calls run() and reads magnitude().
 */
#include "platform/audio/real_fft.h"

#include <cmath>
#include <mutex>

#include <fftw3.h>

#include "platform/audio/fft_planner.h"

namespace qf {

RealFFT::RealFFT(int size)
    : size_(size),
      in_(static_cast<float*>(fftwf_malloc(sizeof(float) * std::size_t(size)))),
      out_(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * std::size_t(size / 2 + 1)))) {
    std::lock_guard<std::mutex> lock(fftPlannerLock());
    // The plan is bound to these two buffers, so they must outlive it and cannot be replaced.
    plan_ = fftwf_plan_dft_r2c_1d(size, in_, out_, FFTW_ESTIMATE);
}

RealFFT::~RealFFT() {
    {
        std::lock_guard<std::mutex> lock(fftPlannerLock());
        fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
    }
    fftwf_free(in_);
    fftwf_free(out_);
}

void RealFFT::run() { fftwf_execute(static_cast<fftwf_plan>(plan_)); }

float RealFFT::magnitude(int k) const { return std::hypot(out_[k][0], out_[k][1]); }

}  // namespace qf
