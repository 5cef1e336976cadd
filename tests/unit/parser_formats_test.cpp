// The readers' table against the format table: every format reads through a registered
// reader, and every registered reader serves some format.
#include <gtest/gtest.h>

#include <algorithm>

#include "format/format.h"
#include "parser/parser.h"
#include "parser/readers.h"

namespace lumora::parser {
namespace {

TEST(ReaderTable, EveryFormatHasItsReaderAndEveryReaderAFormat) {
  for (const format::Format& f : format::All()) {
    SCOPED_TRACE(f.Name);
    // Image subtitles are refused before any reader.
    if (f.Family == format::FormatFamily::Image) continue;
    EXPECT_NE(ReaderOf(f), nullptr) << "no reader registered as " << f.Reader;
  }
  for (const FormatReader& r : Readers()) {
    SCOPED_TRACE(r.Name);
    EXPECT_TRUE(std::ranges::any_of(format::All(), [&](const format::Format& f) { return f.Reader == r.Name; }));
  }
}

// Each format is read with the reader its row names, and the document carries the row's
// name: the same bytes give a cue in one family and nothing in the other.
TEST(ReaderTable, TheRowsReaderReadsTheFile) {
  const std::string blocks = "1\n00:00:01,000 --> 00:00:02,000\nHi\n";
  const std::string script =
      "[Script Info]\n[Events]\nFormat: Start, End, Text\nDialogue: 0:00:01.00,0:00:02.00,Hi\n";
  for (const format::Format& f : format::All()) {
    SCOPED_TRACE(f.Name);
    // The formats of their own readers have their own tests (parser_everyday_test.cpp).
    if (f.Reader != "blocks" && f.Reader != "script") continue;
    const bool isScript = f.Family == format::FormatFamily::Script;
    Parsed right = Parse("/a." + std::string(f.Extensions.front()), isScript ? script : blocks);
    ASSERT_TRUE(right.ok()) << right.error->message;
    EXPECT_EQ(right.doc.Format, f.Name);
    ASSERT_EQ(right.doc.Entries.size(), 1u);
    EXPECT_EQ(right.doc.Entries[0].Text, "Hi");
    Parsed wrong = Parse("/a." + std::string(f.Extensions.front()), isScript ? blocks : script);
    EXPECT_FALSE(wrong.ok());
  }
}

}  // namespace
}  // namespace lumora::parser
