#include "model/model.h"

#include <gtest/gtest.h>

namespace lumora::model {
namespace {

TEST(ModelJSON, DocumentKeysOrderAndOmissions) {
  Document d;
  d.SourceHash = "abc123";
  d.Path = "/tmp/a.srt";
  d.Format = "srt";
  d.Encoding = "UTF-8";
  d.LineEnding = "LF";
  EXPECT_EQ(text::Dump(ToJSON(d)),
            R"({"path":"/tmp/a.srt","format":"srt","encoding":"UTF-8","lineEnding":"LF",)"
            R"("bom":false,"entries":[],"parseIssues":[]})");

  d.Format = "ass";
  d.OutputEncoding = "UTF-16LE";
  d.BOM = true;
  d.Entries = {{1, 1000, 2500, "Hi\nthere", {"0", "0:00:01.00"}, true}, {2, 3000, 4000, "x", {}, false}};
  d.Header = {"[Script Info]"};
  d.EventFormat = {"Start", "Text"};
  d.ParseIssues = {{"bom", 0, "UTF-8 BOM present", "warning"}};
  EXPECT_EQ(text::Dump(ToJSON(d)),
            R"({"path":"/tmp/a.srt","format":"ass","encoding":"UTF-8","outputEncoding":"UTF-16LE",)"
            R"("lineEnding":"LF","bom":true,"entries":[{"index":1,"start":1000,"end":2500,)"
            R"("text":"Hi\nthere","fields":["0","0:00:01.00"],"invalid":true},)"
            R"({"index":2,"start":3000,"end":4000,"text":"x"}],"header":["[Script Info]"],)"
            R"("eventFormat":["Start","Text"],"parseIssues":[{"code":"bom","entry":0,)"
            R"("message":"UTF-8 BOM present","severity":"warning"}]})");
}

TEST(ModelJSON, ReportErrorOnlyWhenSet) {
  Report r{"/a.srt", {}, {}, 3, 2, "", ""};
  EXPECT_EQ(text::Dump(ToJSON(r)),
            R"({"path":"/a.srt","issues":[],"repairs":[],"originalCount":3,"finalCount":2,"output":""})");
  r.Error = "boom";
  r.Repairs = {"Offset 100 ms"};
  EXPECT_EQ(text::Dump(ToJSON(r)),
            R"({"path":"/a.srt","issues":[],"repairs":["Offset 100 ms"],"originalCount":3,)"
            R"("finalCount":2,"output":"","error":"boom"})");
}

TEST(ModelJSON, RoundTripThroughPageForm) {
  Document d;
  d.Path = "/x.vtt";
  d.Format = "vtt";
  d.Entries = {{1, 0, 10, "a", {"id", ""}, false}};
  d.ParseIssues = {{"timestamp", 1, "Invalid timestamp: x", "error"}};
  auto back = DocumentFromJSON(ToJSON(d));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, d);

