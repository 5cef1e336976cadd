// Arbitrary bytes to the SCC: time codes and words of any bytes, parity and control codes reader, through Parse as a .scc file: reading
// must end with a document or an error, fail exactly when no cue was read (or the reader
// stopped the file), and whatever it read must be written back in its own format, or
// refused with an error, without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "convert/convert.h"
#include "parser/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  lumora::parser::Parsed p = lumora::parser::Parse("f.scc", bytes);
  if (p.doc.SourceHash.size() != 64) std::abort();
  if (p.ok() && p.doc.Entries.empty()) std::abort();
  if (!p.ok()) return 0;
  (void)lumora::convert::Encode(p.doc.Format, "UTF-8", "LF", false, p.doc);
  return 0;
}
