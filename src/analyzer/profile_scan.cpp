// The checks of a delivery profile. Each entry's findings come in the order of kProfileRules;
// entries marked invalid are not checked. Characters are counted as the profile's charRule
// states: code points of the plain text (see Plain), line breaks not counted for speed.
#include <algorithm>
#include <array>
#include <cmath>

#include "analyzer/analyzer.h"
#include "analyzer/mojibake.h"
#include "text/unicode.h"

namespace lumora::analyzer {
namespace {

struct ProfileRule {
  profile::Check check;
  std::string_view code;
  std::string_view message;
};

constexpr std::array<ProfileRule, 6> kProfileRules{{
    {profile::kLines, "profile_lines", "More lines than the profile allows"},
    {profile::kLineLength, "profile_long_line", "Line exceeds the profile's character limit"},
    {profile::kReadingSpeed, "profile_cps", "Reading speed exceeds the profile's limit"},
    {profile::kMinDuration, "profile_short_duration", "Duration under the profile's minimum"},
    {profile::kMaxDuration, "profile_long_duration", "Duration exceeds the profile's maximum"},
    {profile::kMinGap, "profile_gap", "Gap to the next subtitle under the profile's minimum"},
}};

// The line count, the longest line and the characters of a plain text (line breaks not
// counted).
struct Layout {
  size_t lines = 1;
  size_t longest = 0;
  size_t chars = 0;
};

Layout layoutOf(std::string_view plain) {
  Layout l;
  size_t from = 0;
  while (true) {
    const size_t nl = plain.find('\n', from);
    const size_t len = nl == std::string_view::npos ? nl : nl - from;
    const std::string_view line = plain.substr(from, len);
    const bool ascii = std::all_of(line.begin(), line.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const size_t n = ascii ? line.size() : text::RuneCount(line);
    l.longest = std::max(l.longest, n);
    l.chars += n;
    if (nl == std::string_view::npos) return l;
    ++l.lines;
    from = nl + 1;
  }
}

// The position of the next entry after p that is checked, or n.
size_t nextChecked(const model::Document& doc, size_t p) {
  size_t q = p + 1;
  while (q < doc.Entries.size() && doc.Entries[q].Invalid) ++q;
  return q;
}

uint8_t textFindings(const profile::Profile& pr, std::string_view text, int64_t d) {
  // A text without "<" or "{" is its own plain text: no copy is made.
  const bool tagged = text.find_first_of("<{") != std::string_view::npos;
  const Layout l = tagged ? layoutOf(Plain(text)) : layoutOf(text);
  uint8_t f = 0;
  if (static_cast<double>(l.lines) > pr.maxLines.value) f |= profile::kLines;
  if (static_cast<double>(l.longest) > pr.maxChars.value) f |= profile::kLineLength;
  if (d > 0 && static_cast<double>(l.chars) * 1000.0 / static_cast<double>(d) > pr.maxCPS.value) {
    f |= profile::kReadingSpeed;
  }
  return f;
}

uint8_t entryFindings(const profile::Profile& pr, const model::Document& doc, size_t p) {
  const model::Entry& e = doc.Entries[p];
  const int64_t d = e.End - e.Start;
  uint8_t f = textFindings(pr, e.Text, d);
  if (d > 0 && static_cast<double>(d) < pr.minDurationMs.value) f |= profile::kMinDuration;
  if (static_cast<double>(d) > pr.maxDurationMs.value) f |= profile::kMaxDuration;
  const size_t q = nextChecked(doc, p);
  if (q < doc.Entries.size()) {
    const int64_t gap = doc.Entries[q].Start - e.End;
    if (gap >= 0 && pr.framesIn(gap) < pr.minGapFrames.value) f |= profile::kMinGap;
  }
  return f & pr.checks;
}

// The file's one mojibake finding, at the first valid entry that holds some.
void mojibake(const model::Document& doc, std::vector<model::Issue>& out) {
  for (size_t p = 0; p < doc.Entries.size(); ++p) {
    if (doc.Entries[p].Invalid || !HasMojibake(doc.Entries[p].Text)) continue;
    out.push_back({model::Label::Static("mojibake"), static_cast<int64_t>(p) + 1,
                   model::Label::Static("Text looks like UTF-8 read as Windows-1252 (mojibake)"),
                   model::Label::Static("warning")});
    return;
  }
}

}  // namespace

size_t SpeedChars(std::string_view text) {
  const bool tagged = text.find_first_of("<{") != std::string_view::npos;
  return tagged ? layoutOf(Plain(text)).chars : layoutOf(text).chars;
}

std::vector<model::Issue> Scan(const model::Document& doc, int64_t maxChars, double cps,
                               const profile::Profile* profile) {
  std::vector<model::Issue> out = Scan(doc, maxChars, cps);
  if (profile == nullptr) return out;
  for (size_t p = 0; p < doc.Entries.size(); ++p) {
    if (doc.Entries[p].Invalid) continue;
    const uint8_t f = entryFindings(*profile, doc, p);
    for (const ProfileRule& r : kProfileRules) {
      if ((f & r.check) == 0) continue;
      out.push_back({model::Label::Static(r.code), static_cast<int64_t>(p) + 1,
                     model::Label::Static(r.message), model::Label::Static("warning")});
    }
  }
  mojibake(doc, out);
  return out;
}

}  // namespace lumora::analyzer
