// Removing and reloading queued files, the page's own paged reads, and the close question
// about unapplied table edits.
#include <sys/stat.h>

#include "app_fixture.h"
#include "convert/convert.h"
#include "operation_builders.h"

namespace lumora::app::testing {
namespace {

using text::Json;

std::vector<std::string> Paths(const std::vector<Summary>& rows) {
  std::vector<std::string> out;
  for (const Summary& s : rows) out.push_back(s.Path);
  return out;
}

// A change that makes a file dirty: one manual edit of its entries.
void Touch(App& app, const std::string& path) {
  auto v = app.GetFile(path, 0);
  ASSERT_TRUE(v.has_value());
  v->Doc.Entries[0].Text = "touched";
  ASSERT_TRUE(app.EditPage(path, 0, v->Doc.Entries).has_value());
}

TEST_F(AppTest, RemoveAndReloadAskOnlyAboutUnsavedChanges) {
  struct Case {
    std::string name;
    bool dirty;
    std::string answer;  // "" when no question is expected
    bool reload;
    bool wantDone;
  };
  const Case cases[] = {
      {"remove a clean file", false, "", false, true},
      {"remove a changed file, confirmed", true, "Yes", false, true},
      {"remove a changed file, kept", true, "No", false, false},
      {"reload a clean file", false, "", true, true},
      {"reload a changed file, confirmed", true, "Yes", true, true},
      {"reload a changed file, kept", true, "No", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app = std::make_unique<App>();
    app->Startup(Context{&shell, root.get_token()});
    shell.messageDialogs.clear();
    std::string a = File("a.srt", Srt(2)), b = File("b.srt", Srt(3)), z = File("z.srt", Srt(1));
    Import({a, b, z});
    if (c.dirty) Touch(*app, b);
    if (!c.answer.empty()) shell.QueueMessage(c.answer);
    File("b.srt", Srt(5, "new"));  // changed on disk since the import

    auto done = c.reload ? app->Reload(b) : app->Remove(b);
    ASSERT_TRUE(done.has_value()) << done.error().message;
    EXPECT_EQ(*done, c.wantDone);
    ASSERT_EQ(shell.messageDialogs.size(), c.answer.empty() ? 0u : 1u);
    if (!c.answer.empty()) {
      const MessageDialog& q = shell.messageDialogs[0];
      EXPECT_EQ(q.title, c.reload ? "Reload from disk?" : "Remove from queue?");
      EXPECT_EQ(q.message, b + " has unsaved changes. Discard them?");
      EXPECT_EQ(q.buttons, (std::vector<std::string>{"Yes", "No"}));
      EXPECT_EQ(q.defaultButton, "No");
    }
    bool removed = !c.reload && c.wantDone;
    const std::vector<std::string> wantQueue =
        removed ? std::vector<std::string>{a, z} : std::vector<std::string>{a, b, z};
    EXPECT_EQ(Paths(app->Queue()), wantQueue) << "a reload keeps the queue position";
    if (removed) {
      EXPECT_EQ(app->GetFile(b, 0).error().message, "file is not in the queue");
      continue;
    }
    View v = Get(b);
    if (c.reload && c.wantDone) {
      EXPECT_EQ(v.Total, 5) << "the file as it is on disk now";
      EXPECT_EQ(v.Doc.Entries[0].Text, "new 1");
      EXPECT_FALSE(v.CanUndo) << "a reload starts a fresh history";
      EXPECT_FALSE(app->Queue()[1].Dirty);
    } else {
      EXPECT_EQ(v.Total, 3);
      EXPECT_EQ(v.Doc.Entries[0].Text, c.dirty ? "touched" : "line 1");
    }
  }
}

// Reopen reads the file again in the code page the user chose, and saving it in "source"
// writes that code page back; an unknown name changes nothing.
TEST_F(AppTest, ReopenWithAChosenCodePage) {
  // "Привет" in Windows-1251, too short for the detector: read as Windows-1252 at first.
  std::string a = File("a.srt", "1\n00:00:01,000 --> 00:00:02,000\n\xCF\xF0\xE8\xE2\xE5\xF2\n");
  Import({a});
  EXPECT_EQ(Get(a).Doc.Encoding, "Windows-1252 (assumed)");
  auto unknown = app->Reopen(a, "KOI9");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().message, "unsupported known encoding \"KOI9\"");
  auto done = app->Reopen(a, "Windows-1251");
  ASSERT_TRUE(done.has_value()) << done.error().message;
  EXPECT_TRUE(*done);
  View v = Get(a);
  EXPECT_EQ(v.Doc.Encoding, "Windows-1251");
  EXPECT_EQ(v.Doc.Entries[0].Text, "Привет");
  EXPECT_EQ(convert::SourceEncoding(v.Doc), "Windows-1251");
}

TEST_F(AppTest, ReloadOfAFileGoneOrUnreadableKeepsItAsItWas) {
  std::string a = File("a.srt", Srt(2));
  Import({a});
  Touch(*app, a);
  fs::remove(a);
  shell.QueueMessage("Yes");
  auto gone = app->Reload(a);
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error().message, "open " + a + ": No such file or directory");
  View v = Get(a);
  EXPECT_EQ(v.Doc.Entries[0].Text, "touched");
  EXPECT_TRUE(v.CanUndo) << "the history is kept";
  EXPECT_TRUE(app->Queue()[0].Dirty);

