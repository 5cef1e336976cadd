// What reading accepts: regular files and named pipes; devices, sockets and files beyond
// the size bound are refused with their own messages; a wait on a pipe ends on a stop.
#include "parser/read.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "parser/parser.h"
#include "pipe_writer.h"

namespace lumora::parser {
namespace {

namespace fs = std::filesystem;
using lumora::testing::PipeWriter;

constexpr char kSrt[] = "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n";

class ReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lumora-read-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    if (sock >= 0) ::close(sock);
    fs::remove_all(dir);
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  // A listening Unix socket at name; its descriptor stays open for the test.
  std::string socketAt(const std::string& name) {
    std::string path = at(name);
    sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    EXPECT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return path;
  }
  fs::path dir;
  int sock = -1;
};

TEST_F(ReadTest, RefusesWhatCannotBeASubtitleFile) {
  fs::create_symlink("/dev/zero", dir / "zero.srt");
  std::string socket = socketAt("socket.srt");
  std::ofstream(dir / "huge.srt").close();  // made sparse: a size, no blocks
  fs::resize_file(dir / "huge.srt", static_cast<uintmax_t>(kMaxFileBytes) + 1);
  std::ofstream(dir / "small.srt") << kSrt;
  struct Case {
    std::string name, path, want;
  };
  const Case cases[] = {
      {"a device", "/dev/zero", "open /dev/zero: a character device, not a subtitle file"},
      {"a link to a device", at("zero.srt"),
       "open " + at("zero.srt") + ": a character device, not a subtitle file"},
      {"a socket", socket, "open " + socket + ": a socket, not a subtitle file"},
      {"past the bound", at("huge.srt"),
       "read " + at("huge.srt") + ": larger than 512 MiB, too large for a subtitle file"},
      {"a missing file", at("missing.srt"),
       "open " + at("missing.srt") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = Open(c.path);
    ASSERT_FALSE(p.ok());
    EXPECT_EQ(p.error->message, c.want);
    EXPECT_TRUE(p.doc.Entries.empty());
  }
  EXPECT_TRUE(Open(at("small.srt")).ok());
}

TEST_F(ReadTest, ReadsAPipeOnceItsWriterIsDone) {
  PipeWriter writer(at("pipe.srt"));
  auto parsed = std::async(std::launch::async, [&] { return Open(writer.path()); });
  ASSERT_TRUE(writer.Attach());
  ASSERT_TRUE(writer.Write(kSrt));
  writer.Close();
  ASSERT_EQ(parsed.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  Parsed p = parsed.get();
  ASSERT_TRUE(p.ok()) << p.error->message;
  ASSERT_EQ(p.doc.Entries.size(), 1u);
  EXPECT_EQ(p.doc.Entries[0].Text, "Hello");
}

TEST_F(ReadTest, AStopEndsTheWaitForAPipeThatNeverGetsData) {
  struct Case {
    std::string name;
    bool writer;  // a writer holds the pipe open without writing; else none ever comes
  };
  for (const Case& c : {Case{"silent writer", true}, Case{"no writer", false}}) {
    SCOPED_TRACE(c.name);
    PipeWriter writer(at(c.name + ".srt"));
    std::stop_source stop;
    auto parsed = std::async(std::launch::async, [&] { return Open(writer.path(), stop.get_token()); });
    if (c.writer) {
      ASSERT_TRUE(writer.Attach());
    }
    stop.request_stop();
    ASSERT_EQ(parsed.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    Parsed p = parsed.get();
    ASSERT_FALSE(p.ok());
    EXPECT_EQ(p.error->message, "context canceled");
  }
}

}  // namespace
}  // namespace lumora::parser
