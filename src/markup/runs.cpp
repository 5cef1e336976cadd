/*
 * Turns cue text with inline tags and brace blocks into lines of styled text runs, and joins such
 * lines back into plain text. One left-to-right scan cuts the text at newlines and tokens. Text
 * before a token is stored under the state in force up to there, and only then does the token
 * change that state. The state carries over line breaks, so a span opened on one line still styles
 * the next.
 */
#include "markup/runs.h"

#include <algorithm>

#include "markup/entities.h"
#include "text/unicode.h"

namespace lumora::markup {
namespace {

// The style as the tags seen so far leave it: counts, so that nested tags of one kind
// close in turn, and a stack of colours.
struct State {
  int italic = 0, bold = 0, underline = 0;
  std::vector<std::string> colors;
  RunStyle style() const {
    return RunStyle{italic > 0, bold > 0, underline > 0, colors.empty() ? "" : colors.back()};
  }
};

void dec(int& n) { n = std::max(0, n - 1); }

// The value of an attribute in a tag's text: color="x", color='x' or color=x.
std::string attribute(std::string_view tag, std::string_view name) {
  std::string lower = text::ToLowerASCII(tag);
  size_t at = lower.find(name);
  while (at != std::string::npos) {
    size_t eq = at + name.size();
    while (eq < lower.size() && lower[eq] == ' ') ++eq;
    if (eq < lower.size() && lower[eq] == '=') {
      size_t v = eq + 1;
      while (v < tag.size() && tag[v] == ' ') ++v;
      if (v < tag.size() && (tag[v] == '"' || tag[v] == '\'')) {
        size_t end = tag.find(tag[v], v + 1);
        return std::string(tag.substr(v + 1, end == std::string_view::npos ? end : end - v - 1));
      }
      size_t end = tag.find_first_of(" >", v);
      return std::string(tag.substr(v, end == std::string_view::npos ? end : end - v));
    }
    // The name occurred without "=" after it, so the search goes on: in <font class=color
    // color=red> the first hit is passed over and the second gives red.
    at = lower.find(name, at + 1);
  }
  return "";
}

// One HTML-like tag; returns true for a line break.
bool applyTag(State& s, std::string_view tag) {
  // Runs passes "<", a letter or slash, and a later ">", so the tag has at least three bytes and
  // the length cannot wrap.
  std::string_view inner = text::TrimSpace(tag.substr(1, tag.size() - 2));
  bool closing = !inner.empty() && inner.front() == '/';
  if (closing) inner = text::TrimSpace(inner.substr(1));
  size_t end = inner.find_first_of(" \t/.");
  std::string name = text::ToLowerASCII(inner.substr(0, end));
  if (name == "br") return true;
  int* count = name == "i" ? &s.italic : name == "b" ? &s.bold : name == "u" ? &s.underline : nullptr;
  if (count != nullptr) {
    // dec stops at zero, so a stray closing tag does not cancel a later opening one.
    closing ? dec(*count) : void(++*count);
  } else if (name == "font") {
    if (closing) {
      if (!s.colors.empty()) s.colors.pop_back();
    } else {
      std::string c = attribute(tag, "color");
      // A font without a colour pushes the current one again, so that its closing tag pops its own
      // entry and not the outer font's.
      s.colors.push_back(c.empty() && !s.colors.empty() ? s.colors.back() : c);
    }
  }
  return false;
}

// "&HBBGGRR&" (or without the final &) as "#rrggbb".
std::string assColor(std::string_view v) {
  if (v.starts_with("&H") || v.starts_with("&h")) v.remove_prefix(2);
  while (!v.empty() && v.back() == '&') v.remove_suffix(1);
  if (v.size() < 6) v = std::string_view();
  // Keeps the last six digits, which drops a leading alpha pair, then swaps the pairs: "&H0000FF&"
  // gives "#ff0000". Shorter values give an empty colour.
  std::string_view bgr = v.substr(v.size() - std::min<size_t>(v.size(), 6));
  if (bgr.size() != 6) return "";
  return "#" + text::ToLowerASCII(std::string(bgr.substr(4, 2)) + std::string(bgr.substr(2, 2)) +
                                  std::string(bgr.substr(0, 2)));
}

// One override block's switches, each starting with a backslash.
void applyBlock(State& s, int& an, std::string_view block) {
  size_t pos = 0;
  while ((pos = block.find('\\', pos)) != std::string_view::npos) {
    std::string_view sw = block.substr(pos + 1);
    size_t end = sw.find('\\');
    sw = sw.substr(0, end);
    pos += 1;
    // Matches the prefix plus exactly one character, so "b1" is taken but "b700" and "bord2" are
    // not. A 1 keeps a higher count, leaving nested tags to close in turn; a 0 drops them all.
    auto flag = [&](std::string_view prefix, int& n) {
      if (sw.size() != prefix.size() + 1 || !sw.starts_with(prefix)) return false;
      if (sw.back() == '0') n = 0;
      if (sw.back() == '1') n = std::max(n, 1);
      return true;
    };
    if (sw.size() == 3 && sw.starts_with("an") && sw[2] >= '1' && sw[2] <= '9') {
      an = sw[2] - '0';
    } else if (flag("i", s.italic) || flag("b", s.bold) || flag("u", s.underline)) {
    } else if (sw.starts_with("c&") || sw.starts_with("1c&")) {
      std::string c = assColor(sw.substr(sw.find('&')));
      // Replaces the whole stack, so colours of fonts still open do not come back.
      s.colors.assign(1, c);
    } else if (sw == "r") {
      // The alignment in an lives outside State and survives this reset.
      s = State{};
    }
  }
}

void addText(StyledLines& out, std::string_view piece, const State& s) {
  if (piece.empty()) return;
  std::string decoded = piece.find('&') == std::string_view::npos ? std::string(piece)
                                                                  : DecodeEntities(piece);
  decoded = text::ReplaceAll(decoded, "\\h", "\xC2\xA0");
  std::vector<Run>& line = out.lines.back();
  RunStyle style = s.style();
  // Equal neighbours merge: "a<b></b>b" becomes one run "ab".
  if (!line.empty() && line.back().style == style) {
    line.back().text += decoded;
  } else {
    line.push_back(Run{std::move(decoded), std::move(style)});
  }
}

}  // namespace

StyledLines Runs(std::string_view cue) {
  StyledLines out;
  // addText writes to lines.back(), so one line must exist from the start; an empty cue yields one
  // empty line.
  out.lines.emplace_back();
  State s;
  size_t i = 0, from = 0;
  auto flush = [&](size_t to) { addText(out, cue.substr(from, to - from), s); };
  while (i < cue.size()) {
    char c = cue[i];
    size_t close = std::string_view::npos;
    // A "<" before a space or digit, as in "3 < 5", stays text, and so does a token that is never
    // closed.
    if (c == '<' && i + 1 < cue.size() &&
        (cue[i + 1] == '/' || text::IsLetter(static_cast<unsigned char>(cue[i + 1])))) {
      close = cue.find('>', i);
    } else if (c == '{') {
      close = cue.find('}', i);
    }
    if (c == '\n') {
      flush(i);
      out.lines.emplace_back();
      from = ++i;
    } else if (close != std::string_view::npos) {
      flush(i);
      std::string_view token = cue.substr(i, close - i + 1);
      if (c == '<' && applyTag(s, token)) out.lines.emplace_back();
      if (c == '{') applyBlock(s, out.an, token.substr(1, token.size() - 2));
      // Skips the token whether or not it was recognised, so unknown tags leave no text.
      i = from = close + 1;
    } else {
      ++i;
    }
  }
  flush(cue.size());
  return out;
}

std::string PlainText(const StyledLines& s) {
  std::string out;
  for (size_t i = 0; i < s.lines.size(); ++i) {
    if (i > 0) out += '\n';
    for (const Run& r : s.lines[i]) out += r.text;
  }
  return out;
}

}  // namespace lumora::markup
