// The line reader of ASS and SSA: only the events section is interpreted (its Format line
// and Dialogue lines); every other line is kept verbatim in the header.
#include <array>
#include <optional>
#include <vector>

#include "parser/issues.h"
#include "parser/lines.h"
#include "parser/parser.h"
#include "parser/readers.h"
#include "text/memory.h"
#include "text/unicode.h"

namespace lumora::parser {
namespace {

constexpr std::array<std::string_view, 10> kDefaultFormat = {
    "Layer", "Start", "End", "Style", "Name", "MarginL", "MarginR", "MarginV", "Effect", "Text"};

enum class Role { Other, Start, End, Text };

// What each column of the current event format means, and whether Dialogue lines can be
// read with it.
struct Layout {
  std::vector<Role> roles;
  bool usable = false;
};

// Compares s with an ASCII word ignoring letter case by the simple Unicode mappings.
bool equalFold(std::string_view s, std::string_view ascii) {
  size_t i = 0, j = 0;
  for (; i < s.size() && j < ascii.size(); ++j) {
    text::Rune r = text::DecodeRune(s, i);
    if (text::ToLower(text::ToUpper(r.value)) != text::ToLower(char32_t(ascii[j]))) return false;
    i += static_cast<size_t>(r.size);
  }
  return i == s.size() && j == ascii.size();
}

Layout layoutOf(const std::vector<std::string>& names) {
  Layout l;
  bool start = false, end = false, text = false;
  for (const std::string& name : names) {
    std::string lower = text::ToLower(name);
    Role role = lower == "start" ? Role::Start
                : lower == "end" ? Role::End
                : lower == "text" ? Role::Text
                                  : Role::Other;
    start |= role == Role::Start;
    end |= role == Role::End;
    text |= role == Role::Text;
    l.roles.push_back(role);
  }
  l.usable = start && end && text && !names.empty() && equalFold(names.back(), "Text");
  return l;
}

struct Reader {
  model::Document& doc;
  std::optional<Layout> layout;         // of doc.EventFormat; recomputed when it changes
  std::vector<std::string_view> parts;  // the current Dialogue line's values, reused
};

void readFormat(Reader& r, std::string_view t, int64_t number) {
  if (!r.doc.Entries.empty()) addBlock(r.doc, Problem::MultipleEventFormats, number, t);
  std::string_view rest = text::TrimSpace(t.substr(std::string_view("Format:").size()));
  r.doc.EventFormat.clear();
  forEachSplit(rest, ',', [&](std::string_view name) {
    r.doc.EventFormat.emplace_back(text::TrimSpace(name));
  });
  r.layout.reset();
}

// Text with the hard breaks \N and \n as line feeds.
std::string cueText(std::string_view raw) {
  std::string out;
  out.resize_and_overwrite(raw.size(), [raw](char* p, size_t) {
    size_t n = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == 'N' || raw[i + 1] == 'n')) {
        p[n++] = '\n';
        ++i;
      } else {
        p[n++] = raw[i];
      }
    }
    return n;
  });
  return out;
}

// Splits s at commas into at most n parts (views into s); the last part keeps the rest.
void splitN(std::string_view s, size_t n, std::vector<std::string_view>& parts) {
  parts.clear();
  while (parts.size() + 1 < n) {
    // A plain loop: the values before the text are a few bytes each, too short for memchr.
    size_t comma = 0;
    while (comma < s.size() && s[comma] != ',') ++comma;
    if (comma == s.size()) break;
    parts.push_back(s.substr(0, comma));
    s.remove_prefix(comma + 1);
  }
  parts.push_back(s);
}

void readDialogue(Reader& r, std::string_view line, int64_t number) {
  model::Document& doc = r.doc;
  if (doc.EventFormat.empty()) {
    doc.EventFormat.assign(kDefaultFormat.begin(), kDefaultFormat.end());
    if (doc.Format == "ssa") doc.EventFormat[0] = "Marked";
  }
  if (!r.layout) r.layout = layoutOf(doc.EventFormat);
  if (!r.layout->usable) return addBlock(doc, Problem::EventFormatNeedsText, number, line);

  std::string_view rest = text::TrimLeft(line, " \t");
  if (rest.starts_with("Dialogue:")) rest.remove_prefix(std::string_view("Dialogue:").size());
  rest = text::TrimLeft(rest, " \t");
  std::vector<std::string_view>& parts = r.parts;
  splitN(rest, doc.EventFormat.size(), parts);
  if (parts.size() != doc.EventFormat.size()) {
    return addBlock(doc, Problem::MalformedDialogue, number, line);
  }

  model::Entry e;
  for (size_t i = 0; i < parts.size(); ++i) {
    Role role = r.layout->roles[i];
    if (role == Role::Text) e.Text = cueText(parts[i]);
    if (role != Role::Start && role != Role::End) continue;
    Result<int64_t> t = model::Time(parts[i]);
    e.Invalid |= !t.has_value();
    (role == Role::Start ? e.Start : e.End) = t.value_or(0);
  }
  e.Fields = model::Fields(parts);
  if (e.Invalid) addIssue(doc, Problem::InvalidDialogueTimestamp);
  e.Index = static_cast<int64_t>(doc.Entries.size()) + 1;
  e.Line = number;
  doc.Entries.push_back(std::move(e));
}

// An upper bound on the number of cues: every Dialogue line names itself.
size_t countDialogues(std::string_view text) {
  size_t n = 0;
  for (size_t i = text.find("Dialogue:"); i != std::string_view::npos;
       i = text.find("Dialogue:", i + 9)) {
    ++n;
  }
  return n;
}

}  // namespace

void parseASS(model::Document& doc, std::string_view text) {
  Reader r{doc, std::nullopt, {}};
  bool in_events = false;
  doc.Entries.reserve(doc.Entries.size() + countDialogues(text));
  text::PreferLargePages(doc.Entries.data(), doc.Entries.capacity() * sizeof(model::Entry));
  int64_t number = 0;  // of the line, from 1
  forEachLine(text, [&](std::string_view line) {
    ++number;
    std::string_view t = text::TrimSpace(line);
    if (t.starts_with("[")) in_events = equalFold(t, "[Events]");
    if (in_events && t.starts_with("Format:")) return readFormat(r, t, number);
    if (in_events && t.starts_with("Dialogue:")) return readDialogue(r, line, number);
    doc.Header.emplace_back(line);
    doc.HeaderAt.push_back(static_cast<int64_t>(doc.Entries.size()));
  });
}

}  // namespace lumora::parser
