/*
 * Checks wrapping, splitting and merging of subtitle text that carries markup, by tables of input
 * and exact result. Wrap and Split return either text or an error whose message is compared word
 * for word, so rewording a message means changing it here too. MergeSafe only answers yes or no.
 * The common thread is that markup must survive an edit: tags take no room on a line, open tags
 * are carried over a cut, and text whose markup cannot be carried over is refused, not altered.
 */
#include "markup/editing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "markup/markup.h"

namespace lumora::markup {
namespace {

constexpr const char* kWrapMarkup = "malformed or unsupported markup; review it before wrapping";
constexpr const char* kWordTooWide = "a dialogue word exceeds the line limit";
constexpr const char* kSplitMarkup =
    "split requires balanced HTML/WebVTT formatting without ASS overrides";
constexpr const char* kSplitTags =
    "split of ruby, timestamp or line-break tags requires manual editing";
constexpr const char* kTwoWords = "entry needs at least two dialogue words";

// want holds the wrapped text, or the error message when fails is set.
struct WrapCase {
  std::string name, input;
  int64_t chars, lines;
  std::string want;
  bool fails = false;
};

TEST(Wrap, Reflows) {
  // Width counts visible characters: "one two" fills 7 exactly, "a&amp;b cd" is 6 once decoded,
  // and "abcdefgh\N" is 10 because the escape counts as two. Existing breaks stay and count
  // towards the limit, even empty or trailing ones, while new breaks copy the input's CRLF or use
  // LF. A word made only of tags loses the space before it and joins the previous word.
  const std::vector<WrapCase> cases = {
      {"fills lines", "one two three", 7, 2, "one two\nthree"},
      {"too many lines", "one two three", 7, 1, "needs 2 lines; raise the max lines limit", true},
      {"word too wide", "a abcdefghijklm b", 10, 3, kWordTooWide, true},
      {"tags do not count", "<i>one two</i> three", 7, 2, "<i>one two</i>\nthree"},
      {"entities count decoded", "a&amp;b cd", 6, 1, "a&amp;b cd"},
      {"keeps CRLF", "one two\r\nthree four", 9, 3, "one two\r\nthree\r\nfour"},
      {"LF without CRLF", "one two three four", 10, 3, "one two\nthree four"},
      {"runs collapse", "one  two", 20, 1, "one two"},
      {"tabs collapse", "one\t \ttwo", 20, 1, "one two"},
      {"leading spaces dropped", "   one", 20, 1, "one"},
      {"leading break kept", " \none", 20, 2, "\none"},
      {"empty line counts", "one\n\ntwo", 20, 2, "needs 3 lines; raise the max lines limit", true},
      {"empty line kept", "one\n\ntwo", 20, 3, "one\n\ntwo"},
      {"trailing break is a line", "one\n", 20, 2, "one\n"},
      {"lone CR is one break", "one\rtwo", 20, 2, "one\ntwo"},
      {"empty", "", 10, 1, ""},
      {"unclosed italic", "<i>one two", 10, 2, kWrapMarkup, true},
      {"unbalanced braces", "{\\i1 one", 10, 2, kWrapMarkup, true},
      {"markup-only word attaches", "one <b> two</b>", 20, 1, "one<b> two</b>"},
      {"exact fit", "abcde fghij", 11, 1, "abcde fghij"},
      {"escape counts two", "abcdefgh\\N x", 10, 2, "abcdefgh\\N\nx"},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::string> got = Wrap(c.input, c.chars, c.lines);
    if (c.fails) {
      // If the call wrongly succeeds, the text it produced is printed; error() may only be read
      // once failure is certain.
      ASSERT_FALSE(got.has_value()) << *got;
      EXPECT_EQ(got.error().message, c.want);
    } else {
      ASSERT_TRUE(got.has_value()) << got.error().message;
      EXPECT_EQ(*got, c.want);
    }
  }
}

// An empty error means the split should succeed and want holds the halves; otherwise want is
// ignored.
struct SplitCase {
  std::string name, input;
  Halves want;
  std::string error;
};

TEST(Split, CutsAtTheMiddleGap) {
  // Tags open at the cut are closed in the first half, innermost first, and reopened with their
  // attributes in the second. The added closing tag is the bare "</c>", while the second half
  // keeps the input's own "</c.yellow>". An unclosed voice is closed in the first half but stays
  // open in the second. A gap counts only with dialogue on both sides, so "<i></i> Hello" has
  // none.
  const std::vector<SplitCase> cases = {
      {"four words", "one two three four", {"one two", "three four"}, ""},
      {"three words", "Hello there friend", {"Hello there", "friend"}, ""},
      {"two words", "a b", {"a", "b"}, ""},
      {"italic carried", "<i>one two three four</i>", {"<i>one two</i>", "<i>three four</i>"}, ""},
      {"nested with attributes", "<font color=\"red\"><c.yellow>a b</c.yellow></font>",
       {"<font color=\"red\"><c.yellow>a</c></font>", "<font color=\"red\"><c.yellow>b</c.yellow></font>"},
       ""},
      {"open voice", "<v Bob>Hello there friend", {"<v Bob>Hello there</v>", "<v Bob>friend"}, ""},
      {"line break is a gap", "one\ntwo", {"one", "two"}, ""},
      {"halves trimmed", "  a   b  ", {"a", "b"}, ""},
      {"one word", "Hello", {}, kTwoWords},
      {"markup alone on one side", "<i></i> Hello", {}, kTwoWords},
      {"empty", "", {}, kTwoWords},
      {"br", "one<br>two three", {}, kSplitTags},
      {"ruby", "<ruby>a <rt>b</rt></ruby>", {}, kSplitTags},
      {"timestamp", "a <00:01.000>b", {}, kSplitTags},
      {"balanced braces", "{\\i1}one two{\\i0}", {}, kSplitMarkup},
      {"suspicious", "<i>one two", {}, kSplitMarkup},
      {"crossing closing in first half", "<i>a</i> <b>b</b>", {"<i>a</i>", "<b>b</b>"}, ""},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Halves> got = Split(c.input);
    if (!c.error.empty()) {
      ASSERT_FALSE(got.has_value()) << got->first << " | " << got->second;
      EXPECT_EQ(got.error().message, c.error);
    } else {
      ASSERT_TRUE(got.has_value()) << got.error().message;
      EXPECT_EQ(*got, c.want);
    }
  }
}

// The middle of the candidate gaps, counted from 0: with 4 candidates the third.
TEST(Split, PicksByGapsNotCharacters) {
  // Three gaps, numbered 0 to 2, make 3 / 2 = 1 the middle, so the cut falls after "a b".
  // Measuring by length would cut after "c", the gap nearest the middle of the 24 characters.
  Result<Halves> got = Split("a b c reallylongwordhere");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->first, "a b");
  EXPECT_EQ(got->second, "c reallylongwordhere");
}

// Merging puts other text next to this one, so markup whose effect could run on into it is
// refused. A closed voice ends within its own text and passes; an open one would also cover what
// follows.
TEST(MergeSafe, RefusesStatefulMarkup) {
  struct Case {
    std::string name, input;
    bool want;
  };
  const std::vector<Case> cases = {
      {"plain", "Hello", true},
      {"closed voice", "<v Bob>Hi</v>", true},
      {"open voice", "<v Bob>Hi", false},
      {"timestamp", "<00:01.000>Hi", false},
      {"override block", "{\\i1}Hi", false},
      {"suspicious", "<i>Hi", false},
      {"closing voice without opening", "Hi</v>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MergeSafe(c.input), c.want);
  }
}

}  // namespace
}  // namespace lumora::markup
