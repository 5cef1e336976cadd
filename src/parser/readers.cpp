// The table of readers, by the name format rows give them.
#include "parser/readers.h"

#include <array>

#include "parser/scc.h"
#include "parser/stl.h"
#include "parser/ttml.h"

namespace lumora::parser {
namespace {

template <void (*read)(model::Document&, std::string_view)>
std::optional<Error> never(model::Document& doc, std::string_view text) {
  read(doc, text);
  return std::nullopt;
}

constexpr std::array<FormatReader, 6> kReaders = {{
    {"blocks", never<parseBlocks>},
    {"script", never<parseASS>},
    {"ttml", parseTTML},
    {"scc", parseSCC},
    {"stl", parseSTL, true},
    {"image", parseImage, true},
}};

}  // namespace

std::span<const FormatReader> Readers() { return kReaders; }

const FormatReader* ReaderOf(const format::Format& f) {
  for (const FormatReader& r : kReaders) {
    if (r.Name == f.Reader) return &r;
  }
  return nullptr;
}

}  // namespace lumora::parser
