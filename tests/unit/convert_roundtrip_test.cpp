// Written files read back: the same entries in the same format, times and plain dialogue
// across formats, and the same cues and times in a common media tool (ffmpeg), when present.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "convert_docs.h"
#include "media_tool.h"
#include "markup/markup.h"
#include "parser/parser.h"
#include "tree_paths.h"

namespace lumora::convert {
namespace {

const std::vector<std::string> kFormats = {"srt", "vtt", "ass", "ssa"};

struct Variant {
  std::string encoding;
  std::string lineEnding;
  bool bom;
};
// UTF-16LE is listed with bom false on purpose: the tests expect its mark even when none was asked
// for.
const std::vector<Variant> kVariants = {{"UTF-8", "LF", false},
                                        {"UTF-8", "CRLF", true},
                                        {"UTF-16LE", "CRLF", false},
                                        {"Windows-1252", "LF", false}};

std::string label(const std::string& format, const Variant& v) {
  return format + " " + v.encoding + " " + v.lineEnding + (v.bom ? " bom" : "");
}

TEST(RoundTripTest, SameFormatGivesBackTheDocument) {
  for (const std::string& format : kFormats) {
    for (const Variant& v : kVariants) {
      SCOPED_TRACE(label(format, v));
      // Only the Windows-1252 variant narrows the words. The default pool holds characters that
      // encoding would refuse.
      model::Document want = testdocs::generate(
          {.format = format, .count = 60, .seed = 7, .cp1252 = v.encoding == "Windows-1252"});
      // The generator says LF and knows nothing of marks, so the expected document is adjusted to
      // what a reader should find in the encoded bytes.
      want.LineEnding = v.lineEnding;
      want.BOM = v.bom || v.encoding == "UTF-16LE";
      auto bytes = Encode(format, v.encoding, v.lineEnding, v.bom, want);
      ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
      parser::Parsed got = parser::ParseEncoded(want.Path, *bytes, v.encoding);
      ASSERT_TRUE(got.ok()) << got.error->message;
      EXPECT_EQ(got.doc.Entries, want.Entries);
      EXPECT_EQ(got.doc.Header, want.Header);
      EXPECT_EQ(got.doc.EventFormat, want.EventFormat);
      EXPECT_EQ(got.doc.LineEnding, want.LineEnding);
      EXPECT_EQ(got.doc.BOM, want.BOM);
      // WebVTT and files with a requested mark may carry parse issues here. The streamed front()
      // is evaluated only when the check fails, and then the list is not empty.
      EXPECT_TRUE(got.doc.ParseIssues.empty() || format == "vtt" || v.bom)
          << got.doc.ParseIssues.front().Message;
      // Written again, the bytes are the same: nothing drifts from one save to the next.
      auto again = Encode(format, v.encoding, v.lineEnding, v.bom, got.doc);
      ASSERT_TRUE(again.has_value());
      EXPECT_EQ(*again, *bytes);
    }
  }
}

// A script with Comment: lines among its Dialogue lines is written back byte for byte: each
// comment stays where it stood, before the first cue, between cues and after the last.
TEST(RoundTripTest, CommentsAmongTheEventsStayInPlace) {
  std::ifstream in(testing::Fixtures() + "/parser/comments_interleaved.ass", std::ios::binary);
  std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(script.empty());
  parser::Parsed doc = parser::ParseEncoded("notes.ass", script, "UTF-8");
  ASSERT_TRUE(doc.ok());
  ASSERT_EQ(doc.doc.Entries.size(), 3u);
  auto bytes = Encode("ass", "UTF-8", doc.doc.LineEnding, doc.doc.BOM, doc.doc);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
  EXPECT_EQ(*bytes, script);

  // Without its first cue, the comments keep their places among the cues left.
  model::Document fewer = doc.doc;
  fewer.Entries.erase(fewer.Entries.begin());
  auto shorter = Encode("ass", "UTF-8", "LF", false, fewer);
  ASSERT_TRUE(shorter.has_value());
  EXPECT_NE(shorter->find("scene 1\nDialogue: 0,0:00:03.00"), std::string::npos) << *shorter;
  EXPECT_NE(shorter->find("and here\nDialogue: 0,0:00:05.00"), std::string::npos) << *shorter;
}

// The dialogue a viewer reads, without the markup of either family.
std::string plain(const std::string& text, const std::string& format) {
  if (format != "ass" && format != "ssa") return markup::StripHTML(text);
  std::string out;
  bool inBlock = false;
  for (char c : text) {
    if (c == '{') inBlock = true;
    if (!inBlock) out += c;
    if (c == '}') inBlock = false;
  }
  return out;
}

// Script time codes hold centiseconds and the writer cuts rather than rounds, so 1505 is expected
// back as 1500. Other targets keep the millisecond.
int64_t written(int64_t ms, const std::string& target) {
  return target == "ass" || target == "ssa" ? ms - ms % 10 : ms;
}

TEST(RoundTripTest, ConversionsKeepTimesAndPlainDialogue) {
  for (const std::string& from : kFormats) {
    for (const std::string& to : kFormats) {
      if (from == to) continue;
      SCOPED_TRACE(from + " -> " + to);
      model::Document src = testdocs::generate({.format = from, .count = 40, .seed = 11});
      auto bytes = Encode(to, "UTF-8", "LF", false, src);
      ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
      // The target format reaches the reader only through the extension of this made-up path.
      parser::Parsed got = parser::Parse("/gen/out." + to, *bytes);
      ASSERT_TRUE(got.ok()) << got.error->message;
      EXPECT_TRUE(got.doc.ParseIssues.empty());
      // Fatal, because the loop below indexes both lists with the same position.
      ASSERT_EQ(got.doc.Entries.size(), src.Entries.size());
      for (size_t i = 0; i < src.Entries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        const model::Entry& a = src.Entries[i];
        const model::Entry& b = got.doc.Entries[i];
        EXPECT_EQ(b.Start, written(a.Start, to));
        EXPECT_EQ(b.End, written(a.End, to));
        // Each side is stripped by the rules of its own format, since conversion rewrites tags as
        // override blocks or the reverse. Comparing the raw texts would fail on any cue with
        // markup.
        EXPECT_EQ(plain(b.Text, to), plain(a.Text, from));
      }
    }
  }
}

TEST_F(MediaToolTest, ReadsWrittenFilesWithTheSameCuesAndTimes) {
  for (const std::string& format : kFormats) {
    for (const Variant& v : kVariants) {
      if (v.encoding == "Windows-1252") continue;  // ffmpeg assumes UTF-8 text
      // WebVTT is a UTF-8 format; ffmpeg refuses a UTF-16 WebVTT file outright.
      if (format == "vtt" && v.encoding == "UTF-16LE") continue;
      SCOPED_TRACE(label(format, v));
      model::Document d = testdocs::generate({.format = format, .count = 80, .seed = 3});
      auto bytes = Encode(format, v.encoding, v.lineEnding, v.bom, d);
      ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
      std::filesystem::path file = dir_ / ("written." + format);
      // The temporary stream is flushed and closed at the end of this statement, before ffmpeg
      // opens the file. Variants of one format reuse the name, each replacing the last.
      std::ofstream(file, std::ios::binary | std::ios::trunc) << *bytes;
      parser::Parsed seen = parser::Parse("ffmpeg.srt", ffmpegSRT(file));
      ASSERT_TRUE(seen.ok()) << seen.error->message;
      ASSERT_EQ(seen.doc.Entries.size(), d.Entries.size());
      for (size_t i = 0; i < d.Entries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        // Compared without rounding even for scripts, because the generator already cut those
        // times to centiseconds. The dialogue is not compared here.
        EXPECT_EQ(seen.doc.Entries[i].Start, d.Entries[i].Start);
        EXPECT_EQ(seen.doc.Entries[i].End, d.Entries[i].End);
      }
    }
  }
}

}  // namespace
}  // namespace lumora::convert
