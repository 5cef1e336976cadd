// Internal: the cheap path to kRate mono for the usual case, a float stream of one or two
// channels whose rate is a whole multiple of kRate (48, 32, 24 or 16 kHz). The channels are
// averaged (as the general resampler's mono downmix does), then every factor-th sample of a
// short windowed-sinc low-pass is kept. Output sample n is centred on input sample
// n * factor, so positions match those of the general path; the filter's last half is
// held back until the input after it arrives. Not thread-safe; one per decoder.
#pragma once

#include <cstddef>
#include <vector>

namespace lumora::media::detail {

class Decimator {
 public:
  // The factor from rate to kRate, or 0 when rate is not a whole multiple of kRate (or the
  // factor is too large to be worth a filter of its own).
  static int FactorFor(int rate);
  explicit Decimator(int factor);
  int Factor() const { return factor_; }
  // Takes n samples of each of channels (1 or 2) channels, planar (one array per channel)
  // or interleaved (planes[0] only), and replaces out with the output samples they complete.
  void Push(const float* const* planes, int channels, bool planar, int n, std::vector<float>& out);

 private:
  int factor_;
  std::vector<float> taps_;
  std::vector<float> mono_;  // the input not yet used up, from the next output's first tap
};

}  // namespace lumora::media::detail
