// Find and replace: literal and regular-expression search, counting, templates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repair/matches.h"
#include "repair/replace.h"
#include "repair_docs.h"

namespace lumora::repair {
namespace {

using namespace testing;  // NOLINT: the helpers of repair_docs.h
using ::testing::ElementsAre;

struct Search {
  std::string find;
  std::string replace;
  bool regex = false;
  bool caseSensitive = false;
  bool wholeWord = false;
};

Operation opOf(const Search& s) {
  Operation op;
  op.Kind = "replace";
  op.Find = s.find;
  op.Replace = s.replace;
  op.Regex = s.regex;
  op.CaseSensitive = s.caseSensitive;
  op.WholeWord = s.wholeWord;
  return op;
}

struct Case {
  std::string name;
  Search search;
  std::vector<std::string> input;
  int64_t wantCount;
  std::vector<std::string> want;
};

void check(const Case& c) {
  SCOPED_TRACE(c.name);
  std::vector<model::Entry> entries;
  for (const auto& t : c.input) entries.push_back(Cue(0, 1000, t, {"field " + c.search.find}));
  model::Document doc = Srt(entries);
  const std::string before = Bytes(doc);

  auto counted = Replace(doc, false, opOf(c.search));
  ASSERT_TRUE(counted.has_value()) << counted.error().message;
  EXPECT_EQ(*counted, c.wantCount);
  EXPECT_EQ(Bytes(doc), before) << "counting changed the document";

  auto replaced = Replace(doc, true, opOf(c.search));
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(*replaced, c.wantCount);
  EXPECT_EQ(Texts(doc), c.want);
  for (const auto& e : doc.Entries) EXPECT_EQ(e.Fields[0], "field " + c.search.find);
}

TEST(Replace, Literal) {
  const std::vector<Case> cases = {
      {"special characters match themselves",
       {"a.b[1]$", "X"},
       {"a.b[1]$ and axb[1]$ and a.b1$", "(a.b[1]$)"},
       2,
       {"X and axb[1]$ and a.b1$", "(X)"}},
      {"all fourteen escaped", {"\\.+*?()|[]{}^$", "ok"}, {"x\\.+*?()|[]{}^$x"}, 1, {"xokx"}},
      {"case-insensitive finds every case",
       {"word", "w"},
       {"word Word WORD sword"},
       4,
       {"w w w sw"}},
      {"case-sensitive finds only its own",
       {"word", "w", false, true},
       {"word Word WORD sword"},
       2,
       {"w Word WORD sw"}},
      {"dollar signs in the replacement are plain",
       {"cat", "$1 ${2} $$"},
       {"cat"},
       1,
       {"$1 ${2} $$"}},
      {"empty replacement deletes", {"um, ", ""}, {"um, well, um, yes"}, 2, {"well, yes"}},
      {"markup is searched", {"<i>", "<b>"}, {"<i>Hi</i>"}, 1, {"<b>Hi</i>"}},
      {"matches never overlap", {"aa", "b"}, {"aaaaa"}, 2, {"bba"}},
      {"nothing found", {"zebra", "x"}, {"one", "two"}, 0, {"one", "two"}},
      {"non-ASCII letters fold", {"élan", "x"}, {"ÉLAN élan"}, 2, {"x x"}},
  };
  for (const auto& c : cases) check(c);
}

TEST(Replace, WholeWord) {
  const std::vector<Case> cases = {
      {"not inside a longer word, but before a comma and at the end",
       {"cat", "dog", false, false, true},
       {"cat, concatenate scat cat\ncat"},
       3,
       {"dog, concatenate scat dog\ndog"}},
      {"an accented letter is outside the ASCII word class",
       {"cafe", "X", false, false, true},
       {"écafeé cafés"},
       1,
       {"éXé cafés"}},
      {"alternation stays inside the word boundaries",
       {"a|b", "X", true, false, true},
       {"a ab b"},
       2,
       {"X ab X"}},
  };
  for (const auto& c : cases) check(c);
}

TEST(Replace, RegexTemplates) {
  auto rx = [](std::string find, std::string with) {
    return Search{std::move(find), std::move(with), true, true, false};
  };
  const std::vector<Case> cases = {
      {"swap two words", rx("(\\w+) (\\w+)", "$2 $1"), {"hello world"}, 1, {"world hello"}},
      {"braced number", rx("(\\w+)", "${1}x"), {"ab"}, 1, {"abx"}},
      {"a name runs on: $1x is group 1x", rx("(\\w+)", "[$1x]"), {"ab"}, 1, {"[]"}},
      {"named group",
       rx("(?P<first>\\w)(?P<rest>\\w*)", "$rest-${first}"),
       {"hello"},
       1,
       {"ello-h"}},
      {"whole match", rx("b+", "<$0>"), {"abbc"}, 1, {"a<bb>c"}},
      {"leading zero is a name", rx("(a)", "[$01]"), {"a"}, 1, {"[]"}},
      {"missing group inserts nothing", rx("(a)", "[$2][${nope}]"), {"a"}, 1, {"[][]"}},
      {"group that did not take part", rx("(a)|(b)", "[$1|$2]"), {"ab"}, 2, {"[a|][|b]"}},
      {"double dollar", rx("a", "$$1"), {"a"}, 1, {"$1"}},
      {"dollar without a name stays", rx("a", "$ $-$"), {"a"}, 1, {"$ $-$"}},
      {"unclosed brace stays", rx("(a)", "${1"), {"a"}, 1, {"${1"}},
      {"empty braces stay", rx("(a)", "${}"), {"a"}, 1, {"${}"}},
      {"backslash is not a group reference", rx("(a)", "\\1"), {"a"}, 1, {"\\1"}},
      {"unicode name", rx("(?P<é>a)", "<$é>"), {"a"}, 1, {"<a>"}},
      {"case-insensitive regex", Search{"h(i)", "$1", true}, {"Hi HI hi"}, 3, {"i I i"}},
  };
  for (const auto& c : cases) check(c);
}

TEST(Replace, EmptyMatches) {
  auto rx = [](std::string find, std::string with) {
    return Search{std::move(find), std::move(with), true, true, false};
  };
  const std::vector<Case> cases = {
      // a* matches at 0 (empty), "a" at 1, is skipped right after it at 2, then 3 (empty).
      {"star counts each place but not right after a match", rx("a*", "-"), {"bab"}, 3, {"-b-b-"}},
      {"empty text", rx("x*", "y"), {""}, 1, {"y"}},
      {"moves on by whole runes", rx("(?:)", "|"), {"é€"}, 3, {"|é|€|"}},
      {"start anchor only at the start", rx("^a", "X"), {"aaa"}, 1, {"Xaa"}},
      {"multi-line flag", rx("(?m)^", "> "), {"a\nb"}, 2, {"> a\n> b"}},
      {"word boundary sees the text before", rx("\\bb", "X"), {"ab b"}, 1, {"ab X"}},
  };
  for (const auto& c : cases) check(c);
}

TEST(Replace, RefusesBeforeLookingAtEntries) {
  struct Refusal {
    std::string name;
    Search search;
    std::string want;
  };
  const std::vector<Refusal> cases = {
      {"empty find", {"", "x"}, "find text cannot be empty"},
      {"unbalanced parenthesis",
       {"(a", "x", true, true},
       "invalid regular expression: missing ): (a"},
      {"bad repetition",
       {"a**", "x", true, true},
       "invalid regular expression: bad repetition operator: **"},
      {"invalid UTF-8 pattern",
       {"\xff", "x", true, true},
       "invalid regular expression: invalid UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::Document doc = Srt({Cue(0, 1000, "a (a **")});
    const std::string before = Bytes(doc);
    for (bool apply : {false, true}) {
      auto got = Replace(doc, apply, opOf(c.search));
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().message, c.want);
      EXPECT_EQ(Bytes(doc), before);
    }
  }
}

TEST(Expression, BuildsThePattern) {
  struct Pattern {
    std::string name;
    Search search;
    std::string want;
  };
  const std::vector<Pattern> cases = {
      {"literal, any case", {.find = "a.b"}, "(?i)a\\.b"},
      {"literal, whole word, exact case", {"a+b", "", false, true, true}, "\\b(?:a\\+b)\\b"},
      {"regex, whole word, any case", {"a|b", "", true, false, true}, "(?i)\\b(?:a|b)\\b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto re = expression(opOf(c.search));
    ASSERT_TRUE(re.has_value());
    EXPECT_EQ((*re)->pattern(), c.want);
  }
}

// Nested repetition on a long run of 'a' with a final 'b' is the classic case that takes
// exponential time in a backtracking engine; RE2 answers it in one linear pass.
TEST(Replace, NestedRepetitionStaysLinear) {
  model::Document doc = Srt({Cue(0, 1000, std::string(200000, 'a') + "b")});
  Operation op = opOf({"(a+)+$", "x", true, true});
  auto got = Replace(doc, true, op);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, 0);
  op.Find = "(a+)+b$";
  got = Replace(doc, true, op);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, 1);
  EXPECT_EQ(doc.Entries[0].Text, "x");
}

TEST(ForEachMatch, ReportsGroupsAndOffsets) {
  RE2 re("(a)|(b)", PatternOptions());
  std::vector<std::string> seen;
  int64_t n = ForEachMatch(re, "xab", 2, [&](const re2::StringPiece* g, size_t s, size_t e) {
    seen.push_back(std::to_string(s) + "-" + std::to_string(e) + ":" +
                   (g[1].data() ? std::string(g[1]) : "none") + "," +
                   (g[2].data() ? std::string(g[2]) : "none"));
  });
  EXPECT_EQ(n, 2);
  EXPECT_THAT(seen, ElementsAre("1-2:a,none", "2-3:none,b"));
}

}  // namespace
}  // namespace lumora::repair
