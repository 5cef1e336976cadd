// The import job, the queue, page views, rescans, start-up and closing.
#include <unistd.h>

#include <atomic>
#include <latch>

#include "app_fixture.h"

namespace lumora::app::testing {
namespace {

using text::Json;

Json step(const std::string& current, int64_t done, int64_t total, const std::string& error) {
  Json j = Final("import", done, total, false);
  j["current"] = current;
  j["error"] = error;
  j["finished"] = false;
  return j;
}

std::vector<std::string> queuePaths(App& app) {
  std::vector<std::string> out;
  for (const Summary& s : app.Queue()) out.push_back(s.Path);
  return out;
}

TEST_F(AppTest, ImportsFilesInOrderWithOneEventEach) {
  std::string a = File("a.srt", Srt(3));
  std::string b = File("b.txt", "not subtitles");
  std::string c = File("c.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nhi\n");
  Json last = Import({a, b, c});
  EXPECT_EQ(last, Final("import", 3, 3, false));
  EXPECT_EQ(Steps(), (std::vector<Json>{step(a, 1, 3, ""),
                                        step(b, 2, 3, "unsupported format: txt"),
                                        step(c, 3, 3, "")}));
  EXPECT_EQ(shell.EventNames().front(), "progress");
  EXPECT_EQ(queuePaths(*app), (std::vector<std::string>{a, c}));

  std::vector<Summary> rows = app->Queue();
  EXPECT_EQ(rows[0].Name, "a.srt");
  EXPECT_EQ(rows[0].Format, "srt");
  EXPECT_EQ(rows[0].Encoding, "UTF-8");
  EXPECT_EQ(rows[0].Count, 3);
  EXPECT_EQ(rows[0].First, 1000);
  EXPECT_EQ(rows[0].Last, 3500);
  EXPECT_EQ(rows[0].Duration, 2500);
  EXPECT_FALSE(rows[0].Dirty);
  EXPECT_EQ(rows[0].Output, "");

  View v = Get(a);
  EXPECT_EQ(v.Target, "srt");
  EXPECT_EQ(v.Report.OriginalCount, 3);
  EXPECT_EQ(v.Report.FinalCount, 3);
  EXPECT_FALSE(v.CanUndo);
}

// Files are read a few at a time, so a small file after a large one is ready first; the
// queue and the progress events still follow the list.
TEST_F(AppTest, FilesReadTogetherAreQueuedInListOrder) {
  std::vector<std::string> paths, queued;
  std::vector<Json> want;
  const int n = 9;
  for (int i = 0; i < n; ++i) {
    std::string name = "f" + std::to_string(i);
    bool unreadable = i % 4 == 2;
    std::string path = unreadable ? File(name + ".srt", "no cues here\n")
                                  : File(name + ".srt", Srt(i % 3 == 0 ? 40000 : 1));
    paths.push_back(path);
    if (!unreadable) queued.push_back(path);
    want.push_back(step(path, i + 1, n,
                        unreadable ? "no readable subtitle entries; 1 malformed blocks" : ""));
  }
  EXPECT_EQ(Import(paths), Final("import", n, n, false));
  EXPECT_EQ(Steps(), want);
  EXPECT_EQ(queuePaths(*app), queued);
}

TEST_F(AppTest, QueuePathsAreCleanAbsoluteAndCaseSensitive) {
  File("sub/Case.srt", Srt(1));
  File("sub/case.srt", Srt(2));
  std::string messy = (dir / "sub" / "." / ".." / "sub" / "Case.srt").string();
  fs::path cwd = fs::current_path();
  fs::current_path(dir);
  Import({messy, "sub/case.srt", (dir / "sub//Case.srt").string()});
  fs::current_path(cwd);
  EXPECT_EQ(queuePaths(*app), (std::vector<std::string>{(dir / "sub/Case.srt").string(),
                                                        (dir / "sub/case.srt").string()}));
  EXPECT_EQ(Get((dir / "sub/Case.srt").string()).Doc.Path, (dir / "sub/Case.srt").string());
}

TEST_F(AppTest, WalksFoldersInByteOrderAndTakesSubtitleFilesOnly) {
  File("tree/b.srt", Srt(1));
  File("tree/A.srt", Srt(1));
  File("tree/c/d.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nhi\n");
  File("tree/EPISODE.SRT", Srt(1));
  File("tree/notes.txt", "x");
  File("tree/noext", "x");
  fs::create_directory_symlink(dir / "tree" / "c", dir / "tree" / "link");
  fs::create_symlink(dir / "tree" / "b.srt", dir / "tree" / "z.srt");
  std::string tree = (dir / "tree").string();
  Json last = Import({tree});
  EXPECT_EQ(last, Final("import", 5, 5, false));
  EXPECT_EQ(queuePaths(*app), (std::vector<std::string>{tree + "/A.srt", tree + "/EPISODE.SRT",
                                                        tree + "/b.srt", tree + "/c/d.vtt",
                                                        tree + "/z.srt"}))
      << "links to folders are not followed; a link to a file is a file";
}

// Permissions do not bind the superuser: as root, the test runs as "nobody" for a while.
class Unprivileged {
 public:
  // Opens dir to everyone, then closes locked to everyone.
  Unprivileged(const fs::path& dir, const fs::path& locked) : root_(::geteuid() == 0) {
    if (root_) {
      for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_directory()) fs::permissions(e.path(), fs::perms::all);
      }
      fs::permissions(dir, fs::perms::all);
    }
    fs::permissions(locked, fs::perms::none);
    if (root_) {
      EXPECT_EQ(::seteuid(65534), 0);
    }
  }
  ~Unprivileged() {
    if (root_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }

 private:
  bool root_;
};

TEST_F(AppTest, ReportsUnreadablePathsAndGoesOn) {
  File("tree/locked/x.srt", Srt(1));
  std::string ok = File("tree/ok.srt", Srt(1));
  std::string missing = (dir / "missing.srt").string();
  std::string locked = (dir / "tree" / "locked").string();
  Json last;
  {
    Unprivileged as(dir, locked);
    last = Import({missing, (dir / "tree").string()});
  }
  EXPECT_EQ(last, Final("import", 1, 1, false));
  EXPECT_EQ(Steps(),
            (std::vector<Json>{step("", 0, 0, "stat " + missing + ": No such file or directory"),
                               step(locked, 0, 0, "open " + locked + ": Permission denied"),
                               step(ok, 1, 1, "")}));
}

TEST_F(AppTest, MissingPathAloneStillEndsWithOneFinalEvent) {
  std::string missing = (dir / "nope").string();
  EXPECT_EQ(Import({missing}), Final("import", 0, 0, false));
  EXPECT_EQ(Steps(), (std::vector<Json>{step("", 0, 0, "stat " + missing + ": No such file or directory")}));
}

TEST_F(AppTest, DuplicatesAreQueuedOnceWithoutError) {
  std::string a = File("d/a.srt", Srt(2));
  Json last = Import({a, (dir / "d").string(), a});
  EXPECT_EQ(last, Final("import", 3, 3, false));
  EXPECT_EQ(Steps(), (std::vector<Json>{step(a, 1, 3, ""), step(a, 2, 3, ""), step(a, 3, 3, "")}));
  EXPECT_EQ(queuePaths(*app), std::vector<std::string>{a});
  Import({a});
  EXPECT_EQ(app->Queue().size(), 1u);
}

TEST_F(AppTest, EmptyListSendsOnlyTheFinalEvent) {
  Import({});
  EXPECT_EQ(shell.Events(), std::vector<Json>{Final("import", 0, 0, false)});
  EXPECT_EQ(app->Wait(), Final("import", 0, 0, false));
}

TEST_F(AppTest, CancellingMidImportStopsBeforeTheNextFile) {
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) paths.push_back(File("f" + std::to_string(i) + ".srt", Srt(1)));
  shell.OnEvent([this](const Json& e) {
    if (e["done"] == 2 && !e["finished"].get<bool>()) app->Cancel();
  });
  Json last = Import(paths);
  EXPECT_EQ(last, Final("import", 2, 4, true));
  EXPECT_EQ(app->Queue().size(), 2u);
  EXPECT_EQ(app->Wait(), last);
}

