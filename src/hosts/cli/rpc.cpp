/*
 * Reads JSON-RPC messages line by line and writes replies and events through one shared
 * LineWriter. Serve hands each line to Server, which answers it on the reading thread, or on a
 * thread of its own when it holds host.wait, so that a later Cancel can still be read. The two
 * host methods are handled here and the rest go to the Service. When reading ends, Finish must run
 * to stop the job and collect the waiting threads.
 */
#include "hosts/cli/rpc.h"

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hosts/cli/host_shell.h"
#include "hosts/cli/interrupts.h"
#include "hosts/cli/line_source.h"
#include "hosts/cli/service.h"
#include "rpc/rpc.h"

namespace lumora::cli {
namespace {

using text::Json;

// An empty array passes as an empty list of paths, since no element fails the test.
bool isAnswer(const Json& a) {
  if (a.is_string()) return true;
  if (!a.is_array()) return false;
  for (const auto& p : a) {
    if (!p.is_string()) return false;
  }
  return true;
}

bool waits(const rpc::Message& m) {
  for (const rpc::Request& r : m.requests) {
    if (!r.fault && r.method == "host.wait") return true;
  }
  return false;
}

class Server {
 public:
  // The members are initialised in the order they are declared: out_ before shell_, whose callback
  // writes to it, and shell_ before service_, which starts the App with it.
  Server(LineWriter& out, LineWriter& errors)
      : out_(out),
        shell_([this](std::string_view name, const Json& payload) { out_.Write(rpc::Event(name, payload)); },
               [&errors](const app::MessageDialog& d) {
                 errors.Write("lumora-cli: " + d.title + ": " + d.message);
               }),
        service_(shell_) {}

  void Line(std::string_view line);
  // Cancels the running job and waits for it and for every pending reply.
  void Finish();

 private:
  void answer(const rpc::Message& m);
  rpc::Outcome invoke(const rpc::Request& r);
  rpc::Outcome queueAnswer(const Json& params);
  rpc::Outcome wait(const Json& params);

  LineWriter& out_;
  HostShell shell_;
  Service service_;
  std::mutex waitersMu_;
  std::vector<std::jthread> waiters_;  // messages answered once the job ends
};

void Server::Line(std::string_view line) {
  if (line.find_first_not_of(" \t\r") == std::string_view::npos) return;
  rpc::Message m = rpc::Read(line);
  if (!waits(m)) return answer(m);
  std::lock_guard lock(waitersMu_);
  waiters_.emplace_back([this, m = std::move(m)] { answer(m); });
}

void Server::answer(const rpc::Message& m) {
  auto reply = rpc::Answer(m, [this](const rpc::Request& r) { return invoke(r); });
  if (reply) out_.Write(*reply);
}

void Server::Finish() {
  // Stopping the job comes first, because the waiting threads return only once no job runs;
  // joining them earlier would last as long as the job.
  service_.Stop();
  std::vector<std::jthread> waiters;
  {
    std::lock_guard lock(waitersMu_);
    waiters.swap(waiters_);
  }
  waiters.clear();  // joins each
}

rpc::Outcome Server::invoke(const rpc::Request& r) {
  if (r.method == "host.answer") return queueAnswer(r.params);
  if (r.method == "host.wait") return wait(r.params);
  return rpc::FromCall(service_.CallText(r.method, r.params));
}

rpc::Outcome Server::queueAnswer(const Json& params) {
  if (params.size() != 1 || !isAnswer(params[0])) {
    return std::unexpected(rpc::Fault{
        rpc::kInvalidParams, "host.answer takes one argument: a button label, a path or a list of paths"});
  }
  shell_.Answer(params[0]);
  // An Outcome carries JSON text, so this is the JSON value null and not a string.
  return std::string("null");
}

rpc::Outcome Server::wait(const Json& params) {
  if (!params.empty()) {
    return std::unexpected(rpc::Fault{rpc::kInvalidParams, "host.wait takes no arguments"});
  }
  return text::Dump(service_.Wait());
}

}  // namespace

int Serve(int in, LineWriter& out, LineWriter& errors) {
  // lines is declared before interrupts, whose callback refers to it, and so outlives that
  // callback.
  LineSource lines(in);
  Server server(out, errors);
  // A signal ends the reading as end of input does; a second one ends the process.
  Interrupts interrupts([&lines] { lines.Stop(); });
  std::string line;
  while (lines.Next(line)) server.Line(line);
  server.Finish();
  return 0;
}

}  // namespace lumora::cli
