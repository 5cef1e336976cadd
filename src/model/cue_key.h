// Duplicate keys compared without building them.
//
// CueKey reads once what DuplicateKey takes from the document (whether it is ASS/SSA, and
// so which field positions the key leaves out); after that, Same(a, b) is true exactly when
// DuplicateKey(a, d) == DuplicateKey(b, d), and Hash gives equal values for such cues.
// Neither quotes nor allocates.
//
//   // the valid entries whose key an earlier valid entry has
//   std::vector<bool> again = RepeatedKeys(doc, [&](size_t p) { return !doc.Entries[p].Invalid; });
//
// Pure; thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/model.h"
#include "model/repeats.h"

namespace lumora::model {

class CueKey {
 public:
  explicit CueKey(const Document& d);
  // Whether DuplicateKey writes field i of a cue.
  bool Counted(size_t i) const { return i >= skipped_.size() || !skipped_[i]; }
  uint64_t Hash(const Entry& e) const;
  bool Same(const Entry& a, const Entry& b) const;

 private:
  std::vector<bool> skipped_;  // the Start, End and Text positions of an ASS/SSA event
};

// Repeats over the entries of d with take(p), compared by DuplicateKey.
template <class Take>
std::vector<bool> RepeatedKeys(const Document& d, Take&& take) {
  const CueKey key(d);
  const std::vector<Entry>& e = d.Entries;
  return Repeats(
      e.size(), take, [&](size_t p) { return key.Hash(e[p]); },
      [&](size_t q, size_t p) { return key.Same(e[q], e[p]); });
}

}  // namespace lumora::model