TEST_F(AppTest, StoppingTheRootTokenCancelsTheJob) {
  std::vector<std::string> paths = {File("a.srt", Srt(1)), File("b.srt", Srt(1))};
  shell.OnEvent([this](const Json& e) {
    if (!e["finished"].get<bool>()) root.request_stop();
  });
  EXPECT_EQ(Import(paths), Final("import", 1, 2, true));
}

TEST_F(AppTest, WhileAJobRunsChangesWaitAndReadsWork) {
  std::string a = File("a.srt", Srt(3));
  Import({a});
  Hold hold(shell);
  StartHeldImport(hold, File("b.srt", Srt(1)));

  repair::Operation offset;
  offset.Kind = "offset";
  offset.Offset = 10;
  struct Case {
    std::string name;
    Result<void> got;
    std::string want;
  };
  const Case cases[] = {
      {"ImportPaths", app->ImportPaths({a}), "another job is running"},
      {"StartBatch", app->StartBatch({a}, {}, false, ""), "another job is running"},
      {"Scan", app->Scan(""), "wait for current job"},
      {"Apply", app->Apply(a, offset), "wait for current job"},
      {"History", app->History(a, false), "wait for current job"},
      {"EditPage", app->EditPage(a, 0, {}), "wait for current job"},
      {"SaveSettings", app->SaveSettings(settings::Settings{}), "wait for the current job"},
      {"UseSettings", app->UseSettings(settings::Settings{}), "wait for the current job"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.got.has_value());
    EXPECT_EQ(c.got.error().message, c.want);
  }
  shell.QueueOpenFiles(std::vector<std::string>{a});
  ASSERT_FALSE(app->AddFiles().has_value()) << "the dialog shows, the import is refused";
  EXPECT_EQ(shell.openDialogs.size(), 1u);
  EXPECT_FALSE(fs::exists(dir / "config" / "Lumora" / "settings.json"));

  EXPECT_EQ(app->Queue().size(), 2u);
  EXPECT_TRUE(app->GetFile(a, 0).has_value());
  EXPECT_TRUE(app->Preview(a, offset).has_value());
  EXPECT_EQ(app->GetSettings(), settings::Settings{});
  hold.Release();
  EXPECT_EQ(shell.WaitFinal(), Final("import", 1, 1, false));
}

