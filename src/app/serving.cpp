/*
 * Works out which bytes of a media file answer a Range header, and the file's MIME type.
 * ServeRange has parse read the header and then fits the result to the file's size. The two kinds
 * of failure differ: a header parse rejects gives the whole file with 200, while a well-formed
 * range with no bytes in this file gives 416.
 */
#include "app/serving.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "parser/parser.h"

namespace lumora::app {

namespace {

struct Asked {
  std::optional<uint64_t> first, last;  // "bytes=-N" has no first; "bytes=A-" no last
};

std::optional<uint64_t> number(std::string_view digits) {
  uint64_t n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Overflow shows in ec, and trailing characters as in "12x" show in end stopping early; both
  // reject the number.
  if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The one range the header asks for; none when it is not one well-formed byte range.
std::optional<Asked> parse(std::string_view header) {
  header = trimmed(header);
  constexpr std::string_view kUnit = "bytes=";
  if (header.size() < kUnit.size()) return std::nullopt;
  for (size_t i = 0; i < kUnit.size(); ++i) {
    // Setting bit 0x20 turns 'B' into 'b' and leaves '=' as it is.
    if ((header[i] | 0x20) != kUnit[i]) return std::nullopt;  // the unit in any letter case
  }
  std::string_view spec = trimmed(header.substr(kUnit.size()));
  size_t dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return std::nullopt;
  std::string_view a = spec.substr(0, dash), b = spec.substr(dash + 1);
  Asked out;
  // An empty side is allowed and stays unset, so "-500" gives only last = 500; a side with text
  // that is not a number rejects the header.
  if (!a.empty() && !(out.first = number(a))) return std::nullopt;
  if (!b.empty() && !(out.last = number(b))) return std::nullopt;
  if (!out.first && !out.last) return std::nullopt;
  if (out.first && out.last && *out.first > *out.last) return std::nullopt;
  return out;
}

// Both ends are inclusive, hence the + 1: first 0 and last 99 make 100 bytes.
Served part(uint64_t first, uint64_t last, uint64_t size) {
  return {206, first, last - first + 1,
          "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size)};
}

}  // namespace

Served ServeRange(std::string_view header, uint64_t size) {
  std::optional<Asked> asked = header.empty() ? std::nullopt : parse(header);
  if (!asked) return {200, 0, size, ""};
  const Served refused{416, 0, 0, "bytes */" + std::to_string(size)};
  if (!asked->first) {  // the last N bytes
    uint64_t n = *asked->last;
    if (n == 0 || size == 0) return refused;
    // With size 1000, N = 300 gives bytes 700 to 999. Testing n >= size first keeps the unsigned
    // subtraction from wrapping.
    return part(n >= size ? 0 : size - n, size - 1, size);
  }
  if (*asked->first >= size) return refused;
  // The check above leaves size at least 1, so size - 1 cannot wrap. With size 1000,
  // "bytes=900-2000" ends at 999 and has 100 bytes.
  uint64_t last = asked->last ? std::min(*asked->last, size - 1) : size - 1;
  return part(*asked->first, last, size);
}

std::string_view MediaType(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kTypes = {{
      {"webm", "video/webm"},       {"mkv", "video/x-matroska"}, {"mka", "audio/x-matroska"},
      {"mp4", "video/mp4"},         {"m4v", "video/mp4"},        {"m4a", "audio/mp4"},
      {"mov", "video/quicktime"},   {"ogg", "audio/ogg"},        {"oga", "audio/ogg"},
      {"opus", "audio/ogg"},        {"mp3", "audio/mpeg"},       {"aac", "audio/aac"},
      {"wav", "audio/wav"},         {"flac", "audio/flac"},      {"avi", "video/x-msvideo"},
      {"wmv", "video/x-ms-wmv"},    {"mpg", "video/mpeg"},       {"mpeg", "video/mpeg"},
      {"ts", "video/mp2t"},         {"m2ts", "video/mp2t"},      {"mts", "video/mp2t"},
      {"flv", "video/x-flv"},
  }};
  // The comparison below is exact, so the extension must come in the table's form: lower case,
  // without the dot.
  const std::string ext = parser::Extension(path);
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace lumora::app
