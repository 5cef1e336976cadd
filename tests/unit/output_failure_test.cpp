// Real failures in the middle of a save, without mocks: a file-size limit that stops a write
// part-way, a folder the saving user may not write to, a source changed while the
// replacement was prepared, and a rename that cannot happen. After each, the source is
// untouched, a created backup stays, and no temporary or partial file remains.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>

#include "output/output.h"
#include "output/testing.h"
#include "output_disk.h"

namespace lumora::output {
namespace {

using namespace testdisk;

// Saves in a child process whose files may not grow beyond limit bytes; returns the error
// message ("" on success).
std::string saveLimited(rlim_t limit, const std::string& source, const std::string& folder,
                        bool replace, const std::string& bytes) {
  return inChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit then fails with EFBIG
    rlimit rl{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) return std::string("setrlimit failed");
    auto got = Save(source, folder, "_fixed", "srt", replace, bytes, true);
    return got ? std::string() : got.error().message;
  });
}

// Saves in a child process running as the unprivileged user 65534; "no setuid" when the
// machine does not allow that.
std::string saveAsNobody(const std::string& source, const std::string& folder, bool replace) {
  return inChild([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return std::string("no setuid");
    auto got = Save(source, folder, "_fixed", "srt", replace, "new", true);
    return got ? std::string() : got.error().message;
  });
}

class FailureTest : public DiskTest {
 protected:
  void TearDown() override {
    testing::SetHook(nullptr);
    DiskTest::TearDown();
  }
};

TEST_F(FailureTest, WriteStoppedPartWayLeavesNoNewFile) {
  put(at("Movie.srt"), "source");
  std::string msg = saveLimited(4096, at("Movie.srt"), at("out"), false, std::string(65536, 'x'));
  EXPECT_EQ(msg, "write " + at("out/Movie_fixed.srt") + ": File too large");
  EXPECT_TRUE(fs::is_empty(dir_ / "out"));
  EXPECT_EQ(get(at("Movie.srt")), "source");
}

TEST_F(FailureTest, ReplacementStoppedPartWayKeepsSourceAndBackup) {
  put(at("Movie.srt"), "old bytes", 0644);
  std::string msg = saveLimited(4096, at("Movie.srt"), "", true, std::string(65536, 'x'));
  EXPECT_TRUE(msg.starts_with("write " + at(".lumora-"))) << msg;
  EXPECT_TRUE(msg.ends_with(": File too large")) << msg;
  EXPECT_EQ(get(at("Movie.srt")), "old bytes");
  EXPECT_EQ(get(at("Movie.srt.bak")), "old bytes");
  EXPECT_EQ(temporaries(dir_), 0);
}

TEST_F(FailureTest, BackupStoppedPartWayIsNeverNamedAndNothingElseHappens) {
  std::string old(65536, 'o');
  put(at("Movie.srt"), old);
  std::string msg = saveLimited(4096, at("Movie.srt"), "", true, "new");
  EXPECT_EQ(msg, "backup failed: write " + at("Movie.srt.bak") + ": File too large");
  EXPECT_EQ(get(at("Movie.srt")), old);
  EXPECT_FALSE(fs::exists(at("Movie.srt.bak")));  // a partial backup is never named
  EXPECT_EQ(temporaries(dir_), 0);
}

TEST_F(FailureTest, FolderWithoutWritePermission) {
  fs::create_directories(dir_ / "ro");
  put(dir_ / "ro/Movie.srt", "old");
  ::chmod((dir_ / "ro").c_str(), 0555);
  auto before = snapshot(dir_);
  std::string msg = saveAsNobody(at("ro/Movie.srt"), at("ro"), false);
  if (msg == "no setuid") GTEST_SKIP() << "cannot switch to an unprivileged user here";
  EXPECT_EQ(msg, "open " + at("ro/Movie_fixed.srt") + ": Permission denied");
  EXPECT_EQ(saveAsNobody(at("ro/Movie.srt"), "", true),
            "open " + at("ro/Movie.srt.bak") + ": Permission denied");
  EXPECT_EQ(snapshot(dir_), before);
}

