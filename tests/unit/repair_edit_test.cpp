// Cue editing: merging and splitting, and every refusal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repair/edit.h"
#include "repair_docs.h"

namespace lumora::repair {
namespace {

using namespace testing;  // NOLINT: the helpers of repair_docs.h

// Index, times and text of every entry.
std::vector<std::string> rows(const model::Document& d) {
  std::vector<std::string> out;
  for (const auto& e : d.Entries) {
    out.push_back(std::to_string(e.Index) + " " + std::to_string(e.Start) + "-" +
                  std::to_string(e.End) + " " + e.Text);
  }
  return out;
}

struct Case {
  std::string name;
  model::Document doc;
  std::vector<int64_t> positions;
  std::string kind;
  std::vector<std::string> want;  // rows after success, or
  std::string err;                // the exact refusal
};

void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::Document doc = c.doc;
    auto got = EditCues(doc, c.positions, c.kind);
    if (!c.err.empty()) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().message, c.err);
      EXPECT_EQ(doc, c.doc);
      continue;
    }
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(rows(doc), c.want);
  }
}

model::Document three() {
  model::Document d =
      Srt({Cue(0, 1000, "zero"), Cue(1000, 2000, "one"), Cue(2000, 3000, "<i>two</i>"),
           Cue(3000, 4500, "three"), Cue(5000, 6000, "four")});
  d.Entries[1].Index = 7;
  return d;
}

model::Document ass(std::vector<std::string> styles, int64_t step = 1000) {
  std::vector<model::Entry> entries;
  int64_t t = 1000;
  for (const auto& s : styles) {
    entries.push_back(Cue(t, t + step, "line " + s, AssFields(s, "line " + s)));
    t += step;
  }
  return Ass(entries);
}

TEST(EditCues, Merge) {
  model::Document sameStyle = ass({"Default", "Default"});
  sameStyle.Entries[1].Fields.set(1, "0:00:02.000");  // Start, End and Text columns are ignored
  check({
      {"three consecutive cues",
       three(),
       {1, 2, 3},
       "merge",
       {"1 0-1000 zero", "7 1000-4500 one\n<i>two</i>\nthree", "5 5000-6000 four"},
       ""},
      {"two cues",
       three(),
       {0, 1},
       "merge",
       {"1 0-2000 zero\none", "3 2000-3000 <i>two</i>", "4 3000-4500 three", "5 5000-6000 four"},
       ""},
      {"ASS events of one style",
       sameStyle,
       {0, 1},
       "merge",
       {"1 1000-3000 line Default\nline Default"},
       ""},
      {"one entry", three(), {1}, "merge", {}, "select at least two entries"},
      {"gap of one millisecond",
       three(),
       {3, 4},
       "merge",
       {},
       "merge requires consecutive timing without gaps or overlaps; edit timing explicitly "
       "first"},
      {"overlap",
       Srt({Cue(0, 1500, "a"), Cue(1000, 2000, "b")}),
       {0, 1},
       "merge",
       {},
       "merge requires consecutive timing without gaps or overlaps; edit timing explicitly "
       "first"},
      {"ASS events of different styles",
       ass({"Default", "Sign"}),
       {0, 1},
       "merge",
       {},
       "incompatible cue positioning/style/settings metadata; merge refused"},
      {"SRT positions differ",
       Srt({Cue(0, 1000, "a", {"X1:1"}), Cue(1000, 2000, "b")}),
       {0, 1},
       "merge",
       {},
       "incompatible cue positioning/style/settings metadata; merge refused"},
      {"override block",
       Srt({Cue(0, 1000, "{\\i1}a"), Cue(1000, 2000, "b")}),
       {0, 1},
       "merge",
       {},
       "stateful ASS overrides, implicit voice spans or karaoke timestamps cannot be safely "
       "merged; edit manually"},
      {"open voice span",
       Doc("vtt", {Cue(0, 1000, "a", {"", ""}), Cue(1000, 2000, "<v Bob>b", {"", ""})}),
       {0, 1},
       "merge",
       {},
       "stateful ASS overrides, implicit voice spans or karaoke timestamps cannot be safely "
       "merged; edit manually"},
  });
}

// Join is merge across any gap: the same metadata and markup rules, no timing rule.
TEST(EditCues, Join) {
  check({
      {"gap joined with the next", three(), {3}, "join",
       {"1 0-1000 zero", "7 1000-2000 one", "3 2000-3000 <i>two</i>",
        "4 3000-6000 three\nfour"}, ""},
      {"gap, both selected", three(), {3, 4}, "join",
       {"1 0-1000 zero", "7 1000-2000 one", "3 2000-3000 <i>two</i>",
        "4 3000-6000 three\nfour"}, ""},
      {"no gap, as merge", three(), {0}, "join",
       {"1 0-2000 zero\none", "3 2000-3000 <i>two</i>", "4 3000-4500 three", "5 5000-6000 four"},
       ""},
      {"three across gaps", Srt({Cue(0, 500, "a"), Cue(900, 1200, "b"), Cue(4000, 5000, "c")}),
       {0, 1, 2}, "join", {"1 0-5000 a\nb\nc"}, ""},
      {"overlap", Srt({Cue(0, 1500, "a"), Cue(1000, 2000, "b")}), {0}, "join",
       {"1 0-2000 a\nb"}, ""},
      {"second cue inside the first keeps the later end",
       Srt({Cue(0, 3000, "a"), Cue(1000, 2000, "b")}), {0}, "join", {"1 0-3000 a\nb"}, ""},
      {"tags on both sides of the join",
       Srt({Cue(0, 1000, "<i>a</i>"), Cue(1500, 2000, "<b>b</b>")}), {0}, "join",
       {"1 0-2000 <i>a</i>\n<b>b</b>"}, ""},
      {"last cue", three(), {4}, "join", {}, "no next entry to join with"},
      {"only cue", Srt({Cue(0, 1000, "a")}), {0}, "join", {}, "no next entry to join with"},
      {"nothing selected", three(), {}, "join", {}, "select entries"},
      {"not contiguous", three(), {1, 3}, "join", {}, "select contiguous entries in order"},
      {"next cue empty", Srt({Cue(0, 1000, "a"), Cue(2000, 3000, " ")}), {0}, "join", {},
       "empty cue cannot be split or merged"},
      {"override block across the join",
       Srt({Cue(0, 1000, "a"), Cue(2000, 3000, "{\\i1}b")}), {0}, "join", {},
       "stateful ASS overrides, implicit voice spans or karaoke timestamps cannot be safely "
       "merged; edit manually"},
      {"open voice span across the join",
       Doc("vtt", {Cue(0, 1000, "<v Ann>a", {"", ""}), Cue(3000, 4000, "b", {"", ""})}), {0},
       "join", {},
       "stateful ASS overrides, implicit voice spans or karaoke timestamps cannot be safely "
       "merged; edit manually"},
      {"ASS events of different styles", ass({"Default", "Sign"}, 500), {0}, "join", {},
       "incompatible cue positioning/style/settings metadata; merge refused"},
  });
}

