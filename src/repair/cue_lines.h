// Internal: the lines of a cue text and their widths. ASS and SSA texts break lines with the
// escape "\N"; others with "\r\n" or "\n". A text is split at its own break and joined back
// with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "markup/markup.h"
#include "text/unicode.h"

namespace lumora::repair {

inline std::string_view LineBreakOf(std::string_view text) {
  if (text.find("\\N") != std::string_view::npos) return "\\N";
  if (text.find("\r\n") != std::string_view::npos) return "\r\n";
  return "\n";
}

// The lines as views into text.
inline std::vector<std::string_view> LineViews(std::string_view text, std::string_view lineBreak) {
  std::vector<std::string_view> lines;
  for (size_t from = 0;;) {
    const size_t at = text.find(lineBreak, from);
    lines.push_back(text.substr(from, at == std::string_view::npos ? at : at - from));
    if (at == std::string_view::npos) return lines;
    from = at + lineBreak.size();
  }
}

// Whether text may hold markup (tags, override blocks, references, escapes); most cues do
// not, and their width is their length in runes.
// (A loop, not find_first_of, which searches the set once for every byte.)
inline bool MayHoldMarkup(std::string_view text) {
  for (char c : text) {
    if (c == '<' || c == '{' || c == '&' || c == '\\') return true;
  }
  return false;
}

// markup::Visible, without its walk for a text that holds no markup.
inline int64_t Width(std::string_view text) {
  return MayHoldMarkup(text) ? markup::Visible(text)
                             : static_cast<int64_t>(text::RuneCount(text));
}

}  // namespace lumora::repair
