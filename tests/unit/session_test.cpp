#include "session/session.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "operation_builders.h"

namespace lumora::session {
namespace {

using model::Document;
using model::Entry;

Entry cue(int64_t index, int64_t start, int64_t end, std::string text) {
  Entry e;
  e.Index = index;
  e.Start = start;
  e.End = end;
  e.Text = std::move(text);
  return e;
}

// A small SRT document with one "timestamp" and one "malformed" parse issue.
Document srt() {
  Document d;
  d.SourceHash = "abc";
  d.Path = "/subs/a.srt";
  d.Format = "srt";
  d.Encoding = "UTF-8";
  d.LineEnding = "LF";
  d.Entries = {cue(1, 1000, 2000, "one"), cue(2, 3000, 4000, "two"), cue(3, 5000, 6000, "three")};
  d.ParseIssues = {{"timestamp", 2, "bad time", "error"}, {"malformed", 3, "bad block", "error"}};
  return d;
}

// A document whose snapshot estimate is exactly size bytes (one entry, size >= 96).
Document sized(int64_t size) {
  Document d;
  d.Entries = {cue(1, 0, 1, std::string(static_cast<size_t>(size - 96), 'x'))};
  return d;
}

using fixtures::convert;
using fixtures::offset;

TEST(UndoBound, FollowsTheSizeEstimate) {
  struct Case {
    std::string name;
    Document doc;
    int64_t want;
  };
  Document fields;
  fields.Entries = {cue(0, 0, 0, "ab"), Entry{}};
  fields.Entries[0].Fields = {"x", ""};
  const int64_t hundredth = kUndoBudget / 100;  // 671088
  const Case cases[] = {
      {"no entries", Document{}, 100},
      {"exactly a hundredth of the budget", sized(hundredth), 100},
      {"one byte more", sized(hundredth + 1), 99},
      {"half the budget", sized(kUndoBudget / 2), 2},
      {"just over the budget", sized(kUndoBudget + 1), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UndoBound(c.doc), c.want);
  }
  EXPECT_EQ(SnapshotSize(fields), (96 + 2 + 16 + 1 + 16 + 0) + 96);
}

TEST(File, NewFileStartsCleanWithoutHistory) {
  File f = NewFile(srt(), {{"short_duration", 1, "short", "warning"}});
  EXPECT_EQ(*f.Doc, srt());
  EXPECT_EQ(*f.Original, srt());
  EXPECT_EQ(f.Target, "srt");
  EXPECT_EQ(f.Report.Path, "/subs/a.srt");
  EXPECT_EQ(f.Report.Issues.size(), 1u);
  EXPECT_EQ(f.Report.OriginalCount, 3);
  EXPECT_EQ(f.Report.FinalCount, 3);
  EXPECT_FALSE(f.Dirty);
  for (bool redo : {false, true}) {
    auto got = f.History(redo);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, "no history available");
  }
  EXPECT_EQ(*f.Doc, srt());
}

TEST(File, SmallFileKeepsAHundredStepsAndGrowingDropsTheOldest) {
  File f = NewFile(srt(), {});
  for (int i = 0; i < 120; ++i) f.Commit(f.Doc, "srt", {"step " + std::to_string(i)});
  ASSERT_EQ(f.Undo.size(), 100u);
  // The snapshot before step i holds the log up to step i - 1.
  EXPECT_EQ(f.Undo.front().Repairs.back(), "step 19");
  EXPECT_EQ(f.Undo.back().Repairs.back(), "step 118");

  // The file grows so that the next push keeps only 4 steps: the newest ones, in order.
  f.Commit(std::make_shared<const Document>(sized(kUndoBudget / 4 - 1000)), "srt", {"big"});
  f.Commit(f.Doc, "srt", {"after big"});
  ASSERT_EQ(f.Undo.size(), 4u);
  EXPECT_EQ(f.Undo[0].Repairs.back(), "step 117");
  EXPECT_EQ(f.Undo[1].Repairs.back(), "step 118");
  EXPECT_EQ(f.Undo[2].Repairs.back(), "step 119");
  EXPECT_EQ(f.Undo[3].Repairs.back(), "big");
}

TEST(File, UndoAndRedoMoveOneStepAndRecomputeDirty) {
  File f = NewFile(srt(), {});
  ASSERT_TRUE(f.Apply(offset(500)).has_value());
  EXPECT_TRUE(f.Dirty);
  EXPECT_EQ(f.Doc->Entries[0].Start, 1500);
  EXPECT_EQ(f.Report.Repairs, std::vector<std::string>{"Offset 500 ms"});

  ASSERT_TRUE(f.History(false).has_value());
  EXPECT_FALSE(f.Dirty) << "back at the document as read";
  EXPECT_EQ(*f.Doc, srt());
  EXPECT_TRUE(f.Report.Repairs.empty());
  EXPECT_EQ(f.Undo.size(), 0u);
  EXPECT_EQ(f.Redo.size(), 1u);

  // A failing operation keeps the redo step.
  auto failed = f.Apply(convert("txt"));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message, "unsupported target format");
  EXPECT_EQ(f.Redo.size(), 1u);
  EXPECT_FALSE(f.Dirty);