// A summary's span is kept beside the file; every change of the document must show in it.
TEST_F(AppTest, QueueSpanFollowsEveryChange) {
  std::string a = File("a.srt", Srt(3));  // 1.000-1.500, 2.000-2.500, 3.000-3.500
  Import({a});
  auto later = [&] {
    std::vector<model::Entry> entries = Get(a).Doc.Entries;
    entries[0].Start = 500;
    entries[2].End = 9000;
    return app->EditPage(a, 0, std::move(entries));
  };
  struct Case {
    std::string name;
    std::function<Result<void>()> change;
    int64_t first, last;
  };
  const std::vector<Case> cases = {
      {"as read", [] { return Result<void>{}; }, 1000, 3500},
      {"edited", later, 500, 9000},
      {"undone", [&] { return app->History(a, false); }, 1000, 3500},
      {"redone", [&] { return app->History(a, true); }, 500, 9000},
      {"emptied", [&] { return app->EditPage(a, 0, {}); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.change().has_value());
    const Summary row = app->Queue().at(0);
    EXPECT_EQ(row.First, c.first);
    EXPECT_EQ(row.Last, c.last);
    EXPECT_EQ(row.Duration, c.last - c.first);
  }
}

TEST_F(AppTest, GetFilePagesLikeTheTable) {
  std::string a = File("big.srt", Srt(400));
  std::string empty = File("empty.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nx\n");
  Import({a, empty});
  struct Case {
    std::string name;
    int64_t page;
    size_t wantCount;
    int64_t wantFirstIndex;
  };
  const Case cases[] = {
      {"first page", 0, 200, 1},
      {"second page", 1, 200, 201},
      {"start equal to count", 2, 0, 0},
      {"beyond the end", 3, 200, 1},
      {"negative", -1, 200, 1},
      {"huge", INT64_MAX, 200, 1},
      {"most negative", INT64_MIN, 200, 1},
      {"page * 200 would wrap to 200", 2305843009213693953, 200, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View v = Get(a, c.page);
    ASSERT_EQ(v.Doc.Entries.size(), c.wantCount);
    EXPECT_EQ(v.Total, 400);
    if (c.wantCount > 0) {
      EXPECT_EQ(v.Doc.Entries[0].Index, c.wantFirstIndex);
    }
  }
  auto unknown = app->GetFile(a + "x", 0);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().message, "file is not in the queue");

  // A file whose entries were all removed.
  ASSERT_TRUE(app->EditPage(empty, 0, {}).has_value());
  View none = Get(empty);
  EXPECT_TRUE(none.Doc.Entries.empty());
  EXPECT_EQ(none.Total, 0);
  EXPECT_EQ(app->Queue()[1].First, 0);
  EXPECT_EQ(app->Queue()[1].Duration, 0);
}

TEST_F(AppTest, ScanUsesTheCurrentLimits) {
  std::string a = File("a.srt", "1\n00:00:01,000 --> 00:00:09,000\nA line of thirty characters ok\n\n");
  Import({a});
  EXPECT_EQ(app->Queue()[0].Issues, 0);
  settings::Settings tight;
  tight.MaxChars = 10;
  ASSERT_TRUE(app->SaveSettings(tight).has_value());
  EXPECT_EQ(app->Queue()[0].Issues, 0) << "saving settings does not rescan";
  ASSERT_TRUE(app->Scan(a + ".other").has_value()) << "an unknown path is no error";
  EXPECT_EQ(app->Queue()[0].Issues, 0);
  ASSERT_TRUE(app->Scan("").has_value());
  EXPECT_EQ(app->Queue()[0].Issues, 1);
  EXPECT_EQ(Get(a).Report.Issues[0].Code, "long_line");
}

TEST_F(AppTest, SettingsForThisProcessAreCheckedNeverWrittenAndReachTheNextScan) {
  std::string a = File("a.srt", "1\n00:00:01,000 --> 00:00:09,000\nA line of thirty characters ok\n\n");
  Import({a});
  settings::Settings bad;
  bad.Suffix = "/";
  auto refused = app->UseSettings(bad);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "invalid output suffix");
  EXPECT_EQ(app->GetSettings(), settings::Settings{});

  settings::Settings tight;
  tight.MaxChars = 10;
  tight.OutputFolder = (dir / "out").string();
  fs::create_directories(tight.OutputFolder);
  ASSERT_TRUE(app->UseSettings(tight).has_value());
  EXPECT_EQ(app->GetSettings(), tight);
  EXPECT_FALSE(fs::exists(dir / "config" / "Lumora" / "settings.json"));

  // Saving changes nothing in the text, but the issues came from other limits.
  ASSERT_TRUE(app->StartBatch({a}, {}, true, "").has_value());
  app->Wait();
  ASSERT_EQ(app->Queue()[0].Issues, 1);
  EXPECT_EQ(Get(a).Report.Issues[0].Code, "long_line");
}

