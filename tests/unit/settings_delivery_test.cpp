// The delivery formats' settings: left out of the file until set, read back, and held to
// the frame rates and GSI fields the writers take.
#include <gtest/gtest.h>

#include "settings/settings.h"

namespace lumora::settings {
namespace {

TEST(DeliverySettings, LeftOutUntilSetAndReadBack) {
  Settings s;
  std::string plain = Encode(s);
  EXPECT_EQ(plain.find("frameRate"), std::string::npos);
  EXPECT_EQ(plain.find("nonDropFrame"), std::string::npos);
  EXPECT_EQ(plain.find("stlFields"), std::string::npos);
  s.FrameRate = "29.97";
  s.NonDropFrame = true;
  s.STLFields = "opt=Film\nlc=09";
  text::Json j = ToJSON(s);
  EXPECT_EQ(j["frameRate"], "29.97");
  EXPECT_EQ(j["nonDropFrame"], true);
  EXPECT_EQ(j["stlFields"], "opt=Film\nlc=09");
  auto back = FromJSON(j, Zero());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, s);
  EXPECT_EQ(STLFieldPairs(s.STLFields),
            (std::vector<std::pair<std::string, std::string>>{{"opt", "Film"}, {"lc", "09"}}));
}

TEST(DeliverySettings, Validation) {
  std::string accented;
  for (int i = 0; i < 32; ++i) accented += "é";
  struct Case {
    const char* name;
    std::string frameRate, stlFields;
    std::string error;  // "" for valid
  } cases[] = {
      {"defaults", "", "", ""},
      {"a TTML frame rate", "23.976", "", ""},
      {"an unknown frame rate", "12", "", "invalid frame rate"},
      {"GSI fields", "", "opt=Le Film\ntn=Zoë\nlc=0F", ""},
      {"a line without =", "", "opt", "invalid EBU-STL fields"},
      {"an unknown key", "", "title=x", "invalid EBU-STL fields"},
      {"a computed field", "", "tnb=00001", "invalid EBU-STL fields"},
      {"a value longer than its field", "", "lc=123", "invalid EBU-STL fields"},
      {"a title of 32 accented letters (64 bytes)", "", "opt=" + accented, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s;
    s.FrameRate = c.frameRate;
    s.STLFields = c.stlFields;
    auto ok = Validate(s);
    EXPECT_EQ(ok.has_value() ? "" : ok.error().message, c.error);
  }
}

}  // namespace
}  // namespace lumora::settings
