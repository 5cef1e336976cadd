#include "text/json.h"

#include <gtest/gtest.h>

namespace lumora::text {
namespace {

TEST(JSON, DumpNeverThrowsOnInvalidUTF8) {
  Json j = {{"t", std::string("a\xff" "b")}};
  EXPECT_EQ(Dump(j), "{\"t\":\"a\xef\xbf\xbd" "b\"}");
  EXPECT_EQ(Dump(Json::parse(R"({"a":[1,2]})"), 2), "{\n  \"a\": [\n    1,\n    2\n  ]\n}");
}

TEST(JSON, NumberIsWrittenInItsShortestForm) {
  const std::pair<double, const char*> cases[] = {
      {20, "20"}, {23.976, "23.976"}, {-0.5, "-0.5"}, {0, "0"}, {1e300, "1e+300"},
  };
  for (const auto& [x, want] : cases) EXPECT_EQ(Dump(Number(x)), want) << x;
}

TEST(JSON, DumpWithAddsAMemberWrittenBefore) {
  struct Case {
    const char* name;
    Json object;
    std::string key;
    Json value;
  };
  const Case cases[] = {
      {"empty object", Json::object(), "result", Json{{"a", 1}}},
      {"after members", Json{{"jsonrpc", "2.0"}, {"id", 4}}, "result", Json::array({1, "x"})},
      {"null value", Json{{"id", "s"}}, "result", nullptr},
      {"key to escape", Json{{"k", 1}}, "q\"uote", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json whole = c.object;
    whole[c.key] = c.value;
    EXPECT_EQ(DumpWith(c.object, c.key, Dump(c.value)), Dump(whole));
  }
}

TEST(JSON, ReaderMatchesKeysWithoutCaseAndChecksTypes) {
  Json j = Json::parse(R"({"KIND":"offset","offsetMs":-250,"Ratio":1.5,"skip":null,
                          "flag":true,"list":["a","b"],"big":1e3,"huge":18446744073709551615})");
  auto r = Reader::Of(j, "operation");
  ASSERT_TRUE(r);
  std::string kind;
  int64_t offset = 0;
  double ratio = 0;
  std::string skip = "kept";
  bool flag = false;
  std::vector<std::string> list;
  ASSERT_TRUE(r->Get("kind", kind));
  ASSERT_TRUE(r->Get("offsetms", offset));
  ASSERT_TRUE(r->Get("ratio", ratio));
  ASSERT_TRUE(r->Get("skip", skip));
  ASSERT_TRUE(r->Get("flag", flag));
  ASSERT_TRUE(r->Get("list", list));
  EXPECT_EQ(kind, "offset");
  EXPECT_EQ(offset, -250);
  EXPECT_EQ(ratio, 1.5);
  EXPECT_EQ(skip, "kept");
  EXPECT_TRUE(flag);
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));

  struct Case {
    const char* key;
    std::string want;
  } errors[] = {
      {"kind", "operation: kind must be a whole number, not string"},
      {"big", "operation: big must be a whole number, not 1000.0"},
      {"huge", "operation: huge is out of range"},
  };
  for (const auto& c : errors) {
    SCOPED_TRACE(c.key);
    int64_t n = 7;
    auto res = r->Get(c.key, n);
    ASSERT_FALSE(res);
    EXPECT_EQ(res.error().message, c.want);
    EXPECT_EQ(n, 7);
  }
  bool b = false;
  EXPECT_EQ(r->Get("list", b).error().message, "operation: list must be true or false, not array");
  EXPECT_FALSE(Reader::Of(Json::array(), "settings"));
  EXPECT_TRUE(Reader::Of(Json(), "settings"));
}

TEST(JSON, NestingIsLimitedBeforeParsing) {
  struct Case {
    std::string name;
    std::string text;
    bool ok;
  };
  auto deep = [](size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  const Case cases[] = {
      {"at the limit", deep(kMaxDepth), true},
      {"one deeper", deep(kMaxDepth + 1), false},
      {"objects count too", std::string(kMaxDepth + 1, '{') + std::string(kMaxDepth + 1, '}'), false},
      {"70,000 deep", deep(70000), false},
      {"brackets in strings do not count", "[\"" + std::string(1000, '[') + "\\\"\"]", true},
      {"an escaped quote does not end a string", "[\"\\\"" + deep(600) + "\"]", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = ParseJSON(c.text);
    EXPECT_EQ(r.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(r.error().message, "invalid JSON: nested deeper than 512 levels");
    }
  }
}

TEST(JSON, WholeNumbersHoweverWritten) {
  struct Case {
    const char* text;
    std::expected<int64_t, WholeError> want;
  };
  const Case cases[] = {
      {"-250", -250},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::unexpected(WholeError::kOutOfRange)},
      {"1180591620717411303424", std::unexpected(WholeError::kOutOfRange)},
      {"-1180591620717411303424", std::unexpected(WholeError::kOutOfRange)},
      {"1e300", std::unexpected(WholeError::kOutOfRange)},
      {"1.5", std::unexpected(WholeError::kNotWhole)},
      {"1e3", std::unexpected(WholeError::kNotWhole)},
      {"\"1\"", std::unexpected(WholeError::kNotWhole)},
      {"null", std::unexpected(WholeError::kNotWhole)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Whole(Json::parse(c.text)), c.want);
  }
}

TEST(JSON, ParseErrorsAreValues) {
  auto r = ParseJSON("{\"a\":");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().message.starts_with("invalid JSON: "));
  EXPECT_TRUE(ParseJSON("[1]"));
}

}  // namespace
}  // namespace lumora::text
