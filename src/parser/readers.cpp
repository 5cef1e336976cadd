// The table of readers, by the name format rows give them.
#include "parser/readers.h"

#include "parser/codepage.h"
#include "parser/everyday.h"

#include <array>

namespace lumora::parser {
namespace {

// A reader that needs no hints and never refuses a file.
template <void (*Read)(model::Document&, std::string_view)>
Result<void> plain(model::Document& doc, std::string_view text, const Hints&) {
  Read(doc, text);
  return {};
}

Result<void> sami(model::Document& doc, std::string_view text, const Hints&) {
  parseSAMI(doc, text, languageTag(doc.Path));
  return {};
}

Result<void> microdvd(model::Document& doc, std::string_view text, const Hints& hints) {
  return parseMicroDVD(doc, text, hints.frameRate);
}

Result<void> transcript(model::Document& doc, std::string_view text, const Hints& hints) {
  return parseTranscript(doc, text, hints.cues);
}

constexpr std::array<FormatReader, 10> kReaders = {{
    {"blocks", plain<parseBlocks>},
    {"script", plain<parseASS>},
    {"sbv", plain<parseSBV>},
    {"subviewer", plain<parseSubViewer>},
    {"mpl2", plain<parseMPL2>},
    {"tmplayer", plain<parseTMPlayer>},
    {"lrc", plain<parseLRC>},
    {"sami", sami},
    {"microdvd", microdvd},
    {"transcript", transcript},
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
