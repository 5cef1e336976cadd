// ISO 6937 (the Latin code table of EBU-STL subtitles): ASCII in 0x20-0x7E, single
// characters in 0xA0-0xFF, and accented letters as two bytes, a non-spacing diacritical
// mark in 0xC1-0xCF before its base letter. The two-byte letters are every composition
// Unicode has of a base letter and one of the marks, so the table stays the marks' list.
// As the code table of EBU-STL names it (ISO 6937-2:1983), 0xA4 is "$" and 0xA6 "#", read
// as well as their ASCII bytes 0x24 and 0x23, which are what is written.
// Pure; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora::text {

// The character of one byte outside the marks (0 for none: the controls below 0x20,
// 0x7F-0x9F, the marks 0xC1-0xCF and the unassigned bytes).
char32_t Iso6937Byte(uint8_t b);
// The letter a mark byte (0xC1-0xCF) and a base character make: the composed character,
// or nothing when Unicode has none.
std::optional<char32_t> Iso6937Compose(uint8_t mark, char32_t base);
// The bytes of one character (one, or a mark and a base letter), or nothing when ISO 6937
// cannot hold it.
std::optional<std::string> Iso6937Encode(char32_t c);

}  // namespace lumora::text
