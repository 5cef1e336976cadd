// Arbitrary text and limits through every markup function and the scanner. Besides crashes
// and sanitizer reports, it aborts when one of these properties fails:
//   Clean never adds bytes; StripHTML leaves no tag; MapDialogue with the identity returns
//   its input; both halves of a successful Split are not suspicious; a successful Wrap has
//   no more lines than allowed and no line wider than the limit unless it is one word.
// Input: byte 0 = line limit, byte 1 = line count, the rest is the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analyzer/analyzer.h"
#include "markup/editing.h"
#include "markup/entities.h"
#include "markup/markup.h"
#include "model/model.h"

namespace {

using namespace lumora;

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

int64_t breaksIn(std::string_view gap) {
  if (gap.find_first_of("\r\n") == std::string_view::npos) return 0;
  int64_t n = 0;
  for (char c : gap) n += c == '\n';
  return n == 0 ? 1 : n;
}

// Lines are separated by the line breaks that lie in word gaps (a tag may hold a line feed
// of its own, which is no line break).
void checkWrapped(std::string_view out, int64_t maxChars, int64_t maxLines) {
  int64_t lines = 1;
  size_t lineStart = 0;
  int64_t gapsInLine = 0;
  auto endLine = [&](size_t end) {
    std::string_view line = out.substr(lineStart, end - lineStart);
    check(gapsInLine == 0 || markup::Visible(line) <= maxChars, "Wrap line too wide");
  };
  for (const markup::Boundary& g : markup::Boundaries(out)) {
    int64_t n = breaksIn(out.substr(g.start, g.end - g.start));
    if (n == 0) {
      ++gapsInLine;
      continue;
    }
    endLine(g.start);
    lines += n;
    lineStart = g.end;
    gapsInLine = 0;
  }
  endLine(out.size());
  check(lines <= maxLines, "Wrap too many lines");
}

void checkMarkup(std::string_view text, int64_t maxChars, int64_t maxLines) {
  check(markup::Clean(text).size() <= text.size(), "Clean added bytes");
  check(markup::FindAll(markup::TagPattern(), markup::StripHTML(text)).empty(),
        "StripHTML left a tag");
  auto same = [](std::string_view s) { return std::string(s); };
  check(markup::MapDialogue(text, same) == text, "MapDialogue identity changed the text");
  (void)markup::Visible(text);
  (void)markup::DecodeEntities(text);
  (void)markup::MergeSafe(text);
  if (Result<markup::Halves> h = markup::Split(text); h) {
    check(!markup::Suspicious(h->first) && !markup::Suspicious(h->second),
          "Split half is suspicious");
  }
  if (Result<std::string> w = markup::Wrap(text, maxChars, maxLines); w) {
    checkWrapped(*w, maxChars, maxLines);
  }
}

// Cues cut from the text at "|", with times taken from its bytes so that overlaps,
// duplicates and disorder all occur.
void scan(std::string_view text, int64_t maxChars) {
  model::Document d;
  d.Format = text.size() % 2 ? "srt" : "ass";
  d.EventFormat = {"Layer", "Start", "End", "Text"};
  size_t from = 0;
  for (int64_t i = 0; from <= text.size(); ++i) {
    size_t bar = text.find('|', from);
    std::string_view piece = text.substr(from, bar == std::string_view::npos ? bar : bar - from);
    model::Entry e;
    e.Index = i + (piece.size() % 3 == 0);
    e.Start = piece.empty() ? -5 : static_cast<int64_t>(static_cast<uint8_t>(piece[0])) * 37;
    e.End = e.Start + static_cast<int64_t>(piece.size()) * 97 - 300;
    e.Text = std::string(piece);
    e.Invalid = piece.size() % 7 == 1;
    e.Fields = {"0", "", "", ""};
    d.Entries.push_back(std::move(e));
    if (bar == std::string_view::npos) break;
    from = bar + 1;
  }
  (void)analyzer::Scan(d, maxChars, static_cast<double>(maxChars) / 3.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int64_t maxChars = data[0];
  const int64_t maxLines = data[1] % 16;
  std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  checkMarkup(text, maxChars, maxLines);
  scan(text, maxChars);
  return 0;
}