TEST_F(AppTest, AddDialogsImportWhatWasChosen) {
  std::string a = File("a.srt", Srt(1));
  File("tree/b.srt", Srt(1));

  ASSERT_TRUE(app->AddFiles().has_value()) << "choosing nothing imports nothing";
  shell.QueueOpenFiles(std::unexpected(Error{"no display"}));
  auto failed = app->AddFiles();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message, "no display");
  ASSERT_EQ(shell.openDialogs.size(), 2u);
  EXPECT_EQ(shell.openDialogs[0].title, "Add subtitles");
  // Subtitle files first (the chooser opens on them), then video files for their tracks.
  ASSERT_EQ(shell.openDialogs[0].filters.size(), 2u);
  EXPECT_EQ(shell.openDialogs[0].filters[0].name, "Subtitle files");
  EXPECT_EQ(shell.openDialogs[0].filters[0].patterns,
            (std::vector<std::string>{"*.srt", "*.ass", "*.ssa", "*.vtt", "*.ttml", "*.xml", "*.dfxp",
                                      "*.scc", "*.stl", "*.sup", "*.idx", "*.sbv", "*.sub", "*.txt",
                                      "*.mpl", "*.smi", "*.sami", "*.lrc", "*.json"}));
  EXPECT_EQ(shell.openDialogs[0].filters[1].name, "Video files (their subtitle tracks)");
  EXPECT_EQ(shell.openDialogs[0].filters[1].patterns.front(), "*.mkv");

  shell.QueueOpenFiles(std::vector<std::string>{a});
  ASSERT_TRUE(app->AddFiles().has_value());
  shell.WaitFinal();
  shell.ClearEvents();
  shell.QueueFolder(std::string((dir / "tree").string()));
  ASSERT_TRUE(app->AddFolder().has_value());
  shell.WaitFinal();
  EXPECT_EQ(shell.folderDialogs.back().title, "Add folder (recursive)");
  EXPECT_EQ(queuePaths(*app), (std::vector<std::string>{a, (dir / "tree/b.srt").string()}));
  EXPECT_TRUE(shell.EventNames().size() >= 1);
}

