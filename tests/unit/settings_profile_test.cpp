// The active delivery profile and the spelling language in the settings: each left out of
// the file when none is chosen. Only the spelling language's form is checked here (whether a
// dictionary is installed is the service's check).
#include <gtest/gtest.h>

#include "settings/settings.h"

namespace lumora::settings {
namespace {

TEST(ProfileAndSpelling, WrittenLastAndOnlyWhenChosen) {
  Settings s = Defaults();
  const std::string none = Encode(s);
  const std::string open = none.substr(0, none.size() - 2);
  EXPECT_EQ(none.find("profile"), std::string::npos);
  EXPECT_EQ(none.find("spelling"), std::string::npos);
  s.Profile = "bbc";
  EXPECT_EQ(Encode(s), open + ",\n  \"profile\": \"bbc\"\n}");
  s.Spelling = "pt-BR";
  EXPECT_EQ(Encode(s), open + ",\n  \"profile\": \"bbc\",\n  \"spelling\": \"pt-BR\"\n}");
  s.Profile = "";
  EXPECT_EQ(Encode(s), open + ",\n  \"spelling\": \"pt-BR\"\n}");
}

TEST(ProfileAndSpelling, ReadBackAndValidated) {
  struct Case {
    std::string name;
    std::string json;
    std::string Settings::*field;  // the field read
    std::string want;              // its value
    std::string error;             // Validate's message, "" when valid
  };
  const std::string invalid = "invalid spelling language";
  const Case cases[] = {
      {"absent", R"({})", &Settings::Profile, "", ""},
      {"null", R"({"profile": null})", &Settings::Profile, "", ""},
      {"built in", R"({"Profile": "netflix-children"})", &Settings::Profile, "netflix-children", ""},
      {"unknown", R"({"profile": "Netflix"})", &Settings::Profile, "Netflix",
       "unknown profile \"Netflix\" (available: netflix-adult, netflix-children, bbc)"},
      {"a user profile's name, not checked here", R"({"profile": "my-cut"})", &Settings::Profile,
       "my-cut", ""},
      {"no spelling", R"({"spelling": null})", &Settings::Spelling, "", ""},
      {"dictionary name", R"({"Spelling": "en_US"})", &Settings::Spelling, "en_US", ""},
      {"language tag", R"({"spelling": "pt-BR"})", &Settings::Spelling, "pt-BR", ""},
      {"not installed is not checked here", R"({"spelling": "xx"})", &Settings::Spelling, "xx", ""},
      {"a path", R"({"spelling": "../en_US"})", &Settings::Spelling, "../en_US", invalid},
      {"space", R"({"spelling": "en US"})", &Settings::Spelling, "en US", invalid},
      {"too long", R"({"spelling": "abcdefghijabcdefghijabcdefghijabc"})", &Settings::Spelling,
       "abcdefghijabcdefghijabcdefghijabc", invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto j = text::ParseJSON(c.json);
    ASSERT_TRUE(j);
    auto s = FromJSON(*j, Defaults());
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ((*s).*c.field, c.want);
    auto ok = Validate(*s);
    EXPECT_EQ(ok ? std::string() : ok.error().message, c.error);
  }
  EXPECT_FALSE(FromJSON(*text::ParseJSON(R"({"profile": 3})"), Defaults()));
  EXPECT_FALSE(FromJSON(*text::ParseJSON(R"({"spelling": ["en"]})"), Defaults()));
}

}  // namespace
}  // namespace lumora::settings
