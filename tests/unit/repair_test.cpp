// Operation records and the dispatch over kinds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "repair/apply.h"
#include "repair/operation.h"
#include "repair_docs.h"

namespace lumora::repair {
namespace {

using namespace testing;  // NOLINT: the helpers of repair_docs.h
using ::testing::ElementsAre;
using ::testing::IsEmpty;

Json parse(const std::string& s) { return *text::ParseJSON(s); }

TEST(OperationJSON, Reads) {
  Operation full;
  full.Kind = "replace";
  full.Repair.Empty = true;
  full.Repair.RemoveBOM = true;
  full.Offset = -250.5;
  full.To = 25;
  full.Find = "a";
  full.Regex = true;
  full.CaseSensitive = true;
  full.MaxChars = 42;
  Operation convert;
  convert.Kind = "convert";
  convert.Format = "vtt";
  Operation partial;
  partial.Kind = "repair";
  partial.Repair.Tags = true;
  partial.Repair.LineEndings = true;
  struct Case {
    std::string name;
    std::string input;
    Operation want;
  };
  const std::vector<Case> cases = {
      {"only kind and format", R"({"kind":"convert","format":"vtt"})", convert},
      {"empty object", "{}", Operation{}},
      {"null record", "null", Operation{}},
      {"keys in any case, unknown keys and nulls",
       R"({"KIND":"replace","Repair":{"EMPTY":true,"removebom":true,"tags":null},
           "offset":-250.5,"To":25,"find":"a","REGEX":true,"casesensitive":true,
           "maxChars":42,"maxLines":null,"colour":"red"})",
       full},
      {"missing switches are off", R"({"kind":"repair","repair":{"tags":true,"lineEndings":true}})",
       partial},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = OperationFromJSON(parse(c.input));
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(*got, c.want);
  }
}

TEST(OperationJSON, RefusesWrongTypes) {
  struct Case {
    std::string name;
    std::string input;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"not an object", "[1]", "operation: expected an object, not array"},
      {"text for a number", R"({"offset":"1500"})",
       "operation: offset must be a number, not string"},
      {"number for a text", R"({"kind":7})", "operation: kind must be a string, not number"},
      {"fraction for a count", R"({"maxChars":10.5})",
       "operation: maxChars must be a whole number, not 10.5"},
      {"switch not a flag", R"({"repair":{"empty":1}})",
       "operation: repair: empty must be true or false, not number"},
      {"options not an object", R"({"repair":true})",
       "operation: repair: expected an object, not bool"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = OperationFromJSON(parse(c.input));
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, c.want);
  }
}

TEST(OperationJSON, WritesEveryKeyInOrderAndReadsBack) {
  Operation op;
  op.Kind = "fps";
  op.Repair.Renumber = true;
  op.Repair.UTF8 = true;
  op.From = 23.976;
  op.To = 25;
  op.Replace = "$1";
  op.WholeWord = true;
  op.Tool = "wrap";
  op.MaxLines = 2;
  EXPECT_EQ(text::Dump(ToJSON(op)),
            R"({"kind":"fps","repair":{"renumber":true,"empty":false,"duplicates":false,)"
            R"("order":false,"duration":false,"lineEndings":false,"spacing":false,"utf8":true,)"
            R"("removeBOM":false,"tags":false},"offset":0.0,"from":23.976,"to":25.0,"a":0.0,)"
            R"("b":0.0,"c":0.0,"d":0.0,"find":"","replace":"$1","regex":false,)"
            R"("caseSensitive":false,"wholeWord":true,"tool":"wrap","maxChars":0,"maxLines":2,)"
            R"("format":""})");
  auto back = OperationFromJSON(ToJSON(op));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, op);
}

TEST(OperationJSON, EntryRangeWrittenOnlyWhenSet) {
  Operation op;
  op.Kind = "offset";
  op.Offset = 100;
  op.FirstEntry = 4;
  const std::string text = text::Dump(ToJSON(op));
  EXPECT_NE(text.find(R"("firstEntry":4)"), std::string::npos) << text;
  EXPECT_EQ(text.find("lastEntry"), std::string::npos) << text;
  op.LastEntry = 9;
  auto back = OperationFromJSON(ToJSON(op));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, op);
}

model::Document sample() {
  return Srt({Cue(1000, 2000, "Hello world"), Cue(2000, 3500, "<i>second</i> line"),
              Cue(4000, 5000, "third")});
}

Operation kind(std::string k) {
  Operation op;
  op.Kind = std::move(k);
  return op;
}