  EXPECT_EQ(app->Reload("/nowhere.srt").error().message, "select a file");
  EXPECT_EQ(app->Remove("/nowhere.srt").error().message, "select a file");

  // A named pipe now in the file's place is refused at once, not waited on.
  ASSERT_EQ(::mkfifo(a.c_str(), 0600), 0);
  shell.QueueMessage("Yes");
  auto pipe = app->Reload(a);
  ASSERT_FALSE(pipe.has_value());
  EXPECT_EQ(pipe.error().message, "reload " + a + ": a named pipe, not a regular file");
  EXPECT_TRUE(app->Queue()[0].Dirty);
}

// A shell whose every question is answered "Yes" after running meanwhile, as if another
// call of the page changed the file while the user read the question.
class MeanwhileShell final : public Shell {
 public:
  std::function<void()> meanwhile = [] {};
  Result<std::vector<std::string>> OpenFiles(const OpenFilesDialog&) override { return {}; }
  Result<std::string> ChooseFolder(const FolderDialog&) override { return ""; }
  Result<std::string> SaveFile(const SaveFileDialog&) override { return ""; }
  Result<std::string> Message(const MessageDialog&) override {
    meanwhile();
    return std::string("Yes");
  }
  void Emit(std::string_view, const text::Json&) override {}
};

TEST_F(AppTest, ReloadRefusesWhenTheFileChangedWhileAsking) {
  std::string a = File("a.srt", Srt(2));
  Import({a});
  MeanwhileShell asking;
  App other;
  other.Startup(Context{&asking, root.get_token()});
  ASSERT_TRUE(other.ImportPaths({a}).has_value());
  other.Wait();
  Touch(other, a);
  asking.meanwhile = [&] { ASSERT_TRUE(other.History(a, false).has_value()); };
  auto r = other.Reload(a);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "the file changed while it was read; reload it again");
  auto v = other.GetFile(a, 0);
  EXPECT_EQ(v->Doc.Entries[0].Text, "line 1") << "the undo stands";
  EXPECT_TRUE(v->CanRedo);
}

TEST_F(AppTest, RemoveAndReloadWaitForARunningJob) {
  std::string a = File("a.srt", Srt(2));
  Import({a});
  std::string b = File("b.srt", Srt(1));
  Hold hold(shell);
  StartHeldImport(hold, b);
  EXPECT_EQ(app->Remove(a).error().message, "wait for current job");
  EXPECT_EQ(app->Reload(a).error().message, "wait for current job");
  EXPECT_TRUE(app->GetPage(a, 0).has_value()) << "reads go on";
  hold.Release();
  EXPECT_EQ(shell.WaitFinal(), Final("import", 1, 1, false));
  EXPECT_EQ(Paths(app->Queue()), (std::vector<std::string>{a, b}));
}

