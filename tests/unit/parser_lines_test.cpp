// Every cue remembers the line of the file on which it starts: its number line for SRT, its
// identifier or timing line for WebVTT, its Dialogue line for ASS, whatever the line endings,
// leading blank lines, multi-line texts and malformed blocks before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/parser.h"

namespace lumora::parser {
namespace {

std::vector<int64_t> lines(const std::string& path, const std::string& bytes) {
  Parsed p = Parse(path, bytes);
  EXPECT_TRUE(p.ok()) << p.error->message;
  std::vector<int64_t> out;
  for (const auto& e : p.doc.Entries) out.push_back(e.Line);
  return out;
}

TEST(ParserLinesTest, EachCueStartsOnItsLine) {
  struct Case {
    const char* name;
    const char* path;
    std::string bytes;
    std::vector<int64_t> want;
  };
  const Case cases[] = {
      {"srt", "a.srt", "1\n00:00:01,000 --> 00:00:02,000\nOne\nTwo\n\n2\n00:00:03,000 --> 00:00:04,000\nThree\n",
       {1, 6}},
      {"leading blank lines and CRLF", "a.srt",
       "\r\n\r\n\r\n1\r\n00:00:01,000 --> 00:00:02,000\r\nOne\r\n\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nTwo\r\n",
       {4, 9}},
      {"a malformed block between", "a.srt",
       "1\n00:00:01,000 --> 00:00:02,000\nOne\n\nnot a cue\nat all\n\n3\n00:00:05,000 --> 00:00:06,000\nThree\n",
       {1, 8}},
      {"timing first", "a.srt", "00:00:01,000 --> 00:00:02,000\nOne\n\n\n\n00:00:03,000 --> 00:00:04,000\nTwo\n",
       {1, 6}},
      {"vtt", "a.vtt",
       "WEBVTT\n\nNOTE a note\n\nid-1\n00:00:01.000 --> 00:00:02.000\nOne\n\n00:00:03.000 --> 00:00:04.000\nTwo\n",
       {5, 9}},
      {"ass", "a.ass",
       "[Script Info]\nTitle: x\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, "
       "MarginV, Effect, Text\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,One\n"
       "Comment: 0,0:00:02.00,0:00:03.00,Default,,0,0,0,,skip\n"
       "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,Two\n",
       {6, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines(c.path, c.bytes), c.want);
  }
}

// A text large enough to be read in two halves at once gives the same lines as counting.
TEST(ParserLinesTest, LargeFilesReadInHalves) {
  std::string bytes = "\n\n";
  std::vector<int64_t> want;
  int64_t line = 3;
  for (int i = 1; i <= 40000; ++i) {
    want.push_back(line);
    bytes += std::to_string(i) + "\n00:00:01,000 --> 00:00:02,000\nText of cue " + std::to_string(i) + "\n";
    line += 3;
    if (i % 7 == 0) {
      bytes += "second line\n";
      ++line;
    }
    bytes += i % 5 == 0 ? "\n\n" : "\n";
    line += i % 5 == 0 ? 2 : 1;
  }
  ASSERT_GT(bytes.size(), size_t{1} << 20);
  EXPECT_EQ(lines("big.srt", bytes), want);
}

TEST(ParserLinesTest, TheLineIsNotPartOfTheCue) {
  Parsed a = Parse("a.srt", "1\n00:00:01,000 --> 00:00:02,000\nOne\n");
  Parsed b = Parse("a.srt", "\n\n1\n00:00:01,000 --> 00:00:02,000\nOne\n");
  ASSERT_EQ(a.doc.Entries.size(), 1u);
  ASSERT_EQ(b.doc.Entries.size(), 1u);
  EXPECT_NE(a.doc.Entries[0].Line, b.doc.Entries[0].Line);
  EXPECT_EQ(a.doc.Entries[0], b.doc.Entries[0]);
  EXPECT_FALSE(model::ToJSON(a.doc.Entries[0]).contains("line"));
}

}  // namespace
}  // namespace lumora::parser
