#include "media/decimate.h"

#include <cmath>

#include "media/media.h"

namespace lumora::media::detail {
namespace {

constexpr int kMaxFactor = 12;  // 96 kHz
// 25 taps at 48 kHz, half power near 3.6 kHz: the detector looks at 250-3500 Hz, and what
// folds back from above 4 kHz is damped enough not to move its decisions (a longer filter
// measured no better on the corpus, and a sixth slower).
constexpr int kTapsPerFactor = 4;
constexpr double kCutoff = 0.9;  // of kRate / 2
constexpr double kBeta = 6;      // the Kaiser window's shape

// A Kaiser-windowed sinc of taps coefficients (odd) with its cut-off at cutoff cycles per
// input sample, scaled to a gain of 1 at 0 Hz.
std::vector<float> lowPass(int taps, double cutoff, double beta) {
  std::vector<double> h(static_cast<size_t>(taps));
  double mid = (taps - 1) / 2.0, sum = 0;
  for (int j = 0; j < taps; j++) {
    double t = j - mid, r = t / mid;
    double sinc = t == 0 ? 1 : std::sin(2 * M_PI * cutoff * t) / (2 * M_PI * cutoff * t);
    h[size_t(j)] = sinc * std::cyl_bessel_i(0.0, beta * std::sqrt(1 - r * r));
    sum += h[size_t(j)];
  }
  std::vector<float> out(h.size());
  for (size_t j = 0; j < h.size(); j++) out[j] = float(h[j] / sum);
  return out;
}

}  // namespace

int Decimator::FactorFor(int rate) {
  if (rate <= 0 || rate % kRate != 0 || rate / kRate > kMaxFactor) return 0;
  return rate / kRate;
}

Decimator::Decimator(int factor) : factor_(factor) {
  // A stream already at kRate is only downmixed.
  taps_ = factor == 1 ? std::vector<float>{1.f}
                      : lowPass(kTapsPerFactor * factor + 1, 0.5 * kCutoff / factor, kBeta);
  // Output 0 is centred on input 0: the taps before it see silence.
  mono_.assign(taps_.size() / 2, 0.f);
}

void Decimator::Push(const float* const* planes, int channels, bool planar, int n,
                     std::vector<float>& out) {
  size_t have = mono_.size();
  mono_.resize(have + size_t(n));
  float* m = mono_.data() + have;
  const float* a = planes[0];
  if (channels == 1) {
    for (int i = 0; i < n; i++) m[i] = a[i];
  } else if (planar) {
    const float* b = planes[1];
    for (int i = 0; i < n; i++) m[i] = 0.5f * (a[i] + b[i]);
  } else {
    for (int i = 0; i < n; i++) m[i] = 0.5f * (a[2 * i] + a[2 * i + 1]);
  }
  size_t taps = taps_.size(), step = size_t(factor_);
  size_t outputs = mono_.size() >= taps ? (mono_.size() - taps) / step + 1 : 0;
  out.resize(outputs);
  const float* h = taps_.data();
  for (size_t k = 0; k < outputs; k++) {
    const float* x = mono_.data() + k * step;
    float s = 0;
#pragma omp simd reduction(+ : s)
    for (size_t j = 0; j < taps; j++) s += h[j] * x[j];
    out[k] = s;
  }
  mono_.erase(mono_.begin(), mono_.begin() + long(outputs * step));
}

}  // namespace lumora::media::detail
