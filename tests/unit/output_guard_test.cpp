// What a save guards against beyond plain failures: another program changing the source at
// the very moment of replacement, a file the user made read-only, another owner's file, a
// file with other names, and a reader of the folder seeing a file before it is whole.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "output/output.h"
#include "output/testing.h"
#include "output_disk.h"

namespace lumora::output {
namespace {

using namespace testdisk;

constexpr char kReadOnly[] = "the original is read-only; make it writable to replace it";
constexpr char kOtherNames[] = "the file has other names (hard links); they keep the old content";

class GuardTest : public DiskTest {
 protected:
  void TearDown() override {
    testing::SetHook(nullptr);
    DiskTest::TearDown();
  }
  // The names in the test folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Another program changes the source between the last comparison and the replacement: the
// exchange is undone, the other program's version stays, and the save says so.
TEST_F(GuardTest, ChangeAtTheMomentOfReplacementIsUndone) {
  struct Case {
    std::string name;
    std::function<void(const std::string& source)> change;
    bool fails;
  };
  const std::vector<Case> cases = {
      {"rewritten in place, same size", [](const std::string& s) { put(s, "OLD"); }, true},
      {"rewritten in place, longer", [](const std::string& s) { put(s, "old and more"); }, true},
      {"another file moved over it",
       [](const std::string& s) {
         put(s + ".tmp", "theirs");
         fs::rename(s + ".tmp", s);
       },
       true},
      {"the same bytes moved over it",
       [](const std::string& s) {
         put(s + ".tmp", "old");
         fs::rename(s + ".tmp", s);
       },
       false},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string source = at("Movie" + std::to_string(++i) + ".srt");
    put(source, "old");
    std::string theirs;
    testing::SetHook([&](testing::Step step) {
      if (step != testing::Step::BeforeRename) return;
      c.change(source);
      theirs = get(source);
    });
    auto got = Save(source, "", "", "srt", true, "new", true);
    testing::SetHook(nullptr);
    if (c.fails) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().message,
                "source changed while saving; backup retained at " + source + ".bak");
      EXPECT_EQ(get(source), theirs);
    } else {
      ASSERT_TRUE(got.has_value()) << got.error().message;
      EXPECT_EQ(get(source), "new");
    }
    EXPECT_EQ(get(source + ".bak"), "old");
    EXPECT_EQ(temporaries(dir_), 0);
  }
}

// A source nobody may write is refused before anything is written, by root as by its owner
// (who could otherwise replace it through the folder's permission).
TEST_F(GuardTest, ReadOnlySourceIsRefused) {
  struct Case {
    std::string name;
    mode_t mode;
    bool asOwner;  // saved by its unprivileged owner instead of root
  };
  const std::vector<Case> cases = {
      {"0444 by root", 0444, false},
      {"0400 by root", 0400, false},
      {"0444 by its owner in a folder open to all", 0444, true},
  };
  ::chmod(dir_.c_str(), 0777);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(at("Movie.srt"), "old", c.mode);
    if (c.asOwner) {
      ASSERT_EQ(::chown(at("Movie.srt").c_str(), 65534, 65534), 0);
    }
    auto before = snapshot(dir_);
    std::string msg = inChild([&] {
      if (c.asOwner && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return std::string("no setuid");
      auto got = Save(at("Movie.srt"), "", "", "srt", true, "new", true);
      return got ? std::string() : got.error().message;
    });
    if (msg == "no setuid") GTEST_SKIP() << "cannot switch to an unprivileged user here";
    EXPECT_EQ(msg, kReadOnly);
    EXPECT_EQ(snapshot(dir_), before);
    fs::remove(at("Movie.srt"));
  }
}

// The replacement keeps the replaced file's owner and group: root may give it any; a user
// may keep a group it belongs to.
TEST_F(GuardTest, ReplacementKeepsOwnerAndGroup) {
  ::chmod(dir_.c_str(), 0777);
  put(at("Theirs.srt"), "old", 0664);
  ASSERT_EQ(::chown(at("Theirs.srt").c_str(), 65534, 65533), 0);
  ASSERT_TRUE(Save(at("Theirs.srt"), "", "", "srt", true, "new", true).has_value());
  struct stat st {};
  ASSERT_EQ(::stat(at("Theirs.srt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65533u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);

  put(at("Shared.srt"), "old", 0664);
  ASSERT_EQ(::chown(at("Shared.srt").c_str(), 65534, 65533), 0);
  std::string msg = inChild([&] {
    gid_t groups[] = {65533};
    if (::setgroups(1, groups) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
      return std::string("no setuid");
    }
    auto got = Save(at("Shared.srt"), "", "", "srt", true, "new", true);
    return got ? std::string() : got.error().message;
  });
  if (msg == "no setuid") GTEST_SKIP() << "cannot switch to an unprivileged user here";
  EXPECT_EQ(msg, "");
  ASSERT_EQ(::stat(at("Shared.srt").c_str(), &st), 0);
  EXPECT_EQ(get(at("Shared.srt")), "new");
  EXPECT_EQ(st.st_gid, 65533u);
}

// Replacing a file with other names replaces it under the source's name only; the result
// says that the other names keep the old content.
TEST_F(GuardTest, OtherNamesOfAReplacedFileAreReported) {
  put(at("Movie.srt"), "old");
  fs::create_hard_link(at("Movie.srt"), at("Copy.srt"));
  std::string warning;
  auto got = Save(at("Movie.srt"), "", "", "srt", true, "new", true, &warning);
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_EQ(warning, kOtherNames);
  EXPECT_EQ(get(at("Movie.srt")), "new");
  EXPECT_EQ(get(at("Copy.srt")), "old");

  // Now a file of one name: nothing to say.
  warning.clear();
  ASSERT_TRUE(Save(at("Movie.srt"), "", "", "srt", true, "newer", true, &warning).has_value());
  EXPECT_EQ(warning, "");
}

// While the bytes are being written, no name in the folder shows them: neither the output
// name nor a temporary one, for a new file as for a replacement.
TEST_F(GuardTest, NothingIsNamedBeforeItIsWhole) {
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replace" : "new file");
    put(at("Movie.srt"), "old");
    std::vector<std::string> before = names(), during;
    Producer watched = [&](const Piece& write) -> Result<void> {
      if (auto ok = write("1\n00:00:01,000 --> 00:00:02,000\n"); !ok) return ok;
      during = names();
      return write("first\n\n");
    };
    if (replace) before.push_back("Movie.srt.bak");  // written, whole, before the new bytes
    std::sort(before.begin(), before.end());
    auto got = Save(at("Movie.srt"), dir_.string(), "_fixed", "srt", replace, watched, true);
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(during, before);
    EXPECT_EQ(get(*got), "1\n00:00:01,000 --> 00:00:02,000\nfirst\n\n");
    EXPECT_EQ(temporaries(dir_), 0);
    fs::remove(*got);
    fs::remove(at("Movie.srt.bak"));
  }
}

}  // namespace
}  // namespace lumora::output
