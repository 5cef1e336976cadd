// The JSON-RPC edge that every host speaks: one table of messages and the exact replies.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "rpc/rpc.h"

namespace lumora::rpc {
namespace {

using text::Json;
using Kind = app::CallError::Kind;

std::string nested(size_t depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

std::string request(std::string_view id, std::string_view method, std::string_view params) {
  return R"({"jsonrpc":"2.0","id":)" + std::string(id) + R"(,"method":")" + std::string(method) +
         R"(","params":)" + std::string(params) + "}";
}

// A stand-in for the service: Echo answers its params; the others fail in each way a call can.
Outcome serve(const Request& r, std::vector<std::string>& ran) {
  ran.push_back(r.method);
  if (r.method == "Echo") return text::Dump(r.params);
  if (r.method == "Refuse") return FromCall(std::unexpected(app::CallError{Kind::kService, "select a file"}));
  if (r.method == "Count") {
    return FromCall(std::unexpected(app::CallError{Kind::kBadParams, "Count takes 1 argument, got 0"}));
  }
  if (r.method == "Throw") throw std::runtime_error("boom");
  if (r.method == "Fault") {
    return FromCall(std::unexpected(app::CallError{Kind::kInternal, "internal error: boom"}));
  }
  return FromCall(std::unexpected(app::CallError{Kind::kUnknownMethod, "unknown method " + r.method}));
}

TEST(Answer, Table) {
  const std::string depthError = "invalid JSON: nested deeper than 512 levels";
  struct Case {
    std::string name;
    std::string message;
    std::optional<std::string> want;  // none: no reply at all
    std::vector<std::string> ran;     // the calls made, in order
  };
  const Case cases[] = {
      {"result", request("7", "Echo", R"(["/a.srt",0])"), R"({"jsonrpc":"2.0","id":7,"result":["/a.srt",0]})",
       {"Echo"}},
      {"string id, params left out", R"({"jsonrpc":"2.0","id":"x","method":"Echo"})",
       R"({"jsonrpc":"2.0","id":"x","result":[]})", {"Echo"}},
      {"null params", request("1", "Echo", "null"), R"({"jsonrpc":"2.0","id":1,"result":[]})", {"Echo"}},
      {"null id", request("null", "Echo", "[]"), R"({"jsonrpc":"2.0","id":null,"result":[]})", {"Echo"}},
      {"id beyond 64 bits comes back as written", request("123456789012345678901234567890", "Echo", "[]"),
       R"({"jsonrpc":"2.0","id":123456789012345678901234567890,"result":[]})", {"Echo"}},
      {"id with a fraction or an exponent as written", request("1.50e0", "Echo", "[]"),
       R"({"jsonrpc":"2.0","id":1.50e0,"result":[]})", {"Echo"}},
      {"negative id", request("-3", "Echo", "[]"), R"({"jsonrpc":"2.0","id":-3,"result":[]})", {"Echo"}},
      {"service error", request("3", "Refuse", "[]"),
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32000,"message":"select a file"}})", {"Refuse"}},
      {"unknown method", request("4", "Explode", "[]"),
       R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"unknown method Explode"}})", {"Explode"}},
      {"wrong arguments", request("5", "Count", "[]"),
       R"({"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"Count takes 1 argument, got 0"}})",
       {"Count"}},
      {"a call that throws", request("6", "Throw", "[]"),
       R"({"jsonrpc":"2.0","id":6,"error":{"code":-32603,"message":"internal error: boom"}})", {"Throw"}},
      {"a library failure the service caught", request("6", "Fault", "[]"),
       R"({"jsonrpc":"2.0","id":6,"error":{"code":-32603,"message":"internal error: boom"}})", {"Fault"}},
      {"notification runs without a reply", R"({"jsonrpc":"2.0","method":"Echo"})", std::nullopt, {"Echo"}},
      {"params not a list", request("8", "Echo", R"({"a":1})"),
       R"({"jsonrpc":"2.0","id":8,"error":{"code":-32602,"message":"\"params\" must be an array of arguments"}})",
       {}},
      {"no method", R"({"jsonrpc":"2.0","id":9})",
       R"({"jsonrpc":"2.0","id":9,"error":{"code":-32600,"message":"\"method\" must be a string"}})", {}},
      {"method not text", R"({"jsonrpc":"2.0","id":9,"method":5})",
       R"({"jsonrpc":"2.0","id":9,"error":{"code":-32600,"message":"\"method\" must be a string"}})", {}},
      {"wrong version", R"({"jsonrpc":"1.0","id":10,"method":"Echo"})",
       R"({"jsonrpc":"2.0","id":10,"error":{"code":-32600,"message":"\"jsonrpc\" must be \"2.0\""}})", {}},
      {"no version", R"({"id":10,"method":"Echo"})",
       R"({"jsonrpc":"2.0","id":10,"error":{"code":-32600,"message":"\"jsonrpc\" must be \"2.0\""}})", {}},
      {"broken notification is still answered", R"({"jsonrpc":"2.0"})",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"\"method\" must be a string"}})", {}},
      {"id not usable", request("[1]", "Echo", "[]"),
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"\"id\" must be a string, a number or null"}})",
       {}},
      {"not an object", "42",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"a request must be an object"}})", {}},
      {"empty batch", "[]",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"an empty batch"}})", {}},
      {"params nested 70,000 deep", request("1", "Echo", "[" + nested(70000) + "]"),
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":")" + depthError + R"("}})", {}},
      {"id nested a million deep", request(std::string(1000000, '{') + std::string(1000000, '}'), "Echo", "[]"),
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":")" + depthError + R"("}})", {}},
      {"brackets inside strings do not count", request("1", "Echo", R"(["[[[[\"[[[["])"),
       R"({"jsonrpc":"2.0","id":1,"result":["[[[[\"[[[["]})", {"Echo"}},
      {"nesting up to the limit is read", request("2", "Echo", nested(510)),
       R"({"jsonrpc":"2.0","id":2,"result":)" + nested(510) + "}", {"Echo"}},
      {"batch: replies in order, none for notifications",
       "[" + request("1", "Echo", "[1]") + R"(,{"jsonrpc":"2.0","method":"Echo"},)" + request("2", "Nope", "[]") +
           ",5]",
       R"([{"jsonrpc":"2.0","id":1,"result":[1]},)"
       R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"unknown method Nope"}},)"
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"a request must be an object"}}])",
       {"Echo", "Echo", "Nope"}},
      {"batch: each id as written, by position",
       "[" + request("1.0", "Echo", "[]") + ",[0.5]," + request("[2.5]", "Echo", "[]") + "," +
           request("2.50", "Echo", "[]") + "]",
       R"([{"jsonrpc":"2.0","id":1.0,"result":[]},)"
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"a request must be an object"}},)"
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"\"id\" must be a string, a number or null"}},)"
       R"({"jsonrpc":"2.0","id":2.50,"result":[]}])",
       {"Echo", "Echo"}},
      {"batch of notifications only", R"([{"jsonrpc":"2.0","method":"Echo"},{"jsonrpc":"2.0","method":"Echo"}])",
       std::nullopt, {"Echo", "Echo"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> ran;
    auto got = Answer(Read(c.message), [&ran](const Request& r) { return serve(r, ran); });
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(ran, c.ran);
  }
}

