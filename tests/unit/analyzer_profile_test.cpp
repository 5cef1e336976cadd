// The delivery-profile checks of the scanner, each at its boundaries.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analyzer/analyzer.h"
#include "analyzer_docs.h"

namespace lumora::analyzer {
namespace {

using model::Document;
using model::Entry;
using model::Issue;

// Only the profile's findings, as "entry:code"; the scanner's own limits are set out of reach.
std::vector<std::string> profileCodes(const Document& d, const profile::Profile& p) {
  const size_t base = Scan(d, 500, 1000).size();
  const std::vector<Issue> all = Scan(d, 500, 1000, &p);
  std::vector<std::string> out;
  for (size_t i = base; i < all.size(); ++i) {
    out.push_back(std::to_string(all[i].Entry) + ":" + all[i].Code);
  }
  return out;
}

// A profile with every check on, at a frame rate.
profile::Profile limits(double fps) {
  profile::Profile p = *profile::Find("netflix-adult");
  p.frameRate.value = fps;
  return p;
}

TEST(ScanProfile, NoProfileIsTheScanAlone) {
  const Document d = doc({cue(1, 0, 100, "far too many characters for such a short cue\nb\nc"),
                          cue(1, 100, 20000, "x")});
  EXPECT_EQ(Scan(d, 42, 20, nullptr), Scan(d, 42, 20));
}

TEST(ScanProfile, EachCodeWithItsMessageInEntryOrder) {
  const Document d = doc({
      cue(1, 0, 500, "a\nb\nc"),                                         // lines, short
      cue(2, 10000, 18000, std::string(43, 'a')),                       // long line, long
      cue(3, 20000, 21000, "abcdefghij abcdefghij"),                    // 21 characters a second
      cue(4, 21040, 23000, "ok"),                                       // one frame after 3
  });
  const std::vector<Issue> all = Scan(d, 500, 1000, profile::Find("netflix-adult"));
  const std::vector<Issue> want = {
      {"profile_lines", 1, "More lines than the profile allows", "warning"},
      {"profile_short_duration", 1, "Duration under the profile's minimum", "warning"},
      {"profile_long_line", 2, "Line exceeds the profile's character limit", "warning"},
      {"profile_long_duration", 2, "Duration exceeds the profile's maximum", "warning"},
      {"profile_cps", 3, "Reading speed exceeds the profile's limit", "warning"},
      {"profile_gap", 3, "Gap to the next subtitle under the profile's minimum", "warning"},
  };
  EXPECT_EQ(all, want);
}

TEST(ScanProfile, Boundaries) {
  struct Case {
    std::string name;
    std::vector<Entry> entries;
    std::vector<std::string> want;
  };
  const std::string l42(42, 'a');
  const std::vector<Case> cases = {
      {"two lines pass", {cue(1, 0, 5000, "a\nb")}, {}},
      {"three lines", {cue(1, 0, 5000, "a\nb\nc")}, {"1:profile_lines"}},
      {"one line of 41", {cue(1, 0, 5000, l42.substr(1))}, {}},
      {"one line of 42", {cue(1, 0, 5000, l42)}, {}},
      {"one line of 43", {cue(1, 0, 5000, l42 + "a")}, {"1:profile_long_line"}},
      {"43 code points, not bytes",
       {cue(1, 0, 5000, std::string(21, 'a') + "\u00e9\u00e9" + std::string(20, 'a'))},
       {"1:profile_long_line"}},
      {"tags are not characters", {cue(1, 0, 5000, "<i>" + l42 + "</i>")}, {}},
      {"19 a second", {cue(1, 0, 1000, std::string(19, 'a'))}, {}},
      {"20 a second", {cue(1, 0, 1000, std::string(20, 'a'))}, {}},
      {"21 a second", {cue(1, 0, 1000, std::string(21, 'a'))}, {"1:profile_cps"}},
      {"line breaks do not count",
       {cue(1, 0, 1000, std::string(10, 'a') + "\n" + std::string(10, 'a'))}, {}},
      {"832 ms", {cue(1, 0, 832, "a")}, {"1:profile_short_duration"}},
      {"833 ms", {cue(1, 0, 833, "a")}, {}},
      {"834 ms", {cue(1, 0, 834, "a")}, {}},
      {"zero duration is the scanner's", {cue(1, 0, 0, "a")}, {}},
      {"6999 ms", {cue(1, 0, 6999, "a")}, {}},
      {"7000 ms", {cue(1, 0, 7000, "a")}, {}},
      {"7001 ms", {cue(1, 0, 7001, "a")}, {"1:profile_long_duration"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(profileCodes(doc(c.entries), limits(25)), c.want);
  }
}

// Gaps of one, two and three frames as files write them (rounded to the millisecond), at
// each common rate: two frames is the minimum, so only one frame is flagged.
TEST(ScanProfile, GapInFrames) {
  struct Case {
    double fps;
    int64_t oneFrame, twoFrames, threeFrames;
  };
  const Case cases[] = {
      {24000.0 / 1001.0, 42, 83, 125},
      {25, 40, 80, 120},
      {30000.0 / 1001.0, 33, 67, 100},
  };
  for (const Case& c : cases) {
    for (auto [gap, flagged] :
         {std::pair{c.oneFrame, true}, {c.twoFrames, false}, {c.threeFrames, false}}) {
      SCOPED_TRACE(std::to_string(c.fps) + " fps, gap " + std::to_string(gap) + " ms");
      const Document d = doc({cue(1, 0, 2000, "a"), cue(2, 2000 + gap, 4000, "b")});
      EXPECT_EQ(profileCodes(d, limits(c.fps)),
                flagged ? std::vector<std::string>{"1:profile_gap"} : std::vector<std::string>{});
    }
  }
}

TEST(ScanProfile, GapsOnlyForward) {
  struct Case {
    std::string name;
    std::vector<Entry> entries;
    std::vector<std::string> want;
  };
  Entry broken = cue(2, 2010, 3000, "b");
  broken.Invalid = true;
  const std::vector<Case> cases = {
      {"touching cues", {cue(1, 0, 2000, "a"), cue(2, 2000, 4000, "b")}, {"1:profile_gap"}},
      {"an overlap is the scanner's", {cue(1, 0, 2000, "a"), cue(2, 1500, 4000, "b")}, {}},
      {"an invalid entry is skipped",
       {cue(1, 0, 2000, "a"), broken, cue(3, 2010, 4000, "c")}, {"1:profile_gap"}},
      {"the last cue has no gap", {cue(1, 0, 2000, "a")}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(profileCodes(doc(c.entries), limits(25)), c.want);
  }
}

TEST(ScanProfile, ChecksThatDoNotApplyAreSilent) {
  // The BBC profile checks line layout only.
  const Document d = doc({cue(1, 0, 100, std::string(38, 'a')), cue(2, 100, 20000, "a\nb\nc")});
  EXPECT_EQ(profileCodes(d, *profile::Find("bbc")),
            (std::vector<std::string>{"1:profile_long_line", "2:profile_lines"}));
}

}  // namespace
}  // namespace lumora::analyzer