TEST_F(AppTest, BeforeCloseAsksOnlyWhenWorkWouldBeLost) {
  EXPECT_FALSE(app->BeforeClose()) << "an empty queue closes at once";
  EXPECT_TRUE(shell.messageDialogs.empty());

  std::string a = File("a.srt", Srt(2));
  Import({a});
  EXPECT_FALSE(app->BeforeClose()) << "clean files close at once";
  repair::Operation convert;
  convert.Kind = "convert";
  convert.Format = "vtt";
  ASSERT_TRUE(app->Apply(a, convert).has_value());

  shell.QueueMessage(std::string("No"));
  EXPECT_TRUE(app->BeforeClose());
  ASSERT_EQ(shell.messageDialogs.size(), 1u);
  const MessageDialog& q = shell.messageDialogs[0];
  EXPECT_EQ(q.type, "question");
  EXPECT_EQ(q.title, "Close Lumora?");
  EXPECT_EQ(q.message, "There are unsaved edits or a running job. Close and discard this session?");
  EXPECT_EQ(q.buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(q.defaultButton, "No");
  EXPECT_EQ(q.cancelButton, "No");

  EXPECT_TRUE(app->BeforeClose()) << "dismissed";
  shell.QueueMessage(std::unexpected(Error{"cannot show"}));
  EXPECT_TRUE(app->BeforeClose());
  shell.QueueMessage(std::string("Yes"));
  EXPECT_FALSE(app->BeforeClose());
}

TEST_F(AppTest, ClosingDuringAJobAsksAndCancelsIt) {
  std::vector<std::string> paths = {File("a.srt", Srt(1)), File("b.srt", Srt(1))};
  Hold hold(shell);
  ASSERT_TRUE(app->ImportPaths(paths).has_value());
  hold.Reached();
  shell.QueueMessage(std::string("No"));
  EXPECT_TRUE(app->BeforeClose()) << "a running job is pending work";
  shell.QueueMessage(std::string("Yes"));
  EXPECT_FALSE(app->BeforeClose());
  hold.Release();
  EXPECT_EQ(shell.WaitFinal(), Final("import", 1, 2, true));
}

TEST(AppLifetime, DestroyingTheAppCancelsAndJoinsItsJob) {
  FakeShell shell;
  std::string pattern = (fs::temp_directory_path() / "lumora-life-XXXXXX").string();
  fs::path dir = ::mkdtemp(pattern.data());
  std::vector<std::string> paths;
  for (int i = 0; i < 50; ++i) {
    paths.push_back((dir / ("f" + std::to_string(i) + ".srt")).string());
    WriteAll(paths.back(), Srt(5));
  }
  {
    App app;
    app.Startup(Context{&shell, {}});
    ASSERT_TRUE(app.ImportPaths(paths).has_value());
  }
  Json last = shell.WaitFinal();
  ASSERT_FALSE(last.is_null()) << "the job ended before the App was gone";
  EXPECT_LE(last["done"].get<int64_t>(), 50);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lumora::app::testing
