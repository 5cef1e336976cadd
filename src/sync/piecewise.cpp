// The piecewise step: each cue takes one of a few candidate offsets; a change of offset
// between neighbours is a split and costs a fixed penalty (dynamic programming over cues).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "sync/search.h"

namespace lumora::sync {
namespace {

// Either way of a segment's offset: a coarse bin, and the tail a cue's score leaves out (the
// coarse steps score the cues without their guard, so their peak may sit that much late).
constexpr double kRefineMs = 60 + kTailMs;
constexpr double kNone = -std::numeric_limits<double>::infinity();

// Candidates sorted, with those closer than a coarse bin merged.
std::vector<double> distinct(std::span<const double> offsets) {
  std::vector<double> v(offsets.begin(), offsets.end());
  std::ranges::sort(v);
  std::vector<double> out;
  for (double o : v) {
    if (out.empty() || o - out.back() >= static_cast<double>(kBinMs)) out.push_back(o);
  }
  return out;
}

// score[i * k + j]: cue i's score at candidate offset j.
std::vector<double> cueScores(const Profile& p, std::span<const Interval> cues, double scale,
                              std::span<const double> offsets) {
  std::vector<double> score(cues.size() * offsets.size());
  for (size_t i = 0; i < cues.size(); ++i) {
    double a = scale * static_cast<double>(cues[i].start);
    double b = scale * static_cast<double>(cues[i].end);
    for (size_t j = 0; j < offsets.size(); ++j) {
      score[i * offsets.size() + j] = p.cue(a + offsets[j], b + offsets[j]);
    }
  }
  return score;
}

// The candidate of each cue maximising the total score less penalty per change, with at
// most maxSplits changes (a Viterbi pass over states (splits so far, candidate)).
std::vector<size_t> bestPath(std::span<const double> score, size_t n, size_t k, double penalty,
                             int maxSplits) {
  const size_t levels = static_cast<size_t>(maxSplits) + 1;
  std::vector<double> dp(levels * k, kNone), next(levels * k);
  // from[(i * levels + s) * k + j]: the candidate of cue i - 1 on the best way to (i, s, j).
  // Candidates are few (under 32,768), so two bytes hold a candidate and the split flag.
  std::vector<uint16_t> from(n * levels * k);
  for (size_t j = 0; j < k; ++j) dp[j] = score[j];
  for (size_t i = 1; i < n; ++i) {
    for (size_t s = 0; s < levels; ++s) {
      // The best state one split below, to switch from.
      size_t below = 0;
      if (s > 0) below = std::ranges::max_element(dp.begin() + (s - 1) * k, dp.begin() + s * k) - (dp.begin() + (s - 1) * k);
      for (size_t j = 0; j < k; ++j) {
        double stay = dp[s * k + j];
        double move = s > 0 ? dp[(s - 1) * k + below] - penalty : kNone;
        bool moves = move > stay;
        next[s * k + j] = (moves ? move : stay) + score[i * k + j];
        from[(i * levels + s) * k + j] = static_cast<uint16_t>(moves ? below + k : j);
      }
    }
    std::swap(dp, next);
  }
  size_t at = std::ranges::max_element(dp) - dp.begin();
  size_t s = at / k, j = at % k;
  std::vector<size_t> path(n);
  for (size_t i = n; i-- > 0;) {
    path[i] = j;
    if (i == 0) break;
    size_t f = from[(i * levels + s) * k + j];
    if (f >= k) --s, f -= k;
    j = f;
  }
  return path;
}

}  // namespace

Map Piecewise(const Profile& p, std::span<const Interval> cues, const Map& map,
              std::span<const double> offsets, double penalty, int maxSplits) {
  std::vector<double> candidates(offsets.begin(), offsets.end());
  candidates.push_back(map.offset);
  candidates = distinct(candidates);
  std::vector<double> score = cueScores(p, cues, map.scale, candidates);
  std::vector<size_t> path = bestPath(score, cues.size(), candidates.size(), penalty, maxSplits);
  Map out{map.scale, 0, {}};
  for (size_t i = 0, end; i < cues.size(); i = end) {
    for (end = i + 1; end < cues.size() && path[end] == path[i];) ++end;
    Map segment{map.scale, candidates[path[i]], {}};
    RefineOffset(p, cues.subspan(i, end - i), segment, kRefineMs);
    if (i == 0) out.offset = segment.offset;
    else out.splits.push_back({cues[i].start, segment.offset});
  }
  return out;
}

}  // namespace lumora::sync
