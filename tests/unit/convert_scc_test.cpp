// SCC output: the words of a caption, its load-and-display timing, read back by the SCC
// reader and by ffmpeg with the same words at the same frames, and what it refuses.
#include "convert/scc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "convert_docs.h"
#include "convert_pieces.h"
#include "markup/runs.h"
#include "media_tool.h"
#include "parser/parser.h"
#include "parser/scc.h"
#include "text/unicode.h"

namespace lumora::convert {
namespace {

using testing::srt;

Result<std::string> write(const model::Document& d, SCCOptions o = {}) {
  return testing::gathered([&](Chunks& c) { return writeSCC(c, d, o); });
}

// Frame f at 29.97 in ms, and the frame of a time.
int64_t at(int64_t f) { return (f * 1001 * 2 + 30) / 60; }
int64_t frame(int64_t ms) { return std::llround(ms * 30.0 / 1001); }

// The words a viewer reads, whatever the markup.
std::vector<std::string> words(std::string_view text) {
  return text::Fields(markup::PlainText(markup::Runs(text)));
}

// Generated cues with only what CEA-608 can show, long enough for the next one's load.
model::Document captions(int count, uint32_t seed) {
  model::Document d = testdocs::generate({"srt", count, seed, true});
  int64_t t = 4000;
  for (model::Entry& e : d.Entries) {
    for (auto [from, to] : {std::pair{"€", "E"}, {"«", "\""}, {"»", "\""}}) e.Text = text::ReplaceAll(e.Text, from, to);
    e.Text = text::ReplaceAll(text::ReplaceAll(e.Text, "<b>", ""), "</b>", "");
    int64_t length = std::max<int64_t>(e.End - e.Start, 2500);
    e.Start = t;
    e.End = t + length;
    t = e.End + static_cast<int64_t>(e.Index % 3) * 400;  // chained, close and apart
  }
  return d;
}

TEST(SCCWriter, LoadBeforeTheStartDisplayOnIt) {
  auto scc = write(srt({{1, 2002, 4004, "Hi", {}}}));
  ASSERT_TRUE(scc.has_value()) << scc.error().message;
  // 2002 ms is frame 60: nine words from frame 51 (RCL RCL ENM ENM, a centred bottom row:
  // column 15, an indent of 12 and a tab offset of 3, then "Hi"); EOC on frame 60; EDM on
  // frame 120.
  EXPECT_EQ(*scc,
            "Scenarist_SCC V1.0\n\n"
            "00:00:01;21\t9420 9420 94ae 94ae 9476 9476 9723 9723 c8e9\n\n"
            "00:00:02;00\t942f 942f\n\n"
            "00:00:04;00\t942c 942c\n\n");
  EXPECT_EQ(*write(srt({{1, 2002, 4004, "Hi", {}}}), {false}),
            "Scenarist_SCC V1.0\n\n"
            "00:00:01:21\t9420 9420 94ae 94ae 9476 9476 9723 9723 c8e9\n\n"
            "00:00:02:00\t942f 942f\n\n"
            "00:00:04:00\t942c 942c\n\n");
}

TEST(SCCWriter, TimeCodes) {
  struct Case {
    int64_t frame;
    const char* drop;
    const char* nonDrop;
  } cases[] = {{0, "00:00:00;00", "00:00:00:00"},     {1799, "00:00:59;29", "00:00:59:29"},
               {1800, "00:01:00;02", "00:01:00:00"},  {17982, "00:10:00;00", "00:09:59:12"},
               {107892, "01:00:00;00", "00:59:56:12"}, {-5, "00:00:00;00", "00:00:00:00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(sccTimeCode(c.frame, true), c.drop);
    EXPECT_EQ(sccTimeCode(c.frame, false), c.nonDrop);
    bool drop = false;
    if (c.frame >= 0) EXPECT_EQ(parser::sccFrame(c.drop, drop), c.frame);
  }
}

// Read back by the SCC reader: each caption from its start frame to its end frame, with
// the same styled runs (bold has no code and goes), rows at the top for {\an8}.
TEST(SCCWriter, ReadBackGivesTheSameCaptions) {
  model::Document d = captions(120, 11);
  d.Entries[5].Text = "{\\an8}<i>at the top</i>";
  d.Entries[6].Text = "<u>under</u> <font color=\"yellow\">yel</font> ¿Qué? ♪ “q” É";
  d.Entries[7].Text = "a line that is far too long for one row of captions, so it wraps";
  for (bool drop : {true, false}) {
    SCOPED_TRACE(drop ? "drop-frame" : "non-drop");
    auto scc = write(d, {drop});
    ASSERT_TRUE(scc.has_value()) << scc.error().message;
    model::Document back;
    ASSERT_FALSE(parser::parseSCC(back, *scc).has_value());
    EXPECT_TRUE(back.ParseIssues.empty());
    ASSERT_EQ(back.Entries.size(), d.Entries.size());
    for (size_t i = 0; i < d.Entries.size(); ++i) {
      SCOPED_TRACE(i + 1);
      const model::Entry& a = d.Entries[i];
      const model::Entry& b = back.Entries[i];
      EXPECT_EQ(b.Start, at(frame(a.Start)));
      EXPECT_EQ(b.End, at(frame(a.End)));
      if (i == 7) {
        EXPECT_EQ(words(b.Text), words(a.Text));
        EXPECT_EQ(std::count(b.Text.begin(), b.Text.end(), '\n'), 2);
      } else {
        EXPECT_EQ(markup::Runs(b.Text), markup::Runs(a.Text)) << b.Text << " / " << a.Text;
      }
    }
  }
}

TEST(SCCWriter, KeepsTheRowsOfAnSCCSource) {
  model::Document d;
  d.Format = "scc";
  d.Entries = {{1, 1001, 3003, "AB\nCD", {"3:4 9:8"}}};
  auto scc = write(d);
  ASSERT_TRUE(scc.has_value());
  model::Document back;
  ASSERT_FALSE(parser::parseSCC(back, *scc).has_value());
  ASSERT_EQ(back.Entries.size(), 1u);
  EXPECT_EQ(back.Entries[0].Fields, (model::Fields{"3:4 9:8"}));
  EXPECT_EQ(back.Entries[0].Text, "{\\an8}AB\nCD");
}

TEST(SCCWriter, CaptionsTooCloseShowWhenLoaded) {
  // The second caption's load takes 16 frames; it starts 3 frames after the first.
  auto scc = write(srt({{1, 1001, 1101, "A", {}}, {2, 1101, 3003, "BCDEFGHIJKLMNOPQRSTU", {}}}));
  ASSERT_TRUE(scc.has_value());
  model::Document back;
  ASSERT_FALSE(parser::parseSCC(back, *scc).has_value());
  ASSERT_EQ(back.Entries.size(), 2u);
  EXPECT_EQ(back.Entries[0].Start, at(30));
  EXPECT_EQ(back.Entries[1].Start, back.Entries[0].End);
  EXPECT_GT(back.Entries[1].Start, at(33));
  EXPECT_EQ(back.Entries[1].End, at(90));
}

TEST(SCCWriter, RefusesWhatCaptionsCannotHold) {
  struct Case {
    const char* name;
    std::string text, error;
  } cases[] = {
      {"a character outside CEA-608", "漢字", "entry 1: \"漢\" cannot be written in SCC (CEA-608)"},
      {"a word longer than a row", std::string(40, 'x'),
       "entry 1 does not fit four rows of 32 characters: a dialogue word exceeds the line limit"},
      {"more than four rows", "a\nb\nc\nd\ne",
       "entry 1 does not fit four rows of 32 characters: needs 5 lines; raise the max lines limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto scc = write(srt({{1, 1000, 2000, c.text, {}}}));
    ASSERT_FALSE(scc.has_value());
    EXPECT_EQ(scc.error().message, c.error);
  }
}

// ffmpeg reads the captions Lumora writes as the same words, within two frames of the
// time code ffmpeg reads (it takes a time code as wall-clock time at 33 ms a frame,
// without drop-frame counting, which puts a label up to 1.8 frames before its frame).
TEST_F(MediaToolTest, ReadsWrittenSCCWithTheSameWords) {
  model::Document d = captions(80, 5);
  auto scc = write(d);
  ASSERT_TRUE(scc.has_value()) << scc.error().message;
  std::filesystem::path file = dir_ / "written.scc";
  std::ofstream(file, std::ios::binary) << *scc;
  parser::Parsed seen = parser::Parse("ffmpeg.srt", ffmpegSRT(file));
  ASSERT_TRUE(seen.ok()) << seen.error->message;
  ASSERT_EQ(seen.doc.Entries.size(), d.Entries.size());
  constexpr int64_t kTwoFrames = 67;
  auto asFFmpeg = [](int64_t ms) {
    std::string tc = sccTimeCode(frame(ms), true);
    int h = std::stoi(tc.substr(0, 2)), m = std::stoi(tc.substr(3, 2)), s = std::stoi(tc.substr(6, 2));
    return ((h * 60 + m) * 60 + s) * 1000LL + std::stoi(tc.substr(9, 2)) * 33LL;
  };
  for (size_t i = 0; i < d.Entries.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    EXPECT_LE(std::abs(seen.doc.Entries[i].Start - asFFmpeg(d.Entries[i].Start)), kTwoFrames);
    EXPECT_LE(std::abs(seen.doc.Entries[i].End - asFFmpeg(d.Entries[i].End)), kTwoFrames);
    EXPECT_LE(std::abs(seen.doc.Entries[i].Start - d.Entries[i].Start), 2 * kTwoFrames);
    EXPECT_EQ(words(seen.doc.Entries[i].Text), words(d.Entries[i].Text));
  }
}

}  // namespace
}  // namespace lumora::convert
