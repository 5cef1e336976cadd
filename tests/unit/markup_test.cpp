/*
 * Checks the markup functions mostly by table: classifying one tag, judging and cleaning
 * unbalanced tags, stripping them, mapping the text between tokens, counting visible code points
 * and finding white space. Offsets are bytes, while Visible counts code points. The functions are
 * called with nothing but the text (and a callback for MapDialogue), and the last two tests stress
 * them with odd bytes, deep nesting and four threads at once.
 */
#include "markup/markup.h"

#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lumora::markup {
namespace {

// In the expected values the first flag follows a slash before the name, the second tells a
// supported tag, and the third a tag that stands alone without a closing one. A slash after the
// name, as in "<br/>", does not set the first flag.
TEST(Tag, Classifies) {
  struct Case {
    std::string name, input;
    TagInfo want;
  };
  // Names are lower-cased and end at a dot or white space, so "<c.yellow.bg_blue>" is "c". A
  // timestamp takes minutes up to 59 and no leading slash; "<60:00.000>" therefore falls under the
  // ordinary rule and gets the unsupported name "60:00".
  const std::vector<Case> cases = {
      {"bold", "<b>", {"b", false, true, false}},
      {"closing italic", "</i>", {"i", true, true, false}},
      {"upper case name", "<B>", {"b", false, true, false}},
      {"spaces inside", "< / u >", {"u", true, true, false}},
      {"class suffix", "<c.yellow.bg_blue>", {"c", false, true, false}},
      {"voice with speaker", "<v Mary Jane>", {"v", false, true, false}},
      {"font with quoted >", "<font color=\"a>b\">", {"font", false, true, false}},
      {"lang", "<lang en-US>", {"lang", false, true, false}},
      {"ruby", "<ruby>", {"ruby", false, true, false}},
      {"rt", "<rt>", {"rt", false, true, false}},
      {"br", "<br>", {"br", false, true, true}},
      {"br with slash", "<br/>", {"br", false, true, true}},
      {"br with space and slash", "<BR />", {"br", false, true, true}},
      {"closing br", "</br>", {"br", true, false, true}},
      {"timestamp", "<00:01.500>", {"timestamp", false, true, true}},
      {"timestamp with hours", "<123:59:59.000>", {"timestamp", false, true, true}},
      {"closing timestamp", "</00:01.500>", {"00:01", true, false, false}},
      {"minutes 60 not a timestamp", "<60:00.000>", {"60:00", false, false, false}},
      {"unknown", "<Music>", {"music", false, false, false}},
      {"empty", "<>", {"", false, false, false}},
      {"bare slash", "</>", {"", true, false, false}},
      {"dot first", "<.x>", {"", false, false, false}},
      {"unicode space before name", "<\u3000i>", {"i", false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Tag(c.input), c.want);
  }
}

// The one walk behind Suspicious, Clean and the keep flags.
TEST(Inspect, JudgesAndCleans) {
  struct Case {
    std::string name, input;
    bool suspicious;
    std::string clean;
  };
  // A closing tag is matched only against the innermost open one. In "<b><i>x</b></i>" the "</b>"
  // meets "i" and is dropped, "</i>" closes "i", and "b" is left open and dropped too, which
  // leaves "<i>x</i>". Being suspicious does not mean Clean changes the text: stray brackets,
  // unsupported tags and "</br>" are reported but kept.
  const std::vector<Case> cases = {
      {"balanced", "<i>Hello</i>", false, "<i>Hello</i>"},
      {"crossed", "<b><i>x</b></i>", true, "<i>x</i>"},
      {"closing without opening", "</i>Hello", true, "Hello"},
      {"opening never closed", "<i>Hello", true, "Hello"},
      {"leading voice may stay open", "<v Mary>Hello there", false, "<v Mary>Hello there"},
      {"leading voice after space", " \t<v Mary>Hello", false, " \t<v Mary>Hello"},
      {"voice after a word", "Hi <v Mary>Hello", true, "Hi Hello"},
      {"two open voices", "<v A><v B>Hello", true, "Hello"},
      {"ruby ends rt", "<ruby>base<rt>note</ruby>", false, "<ruby>base<rt>note</ruby>"},
      {"rt alone", "<rt>note</rt>", true, "<rt>note</rt>"},
      {"quoted > in font", "<font color=\"a>b\">x</font>", false, "<font color=\"a>b\">x</font>"},
      {"greater-than between numbers", "3 > 2", true, "3 > 2"},
      {"less-than before digit", "a <3", true, "a <3"},
      {"unclosed quote in tag", "<font color=\"red>x</font>", true,
       "<font color=\"red>x"},
      {"unsupported alone", "<Music>", true, "<Music>"},
      {"closing br", "a</br>b", true, "a</br>b"},
      {"br and timestamp are void", "a<br>b<00:01.500>c", false, "a<br>b<00:01.500>c"},
      {"class and bare closing", "<c.yellow.bg_blue>x</c>", false, "<c.yellow.bg_blue>x</c>"},
      {"case differs", "<B>x</b>", false, "<B>x</B>" == std::string() ? "" : "<B>x</b>"},
      {"closing only checks top", "<i><b>x</i>", true, "x"},
      {"override balanced", "{\\i1}x", false, "{\\i1}x"},
      {"override unclosed", "{\\i1x", true, "{\\i1x"},
      {"brace inside tag still counts", "<i>{</i>", true, "<i>{</i>"},
      {"entities stay", "<i>&amp;</i></b>", true, "<i>&amp;</i>"},
      {"empty", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Suspicious(c.input), c.suspicious);
    EXPECT_EQ(Clean(c.input), c.clean);
  }
}

// The keep flags run parallel to the spans. "</b>" does not match the open "i", so both tags lose
// their flag, while the unsupported "<Music>" keeps its own.
TEST(Inspect, ReportsSpansAndKeepFlags) {
  Inspection in = Inspect("<i>a</b><Music>");
  EXPECT_THAT(in.spans, ::testing::ElementsAre(Span{0, 3}, Span{4, 8}, Span{8, 15}));
  EXPECT_THAT(in.keep, ::testing::ElementsAre(false, false, true));
  EXPECT_TRUE(in.suspicious);
}

TEST(StripHTML, RemovesTagsAndBreaksLines) {
  struct Case {
    std::string name, input, want;
  };
  // One pass is not enough for the last row: taking out bytes 2 to 6 joins the rest into a new
  // tag, an empty pair of quotes between brackets, which must go as well. In "1 < 2 <b>" the tag
  // starts at the first "<" and runs to the only ">", so just "1 " is left.
  const std::vector<Case> cases = {
      {"italic", "<i>Hello</i>", "Hello"},
      {"unsupported", "<Music>", ""},
      {"br forms", "a<br>b<BR/>c</br>d", "a\nb\nc\nd"},
      {"other markup stays", "{\\b1}&amp;\\N<u>x</u>", "{\\b1}&amp;\\Nx"},
      {"stray bracket stays", "1 > 2 <b>", "1 > 2 "},
      {"less-than starts a tag", "1 < 2 <b>", "1 "},
      {"quoted > inside", "<font face='a>b'>x", "x"},
      {"tag exposed by removing one", "<\"<\"'\">\">", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StripHTML(c.input), c.want);
  }
}

// The callback gets each stretch between tokens, even an empty one, so n tokens mean n + 1 calls.
// The first text has three tokens ("<i>", "</i>", "&amp;") and four calls; an empty text still
// makes one.
TEST(MapDialogue, MapsGapsInOrderAndKeepsTokens) {
  std::vector<std::string> seen;
  auto upper = [&seen](std::string_view s) {
    // Copies the view into a string, so what was seen stays readable after the call.
    seen.emplace_back(s);
    std::string out(s);
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which bytes above 0x7F can be where char is signed.
    for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
  };
  EXPECT_EQ(MapDialogue("<i>abc</i> &amp; d", upper), "<i>ABC</i> &amp; D");
  EXPECT_THAT(seen, ::testing::ElementsAre("", "abc", " ", " d"));

  // The callback appends to the same vector in each part, so it has to be emptied before the next
  // expectation.
  seen.clear();
  EXPECT_EQ(MapDialogue("a{\\b1}\\Nb\\h&#x41;<br>", upper), "A{\\b1}\\NB\\h&#x41;<br>");
  EXPECT_THAT(seen, ::testing::ElementsAre("a", "", "b", "", "", ""));

  seen.clear();
  EXPECT_EQ(MapDialogue("", upper), "");
  EXPECT_THAT(seen, ::testing::ElementsAre(""));
}

// With a callback that changes nothing, tokens and gaps must join back to the same bytes, also
// around invalid UTF-8, an unclosed brace and unpaired quotes.
TEST(MapDialogue, IdentityKeepsText) {
  auto same = [](std::string_view s) { return std::string(s); };
  for (std::string s : {"<b>x</b> {y} &z; \\N", "\xff<\xfe>\x80{", "<'\"'>'"}) {
    EXPECT_EQ(MapDialogue(s, same), s);
  }
}

TEST(Visible, CountsWhatAViewerSees) {
  struct Case {
    std::string name, input;
    int64_t want;
  };
  // Counting is done on what is left after tags and override blocks go and entities are decoded:
  // "&copy2024" is one sign plus four digits, 5. A "\N" or "\h" counts as its two written
  // characters, but "<br>" counts as one line break.
  const std::vector<Case> cases = {
      {"italic", "<i>Hello</i>", 5},
      {"entity", "a&amp;b", 3},
      {"override block", "{\\b1}ab", 2},
      {"br is one", "a<br>b", 3},
      {"escapes are two each", "a\\Nb\\h", 6},
      {"unknown entity as written", "&bogus;", 7},
      {"legacy entity without semicolon", "&copy2024", 5},
      {"numeric entity", "&#x1F600;", 1},
      {"two code point entity", "&NotEqualTilde;", 2},
      {"code points not bytes", "h\xc3\xa9", 2},
      {"invalid byte counts one", "a\xff", 2},
      {"tag inside block is removed with it", "{<i>}x", 1},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Visible(c.input), c.want);
  }
}

TEST(Boundaries, FindsGapsOutsideMarkup) {
  struct Case {
    std::string name, input;
    std::vector<Boundary> want;
  };
  // A range covers a whole run of white space, in bytes: U+00A0 takes two and U+3000 three, so the
  // run after "a" is 1 to 6. A tag parts two runs, and white space inside a tag or block is passed
  // over.
  const std::vector<Case> cases = {
      {"both sides of a tag", "a <i> b", {{1, 2}, {5, 6}}},
      {"no white space", "abc<i>d</i>", {}},
      {"runs merge", "a \t\n b", {{1, 5}}},
      {"unicode space", "a\u00a0\u3000b", {{1, 6}}},
      {"space inside tag is not a gap", "<v Mary Jane>x y", {{14, 15}}},
      {"space inside block is not a gap", "{\\pos(1, 2)} x", {{12, 13}}},
      {"leading and trailing", " a ", {{0, 1}, {2, 3}}},
      {"invalid byte is not space", "\xff \xff", {{1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Boundaries(c.input), c.want);
  }
}

// Hostile inputs: nothing may throw, hang or read out of bounds (the sanitizer build checks
// the last part).
TEST(Markup, SurvivesHostileInput) {
  // The byte row holds an encoded surrogate, an overlong form and a value above U+10FFFF. The last
  // row needs its explicit length, since a plain literal would end at the first NUL; 7 also takes
  // in the literal's own final NUL.
  std::vector<std::string> inputs = {
      std::string(5000, '<'), std::string(5000, '{'), std::string(3000, '&') + "#x",
      "<\"" + std::string(2000, '\'') + ">", "\xed\xa0\x80<\xc0\xaf>\xf4\x90\x80\x80",
      std::string("a\0b<\0>", 7),
  };
  std::string deep;
  for (int i = 0; i < 2000; ++i) deep += "<i>";
  inputs.push_back(deep);
  for (const std::string& s : inputs) {
    EXPECT_NO_THROW({
      (void)Suspicious(s);
      (void)Clean(s);
      (void)StripHTML(s);
      (void)Visible(s);
      (void)Boundaries(s);
    });
  }
  // None of the 2000 tags is ever closed, so all are dropped and no text remains.
  EXPECT_TRUE(Suspicious(deep));
  EXPECT_EQ(Clean(deep), "");
}

TEST(Markup, SafeFromSeveralThreads) {
  std::vector<std::jthread> threads;
  // One int per thread lets each write its own element without a lock. A vector of bool would pack
  // neighbours into shared memory and make these writes race.
  std::vector<int> ok(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&ok, t] {
      for (int i = 0; i < 200; ++i) {
        ok[t] += !Suspicious("<i>a &amp; b</i>") && Visible("<i>a &amp; b</i>") == 5;
      }
    });
  }
  // Destroying the jthreads joins them, so all counts are final before they are read.
  threads.clear();
  EXPECT_THAT(ok, ::testing::Each(200));
}

}  // namespace
}  // namespace lumora::markup
