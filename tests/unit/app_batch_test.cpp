// Batch jobs, saving (new files and replaced originals) and report export.
#include <fcntl.h>
#include <errno.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "analyzer/analyzer.h"
#include "app_fixture.h"
#include "operation_builders.h"
#include "output/testing.h"

namespace lumora::app::testing {
namespace {

using text::Json;

using fixtures::convert;
using fixtures::offset;

class BatchTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    out = (dir / "out").string();
    fs::create_directories(out);
    UseSettings(false);
  }
  void UseSettings(bool overwrite, std::string encoding = "UTF-8") {
    settings::Settings s;
    s.OutputFolder = out;
    s.Overwrite = overwrite;
    s.Encoding = std::move(encoding);
    ASSERT_TRUE(app->SaveSettings(s).has_value());
  }
  // How many steps can be undone (undoes them all).
  int UndoDepth(const std::string& path) {
    int n = 0;
    while (app->History(path, false)) ++n;
    return n;
  }
  Json Step(const std::string& current, int64_t done, int64_t total, const std::string& error) {
    Json j = Final("batch", done, total, false);
    j["current"] = current;
    j["error"] = error;
    j["finished"] = false;
    return j;
  }
  // Replaces "line" (in every cue of Srt) with a word too long for one line.
  static repair::Operation Lengthen() {
    repair::Operation op;
    op.Kind = "replace";
    op.Find = "line";
    op.Replace = std::string(60, 'x');
    return op;
  }
  std::string out;
};

TEST_F(BatchTest, EachRowOfOperationSaveAndReplace) {
  struct Case {
    std::string name;
    bool withOp, save, overwrite;
    bool wantUndo, wantShifted;
    std::string wantOutput;  // "new", "source" or ""
    bool wantDirty;
  };
  const Case cases[] = {
      {"operation only", true, false, false, true, true, "", true},
      {"operation only, replacing on", true, false, true, true, true, "", true},
      {"operation and new file", true, true, false, true, true, "new", false},
      {"operation and replacement", true, true, true, true, true, "source", false},
      {"save to a new file", false, true, false, false, false, "new", false},
      {"save over the source", false, true, true, true, false, "source", false},
      {"nothing at all", false, false, false, false, false, "", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = "f" + std::to_string(n++);
    std::string src = File(name + ".srt", Srt(2));
    const std::string original = ReadAll(src);
    Import({src});
    UseSettings(c.overwrite);
    ASSERT_TRUE(app->Apply(src, convert("srt")).has_value()) << "dirty, one undo step";
    Batch({src}, convert("txt"), false);  // leaves an error in the report
    ASSERT_EQ(Get(src).Report.Error, "unsupported target format");

    if (c.save && c.overwrite) shell.QueueMessage(std::string("Yes"));
    Json last = Batch({src}, c.withOp ? offset(100) : repair::Operation{}, c.save);
    EXPECT_EQ(last, Final("batch", 1, 1, false));
    EXPECT_EQ(Steps(), std::vector<Json>{Step(src, 1, 1, "")});

    View v = Get(src);
    EXPECT_EQ(v.Report.Error, "");
    EXPECT_EQ(v.Doc.Entries[0].Start, c.wantShifted ? 1100 : 1000);
    std::string wantOutput = c.wantOutput == "new"      ? out + "/" + name + "_fixed.srt"
                             : c.wantOutput == "source" ? src
                                                        : "";
    EXPECT_EQ(v.Report.Output, wantOutput);
    EXPECT_EQ(app->Queue().back().Dirty, c.wantDirty);
    if (c.wantOutput == "new") {
      EXPECT_EQ(ReadAll(wantOutput).substr(0, 14),
                c.wantShifted ? "1\n00:00:01,100" : "1\n00:00:01,000");
      EXPECT_EQ(ReadAll(src), original);
    }
    if (c.wantOutput == "source") {
      EXPECT_EQ(ReadAll(src + ".bak"), original);
      EXPECT_EQ(ReadAll(src).substr(0, 14), c.wantShifted ? "1\n00:00:01,100" : "1\n00:00:01,000");
      EXPECT_EQ(v.Doc.OutputEncoding, "UTF-8") << "the document read back from the new bytes";
    }
    EXPECT_EQ(UndoDepth(src), c.wantUndo ? 2 : 1);
  }
}

TEST_F(BatchTest, ReplacingAsksOncePerBatch) {
  std::string a = File("a.srt", Srt(1));
  std::string b = File("b.srt", Srt(1));
  Import({a, b});
  UseSettings(true);
  shell.ClearEvents();
  shell.QueueMessage(std::string("No"));
  auto refused = app->StartBatch({a, b}, {}, true, "");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "replacement cancelled");
  EXPECT_TRUE(shell.Events().empty()) << "no job started";

  shell.QueueMessage(std::unexpected(Error{"no display"}));
  auto failed = app->StartBatch({a, b}, {}, true, "");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message, "no display");

  shell.QueueMessage(std::string("Yes"));
  EXPECT_EQ(Batch({a, b}, {}, true), Final("batch", 2, 2, false));
  ASSERT_EQ(shell.messageDialogs.size(), 3u) << "one question per batch";
  const MessageDialog& q = shell.messageDialogs.back();
  EXPECT_EQ(q.type, "warning");
  EXPECT_EQ(q.title, "Replace original subtitle files?");
  EXPECT_EQ(q.message,
            "This will replace each selected source file. A uniquely named .bak backup is "
            "required and will be created first. Review your edits and output format before "
            "confirming.");
  EXPECT_EQ(q.buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(q.defaultButton, "No");
  EXPECT_EQ(q.cancelButton, "No");

  // The same file replaced again: its hash now describes the new content.
  shell.QueueMessage(std::string("Yes"));
  Batch({a}, offset(10), true);
  EXPECT_EQ(Steps(), std::vector<Json>{Step(a, 1, 1, "")});
  EXPECT_TRUE(fs::exists(a + ".bak.2"));
}

