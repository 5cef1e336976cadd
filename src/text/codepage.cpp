/*
 * Builds a byte-to-character table by putting each of the 256 byte values through iconv alone,
 * then encodes by searching that table. The lowest byte wins when two stand for one character.
 */
#include "text/codepage.h"

#include <iconv.h>

#include <cstring>

namespace lumora::text {

std::optional<CodePage> LoadCodePage(const std::string& iconvName) {
  iconv_t cd = iconv_open("UTF-32LE", iconvName.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  CodePage page{};
  bool single = true;
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    char out[8];
    char* ip = &in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh state for each byte
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) continue;
    if (sizeof out - ol != 4) {
      // No output leaves the entry 0 without ruling the page out; output of any other length than
      // one character does.
      single = sizeof out - ol == 0 ? single : false;
      continue;
    }
    uint32_t c;
    std::memcpy(&c, out, 4);
    page[static_cast<size_t>(b)] = c;
  }
  iconv_close(cd);
  // A multi-byte encoding (UTF-16, say) decodes no byte on its own.
  if (!single || page['A'] == 0) return std::nullopt;
  return page;
}

std::optional<uint8_t> EncodeByte(const CodePage& page, char32_t c) {
  // 0 marks an unassigned byte, so searching for it would match a gap.
  if (c == 0) return std::nullopt;
  for (size_t b = 0; b < page.size(); ++b) {
    if (page[b] == c) return static_cast<uint8_t>(b);
  }
  return std::nullopt;
}

}  // namespace lumora::text
