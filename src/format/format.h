// The subtitle formats: one row per format, holding everything the program knows about it
// apart from the code that reads and writes it. Every list of formats (detection, the
// readers' and writers' dispatch, output names, the settings' check, the folder walk, the
// command line's help, the file dialogs, the page's menus) is derived from All(), so a new
// format is one row here, a reader registered in parser/readers.cpp and, when it can be
// written, a writer registered in convert/encode.cpp (see docs/formats.md).
//
//   const format::Format* f = format::Detect("srt", head);  // the row of SubRip, or nullptr
//   if (format::IsScript(doc.Format)) ...                   // ASS or SSA
//
// Plain constant data and pure functions; thread-safe.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::format {

// How a format's file is built.
enum class FormatFamily {
  Blocks,  // cue blocks separated by blank lines (SubRip, WebVTT)
  Script,  // a script with sections, styles and a line per event (ASS, SSA)
  Xml,     // an XML document (TTML and its profiles)
  Binary,  // fixed binary records (EBU-STL)
  Frames,  // cues timed in frames (MicroDVD)
  Image,   // pictures rather than text, read by OCR (PGS, VobSub)
  Track,   // a text track inside a video file
};

// How the format writes a time code.
enum class TimeStyle {
  Comma,         // "HH:MM:SS,mmm"
  Dot,           // "HH:MM:SS.mmm"
  Centiseconds,  // "H:MM:SS.cc", truncated
  Frames,        // a frame number
};

// Whether the first bytes of a file (at most kSniffBytes of them, exactly as on disk, a
// byte-order mark included) look like this format.
using Sniff = bool (*)(std::string_view head);
inline constexpr size_t kSniffBytes = 4096;

struct Format {
  std::string_view Name;                         // "srt": Document::Format, settings, --to
  std::span<const std::string_view> Extensions;  // read from, lower case, no dot; the first
                                                 // names the files written
  FormatFamily Family;
  TimeStyle Time;
  bool Styles;     // carries styling beyond bold, italic and underline
  bool Positions;  // carries positions
  Sniff Sniffer;   // tells this format apart from others of its extension; nullptr: none
  std::string_view Reader;  // the reader's name in parser's table; "" when only written
  std::string_view Writer;  // the writer's name in convert's table; "" when never written
  std::string_view Label;   // "SubRip": the page's and the file dialogs' name for it
  int Menu;                 // its place in the page's menus and the file dialogs
  std::span<const std::string_view> Encodings;  // the encodings it can be written in
  std::string_view LosesFrom;  // what converting a file of this format to another loses
  std::string_view LosesTo;    // what converting a file of another format to this one loses
};

// Every format, in the table's order (the order of the command line's lists and of the
// sniffs).
std::span<const Format> All();
// The formats in the order of the page's menus and the file dialogs (by Menu).
std::vector<const Format*> Menu();
// The formats a file can be written as, in the table's order.
std::vector<const Format*> Written();
// The row of a format's name, or nullptr.
const Format* Find(std::string_view name);
// The row of a format that can be written, or nullptr.
const Format* FindWritten(std::string_view name);

// The format of a file, from its extension (lower case, no dot) and its first bytes: the
// formats that read the extension are the candidates. One candidate is taken without a
// look at the bytes; among several, the first whose sniff accepts head, else the first
// without a sniff; nullptr when none reads the extension or none fits.
const Format* Detect(std::string_view extension, std::string_view head);
// Detect over another table (tests of the rule).
const Format* Detect(std::span<const Format> table, std::string_view extension,
                     std::string_view head);
// Whether some format is read from this extension (lower case, no dot).
bool Claimed(std::string_view extension);
// Whether a folder walk takes a file of this extension on its name alone: some format reads
// it and none of those has a sniff (.srt, .lrc). Otherwise (.txt, .sub, .json) it takes a
// file only when Sniffed says its first bytes are one of them, so notes and data files
// among subtitles are left alone.
bool TakenByName(std::string_view extension);
bool Sniffed(std::string_view extension, std::string_view head);
// Whether format f is read from this extension (lower case, no dot).
bool Reads(const Format& f, std::string_view extension);

// Family questions, for a format's name; an unknown name is in no family.
bool IsScript(std::string_view name);  // ASS or SSA
bool IsBlocks(std::string_view name);  // SubRip or WebVTT
// The time-code style of a format's name; Comma for an unknown name.
TimeStyle TimeOf(std::string_view name);

// The lower-case names of a family ("blocks", "script", ...) and of a time-code style
// ("comma", "dot", "centiseconds", "frames"), for the page's module of names.
std::string_view FamilyName(FormatFamily f);
std::string_view TimeStyleName(TimeStyle t);

// The encodings any format can be written in, in the settings' and menus' order.
std::span<const std::string_view> OutputEncodings();
// Whether format f can be written in encoding.
bool Encodes(const Format& f, std::string_view encoding);

// The extensions read, each with prefix before it, in the table's order, joined with ", "
// and `last` before the final one: Spelled(".", " or ") is ".srt, .vtt, .ass or .ssa".
std::string Spelled(std::string_view prefix, std::string_view last);
// The names of the formats written, joined the same way: "srt, vtt, ass or ssa".
std::string SpelledWritten(std::string_view last);
// The output encodings, joined the same way: "UTF-8, UTF-16LE or Windows-1252".
std::string SpelledEncodings(std::string_view last);

}  // namespace lumora::format
