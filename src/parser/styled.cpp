#include "parser/styled.h"

#include <algorithm>

namespace lumora::parser {
namespace {

bool has(const RunStyle& s, int tag) {
  switch (tag) {
    case 0:
      return !s.color.empty();
    case 1:
      return s.bold;
    case 2:
      return s.italic;
    default:
      return s.underline;
  }
}

}  // namespace

void StyledText::open(Tag t, const RunStyle& s) {
  switch (t) {
    case Font:
      out_ += "<font color=\"" + s.color + "\">";
      break;
    case Bold:
      out_ += "<b>";
      break;
    case Italic:
      out_ += "<i>";
      break;
    case Underline:
      out_ += "<u>";
      break;
  }
  openTags_.push_back(t);
}

void StyledText::close() {
  static constexpr std::string_view kClose[] = {"</font>", "</b>", "</i>", "</u>"};
  out_ += kClose[openTags_.back()];
  openTags_.pop_back();
}

// Closes the innermost tags until every open one is still wanted (a colour that changes
// counts as unwanted), then opens the missing ones in the order font, bold, italic,
// underline.
void StyledText::restyle(const RunStyle& s) {
  if (s == current_) return;
  auto wanted = [&](Tag t) { return has(s, t) && (t != Font || s.color == current_.color); };
  size_t keep = 0;
  while (keep < openTags_.size() && wanted(openTags_[keep])) ++keep;
  while (openTags_.size() > keep) close();
  for (Tag t : {Font, Bold, Italic, Underline}) {
    if (has(s, t) && std::find(openTags_.begin(), openTags_.end(), t) == openTags_.end()) {
      open(t, s);
    }
  }
  current_ = s;
}

void StyledText::append(std::string_view text, const RunStyle& style) {
  if (text.empty()) return;
  restyle(style);
  for (char c : text) {
    if (c == '<') {
      out_ += "&lt;";
    } else {
      out_ += c;
    }
  }
}

void StyledText::lineBreak() { out_ += '\n'; }

std::string StyledText::finish(int an) {
  while (!openTags_.empty()) close();
  current_ = RunStyle{};
  std::string text = std::move(out_);
  out_.clear();
  if (an != 2 && an >= 1 && an <= 9) text.insert(0, "{\\an" + std::to_string(an) + "}");
  return text;
}

}  // namespace lumora::parser
