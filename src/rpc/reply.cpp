// Running a message's requests and writing the replies.
#include <exception>
#include <utility>

#include "rpc/rpc.h"

namespace lumora::rpc {
namespace {

constexpr std::string_view kHead = R"({"jsonrpc":"2.0","id":)";

Outcome run(const Caller& call, const Request& r) {
  try {
    return call(r);
  } catch (const std::exception& e) {
    return std::unexpected(Fault{kInternalError, std::string("internal error: ") + e.what()});
  }
}

// The replies due for m, each from outcome(request); requests without an id get none.
template <class F>
std::optional<std::string> replies(const Message& m, F outcome) {
  std::string out;
  size_t count = 0;
  for (const Request& r : m.requests) {
    Outcome o = outcome(r);
    if (r.id.empty()) continue;
    out += count++ == 0 ? "" : ",";
    out += Reply(r.id, o);
  }
  if (count == 0) return std::nullopt;
  if (m.batch) return "[" + out + "]";
  return out;
}

}  // namespace

std::optional<std::string> Answer(const Message& m, const Caller& call) {
  return replies(m, [&call](const Request& r) -> Outcome {
    if (r.fault) return std::unexpected(*r.fault);
    return run(call, r);
  });
}

std::optional<std::string> Refuse(const Message& m, const Fault& fault) {
  return replies(m, [&fault](const Request& r) -> Outcome {
    return std::unexpected(r.fault ? *r.fault : fault);
  });
}

std::string Reply(std::string_view id, const Outcome& out) {
  std::string body = out ? *out : text::Dump(text::Json{{"code", out.error().code},
                                                        {"message", out.error().message}});
  std::string_view key = out ? R"(,"result":)" : R"(,"error":)";
  std::string reply;
  reply.reserve(kHead.size() + id.size() + key.size() + body.size() + 1);
  reply += kHead;
  reply += id;
  reply += key;
  reply += body;
  reply += '}';
  return reply;
}

Outcome FromCall(std::expected<std::string, app::CallError> out) {
  if (out) return std::move(*out);
  int code = kServiceError;
  switch (out.error().kind) {
    case app::CallError::Kind::kUnknownMethod: code = kMethodNotFound; break;
    case app::CallError::Kind::kBadParams: code = kInvalidParams; break;
    case app::CallError::Kind::kInternal: code = kInternalError; break;
    case app::CallError::Kind::kService: break;
  }
  return std::unexpected(Fault{code, std::move(out.error().message)});
}

std::string Event(std::string_view name, const text::Json& payload) {
  text::Json j = text::Json::object();
  j["jsonrpc"] = "2.0";
  j["method"] = name;
  j["params"] = payload;
  return text::Dump(j);
}

}  // namespace lumora::rpc
