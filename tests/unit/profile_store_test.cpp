// User profiles: copies under a new name, their sources, the checks on names and numbers,
// and the file they are kept in (a broken one is reported and never written over).
#include "profile/store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace lumora::profile {
namespace {

namespace fs = std::filesystem;

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lumora-profiles-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    file = (dir / "Lumora" / "profiles.json").string();
  }
  void TearDown() override {
    Use({});
    fs::remove_all(dir);
  }
  std::string read() const {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void write(const std::string& bytes) const {
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // A new profile copied from base.
  static Custom copy(std::string name, std::string base = "netflix-adult") {
    Custom c = CopyOf(*Lookup(base), std::move(name));
    c.sources = {};  // the store sets them, whatever the caller sends
    return c;
  }
  fs::path dir;
  std::string file;
};

TEST_F(Store, ACopyIsSavedFoundAndReadBack) {
  UserProfiles store(file);
  ASSERT_TRUE(store.Load());  // no file yet: no profiles
  EXPECT_TRUE(store.List().empty());
  const uint64_t before = Version();
  Custom c = copy("my-netflix");
  c.values[0] = 40;  // maxChars
  auto saved = store.Save(c);
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_NE(Version(), before);
  EXPECT_EQ(saved->sources[0], "user profile, copied from netflix-adult; set by the user");
  EXPECT_EQ(saved->sources[1], "user profile, copied from netflix-adult: Netflix English (USA) "
                               "Timed Text Style Guide");
  ProfilePtr p = Lookup("my-netflix");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->maxChars.value, 40);
  EXPECT_EQ(p->maxCPS.value, 20);
  EXPECT_EQ(p->checks, Find("netflix-adult")->checks);
  EXPECT_EQ(Names(), "netflix-adult, netflix-children, bbc, my-netflix");

  UserProfiles again(file);
  ASSERT_TRUE(again.Load());
  ASSERT_EQ(again.List().size(), 1u);
  EXPECT_EQ(again.List()[0], *saved);
  EXPECT_EQ(read(), EncodeFile({*saved}));
  EXPECT_NE(read().back(), '\n');
  EXPECT_EQ(fs::status(fs::path(file).parent_path()).permissions() & fs::perms::all,
            fs::perms::owner_all);
}

TEST_F(Store, AnEditKeepsTheSourcesOfTheNumbersItLeaves) {
  UserProfiles store(file);
  ASSERT_TRUE(store.Load());
  ASSERT_TRUE(store.Save(copy("kids", "netflix-children")));
  // A copy of a user profile keeps that profile's sources for the numbers it leaves.
  Custom second = copy("kids-2", "kids");
  second.values[2] = 15;  // maxCPS
  auto two = store.Save(second);
  ASSERT_TRUE(two) << two.error().message;
  EXPECT_EQ(two->copiedFrom, "kids");
  EXPECT_EQ(two->sources[0], store.List()[0].sources[0]);
  EXPECT_EQ(two->sources[2], "user profile, copied from kids; set by the user");

  const Custom before = store.List()[0];
  Custom edit = before;
  edit.copiedFrom = "bbc";  // ignored: an edit keeps what it was copied from
  edit.values[4] = 6000;    // maxDurationMs
  edit.checks &= ~kMinGap;
  auto edited = store.Save(edit);
  ASSERT_TRUE(edited) << edited.error().message;
  EXPECT_EQ(edited->copiedFrom, "netflix-children");
  EXPECT_EQ(edited->sources[4], "user profile, copied from netflix-children; set by the user");
  EXPECT_EQ(edited->sources[3], before.sources[3]);
  EXPECT_EQ(before.sources[3].rfind("user profile, copied from netflix-children: Netflix Timed", 0), 0u);
  EXPECT_FALSE(Lookup("kids")->applies(kMinGap));
  EXPECT_EQ(store.List().size(), 2u);
  EXPECT_EQ(store.List()[0].name, "kids");  // replaced in place
}

