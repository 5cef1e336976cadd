#include "settings/settings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace lumora::settings {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "lumora-settings-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeAll(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Sets an environment variable for one scope and restores it afterwards.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Validate, FirstFailingRuleWins) {
  struct Case {
    std::string name;
    void (*change)(Settings&);
    std::string want;  // "" for valid
  };
  const Case cases[] = {
      {"defaults", [](Settings&) {}, ""},
      {"maxChars 10", [](Settings& s) { s.MaxChars = 10; }, ""},
      {"maxChars 500", [](Settings& s) { s.MaxChars = 500; }, ""},
      {"maxLines 1", [](Settings& s) { s.MaxLines = 1; }, ""},
      {"maxLines 20", [](Settings& s) { s.MaxLines = 20; }, ""},
      {"cps 1", [](Settings& s) { s.CPS = 1; }, ""},
      {"cps 1000", [](Settings& s) { s.CPS = 1000; }, ""},
      {"maxChars 9", [](Settings& s) { s.MaxChars = 9; }, "invalid line or reading-speed limits"},
      {"maxChars 501", [](Settings& s) { s.MaxChars = 501; }, "invalid line or reading-speed limits"},
      {"maxLines 0", [](Settings& s) { s.MaxLines = 0; }, "invalid line or reading-speed limits"},
      {"maxLines 21", [](Settings& s) { s.MaxLines = 21; }, "invalid line or reading-speed limits"},
      {"cps 0.99", [](Settings& s) { s.CPS = 0.99; }, "invalid line or reading-speed limits"},
      {"cps 1000.01", [](Settings& s) { s.CPS = 1000.01; }, "invalid line or reading-speed limits"},
      {"cps NaN", [](Settings& s) { s.CPS = std::nan(""); }, "invalid line or reading-speed limits"},
      {"empty suffix", [](Settings& s) { s.Suffix = ""; }, "invalid output suffix"},
      {"suffix and encoding bad",
       [](Settings& s) {
         s.Suffix = "a?";
         s.Encoding = "latin1";
       },
       "invalid output suffix"},
      {"lower-case encoding", [](Settings& s) { s.Encoding = "utf-8"; }, "invalid encoding"},
      {"UTF-16LE", [](Settings& s) { s.Encoding = "UTF-16LE"; }, ""},
      {"upper-case format", [](Settings& s) { s.Format = "SRT"; }, "invalid default format"},
      {"format ssa", [](Settings& s) { s.Format = "ssa"; }, ""},
      {"backup off", [](Settings& s) { s.Backup = false; },
       "backups are mandatory when replacing originals"},
      {"backup off with overwrite",
       [](Settings& s) {
         s.Backup = false;
         s.Overwrite = true;
       },
       "backups are mandatory when replacing originals"},
      {"overwrite on", [](Settings& s) { s.Overwrite = true; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s;
    c.change(s);
    auto got = Validate(s);
    if (c.want.empty()) {
      EXPECT_TRUE(got.has_value()) << got.error().message;
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().message, c.want);
    }
  }
}

TEST(Encode, DefaultsAreByteExact) {
  EXPECT_EQ(Encode(Defaults()),
            "{\n"
            "  \"outputFolder\": \"\",\n"
            "  \"suffix\": \"_fixed\",\n"
            "  \"encoding\": \"UTF-8\",\n"
            "  \"format\": \"source\",\n"
            "  \"maxChars\": 42,\n"
            "  \"maxLines\": 2,\n"
            "  \"cps\": 20,\n"
            "  \"backup\": true,\n"
            "  \"overwrite\": false\n"
            "}");
  Settings s;
  s.CPS = 17.5;
  s.OutputFolder = "/out/<a&b>";
  EXPECT_NE(Encode(s).find("\"cps\": 17.5,"), std::string::npos);
  EXPECT_NE(Encode(s).find("\"outputFolder\": \"/out/<a&b>\","), std::string::npos);
}

