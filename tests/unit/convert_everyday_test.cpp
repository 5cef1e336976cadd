// The everyday formats' writers: exact bytes of a small document in each, and a round trip
// through each writer and its reader that keeps the times the format can hold and the
// markup it carries.
#include <gtest/gtest.h>

#include "convert/convert.h"
#include "parser/parser.h"

namespace lumora::convert {
namespace {

model::Document source() {
  model::Document d;
  d.Format = "srt";
  d.Entries = {
      {.Index = 1, .Start = 1000, .End = 2520, .Text = "<i>Hello</i>\nworld"},
      {.Index = 2, .Start = 3240, .End = 4000, .Text = "Tom & Jerry"},
      {.Index = 3, .Start = 4000, .End = 65120, .Text = "<i>All\nitalic</i>"},
  };
  return d;
}

TEST(EverydayOutput, BytesOfEachFormat) {
  struct Case {
    const char* target;
    const char* want;
  } cases[] = {
      {"sbv", "0:00:01.000,0:00:02.520\n<i>Hello</i>\nworld\n\n0:00:03.240,0:00:04.000\nTom & Jerry\n\n"
              "0:00:04.000,0:01:05.120\n<i>All\nitalic</i>\n\n"},
      {"microdvd", "{1}{1}23.976\n{24}{60}{y:i}Hello|world\n{78}{96}Tom & Jerry\n{96}{1561}{Y:i}All|italic\n"},
      {"mpl2", "[10][25]/Hello|world\n[32][40]Tom & Jerry\n[40][651]/All|/italic\n"},
      {"lrc", "[00:01.00]Hello world\n[00:02.52]\n[00:03.24]Tom & Jerry\n[00:04.00]All italic\n[01:05.12]\n"},
      {"subviewer",
       "[INFORMATION]\n[TITLE]\n[AUTHOR]\n[SOURCE]\n[PRG]\n[FILEPATH]\n[DELAY]0\n[CD TRACK]0\n[COMMENT]\n"
       "[END INFORMATION]\n[SUBTITLE]\n[COLF]&H000000,[STYLE]no,[SIZE]18,[FONT]Arial\n\n"
       "00:00:01.00,00:00:02.52\nHello[br]world\n\n00:00:03.24,00:00:04.00\nTom & Jerry\n\n"
       "00:00:04.00,00:01:05.12\nAll[br]italic\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto bytes = Encode(c.target, "UTF-8", "LF", false, source());
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
    EXPECT_EQ(*bytes, c.want);
  }
}

// Braces in a cue's text are text, never codes to skip: an unclosed one ended the writer's
// scan for codes nowhere (found by fuzzing).
TEST(EverydayOutput, MicroDVDKeepsBracesOfTheText) {
  model::Document d;
  d.Format = "microdvd";
  d.Header = {"{1}{1}25"};
  d.Entries = {{.Index = 1, .Start = 1000, .End = 2000, .Text = "{y}{}{c:$0:i{<syn"}};
  auto bytes = Encode("microdvd", "UTF-8", "LF", false, d);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, "{1}{1}25\n{25}{50}{y}{}{c:$0:i{<syn\n");
}

TEST(EverydayOutput, SamiEscapesAndMarksEnds) {
  auto bytes = Encode("sami", "UTF-8", "LF", false, source());
  ASSERT_TRUE(bytes.has_value());
  EXPECT_NE(bytes->find("<SYNC Start=1000><P Class=ENCC><i>Hello</i><br>world\n"
                        "<SYNC Start=2520><P Class=ENCC>&nbsp;\n"
                        "<SYNC Start=3240><P Class=ENCC>Tom & Jerry\n"
                        "<SYNC Start=4000><P Class=ENCC><i>All<br>italic</i>\n"
                        "<SYNC Start=65120><P Class=ENCC>&nbsp;\n</BODY>\n</SAMI>\n"),
            std::string::npos)
      << *bytes;
}

// What each format reads back: times at its precision, the markup it carries.
TEST(EverydayOutput, RoundTripThroughEachReader) {
  struct Case {
    const char* target;
    const char* path;
    std::vector<int64_t> times;  // start, end of each cue
    std::vector<std::string> texts;
  } cases[] = {
      {"sbv", "x.sbv", {1000, 2520, 3240, 4000, 4000, 65120}, {"<i>Hello</i>\nworld", "Tom & Jerry", "<i>All\nitalic</i>"}},
      {"microdvd", "x.sub", {1001, 2503, 3253, 4004, 4004, 65107}, {"<i>Hello</i>\nworld", "Tom & Jerry", "<i>All\nitalic</i>"}},
      {"mpl2", "x.txt", {1000, 2500, 3200, 4000, 4000, 65100}, {"<i>Hello</i>\nworld", "Tom & Jerry", "<i>All</i>\n<i>italic</i>"}},
      {"lrc", "x.lrc", {1000, 2520, 3240, 4000, 4000, 65120}, {"Hello world", "Tom & Jerry", "All italic"}},
      {"subviewer", "x.sub", {1000, 2520, 3240, 4000, 4000, 65120}, {"Hello\nworld", "Tom & Jerry", "All\nitalic"}},
      {"sami", "x.smi", {1000, 2520, 3240, 4000, 4000, 65120}, {"<i>Hello</i>\nworld", "Tom & Jerry", "<i>All\nitalic</i>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto bytes = Encode(c.target, "UTF-8", "CRLF", false, source());
    ASSERT_TRUE(bytes.has_value());
    parser::Parsed p = parser::Parse(c.path, *bytes);
    ASSERT_TRUE(p.ok()) << p.error->message;
    EXPECT_EQ(p.doc.Format, c.target);
    ASSERT_EQ(p.doc.Entries.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(p.doc.Entries[i].Start, c.times[2 * i]) << i;
      EXPECT_EQ(p.doc.Entries[i].End, c.times[2 * i + 1]) << i;
      EXPECT_EQ(p.doc.Entries[i].Text, c.texts[i]) << i;
    }
    // Written again from what was read: the same bytes.
    auto again = Encode(c.target, "UTF-8", "CRLF", false, p.doc);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *bytes);
  }
}

}  // namespace
}  // namespace lumora::convert
