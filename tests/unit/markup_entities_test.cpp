/*
 * Holds DecodeEntities to a table of inputs and exact output bytes. Together the rows set out
 * which names may go without a semicolon, how numbers are read or replaced, and that text which is
 * no reference stays as written. The rows share no state, so their order does not matter.
 */
#include "markup/entities.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lumora::markup {
namespace {

TEST(DecodeEntities, FollowsTheHtmlRules) {
  struct Case {
    std::string name, input, want;
  };
  // The longest name wins: "&notin;" matches whole and gives U+2209, while "&notit;" falls back to
  // "&not" and leaves "it;" as text. Numbers 0, surrogates and values above 0x10FFFF become
  // U+FFFD. In the C1 range 0x80 turns into U+20AC, but 0x81 has no replacement and keeps its
  // value.
  const std::vector<Case> cases = {
      {"named", "&amp;", "&"},
      {"legacy without semicolon", "&lt", "<"},
      {"legacy upper case", "&LT", "<"},
      {"longest legacy prefix", "&notit;", "\u00ac" "it;"},
      {"full name wins over prefix", "&notin;", "\u2209"},
      {"legacy prefix of a longer run", "&ampx", "&x"},
      {"no-semicolon form of a modern name", "&hellip", "&hellip"},
      {"modern name", "&hellip;", "\u2026"},
      {"names are case-sensitive", "&Amp;", "&Amp;"},
      {"two code points", "&NotEqualTilde;", "\u2242\u0338"},
      {"ligature", "&fjlig;", "fj"},
      {"nbsp legacy", "&nbsp", "\u00a0"},
      {"unknown name", "&bogus;", "&bogus;"},
      {"bare ampersand", "&", "&"},
      {"ampersand semicolon", "&;", "&;"},
      {"ampersand then reference", "&&lt;", "&<"},
      {"decimal", "&#65;", "A"},
      {"decimal without semicolon", "&#65", "A"},
      {"leading zeros", "&#0000065;", "A"},
      {"hex", "&#x41;", "A"},
      {"hex capital X", "&#X41;", "A"},
      {"hex stops at non-digit", "&#x41g", "Ag"},
      {"hex without digits", "&#x;", "&#x;"},
      {"decimal without digits", "&#;", "&#;"},
      {"zero", "&#0;", "\ufffd"},
      {"surrogate", "&#xD800;", "\ufffd"},
      {"above unicode", "&#x110000;", "\ufffd"},
      {"huge number saturates", "&#99999999999999999999;", "\ufffd"},
      {"C1 decimal", "&#128;", "\u20ac"},
      {"C1 hex", "&#x80;", "\u20ac"},
      {"C1 last", "&#x9F;", "\u0178"},
      {"C1 undefined keeps value", "&#x81;", "\u0081"},
      {"control kept", "&#1;", "\x01"},
      {"tab", "&#9;", "\t"},
      {"astral", "&#x1F600;", "\U0001F600"},
      {"mixed text", "a &lt;b&gt; &amp c", "a <b> & c"},
      {"invalid bytes kept", "\xff&amp;\xfe", "\xff&\xfe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeEntities(c.input), c.want);
  }
}

}  // namespace
}  // namespace lumora::markup
