// The fine steps of the search: exact scores on the interpolated track.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "sync/search.h"

namespace lumora::sync {
namespace {

constexpr int kScaleSteps = 8;        // scales tried either way at each level
constexpr double kAnchorSlackMs[] = {90, 30, 30};  // offset search at each level
constexpr double kScaleFinestMs = 1;

}  // namespace

double RefineOffset(const Profile& p, std::span<const Interval> cues, Map& map,
                    double halfWidth, double finest) {
  Map m{map.scale, map.offset, {}};
  double bestScore = Evaluate(p, cues, m).score;
  double best = m.offset;
  // A grid of 31 offsets, then finer grids of 9 around the best down to `finest`.
  int reach = 15;
  for (double step = halfWidth / reach;; step /= 4, reach = 4) {
    double center = best;
    for (int i = -reach; i <= reach; ++i) {
      m.offset = center + i * step;
      double s = Evaluate(p, cues, m).score;
      if (s > bestScore) bestScore = s, best = m.offset;
    }
    if (step <= finest) break;
  }
  map = Map{map.scale, best, {}};
  return bestScore;
}

Map FineScale(const Profile& p, std::span<const Interval> cues, const Map& map) {
  const double exact = Evaluate(p, cues, map).score;
  // Scales turn about the cues' middle, which the offset search keeps close to its place.
  const double middle = static_cast<double>(cues.front().start + cues.back().end) / 2;
  Map best = map;
  double bestScore = exact;
  const double steps[] = {1e-4, 1e-5, 1e-6};
  for (size_t level = 0; level < std::size(steps); ++level) {
    const double step = steps[level];
    Map center = best;
    double anchor = MapTime(center, middle);
    for (int i = -kScaleSteps; i <= kScaleSteps; ++i) {
      if (i == 0) continue;
      Map m{center.scale * (1 + i * step), 0, {}};
      m.offset = anchor - m.scale * middle;
      double s = RefineOffset(p, cues, m, kAnchorSlackMs[level], kScaleFinestMs);
      if (s > bestScore) bestScore = s, best = m;
    }
  }
  return exact > 0 && bestScore > exact * kScaleGain ? best : map;
}

}  // namespace lumora::sync
