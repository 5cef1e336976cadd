// The coarse steps of the search: speech and cues in 40 ms bins.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "sync/correlate.h"
#include "sync/search.h"

namespace lumora::sync {
namespace {

constexpr double kBin = static_cast<double>(kBinMs);
constexpr size_t kFramesPerBin = kBinMs / kFrameMs;
constexpr size_t kPeaksApart = 1000 / kBinMs;  // bins between two peaks of one search

std::vector<float> binSpeech(std::span<const float> speech) {
  std::vector<float> bins((speech.size() + kFramesPerBin - 1) / kFramesPerBin);
  for (size_t i = 0; i < speech.size(); ++i) {
    bins[i / kFramesPerBin] += std::clamp(speech[i], 0.0f, 1.0f) / kFramesPerBin;
  }
  return bins;
}

size_t trackLength(std::span<const Interval> cues, double scale) {
  int64_t last = 0;
  for (const Interval& c : cues) last = std::max(last, c.end);
  return static_cast<size_t>(std::ceil(scale * static_cast<double>(last) / kBin)) + 1;
}

// Share of each bin covered by the cues mapped by t * scale (overlapping cues add up).
std::vector<float> cueTrack(std::span<const Interval> cues, double scale, size_t length) {
  std::vector<float> track(length);
  for (const Interval& c : cues) {
    double a = scale * static_cast<double>(c.start) / kBin;
    double b = scale * static_cast<double>(c.end) / kBin;
    for (auto i = static_cast<size_t>(a); i < length && static_cast<double>(i) < b; ++i) {
      double lo = std::max(a, static_cast<double>(i));
      double hi = std::min(b, static_cast<double>(i + 1));
      track[i] += static_cast<float>(hi - lo);
    }
  }
  return track;
}

// Indices of the `count` highest values, each at least `apart` from those before it.
template <class T>
std::vector<size_t> topPeaks(std::span<const T> r, size_t count, size_t apart) {
  std::vector<size_t> picked;
  for (size_t n = 0; n < count; ++n) {
    size_t best = r.size();
    for (size_t i = 0; i < r.size(); ++i) {
      bool near = std::ranges::any_of(picked, [&](size_t p) { return (p > i ? p - i : i - p) < apart; });
      if (!near && (best == r.size() || r[i] > r[best])) best = i;
    }
    if (best == r.size()) break;
    picked.push_back(best);
  }
  return picked;
}

// Cue coverage that lands within the speech's bins at each lag (k + maxLag), so that the
// part mapped off the track counts as average speech, as in Profile::centred.
std::vector<double> coverageInside(std::span<const float> track, size_t bins, size_t maxLag) {
  std::vector<double> prefix(track.size() + 1, 0.0);
  for (size_t i = 0; i < track.size(); ++i) prefix[i + 1] = prefix[i] + track[i];
  auto at = [&](int64_t n) {
    return prefix[static_cast<size_t>(std::clamp<int64_t>(n, 0, static_cast<int64_t>(track.size())))];
  };
  std::vector<double> inside(2 * maxLag + 1);
  for (size_t k = 0; k < inside.size(); ++k) {
    int64_t lag = static_cast<int64_t>(k) - static_cast<int64_t>(maxLag);
    inside[k] = at(static_cast<int64_t>(bins) - lag) - at(-lag);  // 0 <= n + lag < bins
  }
  return inside;
}

}  // namespace

std::vector<Peak> CoarsePeaks(std::span<const float> speech, std::span<const Interval> cues,
                              std::span<const double> scales, int64_t maxOffset, size_t count) {
  std::vector<float> bins = binSpeech(speech);
  double mean = std::accumulate(bins.begin(), bins.end(), 0.0) / static_cast<double>(bins.size());
  auto maxLag = static_cast<size_t>(maxOffset / kBinMs);
  size_t length = trackLength(cues, *std::ranges::max_element(scales));
  Correlator correlate(bins, length, maxLag);
  std::vector<Peak> peaks;
  for (double scale : scales) {
    std::vector<float> track = cueTrack(cues, scale, length);
    std::vector<double> r = correlate(track);
    std::vector<double> inside = coverageInside(track, bins.size(), maxLag);
    for (size_t k = 0; k < r.size(); ++k) r[k] -= mean * inside[k];
    for (size_t i : topPeaks<double>(r, count, kPeaksApart)) {
      double offset = (static_cast<double>(i) - static_cast<double>(maxLag)) * kBin;
      peaks.push_back({scale, offset, r[i]});
    }
  }
  std::ranges::sort(peaks, std::greater{}, &Peak::value);
  if (peaks.size() > count) peaks.resize(count);
  return peaks;
}

std::vector<double> WindowOffsets(std::span<const float> speech, std::span<const Interval> cues,
                                  double scale, int64_t maxOffset, size_t window) {
  std::vector<float> bins = binSpeech(speech);
  auto lags = static_cast<size_t>(maxOffset / kBinMs);
  size_t pad = lags + 1;
  size_t length = std::max(bins.size(), trackLength(cues, scale));
  // prefix[x] = speech in bins [0, x - pad); flat before the track and after it.
  std::vector<float> prefix(length + 2 * pad + 1, 0.0f);
  for (size_t x = 1; x < prefix.size(); ++x) {
    size_t bin = x - 1;
    float v = bin >= pad && bin - pad < bins.size() ? bins[bin - pad] : 0.0f;
    prefix[x] = prefix[x - 1] + v;
  }
  std::vector<double> offsets;
  std::vector<float> acc(2 * lags + 1);
  // Windows overlap by half, so a break falls well inside one of them on either side.
  const size_t step = std::max<size_t>(1, window / 2);
  for (size_t from = 0; from < cues.size(); from += step) {
    std::ranges::fill(acc, 0.0f);
    for (const Interval& c : cues.subspan(from, std::min(window, cues.size() - from))) {
      // acc[k] += speech in the cue's bins moved by k - lags.
      const float* hi = prefix.data() + std::lround(scale * static_cast<double>(c.end) / kBin) + 1;
      const float* lo = prefix.data() + std::lround(scale * static_cast<double>(c.start) / kBin) + 1;
      for (size_t k = 0; k < acc.size(); ++k) acc[k] += hi[k] - lo[k];
    }
    for (size_t i : topPeaks<float>(acc, 2, kPeaksApart)) {
      offsets.push_back((static_cast<double>(i) - static_cast<double>(lags)) * kBin);
    }
    if (from + window >= cues.size()) break;
  }
  return offsets;
}

}  // namespace lumora::sync
