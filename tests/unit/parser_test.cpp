// Entry points of reading: format from the name, encoding and mark detection, line endings,
// the order of file-level issues, failures, and the JSON form of whole documents.
#include "parser/parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "parser_print.h"
#include "tree_paths.h"
#include "text/json.h"
#include "text/sha256.h"

namespace lumora::parser {
namespace {

using model::Entry;
using model::Issue;

std::string fixture(const std::string& name) {
  std::ifstream in(testing::Fixtures() + "/parser/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string dump(const model::Document& d) { return text::Dump(model::ToJSON(d)); }

std::vector<std::string> codes(const model::Document& d) {
  std::vector<std::string> out;
  for (const Issue& i : d.ParseIssues) out.push_back(i.Code.str());
  return out;
}

const Issue kBOM{"bom", 0, "UTF-8 BOM present", "warning"};
const Issue kEncoding{"encoding", 0,
                      "Invalid UTF-8; decoded as Windows-1252. Verify text before saving.",
                      "warning"};
const Issue kLineEndings{"line_endings", 0, "Inconsistent or legacy line endings", "warning"};

TEST(Extension, FollowsTheLastDotOfTheFileName) {
  struct Case {
    std::string path, want;
  } cases[] = {
      {"movie.srt", "srt"},
      {"/a/b/MOVIE.SRT", "srt"},
      {"C:\\subs\\Film.Ass", "ass"},
      {"/dir.srt/file", ""},
      {"dir.vtt\\file", ""},
      {"archive.tar.vtt", "vtt"},
      {"/x/.srt", "srt"},
      {"name.", ""},
      {"noext", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Extension(c.path), c.want);
  }
}

TEST(Parse, RejectsUnsupportedFormatsWithAnEmptyDocument) {
  struct Case {
    std::string path, want;
  } cases[] = {
      {"/subs.d/file", "unsupported format: "},
      {"notes.TXT", "unsupported format: txt"},
      {"x.sub", "unsupported format: sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Parsed p = Parse(c.path, "1\n00:00:01,000 --> 00:00:02,000\nHi\n");
    ASSERT_FALSE(p.ok());
    EXPECT_EQ(p.error->message, c.want);
    EXPECT_EQ(p.doc, model::Document{});
  }
}

TEST(Parse, UpperCaseExtensionReadsAsItsFormat) {
  Parsed p = Parse("/tmp/Movie.SRT", "1\n00:00:01,000 --> 00:00:02,000\nHi\n");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.doc.Format, "srt");
  EXPECT_EQ(p.doc.Path, "/tmp/Movie.SRT");
}

// Encoding, mark and line endings of fixture files, and the warnings they give.
TEST(Parse, DetectsEncodingMarkAndLineEndings) {
  struct Case {
    std::string name;
    std::string encoding, line_ending;
    bool bom;
    std::vector<Issue> issues;
    std::vector<std::string> texts;
  } cases[] = {
      {"bom_crlf.srt", "UTF-8", "CRLF", true, {kBOM}, {"Hi"}},
      {"utf16le.srt", "UTF-16LE", "LF", true, {}, {"Café", "Bye"}},
      {"utf16be.vtt", "UTF-16BE", "LF", true, {}, {"Naïve"}},
      {"windows1252.srt", "Windows-1252 (assumed)", "LF", false, {kEncoding},
       {"Café \u201cquoted\u201d"}},
      {"lone_cr.srt", "UTF-8", "LF", false, {kLineEndings}, {"One\nline two", "Two"}},
      // CR CR LF is one line end, not two: the cues stay whole.
      {"cr_cr_lf.srt", "UTF-8", "CRLF", false, {kLineEndings}, {"One\nline two", "Two"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = Parse(c.name, fixture(c.name));
    ASSERT_TRUE(p.ok()) << p.error->message;
    EXPECT_EQ(p.doc.Encoding, c.encoding);
    EXPECT_EQ(p.doc.LineEnding, c.line_ending);
    EXPECT_EQ(p.doc.BOM, c.bom);
    EXPECT_EQ(p.doc.ParseIssues, c.issues);
    std::vector<std::string> texts;
    for (const Entry& e : p.doc.Entries) texts.push_back(e.Text);
    EXPECT_EQ(texts, c.texts);
  }
}

TEST(Parse, LineEndingRules) {
  struct Case {
    std::string name, input, line_ending;
    bool warned;
  } cases[] = {
      {"pure LF", "1\n00:00:01,000 --> 00:00:02,000\nA\n", "LF", false},
      {"pure CRLF", "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n", "CRLF", false},
      {"CRLF mixed with LF", "1\r\n00:00:01,000 --> 00:00:02,000\nA\r\n", "CRLF", true},
      {"one lone CR among LF", "1\n00:00:01,000 --> 00:00:02,000\rA\n", "LF", true},
      {"CR CR LF", "1\r\r\n00:00:01,000 --> 00:00:02,000\r\r\nA", "CRLF", true},
      {"CR CR CR LF keeps one blank line", "1\n00:00:01,000 --> 00:00:02,000\nA\r\r\r\n", "CRLF",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = Parse("x.srt", c.input);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.doc.LineEnding, c.line_ending);
    EXPECT_EQ(p.doc.ParseIssues, c.warned ? std::vector<Issue>{kLineEndings} : std::vector<Issue>{});
    ASSERT_EQ(p.doc.Entries.size(), 1u);
    EXPECT_EQ(p.doc.Entries[0].Text, "A");
  }
}

TEST(Parse, SingleE9IsReadAsWindows1252) {
  Parsed p = Parse("x.srt", "1\n00:00:01,000 --> 00:00:02,000\nd\xE9j\xE0 \xE2\x80\x94 vu\n");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.doc.Encoding, "Windows-1252 (assumed)");
  // Every byte is taken as Windows-1252, the valid UTF-8 sequence for the dash included.
  EXPECT_EQ(p.doc.Entries[0].Text, "d\u00e9j\u00e0 \u00e2\u20ac\u201d vu");
  EXPECT_EQ(p.doc.ParseIssues, std::vector<Issue>{kEncoding});
}

// Only well-formed UTF-8 is read as UTF-8; any other byte sequence sends the whole file to
// Windows-1252, wherever it sits among runs of ASCII.
TEST(Parse, StrictUTF8DecidesTheEncoding) {
  const std::string utf8 = "UTF-8", cp1252 = "Windows-1252 (assumed)";
  struct Case {
    std::string name, text, encoding;
  } cases[] = {
      {"two-byte letter", "caf\xC3\xA9 ok", utf8},
      {"three-byte dash", "a \xE2\x80\x94 b", utf8},
      {"four-byte sequence", "x\xF0\x9F\x98\x80y", utf8},
      {"highest code point", "x\xF4\x8F\xBF\xBF", utf8},
      {"replacement character written out", "\xEF\xBF\xBD", utf8},
      {"letters back to back", "\xC3\xA9\xC3\xA8\xE2\x80\x94\xC3\xAF", utf8},
      {"overlong two-byte form", "a\xC0\xAF", cp1252},
      {"overlong three-byte form", "a\xE0\x80\xAF", cp1252},
      {"overlong four-byte form", "a\xF0\x80\x80\xAF", cp1252},
      {"surrogate", "a\xED\xA0\x80", cp1252},
      {"above U+10FFFF", "a\xF4\x90\x80\x80", cp1252},
      {"lead byte F5", "a\xF5\x80\x80\x80", cp1252},
      {"lone continuation byte", "abcdefghijklmnop\x80qrstuvwxyz", cp1252},
      {"sequence cut by a line feed", "a\xE2\x80\nb", cp1252},
      {"sequence cut by the end of the file", "a\xF0\x9F\x98", cp1252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = Parse("x.srt", "1\n00:00:01,000 --> 00:00:02,000\n" + c.text);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.doc.Encoding, c.encoding);
  }
}

TEST(Parse, FileLevelWarningsComeFirstInStepOrder) {
  std::string bytes = "\xEF\xBB\xBFjunk\r\n\r\n1\r00:00:01,000 --> 00:00:02,000\r\xE9\r\n";
  Parsed p = Parse("x.srt", bytes);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(codes(p.doc),
            (std::vector<std::string>{"bom", "encoding", "line_endings", "malformed"}));
  EXPECT_EQ(p.doc.ParseIssues[3], (Issue{"malformed", 1, "Unrecognized block: junk", "error"}));
  EXPECT_EQ(p.doc.Entries[0].Text, "\u00e9");
}

TEST(Parse, SourceHashIsOfTheBytesAsGiven) {
  Parsed p = Parse("x.srt", fixture("bom_crlf.srt"));
  // sha256sum tests/fixtures/parser/bom_crlf.srt
  EXPECT_EQ(p.doc.SourceHash, "3233e180266cf4c9f69a9e5e790144849a72aebb2f9f953fa41493a1df9661b2");
}

TEST(Parse, NothingReadableFailsWithTheMalformedCount) {
  struct Case {
    std::string name, path, input, want;
    size_t issues;
  } cases[] = {
      {"empty srt", "x.srt", "", "no readable subtitle entries; 0 malformed blocks", 0},
      {"empty ass", "x.ass", "", "no readable subtitle entries; 0 malformed blocks", 0},
      {"only line feeds", "x.vtt", "\n\n\n", "no readable subtitle entries; 0 malformed blocks", 0},
      {"mark and two unreadable blocks", "x.srt", "\xEF\xBB\xBFone\n\ntwo\n",
       "no readable subtitle entries; 2 malformed blocks", 3},
      {"header only", "x.vtt", "WEBVTT\n\nNOTE hi\n", "no readable subtitle entries; 0 malformed blocks",
       0},
      {"ass without usable format", "x.ass",
       "[Events]\nFormat: Start, End, Text, Style\nDialogue: 1,2,3,4\nDialogue: 1,2,3,4\n",
       "no readable subtitle entries; 2 malformed blocks", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = Parse(c.path, c.input);
    ASSERT_FALSE(p.ok());
    EXPECT_EQ(p.error->message, c.want);
    EXPECT_TRUE(p.doc.Entries.empty());
    EXPECT_EQ(p.doc.ParseIssues.size(), c.issues);
    EXPECT_EQ(p.doc.Path, c.path) << "the document built so far comes back";
  }
}

TEST(Parse, TruncatedUTF16EndsInReplacementCharacter) {
  std::string bytes = fixture("utf16le.srt");
  bytes.pop_back();  // the final line feed loses its high byte
  Parsed p = Parse("x.srt", bytes);
  ASSERT_TRUE(p.ok());
  ASSERT_EQ(p.doc.Entries.size(), 2u);
  EXPECT_EQ(p.doc.Entries[1].Text, "Bye\uFFFD");
  // A lone mark with nothing after it has no cues.
  Parsed mark_only = Parse("x.srt", "\xFF\xFE");
  EXPECT_EQ(mark_only.error->message, "no readable subtitle entries; 0 malformed blocks");
  EXPECT_EQ(mark_only.doc.Encoding, "UTF-16LE");
}

// Arbitrary bytes under every format: reading ends with a document or an error, never a
// crash, and a failure always means no cue was read.
TEST(Parse, ArbitraryBytesNeverBreakReading) {
  std::mt19937 rng(20240611);
  const std::string alphabet[] = {"\n", "\r", " ", "-->", "00:00:01,000", "0:00:01.00", "1",
                                  "[Events]", "Format: Start, End, Text", "Dialogue: ", ",",
                                  "WEBVTT", "NOTE", "\xEF\xBB\xBF", "\xFF\xFE", "\xE9", "\\N"};
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    int pieces = static_cast<int>(rng() % 40);
    for (int i = 0; i < pieces; ++i) {
      if (rng() % 3 == 0) {
        bytes.push_back(static_cast<char>(rng() % 256));
      } else {
        bytes += alphabet[rng() % std::size(alphabet)];
      }
    }
    for (const char* path : {"f.srt", "f.vtt", "f.ass", "f.ssa"}) {
      Parsed p = Parse(path, bytes);
      EXPECT_EQ(p.ok(), !p.doc.Entries.empty());
      EXPECT_EQ(p.doc.SourceHash.size(), 64u);
    }
  }
}

TEST(ParseEncoded, KnownEncodings) {
  std::string cp1252 = "1\n00:00:01,000 --> 00:00:02,000\nCaf\xE9\n";
  Parsed w = ParseEncoded("x.srt", cp1252, "Windows-1252");
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w.doc.Entries[0].Text, "Caf\u00e9");
  EXPECT_EQ(w.doc.Encoding, "Windows-1252");
  EXPECT_FALSE(w.doc.BOM);
  EXPECT_TRUE(w.doc.ParseIssues.empty());
  EXPECT_EQ(w.doc.SourceHash, text::SHA256Hex(cp1252));
  EXPECT_NE(w.doc.SourceHash, Parse("x.srt", "1\n00:00:01,000 --> 00:00:02,000\nCaf\u00e9\n").doc.SourceHash);

  Parsed u = ParseEncoded("x.srt", fixture("bom_crlf.srt"), "UTF-8");
  ASSERT_TRUE(u.ok());
  EXPECT_TRUE(u.doc.BOM);
  EXPECT_EQ(u.doc.Encoding, "UTF-8");
  Parsed plain = ParseEncoded("x.srt", "1\n00:00:01,000 --> 00:00:02,000\nHi\n", "UTF-8");
  EXPECT_FALSE(plain.doc.BOM);

  Parsed le = ParseEncoded("x.srt", fixture("utf16le.srt"), "UTF-16LE");
  ASSERT_TRUE(le.ok());
  EXPECT_EQ(le.doc.Encoding, "UTF-16LE");
  EXPECT_TRUE(le.doc.BOM);
  EXPECT_EQ(le.doc.Entries.size(), 2u);
}

TEST(ParseEncoded, Failures) {
  struct Case {
    std::string name, path, bytes, encoding, want;
  } cases[] = {
      {"unknown name", "x.srt", "1\n00:00:01,000 --> 00:00:02,000\nA\n", "latin1",
       "unsupported known encoding \"latin1\""},
      {"detected name is not a known one", "x.srt", "", "UTF-16BE",
       "unsupported known encoding \"UTF-16BE\""},
      {"no cues", "x.srt", "junk", "Windows-1252", "no readable subtitle entries; 1 malformed blocks"},
      {"format first", "x.txt", "junk", "UTF-8", "unsupported format: txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = ParseEncoded(c.path, c.bytes, c.encoding);
    ASSERT_FALSE(p.ok());
    EXPECT_EQ(p.error->message, c.want);
  }
  EXPECT_EQ(ParseEncoded("x.srt", "x", "latin1").doc, model::Document{});
}

class OpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("lumora-parser-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// Files are read whole whatever their size says: a small file, one large enough to be
// hashed beside the reading, and a pipe, whose size is unknown until its end.
TEST_F(OpenTest, ReadsTheWholeFile) {
  struct Case {
    std::string name;
    int cues;
    bool pipe;
  };
  const Case cases[] = {
      {"small file", 3000, false},
      {"large file", 130000, false},
      {"pipe longer than the first buffer", 5000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = (dir_ / (c.name + ".srt")).string();
    std::string bytes;
    for (int i = 1; i <= c.cues; ++i) bytes += "1\n00:00:01,000 --> 00:00:02,000\nline\n\n";
    std::thread writer;
    if (c.pipe) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      writer = std::thread([&] { std::ofstream(path, std::ios::binary) << bytes; });
    } else {
      std::ofstream(path, std::ios::binary) << bytes;
    }
    Parsed p = Open(path);
    if (writer.joinable()) writer.join();
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.doc.Entries.size(), static_cast<size_t>(c.cues));
    EXPECT_EQ(p.doc.Path, path);
    EXPECT_EQ(p.doc.SourceHash, text::SHA256Hex(bytes));
  }
}

TEST_F(OpenTest, FileSystemErrorsKeepTheSystemText) {
  std::string missing = (dir_ / "missing.srt").string();
  Parsed p = Open(missing);
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error->message, "open " + missing + ": No such file or directory");
  EXPECT_EQ(p.doc, model::Document{});

  std::string folder = (dir_ / "folder.srt").string();
  std::filesystem::create_directory(folder);
  Parsed d = Open(folder);
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error->message, "read " + folder + ": Is a directory");
}

TEST_F(OpenTest, EmptyAssFile) {
  std::string path = (dir_ / "empty.ass").string();
  std::ofstream(path, std::ios::binary).flush();
  Parsed p = Open(path);
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error->message, "no readable subtitle entries; 0 malformed blocks");
  EXPECT_EQ(p.doc.Header, std::vector<std::string>{""});
}

// The whole document as the page receives it.
TEST(Golden, DocumentJSON) {
  struct Case {
    std::string name, path, input, want;
  } cases[] = {
      {"srt with mark and CRLF", "a.srt", fixture("bom_crlf.srt"),
       R"({"path":"a.srt","format":"srt","encoding":"UTF-8","lineEnding":"CRLF","bom":true,)"
       R"("entries":[{"index":1,"start":1000,"end":2000,"text":"Hi"}],)"
       R"("parseIssues":[{"code":"bom","entry":0,"message":"UTF-8 BOM present","severity":"warning"}]})"},
      {"vtt with header, note and a bad time", "b.vtt",
       "WEBVTT - demo\nKind: captions\n\nintro\n00:01.000 --> 00:02.500 align:start  line:0\n"
       "<i>Hi</i>\n\nNOTE a\nb\n\n00:03.000 --> \n",
       R"({"path":"b.vtt","format":"vtt","encoding":"UTF-8","lineEnding":"LF","bom":false,)"
       R"("entries":[{"index":1,"start":1000,"end":2500,"text":"<i>Hi</i>","fields":["intro","align:start line:0"]},)"
       R"({"index":2,"start":3000,"end":0,"text":"","fields":["",""],"invalid":true}],)"
       R"("header":["WEBVTT - demo","Kind: captions","","NOTE a\nb"],)"
       R"("parseIssues":[{"code":"timestamp","entry":2,"message":"Invalid timestamp: 00:03.000 --> ","severity":"error"}]})"},
      {"ass with comments among events", "c.ass", fixture("comments_among_events.ass"),
       R"({"path":"c.ass","format":"ass","encoding":"UTF-8","lineEnding":"LF","bom":false,)"
       R"("entries":[{"index":1,"start":1000,"end":2500,"text":"{\\i1}Hello{\\i0}, world\nsecond",)"
       R"("fields":["0","0:00:01.00","0:00:02.50","Default","","0","0","0","","{\\i1}Hello{\\i0}, world\\Nsecond"]},)"
       R"({"index":2,"start":3000,"end":4000,"text":"Bye",)"
       R"("fields":["0","0:00:03.00","0:00:04.00","Default","","0","0","0","","Bye"]}],)"
       R"("header":["[Script Info]","Title: Demo","","[V4+ Styles]","Format: Name, Fontname, Fontsize",)"
       R"("Style: Default,Arial,20","","[Events]","Comment: 0,0:00:02.00,0:00:03.00,Default,,0,0,0,,a note",""],)"
       R"("eventFormat":["Layer","Start","End","Style","Name","MarginL","MarginR","MarginV","Effect","Text"],)"
       R"("parseIssues":[]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = Parse(c.path, c.input);
    ASSERT_TRUE(p.ok()) << p.error->message;
    EXPECT_EQ(dump(p.doc), c.want);
  }
}

}  // namespace
}  // namespace lumora::parser
