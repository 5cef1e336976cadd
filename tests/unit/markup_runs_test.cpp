// Cue text as styled runs: the tags and override blocks of every format, nesting, and what
// is dropped.
#include "markup/runs.h"

#include <gtest/gtest.h>

namespace lumora::markup {
namespace {

// Neighbouring pieces of equal style have to come out as one run: in the nested italics case the
// first closing tag leaves one italic open, so a and b join as "ab". ASS colours are written blue
// first, so &H0000FF& becomes #ff0000.
TEST(Runs, MarkupOfEveryFamily) {
  struct Case {
    const char* name;
    std::string text;
    // The leading number is the alignment, 2 unless the text sets one, as \an8 does. A run's flags
    // come in the order italic, bold, underline, then the colour; those left out are off.
    StyledLines want;
  } cases[] = {
      {"plain", "a b", {2, {{{"a b", {}}}}}},
      {"html tags", "a <i>b <b>c</b></i>", {2, {{{"a ", {}}, {"b ", {true}}, {"c", {true, true}}}}}},
      {"nested italics close in turn", "<i><i>a</i>b</i>c",
       {2, {{{"ab", {true}}, {"c", {}}}}}},
      {"a stray closing tag does nothing", "</i>a", {2, {{{"a", {}}}}}},
      {"font colours nest", "<font color=\"red\">a<font color='#00f'>b</font>c</font>",
       {2, {{{"a", {false, false, false, "red"}}, {"b", {false, false, false, "#00f"}}, {"c", {false, false, false, "red"}}}}}},
      {"br and line feeds", "a<br>b\nc", {2, {{{"a", {}}}, {{"b", {}}}, {{"c", {}}}}}},
      {"override blocks", "{\\an8}{\\i1}a{\\i0}{\\b1\\u1}b{\\r}c",
       {8, {{{"a", {true}}, {"b", {false, true, true}}, {"c", {}}}}}},
      {"ASS colour", "{\\c&H0000FF&}r", {2, {{{"r", {false, false, false, "#ff0000"}}}}}},
      {"unknown tags and blocks go", "<v Bob>a</v>{\\pos(1,2)}<c.x>b</c>", {2, {{{"ab", {}}}}}},
      {"references and hard spaces", "a&amp;b\\hc", {2, {{{"a&b\xC2\xA0" "c", {}}}}}},
      {"a lone less-than sign is text", "a < b", {2, {{{"a < b", {}}}}}},
      {"empty", "", {2, {{}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Runs(c.text), c.want);
  }
}

}  // namespace
}  // namespace lumora::markup
