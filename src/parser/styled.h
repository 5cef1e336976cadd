// Cue text from styled runs, for the readers of formats that carry styles as attributes
// (TTML, SCC, EBU-STL): italics, bold, underline and colour become the tags the rest of
// the system understands (<i>, <b>, <u>, <font color="...">), opened and closed so that
// they nest; a position other than bottom centre becomes a leading {\anN}. A "<" of the
// text is written "&lt;" so that it is never taken for a tag. Internal to the parser.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora::parser {

struct RunStyle {
  bool italic = false;
  bool bold = false;
  bool underline = false;
  std::string color;  // "" for the default colour
  bool operator==(const RunStyle&) const = default;
};

class StyledText {
 public:
  // Text in style; "\n" in text is a line break.
  void append(std::string_view text, const RunStyle& style);
  void lineBreak();
  // The cue text with every tag closed and, when an is 1-9 and not 2 (bottom centre), a
  // leading {\anN}. The builder is empty again afterwards.
  std::string finish(int an = 2);
  bool empty() const { return out_.empty(); }

 private:
  enum Tag { Font, Bold, Italic, Underline };
  void restyle(const RunStyle& s);
  void open(Tag t, const RunStyle& s);
  void close();

  std::string out_;
  std::vector<Tag> openTags_;
  RunStyle current_;
};

}  // namespace lumora::parser