TEST_F(BatchTest, ReplacingRefusesChangedSourcesAndOtherFormats) {
  std::string changed = File("changed.srt", Srt(1));
  std::string converted = File("converted.srt", Srt(1));
  std::string fine = File("fine.srt", Srt(1));
  Import({changed, converted, fine});
  ASSERT_TRUE(app->Apply(converted, convert("vtt")).has_value());
  WriteAll(changed, Srt(1) + "\n");
  UseSettings(true);

  shell.QueueMessage(std::string("Yes"));
  EXPECT_EQ(Batch({changed, converted, fine}, {}, true), Final("batch", 3, 3, false));
  EXPECT_EQ(Steps(),
            (std::vector<Json>{
                Step(changed, 1, 3, "source changed since import; reopen the file before replacing it"),
                Step(converted, 2, 3, "replace original requires the same file format"),
                Step(fine, 3, 3, "")}));
  EXPECT_EQ(Get(converted).Report.Error, "replace original requires the same file format");
  EXPECT_EQ(ReadAll(converted), Srt(1)) << "the source is untouched";
  EXPECT_FALSE(fs::exists(converted + ".bak"));
  EXPECT_FALSE(fs::exists(changed + ".bak"));
  EXPECT_EQ(Get(fine).Report.Output, fine);
}

