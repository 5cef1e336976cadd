// A batch worked on by several threads ends as one worked on file after file: the same
// events in the same order, the same files under the same names with the same bytes, and
// the same queue, with failures among the files and cancels at several points. So does an
// import of a folder.
#include <algorithm>
#include <filesystem>
#include <map>

#include "app_fixture.h"
#include "operation_builders.h"
#include "text/sha256.h"

namespace lumora::app::testing {
namespace {

using text::Json;

// What a batch left: its events, the output folder (name -> bytes) and each file's record.
struct Left {
  std::vector<Json> events;
  std::map<std::string, std::string> written;  // name -> SHA-256 of its bytes
  std::vector<std::string> records;  // path, output, error, issue count
};

class BatchOrderTest : public AppTest {
 protected:
  struct Case {
    std::string name;
    int files;
    std::vector<int> broken;  // files that cannot be saved (an unreadable block)
    bool shift;               // an operation, or a save as it is
    int cancelAt;             // cancel on this step event (from 1); 0: never
  };

  // The files of c, named so that every third shares its name with others in other folders
  // (their outputs take "(2)", "(3)", ... in list order).
  std::vector<std::string> Files(const Case& c) {
    std::vector<std::string> paths;
    for (int i = 0; i < c.files; ++i) {
      std::string name = i % 3 == 0 ? "same.srt" : "f" + std::to_string(i) + ".srt";
      std::string body = Srt(5 + i % 7);
      if (std::find(c.broken.begin(), c.broken.end(), i) != c.broken.end()) {
        body += "oops\nnot a cue\n\n";
      }
      paths.push_back(File("in/" + std::to_string(i) + "/" + name, body));
    }
    return paths;
  }

  Left Once(const Case& c, unsigned threads) {
    app.reset();
    fs::remove_all(dir / "in");
    fs::remove_all(dir / "out");
    app = std::make_unique<App>();
    app->Startup(Context{.shell = &shell, .root = root.get_token(), .batchThreads = threads});
    settings::Settings s;
    s.OutputFolder = (dir / "out").string();
    EXPECT_TRUE(app->SaveSettings(s).has_value());
    std::vector<std::string> paths = Files(c);
    Import(paths);
    int steps = 0;
    shell.OnEvent([&](const Json& e) {
      if (!e["finished"].get<bool>() && ++steps == c.cancelAt) app->Cancel();
    });
    Batch(paths, c.shift ? fixtures::offset(250) : repair::Operation{}, true);
    shell.OnEvent(nullptr);
    Left r;
    r.events = shell.Events();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir / "out", ec)) {
      r.written[e.path().filename().string()] = text::SHA256Hex(ReadAll(e.path()));
    }
    for (const Summary& f : app->Queue()) {
      r.records.push_back(f.Path + " | " + f.Output + " | " + Get(f.Path).Report.Error + " | " +
                          std::to_string(f.Issues) + (f.Dirty ? " | dirty" : ""));
    }
    return r;
  }
};

