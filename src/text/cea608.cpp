#include "text/cea608.h"

#include <array>

namespace lumora::text {
namespace {

// Where the standard set differs from ASCII.
struct Swap {
  uint8_t byte;
  char32_t c;
};
constexpr std::array<Swap, 10> kStandard = {{{0x2A, U'á'}, {0x5C, U'é'}, {0x5E, U'í'},
                                              {0x5F, U'ó'}, {0x60, U'ú'}, {0x7B, U'ç'},
                                              {0x7C, U'÷'}, {0x7D, U'Ñ'}, {0x7E, U'ñ'},
                                              {0x7F, U'█'}}};

// 0x11 0x30-0x3F; 0x39 is the transparent space, shown as a no-break space.
constexpr char32_t kSpecial[16] = {U'®', U'°', U'½', U'¿', U'™', U'¢', U'£', U'♪',
                                   U'à', U'\u00A0', U'è', U'â', U'ê', U'î', U'ô', U'û'};
// 0x12 0x20-0x3F: Spanish, miscellaneous and French.
constexpr char32_t kExtended12[32] = {
    U'Á', U'É', U'Ó', U'Ú', U'Ü', U'ü', U'‘', U'¡', U'*', U'’', U'—', U'©', U'℠', U'•', U'“', U'”',
    U'À', U'Â', U'Ç', U'È', U'Ê', U'Ë', U'ë', U'Î', U'Ï', U'ï', U'Ô', U'Ù', U'ù', U'Û', U'«', U'»'};
// 0x13 0x20-0x3F: Portuguese, German and Danish.
constexpr char32_t kExtended13[32] = {
    U'Ã', U'ã', U'Í', U'Ì', U'ì', U'Ò', U'ò', U'Õ', U'õ', U'{', U'}', U'\\', U'^', U'_', U'|', U'~',
    U'Ä', U'ä', U'Ö', U'ö', U'ß', U'¥', U'¤', U'¦', U'Å', U'å', U'Ø', U'ø', U'┌', U'┐', U'└', U'┘'};

// The standard character a decoder without the extended sets shows instead.
uint8_t fallback(char32_t c) {
  // Characters without a near match, such as the bullet or the box corners, give a space, so an
  // extended code still has something to replace.
  switch (c) {
    case U'Á': case U'À': case U'Â': case U'Ã': case U'Ä': case U'Å': return 'A';
    case U'ã': case U'ä': case U'å': return 'a';
    case U'É': case U'È': case U'Ê': case U'Ë': return 'E';
    case U'ë': return 'e';
    case U'Í': case U'Ì': case U'Î': case U'Ï': return 'I';
    case U'ì': case U'ï': return 'i';
    case U'Ó': case U'Ò': case U'Ô': case U'Õ': case U'Ö': case U'Ø': return 'O';
    case U'ò': case U'õ': case U'ö': case U'ø': return 'o';
    case U'Ú': case U'Ù': case U'Û': case U'Ü': return 'U';
    case U'ü': case U'ù': return 'u';
    case U'Ç': return 'C';
    case U'ß': return 's';
    case U'‘': case U'’': return '\'';
    case U'“': case U'”': case U'«': case U'»': return '"';
    case U'—': return '-';
    case U'¡': return '!';
    case U'¥': return 'Y';
    case U'©': return 'c';
    default: return ' ';
  }
}

}  // namespace

char32_t Cea608Standard(uint8_t b) {
  if (b < 0x20 || b > 0x7F) return 0;
  for (const Swap& s : kStandard) {
    if (s.byte == b) return s.c;
  }
  // 0x7F does not get here, since the table above maps it to the full block.
  return b;
}

char32_t Cea608Pair(uint8_t first, uint8_t second) {
  uint8_t f = first & 0xF7;  // channel 2 codes differ only in bit 3
  if (f == 0x11 && second >= 0x30 && second <= 0x3F) return kSpecial[second - 0x30];
  // Keeps the index within the 32 entries of the extended tables. 0x11 with 0x20-0x2F passes this
  // test and ends at the last return.
  if (second < 0x20 || second > 0x3F) return 0;
  if (f == 0x12) return kExtended12[second - 0x20];
  if (f == 0x13) return kExtended13[second - 0x20];
  return 0;
}

std::optional<Cea608Code> Cea608Encode(char32_t c) {
  for (const Swap& s : kStandard) {
    if (s.c == c) return Cea608Code{s.byte};
  }
  // The standard set gives these bytes to other characters: 0x2A sent for '*' would show as á. '*'
  // is found in the extended set instead, as a space, then 0x12 0x28; the backquote is in no table
  // and ends as nothing.
  bool swapped = c == '*' || c == '\\' || c == '^' || c == '_' || c == '`' || c == '{' ||
                 c == '|' || c == '}' || c == '~';
  if (c >= 0x20 && c < 0x7F && !swapped) return Cea608Code{static_cast<uint8_t>(c)};
  for (uint8_t i = 0; i < 16; ++i) {
    if (kSpecial[i] == c) return Cea608Code{0, 0x11, static_cast<uint8_t>(0x30 + i)};
  }
  for (uint8_t i = 0; i < 32; ++i) {
    // É is entry 1, so it becomes 'E', 0x12, 0x21.
    if (kExtended12[i] == c) return Cea608Code{fallback(c), 0x12, static_cast<uint8_t>(0x20 + i)};
    if (kExtended13[i] == c) return Cea608Code{fallback(c), 0x13, static_cast<uint8_t>(0x20 + i)};
  }
  return std::nullopt;
}

}  // namespace lumora::text
