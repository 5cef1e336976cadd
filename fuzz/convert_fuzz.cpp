// Any document the reader accepts and the writer accepts must read back with the same
// number of entries and the same times (ASS and SSA keep centiseconds), without a block or
// time the reader cannot use, and between SRT and WebVTT with the same texts.
// The first input byte picks the source format, the target format, the encoding, the line
// ending and the mark; the rest is the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/convert.h"
#include "parser/parser.h"

namespace {

constexpr const char* kFormats[] = {"srt", "vtt", "ass", "ssa"};
constexpr const char* kEncodings[] = {"UTF-8", "UTF-16LE", "Windows-1252", "UTF-8"};

bool blockFormat(std::string_view f) { return f == "srt" || f == "vtt"; }

int64_t written(int64_t ms, std::string_view target) {
  return target == "ass" || target == "ssa" ? ms - ms % 10 : ms;
}

[[noreturn]] void violation(const char* what, size_t entry) {
  std::fprintf(stderr, "round trip violated: %s (entry %zu)\n", what, entry);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t pick = data[0];
  std::string_view from = kFormats[pick & 3];
  std::string_view to = kFormats[(pick >> 2) & 3];
  std::string_view encoding = kEncodings[(pick >> 4) & 3];
  std::string_view lineEnding = (pick & 0x40) ? "CRLF" : "LF";
  bool bom = (pick & 0x80) != 0;
  std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

  lumora::parser::Parsed src = lumora::parser::Parse("/fuzz/in." + std::string(from), file);
  if (!src.ok()) return 0;
  auto bytes = lumora::convert::Encode(to, encoding, lineEnding, bom, src.doc);
  if (!bytes) return 0;
  lumora::parser::Parsed back =
      lumora::parser::ParseEncoded("/fuzz/out." + std::string(to), *bytes, encoding);
  if (!back.ok()) violation(back.error->message.c_str(), 0);
  for (const auto& issue : back.doc.ParseIssues) {
    if (issue.Code == "malformed" || issue.Code == "timestamp") {
      violation(issue.Message.str().c_str(), static_cast<size_t>(issue.Entry));
    }
  }
  const auto& a = src.doc.Entries;
  const auto& b = back.doc.Entries;
  if (a.size() != b.size()) violation("entry count", a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    if (b[i].Start != written(a[i].Start, to)) violation("start", i + 1);
    if (b[i].End != written(a[i].End, to)) violation("end", i + 1);
    if (blockFormat(from) && blockFormat(to) && b[i].Text != a[i].Text) violation("text", i + 1);
  }
  return 0;
}