TEST_F(FailureTest, TemporaryFileRefusedBesideALinkedSource) {
  // The link's folder takes the backup; the folder of the file it points to is read-only.
  fs::create_directories(dir_ / "ro");
  fs::create_directories(dir_ / "rw");
  ::chmod((dir_ / "rw").c_str(), 0777);
  put(dir_ / "ro/Movie.srt", "old");
  ::chmod((dir_ / "ro").c_str(), 0555);
  fs::create_symlink(dir_ / "ro/Movie.srt", dir_ / "rw/Movie.srt");
  std::string msg = saveAsNobody(at("rw/Movie.srt"), "", true);
  if (msg == "no setuid") GTEST_SKIP() << "cannot switch to an unprivileged user here";
  EXPECT_EQ(msg, "open " + at("ro") + "/.lumora-*: Permission denied");
  EXPECT_EQ(get(dir_ / "ro/Movie.srt"), "old");
  EXPECT_EQ(get(dir_ / "rw/Movie.srt.bak"), "old");
  EXPECT_EQ(temporaries(dir_), 0);
}

TEST_F(FailureTest, SourceChangedWhileSaving) {
  for (testing::Step step : {testing::Step::BackupWritten, testing::Step::TempWritten}) {
    SCOPED_TRACE(static_cast<int>(step));
    std::string source = at("Movie" + std::to_string(static_cast<int>(step)) + ".srt");
    put(source, "old");
    testing::SetHook([&](testing::Step at) {
      if (at == step) put(source, "changed by another program");
    });
    auto got = Save(source, "", "", "srt", true, "new", true);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message,
              "source changed while saving; backup retained at " + source + ".bak");
    EXPECT_EQ(get(source), "changed by another program");
    EXPECT_EQ(get(source + ".bak"), "old");
    EXPECT_EQ(temporaries(dir_), 0);
  }
}

TEST_F(FailureTest, RenameThatCannotHappen) {
  put(at("Movie.srt"), "old");
  std::string tempSeen;
  testing::SetHook([&](testing::Step step) {
    if (step != testing::Step::BeforeRename) return;
    // Something puts a non-empty folder where the source was: rename cannot replace it.
    fs::rename(at("Movie.srt"), at("moved.srt"));
    fs::create_directories(dir_ / "Movie.srt");
    put(dir_ / "Movie.srt/inside", "");
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename().string().starts_with(".lumora-")) tempSeen = e.path().string();
    }
  });
  auto got = Save(at("Movie.srt"), "", "", "srt", true, "new", true);
  ASSERT_FALSE(got.has_value());
  ASSERT_FALSE(tempSeen.empty());
  EXPECT_EQ(got.error().message, "replace failed; backup retained at " + at("Movie.srt.bak") +
                                     ": rename " + tempSeen + " " + at("Movie.srt") +
                                     ": Is a directory");
  EXPECT_EQ(get(at("moved.srt")), "old");
  EXPECT_EQ(get(at("Movie.srt.bak")), "old");
  EXPECT_EQ(temporaries(dir_), 0);
}

// Bytes made while writing: when the maker fails after handing on some pieces, its own
// message comes back and nothing of the half-written file remains.
TEST_F(FailureTest, MakerFailingPartWayLeavesNothingHalfWritten) {
  Producer failsLate = [](const Piece& write) -> Result<void> {
    if (auto ok = write("1\n00:00:01,000 --> 00:00:02,000\nfirst\n\n"); !ok) return ok;
    return Fail("entry 2 has a blank line inside its text; remove it before export");
  };
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replace" : "new file");
    put(at("Movie.srt"), "old");
    auto got = Save(at("Movie.srt"), at("out"), "_fixed", "srt", replace, failsLate, true);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message,
              "entry 2 has a blank line inside its text; remove it before export");
    EXPECT_EQ(get(at("Movie.srt")), "old");
    EXPECT_FALSE(fs::exists(at("out/Movie_fixed.srt")));
    EXPECT_EQ(temporaries(dir_), 0);
  }
}

}  // namespace
}  // namespace lumora::output
