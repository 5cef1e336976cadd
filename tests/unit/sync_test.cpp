#include "sync/sync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace lumora::sync {
namespace {

using Times = std::vector<std::pair<int64_t, int64_t>>;
using Correction = std::function<Result<void>(model::Document&)>;

model::Document docOf(const Times& times) {
  model::Document d;
  d.Format = "srt";
  int64_t n = 0;
  for (auto [s, e] : times) {
    model::Entry entry;
    entry.Index = ++n;
    entry.Start = s;
    entry.End = e;
    entry.Text = "line " + std::to_string(n);
    d.Entries.push_back(entry);
  }
  d.ParseIssues.push_back({"bom", 0, "BOM", "warning"});
  return d;
}

Times timesOf(const model::Document& d) {
  Times t;
  for (const auto& e : d.Entries) t.emplace_back(e.Start, e.End);
  return t;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
  std::string name;
  Times input;
  Correction run;
  Times want;       // times after success
  std::string err;  // or the exact refusal
};

void check(const Case& c) {
  SCOPED_TRACE(c.name);
  model::Document doc = docOf(c.input);
  model::Document before = doc;
  auto r = c.run(doc);
  if (!c.err.empty()) {
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, c.err);
    EXPECT_EQ(doc, before);
    return;
  }
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(timesOf(doc), c.want);
  // Nothing but the times changes.
  for (size_t i = 0; i < doc.Entries.size(); ++i) {
    EXPECT_EQ(doc.Entries[i].Index, before.Entries[i].Index);
    EXPECT_EQ(doc.Entries[i].Text, before.Entries[i].Text);
  }
  EXPECT_EQ(doc.ParseIssues, before.ParseIssues);
}

Correction offset(double ms) {
  return [ms](model::Document& d) { return Linear(d, 1, ms); };
}
Correction linear(double scale, double ms) {
  return [=](model::Document& d) { return Linear(d, scale, ms); };
}

const std::string kOutside = " would move outside 0\u20131,000,000,000 seconds; no changes applied";
const std::string kFinite = "timing correction must be finite and forward-moving";

TEST(Linear, MovesEveryEntryOrNone) {
  const std::vector<Case> cases = {
      {"offset", {{1000, 2000}}, offset(1500), {{2500, 3500}}, ""},
      {"half rounds up", {{1000, 1200}}, offset(0.5), {{1001, 1201}}, ""},
      {"negative half rounds away from zero", {{1001, 1200}}, offset(-0.5), {{1001, 1200}}, ""},
      {"scale", {{1000, 3000}, {4000, 5000}}, linear(2, -1000), {{1000, 5000}, {7000, 9000}}, ""},
      {"exactly zero passes", {{500, 600}}, offset(-500), {{0, 100}}, ""},
      {"exactly the limit passes",
       {{999999999000, 999999999500}},
       offset(500),
       {{999999999500, 1000000000000}},
       ""},
      {"empty document", {}, offset(-1e9), {}, ""},
      {"below zero before rounding", {{0, 100}}, offset(-0.4), {}, "entry 1" + kOutside},
      {"first entry fails, none moves",
       {{500, 900}, {5000, 6000}},
       offset(-1000),
       {},
       "entry 1" + kOutside},
      {"later entry fails, none moves",
       {{1000, 2000}, {999999999000, 999999999900}},
       offset(200),
       {},
       "entry 2" + kOutside},
      {"overflowing product", {{1000, 2000}}, linear(1e300, 0), {}, "entry 1" + kOutside},
      {"zero scale", {{1000, 2000}}, linear(0, 0), {}, kFinite},
      {"negative scale", {{1000, 2000}}, linear(-1, 5000), {}, kFinite},
      {"NaN scale", {{1000, 2000}}, linear(kNaN, 0), {}, kFinite},
      {"infinite scale", {{1000, 2000}}, linear(kInf, 0), {}, kFinite},
      {"NaN offset", {{1000, 2000}}, offset(kNaN), {}, kFinite},
      {"infinite offset on empty document", {}, offset(-kInf), {}, kFinite},
  };
  for (const auto& c : cases) check(c);
}

TEST(Linear, RefusesInvalidEntryByPosition) {
  model::Document doc = docOf({{1000, 2000}, {0, 3000}, {4000, 5000}});
  doc.Entries[1].Index = 7;
  doc.Entries[1].Invalid = true;
  model::Document before = doc;
  for (const Correction& run : {offset(0), linear(2, 0)}) {
    auto r = run(doc);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, "entry 2 has an invalid timestamp");
    EXPECT_EQ(doc, before);
  }
  // An earlier entry out of bounds is reported first.
  auto r = Linear(doc, 1, -1500);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "entry 1" + kOutside);
}

TEST(TwoPoint, MapsReferencesOntoTargets) {
  auto two = [](double a, double b, double c, double d) -> Correction {
    return [=](model::Document& doc) { return TwoPoint(doc, a, b, c, d); };
  };
  const std::string kOrder = "second reference times must follow the first references";
  const std::vector<Case> cases = {
      {"acts as an offset",
       {{1000, 2000}, {60000, 61000}},
       two(1000, 1500, 60000, 60500),
       {{1500, 2500}, {60500, 61500}},
       ""},
      {"stretch",
       {{1000, 2000}, {3000, 4000}},
       two(1000, 1000, 3000, 5000),
       {{1000, 3000}, {5000, 7000}},
       ""},
      {"a equal to c", {{1000, 2000}}, two(1000, 1500, 1000, 2500), {}, kOrder},
      {"b after d", {{1000, 2000}}, two(1000, 3000, 2000, 2500), {}, kOrder},
      {"NaN passes the order check", {{1000, 2000}}, two(kNaN, 0, 1000, 2000), {}, kFinite},
      {"out of bounds", {{0, 1000}}, two(1000, 0, 2000, 500), {}, "entry 1" + kOutside},
  };
  for (const auto& c : cases) check(c);
}

TEST(FPS, ScalesByRateRatio) {
  auto fps = [](double from, double to) -> Correction {
    return [=](model::Document& d) { return FPS(d, from, to); };
  };
  const std::string kPositive = "FPS values must be positive";
  const std::vector<Case> cases = {
      {"same rate", {{1001, 59999}}, fps(25, 25), {{1001, 59999}}, ""},
      {"23.976 to 25",
       {{1001, 59999}, {3600000, 3600001}},
       fps(23.976, 25),
       {{960, 57541}, {3452544, 3452545}},
       ""},
      {"25 to 23.976 lengthens", {{960, 1000}}, fps(25, 23.976), {{1001, 1043}}, ""},
      {"from zero", {{1000, 2000}}, fps(0, 25), {}, kPositive},
      {"negative target", {{1000, 2000}}, fps(25, -1), {}, kPositive},
      {"zero on empty document", {}, fps(25, 0), {}, kPositive},
      {"NaN rate", {{1000, 2000}}, fps(kNaN, 25), {}, kFinite},
      {"infinite rate", {{1000, 2000}}, fps(25, kInf), {}, kFinite},
  };
  for (const auto& c : cases) check(c);
}

}  // namespace
}  // namespace lumora::sync