TEST(Load, FallsBackToDefaultsOnAnyProblem) {
  struct Case {
    std::string name;
    std::optional<std::string> file;  // none: no file at all
    std::string wantError;            // "" for none
    int64_t wantMaxChars;
  };
  const Case cases[] = {
      {"missing file", std::nullopt, "", 42},
      {"only maxChars", R"({"maxChars": 60})", "", 60},
      {"keys in any case, unknown keys and nulls",
       R"({"MAXCHARS": 61, "extra": [1], "suffix": null})", "", 61},
      {"JSON null", "null", "", 42},
      {"maxChars out of range", R"({"maxChars": 5, "maxLines": 3})",
       "invalid line or reading-speed limits", 42},
      {"maxChars a string", R"({"maxChars": "60"})", "settings: maxChars must be a whole number, not string", 42},
      {"not an object", "[1, 2]", "settings: expected an object, not array", 42},
      {"bad encoding after a good key", R"({"maxChars": 60, "encoding": "utf8"})",
       "invalid encoding", 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::path file = dir.path() / "settings.json";
    if (c.file) writeAll(file, *c.file);
    Loaded got = LoadFrom(file.string());
    if (c.wantError.empty()) {
      EXPECT_FALSE(got.error.has_value()) << got.error->message;
    } else {
      ASSERT_TRUE(got.error.has_value());
      EXPECT_EQ(got.error->message, c.wantError);
    }
    Settings want;
    want.MaxChars = c.wantMaxChars;
    EXPECT_EQ(got.value, want);
    EXPECT_EQ(fs::exists(file), c.file.has_value()) << "loading never writes";
  }
}

TEST(Load, EmptyFileIsAnError) {
  TempDir dir;
  fs::path file = dir.path() / "settings.json";
  writeAll(file, "");
  Loaded got = LoadFrom(file.string());
  ASSERT_TRUE(got.error.has_value());
  EXPECT_EQ(got.error->message.rfind("invalid JSON: ", 0), 0u) << got.error->message;
  EXPECT_EQ(got.value, Defaults());
}

TEST(Save, WritesTheFileAtomicallyInAPrivateFolder) {
  TempDir dir;
  fs::path folder = dir.path() / "config" / "Lumora";
  fs::path file = folder / "settings.json";
  Settings s;
  s.MaxChars = 37;
  s.CPS = 12.25;
  s.OutputFolder = "/out";
  ASSERT_TRUE(SaveTo(file.string(), s).has_value());
  EXPECT_EQ(readAll(file), Encode(s));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

  s.Overwrite = true;
  ASSERT_TRUE(SaveTo(file.string(), s).has_value()) << "replaces an existing file";
  EXPECT_EQ(LoadFrom(file.string()).value, s);
  for (const auto& e : fs::directory_iterator(folder)) {
    EXPECT_EQ(e.path().filename(), "settings.json") << "left behind: " << e.path();
  }
}

TEST(Save, FailuresLeaveTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  fs::path file = dir.path() / "settings.json";
  writeAll(file, "old");

  Settings bad;
  bad.Suffix = "x.";
  auto invalid = SaveTo(file.string(), bad);
  ASSERT_FALSE(invalid.has_value());
  EXPECT_EQ(invalid.error().message, "invalid output suffix");
  EXPECT_EQ(readAll(file), "old");

  // A folder where the file should be: the rename fails, and the temporary file goes.
  fs::path blocked = dir.path() / "blocked";
  fs::create_directories(blocked / "settings.json" / "inside");
  auto renamed = SaveTo((blocked / "settings.json").string(), Defaults());
  ASSERT_FALSE(renamed.has_value());
  EXPECT_EQ(renamed.error().message.rfind("rename " + (blocked / "settings-").string(), 0), 0u)
      << renamed.error().message;
  for (const auto& e : fs::directory_iterator(blocked)) {
    EXPECT_EQ(e.path().filename(), "settings.json") << "left behind: " << e.path();
  }

  // A file where the folder should be.
  auto folder = SaveTo((file / "settings.json").string(), Defaults());
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error().message, "mkdir " + file.string() + ": Not a directory");
}

