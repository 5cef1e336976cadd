// Arbitrary bytes to the readers. The first byte chooses the call: Parse under one of the
// four extensions, or ParseEncoded under one of the three known encodings (and a format);
// the rest is the file. Reading must end with a document or an error, and fail exactly when
// no cue was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "parser/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string kPaths[] = {"f.srt", "f.vtt", "f.ass", "f.ssa"};
  static const std::string_view kEncodings[] = {"Windows-1252", "UTF-8", "UTF-16LE"};
  const unsigned choice = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string& path = kPaths[choice % 4];
  lumora::parser::Parsed p;
  if ((choice / 4) % 2 == 0) {
    p = lumora::parser::Parse(path, bytes);
  } else {
    p = lumora::parser::ParseEncoded(path, bytes, kEncodings[(choice / 8) % 3]);
  }
  if (p.ok() == p.doc.Entries.empty()) std::abort();
  if (p.doc.SourceHash.size() != 64) std::abort();
  return 0;
}
