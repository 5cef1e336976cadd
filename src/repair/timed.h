// Internal: what the timing steps (timing.cpp, shots.cpp) ask of a document's entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/model.h"

namespace lumora::repair::detail {

inline constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();

// The position of the next valid entry after i, or the count.
inline size_t nextValid(const std::vector<model::Entry>& entries, size_t i) {
  size_t j = i + 1;
  while (j < entries.size() && entries[j].Invalid) ++j;
  return j;
}

// A valid entry with a start and an end after it.
inline bool timed(const model::Entry& e) { return !e.Invalid && e.Start >= 0 && e.End > e.Start; }

}  // namespace lumora::repair::detail
