/*
 * Checks a label's text for each way of making one, then what holds that text through copies, a
 * move and self-assignment. The first test is a table run through the readers and comparisons; the
 * second depends on its statement order, as each step changes a label or string that a later check
 * reads.
 */
#include "model/label.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace lumora::model {
namespace {

using namespace std::string_literals;

TEST(Label, ReadsAndComparesByItsTextWhateverItsKind) {
  struct Case {
    std::string name;
    Label label;
    std::string want;
  };
  // The s suffix keeps the byte count, so "a\0b"s has size 3; read as a C string it would end at
  // the NUL with size 1.
  const Case cases[] = {
      {"default", Label(), ""},
      {"static", Label::Static("long_line"), "long_line"},
      {"owned from a string", Label("invalid timestamp \"x\""s), "invalid timestamp \"x\""},
      {"owned from a literal", Label("warning"), "warning"},
      {"owned, empty", Label(""s), ""},
      {"owned, with a NUL byte", Label("a\0b"s), "a\0b"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.label.view(), c.want);
    EXPECT_EQ(c.label.str(), c.want);
    EXPECT_EQ(c.label.size(), c.want.size());
    EXPECT_EQ(c.label.empty(), c.want.empty());
    EXPECT_TRUE(c.label == c.want);
    EXPECT_TRUE(c.label == Label(c.want)) << "an owned and any other label with the same text";
    EXPECT_FALSE(c.label == c.want + "x");
  }
  EXPECT_TRUE(Label::Static("bom") == Label("bom"));
  EXPECT_EQ("code " + Label::Static("bom") + "!", "code bom!");
}

TEST(Label, CopiesOwnTheirTextAndMovesLeaveAnEmptyLabel) {
  Label copy;
  {
    std::string text = "a message long enough to live on the heap";
    Label original(text);
    copy = original;
    // Overwrites the string at the same length, so a label still pointing into it would now read
    // as x's.
    text.assign(text.size(), 'x');
    original = Label::Static("other");
    Label moved = std::move(original);
    EXPECT_EQ(moved, "other");
    EXPECT_TRUE(original.empty());  // NOLINT: checking the moved-from state
  }
  EXPECT_EQ(copy, "a message long enough to live on the heap");
  Label self = copy;
  const Label& same = self;  // assigned to itself, through another name
  // An assignment that dropped its old text before reading the source would lose it here.
  self = same;
  EXPECT_EQ(self, copy);
  static constexpr std::string_view kCode = "short_duration";
  Label fromStatic(Label::Static(kCode));
  EXPECT_EQ(fromStatic.view().data(), kCode.data()) << "a copy of a static label shares the text";
}

}  // namespace
}  // namespace lumora::model
