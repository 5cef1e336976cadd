// The hearing-impaired step (see delivery.h): sound descriptions in brackets or parentheses,
// speaker labels in capitals before a colon and music-note lines go; markup tokens stay,
// dialogue dashes are kept right, and a cue with nothing left goes.
#include <algorithm>
#include <string_view>

#include "analyzer/analyzer.h"
#include "markup/markup.h"
#include "repair/cue_lines.h"
#include "repair/delivery.h"
#include "repair/fix.h"
#include "text/format.h"

namespace lumora::repair {
namespace {

constexpr size_t kMaxLabel = 30;  // runes of a speaker label

// Bytes a cue needs before anything here can apply: brackets, a colon, a music note (U+266A
// to U+266C all begin E2 99). (A loop, not find_first_of, which searches the set once for
// every byte.)
bool mayHold(std::string_view t) {
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '[' || c == '(' || c == ':') return true;
    if (c == '\xE2' && i + 1 < t.size() && t[i + 1] == '\x99') return true;
  }
  return false;
}

bool musicNote(char32_t r) { return r >= 0x266A && r <= 0x266C; }

// The dialogue of s without its bracketed runs; closer is the bracket awaited, kept across
// the calls for one cue so that a description may span markup and lines. Brackets are ASCII,
// which no byte of a longer UTF-8 sequence equals, so the walk is by bytes.
std::string dropBrackets(std::string_view s, char& closer) {
  std::string out;
  size_t from = 0;  // start of the stretch being kept
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (closer != 0) {
      if (c == closer) {
        closer = 0;
        from = i + 1;
      }
    } else if (c == '[' || c == '(') {
      out.append(s.substr(from, i - from));
      closer = c == '[' ? ']' : ')';
    }
  }
  if (closer == 0) out.append(s.substr(from));
  return out;
}

// Whether every bracket the plain text opens is closed, so removing runs loses no dialogue.
bool closed(std::string_view plain) {
  char closer = 0;
  for (char c : plain) {
    if (closer != 0) {
      if (c == closer) closer = 0;
    } else if (c == '[' || c == '(') {
      closer = c == '[' ? ']' : ')';
    }
  }
  return closer == 0;
}

// The length in bytes of a speaker label at the start of s ("MAN 2: " with its colon and
// the spaces after it), or 0: capital letters (two at least), digits, spaces and . ' - & #,
// then a colon followed by a space or the end.
size_t labelLength(std::string_view s) {
  size_t letters = 0, runes = 0;
  for (size_t i = 0; i < s.size() && runes <= kMaxLabel; ++runes) {
    text::Rune r = text::DecodeRune(s, i);
    i += static_cast<size_t>(r.size);
    if (r.value == U':') {
      if (letters < 2 || runes == 0 || (i < s.size() && s[i] != ' ')) return 0;
      while (i < s.size() && s[i] == ' ') ++i;
      return i;
    }
    if (text::IsLetter(r.value)) {
      if (!text::IsUpper(r.value)) return 0;
      ++letters;
    } else if (!text::IsDigit(r.value) &&
               std::u32string_view(U" .'-&#").find(r.value) == std::u32string_view::npos) {
      return 0;
    }
  }
  return 0;
}

// The leading spaces and dash of a line's dialogue ("- "), in bytes.
size_t dashPrefix(std::string_view s, bool withDash) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (!withDash || i >= s.size() || s[i] != '-') return i;
  ++i;
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

// Applies f to the first stretch of dialogue with something other than spaces in it.
template <class F>
std::string atDialogueStart(const std::string& line, F&& f) {
  bool done = false;
  return mapDialogue(line, [&](std::string_view s) {
    if (done || text::TrimSpace(s).empty()) return std::string(s);
    done = true;
    return f(s);
  });
}

std::string dropLabel(const std::string& line) {
  return atDialogueStart(line, [](std::string_view s) {
    const size_t keep = dashPrefix(s, true);
    return std::string(s.substr(0, keep)) + std::string(s.substr(keep + labelLength(s.substr(keep))));
  });
}

std::string dropDash(const std::string& line) {
  return atDialogueStart(line, [](std::string_view s) {
    return std::string(s.substr(dashPrefix(s, true)));
  });
}

