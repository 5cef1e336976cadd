// Internal: the lines of a cue text. ASS and SSA texts break lines with the escape "\N";
// others with "\r\n" or "\n". A text is split at its own break and joined back with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/unicode.h"

namespace lumora::repair {

inline std::string_view LineBreakOf(std::string_view text) {
  if (text.find("\\N") != std::string_view::npos) return "\\N";
  if (text.find("\r\n") != std::string_view::npos) return "\r\n";
  return "\n";
}

inline std::vector<std::string> LinesOf(std::string_view text, std::string_view lineBreak) {
  return text::Split(text, lineBreak);
}

}  // namespace lumora::repair
