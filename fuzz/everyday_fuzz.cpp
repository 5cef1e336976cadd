// Arbitrary bytes to the everyday formats' readers (and the code-page detection). The first
// byte chooses the file name, its extension and language tag; the rest is the file. Reading
// must end with a document or an error, fail exactly when no cue was read, and a document
// read must be written back in its own format without a crash (a refusal is an answer).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "convert/convert.h"
#include "parser/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string kPaths[] = {"f.sbv", "f.sub",   "f.txt",    "f.smi",    "f.lrc",
                                       "f.json", "f.ru.sub", "f.zh.txt", "f.ja.smi", "f.pl.lrc"};
  const unsigned choice = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  lumora::parser::Parsed p = lumora::parser::Parse(kPaths[choice % 10], bytes);
  if (p.ok() == p.doc.Entries.empty()) std::abort();
  if (!p.ok()) return 0;
  if (p.doc.SourceHash.size() != 64) std::abort();
  if (p.doc.Format != "tmplayer" && p.doc.Format != "transcript") {
    (void)lumora::convert::Encode(p.doc.Format, "UTF-8", "LF", false, p.doc);
  }
  (void)lumora::convert::Encode("srt", "Windows-1251", "CRLF", false, p.doc);
  return 0;
}
