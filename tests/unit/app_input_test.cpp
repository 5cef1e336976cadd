// What an import reads: a folder walk takes regular files (and links to them) and reports
// pipes, devices and sockets; a pipe named directly is waited for until a cancel; a file
// reached through a link out of the walked folder is never replaced in place.
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>

#include "app_fixture.h"
#include "format/format.h"
#include "operation_builders.h"
#include "output_disk.h"
#include "pipe_writer.h"

namespace lumora::app::testing {
namespace {

using lumora::testing::PipeWriter;
using text::Json;

class InputTest : public AppTest {
 protected:
  void TearDown() override {
    if (sock >= 0) ::close(sock);
    AppTest::TearDown();
  }
  // A Unix socket bound at path.
  void Socket(const std::string& path) {
    sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  }
  std::vector<std::string> Queued() {
    std::vector<std::string> out;
    for (const Summary& s : app->Queue()) out.push_back(s.Path);
    return out;
  }
  // The (path, error) of every step event that carries an error.
  std::vector<std::pair<std::string, std::string>> Errors() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Json& e : Steps()) {
      if (!e.value("error", "").empty()) out.emplace_back(e.value("current", ""), e.value("error", ""));
    }
    return out;
  }
  void UseSettings(bool overwrite, const std::string& folder) {
    settings::Settings s;
    s.OutputFolder = folder;
    s.Overwrite = overwrite;
    ASSERT_TRUE(app->UseSettings(s).has_value());
  }
  int sock = -1;
};

TEST_F(InputTest, AFolderWalkTakesRegularFilesAndReportsTheRest) {
  std::string folder = (dir / "F").string();
  std::string a = File("F/a.srt", Srt(2));
  File("F/notes.txt", "x");
  PipeWriter pipe(folder + "/b.srt");  // never opened for writing: reading it would hang
  fs::create_symlink("/dev/zero", dir / "F/c.srt");
  Socket(folder + "/d.srt");
  fs::create_symlink("a.srt", dir / "F/e.srt");
  Json last = Import({folder});
  EXPECT_EQ(last, Final("import", 2, 2, false));
  EXPECT_EQ(Queued(), (std::vector<std::string>{a, folder + "/e.srt"}));
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(Errors(), (std::vector<Pair>{
                          {folder + "/b.srt", "skipped: a named pipe, not a regular file"},
                          {folder + "/c.srt", "skipped: a character device, not a regular file"},
                          {folder + "/d.srt", "skipped: a socket, not a regular file"},
                      }));
}

// A folder that gives nothing, neither a file nor a problem, is told as the command line
// tells it; one whose only entries were reported is not told again.
TEST_F(InputTest, AFolderWithNoSubtitleFileIsReported) {
  std::string empty = (dir / "Empty").string();
  fs::create_directories(empty + "/deeper");
  File("Notes/notes.txt", "x");
  std::string notes = (dir / "Notes").string();
  std::string piped = (dir / "Piped").string();
  fs::create_directories(piped);
  PipeWriter pipe(piped + "/b.srt");
  Json last = Import({empty, notes, piped});
  EXPECT_EQ(last, Final("import", 0, 0, false));
  using Pair = std::pair<std::string, std::string>;
  const std::string none = "no subtitle file found (" + format::Spelled(".", " or ") + ")";
  EXPECT_EQ(Errors(), (std::vector<Pair>{
                          {empty, none},
                          {notes, none},
                          {piped + "/b.srt", "skipped: a named pipe, not a regular file"},
                      }));
  EXPECT_TRUE(Queued().empty());
}

TEST_F(InputTest, NamedDevicesFailTheirFileAndTheImportGoesOn) {
  std::string a = File("a.srt", Srt(1));
  std::string zero = (dir / "zero.srt").string();
  fs::create_symlink("/dev/zero", zero);
  Json last = Import({"/dev/zero", zero, a});
  EXPECT_EQ(last, Final("import", 3, 3, false));
  EXPECT_EQ(Queued(), std::vector<std::string>{a});
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(Errors(), (std::vector<Pair>{
                          {"/dev/zero", "open /dev/zero: a character device, not a subtitle file"},
                          {zero, "open " + zero + ": a character device, not a subtitle file"},
                      }));
}

