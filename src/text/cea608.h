// The character sets of CEA-608 captions (line 21): the standard set (one byte, mostly
// ASCII), the special characters (0x11 0x30-0x3F) and the two extended sets (0x12 and 0x13,
// 0x20-0x3F; each replaces the character before it, so a decoder without them shows that
// fallback). Bytes are without their parity bit. Pure tables; thread-safe.
#pragma once

#include <cstdint>
#include <optional>

namespace lumora::text {

// The character of a standard byte 0x20-0x7F; 0 for any other byte.
char32_t Cea608Standard(uint8_t b);
// The character of the two-byte code first, second (first 0x11, 0x12 or 0x13 of channel 1,
// or 0x19, 0x1A, 0x1B of channel 2); 0 when it is no character code.
char32_t Cea608Pair(uint8_t first, uint8_t second);

// How a character is written: one standard byte, or a two-byte code (channel 1) to send
// after the standard byte fallback (0 when the code replaces nothing: special characters).
struct Cea608Code {
  uint8_t standard = 0;  // the byte itself, or the fallback before an extended code
  uint8_t first = 0, second = 0;  // 0 for a standard character
};
// The code of c, or nothing when CEA-608 cannot show it.
std::optional<Cea608Code> Cea608Encode(char32_t c);

}  // namespace lumora::text
