/*
 * Table-driven checks of the converters between UTF-8 and two older encodings, and of the SHA-256
 * hex digest. The decoders put U+FFFD where input maps to no character, while the Windows-1252
 * encoder returns a result that can hold an error.
 */
#include "text/codec.h"

#include <gtest/gtest.h>

#include "text/sha256.h"

namespace lumora::text {
namespace {

TEST(Windows1252, DecodeAndEncode) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"ascii", "abc", "abc"},
      {"latin-1 row", "caf\xe9 \xff", "café ÿ"},
      {"C1 row maps to the code page", "\x80\x85\x91\x92\x9f", "€…‘’Ÿ"},
      {"undefined bytes", "\x81\x8d\x8f\x90\x9d", "\ufffd\ufffd\ufffd\ufffd\ufffd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeWindows1252(c.bytes), c.utf8);
  }
  EXPECT_EQ(EncodeWindows1252("café €‘’Ÿ").value(), "caf\xe9 \x80\x91\x92\x9f");
  // Besides characters the code page lacks, the encoder refuses U+FFFD itself and invalid UTF-8
  // such as a lone E9. Text decoded from an undefined byte like 81 therefore cannot be encoded
  // back.
  for (std::string bad : {"日本", "\ufffd", "a\xe9"}) {
    SCOPED_TRACE(bad);
    auto r = EncodeWindows1252(bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "encoding: rune not supported by encoding.");
  }
}

TEST(UTF16, DecodeConsumesMarkAndReplacesBadUnits) {
  struct Case {
    const char* name;
    // Rows with NUL bytes pass an explicit length, since a plain literal would end at the first
    // zero.
    std::string bytes;
    // Only a default: a leading FF FE or FE FF overrides it and is dropped from the output.
    bool big_endian;
    std::string want;
  } cases[] = {
      {"LE with mark", std::string("\xff\xfe" "a\0\xe9\0", 6), false, "aé"},
      {"BE with mark", std::string("\xfe\xff\0a\0\xe9", 6), false, "aé"},
      {"mark wins over the default", std::string("\xff\xfe" "a\0", 4), true, "a"},
      {"surrogate pair", std::string("\xff\xfe\x3d\xd8\x00\xde", 6), false, "😀"},
      {"unpaired high surrogate", std::string("\xff\xfe\x3d\xd8" "a\0", 6), false, "\ufffda"},
      {"lone low surrogate", std::string("\xff\xfe\x00\xde", 4), false, "\ufffd"},
      {"final odd byte", std::string("\xff\xfe" "a\0b", 5), false, "a\ufffd"},
      {"mark only", "\xff\xfe", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeUTF16(c.bytes, c.big_endian), c.want);
  }
}

TEST(UTF16, EncodeLEWritesMarkAndPairs) {
  EXPECT_EQ(EncodeUTF16LE(""), "\xff\xfe");
  // Ten bytes: two for the mark, two each for a and é, four for the pair D83D DE00.
  EXPECT_EQ(EncodeUTF16LE("aé😀"), std::string("\xff\xfe" "a\0\xe9\0\x3d\xd8\x00\xde", 10));
  EXPECT_EQ(DecodeUTF16(EncodeUTF16LE("round ♪ trip 😀"), false), "round ♪ trip 😀");
}

TEST(SHA256, LowerCaseHex) {
  EXPECT_EQ(SHA256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(SHA256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(SHA256Hex(std::string("\0", 1)),
            "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d");
}

}  // namespace
}  // namespace lumora::text
