// Report files: the exact bytes of the JSON and CSV forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/model.h"
#include "report/report.h"

namespace lumora::report {
namespace {

using model::Report;

Report full() {
  Report r;
  r.Path = "/subs/A & B <1>.srt";
  r.Issues = {{"overlap", 3, "Overlaps the next cue", "warning"},
              {"long_line", 4, "Line over 42 characters", "warning"}};
  r.Repairs = {"Removed 2 empty cues", "Renumbered"};
  r.OriginalCount = 12;
  r.FinalCount = 10;
  r.Output = "/out/A_fixed.srt";
  return r;
}

std::string encoded(const std::vector<Report>& reports, const std::string& format) {
  auto out = Encode(reports, format);
  EXPECT_TRUE(out.has_value()) << out.error().message;
  return out.value_or("");
}

TEST(ReportTest, JSON) {
  Report bare;
  bare.Path = "/subs/b.vtt";
  bare.Error = "-rename failed";
  EXPECT_EQ(encoded({}, "json"), "[]");
  EXPECT_EQ(encoded({full(), bare}, "json"),
            "[\n"
            "  {\n"
            "    \"path\": \"/subs/A \\u0026 B \\u003c1\\u003e.srt\",\n"
            "    \"issues\": [\n"
            "      {\n"
            "        \"code\": \"overlap\",\n"
            "        \"entry\": 3,\n"
            "        \"message\": \"Overlaps the next cue\",\n"
            "        \"severity\": \"warning\"\n"
            "      },\n"
            "      {\n"
            "        \"code\": \"long_line\",\n"
            "        \"entry\": 4,\n"
            "        \"message\": \"Line over 42 characters\",\n"
            "        \"severity\": \"warning\"\n"
            "      }\n"
            "    ],\n"
            "    \"repairs\": [\n"
            "      \"Removed 2 empty cues\",\n"
            "      \"Renumbered\"\n"
            "    ],\n"
            "    \"originalCount\": 12,\n"
            "    \"finalCount\": 10,\n"
            "    \"output\": \"/out/A_fixed.srt\"\n"
            "  },\n"
            "  {\n"
            "    \"path\": \"/subs/b.vtt\",\n"
            "    \"issues\": [],\n"
            "    \"repairs\": [],\n"
            "    \"originalCount\": 0,\n"
            "    \"finalCount\": 0,\n"
            "    \"output\": \"\",\n"
            "    \"error\": \"-rename failed\"\n"
            "  }\n"
            "]");
}

TEST(ReportTest, JSONWithInvalidUTF8StillEncodes) {
  Report r;
  r.Path = "/subs/\xE9t\xE9.srt";
  EXPECT_NE(encoded({r}, "json").find("\"/subs/\xEF\xBF\xBDt\xEF\xBF\xBD.srt\""),
            std::string::npos);
}

TEST(ReportTest, CSV) {
  const std::string header = "source,original_entries,final_entries,issues,repairs,output,error\n";
  EXPECT_EQ(encoded({}, "csv"), header);
  EXPECT_EQ(encoded({full()}, "csv"),
            header +
                "/subs/A & B <1>.srt,12,10,overlap[3]: Overlaps the next cue; long_line[4]: Line "
                "over 42 characters,Removed 2 empty cues; Renumbered,/out/A_fixed.srt,\n");
}

TEST(ReportTest, CSVCells) {
  struct Case {
    std::string name, path, want;
  };
  const std::vector<Case> cases = {
      {"plain", "a.srt", "a.srt"},
      {"comma", "a,b.srt", "\"a,b.srt\""},
      {"double quote doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
      {"line feed", "a\nb", "\"a\nb\""},
      {"carriage return inside", "a\rb", "\"a\rb\""},
      {"leading space", " a", "\" a\""},
      {"leading no-break space", "\xC2\xA0" "a", "\"\xC2\xA0" "a\""},
      {"formula", "=1+2", "'=1+2"},
      {"plus", "+33", "'+33"},
      {"minus", "-rename failed", "'-rename failed"},
      {"at sign", "@SUM(A1)", "'@SUM(A1)"},
      {"leading tab", "\t=1+2", "'\t=1+2"},
      {"leading carriage return", "\r=1", "\"'\r=1\""},
      {"guard then quotes", "=a,b", "\"'=a,b\""},
      {"minus inside", "a-b", "a-b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Report r;
    r.Path = c.path;
    r.Error = c.path;
    std::string out = encoded({r}, "csv");
    std::string row = out.substr(out.find('\n') + 1);
    EXPECT_EQ(row, c.want + ",0,0,,,," + c.want + "\n");
  }
}

TEST(ReportTest, UnknownFormat) {
  for (const std::string format : {"xml", "JSON", ""}) {
    SCOPED_TRACE(format);
    auto out = Encode({full()}, format);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message, "unsupported report format");
  }
}

}  // namespace
}  // namespace lumora::report