TEST(Answer, UnreadableJsonIsAParseError) {
  auto got = Answer(Read(R"({"jsonrpc":"2.0","id":1,)"), [](const Request&) -> Outcome { return "null"; });
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->starts_with(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"invalid JSON: )"))
      << *got;
}

TEST(Refuse, AnswersEveryWaitingRequestWithoutRunningIt) {
  Fault closing{kInvalidRequest, "the window is closing"};
  EXPECT_EQ(Refuse(Read(request("7", "Echo", "[]")), closing),
            R"({"jsonrpc":"2.0","id":7,"error":{"code":-32600,"message":"the window is closing"}})");
  EXPECT_EQ(Refuse(Read(R"({"jsonrpc":"2.0","method":"Echo"})"), closing), std::nullopt);
  EXPECT_EQ(Refuse(Read("[" + request("1", "Echo", "[]") + ",3]"), closing),
            R"([{"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"the window is closing"}},)"
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"a request must be an object"}}])");
}

TEST(Event, IsANotification) {
  EXPECT_EQ(Event("progress", Json{{"done", 1}}), R"({"jsonrpc":"2.0","method":"progress","params":{"done":1}})");
}

TEST(BridgeScript, DefinesTheBridgeForBothTransports) {
  std::string_view script = BridgeScript();
  for (std::string_view part : {"'lumora'", "window.webkit.messageHandlers.lumora", "__lumoraHost",
                                "fetch('/rpc'", "new EventSource('/events')", "__lumoraDevhost"}) {
    SCOPED_TRACE(part);
    EXPECT_NE(script.find(part), std::string_view::npos);
  }
}

}  // namespace
}  // namespace lumora::rpc
