// The reader's findings stay on their cues while changes remove, split or move entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/follow.h"

namespace lumora::model {
namespace {

Entry Cue(int64_t line) {
  Entry e;
  e.Line = line;
  return e;
}

TEST(FollowEntries, FindingsFollowTheirCues) {
  struct Case {
    std::string name;
    std::vector<int64_t> before;  // source lines of the entries before the change
    std::vector<int64_t> after;   // and after it
    std::vector<int64_t> entries, want;
  };
  const Case cases[] = {
      {"nothing moved", {1, 5, 9}, {1, 5, 9}, {0, 2, 4}, {0, 2, 4}},
      {"a cue before is removed", {1, 5, 9, 13}, {5, 9, 13}, {3, 5}, {2, 4}},
      {"its own cue is removed: the next one", {1, 5, 9, 13}, {1, 13}, {2, 3}, {2, 2}},
      {"every later cue is removed: after the last", {1, 5, 9}, {1}, {2, 4}, {2, 2}},
      {"moved by a sort", {1, 5, 9}, {9, 1, 5}, {1, 3}, {2, 1}},
      {"a split keeps the first half", {1, 5, 9}, {1, 1, 5, 9}, {2, 3}, {3, 4}},
      {"made by hand: left alone", {1, 0, 9}, {9, 1}, {2, 3}, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document d;
    for (int64_t line : c.after) d.Entries.push_back(Cue(line));
    for (int64_t e : c.entries) d.ParseIssues.push_back({Label("malformed"), e, Label("m"), Label("error")});
    FollowEntries(c.before, d);
    std::vector<int64_t> got;
    for (const Issue& i : d.ParseIssues) got.push_back(i.Entry);
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace
}  // namespace lumora::model
