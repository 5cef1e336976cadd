// The JSON-RPC 2.0 edge that every host speaks: the window (bridge.js over WebKit's message
// handler), the test host (bridge.js over HTTP) and `lumora-cli rpc` (one message per line).
// Hosts stay thin: they move message texts and say how to run one request; reading,
// checking, error codes and replies are here, with one set of rules.
//
//   request    {"jsonrpc":"2.0","id":7,"method":"GetFile","params":["/a.srt",0]}
//   result     {"jsonrpc":"2.0","id":7,"result":{...}}
//   error      {"jsonrpc":"2.0","id":7,"error":{"code":-32000,"message":"select a file"}}
//   event      {"jsonrpc":"2.0","method":"progress","params":{...}}
//
// Rules: a message is one request or a batch (a non-empty array of requests, answered by an
// array of the replies that are due, in order). "jsonrpc" must be "2.0"; "method" a string;
// "params" an array, or absent or null for none. "id" is a string, a number or null, echoed
// exactly as it was written (123456789012345678901234567890 comes back as those digits); a
// request without "id" is a notification: it runs and gets no reply. A message that cannot
// be read, or a request that breaks a rule, is answered with an error (id null when its id
// could not be read) and not run. JSON nested deeper than text::kMaxDepth is not read.
// Pure functions; thread-safe.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dispatch.h"
#include "text/json.h"

namespace lumora::rpc {

enum Code : int {
  kParseError = -32700,      // the message is not JSON
  kInvalidRequest = -32600,  // not a request
  kMethodNotFound = -32601,
  kInvalidParams = -32602,   // params not a list, or wrong arguments
  kInternalError = -32603,   // a library failure while running the call
  kServiceError = -32000,    // the service's own message, unchanged
};

struct Fault {
  int code = kServiceError;
  std::string message;
};

// A call's result as JSON text, or why it failed.
using Outcome = std::expected<std::string, Fault>;

struct Request {
  std::string id;      // the id's JSON text as written; empty for a notification
  std::string method;
  text::Json params;   // always an array
  std::optional<Fault> fault;  // set when this is not a request to run: it gets this error
};

struct Message {
  std::vector<Request> requests;  // one, unless batch
  bool batch = false;
};

// Reads one message. Never fails: what cannot be read becomes a request with a fault.
Message Read(std::string_view text);

// Runs each request of m that has no fault through call, in order, and writes the reply
// text: one reply, a batch's array, or none when nothing is due (notifications only).
// A call that throws is answered with kInternalError.
using Caller = std::function<Outcome(const Request&)>;
std::optional<std::string> Answer(const Message& m, const Caller& call);
// The replies for a message that will not be run (the host is closing): fault for each.
std::optional<std::string> Refuse(const Message& m, const Fault& fault);

// One reply's text; id is JSON text ("null" when unknown).
std::string Reply(std::string_view id, const Outcome& out);
// The service's answer as an outcome, with the code for each kind of failure.
Outcome FromCall(std::expected<std::string, app::CallError> out);
// A notification from the host (an event of the service).
std::string Event(std::string_view name, const text::Json& payload);

// The page's side of this edge: the bridge script (bridge.js) that defines window.lumora in
// the window and in a browser served by the test host.
std::string_view BridgeScript();

}  // namespace lumora::rpc