// A line's plain text, trimmed: a view of the line itself when it holds no markup, else of
// holder, which keeps the plain text.
std::string_view plainTrimmed(std::string_view line, std::string& holder) {
  if (!MayHoldMarkup(line)) return text::TrimSpace(line);
  holder = analyzer::Plain(line);
  return text::TrimSpace(holder);
}

// markup::MapDialogue, without its walk for a text that holds no markup.
template <class F>
std::string mapDialogue(const std::string& text, F&& f) {
  if (!MayHoldMarkup(text)) return f(std::string_view(text));
  return markup::MapDialogue(text, f);
}

bool musicLine(std::string_view line) {
  std::string holder;
  const std::string_view p = plainTrimmed(line, holder);
  return !p.empty() && (musicNote(text::DecodeRune(p, 0).value) ||
                        musicNote(text::DecodeLastRune(p, p.size()).value));
}

// The override blocks of a line, which a dropped line hands on to the next one kept.
std::string overrides(std::string_view line) {
  std::string out;
  if (line.find('{') == std::string_view::npos) return out;
  for (const markup::Span& s : markup::FindAll(markup::TokenPattern(), line)) {
    if (line[s.start] == '{') out.append(line.substr(s.start, s.end - s.start));
  }
  return out;
}

bool nothingLeft(std::string_view line) {
  std::string holder;
  const std::string_view p = plainTrimmed(line, holder);
  return p.empty() || p == "-" || Width(text::TrimSpace(line)) == 0;
}

std::string withoutEmptySpans(std::string t) {
  if (t.find("></") == std::string::npos) return t;
  for (std::string_view pair : {"<i></i>", "<b></b>", "<u></u>"}) t = text::ReplaceAll(t, pair, "");
  return t;
}

}  // namespace

std::string HearingImpairedText(const std::string& text) {
  if (!mayHold(text)) return text;
  const std::string_view lineBreak = LineBreakOf(text);
  const std::vector<std::string_view> lines = LineViews(text, lineBreak);
  const bool brackets = closed(MayHoldMarkup(text) ? analyzer::Plain(text) : text);
  const auto dashed = std::count_if(lines.begin(), lines.end(), [](std::string_view l) {
    std::string holder;
    return plainTrimmed(l, holder).starts_with('-');
  });
  char closer = 0;
  std::vector<std::string> kept;
  std::string carried;
  bool changed = false;
  for (std::string_view line : lines) {
    std::string t = musicLine(line) ? std::string() : std::string(line);
    if (brackets) t = mapDialogue(t, [&](std::string_view s) { return dropBrackets(s, closer); });
    t = dropLabel(t);
    if (t == line) {
      kept.push_back(carried.empty() ? std::move(t) : carried + t);
      carried.clear();
      continue;
    }
    changed = true;
    t = withoutEmptySpans(std::move(t));
    if (nothingLeft(t)) {
      carried += overrides(line);
      continue;
    }
    kept.push_back(carried + normalize(t));
    carried.clear();
  }
  if (!changed) return text;
  if (dashed >= 2 && kept.size() == 1) kept[0] = dropDash(kept[0]);
  std::string out = withoutEmptySpans(text::Join(kept, lineBreak));
  if (MayHoldMarkup(out) && markup::Suspicious(out) && !markup::Suspicious(text)) {
    out = markup::Clean(out);
  }
  return nothingLeft(out) ? std::string() : out;
}

void RemoveHearingImpaired(model::Document& doc, Log& log) {
  size_t kept = 0;
  for (size_t i = 0; i < doc.Entries.size(); ++i) {
    model::Entry& e = doc.Entries[i];
    std::string t = e.Invalid ? e.Text : HearingImpairedText(e.Text);
    const std::string n = text::Itoa(static_cast<int64_t>(i) + 1);
    if (t.empty() && !e.Text.empty()) {
      log.push_back("Removed hearing-impaired entry " + n);
      continue;
    }
    if (t != e.Text) {
      log.push_back("Removed hearing-impaired text " + n);
      e.Text = std::move(t);
    }
    if (kept != i) doc.Entries[kept] = std::move(e);
    ++kept;
  }
  doc.Entries.erase(doc.Entries.begin() + static_cast<std::ptrdiff_t>(kept), doc.Entries.end());
}

}  // namespace lumora::repair
