#include "sync/correlate.h"

#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <complex>
#include <mutex>

namespace lumora::sync {
namespace {

// FFTW's buffers, aligned the way its plans expect.
template <class T>
struct Buffer {
  explicit Buffer(size_t n) : data(static_cast<T*>(fftw_malloc(sizeof(T) * n))), size(n) {
    std::fill_n(data, n, T{});
  }
  ~Buffer() { fftw_free(data); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  T* data;
  size_t size;
};

void makePlannerThreadSafe() {
  static std::once_flag once;
  std::call_once(once, [] { fftw_make_planner_thread_safe(); });
}

}  // namespace

struct Correlator::Plans {
  explicit Plans(size_t n) : real(n), spectrum(n / 2 + 1), speech(n / 2 + 1) {
    makePlannerThreadSafe();
    auto* freq = reinterpret_cast<fftw_complex*>(spectrum.data);
    int len = static_cast<int>(n);
    forward = fftw_plan_dft_r2c_1d(len, real.data, freq, FFTW_ESTIMATE);
    backward = fftw_plan_dft_c2r_1d(len, freq, real.data, FFTW_ESTIMATE);
  }
  ~Plans() {
    fftw_destroy_plan(forward);
    fftw_destroy_plan(backward);
  }
  Buffer<double> real;  // template buffers: each call executes on its own
  Buffer<std::complex<double>> spectrum;
  Buffer<std::complex<double>> speech;  // the speech track's transform
  fftw_plan forward;
  fftw_plan backward;
};

Correlator::Correlator(std::span<const float> speech, size_t cueLength, size_t maxLag)
    : size_(std::bit_ceil(std::max(speech.size(), cueLength) + maxLag + 1)), maxLag_(maxLag) {
  plans_ = std::make_unique<Plans>(size_);
  Buffer<double> in(size_);
  std::copy(speech.begin(), speech.end(), in.data);
  fftw_execute_dft_r2c(plans_->forward, in.data,
                       reinterpret_cast<fftw_complex*>(plans_->speech.data));
}

Correlator::~Correlator() = default;

std::vector<double> Correlator::operator()(std::span<const float> cue) const {
  Buffer<double> real(size_);
  Buffer<std::complex<double>> freq(size_ / 2 + 1);
  std::copy(cue.begin(), cue.end(), real.data);
  auto* f = reinterpret_cast<fftw_complex*>(freq.data);
  fftw_execute_dft_r2c(plans_->forward, real.data, f);
  // conj(C) * S gives the correlation at lag k; FFTW's inverse is unnormalised.
  const double norm = 1.0 / static_cast<double>(size_);
  for (size_t i = 0; i < freq.size; ++i) {
    freq.data[i] = std::conj(freq.data[i]) * plans_->speech.data[i] * norm;
  }
  fftw_execute_dft_c2r(plans_->backward, f, real.data);
  std::vector<double> r(2 * maxLag_ + 1);
  for (size_t k = 0; k <= 2 * maxLag_; ++k) {
    // Negative lags wrap round to the end of the circular result.
    size_t at = k >= maxLag_ ? k - maxLag_ : size_ + k - maxLag_;
    r[k] = real.data[at];
  }
  return r;
}

}  // namespace lumora::sync
