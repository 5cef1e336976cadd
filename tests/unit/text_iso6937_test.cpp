// ISO 6937 and the single-byte code pages of EBU-STL: a table of bytes and characters in
// both directions, the two-byte accented letters, and what neither can hold.
#include "text/iso6937.h"

#include <gtest/gtest.h>

#include "text/codepage.h"

namespace lumora::text {
namespace {

TEST(Iso6937, SingleBytes) {
  struct Case {
    uint8_t byte;
    char32_t c;
    bool written;  // Iso6937Encode(c) gives this byte back
  } cases[] = {
      {0x20, U' ', true},  {0x41, U'A', true},  {0x7E, U'~', true},  {0x24, U'$', true},
      {0x23, U'#', true},  {0xA4, U'$', false}, {0xA6, U'#', false}, {0xA8, U'¤', true},
      {0xA9, U'‘', true},  {0xAA, U'“', true},  {0xB9, U'’', true},  {0xBA, U'”', true},
      {0xBF, U'¿', true},  {0xD0, U'—', true},  {0xD5, U'♪', true},  {0xE1, U'Æ', true},
      {0xE8, U'Ł', true},  {0xEA, U'Œ', true},  {0xFB, U'ß', true},  {0xFA, U'œ', true},
      {0x7F, 0, false},    {0x8A, 0, false},    {0xC1, 0, false},    {0xE5, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(Iso6937Byte(c.byte), c.c);
    if (c.written) EXPECT_EQ(Iso6937Encode(c.c), std::string(1, static_cast<char>(c.byte)));
  }
}

TEST(Iso6937, AccentedLettersAreAMarkAndALetter) {
  struct Case {
    uint8_t mark;
    char32_t base, c;
  } cases[] = {
      {0xC1, U'a', U'à'}, {0xC2, U'E', U'É'}, {0xC3, U'o', U'ô'}, {0xC4, U'n', U'ñ'},
      {0xC5, U'a', U'ā'}, {0xC6, U'g', U'ğ'}, {0xC7, U'z', U'ż'}, {0xC8, U'u', U'ü'},
      {0xCA, U'A', U'Å'}, {0xCB, U'c', U'ç'}, {0xCD, U'o', U'ő'}, {0xCE, U'e', U'ę'},
      {0xCF, U's', U'š'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mark));
    EXPECT_EQ(Iso6937Compose(c.mark, c.base), c.c);
    EXPECT_EQ(Iso6937Encode(c.c), (std::string{static_cast<char>(c.mark), static_cast<char>(c.base)}));
  }
  EXPECT_EQ(Iso6937Compose(0xC9, U'a'), std::nullopt);  // unused mark
  EXPECT_EQ(Iso6937Compose(0xCF, U'1'), std::nullopt);  // nothing to compose
  EXPECT_EQ(Iso6937Encode(U'漢'), std::nullopt);
  EXPECT_EQ(Iso6937Encode(U'€'), std::nullopt);
  EXPECT_EQ(Iso6937Encode(U'ǘ'), std::nullopt);  // two marks
}

TEST(CodePage, TheCodePagesEBUSTLNames) {
  struct Case {
    const char* name;
    uint8_t byte;
    char32_t c;
  } cases[] = {
      {"CP850", 0x82, U'é'}, {"CP850", 0x9C, U'£'}, {"CP437", 0x82, U'é'}, {"CP437", 0xE1, U'ß'},
      {"CP860", 0x84, U'ã'}, {"CP863", 0x84, U'Â'}, {"CP865", 0x9B, U'ø'},
      {"ISO-8859-5", 0xB0, U'А'}, {"ISO-8859-6", 0xC7, U'ا'}, {"ISO-8859-7", 0xC1, U'Α'},
      {"ISO-8859-8", 0xE0, U'א'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = LoadCodePage(c.name);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ((*page)[c.byte], c.c);
    EXPECT_EQ(EncodeByte(*page, c.c), c.byte);
  }
  EXPECT_FALSE(LoadCodePage("NO-SUCH-PAGE").has_value());
  EXPECT_FALSE(LoadCodePage("UTF-16").has_value());
  EXPECT_EQ(EncodeByte(*LoadCodePage("CP850"), U'漢'), std::nullopt);
}

}  // namespace
}  // namespace lumora::text
