/*
 * Checks the UTF-8 primitives and the string helpers for white space, splitting and letter case.
 * Invalid input is never an error here: decoding yields the replacement rune with size 1, so a
 * caller can step over a bad byte and go on.
 */
#include "text/unicode.h"

#include <gtest/gtest.h>

namespace lumora::text {
namespace {

TEST(UTF8, StrictValidityAndCounting) {
  struct Case {
    const char* name;
    std::string in;
    bool valid;
    // Each byte that starts no valid sequence counts as one rune, so the surrogate ED A0 80 counts
    // as 3, and "ab" with a truncated E2 82 as 4.
    size_t runes;
  } cases[] = {
      {"empty", "", true, 0},
      {"ascii", "abc", true, 3},
      {"two, three and four bytes", "é€😀", true, 3},
      {"lone continuation", "a\x80", false, 2},
      {"overlong slash", "\xc0\xaf", false, 2},
      {"overlong three bytes", "\xe0\x80\xaf", false, 3},
      {"surrogate", "\xed\xa0\x80", false, 3},
      {"last valid rune", "\xf4\x8f\xbf\xbf", true, 1},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false, 4},
      {"truncated at end", "ab\xe2\x82", false, 4},
      {"latin-1 byte", "caf\xe9", false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValidUTF8(c.in), c.valid);
    EXPECT_EQ(RuneCount(c.in), c.runes);
  }
}

TEST(UTF8, DecodeBothDirections) {
  // Byte offsets: a at 0, € at 1 to 3, the stray FF at 4, 😀 at 5 to 8.
  std::string s = "a€\xff😀";
  Rune r = DecodeRune(s, 1);
  EXPECT_EQ(r.value, U'€');
  EXPECT_EQ(r.size, 3);
  EXPECT_EQ(DecodeRune(s, 4).value, kReplacement);
  // Size 1 tells a bad byte from a real U+FFFD, which takes three bytes.
  EXPECT_EQ(DecodeRune(s, 4).size, 1);
  EXPECT_EQ(DecodeLastRune(s, s.size()).value, U'😀');
  EXPECT_EQ(DecodeLastRune(s, s.size() - 4).size, 1);  // the stray FF
  // The second argument is the end offset, so 4 means the rune that finishes just before byte 4.
  EXPECT_EQ(DecodeLastRune(s, 4).value, U'€');
  // Size 0 marks the end of the text; a loop that advances by size has to stop on it.
  EXPECT_EQ(DecodeRune(s, s.size()).size, 0);
  EXPECT_EQ(EncodeRune(0xD800), "\xef\xbf\xbd");
}

TEST(WhiteSpace, SetTrimFieldsAndFirstField) {
  for (char32_t r : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A,
                     0x2028, 0x2029, 0x202F, 0x205F, 0x3000}) {
    EXPECT_TRUE(IsSpace(r)) << std::hex << uint32_t(r);
  }
  for (char32_t r : {0x00, 0x1C, 0x200B, 0x180E, 0xFEFF, 0x61}) {
    EXPECT_FALSE(IsSpace(r)) << std::hex << uint32_t(r);
  }
  struct Case {
    std::string in, trimmed;
    std::vector<std::string> fields;
    // The rest keeps its leading white space, and trailing space too, so callers must trim it
    // themselves.
    std::string rest;  // after the first field
  } cases[] = {
      {"", "", {}, ""},
      {" \t\n", "", {}, ""},
      {"\u3000 a  b\u00a0c \u2029", "a  b\u00a0c", {"a", "b", "c"}, "  b\u00a0c \u2029"},
      {"\xe9 x \xe9", "\xe9 x \xe9", {"\xe9", "x", "\xe9"}, " x \xe9"},
      {"00:01.000\u00a0line:0", "00:01.000\u00a0line:0", {"00:01.000", "line:0"}, "\u00a0line:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TrimSpace(c.in), c.trimmed);
    EXPECT_EQ(Fields(c.in), c.fields);
    auto [first, rest] = FirstField(c.in);
    EXPECT_EQ(first, c.fields.empty() ? "" : c.fields[0]);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(Split, KeepsEmptyPieces) {
  using V = std::vector<std::string>;
  // Empty input gives one empty piece, not an empty list.
  EXPECT_EQ(Split("", "\n"), V{""});
  EXPECT_EQ(Split("a\n", "\n"), (V{"a", ""}));
  EXPECT_EQ(Split("a,,b", ","), (V{"a", "", "b"}));
  // The limit counts pieces, and the last one holds the unsplit remainder.
  EXPECT_EQ(SplitN("a,b,c,d", ",", 3), (V{"a", "b", "c,d"}));
  EXPECT_EQ(SplitN("a", ",", 3), (V{"a"}));
  EXPECT_EQ(ReplaceAll("a\r\nb\r\n", "\r\n", "\n"), "a\nb\n");
  EXPECT_EQ(Count("a-->b-->", "-->"), 2u);
}

TEST(Letters, ClassesAndSimpleCase) {
  struct Case {
    char32_t r;
    bool letter, upper, lower;
    // Simple mappings turn one rune into one rune, so ß has no upper case here. Byte length can
    // still change: İ takes two bytes in UTF-8 and its lower case i takes one. The title-case ǅ is
    // a letter but neither upper nor lower, and it maps both ways.
    char32_t up, low;
  } cases[] = {
      {'a', true, false, true, 'A', 'a'},
      {U'É', true, true, false, U'É', U'é'},
      {U'ß', true, false, true, U'ß', U'ß'},  // no length-changing mapping
      {U'ǅ', true, false, false, U'Ǆ', U'ǆ'},  // title case
      {U'中', true, false, false, U'中', U'中'},
      {'1', false, false, false, '1', '1'},
      {U'İ', true, true, false, U'İ', 'i'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(uint32_t(c.r));
    EXPECT_EQ(IsLetter(c.r), c.letter);
    EXPECT_EQ(IsUpper(c.r), c.upper);
    EXPECT_EQ(IsLower(c.r), c.lower);
    EXPECT_EQ(ToUpper(c.r), c.up);
    EXPECT_EQ(ToLower(c.r), c.low);
  }
  EXPECT_EQ(ToUpper("straße ǆ"), "STRAßE Ǆ");
  // The string version rewrites invalid bytes as U+FFFD, so its output can differ from the input
  // even where no letter changes case.
  EXPECT_EQ(ToLower("ÀB\xff"), "àb\xef\xbf\xbd");
  // The ASCII version leaves À alone and lowers only the B.
  EXPECT_EQ(ToLowerASCII("ÀB"), "Àb");
  EXPECT_TRUE(EqualFoldASCII("OutputEncoding", "outputencoding"));
}

}  // namespace
}  // namespace lumora::text
