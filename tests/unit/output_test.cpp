// Output naming and the safe save: new files never overwrite anything, replacements keep a
// backup, keep the source's permissions and links, and refusals leave the disk as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/output.h"
#include "output_disk.h"

namespace lumora::output {
namespace {

using namespace testdisk;

const std::string kSuffixMessage =
    "suffix must be nonempty, contain no Windows filename special characters, and not end in "
    "a dot or space";

TEST(CandidateTest, Names) {
  struct Case {
    std::string name, source, folder, suffix, format;
    int64_t n;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"first", "/subs/Movie.en.srt", "/out", "_fixed", "ass", 1, "/out/Movie.en_fixed.ass"},
      {"third", "/subs/Movie.en.srt", "/out", "_fixed", "ass", 3, "/out/Movie.en_fixed (3).ass"},
      {"second", "Movie.srt", "/out", "_fixed", "srt", 2, "/out/Movie_fixed (2).srt"},
      {"folder cleaned", "/subs/Movie.srt", "/out/./a/../b//", "_x", "vtt", 1, "/out/b/Movie_x.vtt"},
      {"relative folder", "/subs/Movie.srt", "out", "_x", "srt", 1, "out/Movie_x.srt"},
      {"no extension", "/subs/Movie", "/out", "_x", "srt", 1, "/out/Movie_x.srt"},
      {"dot only in folder name", "/sub.s/Movie", "/out", "_x", "srt", 1, "/out/Movie_x.srt"},
      {"leading-dot name", "/subs/.srt", "/out", "_x", "srt", 1, "/out/_x.srt"},
      {"suffix with a leading dot", "/subs/Movie.srt", "/out", ".fixed", "srt", 1,
       "/out/Movie.fixed.srt"},
      {"accented suffix", "/subs/Movie.srt", "/out", "_corrigé", "srt", 1,
       "/out/Movie_corrigé.srt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = Candidate(c.source, c.folder, c.suffix, c.format, c.n);
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(*got, c.want);
  }
}

TEST(CandidateTest, Refusals) {
  struct Case {
    std::string name, suffix, format, want;
  };
  const std::vector<Case> cases = {
      {"empty suffix", "", "srt", kSuffixMessage},
      {"suffix ends in a dot", "_x.", "srt", kSuffixMessage},
      {"suffix ends in a space", "_x ", "srt", kSuffixMessage},
      {"suffix with a colon", "a:b", "srt", kSuffixMessage},
      {"suffix with a slash", "a/b", "srt", kSuffixMessage},
      {"suffix with a tab", "a\tb", "srt", kSuffixMessage},
      {"suffix before format", "", "txt", kSuffixMessage},
      {"unknown format", "_x", "txt", "unsupported output format"},
      {"upper-case format", "_x", "SRT", "unsupported output format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = Candidate("/subs/Movie.srt", "/out", c.suffix, c.format, 1);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, c.want);
  }
}

using SaveTest = DiskTest;

TEST_F(SaveTest, NewFileSkipsTakenNamesAndCreatesFolders) {
  put(at("Movie.srt"), "source");
  fs::create_directories(dir_ / "out");
  put(dir_ / "out/Movie_fixed.srt", "one");
  put(dir_ / "out/Movie_fixed (2).srt", "two");
  auto got = Save(at("Movie.srt"), at("out"), "_fixed", "srt", false, "new bytes", false);
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_EQ(*got, at("out/Movie_fixed (3).srt"));
  EXPECT_EQ(get(*got), "new bytes");
  EXPECT_EQ(modeOf(*got), 0644u);
  EXPECT_EQ(get(dir_ / "out/Movie_fixed.srt"), "one");
  EXPECT_EQ(get(dir_ / "out/Movie_fixed (2).srt"), "two");
  EXPECT_EQ(get(at("Movie.srt")), "source");

  auto nested = Save(at("Movie.srt"), at("a/b/c"), "_fixed", "vtt", false, "x", false);
  ASSERT_TRUE(nested.has_value()) << nested.error().message;
  EXPECT_EQ(*nested, at("a/b/c/Movie_fixed.vtt"));
  EXPECT_EQ(modeOf(dir_ / "a/b"), 0755u);
}

TEST_F(SaveTest, NewFileNeverFollowsALinkInTheWay) {
  // A dangling link at the first name must not be written through.
  fs::create_symlink(dir_ / "elsewhere.srt", dir_ / "Movie_fixed.srt");
  auto got = Save(at("Movie.srt"), dir_.string(), "_fixed", "srt", false, "x", false);
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_EQ(*got, at("Movie_fixed (2).srt"));
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere.srt"));
}

// A new file written without its flush is named only once flushed: by a flush of its file
// system, by itself, or by Place, which flushes what is not flushed yet.
TEST_F(SaveTest, NewFileWrittenUnflushedIsFlushedBeforeItIsNamed) {
  auto write = [&](const std::string& bytes) {
    auto f = WriteNew(at("Movie.srt"), at("out"), "_x", "srt", Whole(bytes), false);
    EXPECT_TRUE(f.has_value()) << f.error().message;
    return std::move(*f);
  };
  NewFile a = write("a"), b = write("b"), c = write("c");
  EXPECT_FALSE(a.Flushed());
  EXPECT_TRUE(snapshot(dir_ / "out").empty());  // nothing has a name yet
  auto whole = a.FlushFileSystem();
  ASSERT_TRUE(whole.has_value()) << whole.error().message;
  EXPECT_EQ(a.Flushed(), *whole);
  ASSERT_TRUE(b.Flush().has_value());
  EXPECT_TRUE(b.Flushed());
  EXPECT_EQ(b.Device(), a.Device());
  for (NewFile* f : {&c, &a, &b}) ASSERT_TRUE(f->Place().has_value());
  EXPECT_EQ(snapshot(dir_ / "out"), (std::map<std::string, std::string>{
                                        {"Movie_x.srt", "file 420 c"},
                                        {"Movie_x (2).srt", "file 420 a"},
                                        {"Movie_x (3).srt", "file 420 b"}}));
  EXPECT_EQ(c.Flush().error().message, "the file was placed already");
}

TEST_F(SaveTest, TooManyCollisions) {
  fs::create_directories(dir_ / "out");
  put(dir_ / "out/Movie_x.srt", "");
  for (int n = 2; n <= 9999; ++n) {
    touch(dir_ / "out" / ("Movie_x (" + std::to_string(n) + ").srt"));
  }
  auto before = snapshot(dir_);
  auto got = Save(at("Movie.srt"), at("out"), "_x", "srt", false, "x", false);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().message, "too many filename collisions");
  EXPECT_EQ(snapshot(dir_), before);
}

TEST_F(SaveTest, RefusalsLeaveTheDiskAsItWas) {
  put(at("Movie.srt"), "old");
  put(at("Movie.SRT"), "old upper");
  put(at("Movie.srt.bak"), "earlier backup");
  put(at("file"), "not a folder");
  struct Case {
    std::string name, source, folder, suffix, format;
    bool replace, confirm;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"no output folder", at("Movie.srt"), "", "_x", "srt", false, false,
       "select an output folder first"},
      {"bad suffix creates no folder", at("Movie.srt"), at("new/out"), "_x.", "srt", false,
       false, kSuffixMessage},
      {"bad format creates no folder", at("Movie.srt"), at("new/out"), "_x", "txt", false, false,
       "unsupported output format"},
      {"folder is a file", at("Movie.srt"), at("file"), "_x", "srt", false, false,
       "mkdir " + at("file") + ": Not a directory"},
      {"folder under a file", at("Movie.srt"), at("file/sub"), "_x", "srt", false, false,
       "mkdir " + at("file") + ": Not a directory"},
      {"replace without confirmation", at("missing.srt"), "", "", "srt", true, false,
       "replacing the original requires explicit confirmation"},
      {"replace with another format", at("Movie.SRT"), "", "", "ass", true, true,
       "replace original requires the same file format"},
      {"replace with an unknown format", at("Movie.srt"), "", "", "txt", true, true,
       "unsupported output format"},
      {"replace a missing source", at("missing.srt"), "", "", "srt", true, true,
       "open " + at("missing.srt") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto before = snapshot(dir_);
    auto got = Save(c.source, c.folder, c.suffix, c.format, c.replace, "new", c.confirm);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, c.want);
    EXPECT_EQ(snapshot(dir_), before);
  }
}

TEST_F(SaveTest, ReplaceKeepsABackupAndThePermissions) {
  put(at("Movie.SRT"), "old bytes", 0640);
  put(at("Movie.SRT.bak"), "earlier backup");
  auto got = Save(at("Movie.SRT"), "", "", "srt", true, "new bytes", true);
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_EQ(*got, at("Movie.SRT"));
  EXPECT_EQ(get(at("Movie.SRT")), "new bytes");
  EXPECT_EQ(modeOf(at("Movie.SRT")), 0640u);
  EXPECT_EQ(get(at("Movie.SRT.bak")), "earlier backup");
  EXPECT_EQ(get(at("Movie.SRT.bak.2")), "old bytes");
  EXPECT_EQ(modeOf(at("Movie.SRT.bak.2")), 0600u);
  EXPECT_EQ(temporaries(dir_), 0);

  // Every replacement adds one more backup.
  ASSERT_TRUE(Save(at("Movie.SRT"), "", "", "srt", true, "newest", true).has_value());
  EXPECT_EQ(get(at("Movie.SRT.bak.3")), "new bytes");
}

TEST_F(SaveTest, ReplaceThroughALinkReplacesTheFileItPointsTo) {
  fs::create_directories(dir_ / "real");
  fs::create_directories(dir_ / "links");
  put(dir_ / "real/Movie.vtt", "old", 0604);
  fs::create_symlink("../real/Movie.vtt", dir_ / "links/Movie.vtt");
  auto got = Save(at("links/Movie.vtt"), "", "", "vtt", true, "new", true);
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_EQ(*got, at("links/Movie.vtt"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "links/Movie.vtt"));
  EXPECT_EQ(fs::read_symlink(dir_ / "links/Movie.vtt"), "../real/Movie.vtt");
  EXPECT_EQ(get(dir_ / "real/Movie.vtt"), "new");
  EXPECT_EQ(modeOf(dir_ / "real/Movie.vtt"), 0604u);
  EXPECT_EQ(get(dir_ / "links/Movie.vtt.bak"), "old");
  EXPECT_EQ(temporaries(dir_), 0);
}

TEST_F(SaveTest, UnableToCreateBackup) {
  put(at("Movie.srt"), "old");
  put(at("Movie.srt.bak"), "");
  for (int k = 2; k <= 9999; ++k) touch(at("Movie.srt.bak." + std::to_string(k)));
  auto before = snapshot(dir_);
  auto got = Save(at("Movie.srt"), "", "", "srt", true, "new", true);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().message, "unable to create backup");
  EXPECT_EQ(snapshot(dir_), before);
}

}  // namespace
}  // namespace lumora::output