TEST_F(AppTest, GetPageStampsTheReportAndGetIssuesFilters) {
  // Cue 2 ends before it starts (an error); cues 3 and 4 are too short (warnings).
  std::string a = File("a.srt",
                       "1\n00:00:01,000 --> 00:00:03,000\none\n\n"
                       "2\n00:00:05,000 --> 00:00:04,000\ntwo\n\n"
                       "3\n00:00:06,000 --> 00:00:06,100\nthree\n\n"
                       "4\n00:00:07,000 --> 00:00:07,100\nfour\n\n");
  Import({a});
  auto first = app->GetPage(a, 0);
  ASSERT_TRUE(first.has_value());
  View whole = Get(a);
  const auto& all = whole.Report.Issues;
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(first->Issues, static_cast<int64_t>(all.size()));
  EXPECT_EQ(first->view.Doc.Entries, whole.Doc.Entries);
  EXPECT_EQ(app->GetPage(a, 0)->Stamp, first->Stamp) << "same report, same stamp";

  auto everything = app->GetIssues(a, IssueQuery{0, 1000, "", ""});
  ASSERT_TRUE(everything.has_value());
  EXPECT_EQ(everything->Report.Issues, all);
  EXPECT_EQ(everything->Matching, static_cast<int64_t>(all.size()));
  EXPECT_EQ(everything->Stamp, first->Stamp);

  struct Case {
    std::string name;
    IssueQuery q;
  };
  const Case cases[] = {
      {"a run from the middle", {1, 2, "", ""}},
      {"past the end", {100, 5, "", ""}},
      {"errors only", {0, 100, "", "error"}},
      {"one code", {0, 100, "short_duration", ""}},
      {"one code, second of them", {1, 1, "short_duration", "warning"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<model::Issue> match;
    for (const model::Issue& i : all) {
      if ((c.q.Code.empty() || i.Code.view() == c.q.Code) &&
          (c.q.Severity.empty() || i.Severity.view() == c.q.Severity)) {
        match.push_back(i);
      }
    }
    auto got = app->GetIssues(a, c.q);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->Matching, static_cast<int64_t>(match.size()));
    size_t from = std::min<size_t>(c.q.Offset, match.size());
    size_t to = std::min<size_t>(from + c.q.Limit, match.size());
    EXPECT_EQ(got->Report.Issues, std::vector<model::Issue>(match.begin() + from, match.begin() + to));
    int64_t counted = 0;
    for (const auto& [code, n] : got->Codes) counted += n;
    EXPECT_EQ(counted, static_cast<int64_t>(all.size()));
  }
  EXPECT_EQ(app->GetIssues(a, IssueQuery{-1, 5, "", ""}).error().message, "invalid issue range");

  ASSERT_TRUE(app->Apply(a, fixtures::offset(1000)).has_value());
  auto after = app->GetPage(a, 0);
  EXPECT_NE(after->Stamp, first->Stamp) << "an apply changes the report's repair log";
  EXPECT_EQ(app->GetPage(a, 0)->Stamp, after->Stamp);
  EXPECT_EQ(app->GetIssues(a, IssueQuery{0, 0, "", ""})->Stamp, after->Stamp);
}

TEST_F(AppTest, EntryAtFindsTheEntryOnScreen) {
  // 1: 1.0-3.0 s, 2: 2.0-2.5 s (overlaps 1), 3: 10-11 s, 4: 5-6 s (out of order).
  std::string a = File("a.srt",
                       "1\n00:00:01,000 --> 00:00:03,000\none\n\n"
                       "2\n00:00:02,000 --> 00:00:02,500\ntwo\n\n"
                       "3\n00:00:10,000 --> 00:00:11,000\nthree\n\n"
                       "4\n00:00:05,000 --> 00:00:06,000\nfour\n\n");
  Import({a});
  struct Case {
    std::string name;
    int64_t ms;
    int64_t want;
  };
  const Case cases[] = {
      {"before the first cue: the next to start", 0, 1},
      {"inside the first of two shown: the first in the file", 2200, 1},
      {"at an end: not shown any more, the next to start", 3000, 4},
      {"between cues, the next one is later in the file", 7000, 3},
      {"after the last: the last entry", 60000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app->EntryAt(a, c.ms), c.want);
  }
  EXPECT_EQ(app->EntryAt("/nowhere.srt", 0).error().message, "file is not in the queue");
}

TEST_F(AppTest, FindEntryJumpsToTheNextMatchEitherWay) {
  // Entries 2, 450 and 900 of 1,000 say "Needle"; entry 5 says "needles".
  std::string body;
  for (int i = 1; i <= 1000; ++i) {
    std::string text = i == 2 || i == 450 || i == 900 ? "a Needle here" : i == 5 ? "needles" : "hay";
    body += std::to_string(i) + "\n00:00:01,000 --> 00:00:02,000\n" + text + "\n\n";
  }
  std::string a = File("a.srt", body);
  Import({a});
  auto find = [](std::string what, bool whole = false, bool caseSensitive = false) {
    repair::Operation op;
    op.Kind = "replace";
    op.Find = std::move(what);
    op.WholeWord = whole;
    op.CaseSensitive = caseSensitive;
    return op;
  };
  struct Case {
    std::string name;
    repair::Operation op;
    int64_t from;
    bool backward;
    int64_t want;
  };
  const Case cases[] = {
      {"from the start", find("needle"), 0, false, 2},
      {"the match after the one shown", find("needle"), 2, false, 5},
      {"across hundreds of entries", find("needle", true), 5, false, 450},
      {"none after the last", find("needle"), 900, false, 0},
      {"backward", find("needle", true), 900, true, 450},
      {"backward from past the end", find("needle"), 5000, true, 900},
      {"none before the first", find("needle"), 2, true, 0},
      {"case sensitive", find("needle", false, true), 0, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = app->FindEntry(a, c.op, c.from, c.backward);
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(*got, c.want);
  }
  EXPECT_EQ(app->FindEntry(a, find(""), 0, false).error().message, "find text cannot be empty");
  EXPECT_EQ(app->FindEntry("/nowhere.srt", find("x"), 0, false).error().message, "file is not in the queue");
  repair::Operation bad = find("(");
  bad.Regex = true;
  EXPECT_TRUE(app->FindEntry(a, bad, 0, false).error().message.starts_with("invalid regular expression: "));
  // Through the call table, as the page calls it.
  auto answer = Call(*app, "FindEntry", Json::array({a, Json{{"kind", "replace"}, {"find", "needle"}}, 2, false}));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, Json(5));
}

TEST_F(AppTest, PendingTableEditsAreCoveredByTheCloseQuestion) {
  struct Case {
    std::string name;
    bool pending;
    std::string answer;
    bool wantKeep;
    size_t wantQuestions;
  };
  const Case cases[] = {
      {"nothing pending closes at once", false, "", false, 0},
      {"pending edits, kept open", true, "No", true, 1},
      {"pending edits, closed", true, "Yes", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell.messageDialogs.clear();
    app->SetPendingEdits(c.pending);
    if (!c.answer.empty()) shell.QueueMessage(c.answer);
    EXPECT_EQ(app->BeforeClose(), c.wantKeep);
    ASSERT_EQ(shell.messageDialogs.size(), c.wantQuestions);
    if (c.wantQuestions) {
      EXPECT_EQ(shell.messageDialogs[0].title, "Close Lumora?");
      EXPECT_EQ(shell.messageDialogs[0].message,
                "There are unsaved edits or a running job. Close and discard this session?");
    }
  }
}

}  // namespace
}  // namespace lumora::app::testing