// The address space this process has mapped, in bytes.
size_t mappedBytes() {
  size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

TEST_F(InputTest, AFileThatRunsOutOfMemoryFailsAloneAndTheImportGoesOn) {
// g++ names its sanitizers with macros, clang with __has_feature.
#if !defined(__has_feature)
#define __has_feature(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || \
    __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "the sanitizers map far more address space than the limit leaves";
#endif
  std::string big = (dir / "big.srt").string();
  std::ofstream(big).close();
  fs::resize_file(big, size_t{256} << 20);  // sparse: a size, no blocks
  std::string small = File("small.srt", Srt(2));
  // In a child whose address space may grow by 128 MiB: the small file fits, the big one's
  // buffer cannot.
  std::string got = output::testdisk::inChild([&] {
    rlim_t limit = mappedBytes() + (rlim_t{128} << 20);
    rlimit rl{limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0) return std::string("setrlimit failed");
    Json last = Import({big, small});
    std::string out = last.value("cancelled", true) ? "cancelled" : "finished";
    for (const auto& [path, error] : Errors()) out += "\n" + path + ": " + error;
    for (const std::string& path : Queued()) out += "\nqueued " + path;
    return out;
  });
  EXPECT_EQ(got, "finished\n" + big + ": not enough memory for this file\nqueued " + small);
}

TEST_F(InputTest, ACancelEndsTheWaitForANamedPipe) {
  struct Case {
    std::string name;
    bool writer;  // a writer holds the pipe open and never writes; else none ever comes
  };
  for (const Case& c : {Case{"silent writer", true}, Case{"no writer", false}}) {
    SCOPED_TRACE(c.name);
    PipeWriter pipe((dir / (c.name + ".srt")).string());
    shell.ClearEvents();
    ASSERT_TRUE(app->ImportPaths({File("a.srt", Srt(1)), pipe.path()}).has_value());
    if (c.writer) {
      ASSERT_TRUE(pipe.Attach());
    }
    app->Cancel();
    Json last = shell.WaitFinal();
    ASSERT_FALSE(last.is_null()) << "the import still waits for the pipe";
    EXPECT_TRUE(last.value("cancelled", false));
    for (const Summary& s : app->Queue()) EXPECT_NE(s.Path, pipe.path());
  }
}

TEST_F(InputTest, APipeNamedDirectlyIsReadWhenItsWriterWrites) {
  PipeWriter pipe((dir / "p.srt").string());
  ASSERT_TRUE(app->ImportPaths({pipe.path()}).has_value());
  ASSERT_TRUE(pipe.Attach());
  ASSERT_TRUE(pipe.Write(Srt(3)));
  pipe.Close();
  EXPECT_EQ(shell.WaitFinal(), Final("import", 1, 1, false));
  ASSERT_EQ(app->Queue().size(), 1u);
  EXPECT_EQ(app->Queue()[0].Count, 3);
}

TEST_F(InputTest, ALinkOutOfTheWalkedFolderIsNeverReplaced) {
  const std::string secret = Srt(2, "secret");
  std::string outside = File("elsewhere/secret.srt", secret);
  std::string folder = (dir / "F").string();
  std::string inside = File("F/own.srt", Srt(2));
  File("F/sub/deep.srt", Srt(2));
  fs::create_symlink(outside, dir / "F/innocent.srt");
  fs::create_symlink("sub/deep.srt", dir / "F/near.srt");  // a link that stays inside
  Import({folder});
  std::string link = folder + "/innocent.srt", near = folder + "/near.srt";
  ASSERT_EQ(Queued(), (std::vector<std::string>{link, near, inside, folder + "/sub/deep.srt"}));

  UseSettings(true, "");
  shell.QueueMessage(std::string("Yes"));
  Json last = Batch({link, near, inside}, fixtures::offset(1000), true);
  EXPECT_EQ(last, Final("batch", 3, 3, false));
  EXPECT_EQ(ReadAll(outside), secret);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(ReadAll(inside), Srt(2));  // the file of the folder itself was replaced
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(Errors(), (std::vector<Pair>{{link,
                                          "not replaced: the file was reached through a link "
                                          "that leads outside the imported folder; save it as "
                                          "a new file instead"}}));

  // As a new file, the file behind the link out is saved like any other.
  std::string out = (dir / "out").string();
  UseSettings(false, out);
  last = Batch({link}, fixtures::offset(1000), true);
  EXPECT_EQ(last, Final("batch", 1, 1, false));
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(ReadAll(outside), secret);
  EXPECT_TRUE(fs::exists(out + "/innocent_fixed.srt"));
}

TEST_F(InputTest, ALinkNamedDirectlyIsTheUsersChoice) {
  const std::string secret = Srt(2, "secret");
  std::string outside = File("elsewhere/secret.srt", secret);
  fs::create_directories(dir / "F");
  fs::create_symlink(outside, dir / "F/innocent.srt");
  std::string link = (dir / "F/innocent.srt").string();
  Import({link});
  UseSettings(true, "");
  shell.QueueMessage(std::string("Yes"));
  EXPECT_EQ(Batch({link}, fixtures::offset(1000), true), Final("batch", 1, 1, false));
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace lumora::app::testing
