// The SCC reader: every family of CEA-608 control codes through the decoder to cues, time
// codes, and the problems it reports.
#include "parser/scc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora::parser {
namespace {

// Builds the words of an SCC line from 7-bit byte pairs, adding odd parity.
uint8_t odd(uint8_t b) { return __builtin_popcount(b) % 2 ? b : static_cast<uint8_t>(b | 0x80); }

std::string hex(uint8_t a, uint8_t b) {
  static constexpr char k[] = "0123456789abcdef";
  a = odd(a);
  b = odd(b);
  return {k[a >> 4], k[a & 15], k[b >> 4], k[b & 15]};
}

// Control codes, each sent twice as encoders do.
std::string c(uint8_t a, uint8_t b) { return hex(a, b) + " " + hex(a, b) + " "; }
const std::string RCL = c(0x14, 0x20), EOC = c(0x14, 0x2F), EDM = c(0x14, 0x2C),
                  ENM = c(0x14, 0x2E), CR = c(0x14, 0x2D), RU2 = c(0x14, 0x25),
                  RU3 = c(0x14, 0x26), RDC = c(0x14, 0x29), BS = c(0x14, 0x21),
                  DER = c(0x14, 0x24), TR = c(0x14, 0x2A);
std::string pac(int row, int indent = 0) {
  static constexpr uint8_t kFirst[16] = {0, 0x11, 0x11, 0x12, 0x12, 0x15, 0x15, 0x16,
                                         0x16, 0x17, 0x17, 0x10, 0x13, 0x13, 0x14, 0x14};
  bool second = row == 2 || row == 4 || row == 6 || row == 8 || row == 10 || row == 13 || row == 15;
  return c(kFirst[row], static_cast<uint8_t>(0x40 | (second ? 0x20 : 0) | 0x10 | (indent / 4) << 1));
}
std::string pacStyle(int row, uint8_t attr) {
  return c(row == 15 ? 0x14 : 0x11, static_cast<uint8_t>((row == 15 || row == 2 ? 0x60 : 0x40) | attr));
}
std::string chars(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i += 2) {
    out += hex(static_cast<uint8_t>(s[i]), i + 1 < s.size() ? static_cast<uint8_t>(s[i + 1]) : 0) + " ";
  }
  return out;
}

std::string scc(std::vector<std::pair<std::string, std::string>> lines) {
  std::string out = "Scenarist_SCC V1.0\n\n";
  for (auto& [tc, words] : lines) out += tc + "\t" + words + "\n\n";
  return out;
}

struct Cue {
  int64_t start, end;
  std::string text;
  bool operator==(const Cue&) const = default;
  friend void PrintTo(const Cue& c, std::ostream* os) {
    *os << "{" << c.start << ", " << c.end << ", \"" << c.text << "\"}";
  }
};

std::vector<Cue> cues(const model::Document& d) {
  std::vector<Cue> out;
  for (const auto& e : d.Entries) out.push_back({e.Start, e.End, e.Text});
  return out;
}

// Frame f at 29.97: f x 1001 / 30 ms, rounded.
int64_t at(int64_t f) { return (f * 1001 * 2 + 30) / 60; }