TEST(Apply, LogsEachKind) {
  struct Case {
    std::string name;
    Operation op;
    std::vector<std::string> want;
  };
  Operation offset = kind("offset");
  offset.Offset = 1500;
  Operation big = kind("offset");
  big.Offset = 1.5e6;
  Operation fraction = kind("offset");
  fraction.Offset = -250.5;
  Operation fps = kind("fps");
  fps.From = 23.976;
  fps.To = 25;
  Operation resync = kind("resync");
  resync.A = 1000;
  resync.B = 1500;
  resync.C = 4000;
  resync.D = 4500;
  Operation replace = kind("replace");
  replace.Find = "o";
  Operation none = replace;
  none.Find = "zebra";
  Operation tool = kind("text");
  tool.Tool = "upper";
  Operation convert = kind("convert");
  convert.Format = "vtt";
  Operation repair = kind("repair");
  repair.Repair.Renumber = true;
  repair.Repair.RemoveBOM = true;
  const std::vector<Case> cases = {
      {"offset", offset, {"Offset 1500 ms"}},
      {"offset in exponent form", big, {"Offset 1.5e+06 ms"}},
      {"negative fraction", fraction, {"Offset -250.5 ms"}},
      {"fps", fps, {"FPS 23.976 \u2192 25"}},
      {"resync", resync, {"Two-point timing correction"}},
      {"replace", replace, {"Replaced 3 matches"}},
      {"replace without a match", none, {"Replaced 0 matches"}},
      {"text", tool, {"Text tool: upper"}},
      {"convert", convert, {"Export format: vtt"}},
      {"repair", repair, {"Renumbered entries", "Removed BOM"}},
      {"repair with every switch off", kind("repair"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::Document doc = sample();
    auto got = Apply(doc, c.op);
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(*got, c.want);
  }
}

TEST(Apply, ChangesWhatTheKindSays) {
  Operation offset = kind("offset");
  offset.Offset = 1500;
  model::Document doc = sample();
  ASSERT_TRUE(Apply(doc, offset).has_value());
  EXPECT_EQ(doc.Entries[0].Start, 2500);
  EXPECT_EQ(doc.Entries[0].End, 3500);

  // "convert" and an all-off "repair" change nothing at all.
  for (const Operation& op : {[] {
                                Operation c = kind("convert");
                                c.Format = "ass";
                                return c;
                              }(),
                              kind("repair")}) {
    SCOPED_TRACE(op.Kind);
    doc = sample();
    ASSERT_TRUE(Apply(doc, op).has_value());
    EXPECT_EQ(Bytes(doc), Bytes(sample()));
  }

  Operation replace = kind("replace");
  replace.Find = "o";
  replace.Replace = "0";
  doc = sample();
  ASSERT_TRUE(Apply(doc, replace).has_value());
  EXPECT_THAT(Texts(doc), ElementsAre("Hell0 w0rld", "<i>sec0nd</i> line", "third"));
}

// Operations that fail, each with its exact message.
struct Refusal {
  std::string name;
  Operation op;
  std::string want;
};

// An operation of kind k with set's fields.
template <class Set>
Operation with(std::string k, Set set) {
  Operation op = kind(std::move(k));
  set(op);
  return op;
}

std::vector<Refusal> refusals() {
  const std::string outside =
      "entry 1 would move outside 0\u20131,000,000,000 seconds; no changes applied";
  return {
      {"capitalised kind", kind("Repair"), "unknown operation \"Repair\""},
      {"empty kind", kind(""), "unknown operation \"\""},
      {"kind with a quote", kind("a\"b"), "unknown operation \"a\\\"b\""},
      {"convert in capitals", with("convert", [](Operation& o) { o.Format = "SRT"; }),
       "unsupported target format"},
      {"convert without format", kind("convert"), "unsupported target format"},
      {"offset before zero", with("offset", [](Operation& o) { o.Offset = -1500; }), outside},
      {"resync references reversed",
       with("resync",
            [](Operation& o) {
              o.A = 2000;
              o.C = 1000;
            }),
       "second reference times must follow the first references"},
      {"fps zero", with("fps", [](Operation& o) { o.To = 25; }), "FPS values must be positive"},
      {"replace without find", kind("replace"), "find text cannot be empty"},
      {"invalid regular expression",
       with("replace",
            [](Operation& o) {
              o.Find = "(a";
              o.Regex = true;
            }),
       "invalid regular expression: missing ): (?i)(a"},
      {"unknown tool", with("text", [](Operation& o) { o.Tool = "Upper"; }), "unknown text tool"},
      {"narrow wrap",
       with("text",
            [](Operation& o) {
              o.Tool = "wrap";
              o.MaxChars = 9;
              o.MaxLines = 2;
            }),
       "line width must be \u226510 and line count \u22651"},
      {"wrap fails on the fifth entry",
       with("text",
            [](Operation& o) {
              o.Tool = "wrap";
              o.MaxChars = 10;
              o.MaxLines = 1;
            }),
       "entry 5: a dialogue word exceeds the line limit"},
  };
}

// A document where every refusal above has something to refuse: the first four entries
// wrap, the fifth holds a word wider than ten characters.
model::Document refusable(bool ass = false) {
  model::Document d = Srt({Cue(500, 900, "  one   two  "), Cue(1000, 2000, "<i>three</i>"),
                           Cue(2000, 2500, "four five"), Cue(3000, 4000, "six"),
                           Cue(5000, 6000, "incomprehensibilities")});
  if (ass) {
    d.Format = "ass";
    d.EventFormat = AssFormat();
    for (auto& e : d.Entries) e.Fields = AssFields("Default", e.Text);
  }
  d.BOM = true;
  d.ParseIssues = {{"bom", 0, "Byte-order mark found", "warning"}};
  return d;
}

TEST(Apply, EveryFailureLeavesTheDocumentAsItWas) {
  for (const auto& c : refusals()) {
    SCOPED_TRACE(c.name);
    for (model::Document doc : {refusable(), refusable(true)}) {
      const std::string before = Bytes(doc);
      auto got = Apply(doc, c.op);
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().message, c.want);
      EXPECT_EQ(Bytes(doc), before);
    }
  }
}

// ApplyToScratch skips only Apply's safety copy: on every refusal it gives Apply's message,
// and every success changes the document as Apply does.
TEST(Apply, ScratchGivesWhatApplyGives) {
  for (const auto& c : refusals()) {
    SCOPED_TRACE(c.name);
    model::Document doc = refusable();
    auto got = ApplyToScratch(doc, c.op);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, c.want);
  }
  const std::vector<Operation> successes = {
      with("offset", [](Operation& o) { o.Offset = 1500; }),
      with("fps", [](Operation& o) { o.From = 23.976, o.To = 25; }),
      with("text", [](Operation& o) { o.Tool = "upper"; }),
      with("convert", [](Operation& o) { o.Format = "ass"; }),
      with("repair", [](Operation& o) { o.Repair.Renumber = true; }),
  };
  for (const Operation& op : successes) {
    SCOPED_TRACE(op.Kind);
    model::Document viaApply = refusable(), viaScratch = refusable();
    auto want = Apply(viaApply, op);
    auto got = ApplyToScratch(viaScratch, op);
    ASSERT_TRUE(want.has_value() && got.has_value());
    EXPECT_EQ(*got, *want);
    EXPECT_EQ(Bytes(viaScratch), Bytes(viaApply));
    if (!ChangesDocument(op)) {
      EXPECT_EQ(Bytes(viaApply), Bytes(refusable()));
    }
  }
}

