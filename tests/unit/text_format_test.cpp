/*
 * Pins the exact text produced by quoting and by number formatting. Quoting works on runes and
 * falls back to single bytes where the input is not valid UTF-8; the float formatters share the
 * spelling of infinity but differ on negative zero.
 */
#include "text/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumora::text {
namespace {

TEST(Quote, EscapesLikeMessagesExpect) {
  struct Case {
    const char* name;
    std::string in;
    std::string want;
  } cases[] = {
      {"empty", "", R"("")"},
      {"plain", "Hello, world", R"("Hello, world")"},
      {"quote and backslash", R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
      {"named controls", "\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {"other control and DEL", std::string("\x01\x1f\x7f"), R"("\x01\x1f\x7f")"},
      {"NUL", std::string("a\0b", 3), R"("a\x00b")"},
      {"printable non-ASCII stays", "café → ♪", R"("café → ♪")"},
      {"no-break space is not printable", "a\u00a0b", R"("a\u00a0b")"},
      {"format character", "a\u200bb", R"("a\u200bb")"},
      {"above BMP printable", "\U0001F600", "\"\U0001F600\""},
      {"unassigned above BMP", "\U000E0080", R"("\U000e0080")"},
      {"invalid byte", "a\xe9z", R"("a\xe9z")"},
      {"truncated sequence", "\xe2\x82", R"("\xe2\x82")"},
      {"surrogate bytes", "\xed\xa0\x80", R"("\xed\xa0\x80")"},
      {"replacement char itself is printable", "\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Quote(c.in), c.want);
  }
}

// The digits are the fewest that read back as the same double, which is why 0.1 + 0.2 needs
// seventeen. In these rows 999999 and 0.0001 stay plain, while 1e6 and 1e-5 switch to an exponent
// of at least two digits.
TEST(FormatFloat, ShortestFormWithExponentRule) {
  struct Case {
    double in;
    const char* want;
  } cases[] = {
      {1500, "1500"},
      {-250.5, "-250.5"},
      {23.976, "23.976"},
      {123456, "123456"},
      {0.0001, "0.0001"},
      {1.5e6, "1.5e+06"},
      {1e6, "1e+06"},
      {999999, "999999"},
      {1e-5, "1e-05"},
      {1.25e-5, "1.25e-05"},
      {1e21, "1e+21"},
      {1e100, "1e+100"},
      {0.1 + 0.2, "0.30000000000000004"},
      {25, "25"},
      {0, "0"},
      {-0.0, "-0"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {-std::numeric_limits<double>::infinity(), "-Inf"},
      {5e-324, "5e-324"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(FormatFloat(c.in), c.want);
  }
}

TEST(FormatRounded, ShortestFormOfTheRoundedValue) {
  struct Case {
    double in;
    // An upper limit, not a fixed width: 42.0 with one decimal prints "42", without a padded zero.
    int decimals;
    const char* want;
  } cases[] = {
      {13.100000000000001, 1, "13.1"},  // what round(x / 0.1) * 0.1 leaves
      {0.95904095904095904, 6, "0.959041"},
      {25 / 23.976, 6, "1.042709"},
      {-2484.4, 0, "-2484"},
      {-2484.5, 0, "-2485"},  // halves away from zero
      {-0.2, 0, "0"},         // no "-0"
      {42.0, 1, "42"},
      {std::numeric_limits<double>::infinity(), 1, "+Inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(FormatRounded(c.in, c.decimals), c.want);
  }
}

TEST(Itoa, Decimal) {
  EXPECT_EQ(Itoa(0), "0");
  EXPECT_EQ(Itoa(-42), "-42");
  // The minimum has no positive counterpart in int64_t, so code that negates first would overflow
  // here.
  EXPECT_EQ(Itoa(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

}  // namespace
}  // namespace lumora::text
