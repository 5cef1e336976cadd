// Cue text as styled runs, for the writers of formats that carry styles as attributes
// rather than inline markup (TTML, SCC, EBU-STL). Understands the tags <i>, <b>, <u>,
// <font color="..."> and <br>, the override blocks {\i1} {\i0} {\b1} {\b0} {\u1} {\u0}
// {\c&HBBGGRR&} {\1c...} {\r} and {\anN} (in any format's text), and character references;
// every other tag and override is dropped. Unbalanced tags never fail: a closing tag
// without its opening does nothing. Pure; thread-safe.
//
//   Runs("{\\an8}a <i>b</i>")  -> an 8, one line: {"a ", plain}, {"b", italic}
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora::markup {

struct RunStyle {
  bool italic = false;
  bool bold = false;
  bool underline = false;
  std::string color;  // as written: "#ff0", "#FFFF00", "yellow"; "" for the default
  bool operator==(const RunStyle&) const = default;
};

// Text in one style; never holds a line feed.
struct Run {
  std::string text;
  RunStyle style;
  bool operator==(const Run&) const = default;
};

struct StyledLines {
  int an = 2;  // the {\anN} position: 1-3 bottom, 4-6 middle, 7-9 top; 2 when none is given
  std::vector<std::vector<Run>> lines;  // at least one line, which may hold no run
  bool operator==(const StyledLines&) const = default;
};

StyledLines Runs(std::string_view cue);

// The runs' text without styles, lines joined by "\n".
std::string PlainText(const StyledLines& s);

}  // namespace lumora::markup
