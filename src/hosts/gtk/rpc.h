// The messages between the page's bridge script (bridge.js) and the host.
//   page → host:  {"jsonrpc":"2.0","id":7,"method":"GetFile","params":["/a.srt",0]}
//   host → page:  {"jsonrpc":"2.0","id":7,"result":{...}}
//                 {"jsonrpc":"2.0","id":7,"error":{"code":-32000,"message":"select a file"}}
// The error message is the service's text unchanged; the page rejects its promise with it.
// Pure functions; no GTK.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "app/dispatch.h"
#include "text/error.h"
#include "text/json.h"

namespace lumora::gtk {

struct Request {
  text::Json id;        // a number or a string, echoed in the reply
  std::string method;
  text::Json params;    // always an array ([] when the page sent none)
};

// A request that could not be read. When `id` is not null the page is still waiting for an
// answer, and ErrorReply(id, ...) must be sent so its promise settles.
struct BadRequest {
  text::Json id;
  std::string message;
};

std::expected<Request, BadRequest> ParseRequest(std::string_view message);

// JSON-RPC error codes: a request the host could not read, and each kind of failed call.
inline constexpr int kInvalidRequest = -32600;
int ErrorCode(app::CallError::Kind kind);

text::Json ResultReply(const text::Json& id, text::Json result);
text::Json ErrorReply(const text::Json& id, int code, std::string_view message);
// The reply to the outcome of one call.
text::Json ReplyTo(const text::Json& id, const std::expected<text::Json, app::CallError>& out);
// The same reply as Dump(ReplyTo(...)), for a result already written as JSON text.
std::string ReplyText(const text::Json& id, const std::expected<std::string, app::CallError>& out);

}  // namespace lumora::gtk
