// The text tools.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repair/tools.h"
#include "repair_docs.h"

namespace lumora::repair {
namespace {

using namespace testing;  // NOLINT: the helpers of repair_docs.h
using ::testing::ElementsAre;

Operation tool(std::string name, int64_t maxChars = 0, int64_t maxLines = 0) {
  Operation op;
  op.Kind = "text";
  op.Tool = std::move(name);
  op.MaxChars = maxChars;
  op.MaxLines = maxLines;
  return op;
}

struct Case {
  std::string name;
  Operation op;
  std::vector<std::string> input;  // one entry per text
  std::vector<std::string> want;
};

void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<model::Entry> entries;
    for (const auto& t : c.input) entries.push_back(Cue(1000, 2000, t, {"keep me"}));
    entries.push_back(Broken(c.input.front()));  // invalid entries are treated too
    model::Document doc = Srt(entries);
    auto got = Text(doc, c.op);
    ASSERT_TRUE(got.has_value()) << got.error().message;
    std::vector<std::string> want = c.want;
    want.push_back(c.want.front());
    EXPECT_EQ(Texts(doc), want);
    EXPECT_EQ(doc.Entries[0].Fields, model::Fields{"keep me"});
    EXPECT_EQ(doc.Entries[0].Start, 1000);
  }
}

TEST(Text, WhiteSpaceTools) {
  check({
      {"trim keeps blank lines, emptied",
       tool("trim"),
       {" \ta b \n  \n\u00a0c\u3000"},
       {"a b\n\nc"}},
      {"spaces squeezes runs of tabs and spaces only",
       tool("spaces"),
       {"  a \t b\n\n c\u00a0\u00a0d "},
       {" a b\n\n c\u00a0\u00a0d "}},
      {"blank collapses two or more blank lines",
       tool("blank"),
       {"a\n\n\nb", "a\n \t\n  \n\nb", "a\n  \nb", "a\n\nb"},
       {"a\n\nb", "a\n\nb", "a\n  \nb", "a\n\nb"}},
      {"join makes one line", tool("join"), {"  one\ntwo \n\n three\t"}, {"one two three"}},
  });
}

TEST(Text, CaseTools) {
  check({
      {"upper leaves markup alone",
       tool("upper"),
       {"<i>abc</i> &amp; d{\\i1}x\\Nñ", "<font color=\"red\">straße</font>"},
       {"<i>ABC</i> &amp; D{\\i1}X\\NÑ",
        "<font color=\"red\">STRAßE</font>"}},  // simple mapping: ß stays
      {"lower", tool("lower"), {"<B>ÀB</B>\\N{\\B1}Ç"}, {"<B>àb</B>\\N{\\B1}ç"}},
      {"sentence",
       tool("sentence"),
       {"hELLO. wORLD? yes", "ok. 1st", "<i>hello</i> there! <b>you</b>", "one\ntwo",
        "wait... what"},
       {"Hello. World? Yes", "Ok. 1St", "<i>Hello</i> there! <b>You</b>", "One\ntwo",
        "Wait... What"}},
      {"sentence starts again in each entry", tool("sentence"), {"a.", "b"}, {"A.", "B"}},
  });
}

TEST(Text, QuoteAndMarkupTools) {
  check({
      {"quotes pair across the cue and restart per entry",
       tool("quotes"),
       {"\"a\" <i>\"b</i>", "\"c\" 'd' &quot;"},
       {"\u201ca\u201d <i>\u201cb</i>", "\u201cc\u201d 'd' &quot;"}},
      {"html strips tags, br becomes a line feed",
       tool("html"),
       {"<i>a</i><br/>b<Music>", "{\\i1}x&amp;"},
       {"a\nb", "{\\i1}x&amp;"}},
      {"ass removes override blocks",
       tool("ass"),
       {"{\\an8}a{\\i1}b{}c{open", "<i>x</i>"},
       {"abc{open", "<i>x</i>"}},
  });
}

TEST(Text, Wrap) {
  check({
      {"re-flows to the width",
       tool("wrap", 10, 2),
       {"one two three four", "short"},
       {"one two\nthree four", "short"}},
      {"tags do not count",
       tool("wrap", 10, 2),
       {"<i>one two</i> three"},
       {"<i>one two</i>\nthree"}},
  });
}

TEST(Text, Refusals) {
  struct Refusal {
    std::string name;
    Operation op;
    std::string want;
  };
  const std::string limits = "line width must be \u226510 and line count \u22651";
  const std::vector<Refusal> cases = {
      {"unknown tool", tool("Trim"), "unknown text tool"},
      {"empty tool", tool(""), "unknown text tool"},
      {"width below ten", tool("wrap", 9, 2), limits},
      {"no lines", tool("wrap", 40, 0), limits},
      {"a word too wide", tool("wrap", 10, 3), "entry 3: a dialogue word exceeds the line limit"},
      {"too many lines", tool("wrap", 10, 1), "entry 2: needs 2 lines; raise the max lines limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::Document doc = Srt({Cue(0, 1000, "  spaced  "), Cue(1000, 2000, "one two three"),
                               Cue(2000, 3000, "incomprehensibilities")});
    model::Document before = doc;
    auto got = Text(doc, c.op);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, c.want);
    EXPECT_EQ(doc, before);

    // A document without entries accepts any tool and any limits.
    model::Document empty = Srt({});
    EXPECT_TRUE(Text(empty, c.op).has_value());
  }
}

// A text that is not valid UTF-8 keeps its stray bytes through every tool.
TEST(Text, InvalidBytesAndCRLF) {
  model::Document doc = Srt({Cue(0, 1000, "caf\xe9 au {\\i1\xff}lait\r\nnoir")});
  ASSERT_TRUE(Text(doc, tool("upper")).has_value());
  EXPECT_EQ(doc.Entries[0].Text, "CAF\xe9 AU {\\i1\xff}LAIT\r\nNOIR");
  ASSERT_TRUE(Text(doc, tool("ass")).has_value());
  EXPECT_EQ(doc.Entries[0].Text, "CAF\xe9 AU LAIT\r\nNOIR");
  ASSERT_TRUE(Text(doc, tool("wrap", 10, 3)).has_value());
  EXPECT_EQ(doc.Entries[0].Text, "CAF\xe9 AU\r\nLAIT\r\nNOIR");
}

}  // namespace
}  // namespace lumora::repair
