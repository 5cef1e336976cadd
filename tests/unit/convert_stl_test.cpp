// EBU-STL output: the GSI block byte for byte against one built from the standard's
// table, the TTI blocks of a cue, round trips through the reader, extension blocks, and
// what it refuses.
#include "convert/stl.h"

#include <gtest/gtest.h>

#include "convert_docs.h"
#include "convert_pieces.h"
#include "markup/runs.h"
#include "parser/stl.h"
#include "stl_fixture.h"
#include "text/unicode.h"

namespace lumora::convert {
namespace {

namespace fx = testing::stl;

using testing::srt;

// Runs writeSTL through the chunk collector and returns either the whole file as one string or the
// writer's error. The tests below write through it, so the date it fills in shows up in each
// expected GSI block.
Result<std::string> write(const model::Document& d, STLOptions o = {}) {
  // Without a fixed day the cd and rd fields would differ from run to run and the byte comparisons
  // could not hold. Options that already carry a day keep it.
  if (o.today.empty()) o.today = "270104";
  return testing::gathered([&](Chunks& c) { return writeSTL(c, d, o); }, 1024);
}

TEST(STLWriter, GSIAndTTIBytes) {
  STLOptions o;
  o.gsi = {{"opt", "Le Film"}, {"lc", "0F"}, {"tn", "Zoë"}, {"co", "FRA"}};
  auto bytes = write(srt({{1, 1000, 2500, "Été <i>là</i>", {}}, {2, 36000000, 36001000, "{\\an8}b", {}}}), o);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
  // One GSI block of 1024 bytes, then one TTI block of 128 bytes for each of the two cues, since
  // both texts fit a single block.
  ASSERT_EQ(bytes->size(), 1024u + 2 * 128);
  // The expected block is built apart from the writer. The title goes out in code page 850, where
  // ë is the byte 0x89, and tcf is the start of the first cue: 1000 ms gives 00:00:01:00.
  std::string gsi = fx::gsi({{"cpn", "850"}, {"dfc", "STL25.01"}, {"dsc", "1"}, {"cct", "00"}, {"lc", "0F"},
                             {"opt", "Le Film"}, {"tn", "Zo\x89"}, {"cd", "270104"}, {"rd", "270104"},
                             {"rn", "00"}, {"tnb", "00002"}, {"tns", "00002"}, {"tng", "001"}, {"mnc", "40"},
                             {"mnr", "23"}, {"tcs", "1"}, {"tcp", "00000000"}, {"tcf", "00000100"},
                             {"tnd", "1"}, {"dsn", "1"}, {"co", "FRA"}});
  EXPECT_EQ(bytes->substr(0, 1024), gsi);
  fx::TTI first;
  first.sn = 1;
  first.in[2] = 1;
  first.out[2] = 2;
  // The end is 2 seconds plus 13 frames: 62.5 becomes 63, and 63 - 50 = 13.
  first.out[3] = 13;  // 2.5 s is 62.5 frames, rounded up
  first.vp = 22;
  // An accent byte comes before the letter it belongs to, so É is 0xC2 then E, and 0x80 and 0x81
  // switch italics on and off. The literal is split after some escapes because a following E, e or
  // a would be read as another hex digit.
  first.text = "\x0b\x0b\xc2" "Et\xc2" "e \x80l\xc1" "a\x81\x0a\x0a";
  EXPECT_EQ(bytes->substr(1024, 128), fx::tti(first));
  fx::TTI second;
  second.sn = 2;
  // 36000000 ms is exactly 10 hours, so only the hour is set in the start, and the end adds one
  // second.
  second.in[0] = 10;
  second.out[0] = 10;
  second.out[2] = 1;
  // {\an8} moves the cue to row 1 and leaves no trace in the text bytes, while the cue without a
  // position sits on row 22.
  second.vp = 1;
  second.text = "\x0b\x0b" "b\x0a\x0a";
  EXPECT_EQ(bytes->substr(1152, 128), fx::tti(second));
}

TEST(STLWriter, ReadBackGivesTheSameCues) {
  model::Document d = testdocs::generate({"srt", 150, 9, true});
  for (model::Entry& e : d.Entries) {
    // Bold tags go before writing, so both sides of the later comparison of runs are without them.
    e.Text = text::ReplaceAll(text::ReplaceAll(e.Text, "<b>", ""), "</b>", "");
    e.Text = text::ReplaceAll(e.Text, "€", "$");
  }
  d.Entries[1].Text = "{\\an7}<u>left</u> <font color=\"yellow\">top</font>";
  d.Entries[2].Text = "{\\an3}" + std::string(150, 'x') + " ŞİÇ";  // two extension blocks
  for (const char* rate : {"25", "30"}) {
    SCOPED_TRACE(rate);
    auto bytes = write(d, {rate});
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
    model::Document back;
    // parseSTL returns an error or nothing, so a value here means failure, the reverse of the
    // result of write.
    ASSERT_FALSE(parser::parseSTL(back, *bytes).has_value());
    EXPECT_TRUE(back.ParseIssues.empty()) << back.ParseIssues[0].Message.str();
    // This also proves that the long third cue, spread over several blocks, comes back as one
    // entry.
    ASSERT_EQ(back.Entries.size(), d.Entries.size());
    double frame = 1000.0 / std::atoi(rate);
    for (size_t i = 0; i < d.Entries.size(); ++i) {
      SCOPED_TRACE(i + 1);
      // Rounding to the nearest frame moves a start by half a frame at most, with 1 ms more for
      // the way back to whole milliseconds: 21 ms at 25 frames a second.
      EXPECT_LE(std::abs(back.Entries[i].Start - d.Entries[i].Start), frame / 2 + 1);
      // A cue shorter than a frame keeps one.
      EXPECT_LE(std::abs(back.Entries[i].End - d.Entries[i].End), frame + 1);
      EXPECT_EQ(markup::Runs(back.Entries[i].Text), markup::Runs(d.Entries[i].Text)) << back.Entries[i].Text;
    }
  }
}

TEST(STLWriter, KeepsAnSTLSource) {
  model::Document d;
  d.Format = "stl";
  // The values are chosen to tell kept fields from computed ones: tnb=00009 must come back as
  // 00001 for the single cue, and rd must become the writing day, while cd, the title and tcp stay
  // as they are.
  d.Header = {"cpn=865", "dfc=STL25.01", "dsc=1", "cct=00", "lc=07", "opt=Filmen ø", "cd=990101", "rd=990101",
              "tcp=10000000", "tnb=00009"};
  d.Entries = {{1, 36000000, 36002000, "{\\an7}a\nb", {"5", "1", "double"}}};
  auto bytes = write(d);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
  model::Document back;
  ASSERT_FALSE(parser::parseSTL(back, *bytes).has_value());
  EXPECT_EQ(back.Header, (std::vector<std::string>{"cpn=865", "dfc=STL25.01", "dsc=1", "cct=00", "lc=07",
                                                   "opt=Filmen ø", "cd=990101", "rd=270104", "rn=00",
                                                   "tnb=00001", "tns=00001", "tng=001", "mnc=40", "mnr=23",
                                                   "tcs=1", "tcp=10000000", "tcf=10000000", "tnd=1", "dsn=1"}));
  ASSERT_EQ(back.Entries.size(), 1u);
  EXPECT_EQ(back.Entries[0].Fields, (model::Fields{"5", "1", "double"}));
  EXPECT_EQ(back.Entries[0].Text, "{\\an7}a\nb");
}

TEST(STLWriter, RefusesWhatEBUSTLCannotHold) {
  struct Case {
    const char* name;
    model::Entry entry;
    STLOptions options;
    std::string error;
  } cases[] = {
      {"a character outside ISO 6937", {1, 0, 1000, "漢", {}}, {},
       "entry 1: \"漢\" cannot be written in the EBU-STL character code table 00"},
      {"a title too long", {1, 0, 1000, "x", {}}, {"25", {{"opt", std::string(33, 't')}}},
       "GSI field OPT holds at most 32 characters: \"" + std::string(33, 't') + "\""},
      {"a title outside the code page", {1, 0, 1000, "x", {}}, {"25", {{"opt", "Ωmega"}}},
       "GSI field OPT: \"Ω\" cannot be written in code page 850"},
      {"an unknown code page", {1, 0, 1000, "x", {}}, {"25", {{"cpn", "123"}}},
       "GSI field CPN: unknown code page \"123\""},
      {"a frame rate STL does not name", {1, 0, 1000, "x", {}}, {"24"},
       "unsupported EBU-STL frame rate \"24\"; use 25 or 30"},
      {"past 24 hours", {1, 0, 86400000, "x", {}}, {},
       "entry 1 ends after 23:59:59, beyond an EBU-STL time code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The options leave the day empty, so write fills it in and each refusal comes from the one
    // value the case sets. The limits are tried just past the edge: 33 characters for a field of
    // 32, and 86400000 ms, which is exactly 24 hours.
    auto bytes = write(srt({c.entry}), c.options);
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error().message, c.error);
  }
}

}  // namespace
}  // namespace lumora::convert
