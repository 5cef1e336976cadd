// The cues of a time range for the media pane: which cues, their issues, the bound, and
// answers that follow the file's changes.
#include "app_fixture.h"
#include "operation_builders.h"

namespace lumora::app::testing {
namespace {

using text::Json;

struct Span {
  int64_t number, start, end;
  bool operator==(const Span&) const = default;
};

std::vector<Span> Spans(const CueRange& r) {
  std::vector<Span> out;
  for (const CueSpan& c : r.Cues) out.push_back({c.Number, c.Start, c.End});
  return out;
}

TEST_F(AppTest, CuesInRangeGivesTheCuesThatOverlapIt) {
  // 1: 1-2 s, 2: 10-11 s (out of order), 3: 4-5 s, 4: 20-60 s (long), 5: 30-31 s (inside 4).
  std::string a = File("a.srt",
                       "1\n00:00:01,000 --> 00:00:02,000\none\n\n"
                       "2\n00:00:10,000 --> 00:00:11,000\nten\n\n"
                       "3\n00:00:04,000 --> 00:00:05,000\nfour\n\n"
                       "4\n00:00:20,000 --> 00:01:00,000\nlong\n\n"
                       "5\n00:00:30,000 --> 00:00:31,000\nthirty\n\n");
  Import({a});
  struct Case {
    std::string name;
    int64_t start, end;
    std::vector<Span> want;
  };
  const Case cases[] = {
      {"the whole file, by start",
       0,
       100000,
       {{1, 1000, 2000}, {3, 4000, 5000}, {2, 10000, 11000}, {4, 20000, 60000}, {5, 30000, 31000}}},
      {"before the first cue", 0, 1000, {}},
      {"reaching into the first cue", 0, 1001, {{1, 1000, 2000}}},
      {"after the last end", 60000, 90000, {}},
      {"the last moment of the last cue", 59999, 90000, {{4, 20000, 60000}}},
      {"a range inside a long cue: the cue that spans it", 40000, 45000, {{4, 20000, 60000}}},
      {"a range holding a cue inside a long one",
       29000,
       32000,
       {{4, 20000, 60000}, {5, 30000, 31000}}},
      {"between cues: none", 6000, 9000, {}},
      {"an empty range: none", 4500, 4500, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = app->CuesInRange(a, c.start, c.end);
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(Spans(*got), c.want);
    EXPECT_FALSE(got->More);
  }
  EXPECT_EQ(app->CuesInRange(a, 5000, 4000).error().message, "invalid time range");
  EXPECT_EQ(app->CuesInRange("/nowhere.srt", 0, 1000).error().message, "file is not in the queue");

  // Through the call table, as the page reads it.
  auto json = Call(*app, "CuesInRange", Json::array({a, 3500, 4500}));
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ(
      text::Dump(*json),
      R"({"cues":[{"number":3,"start":4000,"end":5000,"text":"four","hasIssues":true}],"more":false})");
}

TEST_F(AppTest, CuesInRangeAreBoundedInCount) {
  std::string a = File("a.srt", Srt(static_cast<int>(kCueRangeLimit) + 1));
  Import({a});
  auto all = app->CuesInRange(a, 0, 10'000'000);
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->Cues.size(), kCueRangeLimit);
  EXPECT_TRUE(all->More);
  EXPECT_EQ(all->Cues.front().Number, 1);
  EXPECT_EQ(all->Cues.back().Number, static_cast<int64_t>(kCueRangeLimit));
  // Without the first cue the rest fit.
  auto rest = app->CuesInRange(a, 1500, 10'000'000);
  EXPECT_EQ(rest->Cues.size(), kCueRangeLimit);
  EXPECT_FALSE(rest->More);
  EXPECT_EQ(rest->Cues.back().Text, "line " + std::to_string(kCueRangeLimit + 1));
}

TEST_F(AppTest, CuesInRangeFollowTheDocumentAndItsIssues) {
  // Cue 2 is too short (an issue); cue 3 has a line of 29 characters.
  std::string a = File("a.srt",
                       "1\n00:00:01,000 --> 00:00:02,000\none\n\n"
                       "2\n00:00:03,000 --> 00:00:03,300\nshort\n\n"
                       "3\n00:00:05,000 --> 00:00:08,000\nA line of twenty-nine letters\n\n");
  Import({a});
  auto flags = [&] {
    auto got = app->CuesInRange(a, 0, 10000);
    std::vector<bool> out;
    if (got) {
      for (const CueSpan& c : got->Cues) out.push_back(c.HasIssues);
    }
    return out;
  };
  auto spans = [&](int64_t start, int64_t end) {
    auto got = app->CuesInRange(a, start, end);
    return got ? Spans(*got) : std::vector<Span>{{-1, -1, -1}};
  };
  EXPECT_EQ(flags(), (std::vector<bool>{false, true, false}));

  // Other limits and a rescan: the long line becomes an issue of cue 3.
  settings::Settings tight;
  tight.MaxChars = 10;
  ASSERT_TRUE(app->SaveSettings(tight).has_value());
  ASSERT_TRUE(app->Scan("").has_value());
  EXPECT_EQ(flags(), (std::vector<bool>{false, true, true}));

  // A change moves every cue; undo brings them back.
  ASSERT_TRUE(app->Apply(a, fixtures::offset(10000)).has_value());
  EXPECT_EQ(spans(0, 10000), (std::vector<Span>{}));
  EXPECT_EQ(spans(11000, 12000), (std::vector<Span>{{1, 11000, 12000}}));
  ASSERT_TRUE(app->History(a, false).has_value());
  EXPECT_EQ(spans(0, 2000), (std::vector<Span>{{1, 1000, 2000}}));
  EXPECT_EQ(flags(), (std::vector<bool>{false, true, true}));
}

}  // namespace
}  // namespace lumora::app::testing