// Another program changes the source after the import's hash was checked but before the
// replacement reads it (rewritten, or a link to another file put in its place): the fix of
// the older bytes is refused, nothing is backed up, and the other program's version stays.
TEST_F(BatchTest, ASourceChangedJustBeforeItsReplacementIsKept) {
  struct Case {
    std::string name;
    std::function<void(const std::string& source, const std::string& other)> change;
  };
  const Case cases[] = {
      {"rewritten", [](const std::string& s, const std::string&) { WriteAll(s, Srt(2)); }},
      {"a link to another file",
       [](const std::string& s, const std::string& other) {
         fs::remove(s);
         fs::create_symlink(other, s);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string a = File("stale" + std::to_string(++n) + ".srt", Srt(1));
    std::string other = File("other" + std::to_string(n) + ".srt", Srt(2));
    Import({a});
    UseSettings(true);
    output::testing::SetHook([&](output::testing::Step s) {
      if (s == output::testing::Step::SourceRead) c.change(a, other);
    });
    shell.QueueMessage(std::string("Yes"));
    Json last = Batch({a}, offset(100), true);
    output::testing::SetHook(nullptr);
    EXPECT_EQ(last, Final("batch", 1, 1, false));
    EXPECT_EQ(Steps(), std::vector<Json>{Step(a, 1, 1, "source changed while saving")});
    EXPECT_EQ(ReadAll(a), Srt(2));
    EXPECT_EQ(ReadAll(other), Srt(2)) << "a link's target is untouched";
    EXPECT_FALSE(fs::exists(a + ".bak"));
    (void)app->Remove(a);
    UseSettings(false);
  }
}

TEST_F(BatchTest, FailuresAreReportedPerFileAndTheBatchGoesOn) {
  std::string a = File("a.srt", Srt(2));
  std::string b = File("b.srt", Srt(2));
  Import({a, b});
  std::string gone = (dir / "gone.srt").string();
  repair::Operation bad = convert("txt");
  EXPECT_EQ(Batch({gone, a}, bad, false), Final("batch", 2, 2, false));
  EXPECT_EQ(Steps(), (std::vector<Json>{Step(gone, 1, 2, "File no longer queued"),
                                        Step(a, 2, 2, "unsupported target format")}));
  View v = Get(a);
  EXPECT_EQ(v.Report.Error, "unsupported target format");
  EXPECT_FALSE(v.CanUndo);
  EXPECT_EQ(v.Target, "srt");

  // A save that cannot be written: no output folder chosen.
  settings::Settings none;
  ASSERT_TRUE(app->SaveSettings(none).has_value());
  Batch({b}, offset(5), true);
  EXPECT_EQ(Steps(), std::vector<Json>{Step(b, 1, 1, "select an output folder first")});
  EXPECT_EQ(Get(b).Doc.Entries[0].Start, 1000) << "a failed save keeps the document";
  EXPECT_FALSE(Get(b).CanUndo);
}

// The issues of a changed file are those of its new text, whether it was kept in memory,
// saved as a new file or saved over the source (which is read back).
TEST_F(BatchTest, ChangedFileHasTheIssuesOfItsNewText) {
  const repair::Operation longer = Lengthen();
  struct Case {
    std::string name;
    bool save, overwrite;
  };
  const Case cases[] = {{"in memory", false, false},
                        {"new file", true, false},
                        {"replaced source", true, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string src = File("g" + std::to_string(n++) + ".srt", Srt(3));
    Import({src});
    ASSERT_TRUE(Get(src).Report.Issues.empty());
    UseSettings(c.overwrite);
    if (c.overwrite && c.save) shell.QueueMessage(std::string("Yes"));
    Batch({src}, longer, c.save);
    ASSERT_EQ(Steps(), std::vector<Json>{Step(src, 1, 1, "")});
    View v = Get(src);
    settings::Settings s = app->GetSettings();
    EXPECT_FALSE(v.Report.Issues.empty());
    EXPECT_EQ(v.Report.Issues, analyzer::Scan(v.Doc, s.MaxChars, s.CPS));
  }
}

// With scans deferred (the command line's fix), an import does not scan; the batch that
// settles a file scans the document it keeps, whether it changed, was only saved, or
// failed to save, and a file no batch reached is scanned by the first call that reads its
// issues. Either way the issues are those of the document the file holds.
TEST_F(BatchTest, DeferredScansEndWithTheIssuesOfTheDocumentHeld) {
  app = std::make_unique<App>();
  app->Startup(Context{&shell, root.get_token(), /*deferImportScans=*/true});
  const repair::Operation longer = Lengthen();
  struct Case {
    std::string name;
    repair::Operation op;
    bool save, folder;
  };
  const Case cases[] = {{"saved unchanged", {}, true, true},
                        {"changed and saved", longer, true, true},
                        {"changed in memory", longer, false, true},
                        {"save fails", {}, true, false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string src = File("d" + std::to_string(n++) + ".srt", Srt(3, std::string(50, 'w')));
    Import({src});
    ASSERT_EQ(app->Queue().back().Issues, 0) << "the import scanned";
    settings::Settings s = app->GetSettings();
    s.OutputFolder = c.folder ? out : "";
    ASSERT_TRUE(app->UseSettings(s).has_value());
    Batch({src}, c.op, c.save);
    ASSERT_EQ(Steps().size(), 1u);
    EXPECT_EQ(Steps()[0]["error"], c.folder ? "" : "select an output folder first");
    int64_t counted = app->Queue().back().Issues;  // before any call that reads issues
    View v = Get(src);
    auto want = analyzer::Scan(v.Doc, s.MaxChars, s.CPS);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(counted, static_cast<int64_t>(want.size())) << "the batch left the file unscanned";
    EXPECT_EQ(v.Report.Issues, want);
  }

  std::string untouched = File("untouched.srt", Srt(3, std::string(50, 'w')));
  Import({untouched});
  std::string target = (dir / "report.json").string();
  shell.QueueSaveFile(target);
  ASSERT_TRUE(app->ExportReport("json").has_value());
  Json reports = Json::parse(ReadAll(target));
  ASSERT_EQ(reports.back()["path"], untouched);
  settings::Settings s = app->GetSettings();
  View v = Get(untouched);
  auto want = analyzer::Scan(v.Doc, s.MaxChars, s.CPS);
  EXPECT_EQ(reports.back()["issues"].size(), want.size());
  EXPECT_EQ(v.Report.Issues, want);
}

// Without digests (a command that never replaces a source), new files are written as
// ever, and a replacement is refused as for a source changed on disk, leaving it as it was.
TEST_F(BatchTest, WithoutDigestsNewFilesAreWrittenAndSourcesNeverReplaced) {
  app = std::make_unique<App>();
  Context ctx{&shell, root.get_token()};
  ctx.importDigests = false;
  app->Startup(ctx);
  struct Case {
    std::string name;
    bool overwrite;
    std::string error;
  };
  const Case cases[] = {
      {"a new file", false, ""},
      {"a replacement", true, "source changed since import; reopen the file before replacing it"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Srt(3);
    std::string src = File("h" + std::to_string(n++) + ".srt", before);
    Import({src});
    settings::Settings s = app->GetSettings();
    s.OutputFolder = out;
    s.Overwrite = c.overwrite;
    ASSERT_TRUE(app->UseSettings(s).has_value());
    if (c.overwrite) shell.QueueMessage(std::string("Yes"));
    Batch({src}, Lengthen(), true);
    ASSERT_EQ(Steps().size(), 1u);
    EXPECT_EQ(Steps()[0]["error"], c.error);
    EXPECT_EQ(ReadAll(src), before);
  }
}

// A new file is written while it is encoded; when a cue late in the file cannot be written
// (here: a character Windows-1252 lacks, after more than a megabyte of text), the half
// written file is removed and the error is the file's.
TEST_F(BatchTest, SaveThatFailsPartWayLeavesNoFile) {
  std::string a = File("a.srt", Srt(30000, "a line long enough to fill the pieces") +
                                    "30001\n09:00:00,000 --> 09:00:01,000\n漢字\n\n");
  Import({a});
  repair::Operation none;
  Batch({a}, none, true, "Windows-1252");
  EXPECT_EQ(Steps(),
            std::vector<Json>{Step(a, 1, 1, "encoding: rune not supported by encoding.")});
  EXPECT_TRUE(fs::is_empty(out));
  EXPECT_EQ(Get(a).Report.Output, "");
}

TEST_F(BatchTest, EncodingComesFromTheBatchTheDocumentOrTheSettings) {
  std::string a = File("a.srt", Srt(1));
  std::string b = File("b.srt", Srt(1));
  std::string c = File("c.srt", Srt(1));
  Import({a, b, c});
  UseSettings(false, "UTF-16LE");
  repair::Operation utf8;
  utf8.Kind = "repair";
  utf8.Repair.UTF8 = true;
  ASSERT_TRUE(app->Apply(b, utf8).has_value());
  ASSERT_EQ(Get(b).Doc.OutputEncoding, "UTF-8");

  Batch({a, b}, {}, true, "");
  EXPECT_EQ(ReadAll(out + "/a_fixed.srt").substr(0, 2), "\xFF\xFE") << "the settings' choice";
  EXPECT_EQ(ReadAll(out + "/b_fixed.srt").substr(0, 2), "1\n") << "the document's choice";
  Batch({c}, {}, true, "Windows-1252");
  EXPECT_EQ(ReadAll(out + "/c_fixed.srt").substr(0, 2), "1\n") << "the batch's choice";
}

TEST_F(BatchTest, CancellingStopsAfterTheCurrentFile) {
  std::string a = File("a.srt", Srt(1));
  std::string b = File("b.srt", Srt(1));
  Import({a, b});
  shell.OnEvent([this](const Json& e) {
    if (!e["finished"].get<bool>()) app->Cancel();
  });
  EXPECT_EQ(Batch({a, b}, offset(100), false), Final("batch", 1, 2, true));
  EXPECT_TRUE(Get(a).CanUndo) << "settled before the cancellation";
  EXPECT_FALSE(Get(b).CanUndo);
}

TEST_F(BatchTest, CancellingBeforeTheSaveFailsThatFile) {
  std::string a = File("a.srt", Srt(1));
  std::string b = File("b.srt", Srt(1));
  Import({a, b});
  UseSettings(true);
  // The source becomes a pipe: the job's read of it waits for this thread, which cancels
  // the job before handing over the original bytes. The cancel ends that read, so the pipe
  // may have no reader left when the bytes come: the write may fail, without a signal.
  fs::remove(a);
  ASSERT_EQ(::mkfifo(a.c_str(), 0600), 0);
  shell.QueueMessage(std::string("Yes"));
  shell.ClearEvents();
  ASSERT_TRUE(app->StartBatch({a, b}, {}, true, "").has_value());
  int fd = ::open(a.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  app->Cancel();
  std::string bytes = Srt(1);
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
  int err = errno;
  ::close(fd);
  ::sigaction(SIGPIPE, &old, nullptr);
  EXPECT_TRUE(wrote == static_cast<ssize_t>(bytes.size()) || (wrote < 0 && err == EPIPE)) << err;
  EXPECT_EQ(shell.WaitFinal(), Final("batch", 1, 2, true));
  EXPECT_EQ(Steps(), std::vector<Json>{Step(a, 1, 2, "context canceled")});
  EXPECT_EQ(Get(a).Report.Error, "context canceled");
  EXPECT_FALSE(fs::exists(a + ".bak"));
}

TEST_F(BatchTest, AFileWrittenBeforeTheCancellationCounts) {
  std::string a = File("a.srt", Srt(1));
  std::string b = File("b.srt", Srt(1));
  Import({a, b});
  UseSettings(true);
  output::testing::SetHook([this](output::testing::Step s) {
    if (s == output::testing::Step::BackupWritten) app->Cancel();
  });
  shell.QueueMessage(std::string("Yes"));
  Json last = Batch({a, b}, offset(100), true);
  output::testing::SetHook(nullptr);
  EXPECT_EQ(last, Final("batch", 1, 2, true));
  View v = Get(a);
  EXPECT_EQ(v.Report.Output, a);
  EXPECT_EQ(v.Doc.Entries[0].Start, 1100);
  EXPECT_FALSE(app->Queue()[0].Dirty);
  EXPECT_EQ(Get(b).Report.Output, "");
}

TEST_F(BatchTest, ExportWritesANewReportFile) {
  std::string a = File("a.srt", Srt(1));
  Import({a});
  std::string target = (dir / "report.json").string();
  shell.QueueSaveFile(target);
  auto path = app->ExportReport("json");
  ASSERT_TRUE(path.has_value()) << path.error().message;
  EXPECT_EQ(*path, target);
  ASSERT_EQ(shell.saveDialogs.size(), 1u);
  EXPECT_EQ(shell.saveDialogs[0].title, "Export processing report");
  EXPECT_EQ(shell.saveDialogs[0].defaultName, "subtitle-report.json");
  EXPECT_TRUE(shell.saveDialogs[0].filters.empty());
  std::string written = ReadAll(target);
  EXPECT_EQ(written.rfind("[\n  {\n    \"path\": \"" + a + "\",", 0), 0u) << written;
  EXPECT_EQ((fs::status(target).permissions() & fs::perms::all),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);

  shell.QueueSaveFile(target);
  auto again = app->ExportReport("csv");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message, "choose a new report filename: open " + target + ": File exists");
  EXPECT_EQ(ReadAll(target), written) << "an existing file is never overwritten";
  EXPECT_EQ(shell.saveDialogs[1].defaultName, "subtitle-report.csv");

  auto cancelled = app->ExportReport("csv");
  ASSERT_TRUE(cancelled.has_value());
  EXPECT_EQ(*cancelled, "");

  auto unsupported = app->ExportReport("xml");
  ASSERT_FALSE(unsupported.has_value());
  EXPECT_EQ(unsupported.error().message, "unsupported report format");
  EXPECT_EQ(shell.saveDialogs.size(), 3u) << "no dialog for an unsupported format";
}

TEST_F(BatchTest, AFailedExportWriteLeavesNoFile) {
  for (int i = 0; i < 20; ++i) File("f" + std::to_string(i) + ".srt", Srt(1));
  Import({dir.string()});
  std::string target = (dir / "report.csv").string();
  shell.QueueSaveFile(target);
  // Files may grow to 16 bytes only, so writing the report fails part way.
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto got = app->ExportReport("csv");
  ::setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().message, "write " + target + ": File too large");
  EXPECT_FALSE(fs::exists(target)) << "the partly written report is removed";
}

}  // namespace
}  // namespace lumora::app::testing