TEST(Apply, WrapThatFailsLateKeepsEarlierEntries) {
  model::Document doc = refusable();
  Operation op = kind("text");
  op.Tool = "wrap";
  op.MaxChars = 10;
  op.MaxLines = 1;
  ASSERT_FALSE(Apply(doc, op).has_value());
  EXPECT_EQ(doc.Entries[0].Text, "  one   two  ");  // would be "one two" after wrapping
  op.MaxChars = 30;
  ASSERT_TRUE(Apply(doc, op).has_value());
  EXPECT_EQ(doc.Entries[0].Text, "one two");
}

// Any operation on any document: when Apply fails, the document is byte for byte as it was.
TEST(Apply, FailureNeverChangesAnyDocument) {
  const std::vector<std::string> texts = {"Hello  world",
                                          "<i>one two three four five</i>",
                                          "<b>open",
                                          "{\\i1}x{\\i0}",
                                          "incomprehensibilities",
                                          "",
                                          " ",
                                          "\"quote\" me",
                                          "a\n\n\nb",
                                          "caf\xe9"};
  const std::vector<std::string> kinds = {"repair", "offset",  "resync", "fps", "replace",
                                          "text",   "convert", "",       "Text"};
  const std::vector<std::string> tools = {"trim", "upper", "sentence", "wrap", "join", "x"};
  const std::vector<std::string> finds = {"o", "(o)", "(", "\\b\\w", "", "a*"};
  std::mt19937 rng(7);
  auto pick = [&](const auto& list) { return list[rng() % list.size()]; };
  auto num = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
  int failures = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<model::Entry> entries;
    for (int n = num(0, 6), i = 0; i < n; ++i) {
      int64_t start = num(0, 20) * 500;
      entries.push_back(num(0, 9) == 0 ? Broken(pick(texts))
                                       : Cue(start, start + num(-1, 8) * 250, pick(texts)));
    }
    model::Document doc = num(0, 1) ? Srt(entries) : Ass(entries);
    Operation op = kind(pick(kinds));
    op.Repair = {num(0, 1) == 1, num(0, 1) == 1, num(0, 1) == 1, num(0, 1) == 1, num(0, 1) == 1,
                 num(0, 1) == 1, num(0, 1) == 1, num(0, 1) == 1, num(0, 1) == 1, num(0, 1) == 1};
    op.Offset = num(-3000, 3000);
    op.From = num(-1, 30);
    op.To = num(-1, 30);
    op.A = num(0, 5000), op.B = num(0, 5000), op.C = num(0, 5000), op.D = num(0, 5000);
    op.Find = pick(finds);
    op.Regex = num(0, 1) == 1;
    op.Tool = pick(tools);
    op.MaxChars = num(5, 20);
    op.MaxLines = num(0, 3);
    op.Format = pick(std::vector<std::string>{"srt", "vtt", "ASS", ""});
    const std::string before = Bytes(doc);
    if (Apply(doc, op).has_value()) continue;
    ++failures;
    SCOPED_TRACE("round " + std::to_string(round) + ": " + text::Dump(ToJSON(op)));
    ASSERT_EQ(Bytes(doc), before);
  }
  EXPECT_GT(failures, 100);  // the operations above do fail often enough to mean something
}

}  // namespace
}  // namespace lumora::repair
