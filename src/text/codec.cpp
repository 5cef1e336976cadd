/*
 * Converts whole strings between UTF-8 and Windows-1252 or UTF-16 in one pass, one code point at a
 * time. DecodeRune and AppendRune handle the UTF-8 side. Both Windows-1252 directions share one
 * table for bytes 0x80-0x9F and take other bytes as equal to their code points. Only the
 * Windows-1252 encoder can fail; the other functions write U+FFFD for input they cannot read.
 */
#include "text/codec.h"

#include <array>

#include "text/unicode.h"

namespace lumora::text {

namespace {

// Code page 1252, bytes 0x80-0x9F; 0 marks the five undefined bytes.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::string DecodeWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (unsigned char b : bytes) {
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else if (b < 0xA0) {
      char16_t c = kHigh[b - 0x80];
      AppendRune(out, c ? c : kReplacement);
    } else {
      AppendRune(out, b);
    }
  }
  return out;
}

Result<std::string> EncodeWindows1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    Rune r = DecodeRune(utf8, i);
    // A U+FFFD really present in the text is three bytes long, so size 1 marks an invalid byte.
    bool bad = r.value == kReplacement && r.size == 1;
    i += r.size;
    if (!bad && (r.value < 0x80 || (r.value >= 0xA0 && r.value <= 0xFF))) {
      out.push_back(static_cast<char>(r.value));
      continue;
    }
    // The index in kHigh gives the byte: U+2122 is at index 25, so it becomes 0x99. Zero entries
    // are skipped, so no rune maps to an undefined byte.
    size_t k = 0;
    while (!bad && k < kHigh.size() && (kHigh[k] == 0 || kHigh[k] != r.value)) ++k;
    if (bad || k == kHigh.size()) return Fail("encoding: rune not supported by encoding.");
    out.push_back(static_cast<char>(0x80 + k));
  }
  return out;
}

std::string DecodeUTF16(std::string_view bytes, bool big_endian) {
  size_t i = 0;
  if (bytes.size() >= 2) {
    auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    if (b0 == 0xFF && b1 == 0xFE) {
      big_endian = false;
      i = 2;
    } else if (b0 == 0xFE && b1 == 0xFF) {
      big_endian = true;
      i = 2;
    }
  }
  auto unit = [&](size_t at) -> char32_t {
    auto a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
    return big_endian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
  };
  std::string out;
  out.reserve(bytes.size());
  while (i + 1 < bytes.size()) {
    char32_t u = unit(i);
    i += 2;
    // A high surrogate without a low one after it consumes only itself, so the next unit is read
    // afresh. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size()) {
      char32_t lo = unit(i);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        i += 2;
        AppendRune(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        continue;
      }
    }
    AppendRune(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
  }
  if (i < bytes.size()) AppendRune(out, kReplacement);  // final odd byte
  return out;
}

std::string EncodeUTF16LE(std::string_view utf8) {
  std::string out;
  // An upper bound: no UTF-8 byte yields more than two output bytes, and the mark takes two.
  out.reserve(2 + utf8.size() * 2);
  out += "\xFF\xFE";
  auto put = [&](char32_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  for (size_t i = 0; i < utf8.size();) {
    Rune r = DecodeRune(utf8, i);
    i += r.size;
    if (r.value >= 0x10000) {
      // U+1F600 leaves v = 0xF600, whose top ten bits give D83D and low ten DE00.
      char32_t v = r.value - 0x10000;
      put(0xD800 + (v >> 10));
      put(0xDC00 + (v & 0x3FF));
    } else {
      put(r.value);
    }
  }
  return out;
}

}  // namespace lumora::text
