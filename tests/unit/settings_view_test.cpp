// The page's row density in the settings: left out of the file until the user turns compact
// rows on, so the file of a user who never did keeps its bytes.
#include <gtest/gtest.h>

#include "settings/settings.h"

namespace lumora::settings {
namespace {

TEST(CompactRows, WrittenLastAndOnlyWhenOn) {
  Settings s = Defaults();
  const std::string none = Encode(s);
  EXPECT_EQ(none.find("compactRows"), std::string::npos);
  const std::string open = none.substr(0, none.size() - 2);
  s.CompactRows = true;
  EXPECT_EQ(Encode(s), open + ",\n  \"compactRows\": true\n}");
  s.Spelling = "en_US";
  EXPECT_EQ(Encode(s), open + ",\n  \"spelling\": \"en_US\",\n  \"compactRows\": true\n}");
  s.CompactRows = false;
  s.Spelling = "";
  EXPECT_EQ(Encode(s), none) << "turned off again: the bytes of the defaults";
}

TEST(CompactRows, ReadBack) {
  struct Case {
    std::string name;
    std::string json;
    bool ok;
    bool want;
  };
  const Case cases[] = {
      {"absent", R"({})", true, false},
      {"on", R"({"compactRows": true})", true, true},
      {"any letter case", R"({"CompactRows": true})", true, true},
      {"null", R"({"compactRows": null})", true, false},
      {"not true or false", R"({"compactRows": 1})", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = FromJSON(*text::ParseJSON(c.json), Defaults());
    ASSERT_EQ(s.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(s->CompactRows, c.want);
    }
  }
}

}  // namespace
}  // namespace lumora::settings
