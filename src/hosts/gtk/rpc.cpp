/*
 * Turns message text from the page into a checked request, and the outcome of a call into a
 * JSON-RPC 2.0 reply. The id is checked before the other members, because an error can only be
 * answered once it is known. Success and error replies start from the same envelope and differ in
 * the one member added to it.
 */
#include "hosts/gtk/rpc.h"

namespace lumora::gtk {

namespace {

// 7 and "a" pass; 1.5, true and null do not.
bool validId(const text::Json& id) { return id.is_number_integer() || id.is_string(); }

// {"jsonrpc":"2.0","id":id}, the start of every reply.
text::Json envelope(const text::Json& id) {
  text::Json reply = text::Json::object();
  reply["jsonrpc"] = "2.0";
  reply["id"] = id;
  return reply;
}

}  // namespace

std::expected<Request, BadRequest> ParseRequest(std::string_view message) {
  auto parsed = text::ParseJSON(message);
  if (!parsed) return std::unexpected(BadRequest{nullptr, "invalid request: " + parsed.error().message});
  const text::Json& j = *parsed;
  if (!j.is_object()) return std::unexpected(BadRequest{nullptr, "invalid request: not an object"});
  auto id = j.find("id");
  if (id == j.end() || !validId(*id)) {
    return std::unexpected(BadRequest{nullptr, "invalid request: missing id"});
  }
  auto method = j.find("method");
  if (method == j.end() || !method->is_string()) {
    // From here on the id is known, so it travels with the error and the page can be answered.
    return std::unexpected(BadRequest{*id, "invalid request: missing method"});
  }
  // Starts with an empty list, so a missing params and an explicit null both end as [].
  Request r{*id, method->get<std::string>(), text::Json::array()};
  auto params = j.find("params");
  if (params != j.end() && !params->is_null()) {
    if (!params->is_array()) {
      return std::unexpected(BadRequest{*id, "invalid request: params must be a list"});
    }
    r.params = *params;
  }
  return r;
}

int ErrorCode(app::CallError::Kind kind) {
  switch (kind) {
    case app::CallError::Kind::kUnknownMethod: return -32601;
    case app::CallError::Kind::kBadParams: return -32602;
    // Leaves the switch for -32000, which JSON-RPC reserves for errors the server defines.
    case app::CallError::Kind::kService: break;
  }
  return -32000;
}

text::Json ResultReply(const text::Json& id, text::Json result) {
  text::Json reply = envelope(id);
  reply["result"] = std::move(result);
  return reply;
}

text::Json ErrorReply(const text::Json& id, int code, std::string_view message) {
  text::Json reply = envelope(id);
  reply["error"] = {{"code", code}, {"message", std::string(message)}};
  return reply;
}

text::Json ReplyTo(const text::Json& id, const std::expected<text::Json, app::CallError>& out) {
  if (out) return ResultReply(id, *out);
  return ErrorReply(id, ErrorCode(out.error().kind), out.error().message);
}

std::string ReplyText(const text::Json& id, const std::expected<std::string, app::CallError>& out) {
  // A failure is built just as in ReplyTo; only a success takes the text route, so *out must
  // already be valid JSON.
  if (!out) return text::Dump(ErrorReply(id, ErrorCode(out.error().kind), out.error().message));
  return text::DumpWith(envelope(id), "result", *out);
}

}  // namespace lumora::gtk
