// Previews, operations, undo and redo, page edits and cue edits through the service.
#include "app_fixture.h"
#include "operation_builders.h"

namespace lumora::app::testing {
namespace {

// Leaves Regex and CaseSensitive at their defaults; a test that needs a pattern sets them on the
// returned operation.
repair::Operation replace(std::string find, std::string with) {
  repair::Operation op;
  op.Kind = "replace";
  op.Find = std::move(find);
  op.Replace = std::move(with);
  return op;
}

using fixtures::convert;
using fixtures::offset;

// Takes a plain function pointer, so callers pass lambdas without captures. Each one switches on
// just the options its case is about, and an empty lambda leaves the default options.
repair::Operation repairWith(void (*set)(repair::Options&)) {
  repair::Operation op;
  op.Kind = "repair";
  set(op.Repair);
  return op;
}

const char kAss[] =
    "[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,hi\n";

TEST_F(AppTest, PreviewCountsWhatWouldChange) {
  // Ten cues: "line 1" .. "line 10"; cue 1 is empty text once made so below.
  std::string ten = File("ten.srt", Srt(10));
  std::string twenty = File("twenty.srt", Srt(20));
  std::string mixed = File("mixed.srt",
                           "1\n00:00:01,000 --> 00:00:02,000\naa a\n\n"
                           "2\n00:00:03,000 --> 00:00:04,000\nb\n\n"
                           "3\n00:00:05,000 --> 00:00:06,000\na\n\n"
                           "4\n00:00:07,000 --> 00:00:08,000\nxa\n\n");
  std::string gaps = File("gaps.srt",
                          "5\n00:00:01,000 --> 00:00:02,000\none\n\n"
                          "6\n00:00:03,000 --> 00:00:04,000\ntwo\n\n"
                          "7\n00:00:05,000 --> 00:00:06,000\nthree\n\n");
  // Two identical cues followed by cues 2 to 10 of Srt(10): the substr skips that text's first cue
  // by cutting after its blank line. That makes eleven entries, ten of them distinct.
  std::string dup = File("dup.srt",
                         "1\n00:00:01,000 --> 00:00:02,000\nsame\n\n"
                         "2\n00:00:01,000 --> 00:00:02,000\nsame\n\n" +
                             Srt(10).substr(Srt(10).find("\n\n") + 2));
  Import({ten, twenty, mixed, gaps, dup});

  struct Case {
    std::string name;
    std::string path;
    repair::Operation op;
    int64_t changed, matches;
    size_t examples;
    std::string firstExample;
  };
  const Case cases[] = {
      {"nothing to do", ten, repairWith([](repair::Options&) {}), 0, 0, 0, ""},
      {"replace with no match", ten, replace("zzz", "y"), 0, 0, 0, ""},
      {"5 matches in 3 entries", mixed, replace("a", "o"), 3, 5, 3, "oo o"},
      {"20 changes, 8 examples", twenty, offset(100), 20, 0, 8, "line 1"},
      {"renumbering only", gaps, repairWith([](repair::Options& o) { o.Renumber = true; }), 3, 0,
       3, "one"},
      {"removing the first of ten distinct cues", dup,
       repairWith([](repair::Options& o) { o.Duplicates = true; }), 10, 0, 8, "line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = app->Preview(c.path, c.op);
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(got->Changed, c.changed);
    EXPECT_EQ(got->Matches, c.matches);
    ASSERT_EQ(got->Examples.size(), c.examples);
    // Rows that expect no example have an empty list, so reading element 0 must be skipped.
    if (c.examples > 0) {
      EXPECT_EQ(got->Examples[0].Text, c.firstExample);
    }
    EXPECT_TRUE(got->Warnings.empty());
  }
  EXPECT_FALSE(app->Queue()[0].Dirty) << "previews change nothing";
  EXPECT_FALSE(Get(ten).CanUndo);
  // Examples carry the new times and stop at eight: the last one is entry 8, moved from 8000 to
  // 8100.
  EXPECT_EQ(app->Preview(twenty, offset(100))->Examples[7].Start, 8100);
}

// A timing correction on part of a file: entries FirstEntry..LastEntry move, the others
// keep their times; the preview shows what Apply then does, and one undo restores it all.
TEST_F(AppTest, TimingCorrectionsOnPartOfAFile) {
  std::string ten = File("ten.srt", Srt(10));  // entry i: i s to i.5 s
  Import({ten});
  const std::vector<model::Entry> before = Get(ten).Doc.Entries;
  repair::Operation resync;
  resync.Kind = "resync";
  // Both points move by the same amount, 1000 to 1250 and 10000 to 10250, so the scale is
  // 9000/9000 = 1 and the correction is a pure shift.
  resync.A = 1000, resync.B = 1250, resync.C = 10000, resync.D = 10250;  // +250 ms
  repair::Operation fps;
  fps.Kind = "fps";
  // Going from 25 to 20 stretches times by 25/20, so 1000 becomes 1250. Times in this file are
  // multiples of 500, so the integer t * 5 / 4 used below has no remainder to round.
  fps.From = 25, fps.To = 20;  // times 1.25
  // The fields first and last are 1-based and inclusive, with 0 leaving that side open; from and
  // to are the same span as a half-open range. Entries 2 to 5 thus become positions 1 up to but
  // excluding 5. An open start is still reported as entry 1 in the note.
  struct Span {
    std::string name;
    int64_t first, last;
    size_t from, to;  // 0-based positions that move, to excluded
    std::string note;
  };
  const Span spans[] = {
      {"from entry 4 onward", 4, 0, 3, 10, " (entries 4 onward)"},
      {"entries 2 to 5", 2, 5, 1, 5, " (entries 2\u20135)"},
      {"the last entry alone", 10, 10, 9, 10, " (entries 10\u201310)"},
      {"up to entry 3", 0, 3, 0, 3, " (entries 1\u20133)"},
  };
  // The function moved restates the expected arithmetic independently of the service, and line is
  // the report text before the range note is added.
  struct Kind {
    repair::Operation op;
    std::string line;
    int64_t (*moved)(int64_t);
  };
  const Kind kinds[] = {
      {offset(1500), "Offset 1500 ms", [](int64_t t) { return t + 1500; }},
      {resync, "Two-point timing correction", [](int64_t t) { return t + 250; }},
      {fps, "FPS 25 \u2192 20", [](int64_t t) { return t * 5 / 4; }},
  };
  for (const Kind& k : kinds) {
    for (const Span& s : spans) {
      SCOPED_TRACE(k.line + ", " + s.name);
      repair::Operation op = k.op;
      op.FirstEntry = s.first;
      op.LastEntry = s.last;
      auto preview = app->Preview(ten, op);
      ASSERT_TRUE(preview.has_value()) << preview.error().message;
      EXPECT_EQ(preview->Changed, static_cast<int64_t>(s.to - s.from));
      ASSERT_TRUE(app->Apply(ten, op).has_value());
      View applied = Get(ten);
      // Collects the entries inside the span as Apply left them. The widest span holds seven,
      // below the eight-example limit, so the preview can be compared in full.
      std::vector<model::Entry> moved;
      for (size_t i = 0; i < before.size(); ++i) {
        const model::Entry& e = applied.Doc.Entries[i];
        const bool in = i >= s.from && i < s.to;
        EXPECT_EQ(e.Start, in ? k.moved(before[i].Start) : before[i].Start) << i;
        EXPECT_EQ(e.End, in ? k.moved(before[i].End) : before[i].End) << i;
        EXPECT_EQ(e.Text, before[i].Text);
        if (in) moved.push_back(e);
      }
      EXPECT_EQ(preview->Examples, moved) << "the preview shows what Apply did";
      EXPECT_EQ(applied.Report.Repairs.back(), k.line + s.note);
      // Undoing also returns the file to its starting times for the next combination; otherwise
      // the corrections would add up and before would no longer match.
      ASSERT_TRUE(app->History(ten, false).has_value());
      EXPECT_EQ(Get(ten).Doc.Entries, before) << "one undo restores every time";
    }
  }
}

// Ranges outside the file are refused and change nothing; a failure inside the range names
// the entry by its place in the whole file.
TEST_F(AppTest, TimingRangesOutsideTheFileAreRefused) {
  std::string ten = File("ten.srt", Srt(10));
  Import({ten});
  struct Case {
    std::string name;
    double ms;
    int64_t first, last;
    std::string err;
  };
  // A bound of 0 means open, so the first row fails on its start, 11, in a file of ten. In the
  // last row entry 3 would start at 3000 - 3500 = -500; it is the first entry of the range but is
  // still named entry 3.
  const Case cases[] = {
      {"first past the end", 100, 11, 0, "entry range ends past the last entry (10)"},
      {"last past the end", 100, 2, 12, "entry range ends past the last entry (10)"},
      {"backward", 100, 5, 4, "entry range must run forward from entry 1"},
      {"negative", 100, -1, 0, "entry range must run forward from entry 1"},
      {"entry 3 would start before 0", -3500, 3, 5,
       "entry 3 would move outside 0\u20131,000,000,000 seconds; no changes applied"},
  };
  const std::vector<model::Entry> before = Get(ten).Doc.Entries;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    repair::Operation op = offset(c.ms);
    op.FirstEntry = c.first;
    op.LastEntry = c.last;
    auto preview = app->Preview(ten, op);
    ASSERT_FALSE(preview.has_value());
    EXPECT_EQ(preview.error().message, c.err);
    // Apply has to refuse with the same message as Preview, so a user sees the same reason either
    // way.
    auto applied = app->Apply(ten, op);
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error().message, c.err);
    EXPECT_EQ(Get(ten).Doc.Entries, before);
  }
  // Entry 1 would go below 0, but only entries 2 on move.
  repair::Operation later = offset(-1500);
  // Entry 2 starts at 2000 and lands on 500, which is valid. Entry 1 would reach -500, so this
  // succeeds only if the lower limit is checked on moving entries alone.
  later.FirstEntry = 2;
  EXPECT_TRUE(app->Apply(ten, later).has_value());
}

TEST_F(AppTest, PreviewWarnsWhatAConversionLoses) {
  const std::string styles =
      "ASS/SSA style definitions, positioning, karaoke and drawing features may be lost. "
      "Basic bold, italic and underline are converted.";
  const std::string vtt = "WebVTT cue identifiers, positioning, regions and CSS will be lost.";
  const std::string centis =
      "ASS/SSA times have centisecond precision; milliseconds are rounded down.";
  std::string a = File("a.ass", kAss);
  std::string s = File("s.srt", Srt(1));
  std::string o = File("o.ssa", kAss);
  std::string v = File("v.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nhi\n");
  Import({a, s, o, v});
  struct Case {
    std::string name;
    std::string path;
    std::string to;
    std::vector<std::string> want;
  };
  // The style and WebVTT warnings follow from the source format, the centisecond one from the
  // target. Going from ssa to ass meets both conditions and lists the source warning first, while
  // vtt to vtt loses nothing and gives an empty list.
  const Case cases[] = {
      {"ass to srt", a, "srt", {styles}},
      {"srt to ssa", s, "ssa", {centis}},
      {"ssa to ass", o, "ass", {styles, centis}},
      {"vtt to srt", v, "srt", {vtt}},
      {"vtt to vtt", v, "vtt", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = app->Preview(c.path, convert(c.to));
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(got->Warnings, c.want);
    // A conversion leaves the entries themselves alone, so it counts no changes even when it warns
    // about losses.
    EXPECT_EQ(got->Changed, 0);
  }
}

TEST_F(AppTest, PreviewAndChangesReportTheirErrors) {
  std::string a = File("a.srt", Srt(2));
  Import({a});
  struct Case {
    std::string name;
    Result<void> got;
    std::string want;
  };
  // Regex has to be on for "(" to be parsed as a pattern and fail; as literal text it would be a
  // valid search.
  repair::Operation badRegex = replace("(", "x");
  badRegex.Regex = true;
  badRegex.CaseSensitive = true;
  // Drops the value of a successful preview and passes on the error, so previews fit the same
  // Result<void> column as the other calls.
  auto preview = [&](const std::string& p, const repair::Operation& op) -> Result<void> {
    auto r = app->Preview(p, op);
    if (!r) return std::unexpected(r.error());
    return {};
  };
  // The calls run while this array is being built, from top to bottom, and the loop only inspects
  // stored results. The undo row therefore comes after the failed Apply and also shows that the
  // failure recorded no step.
  const Case cases[] = {
      {"preview of an unknown file", preview("/nope.srt", offset(1)), "select a file"},
      {"preview of an invalid pattern", preview(a, badRegex),
       "invalid regular expression: missing ): ("},
      {"preview of an unknown kind", preview(a, repair::Operation{}), "unknown operation \"\""},
      {"apply to an unknown file", app->Apply("/nope.srt", offset(1)), "select a file"},
      {"apply of a failing operation", app->Apply(a, convert("txt")), "unsupported target format"},
      {"undo of a new file", app->History(a, false), "no history available"},
      {"redo of a new file", app->History(a, true), "no history available"},
      {"history of an unknown file", app->History("/nope.srt", true), "select a file"},
      {"edit of an unknown file", app->EditPage("/nope.srt", 0, {}), "select a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.got.has_value());
    EXPECT_EQ(c.got.error().message, c.want);
  }
  EXPECT_FALSE(Get(a).CanUndo) << "failures leave no undo step";
  EXPECT_FALSE(app->Queue()[0].Dirty);
}

TEST_F(AppTest, ApplyAndHistoryRescanTheFile) {
  // Two cues that overlap; an offset does not change that, a second one is undone.
  std::string a = File("a.srt",
                       "1\n00:00:01,000 --> 00:00:05,000\nfirst\n\n"
                       "2\n00:00:04,000 --> 00:00:06,000\nsecond\n\n");
  Import({a});
  std::vector<model::Issue> before = Get(a).Report.Issues;
  ASSERT_FALSE(before.empty());

  std::vector<model::Entry> entries = Get(a).Doc.Entries;
  // Moves the second start from 4000 to 5000, exactly where the first cue ends. Cues that merely
  // touch do not count as overlapping.
  entries[1].Start = 5000;
  ASSERT_TRUE(app->EditPage(a, 0, entries).has_value());
  View edited = Get(a);
  EXPECT_NE(edited.Report.Issues, before) << "the overlap is gone";
  EXPECT_TRUE(edited.CanUndo);
  EXPECT_EQ(edited.Report.Repairs.back(), "Manual entry edit");

  ASSERT_TRUE(app->History(a, false).has_value());
  View undone = Get(a);
  // The overlap is back in the report, so undo must refresh the issues along with the entries.
  EXPECT_EQ(undone.Report.Issues, before);
  EXPECT_TRUE(undone.CanRedo);
  // Undoing the only edit brings the file back to its imported state, which clears the dirty mark
  // again.
  EXPECT_FALSE(app->Queue()[0].Dirty);

  // A new operation after an undo discards the step that could have been redone. The undone edit's
  // line also leaves the report, so the conversion is the single repair listed.
  ASSERT_TRUE(app->Apply(a, convert("vtt")).has_value());
  View converted = Get(a);
  EXPECT_EQ(converted.Target, "vtt");
  EXPECT_FALSE(converted.CanRedo);
  EXPECT_TRUE(app->Queue()[0].Dirty);
  EXPECT_EQ(converted.Report.Repairs, std::vector<std::string>{"Export format: vtt"});
}

TEST_F(AppTest, EditPageReplacesOnePage) {
  std::string a = File("a.srt", Srt(200));
  std::string b = File("b.srt", Srt(3));
  Import({a, b});
  // A copy of the first entry, so it arrives with that entry's Index. The edit has to assign a new
  // number, which is why 201 is expected after appending.
  model::Entry extra = Get(a).Doc.Entries[0];
  extra.Start = 999000;
  extra.End = 999500;
  extra.Text = "appended";

  // Pages are counted from 0 and hold 200 entries, so page 1 of this file starts at 200, just past
  // the last entry.
  ASSERT_TRUE(app->EditPage(a, 1, {extra}).has_value()) << "a start equal to count appends";
  View v = Get(a, 1);
  EXPECT_EQ(v.Total, 201);
  ASSERT_EQ(v.Doc.Entries.size(), 1u);
  EXPECT_EQ(v.Doc.Entries[0].Text, "appended");
  EXPECT_EQ(v.Doc.Entries[0].Index, 201);

  // The count is now 201, so page 2 would start at 400, beyond the end. The two large values check
  // the multiplication: 2305843009213693953 is 2^61 + 1, and times 200 it wraps in 64 bits to 200,
  // which would look like the valid start of page 1.
  for (int64_t page : {int64_t{2}, int64_t{-1}, INT64_MAX, int64_t{2305843009213693953}}) {
    SCOPED_TRACE(page);
    auto got = app->EditPage(a, page, {extra});
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, "invalid page");
  }
  EXPECT_EQ(Get(a).Total, 201) << "refused pages change nothing";

  model::Entry bad = extra;
  bad.End = bad.Start;
  // Equal start and end are refused as well. The message names the third entry of the submitted
  // list, counting from 1.
  auto refused = app->EditPage(b, 0, {extra, extra, bad});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "entry 3 needs nonnegative start and end later than start");

  // An empty list removes the whole page. This file has one page only, so no entries remain, and
  // the view, the queue and the report must all agree on 0.
  ASSERT_TRUE(app->EditPage(b, 0, {}).has_value());
  EXPECT_EQ(Get(b).Total, 0);
  EXPECT_EQ(app->Queue()[1].Count, 0);
  EXPECT_EQ(Get(b).Report.FinalCount, 0);
}

TEST_F(AppTest, EditCuesWorksOnTheGivenDocumentOnly) {
  std::string a = File("a.srt",
                       "1\n00:00:01,000 --> 00:00:02,000\nline 1\n\n"
                       "2\n00:00:02,000 --> 00:00:02,500\nline 2\n\n"
                       "3\n00:00:03,000 --> 00:00:04,000\nline 3\n\n");
  Import({a});
  model::Document page = Get(a).Doc;
  // Positions count from 0 within the given document. Merging the first two joins their texts with
  // a newline and takes the end of the second, 2500; the edited list comes back as the result
  // instead of being stored.
  auto merged = app->EditCues(page, {0, 1}, "merge");
  ASSERT_TRUE(merged.has_value()) << merged.error().message;
  ASSERT_EQ(merged->size(), 2u);
  EXPECT_EQ((*merged)[0].Text, "line 1\nline 2");
  EXPECT_EQ((*merged)[0].End, 2500);
  EXPECT_EQ(Get(a).Doc.Entries.size(), 3u) << "the queue is not touched";
  EXPECT_FALSE(Get(a).CanUndo);

  // Positions 0 and 2 leave out the entry between them, so the selection is not contiguous.
  auto refused = app->EditCues(page, {0, 2}, "merge");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "select contiguous entries in order");
  // A position far beyond the document gets the same message as a gap. INT64_MAX is the extreme
  // case, since adding even 1 to it would overflow.
  auto far = app->EditCues(page, {INT64_MAX}, "split");
  ASSERT_FALSE(far.has_value());
  EXPECT_EQ(far.error().message, "select contiguous entries in order");
}

}  // namespace
}  // namespace lumora::app::testing
