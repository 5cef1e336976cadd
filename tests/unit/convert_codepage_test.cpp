// Writing in a legacy code page: the same bytes a reader of that code page expects, CRLF
// and pieces included, and the one message for a character the code page cannot hold.
#include <gtest/gtest.h>

#include "convert/convert.h"
#include "format/format.h"
#include "text/charsets.h"

namespace lumora::convert {
namespace {

model::Document doc(std::string text, std::string encoding = "UTF-8") {
  model::Document d;
  d.Format = "srt";
  d.Encoding = std::move(encoding);
  d.Entries.push_back(model::Entry{.Index = 1, .Start = 1000, .End = 2000, .Text = std::move(text)});
  return d;
}

TEST(CodePageOutput, WritesTheCodePageAndRefusesWhatItCannotHold) {
  auto bytes = Encode("srt", "Windows-1251", "CRLF", true, doc("Привет"));
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
  EXPECT_EQ(*bytes, "1\r\n00:00:01,000 --> 00:00:02,000\r\n\xCF\xF0\xE8\xE2\xE5\xF2\r\n\r\n")
      << "no byte-order mark in a code page";
  auto cannot = Encode("srt", "Windows-1251", "LF", false, doc("Zażółć"));
  ASSERT_FALSE(cannot.has_value());
  EXPECT_EQ(cannot.error().message, "encoding: rune not supported by encoding.");
  EXPECT_TRUE(Check("srt", "Shift_JIS", doc("x")).has_value());
  EXPECT_EQ(Check("srt", "KOI9", doc("x")).error().message, "unsupported output encoding \"KOI9\"");
}

// The output encodings every format is written in are UTF-8, UTF-16LE and the code pages.
TEST(CodePageOutput, OutputEncodingsAreTheCodePages) {
  std::vector<std::string_view> want = {"UTF-8", "UTF-16LE"};
  for (const text::Charset& cp : text::CodePages()) want.push_back(cp.name);
  auto have = format::OutputEncodings();
  EXPECT_EQ(std::vector<std::string_view>(have.begin(), have.end()), want);
}

TEST(CodePageOutput, SourceIsTheCodePageTheFileWasReadIn) {
  struct Case {
    const char* read;
    const char* want;
  } cases[] = {
      {"Windows-1250 (assumed)", "Windows-1250"}, {"Shift_JIS", "Shift_JIS"},
      {"Windows-1252 (assumed)", "Windows-1252"}, {"UTF-16BE", "UTF-16LE"},
      {"UTF-8", "UTF-8"},
  };
  for (const Case& c : cases) EXPECT_EQ(SourceEncoding(doc("x", c.read)), c.want) << c.read;
}

}  // namespace
}  // namespace lumora::convert
