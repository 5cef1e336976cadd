/*
 * Runs each text through the tag pattern and through tagSpans and holds both to one list of
 * half-open byte ranges, so "<i>a</i>" gives 0 to 3 and 4 to 8.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "markup/patterns.h"

namespace lumora::markup {
namespace {

// tagSpans answers most texts without running the tag pattern; it must find exactly the
// pattern's matches.
TEST(TagSpans, SameAsThePattern) {
  struct Case {
    std::string name, input;
    std::vector<Span> want;
  };
  // In the last quoted row the "<" at 0 fails, because the single quote at 4 is never closed. The
  // "<" at 2 then pairs the quotes at 3 and 5 and ends at 6.
  const std::vector<Case> cases = {
      {"no tag", "plain text", {}},
      {"two tags", "<i>a</i>", {{0, 3}, {4, 8}}},
      {"less-than without greater-than", "a < b", {}},
      {"less-than inside a tag", "<a<b>", {{0, 5}}},
      {"greater-than alone", "a > b <i>", {{6, 9}}},
      {"line feed and high bytes inside", "<v Jo\n\xc3\xa9\xff>x", {{0, 10}}},
      {"quoted greater-than", "<font face='a>b'>x", {{0, 17}}},
      {"double quotes", "<font color=\"red\">x</font>", {{0, 18}, {19, 26}}},
      {"unclosed quote skips to the next tag", "<font color=\"red>x<b>", {{18, 21}}},
      {"unclosed quote and nothing after", "<a \"b>", {}},
      {"quote after the tag", "<b>\"x\"", {{0, 3}}},
      {"quotes pair up from a later less-than", "<\"<\"'\">\">", {{2, 7}}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pattern is checked first, so a wrong row stops here.
    ASSERT_EQ(FindAll(TagPattern(), c.input), c.want);
    EXPECT_EQ(tagSpans(c.input), c.want);
  }
}

}  // namespace
}  // namespace lumora::markup