  ASSERT_TRUE(f.History(true).has_value());
  EXPECT_TRUE(f.Dirty);
  EXPECT_EQ(f.Doc->Entries[0].Start, 1500);
  EXPECT_EQ(f.Report.Repairs, std::vector<std::string>{"Offset 500 ms"});

  ASSERT_TRUE(f.History(false).has_value());
  ASSERT_TRUE(f.Apply(offset(1)).has_value());
  EXPECT_TRUE(f.Redo.empty()) << "a new change ends redo";
}

TEST(File, ConvertStaysDirtyUntilTheTargetIsUndone) {
  File f = NewFile(srt(), {});
  ASSERT_TRUE(f.Apply(convert("vtt")).has_value());
  EXPECT_EQ(f.Target, "vtt");
  EXPECT_EQ(*f.Doc, srt()) << "convert changes only the target";
  EXPECT_EQ(f.Report.Repairs, std::vector<std::string>{"Export format: vtt"});

  std::vector<Entry> entries = f.Doc->Entries;
  entries[0].Text = "edited";
  ASSERT_TRUE(f.Edit(entries).has_value());
  ASSERT_TRUE(f.History(false).has_value());
  EXPECT_TRUE(f.Dirty) << "the target still differs from the format as read";
  ASSERT_TRUE(f.History(false).has_value());
  EXPECT_EQ(f.Target, "srt");
  EXPECT_FALSE(f.Dirty);
}

TEST(File, ReplaceWithoutMatchesIsStillAStep) {
  File f = NewFile(srt(), {});
  repair::Operation op;
  op.Kind = "replace";
  op.Find = "nowhere";
  ASSERT_TRUE(f.Apply(op).has_value());
  EXPECT_EQ(f.Undo.size(), 1u);
  EXPECT_TRUE(f.Dirty);
  EXPECT_EQ(f.Report.Repairs, std::vector<std::string>{"Replaced 0 matches"});
}

TEST(File, EditChecksReplacesAndRenumbers) {
  struct Case {
    std::string name;
    std::vector<Entry> entries;
    std::string wantError;  // "" for success
    size_t wantIssues;      // parse issues left after a success
  };
  Entry invalid = cue(7, -5, 0, "bad");
  invalid.Invalid = true;
  const Case cases[] = {
      {"empty list", {}, "", 1},
      {"renumbered in list order", {cue(9, 0, 10, "a"), cue(4, 10, 20, "b")}, "", 1},
      {"invalid entry is exempt and keeps timestamp issues", {cue(1, 0, 5, "a"), invalid}, "", 2},
      {"end equal to start", {cue(1, 0, 5, "a"), cue(2, 5, 9, "b"), cue(99, 9, 9, "c")},
       "entry 3 needs nonnegative start and end later than start", 2},
      {"negative start", {cue(5, -1, 9, "a")},
       "entry 1 needs nonnegative start and end later than start", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File f = NewFile(srt(), {});
    auto got = f.Edit(c.entries);
    if (!c.wantError.empty()) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().message, c.wantError);
      EXPECT_EQ(*f.Doc, srt());
      EXPECT_TRUE(f.Undo.empty());
      EXPECT_FALSE(f.Dirty);
      continue;
    }
    ASSERT_TRUE(got.has_value()) << got.error().message;
    ASSERT_EQ(f.Doc->Entries.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(f.Doc->Entries[i].Index, static_cast<int64_t>(i) + 1);
      EXPECT_EQ(f.Doc->Entries[i].Text, c.entries[i].Text);
    }
    EXPECT_EQ(f.Doc->ParseIssues.size(), c.wantIssues);
    EXPECT_EQ(f.Doc->ParseIssues.back().Code, "malformed");
    EXPECT_EQ(f.Report.Repairs.back(), "Manual entry edit");
    EXPECT_EQ(f.Undo.size(), 1u);
    EXPECT_TRUE(f.Dirty);
  }
}

// An entry read with times an edit would refuse is the reader's finding: left as it was
// (the same times and text), it does not stop an edit of other entries; changed, it is checked.
TEST(File, EditChecksOnlyTheEntriesItChanged) {
  struct Case {
    std::string name;
    std::vector<Entry> entries;
    std::string wantError;
  };
  Document read = srt();
  read.Entries[1] = cue(2, 3000, 3000, "two");  // zero duration, as read
  const Case cases[] = {
      {"left as read", {cue(1, 1000, 2500, "one edited"), cue(2, 3000, 3000, "two"), cue(3, 5000, 6000, "three")}, ""},
      {"moved by an insert before it", {cue(1, 0, 500, "new"), cue(2, 1000, 2000, "one"), cue(3, 3000, 3000, "two")}, ""},
      {"its text changed", {cue(1, 1000, 2000, "one"), cue(2, 3000, 3000, "two!"), cue(3, 5000, 6000, "three")},
       "entry 2 needs nonnegative start and end later than start"},
      {"another entry made so", {cue(1, 1000, 1000, "one"), cue(2, 3000, 3000, "two")},
       "entry 1 needs nonnegative start and end later than start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File f = NewFile(read, {});
    auto got = f.Edit(c.entries);
    if (c.wantError.empty()) {
      EXPECT_TRUE(got.has_value()) << got.error().message;
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().message, c.wantError);
    }
  }
}

