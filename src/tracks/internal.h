// Internal to tracks: the ASS/SSA codec private data, and splitting packet fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora::tracks {

// The script header of an ASS/SSA track: the text up to and including the events' Format
// line (added with the default columns when the header has none), and those columns.
struct ScriptHeader {
  std::string text;
  std::vector<std::string> format;
};
ScriptHeader ReadHeader(std::string_view header);
// Whether a script header is SSA's (ScriptType v4.00, or a [V4 Styles] section).
bool IsSSA(std::string_view header);
// s split at the first n - 1 commas into n values (fewer when s has fewer commas).
std::vector<std::string_view> SplitFields(std::string_view s, size_t n);

}  // namespace lumora::tracks
