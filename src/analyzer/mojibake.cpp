#include "analyzer/mojibake.h"

#include <algorithm>

#include "text/codec.h"
#include "text/unicode.h"

namespace lumora::analyzer {
namespace {

// The Windows-1252 byte a character read from that code page came from, or 0. The C1
// controls stand for the five bytes the code page leaves undefined, which some readers keep.
unsigned char byteOf(char32_t r) {
  if (r >= 0x80 && r <= 0xFF) return static_cast<unsigned char>(r);
  if (r < 0x100) return 0;
  auto b = text::EncodeWindows1252(text::EncodeRune(r));
  return b && b->size() == 1 ? static_cast<unsigned char>((*b)[0]) : 0;
}

// The length of the UTF-8 sequence a lead byte starts (as a character U+00C2-U+00F4), or 0.
int leadLength(char32_t r) {
  if (r >= 0xC2 && r <= 0xDF) return 2;
  if (r >= 0xE0 && r <= 0xEF) return 3;
  if (r >= 0xF0 && r <= 0xF4) return 4;
  return 0;
}

// Characters that mojibake of subtitle text decodes to; anything else is taken for what it
// reads as (a German "ß“" would otherwise be the NKo letter U+07D3).
bool plausible(char32_t c) {
  return (c >= 0x80 && c <= 0x24F) || (c >= 0x370 && c <= 0x4FF) ||
         (c >= 0x2000 && c <= 0x20CF) || (c >= 0x2100 && c <= 0x215F) ||
         (c >= 0x2600 && c <= 0x26FF);
}

// A run at byte pos of text: its length in bytes and the character it stands for.
struct Run {
  size_t size = 0;
  char32_t value = 0;
};

Run runAt(std::string_view text, size_t pos) {
  text::Rune lead = text::DecodeRune(text, pos);
  const int n = leadLength(lead.value);
  if (n == 0) return {};
  std::string bytes(1, static_cast<char>(lead.value));
  size_t at = pos + static_cast<size_t>(lead.size);
  for (int k = 1; k < n; ++k) {
    text::Rune r = text::DecodeRune(text, at);
    unsigned char b = r.size > 0 ? byteOf(r.value) : 0;
    if (b < 0x80 || b > 0xBF) return {};
    bytes.push_back(static_cast<char>(b));
    at += static_cast<size_t>(r.size);
  }
  text::Rune decoded = text::DecodeRune(bytes, 0);
  if (decoded.size != n || !plausible(decoded.value)) return {};
  return {at - pos, decoded.value};
}

// Every run begins with the UTF-8 form of U+00C2-U+00F4, whose first byte is C3.
bool mayHold(std::string_view text) { return text.find('\xC3') != std::string_view::npos; }

}  // namespace

bool HasMojibake(std::string_view text) {
  if (!mayHold(text)) return false;
  for (size_t pos = 0; pos < text.size();) {
    if (runAt(text, pos).size > 0) return true;
    pos += static_cast<size_t>(std::max(1, text::DecodeRune(text, pos).size));
  }
  return false;
}

std::optional<std::string> UndoMojibake(std::string_view text) {
  if (!mayHold(text)) return std::nullopt;
  std::string out;
  bool found = false;
  for (size_t pos = 0; pos < text.size();) {
    if (Run run = runAt(text, pos); run.size > 0) {
      text::AppendRune(out, run.value);
      pos += run.size;
      found = true;
      continue;
    }
    const auto n = static_cast<size_t>(std::max(1, text::DecodeRune(text, pos).size));
    out.append(text.substr(pos, n));
    pos += n;
  }
  if (!found) return std::nullopt;
  return out;
}

}  // namespace lumora::analyzer