TEST(SCCReader, ControlCodeFamilies) {
  // A pop-on caption loaded at 00:00:01;00 whose EOC is word k; EDM at 00:00:03;00.
  auto popOn = [](const std::string& load) {
    return scc({{"00:00:01;00", RCL + ENM + load + EOC}, {"00:00:03;00", EDM}});
  };
  auto words = [](const std::string& s) { return static_cast<int64_t>(std::count(s.begin(), s.end(), ' ')); };
  struct Case {
    const char* name;
    std::string file;
    std::vector<Cue> want;
  } cases[] = {
      {"pop-on: shown at its EOC, gone at EDM", popOn(pac(15) + chars("HELLO")),
       {{at(30 + words(RCL + ENM + pac(15) + chars("HELLO"))), at(90), "HELLO"}}},
      {"two rows, a preamble each", popOn(pac(14) + chars("ONE") + pac(15) + chars("TWO")),
       {{at(30 + words(RCL + ENM + pac(14) + chars("ONE") + pac(15) + chars("TWO"))), at(90), "ONE\nTWO"}}},
      {"a row in the top half", popOn(pac(2, 8) + chars("UP")),
       {{at(30 + words(RCL + ENM + pac(2, 8) + chars("UP"))), at(90), "{\\an8}UP"}}},
      {"italics preamble", popOn(pacStyle(15, 0x0E) + chars("IT")),
       {{at(30 + words(RCL + ENM + pacStyle(15, 0x0E) + chars("IT"))), at(90), "<i>IT</i>"}}},
      {"colour preamble with underline", popOn(pacStyle(15, 0x0B) + chars("YU")),
       {{at(30 + words(RCL + ENM + pacStyle(15, 0x0B) + chars("YU"))), at(90),
         "<font color=\"yellow\"><u>YU</u></font>"}}},
      {"mid-row italics and back", popOn(pac(15) + chars("A") + c(0x11, 0x2E) + chars("B") + c(0x11, 0x20) + chars("C")),
       {{at(30 + words(RCL + ENM + pac(15) + chars("A") + c(0x11, 0x2E) + chars("B") + c(0x11, 0x20) + chars("C"))),
         at(90), "A <i>B</i> C"}}},
      {"mid-row colour turns italics off", popOn(pacStyle(15, 0x0E) + chars("A") + c(0x11, 0x28) + chars("B")),
       {{at(30 + words(RCL + ENM + pacStyle(15, 0x0E) + chars("A") + c(0x11, 0x28) + chars("B"))), at(90),
         "<i>A</i> <font color=\"red\">B</font>"}}},
      {"special characters", popOn(pac(15) + c(0x11, 0x37) + chars("LA") + c(0x11, 0x30)),
       {{at(30 + words(RCL + ENM + pac(15) + c(0x11, 0x37) + chars("LA") + c(0x11, 0x30))), at(90), "♪LA®"}}},
      {"extended characters replace their fallback", popOn(pac(15) + chars("CAFE") + c(0x12, 0x21) + chars("!")),
       {{at(30 + words(RCL + ENM + pac(15) + chars("CAFE") + c(0x12, 0x21) + chars("!"))), at(90), "CAFÉ!"}}},
      {"standard set differs from ASCII", popOn(pac(15) + chars("*\\^_`{|}~")),
       {{at(30 + words(RCL + ENM + pac(15) + chars("*\\^_`{|}~"))), at(90), "áéíóúç÷Ññ"}}},
      {"tab offsets, backspace, delete to end of row",
       popOn(pac(15) + c(0x17, 0x22) + chars("ABCD") + BS + chars("X") + c(0x14, 0x21) + DER),
       {{at(30 + words(RCL + ENM + pac(15) + c(0x17, 0x22) + chars("ABCD") + BS + chars("X") + BS + DER)), at(90), "ABC"}}},
      {"erasing hidden memory drops what was loaded",
       popOn(pac(15) + chars("OLD") + ENM + pac(15) + chars("NEW")),
       {{at(30 + words(RCL + ENM + pac(15) + chars("OLD") + ENM + pac(15) + chars("NEW"))), at(90), "NEW"}}},
      {"a doubled code counts once, a tripled one twice",
       scc({{"00:00:01;00", RCL + pac(15) + chars("ABC") + hex(0x14, 0x21) + " " + BS + EOC}, {"00:00:03;00", EDM}}),
       {{at(30 + words(RCL + pac(15) + chars("ABC") + "x " + BS)), at(90), "A"}}},
      {"a second EOC replaces the caption",
       scc({{"00:00:01;00", RCL + pac(15) + chars("A") + EOC}, {"00:00:02;00", RCL + ENM + pac(15) + chars("B") + EOC},
            {"00:00:03;00", EDM}}),
       {{at(35), at(67), "A"}, {at(67), at(90), "B"}}},
      {"roll-up: each line from its first character",
       scc({{"00:00:01;00", RU2 + CR + pac(15) + chars("ONE")},
            {"00:00:02;00", CR + chars("TWO")},
            {"00:00:03;00", CR + chars("SIX")},
            {"00:00:04;00", EDM}}),
       {{at(36), at(62), "ONE"}, {at(62), at(92), "ONE\nTWO"}, {at(92), at(120), "TWO\nSIX"}}},
      {"paint-on: written straight to the screen",
       scc({{"00:00:01;00", RDC + pac(15) + chars("PAINT")}, {"00:00:02;00", EDM}}),
       {{at(34), at(60), "PAINT"}}},
      {"text mode is not captions",
       scc({{"00:00:01;00", TR + chars("TEXT") + RCL + pac(15) + chars("CAP") + EOC}, {"00:00:02;00", EDM}}),
       {{at(40), at(60), "CAP"}}},
      {"channel 2 is left out",
       scc({{"00:00:01;00", RCL + pac(15) + chars("ONE") + c(0x1C, 0x20) + chars("TWO") + c(0x14, 0x2F)},
            {"00:00:02;00", EDM}}),
       {{at(40), at(60), "ONE"}}},
      {"non-drop time codes count 30 labels a second",
       scc({{"00:01:00:00", RCL + pac(15) + chars("A") + EOC}, {"00:01:01:00", EDM}}),
       {{at(1805), at(1830), "A"}}},
      {"drop-frame time codes skip two labels a minute",
       scc({{"00:01:00;02", RCL + pac(15) + chars("A") + EOC}, {"00:10:00;00", EDM}}),
       {{at(1805), at(17982), "A"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    model::Document d;
    auto e = parseSCC(d, k.file);
    ASSERT_FALSE(e.has_value()) << e->message;
    EXPECT_EQ(cues(d), k.want);
    for (const auto& i : d.ParseIssues) ADD_FAILURE() << i.Message.str();
  }
}

TEST(SCCReader, KeepsRowsAndTimeCodeKind) {
  model::Document d;
  ASSERT_FALSE(parseSCC(d, scc({{"00:00:01:00", RCL + pac(14, 4) + chars("AB") + pac(15, 8) + chars("CD") + EOC},
                                {"00:00:02:00", EDM}})));
  ASSERT_EQ(d.Entries.size(), 1u);
  EXPECT_EQ(d.Entries[0].Fields, (model::Fields{"14:4 15:8"}));
  EXPECT_EQ(d.Header, (std::vector<std::string>{"timecode=non-drop"}));
}

TEST(SCCReader, BadInputIsNamed) {
  model::Document d;
  std::string broken = hex(0x14, 0x20);
  broken[0] = broken[0] == '9' ? '1' : '9';  // parity of the first byte flipped
  auto e = parseSCC(d, scc({{"00:00:01;00", RCL + pac(15) + chars("A") + EOC},
                            {"00:00:02;00", broken + " " + hex(0x10, 0x05) + " " + EDM},
                            {"00:00:02;xx", "9420"},
                            {"00:00:03;00", "94zz " + RCL + pac(15) + chars("B") + EOC}}));
  ASSERT_FALSE(e.has_value());
  std::vector<std::string> messages;
  for (const auto& i : d.ParseIssues) messages.push_back(i.Code.str() + " " + i.Severity.str() + " " + i.Message.str());
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "parity warning Parity error, byte ignored: line 5, word 1",
                          "unsupported warning Unknown code ignored: 1005 at line 5",
                          "malformed error Unreadable line: line 7: \"00:00:02;xx\\t9420\"",
                          "malformed error Unreadable line: line 9: \"94zz\"",
                          "timestamp error Cue has no end time: line 9",
                      }));
  ASSERT_EQ(d.Entries.size(), 2u);
  EXPECT_EQ(d.Entries[0].Text, "A");
  EXPECT_TRUE(d.Entries[1].Invalid);

  model::Document other;
  auto refused = parseSCC(other, "WEBVTT\n\n00:01.000 --> 00:02.000\nx\n");
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->message, "not an SCC file: the first line is \"WEBVTT\", not \"Scenarist_SCC V1.0\"");
}

TEST(SCCTimeCode, Frames) {
  struct Case {
    const char* code;
    std::optional<int64_t> frame;
    bool drop;
  } cases[] = {
      {"00:00:00:00", 0, false}, {"00:00:01:00", 30, false}, {"01:00:00:00", 108000, false},
      {"00:00:59;29", 1799, true}, {"00:01:00;02", 1800, true}, {"00:10:00;00", 17982, true},
      {"01:00:00;00", 107892, true}, {"00:01:00;00", std::nullopt, true},
      {"00:00:00:30", std::nullopt, false}, {"0:00:00:00", std::nullopt, false},
      {"00:60:00:00", std::nullopt, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    bool drop = false;
    EXPECT_EQ(sccFrame(k.code, drop), k.frame);
    if (k.frame) EXPECT_EQ(drop, k.drop);
  }
}

}  // namespace
}  // namespace lumora::parser
