// The ASS/SSA codec private data: the script up to the events' Format line.
#include "text/unicode.h"
#include "tracks/internal.h"

namespace lumora::tracks {
namespace {

constexpr std::string_view kDefaultFormat =
    "Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text";

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

std::vector<std::string> columns(std::string_view list) {
  std::vector<std::string> out;
  for (std::string_view v : SplitFields(list, SIZE_MAX)) out.push_back(trim(v));
  return out;
}

}  // namespace

std::vector<std::string_view> SplitFields(std::string_view s, size_t n) {
  std::vector<std::string_view> out;
  while (n > 1 && out.size() + 1 < n) {
    size_t comma = s.find(',');
    if (comma == std::string_view::npos) break;
    out.push_back(s.substr(0, comma));
    s.remove_prefix(comma + 1);
  }
  out.push_back(s);
  return out;
}

bool IsSSA(std::string_view header) {
  std::string lower = text::ToLower(header);
  return lower.find("[v4 styles]") != std::string::npos ||
         (lower.find("scripttype: v4.00") != std::string::npos &&
          lower.find("scripttype: v4.00+") == std::string::npos);
}

ScriptHeader ReadHeader(std::string_view header) {
  ScriptHeader h;
  bool events = false;
  size_t pos = 0;
  while (pos < header.size()) {
    size_t end = header.find('\n', pos);
    std::string_view line = header.substr(pos, end == std::string_view::npos ? end : end - pos);
    pos = end == std::string_view::npos ? header.size() : end + 1;
    std::string t = trim(line);
    h.text += t + "\n";
    std::string lower = text::ToLower(t);
    if (lower.starts_with("[")) events = lower == "[events]";
    if (events && lower.starts_with("format:")) {
      h.format = columns(std::string_view(t).substr(7));
      return h;
    }
  }
  if (!events) h.text += "\n[Events]\n";
  h.text += "Format: " + std::string(kDefaultFormat) + "\n";
  h.format = columns(kDefaultFormat);
  return h;
}

}  // namespace lumora::tracks
