// User profiles through the service: listed after the built-ins, saved and deleted through
// the call table, chosen in the settings and used by scans and repairs; a broken file is
// reported at start-up and never written over.
#include <chrono>
#include <thread>

#include "app/dispatch.h"
#include "app_fixture.h"

namespace lumora::app::testing {
namespace {

// One line of 34 characters: over a 30-character limit, under bbc's 37.
const char kLong[] = "1\n00:00:01,000 --> 00:00:04,000\nThis line is longer than thirty ch\n";

// A SaveProfile argument: bbc copied as name with 30 characters per line (numbers bare, as
// the page may send them).
text::Json shortLines(const std::string& name = "short-lines", double maxChars = 30) {
  text::Json j = profile::ToJSON(*profile::Find("bbc"));
  j["name"] = name;
  j["title"] = "Short lines";
  j["copiedFrom"] = "bbc";
  j["maxChars"] = maxChars;
  return j;
}

size_t count(const View& v, const std::string& code) {
  size_t n = 0;
  for (const model::Issue& i : v.Report.Issues) n += i.Code == code;
  return n;
}

class AppProfiles : public AppTest {
 protected:
  std::string profilesFile() const { return (dir / "config" / "Lumora" / "profiles.json").string(); }
  Result<void> choose(const std::string& name) {
    settings::Settings s = app->GetSettings();
    s.Profile = name;
    return app->SaveSettings(s);
  }
};

TEST_F(AppProfiles, SavedThroughTheCallTableAndListedAfterTheBuiltIns) {
  auto saved = Call(*app, "SaveProfile", text::Json::array({shortLines()}));
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ((*saved)["maxChars"]["source"], "user profile, copied from bbc; set by the user");
  EXPECT_EQ((*saved)["maxLines"]["source"], "user profile, copied from bbc: BBC Subtitle Guidelines");
  EXPECT_EQ(ReadAll(profilesFile()).rfind("[\n  {\n    \"name\": \"short-lines\",", 0), 0u);

  auto listed = Call(*app, "Profiles", text::Json::array());
  ASSERT_TRUE(listed);
  const text::Json& rows = (*listed)["profiles"];
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2]["name"], "bbc");
  EXPECT_EQ(rows[2]["builtIn"], true);
  const text::Json& mine = rows[3];
  EXPECT_EQ(mine["name"], "short-lines");
  EXPECT_EQ(mine["builtIn"], false);
  EXPECT_EQ(mine["copiedFrom"], "bbc");
  EXPECT_EQ(mine["maxChars"]["value"], 30);
  EXPECT_EQ(mine["checks"], text::Json::array({"lines", "lineLength"}));
  EXPECT_EQ((*listed)["error"], "");
  std::vector<std::string> keys;
  for (const auto& [key, value] : mine.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "title", "builtIn", "copiedFrom", "maxChars",
                                            "maxLines", "maxCPS", "minDurationMs", "maxDurationMs",
                                            "minGapFrames", "frameRate", "chainFrames", "checks",
                                            "charRule"}));

  struct Bad {
    std::string name;
    text::Json params;
    std::string error;
  };
  const Bad bad[] = {
      {"a built-in's name", text::Json::array({shortLines("bbc")}),
       "profile name \"bbc\" is a built-in profile's; choose another"},
      {"a number out of range", text::Json::array({shortLines("x", 500)}),
       "maxChars must be from 1 to 200, not 500"},
      {"not a record", text::Json::array({"x"}),
       "SaveProfile: argument 1 (profile) must be an object, not string"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    auto r = Call(*app, "SaveProfile", b.params);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, b.error);
  }
}

TEST_F(AppProfiles, TheActiveProfileMayBeAUserProfile) {
  const std::string path = File("long.srt", kLong);
  Import({path});
  EXPECT_EQ(choose("short-lines").error().message,
            "unknown profile \"short-lines\" (available: netflix-adult, netflix-children, bbc)");
  EXPECT_FALSE(fs::exists(dir / "config" / "Lumora" / "settings.json"));
  ASSERT_TRUE(Call(*app, "SaveProfile", text::Json::array({shortLines()})));
  ASSERT_TRUE(choose("short-lines"));
  ASSERT_TRUE(app->Scan(path));
  EXPECT_EQ(count(Get(path), "profile_long_line"), 1u);

  // Editing the active profile makes the issues stale: the next scan uses the new numbers.
  ASSERT_TRUE(Call(*app, "SaveProfile", text::Json::array({shortLines("short-lines", 36)})));
  ASSERT_TRUE(app->Scan(path));
  EXPECT_EQ(count(Get(path), "profile_long_line"), 0u);
  ASSERT_TRUE(Call(*app, "SaveProfile", text::Json::array({shortLines()})));

  repair::Operation op;
  op.Kind = "repair";
  op.Repair.LineBreaks = true;
  ASSERT_TRUE(app->Apply(path, op));
  EXPECT_EQ(Get(path).Doc.Entries[0].Text, "This line is\nlonger than thirty ch");

  EXPECT_EQ(app->DeleteProfile("short-lines").error().message,
            "profile \"short-lines\" is the active profile; choose another in the settings first");
  ASSERT_TRUE(choose(""));
  ASSERT_TRUE(app->DeleteProfile("short-lines"));
  EXPECT_EQ(app->Profiles().profiles.size(), 3u);
  EXPECT_EQ(ReadAll(profilesFile()), "[]");
}

