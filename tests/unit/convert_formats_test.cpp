// The writers' table against the format table: every format written has its registered
// writer, every writer serves some format, and Check refuses what the table refuses.
#include <gtest/gtest.h>

#include <algorithm>

#include "convert/convert.h"
#include "convert/writer.h"
#include "format/format.h"

namespace lumora::convert {
namespace {

TEST(WriterTable, EveryWrittenFormatHasItsWriterAndEveryWriterAFormat) {
  for (const format::Format* f : format::Written()) {
    SCOPED_TRACE(f->Name);
    EXPECT_NE(WriterOf(*f), nullptr) << "no writer registered as " << f->Writer;
  }
  for (const FormatWriter& w : Writers()) {
    SCOPED_TRACE(w.Name);
    EXPECT_TRUE(std::ranges::any_of(format::All(), [&](const format::Format& f) { return f.Writer == w.Name; }));
  }
}

TEST(WriterTable, CheckTakesTheTablesFormatsAndEncodings) {
  model::Document doc;
  doc.Format = "srt";
  doc.Entries = {{1, 1000, 2000, "Hi", {}, false}};
  for (const format::Format* f : format::Written()) {
    for (std::string_view e : format::OutputEncodings()) {
      SCOPED_TRACE(std::string(f->Name) + " " + std::string(e));
      EXPECT_EQ(Check(f->Name, e, doc).has_value(), format::Encodes(*f, e));
      EXPECT_EQ(Encode(f->Name, e, "LF", false, doc).has_value(), format::Encodes(*f, e));
    }
  }
  EXPECT_EQ(Encode("ttml", "Windows-1252", "LF", false, doc).error().message,
            "unsupported output encoding \"Windows-1252\"");
  EXPECT_EQ(Check("txt", "UTF-8", doc).error().message, "unsupported output format");
  EXPECT_EQ(Check("srt", "UTF-16BE", doc).error().message, "unsupported output encoding \"UTF-16BE\"");
}

}  // namespace
}  // namespace lumora::convert
