#include "text/iso6937.h"

#include <utf8proc.h>

#include <cstdint>

namespace lumora::text {
namespace {

// 0xA0-0xFF; 0 where nothing is assigned and in the marks' column 0xC0-0xCF.
constexpr char32_t kHigh[96] = {
    // A0
    U'\u00A0', U'¡', U'¢', U'£', U'$', U'¥', U'#', U'§', U'¤', U'‘', U'“', U'«', U'←', U'↑', U'→', U'↓',
    // B0
    U'°', U'±', U'²', U'³', U'×', U'µ', U'¶', U'·', U'÷', U'’', U'”', U'»', U'¼', U'½', U'¾', U'¿',
    // C0: the diacritical marks
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // D0
    U'—', U'¹', U'®', U'©', U'™', U'♪', U'¬', U'¦', 0, 0, 0, 0, U'⅛', U'⅜', U'⅝', U'⅞',
    // E0
    U'Ω', U'Æ', U'Ð', U'ª', U'Ħ', 0, U'Ĳ', U'Ŀ', U'Ł', U'Ø', U'Œ', U'º', U'Þ', U'Ŧ', U'Ŋ', U'ŉ',
    // F0
    U'ĸ', U'æ', U'đ', U'ð', U'ħ', U'ı', U'ĳ', U'ŀ', U'ł', U'ø', U'œ', U'ß', U'þ', U'ŧ', U'ŋ', U'\u00AD',
};

// The combining character of each mark byte 0xC1-0xCF (0 for the unused 0xC9 and 0xCC).
constexpr char32_t kMarks[15] = {
    0x0300,  // C1 grave
    0x0301,  // C2 acute
    0x0302,  // C3 circumflex
    0x0303,  // C4 tilde
    0x0304,  // C5 macron
    0x0306,  // C6 breve
    0x0307,  // C7 dot above
    0x0308,  // C8 diaeresis
    0,       // C9
    0x030A,  // CA ring above
    0x0327,  // CB cedilla
    0,       // CC
    0x030B,  // CD double acute
    0x0328,  // CE ogonek
    0x030C,  // CF caron
};

}  // namespace

char32_t Iso6937Byte(uint8_t b) {
  if (b >= 0x20 && b < 0x7F) return b;
  if (b >= 0xA0) return kHigh[b - 0xA0];
  return 0;
}

std::optional<char32_t> Iso6937Compose(uint8_t mark, char32_t base) {
  if (mark < 0xC1 || mark > 0xCF || kMarks[mark - 0xC1] == 0) return std::nullopt;
  utf8proc_int32_t pair[2] = {static_cast<utf8proc_int32_t>(base),
                              static_cast<utf8proc_int32_t>(kMarks[mark - 0xC1])};
  utf8proc_ssize_t n = utf8proc_normalize_utf32(pair, 2, UTF8PROC_COMPOSE);
  if (n != 1) return std::nullopt;
  return static_cast<char32_t>(pair[0]);
}

std::optional<std::string> Iso6937Encode(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
  for (int i = 0; i < 96; ++i) {
    // "$" and "#" have their ASCII bytes above.
    if (kHigh[i] == c && c != U'$' && c != U'#') return std::string(1, static_cast<char>(0xA0 + i));
  }
  if (c == U'―') return std::string(1, '\xD0');  // the horizontal bar, as the dash
  utf8proc_int32_t parts[4];
  int last = 0;
  utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), parts, 4,
                                               UTF8PROC_DECOMPOSE, &last);
  if (n != 2 || parts[0] < 0x20 || parts[0] >= 0x7F) return std::nullopt;
  for (int i = 0; i < 15; ++i) {
    if (kMarks[i] != 0 && static_cast<char32_t>(parts[1]) == kMarks[i]) {
      return std::string{static_cast<char>(0xC1 + i), static_cast<char>(parts[0])};
    }
  }
  return std::nullopt;
}

}  // namespace lumora::text
