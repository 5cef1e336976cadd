#include "markup/entities.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "text/unicode.h"

namespace lumora::markup {
namespace {

struct NamedRef {
  std::string_view name;  // without "&"; with ";" unless it is a legacy name
  char32_t first;
  char32_t second;  // 0 when the reference stands for one code point
};

constexpr NamedRef kNamed[] = {
#include "markup/entities_table.inc"
};

constexpr size_t longestLegacy() {
  size_t n = 0;
  for (const NamedRef& r : kNamed) {
    if (r.name.back() != ';') n = std::max(n, r.name.size());
  }
  return n;
}
// The longest legacy name (recognised without ";"), in bytes.
constexpr size_t kMaxLegacy = longestLegacy();
static_assert(std::is_sorted(std::begin(kNamed), std::end(kNamed),
                             [](const NamedRef& a, const NamedRef& b) { return a.name < b.name; }));

// What the numeric references 0x80-0x9F stand for (the Windows-1252 row); the five
// positions the code page leaves undefined keep their own value.
constexpr std::array<char32_t, 32> kC1{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const NamedRef* findNamed(std::string_view name) {
  auto it = std::lower_bound(std::begin(kNamed), std::end(kNamed), name,
                             [](const NamedRef& r, std::string_view n) { return r.name < n; });
  return it != std::end(kNamed) && it->name == name ? it : nullptr;
}

bool isAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char32_t numericValue(uint32_t v) {
  if (v >= 0x80 && v <= 0x9F) return kC1[v - 0x80];
  if (v == 0 || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return text::kReplacement;
  return v;
}

// Decodes "&#..." at text[at]; returns the bytes consumed, 0 when there are no digits.
size_t decodeNumeric(std::string_view text, size_t at, std::string& out) {
  size_t i = at + 2;
  int base = 10;
  if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  }
  size_t digitsFrom = i;
  uint32_t v = 0;
  for (; i < text.size(); ++i) {
    int d = base == 16 ? hexValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) break;
    v = std::min<uint32_t>(v * base + d, 0x110000);  // saturates above the Unicode range
  }
  if (i == digitsFrom) return 0;
  if (i < text.size() && text[i] == ';') ++i;
  text::AppendRune(out, numericValue(v));
  return i - at;
}

// Decodes a named reference at text[at] (the longest name in the table that the text starts
// with); returns the bytes consumed, 0 when none matches.
size_t decodeNamed(std::string_view text, size_t at, std::string& out) {
  size_t i = at + 1;
  while (i < text.size() && isAlnum(text[i])) ++i;
  std::string_view run = text.substr(at + 1, i - at - 1);
  const NamedRef* ref = nullptr;
  size_t used = 0;
  if (i < text.size() && text[i] == ';') {
    ref = findNamed(text.substr(at + 1, run.size() + 1));
    used = run.size() + 1;
  }
  for (size_t n = std::min(run.size(), kMaxLegacy); ref == nullptr && n > 0; --n) {
    ref = findNamed(run.substr(0, n));
    used = n;
  }
  if (ref == nullptr) return 0;
  text::AppendRune(out, ref->first);
  if (ref->second != 0) text::AppendRune(out, ref->second);
  return used + 1;
}

}  // namespace

std::string DecodeEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(text.substr(i, amp - i));
    size_t used = amp + 1 < text.size() && text[amp + 1] == '#' ? decodeNumeric(text, amp, out)
                                                                : decodeNamed(text, amp, out);
    if (used == 0) {
      out.push_back('&');
      used = 1;
    }
    i = amp + used;
  }
  out.append(text.substr(i));
  return out;
}

}  // namespace lumora::markup
