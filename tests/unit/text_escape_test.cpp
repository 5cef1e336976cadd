// Escape: outside text shown on a terminal keeps its printable runes, quotes and
// backslashes, and loses every control character to its %q escape.
#include <gtest/gtest.h>

#include "text/format.h"

namespace lumora::text {
namespace {

TEST(Escape, OnlyWhatATerminalWouldObey) {
  struct Case {
    const char* name;
    std::string in;
    std::string want;
  } cases[] = {
      {"empty", "", ""},
      {"plain path", "/subs/Episode 1.srt", "/subs/Episode 1.srt"},
      {"quotes and backslashes stay", R"(say "hi" \ bye)", R"(say "hi" \ bye)"},
      {"printable non-ASCII stays", "café → ♪ 日本", "café → ♪ 日本"},
      {"title sequence", "a\x1b]0;owned\x07z", R"(a\x1b]0;owned\az)"},
      {"colour sequence", "\x1b[31mred", R"(\x1b[31mred)"},
      {"line breaks", "one\ntwo\rthree", R"(one\ntwo\rthree)"},
      {"C1 control", "a\xc2\x9b" "2J", R"(a\u009b2J)"},
      {"bidi override", "a\u202eb", R"(a\u202eb)"},
      {"invalid byte", "a\xffz", R"(a\xffz)"},
      {"NUL and DEL", std::string("a\0b\x7f", 4), R"(a\x00b\x7f)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Escape(c.in), c.want);
  }
}

}  // namespace
}  // namespace lumora::text
