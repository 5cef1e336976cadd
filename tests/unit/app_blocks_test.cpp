// Unreadable blocks through the service: listed with their text, dropped or turned into
// cues as one undo step each, refused while a job runs, and a file with none left saves.
#include "app_fixture.h"

namespace lumora::app::testing {
namespace {

using text::Json;

// Cue 1, a stray block of two lines, cues 2 and 3, and a stray block at the end.
const std::string kTwoBlocks =
    "1\n00:00:01,000 --> 00:00:01,500\none\n\n"
    "stray words\nsecond line\n\n"
    "2\n00:00:02,000 --> 00:00:02,500\ntwo\n\n"
    "3\n00:00:03,000 --> 00:00:03,500\nthree\n\n"
    "bad tail\n";

// Builds the JSON that GetBlocks is expected to return for one block. The message quotes the first
// line of the text alone, so "stray words\nsecond line" gives "Unrecognized block: stray words".
// Without a newline, find returns npos and substr keeps the whole text.
Json Block(int64_t number, int64_t entry, int64_t line, const std::string& text) {
  auto first = text.substr(0, text.find('\n'));
  return {{"number", number}, {"entry", entry}, {"line", line},
          {"message", "Unrecognized block: " + first}, {"text", text}};
}

std::vector<std::string> Texts(const View& v) {
  std::vector<std::string> out;
  for (const model::Entry& e : v.Doc.Entries) out.push_back(e.Text);
  return out;
}

// The entries of the "malformed" issues of a report, in order.
std::vector<int64_t> BlockEntries(const View& v) {
  std::vector<int64_t> out;
  for (const model::Issue& i : v.Report.Issues) {
    if (i.Code == "malformed") out.push_back(i.Entry);
  }
  return out;
}

// Rows name a block by its 1-based number. In expected blocks, entry is the 1-based place the
// block would take among the cues: 2 for the block after cue 1, and 4 for the one after cue 3.
// When a cue is inserted ahead of the tail block, its entry grows from 4 to 5, while line stays 16
// because it refers to the source text.
TEST_F(AppTest, UnreadableBlocksAreShownThenDroppedOrTurnedIntoCues) {
  struct Case {
    std::string name;
    std::function<Result<void>(App&, const std::string&)> act;
    std::string wantError;  // "" when it succeeds
    std::vector<std::string> wantTexts;
    Json wantBlocks;
  };
  // Dropping or converting block 1 renumbers the tail block from 2 to 1. Failing rows put nullptr
  // in wantBlocks, which is never read because the loop continues before reaching it.
  const Case cases[] = {
      {"drop the first", [](App& a, const std::string& p) { return a.DropBlock(p, 1); }, "",
       {"one", "two", "three"}, Json::array({Block(1, 4, 16, "bad tail")})},
      {"drop the last", [](App& a, const std::string& p) { return a.DropBlock(p, 2); }, "",
       {"one", "two", "three"}, Json::array({Block(1, 2, 5, "stray words\nsecond line")})},
      {"the first becomes entry 2; the last block moves on",
       [](App& a, const std::string& p) { return a.BlockToCue(p, 1, 1600, 1900, "stray words"); },
       "", {"one", "stray words", "two", "three"}, Json::array({Block(1, 5, 16, "bad tail")})},
      {"the last becomes the last entry",
       [](App& a, const std::string& p) { return a.BlockToCue(p, 2, 4000, 5000, "bad\ntail"); },
       "", {"one", "two", "three", "bad\ntail"},
       Json::array({Block(1, 2, 5, "stray words\nsecond line")})},
      {"no such block", [](App& a, const std::string& p) { return a.DropBlock(p, 3); },
       "no unreadable block 3", {"one", "two", "three"}, nullptr},
      {"an end before the start",
       [](App& a, const std::string& p) { return a.BlockToCue(p, 1, 1900, 1600, "x"); },
       "the cue needs a start of 0 or more and an end after it", {"one", "two", "three"}, nullptr},
  };
  const Json both = Json::array(
      {Block(1, 2, 5, "stray words\nsecond line"), Block(2, 4, 16, "bad tail")});
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new file name per row gives every case its own queue entry, so undo history from one row
    // cannot reach the next.
    std::string path = File("f" + std::to_string(n++) + ".srt", kTwoBlocks);
    Import({path});
    ASSERT_EQ(*app->GetBlocks(path), both);

    auto done = c.act(*app, path);
    View after = Get(path);
    // Checked before the branch on wantError, so a refused call must also leave the cue texts as
    // they were.
    EXPECT_EQ(Texts(after), c.wantTexts);
    if (!c.wantError.empty()) {
      ASSERT_FALSE(done.has_value());
      EXPECT_EQ(done.error().message, c.wantError);
      EXPECT_EQ(*app->GetBlocks(path), both) << "nothing changed";
      EXPECT_FALSE(after.CanUndo);
      continue;
    }
    ASSERT_TRUE(done.has_value()) << done.error().message;
    EXPECT_EQ(*app->GetBlocks(path), c.wantBlocks);
    std::vector<int64_t> wantEntries;
    // The report has to agree with GetBlocks after the change: dropping the first block must leave
    // a single malformed issue, at entry 4.
    for (const Json& b : c.wantBlocks) wantEntries.push_back(b["entry"].get<int64_t>());
    EXPECT_EQ(BlockEntries(after), wantEntries) << "the report's issues point where the blocks are";
    EXPECT_TRUE(after.CanUndo);

    ASSERT_TRUE(app->History(path, false).has_value());
    EXPECT_EQ(*app->GetBlocks(path), both) << "one undo step brings the block back";
    EXPECT_EQ(Texts(Get(path)), (std::vector<std::string>{"one", "two", "three"}));
    // With the single step undone nothing may be left to undo, which shows that the action did not
    // record two steps.
    EXPECT_FALSE(Get(path).CanUndo);
  }
}

TEST_F(AppTest, AFileSavesOnceNoUnreadableBlockRemains) {
  settings::Settings s;
  s.OutputFolder = (dir / "out").string();
  fs::create_directories(s.OutputFolder);
  ASSERT_TRUE(app->SaveSettings(s).has_value());
  std::string path = File("f.srt", kTwoBlocks);
  Import({path});
  const std::string saved = s.OutputFolder + "/f_fixed.srt";
  // Starts the batch and blocks until its final event. Old events are cleared first so that the
  // second call cannot be satisfied by the end of the first batch. A failed ASSERT here leaves
  // only the lambda, not the test.
  auto save = [&] {
    shell.ClearEvents();
    ASSERT_TRUE(app->StartBatch({path}, {}, true, "").has_value());
    shell.WaitFinal();
  };

  // The batch itself starts successfully even though the file cannot be exported; the refusal
  // shows up as the error in that file's report, and no output is written.
  save();
  EXPECT_EQ(Get(path).Report.Error,
            "unreadable blocks remain; exporting would lose data. Turn each into a cue or drop it (Inspection panel), or correct the source file, first");
  EXPECT_FALSE(fs::exists(saved));

  // The times 1600 to 1900 fit between cue 1, ending at 1500, and cue 2, starting at 2000. The new
  // cue is therefore written second, and the later ones are numbered 3 and 4.
  ASSERT_TRUE(app->BlockToCue(path, 1, 1600, 1900, "stray words").has_value());
  ASSERT_TRUE(app->DropBlock(path, 1).has_value()) << "the other block is now number 1";
  save();
  EXPECT_EQ(Get(path).Report.Error, "");
  EXPECT_EQ(ReadAll(saved),
            "1\n00:00:01,000 --> 00:00:01,500\none\n\n"
            "2\n00:00:01,600 --> 00:00:01,900\nstray words\n\n"
            "3\n00:00:02,000 --> 00:00:02,500\ntwo\n\n"
            "4\n00:00:03,000 --> 00:00:03,500\nthree\n\n");
}

TEST_F(AppTest, UnreadableBlocksWaitForARunningJob) {
  std::string a = File("a.srt", kTwoBlocks);
  Import({a});
  Hold hold(shell);
  // The held job imports a different file, so the refusals below show that any running job blocks
  // changes to a, not just a job working on a itself.
  StartHeldImport(hold, File("b.srt", Srt(1)));
  EXPECT_EQ(app->DropBlock(a, 1).error().message, "wait for current job");
  // The range 0 to 1000 is valid and block 1 exists, so the running job is the one reason left for
  // refusing.
  EXPECT_EQ(app->BlockToCue(a, 1, 0, 1000, "x").error().message, "wait for current job");
  EXPECT_EQ(app->GetBlocks(a)->size(), 2u) << "reading goes on";
  hold.Release();
  shell.WaitFinal();
  // The same call that was refused above now succeeds, so the refusal left no lasting state
  // behind.
  EXPECT_TRUE(app->DropBlock(a, 1).has_value());
}

}  // namespace
}  // namespace lumora::app::testing
