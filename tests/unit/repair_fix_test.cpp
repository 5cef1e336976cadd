// Automatic repairs: each switch on its own, their order, and the spacing rule.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repair/fix.h"
#include "repair_docs.h"

namespace lumora::repair {
namespace {

using namespace testing;  // NOLINT: the helpers of repair_docs.h
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Times, index and text of every entry, to compare whole documents at a glance.
std::vector<std::string> rows(const model::Document& d) {
  std::vector<std::string> out;
  for (const auto& e : d.Entries) {
    out.push_back(std::to_string(e.Index) + " " + std::to_string(e.Start) + "-" +
                  std::to_string(e.End) + " " + e.Text + (e.Invalid ? " !" : ""));
  }
  return out;
}

// Entries 2 and 5 are equal; entry 3 holds only markup; entry 4 is out of order and needs
// spacing; entry 6 has no end; entry 7 is an unreadable copy of entry 3.
model::Document messy() {
  model::Document d =
      Srt({Cue(1000, 2000, "One"), Cue(3000, 4000, "Two <b>bold"), Cue(5000, 6000, "<i></i>"),
           Cue(2500, 2900, "  Four \t five  "), Cue(3000, 4000, "Two <b>bold"),
           Cue(8000, 8000, "Six"), Broken("<i></i>")});
  d.Entries[3].Index = 9;
  d.Encoding = "Windows-1252 (assumed)";
  d.BOM = true;
  d.ParseIssues = {{"bom", 0, "mark", "warning"},
                   {"encoding", 0, "assumed", "warning"},
                   {"malformed", 3, "bad block", "error"},
                   {"line_endings", 0, "mixed", "warning"}};
  return d;
}

TEST(Fix, EachSwitchAlone) {
  struct Case {
    std::string name;
    Options options;
    std::vector<std::string> wantLog;
    std::vector<std::string> wantRows;
  };
  const std::vector<std::string> untouched = rows(messy());
  auto only = [](bool Options::*field) {
    Options o;
    o.*field = true;
    return o;
  };
  const std::vector<Case> cases = {
      {"every switch off", Options{}, {}, untouched},
      {"empty",
       only(&Options::Empty),
       {"Removed empty entry 3"},
       {"1 1000-2000 One", "2 3000-4000 Two <b>bold", "9 2500-2900   Four \t five  ",
        "5 3000-4000 Two <b>bold", "6 8000-8000 Six", "7 0-0 <i></i> !"}},
      {"duplicates",
       only(&Options::Duplicates),
       {"Removed duplicate 5"},
       {"1 1000-2000 One", "2 3000-4000 Two <b>bold", "3 5000-6000 <i></i>",
        "9 2500-2900   Four \t five  ", "6 8000-8000 Six", "7 0-0 <i></i> !"}},
      {"spacing",
       only(&Options::Spacing),
       {"Normalized spacing 4"},
       {"1 1000-2000 One", "2 3000-4000 Two <b>bold", "3 5000-6000 <i></i>",
        "9 2500-2900 Four five", "5 3000-4000 Two <b>bold", "6 8000-8000 Six", "7 0-0 <i></i> !"}},
      {"tags",
       only(&Options::Tags),
       {"Removed unbalanced/unsupported HTML delimiters 2",
        "Removed unbalanced/unsupported HTML delimiters 5"},
       {"1 1000-2000 One", "2 3000-4000 Two bold", "3 5000-6000 <i></i>",
        "9 2500-2900   Four \t five  ", "5 3000-4000 Two bold", "6 8000-8000 Six",
        "7 0-0 <i></i> !"}},
      {"order",
       only(&Options::Order),
       {"Sorted entries chronologically"},
       {"7 0-0 <i></i> !", "1 1000-2000 One", "9 2500-2900   Four \t five  ",
        "2 3000-4000 Two <b>bold", "5 3000-4000 Two <b>bold", "3 5000-6000 <i></i>",
        "6 8000-8000 Six"}},
      {"duration",
       only(&Options::Duration),
       {"Set entry 6 end to 9000 ms (review timing)"},
       {"1 1000-2000 One", "2 3000-4000 Two <b>bold", "3 5000-6000 <i></i>",
        "9 2500-2900   Four \t five  ", "5 3000-4000 Two <b>bold", "6 8000-9000 Six",
        "7 0-0 <i></i> !"}},
      {"renumber",
       only(&Options::Renumber),
       {"Renumbered entries"},
       {"1 1000-2000 One", "2 3000-4000 Two <b>bold", "3 5000-6000 <i></i>",
        "4 2500-2900   Four \t five  ", "5 3000-4000 Two <b>bold", "6 8000-8000 Six",
        "7 0-0 <i></i> !"}},
      {"line endings", only(&Options::LineEndings), {"Normalized line endings to CRLF"}, untouched},
      {"utf8", only(&Options::UTF8), {"Converted encoding to UTF-8"}, untouched},
      {"byte-order mark", only(&Options::RemoveBOM), {"Removed BOM"}, untouched},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::Document doc = messy();
    EXPECT_EQ(Fix(doc, c.options), c.wantLog);
    EXPECT_EQ(rows(doc), c.wantRows);
  }
}

TEST(Fix, FileLevelSwitchesSettleTheirParseIssues) {
  struct Case {
    std::string name;
    bool Options::*field;
    std::vector<std::string> wantCodes;
  };
  const std::vector<Case> cases = {
      {"line endings", &Options::LineEndings, {"bom", "encoding", "malformed"}},
      {"utf8", &Options::UTF8, {"bom", "malformed", "line_endings"}},
      {"byte-order mark", &Options::RemoveBOM, {"encoding", "malformed", "line_endings"}},
      {"others keep them", &Options::Order, {"bom", "encoding", "malformed", "line_endings"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::Document doc = messy();
    Options o;
    o.*c.field = true;
    Fix(doc, o);
    std::vector<std::string> codes;
    for (const auto& i : doc.ParseIssues) codes.push_back(i.Code.str());
    EXPECT_EQ(codes, c.wantCodes);
  }
  model::Document doc = messy();
  Options o;
  o.LineEndings = o.UTF8 = o.RemoveBOM = true;
  Fix(doc, o);
  EXPECT_EQ(doc.LineEnding, "CRLF");
  EXPECT_EQ(doc.Encoding, "UTF-8");
  EXPECT_EQ(doc.OutputEncoding, "UTF-8");
  EXPECT_FALSE(doc.BOM);
}

TEST(Fix, EverySwitchOnLogsInStepOrder) {
  Options all{true, true, true, true, true, true, true, true, true, true};
  model::Document doc = messy();
  // Removal, spacing and tag lines name positions as received; duration lines name
  // positions after removals and sorting.
  EXPECT_THAT(
      Fix(doc, all),
      ElementsAre("Removed unbalanced/unsupported HTML delimiters 2", "Removed empty entry 3",
                  "Normalized spacing 4", "Removed duplicate 5", "Sorted entries chronologically",
                  "Set entry 5 end to 9000 ms (review timing)", "Renumbered entries",
                  "Normalized line endings to CRLF", "Converted encoding to UTF-8", "Removed BOM"));
  EXPECT_THAT(rows(doc), ElementsAre("1 0-0 <i></i> !", "2 1000-2000 One", "3 2500-2900 Four five",
                                     "4 3000-4000 Two bold", "5 8000-9000 Six"));
}

TEST(Fix, DuplicatesAreJudgedOnTheReceivedText) {
  Options o;
  o.Duplicates = o.Spacing = o.Tags = true;
  // Equal after spacing, different before: both stay.
  model::Document doc = Srt({Cue(0, 1000, "a  b"), Cue(0, 1000, "a b")});
  EXPECT_THAT(Fix(doc, o), ElementsAre("Normalized spacing 1"));
  EXPECT_THAT(Texts(doc), ElementsAre("a b", "a b"));

  // Invalid entries are never removed and never make another one a duplicate.
  doc = Srt({Broken("x"), Broken("x"), Cue(0, 0, "x"), Cue(0, 0, "x")});
  EXPECT_THAT(Fix(doc, o), ElementsAre("Removed duplicate 4"));
  EXPECT_EQ(doc.Entries.size(), 3u);

  // Fields are part of the key; the Index is not.
  doc = Srt(
      {Cue(0, 1000, "a", {"X1:10"}), Cue(0, 1000, "a", {"X1:20"}), Cue(0, 1000, "a", {"X1:10"})});
  doc.Entries[2].Index = 40;
  EXPECT_THAT(Fix(doc, o), ElementsAre("Removed duplicate 3"));
}

TEST(Fix, InventsEndTimes) {
  struct Case {
    std::string name;
    std::vector<model::Entry> entries;
    int64_t wantEnd;  // of the first entry
  };
  const std::vector<Case> cases = {
      {"next start within a second", {Cue(5000, 5000, "a"), Cue(5400, 6000, "b")}, 5400},
      {"next start a second or more later", {Cue(5000, 5000, "a"), Cue(6000, 7000, "b")}, 6000},
      {"next start far later", {Cue(5000, 5000, "a"), Cue(7000, 8000, "b")}, 6000},
      {"next start equal", {Cue(5000, 5000, "a"), Cue(5000, 6000, "b")}, 6000},
      {"next start earlier", {Cue(5000, 4000, "a"), Cue(4500, 6000, "b")}, 6000},
      {"last entry", {Cue(5000, 4999, "a")}, 6000},
      {"end after start stays", {Cue(5000, 5001, "a")}, 5001},
      {"negative start stays", {Cue(-100, -100, "a")}, -100},
      {"start at the largest time", {Cue(INT64_MAX - 10, 0, "a")}, INT64_MAX},
  };
  Options o;
  o.Duration = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::Document doc = Srt(c.entries);
    Fix(doc, o);
    EXPECT_EQ(doc.Entries[0].End, c.wantEnd);
  }
  model::Document doc = Srt({Broken("x")});
  EXPECT_THAT(Fix(doc, o), IsEmpty());
  EXPECT_EQ(doc.Entries[0].End, 0);
}

TEST(Normalize, Spacing) {
  struct Case {
    std::string name;
    std::string input;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"words, tabs and blank lines", "  Hello \t  world  \n\n\n  second line ",
       "Hello world\n\nsecond line"},
      {"already tidy", "a b\nc", "a b\nc"},
      {"empty", "", ""},
      {"only white space", " \t\n \n", ""},
      {"blank lines at both ends", "\n\na\n\n", "a"},
      {"carriage returns and no-break spaces at line ends", "\u00a0a\r\n b\r", "a\nb"},
      {"no-break space inside stays", "a\u00a0 \u00a0b", "a\u00a0 \u00a0b"},
      {"blank line of spaces collapses with its neighbour", "a\n \n\t\nb", "a\n\nb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(normalize(c.input), c.want);
  }
}

}  // namespace
}  // namespace lumora::repair