TEST(EditCues, Split) {
  model::Document assCue = ass({"Default"}, 30);
  assCue.Entries[0].Text = "one two";
  model::Document assOdd = ass({"Default"}, 15);
  model::Document assShort = ass({"Default"}, 10);
  check({
      {"SRT cue in the middle of the list",
       Srt({Cue(0, 500, "a"), Cue(1000, 3005, "<i>one two three four</i>"), Cue(4000, 5000, "b")}),
       {1},
       "split",
       {"1 0-500 a", "2 1000-2002 <i>one two</i>", "2 2002-3005 <i>three four</i>",
        "3 4000-5000 b"},
       ""},
      {"two milliseconds", Srt({Cue(0, 2, "a b")}), {0}, "split", {"1 0-1 a", "1 1-2 b"}, ""},
      {"ASS on whole centiseconds",
       assCue,
       {0},
       "split",
       {"1 1000-1010 one", "1 1010-1030 two"},
       ""},
      {"ASS off the centisecond",
       assOdd,
       {0},
       "split",
       {},
       "ASS/SSA split requires centisecond-aligned timing"},
      {"ASS of one unit", assShort, {0}, "split", {}, "duration is too short for two valid cues"},
      {"SRT of one millisecond",
       Srt({Cue(0, 1, "a b")}),
       {0},
       "split",
       {},
       "duration is too short for two valid cues"},
      {"two entries", three(), {1, 2}, "split", {}, "select one entry to split"},
      {"one word", three(), {1}, "split", {}, "entry needs at least two dialogue words"},
  });
  // Both halves keep the entry's fields and invalid flag.
  model::Document doc = Doc("vtt", {Cue(0, 1000, "a b", {"", "align:start"})});
  ASSERT_TRUE(EditCues(doc, {0}, "split").has_value());
  ASSERT_EQ(doc.Entries.size(), 2u);
  for (const auto& e : doc.Entries) {
    EXPECT_EQ(e.Fields, (model::Fields{"", "align:start"}));
  }
}

TEST(EditCues, SelectionAndGate) {
  const std::string contiguous = "select contiguous entries in order";
  const std::string invalid = "invalid cue or timing; correct it before editing";
  model::Document broken = three();
  broken.Entries[0].Invalid = true;
  model::Document incomplete = ass({"Default", "Default"});
  incomplete.Entries[1].Fields.pop_back();
  check({
      {"nothing selected, unknown kind", three(), {}, "join", {}, "select entries"},
      {"a gap in the selection", three(), {2, 4}, "merge", {}, contiguous},
      {"descending", three(), {4, 3}, "merge", {}, contiguous},
      {"negative", three(), {-1}, "split", {}, contiguous},
      {"past the end", three(), {5}, "split", {}, contiguous},
      {"each entry is checked before the next position", broken, {0, 2}, "merge", {}, invalid},
      {"unknown kind", three(), {1}, "Split", {}, "unknown cue edit"},
      {"invalid entry", broken, {0}, "split", {}, invalid},
      {"negative start", Srt({Cue(-10, 1000, "a b")}), {0}, "split", {}, invalid},
      {"end not after start", Srt({Cue(1000, 1000, "a b")}), {0}, "split", {}, invalid},
      {"markup only",
       Srt({Cue(0, 1000, "<i> </i><br>")}),
       {0},
       "split",
       {},
       "empty cue cannot be split or merged"},
      {"unclosed tag",
       Srt({Cue(0, 1000, "<b>a b")}),
       {0},
       "split",
       {},
       "malformed or unsupported formatting; review before editing"},
      {"WebVTT cue identifier",
       Doc("vtt", {Cue(0, 1000, "a b", {"intro", ""})}),
       {0},
       "split",
       {},
       "cue identifiers cannot be preserved by this operation; edit these cues manually"},
      {"WebVTT cue without identifier",
       Doc("vtt", {Cue(0, 1000, "a b", {"", ""})}),
       {0},
       "split",
       {"1 0-500 a", "1 500-1000 b"},
       ""},
      {"ASS event missing a column",
       incomplete,
       {0, 1},
       "merge",
       {},
       "incomplete ASS/SSA metadata; edit manually"},
  });
}

}  // namespace
}  // namespace lumora::repair
