// Finding the elements of a sequence that repeat an earlier element, by a 64-bit hash and
// a full comparison the caller supplies. Elements are named by their positions in [0, n).
//
//   std::vector<bool> again = Repeats(texts.size(), [](size_t) { return true; },
//       [&](size_t p) { return std::hash<std::string>{}(texts[p]); },
//       [&](size_t q, size_t p) { return texts[q] == texts[p]; });
//
// Groups the elements by hash with a counting sort: linear time, a handful of allocations,
// no per-element nodes and few scattered memory accesses, which keeps it quick on
// documents of a million cues.
// Pure; thread-safe.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "text/memory.h"

namespace lumora::model {

// Folds value into the running hash seed; every bit of the result depends on both inputs.
constexpr uint64_t HashCombine(uint64_t seed, uint64_t value) {
  uint64_t h = seed ^ (value + 0x9e3779b97f4a7c15u + (seed << 6) + (seed >> 2));
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53u;
  h ^= h >> 33;
  return h;
}

namespace repeats_detail {

// Repeats with positions held as Index, which must hold n. The sorted records keep the
// position and the hash's upper half: equal values have equal hashes, so records whose
// halves differ are different without calling same.
template <class Index, class Take, class Hash, class Same>
std::vector<bool> find(size_t n, Take&& take, Hash&& hash, Same&& same) {
  struct Record {
    uint32_t upper;  // hash >> 32
    Index position;
  };
  // A counting sort of the counted elements into buckets by the low bits of their hash;
  // within a bucket the positions stay in ascending order.
  const size_t mask = std::bit_ceil(n / 2 + 1) - 1;
  auto hashes = text::LargeVector<uint64_t>(n);
  auto begin = text::LargeVector<Index>(mask + 2);  // bucket b is [begin[b], begin[b + 1])
  for (size_t p = 0; p < n; ++p) {
    if (!take(p)) continue;
    hashes[p] = hash(p);
    ++begin[(hashes[p] & mask) + 1];
  }
  std::partial_sum(begin.begin(), begin.end(), begin.begin());
  auto order = text::LargeVector<Record>(begin.back());
  {
    auto next = text::LargeVector<Index>(mask + 1);
    std::copy(begin.begin(), begin.end() - 1, next.begin());
    for (size_t p = 0; p < n; ++p) {
      if (take(p)) {
        order[next[hashes[p] & mask]++] = {static_cast<uint32_t>(hashes[p] >> 32),
                                           static_cast<Index>(p)};
      }
    }
  }
  // Per bucket, the first element of each distinct value; later equal ones are repeats.
  std::vector<bool> repeat(n);
  std::vector<Record> firsts;
  for (size_t b = 0; b <= mask; ++b) {
    firsts.clear();
    for (size_t r = begin[b]; r < begin[b + 1]; ++r) {
      const Record here = order[r];
      auto equal = [&](const Record& f) {
        return f.upper == here.upper && same(size_t{f.position}, size_t{here.position});
      };
      if (std::any_of(firsts.begin(), firsts.end(), equal)) {
        repeat[here.position] = true;
      } else {
        firsts.push_back(here);
      }
    }
  }
  return repeat;
}

}  // namespace repeats_detail

// Element p counts when take(p). The result has n flags; flag p is set when p counts and a
// smaller counted position q has same(q, p). REQUIRES: same(q, p) implies hash(q) == hash(p).
template <class Take, class Hash, class Same>
std::vector<bool> Repeats(size_t n, Take&& take, Hash&& hash, Same&& same) {
  // Positions of 32 bits halve the work arrays of every real document.
  if (n < (size_t{1} << 32)) return repeats_detail::find<uint32_t>(n, take, hash, same);
  return repeats_detail::find<size_t>(n, take, hash, same);
}

}  // namespace lumora::model
