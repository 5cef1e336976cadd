// The spelling language in the settings: left out of the file when none is chosen; only its
// form is checked here (whether a dictionary is installed is the service's check).
#include <gtest/gtest.h>

#include "settings/settings.h"

namespace lumora::settings {
namespace {

TEST(Spelling, WrittenLastAndOnlyWhenChosen) {
  Settings s = Defaults();
  const std::string none = Encode(s);
  EXPECT_EQ(none.find("spelling"), std::string::npos);
  s.Spelling = "pt-BR";
  EXPECT_EQ(Encode(s), none.substr(0, none.size() - 2) + ",\n  \"spelling\": \"pt-BR\"\n}");
  s.Profile = "bbc";
  EXPECT_EQ(Encode(s), none.substr(0, none.size() - 2) +
                           ",\n  \"profile\": \"bbc\",\n  \"spelling\": \"pt-BR\"\n}");
}

TEST(Spelling, ReadBackAndValidated) {
  struct Case {
    std::string name;
    std::string json;
    std::string want;   // the language read
    std::string error;  // Validate's message, "" when valid
  };
  const Case cases[] = {
      {"absent", R"({})", "", ""},
      {"null", R"({"spelling": null})", "", ""},
      {"dictionary name", R"({"Spelling": "en_US"})", "en_US", ""},
      {"tag", R"({"spelling": "pt-BR"})", "pt-BR", ""},
      {"not installed is not checked here", R"({"spelling": "xx"})", "xx", ""},
      {"a path", R"({"spelling": "../en_US"})", "../en_US", "invalid spelling language"},
      {"space", R"({"spelling": "en US"})", "en US", "invalid spelling language"},
      {"too long", R"({"spelling": "abcdefghijabcdefghijabcdefghijabc"})",
       "abcdefghijabcdefghijabcdefghijabc", "invalid spelling language"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto j = text::ParseJSON(c.json);
    ASSERT_TRUE(j);
    auto s = FromJSON(*j, Defaults());
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->Spelling, c.want);
    auto ok = Validate(*s);
    EXPECT_EQ(ok ? std::string() : ok.error().message, c.error);
  }
  EXPECT_FALSE(FromJSON(*text::ParseJSON(R"({"spelling": ["en"]})"), Defaults()));
}

}  // namespace
}  // namespace lumora::settings
