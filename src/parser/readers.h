// The format readers Parse runs, for text that has been decoded and whose lines end in "\n".
// Each appends the entries, unreadable blocks and reading issues it finds to doc (whose
// Format is already the format's name). A format's row names its reader (format::Format::
// Reader); the table of readers in readers.cpp maps that name to the function, so a new
// reader is one function and one line there.
#pragma once

#include <span>
#include <string_view>

#include "format/format.h"
#include "model/model.h"
#include "parser/parser.h"

namespace lumora::parser {

void parseBlocks(model::Document& doc, std::string_view text);  // "blocks": srt, vtt
void parseASS(model::Document& doc, std::string_view text);     // "script": ass, ssa

// A reader may be told what the bytes do not say (parser::Hints: a frame rate, how to cut a
// transcript) and may refuse a file it cannot read at all (a frame-based file with no frame
// rate anywhere, a JSON that is no transcript) with an error.
using ReadFn = Result<void> (*)(model::Document& doc, std::string_view text, const Hints& hints);
struct FormatReader {
  std::string_view Name;  // what format rows name in Reader
  ReadFn Read;
};
// Every reader, by name.
std::span<const FormatReader> Readers();
// The reader of format f, or nullptr when none is registered under its name.
ReadFn ReaderOf(const format::Format& f);

}  // namespace lumora::parser