TEST_F(Store, NamesAndNumbersAreChecked) {
  struct Case {
    std::string name;
    void (*change)(Custom&);
    std::string error;
  };
  const std::string bad = "\": use 1 to 40 lower-case letters, digits, \"-\" or \"_\", starting "
                          "with a letter or digit";
  const Case cases[] = {
      {"fine", [](Custom&) {}, ""},
      {"empty name", [](Custom& c) { c.name = ""; }, "invalid profile name \"" + bad},
      {"capitals", [](Custom& c) { c.name = "Mine"; }, "invalid profile name \"Mine" + bad},
      {"a space", [](Custom& c) { c.name = "my one"; }, "invalid profile name \"my one" + bad},
      {"leading dash", [](Custom& c) { c.name = "-x"; }, "invalid profile name \"-x" + bad},
      {"41 characters", [](Custom& c) { c.name = std::string(41, 'a'); },
       "invalid profile name \"" + std::string(41, 'a') + bad},
      {"40 characters", [](Custom& c) { c.name = std::string(40, 'a'); }, ""},
      {"a built-in's", [](Custom& c) { c.name = "bbc"; },
       "profile name \"bbc\" is a built-in profile's; choose another"},
      {"no characters per line", [](Custom& c) { c.values[0] = 0; },
       "maxChars must be from 1 to 200, not 0"},
      {"201 characters", [](Custom& c) { c.values[0] = 201; },
       "maxChars must be from 1 to 200, not 201"},
      {"half a line", [](Custom& c) { c.values[1] = 1.5; }, "maxLines must be a whole number"},
      {"a fraction of a second is fine", [](Custom& c) { c.values[2] = 17.5; }, ""},
      {"negative", [](Custom& c) { c.values[3] = -1; },
       "minDurationMs must be from 1 to 60000, not -1"},
      {"0 while its check is off", [](Custom& c) { c.values[2] = 0; c.checks &= ~kReadingSpeed; },
       ""},
      {"out of range while off", [](Custom& c) { c.values[2] = 500; c.checks &= ~kReadingSpeed; },
       "maxCPS must be from 1 to 100 (or 0 while its check is off), not 500"},
      {"no frame rate", [](Custom& c) { c.values[6] = 0; c.checks &= ~kMinGap; },
       "frameRate must be from 1 to 300, not 0"},
      {"no chaining", [](Custom& c) { c.values[7] = 0; }, ""},
      {"maximum under minimum", [](Custom& c) { c.values[4] = 800; },
       "maxDurationMs must not be under minDurationMs"},
      {"a long title", [](Custom& c) { c.title = std::string(101, 't'); },
       "profile title must be UTF-8 text of at most 100 bytes"},
      {"copied from nothing", [](Custom& c) { c.copiedFrom = "nope"; },
       "copy from: unknown profile \"nope\" (available: netflix-adult, netflix-children, bbc)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use({});  // what an earlier case saved
    UserProfiles store;  // in memory
    Custom p = copy("mine");
    c.change(p);
    auto saved = store.Save(p);
    EXPECT_EQ(saved ? "" : saved.error().message, c.error);
    EXPECT_EQ(store.List().size(), c.error.empty() ? 1u : 0u);
  }
}

TEST_F(Store, ABrokenFileIsReportedAndLeftAsItIs) {
  UserProfiles good(file);
  ASSERT_TRUE(good.Load());
  ASSERT_TRUE(good.Save(copy("mine")));
  const std::string record = EncodeFile(good.List());
  struct Case {
    std::string name;
    std::string bytes;
    std::string error;  // after "user profiles FILE: "
  };
  const Case cases[] = {
      {"not JSON", "[{", "invalid JSON"},
      {"not a list", "{}", "not a list of profiles"},
      {"a record that is not one", "[3]", "profile 1: profile must be an object, not number"},
      {"a number missing", R"([{"name": "x", "frameRate": 25}])", "profile 1: profile: maxChars is missing"},
      {"the good file itself", record, ""},
      {"a name twice", "[" + record.substr(1, record.size() - 2) + "," +
                           record.substr(1, record.size() - 2) + "]",
       "profile 2: the name \"mine\" is used twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.bytes);
    UserProfiles store(file);
    auto loaded = store.Load();
    if (c.error.empty()) {
      EXPECT_TRUE(loaded);
      continue;
    }
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().message.rfind("user profiles " + file + ": " + c.error, 0), 0u)
        << loaded.error().message;
    EXPECT_EQ(store.Broken()->message, loaded.error().message);
    EXPECT_TRUE(store.List().empty());
    EXPECT_EQ(Lookup("mine"), nullptr);
    EXPECT_EQ(store.Save(copy("other")).error().message, loaded.error().message);
    EXPECT_EQ(store.Delete("mine").error().message, loaded.error().message);
    EXPECT_EQ(read(), c.bytes);
  }
}

TEST_F(Store, DeleteRemovesOneProfile) {
  UserProfiles store(file);
  ASSERT_TRUE(store.Load());
  ASSERT_TRUE(store.Save(copy("one")));
  ASSERT_TRUE(store.Save(copy("two", "bbc")));
  EXPECT_EQ(store.Delete("three").error().message, "no user profile \"three\"");
  ASSERT_TRUE(store.Delete("one"));
  EXPECT_EQ(Lookup("one"), nullptr);
  EXPECT_NE(Lookup("two"), nullptr);
  UserProfiles again(file);
  ASSERT_TRUE(again.Load());
  ASSERT_EQ(again.List().size(), 1u);
  EXPECT_EQ(again.List()[0].name, "two");
}

TEST(UserRecord, ReadsWhatItWritesAndBareNumbers) {
  Custom c = CopyOf(*Find("bbc"), "mine");
  auto back = FromJSON(ToJSON(c));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, c);
  auto j = text::ParseJSON(R"({"name": "x", "copiedFrom": "bbc", "maxChars": 30, "maxLines": 2,
      "maxCPS": 0, "minDurationMs": 0, "maxDurationMs": 0, "minGapFrames": 0, "frameRate": 25,
      "chainFrames": 0, "checks": ["lines", "lineLength"]})");
  auto bare = FromJSON(*j);
  ASSERT_TRUE(bare) << bare.error().message;
  EXPECT_EQ(bare->values[0], 30);
  EXPECT_EQ(bare->sources[0], "user profile, copied from bbc");
  EXPECT_EQ(bare->checks, kLines | kLineLength);
  (*j)["checks"] = {"lines", "spelling"};
  EXPECT_EQ(FromJSON(*j).error().message, "profile: unknown check \"spelling\"");
  (*j)["maxLines"] = "two";
  EXPECT_EQ(FromJSON(*j).error().message, "profile: maxLines must be a number or an object, not string");
}

}  // namespace
}  // namespace lumora::profile
