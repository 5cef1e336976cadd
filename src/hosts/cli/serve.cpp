#include "hosts/cli/serve.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stop_token>
#include <string>
#include <system_error>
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
  void answerWaiting(std::stop_token stop);
  rpc::Outcome invoke(const rpc::Request& r);
  rpc::Outcome queueAnswer(const Json& params);
  rpc::Outcome wait(const Json& params);

  LineWriter& out_;
  HostShell shell_;
  Service service_;
  // Messages holding host.wait, answered in order by one thread once no job runs, so that
  // however many wait, they cost no thread each.
  std::mutex waitersMu_;
  std::condition_variable_any waiting_;
  std::deque<rpc::Message> waiters_;
  bool noThread_ = false;  // set when host.wait cannot be answered aside
  std::jthread answerer_;  // last: stopped and joined first
};

void Server::Line(std::string_view line) {
  if (line.find_first_not_of(" \t\r") == std::string_view::npos) return;
  rpc::Message m = rpc::Read(line);
  if (!waits(m)) return answer(m);
  {
    std::lock_guard lock(waitersMu_);
    if (!answerer_.joinable() && !noThread_) {
      try {
        answerer_ = std::jthread([this](std::stop_token stop) { answerWaiting(stop); });
      } catch (const std::system_error&) {
        noThread_ = true;
      }
    }
    if (!noThread_) {
      waiters_.push_back(std::move(m));
      waiting_.notify_one();
      return;
    }
  }
  answer(m);  // host.wait answers with an error (see wait)
}

void Server::answerWaiting(std::stop_token stop) {
  std::unique_lock lock(waitersMu_);
  for (;;) {
    // Finish requests the stop only after the job ended, so what is queued then is answered.
    waiting_.wait(lock, stop, [this] { return !waiters_.empty(); });
    if (waiters_.empty()) return;
    rpc::Message m = std::move(waiters_.front());
    waiters_.pop_front();
    lock.unlock();
    answer(m);
    lock.lock();
  }
}

void Server::answer(const rpc::Message& m) {
  auto reply = rpc::Answer(m, [this](const rpc::Request& r) { return invoke(r); });
  if (reply) out_.Write(*reply);
}

void Server::Finish() {
  service_.Stop();
  std::jthread answerer;
  {
    std::lock_guard lock(waitersMu_);
    answerer.swap(answerer_);
  }
  answerer = {};  // requests the stop and joins, once every waiting message is answered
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
  return std::string("null");
}

rpc::Outcome Server::wait(const Json& params) {
  if (!params.empty()) {
    return std::unexpected(rpc::Fault{rpc::kInvalidParams, "host.wait takes no arguments"});
  }
  if (noThread_) {
    return std::unexpected(rpc::Fault{rpc::kServiceError,
                                      "host.wait: no thread could be started to wait on"});
  }
  return text::Dump(service_.Wait());
}

}  // namespace

int Serve(int in, LineWriter& out, LineWriter& errors) {
  LineSource lines(in, kMaxRequestLine);
  Server server(out, errors);
  // A signal ends the reading as end of input does; a second one ends the process.
  Interrupts interrupts([&lines] { lines.Stop(); });
  std::string line;
  bool tooLong = false;
  while (lines.Next(line, tooLong)) {
    if (!tooLong) {
      server.Line(line);
      continue;
    }
    out.Write(rpc::Reply("null", std::unexpected(rpc::Fault{
                                     rpc::kInvalidRequest, "a request line may hold at most " +
                                                               std::to_string(kMaxRequestLine >> 20) +
                                                               " MiB"})));
  }
  server.Finish();
  return 0;
}

}  // namespace lumora::cli
