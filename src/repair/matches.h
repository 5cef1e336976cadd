// Finding every match of a pattern in a text, and the replacement templates of find and
// replace. Used by Replace and by the text tools.
//
// Find-all rule: the search starts where the previous match ended, with the whole text as
// context (so ^ and \b see what lies before); an empty match that begins where the previous
// match ended is skipped; after an empty match the search moves on by one rune. Matches
// therefore never overlap. RE2 keeps every search linear in the text's length.
#pragma once

#include <re2/re2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/unicode.h"

namespace lumora::repair {

// The options of the user's patterns: UTF-8, leftmost-first, errors returned, not logged.
RE2::Options PatternOptions();
// The same reading the text as bytes, for fixed ASCII patterns whose classes (such as
// [^}]) must also step over bytes that are not valid UTF-8.
RE2::Options BytePatternOptions();

// Calls visit(groups, start, end) for every match of re in text by the find-all rule.
// groups has 1 + ngroups elements: the whole match, then capture groups 1..ngroups (a group
// that did not take part has a null data()). Returns the number of matches.
template <class Visit>
int64_t ForEachMatch(const RE2& re, std::string_view text, int ngroups, Visit&& visit) {
  if (text.data() == nullptr) text = std::string_view("", 0);
  // The groups of a match; most patterns fit the array, which spares an allocation per text.
  std::array<re2::StringPiece, 10> few;
  std::vector<re2::StringPiece> many;
  const auto n = static_cast<size_t>(ngroups) + 1;
  if (n > few.size()) many.resize(n);
  re2::StringPiece* groups = n > few.size() ? many.data() : few.data();
  int64_t count = 0;
  size_t pos = 0;
  size_t prevEnd = std::string_view::npos;
  while (pos <= text.size()) {
    if (!re.Match(text, pos, text.size(), RE2::UNANCHORED, groups, static_cast<int>(n))) {
      break;
    }
    size_t start = static_cast<size_t>(groups[0].data() - text.data());
    size_t end = start + groups[0].size();
    bool accept = true;
    if (end == pos) {  // an empty match where the search began
      accept = start != prevEnd;
      pos += pos < text.size() ? static_cast<size_t>(text::DecodeRune(text, pos).size) : 1;
    } else {
      pos = end;
    }
    prevEnd = end;
    if (accept) {
      ++count;
      visit(groups, start, end);
    }
  }
  return count;
}

// Replaces every match in text (find-all rule) with the literal with; returns the count.
int64_t ReplaceLiteral(const RE2& re, std::string& text, std::string_view with);

// A replacement template: "$name" or "${name}" inserts a group, where the name is the
// longest run of letters, digits and "_"; an all-digit name without a leading zero is a
// group number, any other name a named group; a group that does not exist or did not take
// part inserts nothing; "$$" is one "$"; a "$" with no usable name after it (or an unclosed
// brace) stays a "$".
class Template {
 public:
  Template(std::string_view tmpl, const RE2& re);
  // The number of capture groups a match must report for Expand.
  int Groups() const { return groups_; }
  // Appends the expansion for one match (groups as given by ForEachMatch).
  void Expand(std::string& out, const re2::StringPiece* groups) const;

 private:
  struct Piece {
    std::string literal;
    int group = -1;  // -1: literal only
  };
  void addLiteral(std::string_view s);
  std::vector<Piece> pieces_;
  int groups_ = 0;
};

}  // namespace lumora::repair
