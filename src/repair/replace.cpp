#include "repair/replace.h"

#include <string>
#include <string_view>

#include "repair/matches.h"

namespace lumora::repair {
namespace {

// The characters a literal search escapes.
constexpr std::string_view kSpecial = "\\.+*?()|[]{}^$";

std::string quoteMeta(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (kSpecial.find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Replaces every match in text by the expansion of tmpl; returns the count.
int64_t replaceTemplate(const RE2& re, std::string& text, const Template& tmpl) {
  std::string out;
  size_t last = 0;
  int64_t n = ForEachMatch(re, text, tmpl.Groups(),
                           [&](const re2::StringPiece* groups, size_t start, size_t end) {
                             if (last == 0) out.reserve(text.size());  // about the result's size
                             out.append(text, last, start - last);
                             tmpl.Expand(out, groups);
                             last = end;
                           });
  if (n == 0) return 0;
  out.append(text, last);
  text = std::move(out);
  return n;
}

}  // namespace

Result<std::unique_ptr<RE2>> expression(const Operation& op) {
  if (op.Find.empty()) return Fail("find text cannot be empty");
  std::string pattern = op.Regex ? op.Find : quoteMeta(op.Find);
  if (op.WholeWord) pattern = "\\b(?:" + pattern + ")\\b";
  if (!op.CaseSensitive) pattern = "(?i)" + pattern;
  auto re = std::make_unique<RE2>(pattern, PatternOptions());
  if (!re->ok()) return Fail("invalid regular expression: " + re->error());
  return re;
}

bool HasMatch(const RE2& re, std::string_view text) {
  return ForEachMatch(re, text, 0, [](const re2::StringPiece*, size_t, size_t) {}) > 0;
}

Result<int64_t> Replace(model::Document& doc, bool apply, const Operation& op) {
  auto re = expression(op);
  if (!re) return std::unexpected(re.error());
  const RE2& pattern = **re;
  int64_t total = 0;
  if (!apply) {
    for (const model::Entry& e : doc.Entries) {
      total += ForEachMatch(pattern, e.Text, 0, [](const re2::StringPiece*, size_t, size_t) {});
    }
    return total;
  }
  if (!op.Regex) {
    for (model::Entry& e : doc.Entries) total += ReplaceLiteral(pattern, e.Text, op.Replace);
    return total;
  }
  const Template tmpl(op.Replace, pattern);
  for (model::Entry& e : doc.Entries) total += replaceTemplate(pattern, e.Text, tmpl);
  return total;
}

}  // namespace lumora::repair
