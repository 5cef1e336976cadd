// Markup conversion of one cue text between the HTML-like family (srt, vtt) and the
// override-block family (ass, ssa).
#include <array>
#include <string>
#include <string_view>

#include "convert/convert.h"
#include "format/format.h"
#include "markup/markup.h"
#include "text/unicode.h"

namespace lumora::convert {
namespace {

struct Switch {
  std::string_view on;    // override block
  std::string_view off;
  std::string_view open;  // HTML tag
  std::string_view close;
};

// Bold, italic and underline, in the order they are converted.
constexpr std::array<Switch, 3> kSwitches{{
    {"{\\b1}", "{\\b0}", "<b>", "</b>"},
    {"{\\i1}", "{\\i0}", "<i>", "</i>"},
    {"{\\u1}", "{\\u0}", "<u>", "</u>"},
}};

using format::IsScript;

// Every format outside the script family marks text up as SubRip does (<i>, <b>, <font>).
bool isTagged(std::string_view f) { return format::Find(f) != nullptr && !IsScript(f); }

// Removes every override block: a "{" up to the next "}". An unclosed "{" stays.
std::string dropBlocks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    size_t open = s.find('{', pos);
    size_t close = open == std::string_view::npos ? open : s.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(s.substr(pos, open - pos));
    pos = close + 1;
  }
  out.append(s.substr(pos));
  return out;
}

std::string scriptToTags(std::string_view cue) {
  if (cue.find('{') == std::string_view::npos) return std::string(cue);
  std::string s(cue);
  for (const Switch& w : kSwitches) {
    s = text::ReplaceAll(s, w.on, w.open);
    s = text::ReplaceAll(s, w.off, w.close);
  }
  return dropBlocks(s);
}

std::string tagsToScript(std::string_view cue) {
  if (cue.find('<') == std::string_view::npos) return std::string(cue);
  std::string s(cue);
  for (const Switch& w : kSwitches) {
    s = text::ReplaceAll(s, w.open, w.on);
    s = text::ReplaceAll(s, w.close, w.off);
  }
  return markup::StripHTML(s);
}

// Line feeds become the ASS hard break \N.
std::string hardBreaks(std::string s) {
  if (s.find('\n') == std::string::npos) return s;
  return text::ReplaceAll(s, "\n", "\\N");
}

}  // namespace

std::string CueText(std::string_view cue, std::string_view from, std::string_view to) {
  std::string s;
  // The readers of the other families (TTML, SCC, EBU-STL) write HTML-like tags too.
  bool tagged = isTagged(from);
  if (IsScript(from) && format::IsBlocks(to)) {
    s = scriptToTags(cue);
  } else if (tagged && IsScript(to)) {
    s = tagsToScript(cue);
  } else {
    s = std::string(cue);
  }
  if (IsScript(to)) s = hardBreaks(std::move(s));
  return s;
}

}  // namespace lumora::convert
