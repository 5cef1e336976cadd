// The cues that overlap a time range, found through the start order and its tree of ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "model/cue_order.h"

namespace lumora::model {
namespace {

std::vector<Entry> Cues(const std::vector<std::pair<int64_t, int64_t>>& times) {
  std::vector<Entry> out;
  for (auto [start, end] : times) {
    Entry e;
    e.Index = static_cast<int64_t>(out.size()) + 1;
    e.Start = start;
    e.End = end;
    out.push_back(e);
  }
  return out;
}

TEST(CueOrder, FindsTheCuesThatOverlapARange) {
  // In file order; 3 starts before 2, 4 spans from the start to the end, 5 and 6 start together.
  const auto cues =
      Cues({{0, 1000}, {5000, 6000}, {2000, 3000}, {0, 20000}, {8000, 9000}, {8000, 8500}});
  struct Case {
    std::string name;
    int64_t from, to;
    size_t limit;
    std::vector<size_t> want;
    bool more;
  };
  const Case cases[] = {
      {"the whole file, by start then file order", 0, 30000, 10, {0, 3, 2, 1, 4, 5}, false},
      {"a range inside one cue: the cue that spans it", 6500, 7000, 10, {3}, false},
      {"a cue ending where the range starts is not in it", 1000, 1500, 10, {3}, false},
      {"a cue starting where the range ends is not in it", 3500, 5000, 10, {3}, false},
      {"cues that reach in from either side", 2500, 5500, 10, {3, 2, 1}, false},
      {"before every cue starts: none", -5000, 0, 10, {}, false},
      {"after every cue ends: none", 20000, 40000, 10, {}, false},
      {"an empty range holds none", 5500, 5500, 10, {}, false},
      {"an inverted range holds none", 6000, 5000, 10, {}, false},
      {"the bound keeps the first by start and says there are more", 0, 30000, 3, {0, 3, 2}, true},
      {"a bound met exactly has no more", 7000, 30000, 3, {3, 4, 5}, false},
  };
  CueOrder order(cues);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = order.Overlapping(c.from, c.to, c.limit);
    EXPECT_EQ(got.Positions, c.want);
    EXPECT_EQ(got.More, c.more);
  }
}

TEST(CueOrder, AnEmptyDocumentHasNoCues) {
  CueOrder order({});
  EXPECT_EQ(order.size(), 0u);
  EXPECT_TRUE(order.Overlapping(0, 1000, 10).Positions.empty());
}

// Against the plain definition on many random files: long cues, equal starts, any order.
TEST(CueOrder, AgreesWithAWalkOverEveryCue) {
  std::mt19937_64 rng(17);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::pair<int64_t, int64_t>> times;
    const int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      int64_t start = static_cast<int64_t>(rng() % 100) * 100;
      int64_t length =
          rng() % 8 == 0 ? static_cast<int64_t>(rng() % 10000) : static_cast<int64_t>(rng() % 500);
      times.emplace_back(start, start + length);
    }
    const auto cues = Cues(times);
    CueOrder order(cues);
    const int64_t from = static_cast<int64_t>(rng() % 11000) - 500;
    const int64_t to = from + static_cast<int64_t>(rng() % 3000);
    const size_t limit = rng() % 4 == 0 ? 3 : 100;
    std::vector<size_t> all;
    for (size_t p = 0; p < cues.size(); ++p) {
      if (cues[p].Start < to && cues[p].End > from) all.push_back(p);
    }
    std::stable_sort(all.begin(), all.end(),
                     [&](size_t a, size_t b) { return cues[a].Start < cues[b].Start; });
    auto got = order.Overlapping(from, to, limit);
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(got.More, all.size() > limit);
    if (all.size() > limit) all.resize(limit);
    EXPECT_EQ(got.Positions, all);
  }
}

}  // namespace
}  // namespace lumora::model
