// The code pages' codecs: known bytes both ways, undefined bytes, characters a code page
// cannot hold, and Windows-1252 through its own codec.
#include <gtest/gtest.h>

#include "text/codec.h"
#include "text/charsets.h"

namespace lumora::text {
namespace {

TEST(CodePages, KnownBytesBothWays) {
  struct Case {
    const char* name;
    std::string_view bytes;
    const char* utf8;
  } cases[] = {
      {"Windows-1250", "Za\xBF\xF3\xB3\xE6", "Zażółć"},
      {"Windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
      {"Windows-1253", "\xC1\xE8\xDE\xED\xE1", "Αθήνα"},
      {"Windows-1254", "\xDE\xFEk\xFD", "Şşkı"},
      {"Windows-1255", "\xF9\xEC\xE5\xED", "שלום"},
      {"Windows-1256", "\xE3\xD1\xCD\xC8\xC7", "مرحبا"},
      {"GB18030", "\xC4\xE3\xBA\xC3", "你好"},
      {"Big5", "\xA7\x41\xA6\x6E", "你好"},
      {"Shift_JIS", "\x82\xB1\x82\xF1", "こん"},
      {"EUC-KR", "\xC7\xD1\xB1\xDB", "한글"},
      {"Windows-1252", "caf\xE9 \x80", "café €"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Charset* cp = FindCodePage(c.name);
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(DecodeCodePage(c.bytes, *cp), c.utf8);
    EXPECT_TRUE(DecodesCleanly(c.bytes, *cp));
    auto back = EncodeCodePage(c.utf8, *cp);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.bytes);
  }
}

TEST(CodePages, NamesIgnoreCaseAndUnknownIsNull) {
  ASSERT_NE(FindCodePage("shift_jis"), nullptr);
  EXPECT_EQ(FindCodePage("shift_jis")->name, "Shift_JIS");
  EXPECT_EQ(FindCodePage("KOI9"), nullptr);
  EXPECT_EQ(CodePages()[0].name, "Windows-1252");
}

TEST(CodePages, UndefinedAndCutOffBytesBecomeReplacement) {
  const Charset& w1251 = *FindCodePage("Windows-1251");
  EXPECT_EQ(DecodeCodePage("a\x98z", w1251), "a\uFFFDz");  // 98 is undefined in 1251
  EXPECT_FALSE(DecodesCleanly("a\x98z", w1251));
  const Charset& sjis = *FindCodePage("Shift_JIS");
  EXPECT_EQ(DecodeCodePage("\x82\xB1\x82", sjis), "こ\uFFFD");  // the last character cut off
  EXPECT_FALSE(DecodesCleanly("\x82\xB1\x82", sjis));
  // Windows-1252 keeps its own codec: the five undefined bytes, as always.
  EXPECT_EQ(DecodeCodePage("\x81\x8D", *FindCodePage("Windows-1252")), "\uFFFD\uFFFD");
}

TEST(CodePages, CharacterACodePageCannotHoldFailsAsWindows1252Does) {
  struct Case {
    const char* name;
    const char* utf8;
  } cases[] = {
      {"Windows-1252", "Привет"}, {"Windows-1251", "Zażółć"}, {"Windows-1250", "日本"},
      {"Shift_JIS", "한글"},      {"EUC-KR", "😀"},          {"Windows-1253", "bad \xFF byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = EncodeCodePage(c.utf8, *FindCodePage(c.name));
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message, "encoding: rune not supported by encoding.");
  }
}

}  // namespace
}  // namespace lumora::text
