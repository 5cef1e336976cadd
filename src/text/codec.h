// Text codecs for the encodings subtitle files come in.
// Decoders never fail on bad input: invalid units become U+FFFD.
// Pure functions; thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "text/error.h"

namespace lumora::text {

// Windows-1252 to UTF-8; the undefined bytes 81, 8D, 8F, 90, 9D become U+FFFD.
std::string DecodeWindows1252(std::string_view bytes);
// UTF-8 to Windows-1252; a rune the code page cannot hold (or an invalid byte) fails with
// "encoding: rune not supported by encoding.".
Result<std::string> EncodeWindows1252(std::string_view utf8);

// UTF-16 to UTF-8. A leading mark (FF FE or FE FF) is consumed and decides the byte order;
// without one, big_endian decides. Unpaired surrogates and a final odd byte become U+FFFD.
std::string DecodeUTF16(std::string_view bytes, bool big_endian);
// UTF-8 to UTF-16LE with the FF FE mark first; invalid bytes become U+FFFD.
std::string EncodeUTF16LE(std::string_view utf8);

}  // namespace lumora::text
