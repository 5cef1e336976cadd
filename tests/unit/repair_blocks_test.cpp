// Unreadable blocks settled one at a time: where the new cue goes, what its raw fields are,
// and which issues move with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repair/blocks.h"

namespace lumora::repair {
namespace {

model::Issue Issue(std::string code, int64_t entry) {
  return {model::Label(code), entry, model::Label("m"), model::Label::Static("error")};
}

model::Entry Cue(int64_t start, std::string text, model::Fields fields = {}) {
  model::Entry e;
  e.Start = start;
  e.End = start + 500;
  e.Text = std::move(text);
  e.Fields = std::move(fields);
  return e;
}

// Two cues, a block before the second, a cue with an unreadable time (third), and a block
// at the end; issues in the order the reader appends them.
model::Document Doc(std::string format, model::Fields fields) {
  model::Document d;
  d.Format = std::move(format);
  d.Entries = {Cue(1000, "a", fields), Cue(2000, "b", fields), Cue(0, "c", fields)};
  d.Entries[2].Invalid = true;
  // The nth "malformed" issue goes with the nth element of Blocks: entry 2 puts the first block
  // before the second cue, and entry 4, one past the three cues, puts the other at the end. Entry
  // 0 names no cue, so it must stay 0 when one is inserted.
  d.ParseIssues = {Issue("bom", 0), Issue("malformed", 2), Issue("timestamp", 3),
                   Issue("malformed", 4)};
  d.Blocks = {{5, "x\ny"}, {20, "tail"}};
  return d;
}

TEST(RepairBlocks, ACueTakesTheBlocksPlaceAndLaterIssuesMoveOn) {
  const model::Fields ass{"0", "", "", "Default", "", "0", "0", "0", "", ""};
  struct Case {
    std::string name;
    std::string format;
    model::Fields fields;
    // Blocks count from 1 while wantAt is an index from 0, so the log names entry wantAt + 1.
    int64_t block;
    size_t wantAt;
    model::Fields wantFields;
    std::vector<int64_t> wantEntries;  // of the issues left, in order
  };
  // Settling block 1 removes its own issue at entry 2 and moves the issues behind the new cue on
  // by one, so 0, 2, 3, 4 becomes 0, 4, 5. Block 2 goes in after the last cue, so nothing moves
  // and 0, 2, 3 remain.
  const Case cases[] = {
      {"srt, block 1", "srt", {}, 1, 1, {}, {0, 4, 5}},
      {"srt, block 2 at the end", "srt", {}, 2, 3, {}, {0, 2, 3}},
      {"vtt: an empty identifier", "vtt", {"id", "line:0"}, 1, 1, {"", ""}, {0, 4, 5}},
      {"ass: the cue before gives its fields", "ass", ass, 1, 1, ass, {0, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Document d = Doc(c.format, c.fields);
    auto log = BlockToCue(d, c.block, 7000, 8000, "new");
    ASSERT_TRUE(log.has_value()) << log.error().message;
    EXPECT_EQ(*log, std::vector<std::string>{"Turned unreadable block " + std::to_string(c.block) +
                                              " into entry " + std::to_string(c.wantAt + 1)});
    ASSERT_EQ(d.Entries.size(), 4u);
    const model::Entry& e = d.Entries[c.wantAt];
    EXPECT_EQ(e.Text, "new");
    EXPECT_EQ(e.Start, 7000);
    EXPECT_EQ(e.End, 8000);
    EXPECT_EQ(e.Fields, c.wantFields);
    // Cue sets no Index, so this holds only if the insertion numbers the entire list, not just the
    // new cue.
    for (size_t p = 0; p < d.Entries.size(); ++p) EXPECT_EQ(d.Entries[p].Index, int64_t(p) + 1);
    std::vector<int64_t> entries;
    for (const model::Issue& i : d.ParseIssues) entries.push_back(i.Entry);
    EXPECT_EQ(entries, c.wantEntries);
    EXPECT_EQ(Blocks(d).size(), 1u);
  }
}

TEST(RepairBlocks, Refusals) {
  struct Case {
    std::string name;
    model::Document doc;
    int64_t block, start, end;
    std::string want;
  };
  model::Document assEmpty = Doc("ass", {});
  // An ASS cue takes its fields from a cue already there; with none to copy from, the call has to
  // fail.
  assEmpty.Entries.clear();
  const Case cases[] = {
      {"block 0", Doc("srt", {}), 0, 0, 1000, "no unreadable block 0"},
      {"past the last", Doc("srt", {}), 3, 0, 1000, "no unreadable block 3"},
      {"negative start", Doc("srt", {}), 1, -1, 1000, "the cue needs a start of 0 or more and an end after it"},
      {"end at the start", Doc("srt", {}), 1, 1000, 1000, "the cue needs a start of 0 or more and an end after it"},
      {"ass without a cue", assEmpty, 1, 0, 1000, "no cue to take the event fields from"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Work on a copy, so that c.doc remains the reference for the check that a refusal changes
    // nothing.
    model::Document d = c.doc;
    auto log = BlockToCue(d, c.block, c.start, c.end, "t");
    ASSERT_FALSE(log.has_value());
    EXPECT_EQ(log.error().message, c.want);
    EXPECT_EQ(d, c.doc) << "unchanged";
  }
}

TEST(RepairBlocks, DroppingKeepsTheOthersAndTheirText) {
  model::Document d = Doc("srt", {});
  auto log = DropBlock(d, 1);
  ASSERT_TRUE(log.has_value());
  EXPECT_EQ(*log, std::vector<std::string>{"Dropped unreadable block 1 (line 5)"});
  // Numbers are positions in the list, so the block that is left becomes 1 and number 2 no longer
  // exists. Its Entry stays 4 because dropping a block adds no cue.
  auto left = Blocks(d);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].Number, 1);
  EXPECT_EQ(left[0].Entry, 4);
  EXPECT_EQ(left[0].Text, "tail");
  EXPECT_EQ(d.Entries.size(), 3u);
  EXPECT_EQ(DropBlock(d, 2).error().message, "no unreadable block 2");
}

}  // namespace
}  // namespace lumora::repair
