// The subtitle writer: a Document becomes the bytes of an SRT, WebVTT, ASS or SSA file in a
// chosen encoding and line ending. It refuses (returns an error and no bytes) any document
// whose file would lose or misstate data: unreadable blocks, unusable cue timing, ASS
// events that do not fit their format, characters the encoding cannot hold.
//
// Writing to the document's own format keeps what the readers kept (WebVTT header blocks,
// identifiers and settings, SRT coordinates, the whole ASS/SSA script and every Dialogue
// field); converting writes a default frame and drops what the target cannot carry.
//
//   convert::Encode("srt", "UTF-8", "LF", false, doc)  -> "1\n00:00:01,000 --> ...\n\n"
//
// Pure functions; the document is never changed; thread-safe.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/model.h"
#include "text/error.h"

namespace lumora::convert {

// What the delivery formats let a user choose when writing; every other format ignores it.
struct WriteOptions {
  // Frame-based times: TTML times counted in frames at this rate ("23.976", "24", "25",
  // "29.97", "30", "50", "59.94", "60"; "" for milliseconds, or ticks in DFXP); EBU-STL's
  // frame rate ("25" or "30"; "" for 25).
  std::string frameRate;
  bool nonDropFrame = false;  // SCC: non-drop "HH:MM:SS:FF" time codes instead of drop-frame
  // EBU-STL: GSI fields by key ("opt", "lc", ...; see model/stl_layout.h).
  std::vector<std::pair<std::string, std::string>> gsi;
};

// target: a format that can be written (format::Written(): "srt", "vtt", ...); encoding:
// one of the target row's Encodings ("UTF-8", "UTF-16LE", or a code page of
// text::CodePages(): "Windows-1252", "Windows-1251", ...; each fails on a character it
// cannot hold with "encoding: rune not supported by encoding.");
// lineEnding "CRLF" gives CR LF line ends, anything else LF; bom adds EF BB BF to UTF-8
// (UTF-16LE always starts with FF FE, a code page never has a mark).
// options: see WriteOptions. A binary target (EBU-STL) takes its bytes as they are: no line
// ending or mark is applied to them.
Result<std::string> Encode(std::string_view target, std::string_view encoding,
                           std::string_view lineEnding, bool bom, const model::Document& doc,
                           const WriteOptions& options = {});

// The output encoding "source" stands for: the code page the document was read in (its
// Encoding without " (assumed)"), UTF-16LE for a UTF-16 file, UTF-8 otherwise.
std::string SourceEncoding(const model::Document& doc);

// Receives the bytes of a file in order, piece by piece; an error stops the writing.
using Sink = std::function<Result<void>(std::string_view bytes)>;

// Encode for large files: the same bytes, handed to sink in pieces of about 64 KiB, so the
// whole file is never held in memory and the one buffer stays in the cache. The document
// is checked before the first piece; a later failure (a cue the target cannot hold, a
// character the encoding cannot) can come after some pieces were handed on, so the
// receiver must discard what it got on error.
Result<void> EncodeTo(std::string_view target, std::string_view encoding,
                      std::string_view lineEnding, bool bom, const model::Document& doc,
                      const Sink& sink, const WriteOptions& options = {});

// The checks Encode makes before writing anything: a known target and encoding, no
// unreadable blocks, usable timing on every cue. Lets a caller refuse before it touches
// the disk.
Result<void> Check(std::string_view target, std::string_view encoding,
                   const model::Document& doc);

// The markup of one cue text converted from format `from` to format `to`: ASS override
// blocks for bold, italic and underline become HTML tags and back, other markup the target
// cannot carry is removed, and line feeds become \N in ASS/SSA.
std::string CueText(std::string_view cue, std::string_view from, std::string_view to);

}  // namespace lumora::convert
