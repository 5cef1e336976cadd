// Page calls from several threads while import and batch jobs run. Meant for the
// ThreadSanitizer build: any data race is a failure there.
#include <atomic>
#include <thread>

#include "app_fixture.h"

namespace lumora::app::testing {
namespace {

TEST_F(AppTest, PageCallsOverlapRunningJobs) {
  std::vector<std::string> paths;
  for (int i = 0; i < 12; ++i) paths.push_back(File("f" + std::to_string(i) + ".srt", Srt(40)));
  settings::Settings s;
  s.OutputFolder = (dir / "out").string();
  fs::create_directories(s.OutputFolder);
  ASSERT_TRUE(app->SaveSettings(s).has_value());

  std::atomic<bool> stop{false};
  std::atomic<int> calls{0};
  auto reader = [&](int seed) {
    repair::Operation op;
    op.Kind = "offset";
    op.Offset = seed;
    while (!stop.load()) {
      std::vector<Summary> rows = app->Queue();
      if (!rows.empty()) {
        const std::string& path = rows[static_cast<size_t>(seed) % rows.size()].Path;
        (void)app->GetFile(path, 0);
        (void)app->Preview(path, op);
        (void)Call(*app, "GetFile", text::Json::array({path, 0}));
      }
      (void)app->ExportReport("json");  // the scripted dialog answers "cancelled"
      (void)app->GetSettings();
      calls.fetch_add(1);
    }
  };
  std::vector<std::jthread> readers;
  for (int i = 0; i < 3; ++i) readers.emplace_back(reader, i);

  text::Json imported = Import(paths);
  EXPECT_EQ(imported["done"], 12);
  repair::Operation shift;
  shift.Kind = "offset";
  shift.Offset = 250;
  text::Json batched = Batch(paths, shift, true);
  EXPECT_EQ(batched["done"], 12);

  // A job cancelled from another thread while the readers keep going.
  shell.ClearEvents();
  ASSERT_TRUE(app->StartBatch(paths, shift, false, "").has_value());
  std::jthread canceller([&] { app->Cancel(); });
  canceller.join();
  text::Json cancelled = shell.WaitFinal();
  EXPECT_TRUE(cancelled["finished"].get<bool>());

  stop.store(true);
  readers.clear();
  EXPECT_GT(calls.load(), 0);
  EXPECT_EQ(app->Queue().size(), 12u);
  for (const Summary& row : app->Queue()) {
    EXPECT_EQ(Get(row.Path).Report.Output, (dir / "out").string() + "/" +
                                               row.Name.substr(0, row.Name.size() - 4) +
                                               "_fixed.srt");
  }
}

TEST_F(AppTest, WaitReturnsTheLastFinalEventFromAnyThread) {
  EXPECT_TRUE(app->Wait().is_null()) << "no job yet";
  std::string a = File("a.srt", Srt(3));
  ASSERT_TRUE(app->ImportPaths({a}).has_value());
  text::Json seen;
  std::jthread waiter([&] { seen = app->Wait(); });
  waiter.join();
  EXPECT_EQ(seen, Final("import", 1, 1, false));
  EXPECT_EQ(app->Queue().size(), 1u) << "Wait returns after the job settled";
}

// Operations run outside the lock; one made from a document that another call replaced
// meanwhile is made again from the new one, so no change is lost.
TEST_F(AppTest, OverlappingChangesOfOneFileAreAllKept) {
  std::string a = File("a.srt", Srt(200));
  Import({a});
  const int64_t start = Get(a).Doc.Entries[0].Start;
  constexpr int kThreads = 3;
  constexpr int kEach = 10;
  std::vector<std::jthread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&] {
      repair::Operation op;
      op.Kind = "offset";
      op.Offset = 10;
      for (int i = 0; i < kEach; ++i) {
        EXPECT_TRUE(app->Apply(a, op).has_value());
        (void)app->GetFile(a, 0);
      }
    });
  }
  writers.clear();
  View v = Get(a);
  EXPECT_EQ(v.Doc.Entries[0].Start, start + 10 * kThreads * kEach);
  EXPECT_EQ(v.Report.FinalCount, 200) << "issues of the document the file holds";
}

}  // namespace
}  // namespace lumora::app::testing