TEST(File, EditRefusesMoreThanAMillionEntries) {
  File f = NewFile(srt(), {});
  auto got = f.Edit(std::vector<Entry>(kMaxEntries + 1, cue(0, 0, 1, "")));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().message, "too many entries");
  EXPECT_TRUE(f.Undo.empty());
}

TEST(File, StepsShareDocumentsInsteadOfCopyingThem) {
  File f = NewFile(srt(), {});
  DocPtr read = f.Doc;
  EXPECT_EQ(f.Original, read) << "the document as read is the current one until a change";
  ASSERT_FALSE(f.Edit({cue(1, 500, 100, "backwards")}).has_value());
  EXPECT_EQ(f.Doc, read) << "a refused edit installs nothing";
  ASSERT_TRUE(f.Apply(offset(500)).has_value());
  ASSERT_NE(f.Doc, read);
  EXPECT_EQ(f.Undo.back().Doc, read) << "the undo step holds the document it replaced";
  EXPECT_EQ(*read, srt()) << "a change never reaches the document it replaced";
  ASSERT_TRUE(f.History(false).has_value());
  EXPECT_EQ(f.Doc, read);
  EXPECT_FALSE(f.Dirty);
  ASSERT_TRUE(f.Edit({cue(1, 0, 100, "only")}).has_value());
  EXPECT_EQ(f.Doc->Entries.size(), 1u);
  EXPECT_EQ(read->Entries.size(), 3u) << "an edit builds a new document";

  DocPtr edited = f.Doc;
  ASSERT_TRUE(f.Apply(convert("vtt")).has_value());
  EXPECT_EQ(f.Doc, edited) << "a conversion only chooses the format: no new document";
  EXPECT_EQ(f.Undo.back().Doc, edited);
  ASSERT_FALSE(f.Apply(offset(-5000)).has_value());
  EXPECT_EQ(f.Doc, edited) << "a failed change installs nothing";
  EXPECT_EQ(f.Doc->Entries[0].Start, 0) << "and never reaches the current document";
}

TEST(ScanState, CurrentForTheDocumentAndLimitsOfItsScan) {
  File f = NewFile(srt(), {});
  const Limits scanned{.MaxChars = 42, .CPS = 20, .Profile = "", .Spelling = ""};
  const Limits other{.MaxChars = 30, .CPS = 20, .Profile = "", .Spelling = ""};
  EXPECT_FALSE(f.Scan.Of(f.Doc)) << "a file whose import left the scan for later has none";
  const DocPtr first = f.Doc;
  ASSERT_TRUE(f.SetIssues(first, {{"overlap", 1, "x", "warning"}}, scanned));
  ASSERT_TRUE(f.Apply(offset(100)).has_value());
  const DocPtr second = f.Doc;

  struct Case {
    std::string name;
    DocPtr doc;
    Limits limits;
    bool of, current;
  };
  const Case cases[] = {
      {"the scanned document", first, scanned, true, true},
      {"the scanned document, other limits", first, other, true, false},
      {"a later document", second, scanned, false, false},
      {"no document", nullptr, scanned, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f.Scan.Of(c.doc), c.of);
    EXPECT_EQ(f.Scan.CurrentFor(c.doc, c.limits), c.current);
  }

  EXPECT_FALSE(f.SetIssues(first, {}, scanned)) << "issues of a document the file no longer holds";
  EXPECT_EQ(f.Report.Issues.size(), 1u);
  ASSERT_TRUE(f.History(false).has_value());
  EXPECT_TRUE(f.Scan.CurrentFor(f.Doc, scanned)) << "undo back to the scanned document";
  ASSERT_TRUE(f.SetIssues(f.Doc, {}, other));
  EXPECT_TRUE(f.Report.Issues.empty());
  EXPECT_TRUE(f.Scan.CurrentFor(first, other));
}

TEST(File, InstallTakesAChangeOnlyFromTheDocumentItStartedFrom) {
  File f = NewFile(srt(), {});
  auto early = Applied(f.Doc, f.Target, offset(100));
  auto later = Applied(f.Doc, f.Target, convert("vtt"));
  ASSERT_TRUE(early && later);
  ASSERT_TRUE(f.Install(std::move(*early)));
  EXPECT_FALSE(f.Install(std::move(*later))) << "made from a document the file moved on from";
  EXPECT_EQ(f.Target, "srt");
  EXPECT_EQ(f.Undo.size(), 1u);
  EXPECT_EQ(f.Doc->Entries[0].Start, 1100);
}

}  // namespace
}  // namespace lumora::session
