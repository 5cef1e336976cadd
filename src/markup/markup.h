// Inline markup of cue text: HTML-like tags, WebVTT timestamp tags, ASS override blocks,
// character references and the ASS escapes \N \n \h. Every other module looks at markup
// only through these functions.
//
// All positions are byte offsets; ranges are [start, end). Every function is pure: it keeps
// no state, never fails, never throws, and accepts any bytes (invalid UTF-8 included). The
// patterns are compiled once on first use and shared read-only, so every function may be
// called from several threads at once.
//
//   markup::Suspicious("<b><i>x</b></i>")   -> true
//   markup::Clean("</i>Hello")              -> "Hello"
//   markup::StripHTML("a<br/>b")            -> "a\nb"
//   markup::Visible("a&amp;b")              -> 3
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace lumora::markup {

// One HTML-like tag: < then characters other than > and quotes, or quoted runs, then >.
const re2::RE2& TagPattern();
// Any markup token: a tag, an override block {...}, a character reference, or \N \n \h.
const re2::RE2& TokenPattern();

// A byte range [start, end).
struct Span {
  size_t start = 0;
  size_t end = 0;
  bool operator==(const Span&) const = default;
};

// Every match of re in text, left to right, without overlap: the search resumes at the end
// of the previous match; an empty match right where the previous match ended is skipped,
// and after an empty match the search moves on by one rune.
std::vector<Span> FindAll(const re2::RE2& re, std::string_view text);

// The classification of one tag.
struct TagInfo {
  std::string name;        // lower-cased, without class suffix; "timestamp" for <00:01.500>
  bool closing = false;    // written as </...>
  bool supported = false;  // b i u c v font lang ruby rt, opening br, timestamp
  bool isVoid = false;     // br and timestamp never have a closing partner
  bool operator==(const TagInfo&) const = default;
};

// Classifies one tag; tagText is a whole tag-pattern match, "<" to ">" inclusive.
TagInfo Tag(std::string_view tagText);

// The result of walking a text's tags.
struct Inspection {
  std::vector<Span> spans;  // every tag-pattern match, in order
  std::vector<bool> keep;   // per span: it stays in a cleaned text (paired, void or unsupported)
  std::vector<bool> breaks; // per span: a br tag, opening or closing
  bool suspicious = false;  // stray brackets, unsupported tags or unbalanced spans
};

// Finds all tags, pairs openings with closings on a stack and judges the formatting.
Inspection Inspect(std::string_view text);

// True when the formatting needs review by hand: inspect says so, or the counts of "{" and
// "}" differ.
bool Suspicious(std::string_view text);

// The text without the supported tags that have no partner; all other bytes stay.
std::string Clean(std::string_view text);

// The text with every tag removed; a tag named "br" (opening or closing) becomes "\n".
// Tags that only appear once others are removed are removed as well.
std::string StripHTML(std::string_view text);

// Suspicious and StripHTML for a caller that already holds in = Inspect(text), so that the
// tags of a text are found once.
bool Suspicious(std::string_view text, const Inspection& in);
std::string StripHTML(std::string_view text, const Inspection& in);

// Maps the dialogue between markup tokens through f and copies the tokens unchanged. f is
// called exactly once per gap (empty gaps included), left to right, so it may keep state.
using TextMap = std::function<std::string(std::string_view)>;
std::string MapDialogue(std::string_view text, const TextMap& f);

// The number of characters a viewer sees: override blocks and tags removed (a br tag counts
// as one line break), character references decoded, then code points counted (an invalid
// byte counts as one).
int64_t Visible(std::string_view text);

// One gap between words: a maximal run of white space outside every markup token.
struct Boundary {
  size_t start = 0;
  size_t end = 0;
  bool operator==(const Boundary&) const = default;
};

// The word gaps of the text, in order. A run never crosses a token.
std::vector<Boundary> Boundaries(std::string_view text);

}  // namespace lumora::markup