  auto bad = EntriesFromJSON(text::Json::parse(R"([{"start":"1"}])"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "entry: start must be a whole number, not string");
  auto e = EntryFromJSON(text::Json::parse(R"({"TEXT":"hi","Start":5,"fields":null,"extra":1})"));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Text, "hi");
  EXPECT_EQ(e->Start, 5);
}

TEST(Time, Reading) {
  struct Case {
    std::string in;
    int64_t want;  // -1: fails
    std::string err;
  } cases[] = {
      {" 00:00:01,000 ", 1000, ""},
      {"01:02.50", 62500, ""},
      {"1:02:03.04", 3723040, ""},
      {"0:00:01.50", 1500, ""},
      {"999999:59:59.999", 3599999999999, ""},
      {"01:02.5", -1, R"(invalid timestamp "00:01:02.5")"},
      {"00:60:00,000", -1, R"(invalid timestamp "00:60:00,000")"},
      {"00:00:60,000", -1, R"(invalid timestamp "00:00:60,000")"},
      {"00:00:01", -1, R"(invalid timestamp "00:00:01")"},
      {"-00:00:01,000", -1, R"(invalid timestamp "-00:00:01,000")"},
      {"00:00:01,0000", -1, R"(invalid timestamp "00:00:01,0000")"},
      {"1:2.500", -1, R"(invalid timestamp "00:1:2.500")"},
      {"1234567:00:00.000", -1, R"(invalid timestamp "1234567:00:00.000")"},
      {"", -1, R"(invalid timestamp "")"},
      {"00:00:01;000", -1, R"(invalid timestamp "00:00:01;000")"},
      {"０0:00:01,000", -1, R"(invalid timestamp "０0:00:01,000")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    auto r = Time(c.in);
    if (c.want >= 0) {
      ASSERT_TRUE(r) << r.error().message;
      EXPECT_EQ(*r, c.want);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message, c.err);
    }
  }
}

TEST(Time, Writing) {
  struct Case {
    int64_t ms;
    const char* format;
    const char* want;
  } cases[] = {
      {3723045, "ass", "1:02:03.04"},
      {3723045, "ssa", "1:02:03.04"},
      {3723045, "vtt", "01:02:03.045"},
      {3723045, "srt", "01:02:03,045"},
      {-5, "srt", "00:00:00,000"},
      {1999, "ass", "0:00:01.99"},
      {1505, "ass", "0:00:01.50"},
      {360000000, "srt", "100:00:00,000"},
      {0, "vtt", "00:00:00.000"},
      {9, "srt", "00:00:00,009"},
      {9, "ass", "0:00:00.00"},
      {10, "ssa", "0:00:00.01"},
      {999, "vtt", "00:00:00.999"},
      {59'999, "srt", "00:00:59,999"},
      {3'599'999, "ass", "0:59:59.99"},
      {35'999'999, "srt", "09:59:59,999"},
      {36'000'000, "vtt", "10:00:00.000"},
      {36'000'000, "ass", "10:00:00.00"},
      {3'599'999'999'999, "srt", "999999:59:59,999"},
      {3'599'999'999'999, "ssa", "999999:59:59.99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.ms));
    EXPECT_EQ(FormatTime(c.ms, c.format), c.want);
  }
  EXPECT_EQ(FormatTime(Time("0:00:01.50").value(), "ass"), "0:00:01.50");
  std::string out = "x";  // the writer's form appends
  AppendTime(out, 1505, format::TimeStyle::Comma);
  EXPECT_EQ(out, "x00:00:01,505");
}

TEST(DuplicateKey, SameCueWhateverItsNumber) {
  Document srt;
  srt.Format = "srt";
  Entry a{1, 1000, 2000, "Hi \"you\"\n", {"X1:1"}, false};
  Entry b = a;
  b.Index = 7;
  b.Invalid = true;
  EXPECT_EQ(DuplicateKey(a, srt), DuplicateKey(b, srt));
  EXPECT_EQ(DuplicateKey(a, srt), R"(1000/2000/"Hi \"you\"\n"/["X1:1"])");
  b.Fields = {};
  EXPECT_NE(DuplicateKey(a, srt), DuplicateKey(b, srt));
  EXPECT_EQ(DuplicateKey(b, srt), R"(1000/2000/"Hi \"you\"\n"/[])");

  Document ass;
  ass.Format = "ass";
  ass.EventFormat = {"Layer", " START ", "End", "Style", "Text"};
  Entry c{1, 1500, 2000, "x", {"0", "0:00:01.50", "0:00:02.00", "Default", "x", "extra"}, false};
  Entry d{2, 1500, 2000, "x", {"0", "0:00:01.500", "0:00:02.000", "Default", "x", "extra"}, false};
  EXPECT_EQ(DuplicateKey(c, ass), DuplicateKey(d, ass));
  EXPECT_EQ(DuplicateKey(c, ass), R"(1500/2000/"x"/["0" "Default" "extra"])");
  d.Fields.set(3, "Other");
  EXPECT_NE(DuplicateKey(c, ass), DuplicateKey(d, ass));
}

TEST(ValidSuffix, Rule) {
  struct Case {
    std::string in;
    bool want;
  } cases[] = {
      {"", false},         {"_fixed.", false}, {"_fixed ", false}, {"a:b", false},
      {"a?b", false},      {"a\tb", false},    {"a<b", false},     {"a|b", false},
      {"_fixed", true},    {".clean", true},   {"_réparé", true},  {"a\x7f", true},
      {"a\xff", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ValidSuffix(c.in), c.want);
  }
}

}  // namespace
}  // namespace lumora::model
