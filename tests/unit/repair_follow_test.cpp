// A repair that removes cues keeps the reader's findings on the cues they name.
#include <gtest/gtest.h>

#include <string>

#include "model/model.h"
#include "parser/parser.h"
#include "repair/apply.h"

namespace lumora::repair {
namespace {

// Two empty cues, then a block the reader cannot use before the cue "d": after the empty
// cues are removed the block's finding must still name "d", which is now entry 2.
TEST(RepairFollow, ARepairThatRemovesCuesKeepsTheBlockBeforeItsCue) {
  const std::string bytes =
      "1\n00:00:01,000 --> 00:00:02,000\na\n\n"
      "2\n00:00:03,000 --> 00:00:04,000\n\n\n"
      "3\n00:00:05,000 --> 00:00:06,000\n \n\n"
      "no time here\nat all\n\n"
      "4\n00:00:07,000 --> 00:00:08,000\nd\n";
  parser::Parsed p = parser::Parse("film.srt", bytes);
  ASSERT_TRUE(p.ok());
  model::Document& doc = p.doc;
  auto block = [&] {
    for (const model::Issue& i : doc.ParseIssues) {
      if (i.Code == "malformed") return i.Entry;
    }
    return int64_t{-1};
  };
  ASSERT_EQ(doc.Entries[static_cast<size_t>(block() - 1)].Text, "d");

  Operation op;
  op.Kind = "repair";
  op.Repair.Empty = true;
  ASSERT_TRUE(Apply(doc, op).has_value());
  ASSERT_GE(block(), 1);
  ASSERT_LE(block(), static_cast<int64_t>(doc.Entries.size()));
  EXPECT_EQ(doc.Entries[static_cast<size_t>(block() - 1)].Text, "d");
}

}  // namespace
}  // namespace lumora::repair
