#include "hosts/cli/rpc.h"

#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "hosts/cli/host_shell.h"
#include "hosts/cli/service.h"

namespace lumora::cli {
namespace {

using text::Json;

enum Code : int {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kServiceError = -32000,
};

struct Fault {
  int code;
  std::string message;
};

// A call's result as JSON text, or why it failed.
using Outcome = std::expected<std::string, Fault>;

struct Request {
  Json id;  // null when absent
  bool notification = false;
  std::string method;
  Json params;  // always an array
};

Json envelope() {
  Json j = Json::object();
  j["jsonrpc"] = "2.0";
  return j;
}

// The reply as text; a result already written is placed as it is, never parsed again.
std::string replyTo(const Json& id, const Outcome& outcome) {
  Json j = envelope();
  j["id"] = id;
  if (outcome) return text::DumpWith(j, "result", *outcome);
  j["error"] = Json{{"code", outcome.error().code}, {"message", outcome.error().message}};
  return text::Dump(j);
}

std::expected<Request, Fault> readRequest(const Json& j, Json& id) {
  if (!j.is_object()) return std::unexpected(Fault{kInvalidRequest, "a request must be an object"});
  Request r;
  auto idIt = j.find("id");
  r.notification = idIt == j.end();
  if (!r.notification) {
    if (!idIt->is_null() && !idIt->is_string() && !idIt->is_number()) {
      return std::unexpected(Fault{kInvalidRequest, "\"id\" must be a string, a number or null"});
    }
    r.id = *idIt;
    id = r.id;
  }
  auto version = j.find("jsonrpc");
  if (version == j.end() || *version != "2.0") {
    return std::unexpected(Fault{kInvalidRequest, "\"jsonrpc\" must be \"2.0\""});
  }
  auto method = j.find("method");
  if (method == j.end() || !method->is_string()) {
    return std::unexpected(Fault{kInvalidRequest, "\"method\" must be a string"});
  }
  r.method = method->get<std::string>();
  auto params = j.find("params");
  r.params = params == j.end() || params->is_null() ? Json::array() : *params;
  if (!r.params.is_array()) {
    return std::unexpected(Fault{kInvalidParams, "\"params\" must be an array of arguments"});
  }
  return r;
}

int codeOf(app::CallError::Kind kind) {
  switch (kind) {
    case app::CallError::Kind::kUnknownMethod: return kMethodNotFound;
    case app::CallError::Kind::kBadParams: return kInvalidParams;
    case app::CallError::Kind::kService: break;
  }
  return kServiceError;
}

bool isAnswer(const Json& a) {
  if (a.is_string()) return true;
  if (!a.is_array()) return false;
  for (const auto& p : a) {
    if (!p.is_string()) return false;
  }
  return true;
}

class Server {
 public:
  Server(LineWriter& out, LineWriter& errors)
      : out_(out),
        shell_([this](std::string_view name, const Json& payload) { event(name, payload); },
               [&errors](const app::MessageDialog& d) {
                 errors.Write("lumora-cli: " + d.title + ": " + d.message);
               }),
        service_(shell_) {}

  void Line(std::string_view line);
  void Finish() { service_.Stop(); }

 private:
  std::optional<std::string> handle(const Json& request);
  Outcome invoke(const Request& r);
  Outcome answer(const Json& params);
  Outcome wait(const Json& params);

  void event(std::string_view name, const Json& payload) {
    Json j = envelope();
    j["method"] = name;
    j["params"] = payload;
    out_.Write(text::Dump(j));
  }

  LineWriter& out_;
  HostShell shell_;
  Service service_;
};

void Server::Line(std::string_view line) {
  if (line.find_first_not_of(" \t\r") == std::string_view::npos) return;
  auto parsed = text::ParseJSON(line);
  if (!parsed) {
    out_.Write(replyTo(nullptr, std::unexpected(Fault{kParseError, parsed.error().message})));
    return;
  }
  if (!parsed->is_array()) {
    if (auto reply = handle(*parsed)) out_.Write(*reply);
    return;
  }
  if (parsed->empty()) {
    out_.Write(replyTo(nullptr, std::unexpected(Fault{kInvalidRequest, "an empty batch"})));
    return;
  }
  std::string replies;
  for (const auto& request : *parsed) {
    if (auto reply = handle(request)) {
      replies += replies.empty() ? '[' : ',';
      replies += *reply;
    }
  }
  if (!replies.empty()) out_.Write(replies + ']');
}

std::optional<std::string> Server::handle(const Json& j) {
  Json id = nullptr;
  auto request = readRequest(j, id);
  if (!request) return replyTo(id, std::unexpected(request.error()));
  Outcome outcome = invoke(*request);
  if (request->notification) return std::nullopt;
  return replyTo(request->id, outcome);
}

Outcome Server::invoke(const Request& r) {
  if (r.method == "host.answer") return answer(r.params);
  if (r.method == "host.wait") return wait(r.params);
  auto result = service_.CallText(r.method, r.params);
  if (!result) return std::unexpected(Fault{codeOf(result.error().kind), result.error().message});
  return std::move(*result);
}

Outcome Server::answer(const Json& params) {
  if (params.size() != 1 || !isAnswer(params[0])) {
    return std::unexpected(Fault{
        kInvalidParams, "host.answer takes one argument: a button label, a path or a list of paths"});
  }
  shell_.Answer(params[0]);
  return std::string("null");
}

Outcome Server::wait(const Json& params) {
  if (!params.empty()) {
    return std::unexpected(Fault{kInvalidParams, "host.wait takes no arguments"});
  }
  return text::Dump(service_.Wait());
}

}  // namespace

int Serve(std::istream& in, LineWriter& out, LineWriter& errors) {
  Server server(out, errors);
  std::string line;
  while (std::getline(in, line)) server.Line(line);
  server.Finish();
  return 0;
}

}  // namespace lumora::cli
