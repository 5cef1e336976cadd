#include "markup/markup.h"

#include <algorithm>
#include <array>

#include "markup/entities.h"
#include "markup/patterns.h"
#include "text/unicode.h"

namespace lumora::markup {
namespace {

// The tags the system understands. A br is supported only as an opening tag.
struct TagRule {
  std::string_view name;
  bool isVoid;
};
constexpr std::array<TagRule, 10> kTagRules{{
    {"b", false}, {"i", false}, {"u", false}, {"c", false}, {"v", false},
    {"font", false}, {"lang", false}, {"ruby", false}, {"rt", false}, {"br", true},
}};

bool hasAngle(std::string_view s) {
  return s.find('<') != std::string_view::npos || s.find('>') != std::string_view::npos;
}

// The open tags of the walk in inspect.
struct opening {
  std::string name;
  size_t token;
};

}  // namespace

TagInfo Tag(std::string_view tagText) {
  std::string_view inner;
  if (tagText.size() >= 2) inner = tagText.substr(1, tagText.size() - 2);
  inner = text::TrimSpace(inner);
  TagInfo info;
  if (!inner.empty() && inner.front() == '/') {
    info.closing = true;
    inner = text::TrimSpace(inner.substr(1));
  }
  if (!info.closing && !inner.empty() && inner.front() >= '0' && inner.front() <= '9' &&
      re2::RE2::FullMatch(inner, timestampPattern())) {
    return {"timestamp", false, true, true};
  }
  if (!inner.empty() && inner.back() == '/') inner.remove_suffix(1);
  std::string_view field = text::FirstField(inner).first;
  if (field.empty()) return info;
  info.name = text::ToLower(field.substr(0, field.find('.')));
  for (const TagRule& rule : kTagRules) {
    if (rule.name != info.name) continue;
    info.isVoid = rule.isVoid;
    info.supported = !(rule.isVoid && info.closing);
  }
  return info;
}

Inspection Inspect(std::string_view text) {
  Inspection in;
  in.spans = tagSpans(text);
  in.keep.assign(in.spans.size(), false);
  in.breaks.assign(in.spans.size(), false);
  std::vector<opening> stack;
  size_t prevEnd = 0;
  for (size_t k = 0; k < in.spans.size(); ++k) {
    const Span& s = in.spans[k];
    if (hasAngle(text.substr(prevEnd, s.start - prevEnd))) in.suspicious = true;
    prevEnd = s.end;
    TagInfo t = Tag(text.substr(s.start, s.end - s.start));
    in.breaks[k] = t.name == "br";
    if (!t.supported || t.isVoid) {
      in.keep[k] = true;
      if (!t.supported) in.suspicious = true;
      continue;
    }
    if (t.closing) {
      // A ruby text ends implicitly where its ruby span ends.
      if (t.name == "ruby" && !stack.empty() && stack.back().name == "rt") {
        in.keep[stack.back().token] = true;
        stack.pop_back();
      }
      if (!stack.empty() && stack.back().name == t.name) {
        in.keep[stack.back().token] = in.keep[k] = true;
        stack.pop_back();
      } else {
        in.suspicious = true;
      }
      continue;
    }
    if (t.name == "rt" && (stack.empty() || stack.back().name != "ruby")) in.suspicious = true;
    stack.push_back({std::move(t.name), k});
  }
  if (hasAngle(text.substr(prevEnd))) in.suspicious = true;
  // A voice span opened at the very start of a cue may stay open.
  if (stack.size() == 1 && stack.front().name == "v" &&
      text::TrimSpace(text.substr(0, in.spans[stack.front().token].start)).empty()) {
    in.keep[stack.front().token] = true;
    stack.clear();
  }
  if (!stack.empty()) in.suspicious = true;
  return in;
}

bool Suspicious(std::string_view text, const Inspection& in) {
  if (in.suspicious) return true;
  ptrdiff_t opened = 0;  // "{" less "}", in one pass
  for (char c : text) opened += (c == '{') - (c == '}');
  return opened != 0;
}

bool Suspicious(std::string_view text) { return Suspicious(text, Inspect(text)); }

std::string Clean(std::string_view text) {
  Inspection in = Inspect(text);
  std::string out;
  out.reserve(text.size());
  size_t prevEnd = 0;
  for (size_t k = 0; k < in.spans.size(); ++k) {
    if (in.keep[k]) continue;
    out.append(text.substr(prevEnd, in.spans[k].start - prevEnd));
    prevEnd = in.spans[k].end;
  }
  out.append(text.substr(prevEnd));
  return out;
}

namespace {

// Whether a tag's bytes hold "br" in any case: a tag without them is no br tag, which spares
// classifying it.
bool mayBeBreak(std::string_view tag) {
  for (size_t i = 0; i + 1 < tag.size(); ++i) {
    if ((tag[i] | 0x20) == 'b' && (tag[i + 1] | 0x20) == 'r') return true;
  }
  return false;
}

// One pass of StripHTML over the given tags of text. breaks tells which tags are br tags;
// when it is empty, each tag is classified here.
std::string stripOnce(std::string_view text, const std::vector<Span>& spans,
                      const std::vector<bool>& breaks) {
  std::string out;
  out.reserve(text.size());
  size_t prevEnd = 0;
  for (size_t k = 0; k < spans.size(); ++k) {
    const Span& s = spans[k];
    out.append(text.substr(prevEnd, s.start - prevEnd));
    const std::string_view tag = text.substr(s.start, s.end - s.start);
    const bool br = breaks.empty() ? mayBeBreak(tag) && Tag(tag).name == "br" : breaks[k];
    if (br) out.push_back('\n');
    prevEnd = s.end;
  }
  out.append(text.substr(prevEnd));
  return out;
}

}  // namespace

// Removing a tag can pair a quote before it with a quote after it and so expose a new tag
// (one pass over <"<"'">"> leaves <"">); passes repeat until no tag is left. Every pass
// that finds a tag shrinks the text, so an unchanged size means the result is tag-free.
std::string StripHTML(std::string_view text, const Inspection& in) {
  std::string out = stripOnce(text, in.spans, in.breaks);
  while (out.find('<') != std::string::npos && out.find('>') != std::string::npos) {
    std::string next = stripOnce(out, tagSpans(out), {});
    if (next.size() == out.size()) break;
    out = std::move(next);
  }
  return out;
}

std::string StripHTML(std::string_view text) {
  Inspection in;
  in.spans = tagSpans(text);
  return StripHTML(text, in);
}

std::string MapDialogue(std::string_view text, const TextMap& f) {
  std::string out;
  out.reserve(text.size());
  size_t prevEnd = 0;
  for (const Span& s : tokenSpans(text)) {
    out.append(f(text.substr(prevEnd, s.start - prevEnd)));
    out.append(text.substr(s.start, s.end - s.start));
    prevEnd = s.end;
  }
  out.append(f(text.substr(prevEnd)));
  return out;
}

int64_t Visible(std::string_view text) {
  std::string noBlocks;
  noBlocks.reserve(text.size());
  size_t prevEnd = 0;
  for (const Span& s : tokenSpans(text)) {
    if (text[s.start] != '{') continue;
    noBlocks.append(text.substr(prevEnd, s.start - prevEnd));
    prevEnd = s.end;
  }
  noBlocks.append(text.substr(prevEnd));
  const std::string stripped = StripHTML(noBlocks);
  if (stripped.find('&') == std::string::npos) return static_cast<int64_t>(text::RuneCount(stripped));
  return static_cast<int64_t>(text::RuneCount(DecodeEntities(stripped)));
}

namespace {

// Appends the white-space runs of text[from, to) to out.
void scanGaps(std::string_view text, size_t from, size_t to, std::vector<Boundary>& out) {
  size_t i = from;
  while (i < to) {
    // ASCII bytes, most of any text, are told apart without decoding.
    const auto c = static_cast<unsigned char>(text[i]);
    const text::Rune r = c < 0x80 ? text::Rune{c, 1} : text::DecodeRune(text.substr(0, to), i);
    size_t next = i + static_cast<size_t>(r.size > 0 ? r.size : 1);
    if (!text::IsSpace(r.value)) {
      i = next;
      continue;
    }
    if (!out.empty() && out.back().end == i && out.back().start >= from) {
      out.back().end = next;
    } else {
      out.push_back({i, next});
    }
    i = next;
  }
}

}  // namespace

std::vector<Boundary> Boundaries(std::string_view text) {
  std::vector<Boundary> out;
  size_t cursor = 0;
  for (const Span& s : tokenSpans(text)) {
    scanGaps(text, cursor, s.start, out);
    cursor = s.end;
  }
  scanGaps(text, cursor, text.size(), out);
  return out;
}

}  // namespace lumora::markup
