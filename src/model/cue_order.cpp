#include "model/cue_order.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace lumora::model {

namespace {

constexpr int64_t kNone = std::numeric_limits<int64_t>::min();

}  // namespace

CueOrder::CueOrder(const std::vector<Entry>& entries) {
  order_.resize(entries.size());
  std::iota(order_.begin(), order_.end(), uint32_t{0});
  auto byStart = [&](uint32_t a, uint32_t b) { return entries[a].Start < entries[b].Start; };
  // Most files are in order already, and then nothing is sorted.
  if (!std::is_sorted(order_.begin(), order_.end(), byStart)) {
    std::stable_sort(order_.begin(), order_.end(), byStart);
  }
  starts_.reserve(order_.size());
  for (uint32_t p : order_) starts_.push_back(entries[p].Start);
  while (leaves_ < order_.size()) leaves_ *= 2;
  latest_.assign(2 * leaves_, kNone);
  for (size_t i = 0; i < order_.size(); ++i) latest_[leaves_ + i] = entries[order_[i]].End;
  for (size_t n = leaves_ - 1; n >= 1; --n)
    latest_[n] = std::max(latest_[2 * n], latest_[2 * n + 1]);
}

CueOrder::Found CueOrder::Overlapping(int64_t from, int64_t to, size_t limit) const {
  Found out;
  if (to <= from || order_.empty()) return out;
  // Only the cues that start before the range ends can overlap it: a prefix of the order.
  auto upTo =
      static_cast<size_t>(std::lower_bound(starts_.begin(), starts_.end(), to) - starts_.begin());
  if (upTo > 0) collect(1, 0, leaves_, upTo, from, limit, out);
  return out;
}

// Visits the nodes over [lo, hi) left to right, going down only where some cue of the
// prefix [0, upTo) ends after from; stops once one cue past the limit is seen.
void CueOrder::collect(size_t node, size_t lo, size_t hi, size_t upTo, int64_t from, size_t limit,
                       Found& out) const {
  if (out.More || lo >= upTo || latest_[node] <= from) return;
  if (hi - lo == 1) {
    if (out.Positions.size() == limit)
      out.More = true;
    else
      out.Positions.push_back(order_[lo]);
    return;
  }
  size_t mid = lo + (hi - lo) / 2;
  collect(2 * node, lo, mid, upTo, from, limit, out);
  collect(2 * node + 1, mid, hi, upTo, from, limit, out);
}

}  // namespace lumora::model