// The active profile saved while a scan of a file runs leaves that file's issues stale, so
// that the next scan uses the new numbers: a scan is recorded with the limits taken before
// it. The save lands halfway through a scan timed just before, in each of a few rounds.
TEST_F(AppProfiles, AProfileSavedDuringAScanLeavesItsIssuesStale) {
  constexpr int kCues = 40000;
  std::string srt;
  for (int i = 0; i < kCues; ++i) {
    const int s = i * 5;
    auto at = [](int sec) {
      char b[16];
      std::snprintf(b, sizeof b, "%02d:%02d:%02d,000", sec / 3600, sec / 60 % 60, sec % 60);
      return std::string(b);
    };
    srt += std::to_string(i + 1) + "\n" + at(s) + " --> " + at(s + 3) +
           "\nThis line is longer than thirty ch\n\n";
  }
  const std::string path = File("many.srt", srt);
  Import({path});
  ASSERT_TRUE(Call(*app, "SaveProfile", text::Json::array({shortLines()})));
  ASSERT_TRUE(choose("short-lines"));
  auto longLines = [&] {
    IssueQuery q;
    q.Code = "profile_long_line";
    auto run = app->GetIssues(path, q);
    EXPECT_TRUE(run.has_value());
    return run ? run->Matching : -1;
  };
  auto save = [&](double maxChars) {
    EXPECT_TRUE(Call(*app, "SaveProfile", text::Json::array({shortLines("short-lines", maxChars)})));
  };
  save(36);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(app->Scan(path));
  const auto half = (std::chrono::steady_clock::now() - t0) / 2;
  ASSERT_EQ(longLines(), 0);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const double maxChars = round % 2 == 0 ? 30 : 36;
    save(66 - maxChars);  // the same numbers again, which makes the issues stale
    std::jthread scan([&] { EXPECT_TRUE(app->Scan(path)); });  // with those numbers
    std::this_thread::sleep_for(half);
    save(maxChars);
    scan.join();
    ASSERT_TRUE(app->Scan(path));
    EXPECT_EQ(longLines(), maxChars == 30 ? kCues : 0);
  }
}

TEST_F(AppProfiles, ABrokenFileIsReportedAtStartAndLeftAsItIs) {
  WriteAll(profilesFile(), "[{\"name\": 3}]");
  WriteAll(dir / "config" / "Lumora" / "settings.json", "{\"profile\": \"bbc\"}");
  app = std::make_unique<App>();
  shell.messageDialogs.clear();
  app->Startup(Context{&shell, root.get_token()});
  const std::string error = "user profiles " + profilesFile() +
                            ": profile 1: profile: name must be a string, not number";
  ASSERT_FALSE(shell.messageDialogs.empty());
  EXPECT_EQ(shell.messageDialogs[0].title, "Delivery profiles");
  EXPECT_EQ(shell.messageDialogs[0].message,
            error + "\nIt is left as it is; user profiles cannot be saved until it is mended.");
  const ProfileList list = app->Profiles();
  EXPECT_EQ(list.error, error);
  EXPECT_EQ(list.profiles.size(), 3u);
  EXPECT_EQ(app->GetSettings().Profile, "bbc");  // the settings are read as before
  auto refused = Call(*app, "SaveProfile", text::Json::array({shortLines()}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, error);
  EXPECT_EQ(ReadAll(profilesFile()), "[{\"name\": 3}]");
}

TEST_F(AppProfiles, SettingsNamingAUserProfileThatIsGoneKeepTheirOtherValues) {
  const std::string path = File("long.srt", kLong);
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "profiles.json broken" : "profiles.json gone");
    if (broken) WriteAll(profilesFile(), "[{\"name\": 3}]");
    else fs::remove(profilesFile());
    WriteAll(dir / "config" / "Lumora" / "settings.json", "{\"maxChars\": 30, \"profile\": \"short-lines\"}");
    app = std::make_unique<App>();
    shell.messageDialogs.clear();
    app->Startup(Context{&shell, root.get_token()});
    const std::string unknown = "unknown profile \"short-lines\" (available: netflix-adult, netflix-children, bbc)";
    ASSERT_EQ(shell.messageDialogs.size(), broken ? 2u : 1u);
    EXPECT_EQ(shell.messageDialogs.back().title, "Delivery profiles");
    EXPECT_EQ(shell.messageDialogs.back().message,
              unknown + "\nThe settings name it; scans use no profile until one is chosen again.");
    const settings::Settings s = app->GetSettings();
    EXPECT_EQ(s.MaxChars, 30);  // not the defaults
    EXPECT_EQ(s.Profile, "short-lines");
    Import({path});
    EXPECT_EQ(count(Get(path), "long_line"), 1u);  // the settings' own limit
    EXPECT_EQ(count(Get(path), "profile_long_line"), 0u);
    EXPECT_EQ(app->SaveSettings(s).error().message, unknown);
  }
}

}  // namespace
}  // namespace lumora::app::testing
