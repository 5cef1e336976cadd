// The active delivery profile in the settings: left out of the file when none is chosen.
#include <gtest/gtest.h>

#include "settings/settings.h"

namespace lumora::settings {
namespace {

TEST(Profile, WrittenLastAndOnlyWhenChosen) {
  Settings s = Defaults();
  const std::string none = Encode(s);
  EXPECT_EQ(none.find("profile"), std::string::npos);
  s.Profile = "bbc";
  EXPECT_EQ(Encode(s), none.substr(0, none.size() - 2) + ",\n  \"profile\": \"bbc\"\n}");
}

TEST(Profile, ReadBackAndValidated) {
  struct Case {
    std::string name;
    std::string json;
    std::string want;   // the profile read
    std::string error;  // Validate's message, "" when valid
  };
  const Case cases[] = {
      {"absent", R"({})", "", ""},
      {"null", R"({"profile": null})", "", ""},
      {"built in", R"({"Profile": "netflix-children"})", "netflix-children", ""},
      {"unknown", R"({"profile": "Netflix"})", "Netflix",
       "unknown profile \"Netflix\" (available: netflix-adult, netflix-children, bbc)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto j = text::ParseJSON(c.json);
    ASSERT_TRUE(j);
    auto s = FromJSON(*j, Defaults());
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->Profile, c.want);
    auto ok = Validate(*s);
    EXPECT_EQ(ok ? std::string() : ok.error().message, c.error);
  }
  auto wrong = FromJSON(*text::ParseJSON(R"({"profile": 3})"), Defaults());
  EXPECT_FALSE(wrong);
}

}  // namespace
}  // namespace lumora::settings
