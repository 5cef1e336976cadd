// Writing in pieces: EncodeTo hands on exactly the bytes Encode returns, in pieces that end
// at line ends, and stops at the first failure, its own or the receiver's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/convert.h"
#include "convert_docs.h"
#include "model/model.h"

namespace lumora::convert {
namespace {

// Keeps the pieces apart as well as joinable, so a test can check where each one ends and also
// what they add up to.
struct Pieces {
  std::vector<std::string> got;
  std::string joined() const {
    std::string all;
    for (const std::string& p : got) all += p;
    return all;
  }
};

// The returned sink holds a reference, so the Pieces object must outlive it. Each view is copied
// into a string, so nothing depends on the writer's buffer after the call.
Sink collect(Pieces& into) {
  return [&into](std::string_view bytes) -> Result<void> {
    into.got.emplace_back(bytes);
    return {};
  };
}

// Large enough (several MiB) to be handed on in several pieces.
model::Document big(const std::string& format, bool cp1252) {
  // The count also fixes the number in the "entry 40000" message that the late failure expects, so
  // change both together.
  return testdocs::generate({.format = format, .count = 40000, .seed = 5, .cp1252 = cp1252});
}

TEST(EncodeToTest, PiecesJoinToTheBytesOfEncode) {
  struct Case {
    std::string from, target, encoding, lineEnding;
    bool bom;
  };
  const std::vector<Case> cases = {
      {"srt", "srt", "UTF-8", "LF", false},      {"srt", "srt", "UTF-8", "CRLF", true},
      {"vtt", "vtt", "UTF-16LE", "LF", false},   {"srt", "vtt", "UTF-16LE", "CRLF", false},
      {"ass", "ass", "UTF-8", "CRLF", false},    {"srt", "ssa", "Windows-1252", "LF", false},
      {"ssa", "srt", "Windows-1252", "CRLF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.target + " " + c.encoding + " " + c.lineEnding);
    // Windows-1252 targets need the narrower word pool, or the writer would refuse the document
    // instead of splitting it.
    model::Document d = big(c.from, c.encoding == "Windows-1252");
    auto whole = Encode(c.target, c.encoding, c.lineEnding, c.bom, d);
    ASSERT_TRUE(whole.has_value()) << whole.error().message;
    Pieces pieces;
    auto ok = EncodeTo(c.target, c.encoding, c.lineEnding, c.bom, d, collect(pieces));
    ASSERT_TRUE(ok.has_value()) << ok.error().message;
    // With three or more pieces there are at least two inner boundaries for the loop below to
    // check.
    EXPECT_GT(pieces.got.size(), 2u);
    // A plain comparison inside EXPECT_TRUE keeps a mismatch from printing two strings of several
    // MiB.
    EXPECT_TRUE(pieces.joined() == *whole);
    // Every piece but the last ends a line, so line ends and characters are never split.
    std::string_view lf = c.encoding == "UTF-16LE" ? std::string_view("\n\0", 2) : "\n";
    // Adding to i rather than subtracting from the size avoids unsigned wraparound when there are
    // no pieces.
    for (size_t i = 0; i + 1 < pieces.got.size(); ++i) {
      EXPECT_TRUE(std::string_view(pieces.got[i]).ends_with(lf)) << "piece " << i;
    }
  }
}

TEST(EncodeToTest, EmptyDocumentStillGetsItsMark) {
  struct Case {
    std::string encoding;
    bool bom;
    std::string want;
  };
  // UTF-16LE is marked even with bom false, while UTF-8 gets its mark only on request. Without
  // one, the result is empty.
  const std::vector<Case> cases = {
      {"UTF-8", true, "\xEF\xBB\xBF"},
      {"UTF-16LE", false, "\xFF\xFE"},
      {"UTF-8", false, ""},
  };
  model::Document empty = testdocs::generate({.format = "srt", .count = 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    Pieces pieces;
    ASSERT_TRUE(EncodeTo("srt", c.encoding, "LF", c.bom, empty, collect(pieces)).has_value());
    EXPECT_EQ(pieces.joined(), c.want);
    EXPECT_EQ(pieces.joined(), Encode("srt", c.encoding, "LF", c.bom, empty).value());
  }
}

TEST(EncodeToTest, StopsAtTheFirstFailure) {
  model::Document late = big("srt", false);
  late.Entries.back().Text = "one\n\ntwo";  // found only after earlier pieces went out
  model::Document unknown = big("srt", false);

  struct Case {
    std::string name;
    // Points at the documents above, so the table does not copy 40000 entries per case.
    const model::Document* d;
    std::string encoding;
    int refuseAt;  // the receiver fails on this piece (0: never)
    std::string want;
    bool piecesBefore;
  };
  const std::vector<Case> cases = {
      {"cue found late", &late, "UTF-8", 0,
       "entry 40000 has a blank line inside its text; remove it before export", true},
      {"unknown encoding", &unknown, "EBCDIC", 0, "unsupported output encoding \"EBCDIC\"",
       false},
      {"receiver fails", &unknown, "UTF-8", 2, "disk full", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    auto ok = EncodeTo("srt", c.encoding, "LF", false, *c.d,
                       [&](std::string_view) -> Result<void> {
                         // The count is raised before the comparison, so the first piece is 1 and
                         // a refuseAt of 0 matches no call.
                         if (++calls == c.refuseAt) return Fail("disk full");
                         return {};
                       });
    ASSERT_FALSE(ok.has_value());
    EXPECT_EQ(ok.error().message, c.want);
    // An unknown encoding must be refused before anything is handed on. The other two failures
    // come after output has begun.
    EXPECT_EQ(calls > 0, c.piecesBefore);
    if (c.refuseAt > 0) {
      // Exactly two calls: once the receiver refuses a piece, it must not be offered another.
      EXPECT_EQ(calls, c.refuseAt);
    }
  }
}

}  // namespace
}  // namespace lumora::convert