// A file that could not be used is kept aside under a name of its own on each save, never
// overwritten; a link is written through, so it keeps pointing at the file it names.
TEST(Save, KeepsABrokenFileAsideAndWritesThroughALink) {
  TempDir dir;
  fs::path file = dir.path() / "settings.json";
  writeAll(file, "{broken");
  ASSERT_TRUE(SaveTo(file.string(), Defaults()).has_value());
  EXPECT_EQ(readAll(dir.path() / "settings.json.broken"), "{broken");
  EXPECT_EQ(readAll(file), Encode(Defaults()));
  writeAll(file, R"({"maxChars": 5})");
  ASSERT_TRUE(SaveTo(file.string(), Defaults()).has_value());
  EXPECT_EQ(readAll(dir.path() / "settings.json.broken"), "{broken") << "never overwritten";
  EXPECT_EQ(readAll(dir.path() / "settings.json.broken (2)"), R"({"maxChars": 5})");
  ASSERT_TRUE(SaveTo(file.string(), Defaults()).has_value());
  EXPECT_FALSE(fs::exists(dir.path() / "settings.json.broken (3)")) << "a good file is replaced";

  fs::path kept = dir.path() / "dotfiles" / "lumora.json";
  fs::create_directories(kept.parent_path());
  writeAll(kept, "{}");
  fs::path linked = dir.path() / "linked" / "settings.json";
  fs::create_directories(linked.parent_path());
  fs::create_symlink(kept, linked);
  Settings s;
  s.MaxChars = 37;
  ASSERT_TRUE(SaveTo(linked.string(), s).has_value());
  EXPECT_TRUE(fs::is_symlink(linked));
  EXPECT_EQ(readAll(kept), Encode(s));
}

// A named pipe or a folder in the file's place is refused at once, naming the file.
TEST(Load, OnlyARegularFileIsRead) {
  TempDir dir;
  fs::path pipe = dir.path() / "settings.json";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Loaded got = LoadFrom(pipe.string());
  ASSERT_TRUE(got.error.has_value());
  EXPECT_EQ(got.error->message,
            "open " + pipe.string() + ": a named pipe; configuration files must be regular files");
  fs::path folder = dir.path() / "folder";
  fs::create_directories(folder);
  got = LoadFrom(folder.string());
  ASSERT_TRUE(got.error.has_value());
  EXPECT_EQ(got.error->message,
            "open " + folder.string() + ": a folder; configuration files must be regular files");
}

TEST(Path, FollowsTheConfigurationDirectoryRules) {
  struct Case {
    std::string name;
    const char* xdg;
    const char* home;
    std::string want;  // "" for an error
  };
  const Case cases[] = {
      {"XDG set", "/xdg", "/home/u", "/xdg/Lumora/settings.json"},
      {"XDG empty", "", "/home/u", "/home/u/.config/Lumora/settings.json"},
      {"XDG unset", nullptr, "/home/u", "/home/u/.config/Lumora/settings.json"},
      {"neither", nullptr, nullptr, ""},
      {"both empty", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnvVar xdg("XDG_CONFIG_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    auto got = Path();
    if (c.want.empty()) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().message, "neither $XDG_CONFIG_HOME nor $HOME is defined");
      EXPECT_FALSE(Load().error->message.empty()) << "Load reports the missing folder";
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, c.want);
    }
  }
}

TEST(Save, UsesTheConfigurationDirectory) {
  TempDir dir;
  EnvVar xdg("XDG_CONFIG_HOME", dir.path().c_str());
  Settings s;
  s.Suffix = "_é";
  ASSERT_TRUE(Save(s).has_value());
  EXPECT_EQ(readAll(dir.path() / "Lumora" / "settings.json"), Encode(s));
  Loaded back = Load();
  EXPECT_FALSE(back.error.has_value());
  EXPECT_EQ(back.value, s);
}

TEST(FromJSON, ReadsOverTheGivenBase) {
  auto got = FromJSON(text::Json::parse(R"({"Suffix": "_x", "cps": 7})"), Zero());
  ASSERT_TRUE(got.has_value());
  Settings want = Zero();
  want.Suffix = "_x";
  want.CPS = 7;
  EXPECT_EQ(*got, want);
  auto wrong = FromJSON(text::Json::parse(R"({"backup": "yes"})"), Zero());
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().message, "settings: backup must be true or false, not string");
}

}  // namespace
}  // namespace lumora::settings
