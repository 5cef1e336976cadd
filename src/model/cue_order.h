// The cues of a document that overlap a time range, found without a walk over them all.
//
// CueOrder keeps the entries' positions sorted by start time (equal starts in file order)
// and, over that order, a tree of the latest end, so that a query costs a binary search
// plus O(log n) for each cue found, however long the cues before the range are:
//
//   model::CueOrder order(doc.Entries);
//   auto found = order.Overlapping(60'000, 90'000, 500);  // the cues shown in 1:00-1:30
//   for (size_t p : found.Positions) use(doc.Entries[p]);
//
// Built from the entries once (O(n log n), no sort when they are in order already); keeps
// no reference to them. Immutable once built; thread-safe to query.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/model.h"

namespace lumora::model {

class CueOrder {
 public:
  explicit CueOrder(const std::vector<Entry>& entries);

  struct Found {
    std::vector<size_t> Positions;  // by start time, equal starts in file order
    bool More = false;              // more cues overlap the range than were given
  };
  // The entries with Start < to and End > from (positions from 0), at most limit of them:
  // the first by start. A range with to <= from holds none.
  Found Overlapping(int64_t from, int64_t to, size_t limit) const;

  size_t size() const { return order_.size(); }

 private:
  void collect(size_t node, size_t lo, size_t hi, size_t upTo, int64_t from, size_t limit,
               Found& out) const;

  std::vector<uint32_t> order_;  // entry positions by start
  std::vector<int64_t> starts_;  // the start of each, in that order
  // A complete binary tree over the order (leaves from leaves_): each node the latest end
  // of the entries below it.
  std::vector<int64_t> latest_;
  size_t leaves_ = 1;
};

}  // namespace lumora::model
