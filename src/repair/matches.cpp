#include "repair/matches.h"

#include <algorithm>

namespace lumora::repair {
namespace {

bool nameRune(char32_t r) { return r == U'_' || text::IsLetter(r) || text::IsDigit(r); }

// The byte length of the name at the start of s.
size_t nameLength(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    text::Rune r = text::DecodeRune(s, i);
    if (r.value == text::kReplacement && r.size == 1) break;  // an invalid byte ends a name
    if (!nameRune(r.value)) break;
    i += static_cast<size_t>(r.size);
  }
  return i;
}

// A group number: all ASCII digits, no leading zero, at most nine digits; else -1.
int groupNumber(std::string_view name) {
  if (name.empty() || name.size() > 9 || (name[0] == '0' && name.size() > 1)) return -1;
  int n = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

struct Reference {
  std::string_view name;
  size_t length = 0;  // bytes taken after the "$"; 0 when there is no usable name
};

// Reads "name" or "{name}" at the start of s (the text after a "$").
Reference reference(std::string_view s) {
  bool brace = !s.empty() && s[0] == '{';
  std::string_view rest = brace ? s.substr(1) : s;
  size_t n = nameLength(rest);
  if (n == 0) return {};
  if (brace && (n >= rest.size() || rest[n] != '}')) return {};
  return {rest.substr(0, n), n + (brace ? 2 : 0)};
}

}  // namespace

RE2::Options PatternOptions() {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingUTF8);
  o.set_longest_match(false);
  o.set_log_errors(false);
  return o;
}

RE2::Options BytePatternOptions() {
  RE2::Options o = PatternOptions();
  o.set_encoding(RE2::Options::EncodingLatin1);
  return o;
}

int64_t ReplaceLiteral(const RE2& re, std::string& text, std::string_view with) {
  std::string out;
  size_t last = 0;
  int64_t n = ForEachMatch(re, text, 0, [&](const re2::StringPiece*, size_t start, size_t end) {
    if (last == 0) out.reserve(text.size());  // about the result's size
    out.append(text, last, start - last);
    out.append(with);
    last = end;
  });
  if (n == 0) return 0;
  out.append(text, last);
  text = std::move(out);
  return n;
}

Template::Template(std::string_view tmpl, const RE2& re) {
  const auto& named = re.NamedCapturingGroups();
  const int available = re.NumberOfCapturingGroups();
  while (!tmpl.empty()) {
    size_t dollar = tmpl.find('$');
    addLiteral(tmpl.substr(0, dollar));
    if (dollar == std::string_view::npos) break;
    tmpl.remove_prefix(dollar + 1);
    if (!tmpl.empty() && tmpl[0] == '$') {
      addLiteral("$");
      tmpl.remove_prefix(1);
      continue;
    }
    Reference ref = reference(tmpl);
    if (ref.length == 0) {
      addLiteral("$");
      continue;
    }
    tmpl.remove_prefix(ref.length);
    int group = groupNumber(ref.name);
    if (group < 0) {
      auto it = named.find(std::string(ref.name));
      if (it != named.end()) group = it->second;
    }
    if (group < 0 || group > available) continue;  // no such group: inserts nothing
    pieces_.push_back({"", group});
    groups_ = std::max(groups_, group);
  }
}

void Template::addLiteral(std::string_view s) {
  if (s.empty()) return;
  if (pieces_.empty() || pieces_.back().group >= 0) pieces_.push_back({"", -1});
  pieces_.back().literal.append(s);
}

void Template::Expand(std::string& out, const re2::StringPiece* groups) const {
  for (const Piece& p : pieces_) {
    if (p.group < 0) {
      out.append(p.literal);
    } else if (groups[p.group].data() != nullptr) {
      out.append(groups[p.group].data(), groups[p.group].size());
    }
  }
}

}  // namespace lumora::repair
