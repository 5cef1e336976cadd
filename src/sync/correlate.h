// Internal to the alignment: cross-correlation of many cue tracks against one speech track
// by FFT (FFTW):  r[k] = sum over n of cue[n] * speech[n + k],  k in [-maxLag, maxLag],
// with the speech taken as zero outside its samples. The speech is transformed once; each
// call transforms one cue track and back. Immutable after construction; calls from several
// threads are safe (FFTW's planner is made thread-safe once per process).
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace lumora::sync {

class Correlator {
 public:
  // cueLength: the longest cue track a call will pass.
  Correlator(std::span<const float> speech, size_t cueLength, size_t maxLag);
  ~Correlator();
  Correlator(const Correlator&) = delete;
  Correlator& operator=(const Correlator&) = delete;

  // r[k + maxLag] for k in [-maxLag, maxLag]. cue.size() <= cueLength.
  std::vector<double> operator()(std::span<const float> cue) const;

 private:
  struct Plans;
  size_t size_;  // transform length
  size_t maxLag_;
  std::unique_ptr<Plans> plans_;
};

}  // namespace lumora::sync
