// The readers' table against the format table: every format reads through a registered
// reader, and every registered reader serves some format.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <map>
#include <string>

#include "format/format.h"
#include "parser/parser.h"
#include "parser/readers.h"
#include "stl_fixture.h"

namespace lumora::parser {
namespace {

TEST(ReaderTable, EveryFormatHasItsReaderAndEveryReaderAFormat) {
  for (const format::Format& f : format::All()) {
    SCOPED_TRACE(f.Name);
    if (f.Reader.empty()) continue;  // a profile that is only written
    EXPECT_NE(ReaderOf(f), nullptr) << "no reader registered as " << f.Reader;
  }
  for (const FormatReader& r : Readers()) {
    SCOPED_TRACE(r.Name);
    EXPECT_TRUE(std::ranges::any_of(format::All(), [&](const format::Format& f) { return f.Reader == r.Name; }));
  }
}

// Each format is read with the reader its row names, and the document carries the row's
// name: a file of its family gives a cue, one of another family nothing. (Pictures are read
// by OCR: tests/unit/ocr_*.)
TEST(ReaderTable, TheRowsReaderReadsTheFile) {
  using enum format::FormatFamily;
  const std::map<format::FormatFamily, std::string> samples = {
      {Blocks, "1\n00:00:01,000 --> 00:00:02,000\nHi\n"},
      {Script, "[Script Info]\n[Events]\nFormat: Start, End, Text\nDialogue: 0:00:01.00,0:00:02.00,Hi\n"},
      {Xml, "<tt xmlns=\"http://www.w3.org/ns/ttml\"><body><div><p begin=\"1s\" end=\"2s\">Hi</p></div></body></tt>"},
      {Frames, "Scenarist_SCC V1.0\n\n00:00:01;00\t9420 9420 94e0 94e0 c8e9 942f 942f\n\n00:00:02;00\t942c 942c\n"},
      {Binary, testing::stl::file({{"cpn", "850"}, {"dfc", "STL25.01"}, {"cct", "00"}, {"tnb", "00001"}, {"tns", "00001"}},
                                  {{1, 0xFF, {0, 0, 1, 0}, {0, 0, 2, 0}, 22, 2, 0, "Hi"}})},
  };
  for (const format::Format& f : format::All()) {
    SCOPED_TRACE(f.Name);
    if (f.Reader.empty() || f.Family == Image) continue;
    // The everyday formats' readers have their own tests (parser_everyday_test.cpp).
    if (!std::set<std::string_view>{"blocks", "script", "ttml", "scc", "stl"}.contains(f.Reader)) continue;
    ASSERT_TRUE(samples.contains(f.Family));
    Parsed right = Parse("/a." + std::string(f.Extensions.front()), samples.at(f.Family));
    ASSERT_TRUE(right.ok()) << right.error->message;
    EXPECT_EQ(right.doc.Format, f.Name);
    ASSERT_EQ(right.doc.Entries.size(), 1u);
    EXPECT_EQ(right.doc.Entries[0].Text, "Hi");
    for (const auto& [family, other] : samples) {
      if (family == f.Family) continue;
      SCOPED_TRACE(format::FamilyName(family));
      EXPECT_FALSE(Parse("/a." + std::string(f.Extensions.front()), other).ok());
    }
  }
}

}  // namespace
}  // namespace lumora::parser
