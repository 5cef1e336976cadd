// The table of readers, by the name format rows give them.
#include "parser/readers.h"

#include <array>

namespace lumora::parser {
namespace {

constexpr std::array<FormatReader, 3> kReaders = {{
    {"blocks", parseBlocks},
    {"script", parseASS},
    {"image", parseImage},
}};

}  // namespace

std::span<const FormatReader> Readers() { return kReaders; }

ReadFn ReaderOf(const format::Format& f) {
  for (const FormatReader& r : kReaders) {
    if (r.Name == f.Reader) return r.Read;
  }
  return nullptr;
}

}  // namespace lumora::parser
