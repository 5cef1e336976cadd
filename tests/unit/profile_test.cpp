/*
 * Checks the built-in profiles in two ways: a loop over the whole table tests rules that hold for
 * each profile, then fixed lookups pin exact limits, names and misses.
 */
#include "profile/profile.h"

#include <gtest/gtest.h>

namespace lumora::profile {
namespace {

TEST(Profile, EveryBuiltInNumberHasASource) {
  for (const Profile& p : BuiltIn()) {
    SCOPED_TRACE(std::string(p.name));
    // Comparing addresses, not values, also catches two profiles that share a name.
    EXPECT_EQ(Find(p.name), &p);
    EXPECT_FALSE(p.charRule.empty());
    for (const Limit* l : {&p.maxChars, &p.maxLines, &p.maxCPS, &p.minDurationMs,
                           &p.maxDurationMs, &p.minGapFrames, &p.frameRate}) {
      EXPECT_FALSE(l->source.empty());
    }
    if (p.applies(kMinGap)) {
      EXPECT_GT(p.frameRate.value, 0);
    }
  }
}

TEST(Profile, AdultAndChildrensReadingSpeeds) {
  EXPECT_EQ(Find("netflix-adult")->maxCPS.value, 20);
  EXPECT_EQ(Find("netflix-children")->maxCPS.value, 17);
  EXPECT_EQ(Find(""), nullptr);
  EXPECT_EQ(Find("Netflix-Adult"), nullptr);
  EXPECT_EQ(Names(), "netflix-adult, netflix-children, bbc");
}

}  // namespace
}  // namespace lumora::profile
