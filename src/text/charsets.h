// Legacy code pages: the list offered for reading and writing, and their codecs through the
// C library's iconv. Windows-1252 keeps its own codec (codec.h), so reading and writing it
// stay byte for byte as they were. Decoding never fails (a byte sequence the code page does
// not define becomes U+FFFD); encoding fails on the first character the code page cannot
// hold with the message Windows-1252 gives. Pure functions; thread-safe (each call opens
// its own converter).
//
//   const text::Charset* cp = text::FindCodePage("windows-1251");
//   std::string utf8 = text::DecodeCodePage(bytes, *cp);
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "text/error.h"

namespace lumora::text {

struct Charset {
  std::string_view name;   // as shown and accepted: "Windows-1251", "Shift_JIS", ...
  std::string_view iconv;  // the C library's name for it
  std::string_view label;  // the script or region it is for: "Cyrillic", "Japanese", ...
  bool singleByte = true;  // one byte a character: decoded through a table made from iconv
};

// Every code page offered, Windows-1252 among them, in the order a menu lists them.
std::span<const Charset> CodePages();
// The code page of that name, letter case ignored, or nullptr.
const Charset* FindCodePage(std::string_view name);

// bytes in the code page to UTF-8; an undefined or cut-off sequence becomes U+FFFD.
std::string DecodeCodePage(std::string_view bytes, const Charset& cp);
// Whether bytes decode in the code page without an undefined or cut-off sequence.
bool DecodesCleanly(std::string_view bytes, const Charset& cp);
// UTF-8 to the code page; a character it cannot hold (or an invalid byte) fails with
// "encoding: rune not supported by encoding.".
Result<std::string> EncodeCodePage(std::string_view utf8, const Charset& cp);

}  // namespace lumora::text
