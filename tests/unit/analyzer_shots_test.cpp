// The shot-change findings: exact messages with the change's time, the end's allowance of
// the minimum gap, and nothing without a zone or without changes.
#include <gtest/gtest.h>

#include "analyzer/analyzer.h"
#include "analyzer_docs.h"

namespace lumora::analyzer {
namespace {

const shots::Cuts kCuts{25, false, 2000, {{250, 10000}, {500, 20000}}};

TEST(ShotFindings, StartsAndEndsInTheZone) {
  // Cue 1 starts 1 frame after the change at 10 s and ends 3 frames before the next one;
  // cue 2 sits on the change and ends 2 frames before a change; cue 3 is clear.
  const model::Document d = doc({cue(1, 10040, 19880), cue(2, 20000, 25000), cue(3, 30000, 32000)});
  const profile::Profile& p = *profile::Find("netflix-adult");
  auto got = ShotFindings(d, p, kCuts);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].Code.view(), "shot_change_start");
  EXPECT_EQ(got[0].Entry, 1);
  EXPECT_EQ(got[0].Message.view(),
            "Start 1 frame after the shot change at 00:00:10,000 (on it, or 12 frames away)");
  EXPECT_EQ(got[1].Code.view(), "shot_change_end");
  EXPECT_EQ(got[1].Message.view(),
            "End 3 frames before the shot change at 00:00:20,000 (on it, or 12 frames away)");
  EXPECT_EQ(got[1].Severity.view(), "warning");
}

TEST(ShotFindings, NoneWithoutAZoneOrChanges) {
  const model::Document d = doc({cue(1, 10040, 19880)});
  EXPECT_TRUE(ShotFindings(d, *profile::Find("bbc"), kCuts).empty());
  EXPECT_TRUE(ShotFindings(d, *profile::Find("netflix-adult"), shots::Cuts{25, false, 0, {}}).empty());
}

}  // namespace
}  // namespace lumora::analyzer
