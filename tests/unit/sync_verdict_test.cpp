#include "sync/verdict.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora::sync {
namespace {

// The decision at each threshold, and the message naming what fell short with numbers that
// agree with it (never a refused value rounded up onto its threshold).
TEST(Verdict, DecidesAtEachThresholdAndSaysWhy) {
  struct Case {
    double confidence, matched, chance;
    bool reliable;
    std::string shown, shortfall;
  };
  const Case cases[] = {
      {10.0, 0.5, 0.25, true, "10", ""},
      {25.34, 0.9, 0.1, true, "25.3", ""},
      {9.96, 0.9, 0.1, false, "9.9", "confidence 9.9, needs 10"},
      {9.9999, 0.9, 0.1, false, "9.9", "confidence 9.9, needs 10"},
      {-1.25, 0.9, 0.1, false, "-1.3", "confidence -1.3, needs 10"},
      {10.4, 0.2996, 0.01, false, "10.4", "confidence 10.4, 29% of cues on speech, needs 30%"},
      {10.6, 0.7, 0.4501, false, "10.6",
       "confidence 10.6, 70% of cues on speech against 46% by chance, needs 25 points more"},
      {10.6, 0.7, 0.45, true, "10.6", ""},  // 0.7 - 0.45 is just under 0.25 in binary
      {8.0, 0.29, 0.02, false, "8", "confidence 8, needs 10, 29% of cues on speech, needs 30%"},
  };
  const Options o;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Alignment a;
    a.confidence = c.confidence, a.matched = c.matched, a.chance = c.chance;
    EXPECT_EQ(Reliable(a, o), c.reliable);
    EXPECT_EQ(ShownConfidence(a, o), c.shown);
    EXPECT_EQ(Shortfall(a, o), c.shortfall);
  }
}

}  // namespace
}  // namespace lumora::sync