TEST_F(BatchOrderTest, SeveralThreadsEndAsOneFileAfterTheOther) {
  const Case cases[] = {
      {"one file", 1, {}, true, 0},
      {"a few files", 5, {}, true, 0},
      {"many files, saved as they are", 40, {}, false, 0},
      {"failures in the middle", 23, {3, 4, 11, 22}, true, 0},
      {"cancelled on the first file", 17, {}, true, 1},
      {"cancelled in the middle", 17, {5}, true, 6},
      {"cancelled on the last file", 17, {}, false, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Left one = Once(c, 1);
    for (unsigned threads : {2u, 4u}) {
      SCOPED_TRACE(threads);
      Left many = Once(c, threads);
      EXPECT_EQ(many.events, one.events);
      EXPECT_EQ(many.written, one.written);
      EXPECT_EQ(many.records, one.records);
    }
    // The case does what it says: files failed, names were shared, a cancel stopped early.
    const int settled = c.cancelAt != 0 ? c.cancelAt : c.files;
    const auto failed = std::count_if(c.broken.begin(), c.broken.end(),
                                      [&](int b) { return b < settled; });
    const size_t expectWritten = static_cast<size_t>(settled - failed);
    EXPECT_EQ(one.written.size(), expectWritten);
    EXPECT_EQ(one.events.back().value("cancelled", false), c.cancelAt != 0);
  }
}

// An import of a folder read by several threads: the same events and the same queue as one
// file after the other, with unreadable files among them and cancels at several points.
class ImportOrderTest : public AppTest {
 protected:
  struct Case {
    std::string name;
    int files;
    std::vector<int> broken;  // links to nothing: files that cannot be read
    int cancelAt;             // cancel on this step event (from 1); 0: never
    bool twice = false;       // the folder listed twice: its files are taken once
  };

  // The events and the files (queued, or with read the ones ReadPaths handed over).
  std::pair<std::vector<Json>, std::vector<std::string>> Once(const Case& c, unsigned threads,
                                                              bool read = false) {
    app.reset();
    fs::remove_all(dir / "lib");
    app = std::make_unique<App>();
    app->Startup(Context{.shell = &shell, .root = root.get_token(), .batchThreads = threads});
    for (int i = 0; i < c.files; ++i) {
      std::string name = "lib/" + std::to_string(i / 10) + "/f" + std::to_string(i) + ".srt";
      if (std::find(c.broken.begin(), c.broken.end(), i) != c.broken.end()) {
        fs::create_directories((dir / name).parent_path());
        fs::create_symlink(dir / "missing.srt", dir / name);
      } else {
        // Every fourth file has an overlap, so the issue counts differ from file to file.
        File(name, Srt(2 + i % 9) + (i % 4 == 0 ? "99\n00:00:00,500 --> 00:00:09,000\nx\n\n" : ""));
      }
    }
    int steps = 0;
    shell.OnEvent([&](const Json& e) {
      if (!e["finished"].get<bool>() && ++steps == c.cancelAt) app->Cancel();
    });
    std::vector<std::string> listed = {(dir / "lib").string()};
    if (c.twice) listed.push_back(listed[0]);
    std::vector<std::string> files;
    auto record = [&](const std::string& path, size_t count, size_t issues) {
      files.push_back(path + " | " + std::to_string(count) + " | " + std::to_string(issues));
    };
    if (read) {
      shell.ClearEvents();
      auto started = app->ReadPaths(listed,
                                    [&](const model::Document& doc, const model::Report& r) {
                                      record(r.Path, doc.Entries.size(), r.Issues.size());
                                    });
      EXPECT_TRUE(started.has_value());
      EXPECT_FALSE(shell.WaitFinal().is_null());
      EXPECT_TRUE(app->Queue().empty());
    } else {
      Import(listed);
      for (const Summary& f : app->Queue()) record(f.Path, f.Count, f.Issues);
    }
    shell.OnEvent(nullptr);
    return {shell.Events(), files};
  }
};

// ReadPaths, which queues nothing, hands over the files an import would queue, with the
// import's events.
TEST_F(ImportOrderTest, SeveralThreadsEndAsOneFileAfterTheOther) {
  const Case cases[] = {
      {"one file", 1, {}, 0},
      {"a few files", 6, {}, 0},
      {"many files", 90, {}, 0},
      {"unreadable files in the middle", 37, {0, 5, 6, 20, 36}, 0},
      {"cancelled on the first file", 30, {}, 1},
      {"cancelled in the middle", 30, {9}, 10},
      {"cancelled on the last file", 30, {}, 30},
      {"a folder listed twice", 12, {3}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [events, queue] = Once(c, 1);
    for (unsigned threads : {2u, 4u}) {
      SCOPED_TRACE(threads);
      for (bool read : {false, true}) {
        SCOPED_TRACE(read ? "read" : "import");
        auto [manyEvents, manyQueue] = Once(c, threads, read);
        EXPECT_EQ(manyEvents, events);
        EXPECT_EQ(manyQueue, queue);
      }
    }
    // The case does what it says: files failed, a cancel stopped early.
    const int reached = c.cancelAt != 0 ? c.cancelAt : c.files;  // of the first listing
    const auto failed = std::count_if(c.broken.begin(), c.broken.end(),
                                      [&](int b) { return b < reached; });
    EXPECT_EQ(queue.size(), static_cast<size_t>(reached - failed));
    EXPECT_EQ(events.back().value("cancelled", false), c.cancelAt != 0 && c.cancelAt < c.files);
    if (c.twice) {
      EXPECT_EQ(events.size(), 2u * static_cast<size_t>(c.files) + 1);
    }
  }
}

}  // namespace
}  // namespace lumora::app::testing
