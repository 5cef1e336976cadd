/*
 * Checks that Repeats flags a taken position when an earlier taken one holds an equal value, and
 * that HashCombine tells apart chosen inputs and orders. Repeats is given no elements, just a
 * count and three callbacks: which positions take part, what a position hashes to and whether two
 * are equal. The first test backs these with separate vectors, so a hash clash can be set up
 * without real equality.
 */
#include "model/repeats.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lumora::model {
namespace {

TEST(Repeats, MarksLaterEqualElementsAmongThoseTaken) {
  // Element p has the value values[p] and the hash hashes[p]; equal values share a hash, but
  // one hash may also be shared by different values.
  struct Case {
    std::string name;
    std::vector<int> values;
    std::vector<uint64_t> hashes;
    std::vector<bool> taken;
    std::vector<bool> want;
  };
  // With every hash 7, position 2 is flagged because its value 1 equals that at position 0, while
  // position 1, holding 2, is not. The hashes in the last row have all their low 32 bits zero and
  // differ only above them.
  const std::vector<Case> cases = {
      {"nothing", {}, {}, {}, {}},
      {"all distinct", {1, 2, 3}, {10, 20, 30}, {true, true, true}, {false, false, false}},
      {"the first of equal ones stays", {5, 6, 5, 5}, {1, 2, 1, 1}, {true, true, true, true},
       {false, false, true, true}},
      {"a shared hash alone is no repeat", {1, 2, 1, 2}, {7, 7, 7, 7}, {true, true, true, true},
       {false, false, true, true}},
      {"one hash for every value", {3, 1, 2, 1, 3, 2}, {0, 0, 0, 0, 0, 0},
       {true, true, true, true, true, true}, {false, false, false, true, true, true}},
      {"elements not taken neither repeat nor are repeated", {4, 4, 4}, {9, 9, 9},
       {false, true, true}, {false, false, true}},
      {"an element left out is no earlier twin", {8, 8}, {3, 3}, {false, true}, {false, false}},
      {"hashes that fall in one bucket", {1, 2, 1}, {0x100000000u, 0x200000000u, 0x100000000u},
       {true, true, true}, {false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The callbacks index the row's vectors by the same position, so values, hashes and taken must
    // have equal lengths.
    const std::vector<bool> got = Repeats(
        c.values.size(), [&](size_t p) { return c.taken[p]; },
        [&](size_t p) { return c.hashes[p]; },
        [&](size_t q, size_t p) { return c.values[q] == c.values[p]; });
    EXPECT_EQ(got, c.want);
  }
}

TEST(Repeats, ManyElements) {
  // Every value three times over, in an order that scatters equal ones.
  const size_t n = 3000;
  std::vector<uint64_t> values(n);
  // The values recur every 1000 positions: p = 0, 1000 and 2000 all give 0.
  for (size_t p = 0; p < n; ++p) values[p] = (p * 7919) % 1000;
  const std::vector<bool> got = Repeats(
      n, [](size_t) { return true; }, [&](size_t p) { return HashCombine(0, values[p]); },
      [&](size_t q, size_t p) { return values[q] == values[p]; });
  for (size_t p = 0; p < n; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(got[p], p >= 1000);  // 7919 is prime to 1000: the first 1000 are all distinct
  }
}

TEST(HashCombine, DependsOnOrderAndEveryInput) {
  struct Case {
    std::string name;
    uint64_t a, b;
  };
  // The last row combines a zero once and then twice, so runs of zeros of those lengths must
  // differ.
  const std::vector<Case> differ = {
      {"swapped values", HashCombine(HashCombine(0, 1), 2), HashCombine(HashCombine(0, 2), 1)},
      {"seed", HashCombine(0, 5), HashCombine(1, 5)},
      {"value", HashCombine(0, 5), HashCombine(0, 6)},
      {"zero value still counts", HashCombine(0, 0), HashCombine(HashCombine(0, 0), 0)},
  };
  for (const Case& c : differ) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(c.a, c.b);
  }
}

}  // namespace
}  // namespace lumora::model
