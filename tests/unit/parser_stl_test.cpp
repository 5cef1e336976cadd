// The EBU-STL reader on files built field by field from the standard's tables: GSI fields
// kept, TTI blocks to cues (time codes, positions, styles, colours, extension blocks, code
// tables), and the counts and codes it reports.
#include "parser/stl.h"

#include <gtest/gtest.h>

#include "stl_fixture.h"

namespace lumora::parser {
namespace {

namespace fx = testing::stl;

const std::map<std::string, std::string> kGSI = {
    {"cpn", "850"}, {"dfc", "STL25.01"}, {"dsc", "1"}, {"cct", "00"}, {"lc", "09"},
    {"opt", "Film"}, {"tnb", "00001"}, {"tns", "00001"}, {"mnr", "23"}};

model::Document read(const std::string& bytes, std::optional<Error>* error = nullptr) {
  model::Document d;
  auto e = parseSTL(d, bytes);
  if (error) *error = e;
  else EXPECT_FALSE(e.has_value()) << e->message;
  return d;
}

fx::TTI block(std::string text, uint8_t vp = 22, uint8_t jc = 2) {
  fx::TTI t;
  t.in[0] = 10;
  t.in[3] = 5;  // 10:00:00:05
  t.out[0] = 10;
  t.out[2] = 2;  // 10:00:02:00
  t.vp = vp;
  t.jc = jc;
  t.text = std::move(text);
  return t;
}

TEST(STLReader, TextFieldsToCues) {
  struct Case {
    const char* name;
    fx::TTI tti;
    std::string want;
  } cases[] = {
      {"boxed teletext rows", block("\x0d\x0b\x0bHello\x0a\x0a\x8a\x8a\x0d\x0b\x0bworld\x0a\x0a"), "Hello\nworld"},
      {"italics and underline", block("a \x80" "b\x81 \x82" "c\x83"), "a <i>b</i> <u>c</u>"},
      {"teletext colours, white again on the next row", block("\x03yel\x07w\x8a\x01red"),
       "<font color=\"yellow\">yel</font> w\n<font color=\"red\">red</font>"},
      {"ISO 6937 letters", block("\xc2" "e\xc1" "a \xc8u\xcb" "c \xfb \xa9x\xb9 \xd5"), "éà üç ß ‘x’ ♪"},
      {"top of the screen", block("up", 2), "{\\an8}up"},
      {"left and right justified", block("l", 20, 1), "{\\an1}l"},
      {"right at the top", block("r", 1, 3), "{\\an9}r"},
      {"a less-than sign stays text", block("a<b"), "a&lt;b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Document d = read(fx::file(kGSI, {c.tti}));
    ASSERT_EQ(d.Entries.size(), 1u);
    EXPECT_EQ(d.Entries[0].Text, c.want);
    EXPECT_EQ(d.Entries[0].Start, 36000200);
    EXPECT_EQ(d.Entries[0].End, 36002000);
    EXPECT_TRUE(d.ParseIssues.empty()) << d.ParseIssues[0].Message.str();
  }
}

TEST(STLReader, KeepsTheGSIAndEachCuesPlace) {
  model::Document d = read(fx::file(kGSI, {block("\x0dx", 18, 3)}));
  EXPECT_EQ(d.Header, (std::vector<std::string>{"cpn=850", "dfc=STL25.01", "dsc=1", "cct=00", "lc=09",
                                                "opt=Film", "tnb=00001", "tns=00001", "mnr=23"}));
  ASSERT_EQ(d.Entries.size(), 1u);
  EXPECT_EQ(d.Entries[0].Fields, (model::Fields{"18", "3", "double"}));
  EXPECT_EQ(d.Entries[0].Text, "{\\an3}x");
}

TEST(STLReader, ExtensionBlocksCommentsAndUserData) {
  fx::TTI first = block(std::string(112, 'a')), second = block("b"), comment = block("note"), user = block("data");
  first.sn = second.sn = 1;
  first.ebn = 0;
  comment.sn = 2;
  comment.cf = 1;
  user.sn = 3;
  user.ebn = 0xFE;
  auto gsi = kGSI;
  gsi["tnb"] = "00004";
  model::Document d = read(fx::file(gsi, {first, second, comment, user}));
  ASSERT_EQ(d.Entries.size(), 1u);
  EXPECT_EQ(d.Entries[0].Text, std::string(112, 'a') + "b");
  EXPECT_TRUE(d.ParseIssues.empty());
}

TEST(STLReader, FrameRateAndCodeTables) {
  auto gsi = kGSI;
  gsi["dfc"] = "STL30.01";
  gsi["cct"] = "01";
  fx::TTI t = block("\xb0\xd1");  // ISO 8859-5: А б
  t.in[3] = 15;
  model::Document d = read(fx::file(gsi, {t}));
  ASSERT_EQ(d.Entries.size(), 1u);
  EXPECT_EQ(d.Entries[0].Text, "Аб");
  EXPECT_EQ(d.Entries[0].Start, 36000500);

  gsi = kGSI;
  gsi["cpn"] = "865";
  gsi["opt"] = "\x9b";  // ø in code page 865
  d = read(fx::file(gsi, {block("x")}));
  EXPECT_EQ(d.Header[5], "opt=ø");
}

TEST(STLReader, ProblemsNameTheFieldOrBlock) {
  auto gsi = kGSI;
  gsi["cpn"] = "999";
  gsi["cct"] = "07";
  gsi["tnb"] = "00005";
  gsi["tns"] = "";
  fx::TTI late = block("x");
  late.in[0] = 24;
  fx::TTI open = block("y");
  open.sn = 4;
  open.ebn = 0;
  model::Document d = read(fx::file(gsi, {late, open}) + "tail");
  std::vector<std::string> messages;
  for (const auto& i : d.ParseIssues) messages.push_back(i.Code.str() + " " + i.Message.str());
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "stl GSI field CPN (bytes 0-2): unknown code page \"999\"; read as 850",
                          "stl GSI field CCT (bytes 12-13): unknown character code table \"07\"; read as ISO 6937 (00)",
                          "timestamp Invalid time code: TCI 24:0:0:5 in TTI block 1 (byte 1024)",
                          "stl TTI block 2: subtitle 4 has no last extension block (EBN FF)",
                          "stl 4 bytes after the last whole TTI block ignored",
                          "stl GSI field TNB (bytes 238-242) says \"00005\" TTI blocks; the file holds 2",
                          "stl GSI field TNS (bytes 243-247) says \"     \" subtitles; the file holds 2",
                      }));
  ASSERT_EQ(d.Entries.size(), 2u);
  EXPECT_TRUE(d.Entries[0].Invalid);

  struct Bad {
    const char* name;
    std::string bytes, error;
  } bad[] = {
      {"too short", "850STL25.01", "not an EBU-STL file: 11 bytes, fewer than the 1024 of a GSI block"},
      {"another disk format", fx::gsi({{"cpn", "850"}, {"dfc", "STL99.01"}}),
       "not an EBU-STL file: GSI field DFC (bytes 3-10) is \"STL99.01\", not STL25.01 or STL30.01"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    std::optional<Error> e;
    read(b.bytes, &e);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->message, b.error);
  }
}

}  // namespace
}  // namespace lumora::parser
