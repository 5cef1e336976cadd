// The format readers Parse runs, for text that has been decoded and whose lines end in "\n".
// Each appends the entries, unreadable blocks and reading issues it finds to doc (whose
// Format is already the format's name). A format's row names its reader (format::Format::
// Reader); the table of readers in readers.cpp maps that name to the function, so a new
// reader is one function and one line there.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "format/format.h"
#include "model/model.h"
#include "parser/parser.h"
#include "text/error.h"

namespace lumora::parser {

void parseBlocks(model::Document& doc, std::string_view text);  // "blocks": srt, vtt
void parseASS(model::Document& doc, std::string_view text);     // "script": ass, ssa

// A reader appends to doc and returns the error that stops reading the whole file (XML that
// is not well formed, a file without its header, a frame-based file with no frame rate
// anywhere, a JSON that is no transcript), or nothing. It may be told what the bytes do not
// say (parser::Hints: a frame rate, how to cut a transcript).
using ReadFn = std::optional<Error> (*)(model::Document& doc, std::string_view text, const Hints& hints);
struct FormatReader {
  std::string_view Name;  // what format rows name in Reader
  ReadFn Read;
  // Reads the file's bytes as they are (its own tables say how its text is coded), without
  // the decoding and line endings of text formats.
  bool Binary = false;
};
// "image": sup, idx. Pictures are read by OCR (ocr::Open) before they reach a text reader;
// reached here (a picture file as a sync reference), it refuses the file.
std::optional<Error> parseImage(model::Document& doc, std::string_view bytes);

// Every reader, by name.
std::span<const FormatReader> Readers();
// The reader of format f, or nullptr when none is registered under its name.
const FormatReader* ReaderOf(const format::Format& f);

}  // namespace lumora::parser
