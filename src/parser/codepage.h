// The code page of a file that is neither UTF-8 nor UTF-16: the file name's language tag
// first ("Film.pl.srt" is Central European), then a detector (uchardet) over the lines that
// hold bytes above 0x7F. Windows-1252 stays the answer whenever the evidence is weak: a
// detector's answer is taken only when the bytes decode cleanly in it and there are enough
// of them (or the Windows-1252 reading shows bytes no Western text has). Internal to the
// parser; pure and thread-safe.
#pragma once

#include <string_view>

#include "text/charsets.h"

namespace lumora::parser {

// The language tag of a file name: among the dot-separated parts between the first and the
// extension, the last that is a language code of 2 or 3 letters with an optional region or
// script ("pt-BR", "zh-Hant"); flags such as "forced" or "sdh" are skipped. "" when none.
std::string_view languageTag(std::string_view path);

// The code page the language's legacy subtitles were written in, or nullptr when the tag
// says nothing (unknown language). Chinese is Big5 for Taiwan, Hong Kong and Macau and for
// the traditional script, GB18030 otherwise.
const text::Charset* tagCodePage(std::string_view tag);

// The code page to decode bytes (invalid UTF-8, no UTF-16 mark) in.
const text::Charset& guessCodePage(std::string_view path, std::string_view bytes);

}  // namespace lumora::parser
