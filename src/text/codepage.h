// Single-byte code pages by their iconv names ("CP850", "ISO-8859-5", ...), as tables of
// their 256 characters, made once per call through glibc's iconv. For formats whose text
// names its code page (the GSI block of EBU-STL). Pure; thread-safe.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::text {

// What each byte of the code page stands for (0 where it stands for nothing), or nothing
// when iconv does not know the code page or it is not a single-byte one.
using CodePage = std::array<char32_t, 256>;
std::optional<CodePage> LoadCodePage(const std::string& iconvName);

// The byte of c in the page, or nothing.
std::optional<uint8_t> EncodeByte(const CodePage& page, char32_t c);

}  // namespace lumora::text
