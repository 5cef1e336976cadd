// The JSON report written piece by piece: the same bytes as a document of the reports
// dumped with two-space indentation, whatever the texts hold and however many issues.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/model.h"
#include "report/report.h"
#include "text/json.h"

namespace lumora::report {
namespace {

using model::Report;
using text::Json;

// The reports as a document, dumped, with "<", ">" and "&" escaped: what the file holds.
std::string reference(const std::vector<Report>& reports) {
  Json all = Json::array();
  for (const Report& r : reports) {
    Json issues = Json::array();
    for (const auto& i : r.Issues) {
      issues.push_back({{"code", i.Code.str()}, {"entry", i.Entry}, {"message", i.Message.str()},
                        {"severity", i.Severity.str()}});
    }
    Json j = {{"path", r.Path}, {"issues", issues}, {"repairs", r.Repairs},
              {"originalCount", r.OriginalCount}, {"finalCount", r.FinalCount},
              {"output", r.Output}};
    if (!r.Error.empty()) j["error"] = r.Error;
    all.push_back(j);
  }
  std::string out;
  for (char c : text::Dump(all, 2)) {
    if (c == '<') out += "\\u003c";
    else if (c == '>') out += "\\u003e";
    else if (c == '&') out += "\\u0026";
    else out += c;
  }
  return out;
}

Report many(size_t n) {
  Report r;
  r.Path = "/subs/long.srt";
  for (size_t i = 0; i < n; ++i) {
    r.Issues.push_back({"cps", static_cast<int64_t>(i + 1), "Reading speed exceeds CPS threshold",
                        "warning"});
  }
  r.OriginalCount = r.FinalCount = static_cast<int64_t>(n);
  return r;
}

TEST(ReportWriterTest, SameBytesAsTheDocument) {
  Report odd;
  odd.Path = "/subs/\x1b]0;title\x07 \"quoted\" \\ tab\there\n.srt";
  odd.Issues = {{"malformed", 0, "invalid timestamp \"\xff\xfe\" <b> & more", "error"},
                {"tags", -1, "caf\xc3\xa9 \xe2\x80\xae rtl \xf0\x9f\x98\x80", "warning"}};
  odd.Repairs = {"Removed 1 empty cue", "bad \xc3 byte"};
  odd.Output = "/out/x\x7f.srt";
  odd.Error = "rename: \x01";
  Report bare;
  bare.Path = "/subs/b.vtt";
  struct Case {
    const char* name;
    std::vector<Report> reports;
  };
  const Case cases[] = {
      {"none", {}},
      {"bare", {bare}},
      {"odd texts", {odd, bare}},
      {"more than one piece", {many(5000), odd, many(3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string written;
    size_t pieces = 0;
    JSONWriter w([&](std::string_view piece) {
      written += piece;
      ++pieces;
    });
    for (const Report& r : c.reports) w.Add(r);
    w.Close();
    EXPECT_EQ(written, reference(c.reports));
    EXPECT_EQ(Encode(c.reports, "json").value_or(""), written);
    if (c.reports.size() == 3) {
      EXPECT_GT(pieces, 1u);  // never one piece for it all
    }
  }
}

}  // namespace
}  // namespace lumora::report
