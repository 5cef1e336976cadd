#include "hosts/devhost/server.h"

#include <httplib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <memory>
#include <utility>

#include "app/dispatch.h"
#include "app/serving.h"
#include "hosts/devhost/access.h"
#include "rpc/rpc.h"

namespace lumora::devhost {

namespace {

constexpr std::string_view kBridgePath = "/__lumora/bridge.js";
// The charset is named on purpose: the HTTP library compresses a reply of exactly
// "application/json" with Brotli at its slowest setting whenever the browser accepts it,
// which took 8 s for the 4 MB view of a file with 40,000 issues. Loopback gains nothing
// from compression.
constexpr std::string_view kJson = "application/json; charset=utf-8";
// The window's policy, except that the page may talk back to this host.
constexpr std::string_view kPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "font-src 'self'; connect-src 'self'; media-src 'self'; object-src 'none'; "
    "frame-src 'none'; worker-src 'none'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";
// How long an idle event stream waits before it sends a comment to find a closed peer.
constexpr std::chrono::milliseconds kStreamPing{2000};
constexpr size_t kWorkers = 32;

void sendJson(httplib::Response& res, const text::Json& j, int status = 200) {
  res.status = status;
  res.set_content(text::Dump(j), std::string(kJson));
}

void sendText(httplib::Response& res, int status, std::string_view message) {
  res.status = status;
  res.set_content(std::string(message) + "\n", "text/plain; charset=utf-8");
}

uint64_t lastEventId(const httplib::Request& req, uint64_t fallback) {
  std::string v = req.get_header_value("Last-Event-ID");
  uint64_t id = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), id);
  if (v.empty() || ec != std::errc{} || end != v.data() + v.size() || id > fallback) return fallback;
  return id;
}

// A media file open for reading, closed when the last reply using it is done.
struct MediaFile {
  int fd = -1;
  uint64_t size = 0;
  ~MediaFile() {
    if (fd >= 0) ::close(fd);
  }
  // A regular file open for reading, or null.
  static std::shared_ptr<MediaFile> Of(const std::string& path) {
    auto f = std::make_shared<MediaFile>();
    f->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (f->fd < 0 || ::fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    f->size = static_cast<uint64_t>(st.st_size);
    return f;
  }
  // Writes up to length bytes from offset; false when the file cannot give them.
  bool Send(uint64_t offset, size_t length, httplib::DataSink& sink) const {
    std::array<char, 64 * 1024> buf;
    ssize_t got = ::pread(fd, buf.data(), std::min(length, buf.size()), static_cast<off_t>(offset));
    return got > 0 && sink.write(buf.data(), static_cast<size_t>(got));
  }
};

}  // namespace

struct Server::Impl {
  app::App& app;
  TestShell& shell;
  Hub& hub;
  Page page;
  std::string token;
  int port = 0;
  httplib::Server http;

  Impl(app::App& a, TestShell& s, Hub& h, Page p, std::string t)
      : app(a), shell(s), hub(h), page(std::move(p)), token(std::move(t)) {}

  // The token that the request carries, and whether it came in the query.
  bool authorized(const httplib::Request& req, bool& fromQuery) const {
    fromQuery = false;
    if (!LocalHost(req.get_header_value("Host"), port)) return false;
    if (SameToken(req.get_header_value(std::string(kTokenHeader)), token)) return true;
    if (SameToken(CookieValue(req.get_header_value("Cookie"), kTokenCookie), token)) return true;
    if (req.method == "GET" && SameToken(req.get_param_value(std::string(kTokenQuery)), token)) {
      fromQuery = true;
      return true;
    }
    return false;
  }

  void routes() {
    http.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    http.set_payload_max_length(256u << 20);
    // Replies go out at once: with Nagle's algorithm a reply written in two parts waited
    // for the browser's delayed acknowledgement, about 20 ms on every call.
    http.set_tcp_nodelay(true);
    http.set_default_headers({{"Cache-Control", "no-store"},
                              {"X-Content-Type-Options", "nosniff"},
                              {"Referrer-Policy", "no-referrer"}});
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      bool fromQuery = false;
      if (!authorized(req, fromQuery)) {
        sendText(res, 403, "forbidden");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (fromQuery) res.set_header("Set-Cookie", TokenCookie(token));
      return httplib::Server::HandlerResponse::Unhandled;
    });

    http.Post("/rpc", [this](const httplib::Request& req, httplib::Response& res) { rpc(req, res); });
    http.Get("/events", [this](const httplib::Request& req, httplib::Response& res) { events(req, res); });
    http.Get(std::string(kBridgePath), [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(rpc::BridgeScript()), "text/javascript; charset=utf-8");
    });
    http.Post("/test/answer", [this](const httplib::Request& req, httplib::Response& res) {
      auto body = text::ParseJSON(req.body);
      if (!body) return sendText(res, 400, body.error().message);
      if (auto ok = shell.QueueAnswer(*body); !ok) return sendText(res, 400, ok.error().message);
      sendJson(res, {{"queued", true}});
    });
    http.Get("/test/dialogs", [this](const httplib::Request&, httplib::Response& res) {
      sendJson(res, shell.Shown());
    });
    http.Post("/test/reset", [this](const httplib::Request&, httplib::Response& res) {
      shell.Reset();
      sendJson(res, {{"reset", true}});
    });
    http.Post("/test/drop", [this](const httplib::Request& req, httplib::Response& res) { drop(req, res); });
    http.Get(R"(/media/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
      media(req, res);
    });
    http.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { file(req, res); });
  }

  void rpc(const httplib::Request& req, httplib::Response& res) {
    auto answer = rpc::Answer(rpc::Read(req.body), [this](const rpc::Request& r) {
      return rpc::FromCall(app::CallText(app, r.method, r.params));
    });
    if (!answer) {
      res.status = 204;  // notifications only: nothing to answer
      return;
    }
    // Sent from the reply itself: a view can be megabytes, and set_content would copy it.
    auto body = std::make_shared<const std::string>(std::move(*answer));
    res.set_content_provider(body->size(), std::string(kJson),
                             [body](size_t offset, size_t length, httplib::DataSink& sink) {
                               return sink.write(body->data() + offset, length);
                             });
  }

  void events(const httplib::Request& req, httplib::Response& res) {
    auto cursor = std::make_shared<uint64_t>(lastEventId(req, hub.Last()));
    auto greeted = std::make_shared<bool>(false);
    res.set_chunked_content_provider(
        "text/event-stream", [this, cursor, greeted](size_t, httplib::DataSink& sink) {
          if (!*greeted) {
            *greeted = true;
            std::string hello = "retry: 500\n\n";
            return sink.write(hello.data(), hello.size());
          }
          std::vector<StreamMessage> messages = hub.Wait(*cursor, kStreamPing);
          if (hub.Closed()) {
            sink.done();
            return true;
          }
          std::string out;
          for (const StreamMessage& m : messages) {
            out += EventStreamText(m);
            *cursor = m.id;
          }
          if (out.empty()) out = ": idle\n\n";
          return sink.write(out.data(), out.size());
        });
  }

  void drop(const httplib::Request& req, httplib::Response& res) {
    auto body = text::ParseJSON(req.body);
    if (!body || !body->is_object() || !body->contains("paths") || !(*body)["paths"].is_array()) {
      return sendText(res, 400, "drop: expected {\"paths\": [...]}");
    }
    std::vector<std::string> paths;
    for (const auto& p : (*body)["paths"]) {
      if (!p.is_string()) return sendText(res, 400, "drop: every path must be a text");
      paths.push_back(p.get<std::string>());
    }
    shell.Drop(paths);
    sendJson(res, {{"dropped", paths.size()}});
  }

  // A paired media file, read from disk a piece at a time as the reply is sent.
  void media(const httplib::Request& req, httplib::Response& res) {
    // The library would cut the reply to the request's ranges once more after this handler;
    // the range is served here (app::ServeRange, as the window does), so it must not.
    const_cast<httplib::Request&>(req).ranges.clear();
    auto path = app.PairedMedia(req.matches[1].str());
    auto file = path ? MediaFile::Of(*path) : nullptr;
    if (!file) return sendText(res, 404, "not found");
    app::Served s = app::ServeRange(req.get_header_value("Range"), file->size);
    res.status = s.Status;
    res.set_header("Accept-Ranges", "bytes");
    if (!s.ContentRange.empty()) res.set_header("Content-Range", s.ContentRange);
    if (s.Status == 416) return sendText(res, 416, "range not satisfiable");
    std::string type(app::MediaType(*path));
    if (s.Length == 0) return res.set_content("", type);
    res.set_content_provider(s.Length, type,
                             [file, from = s.Offset](size_t offset, size_t length, httplib::DataSink& sink) {
                               return file->Send(from + offset, length, sink);
                             });
  }

  void file(const httplib::Request& req, httplib::Response& res) {
    auto f = page.Find(req.path);
    if (!f) return sendText(res, 404, "not found");
    if (f->mime.starts_with("text/html")) {
      f->body = WithBridge(f->body, kBridgePath);
      res.set_header("Content-Security-Policy", std::string(kPolicy));
    }
    res.set_content(std::move(f->body), f->mime);
  }
};

Server::Server(app::App& app, TestShell& shell, Hub& hub, Page page, std::string token)
    : impl_(std::make_unique<Impl>(app, shell, hub, std::move(page), std::move(token))) {
  impl_->routes();
}

Server::~Server() = default;

Result<int> Server::Bind(int port) {
  int bound = port == 0 ? impl_->http.bind_to_any_port("127.0.0.1")
                        : (impl_->http.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) return Fail("cannot listen on 127.0.0.1:" + std::to_string(port));
  impl_->port = bound;
  return bound;
}

void Server::Run() { impl_->http.listen_after_bind(); }

bool Server::Running() const { return impl_->http.is_running(); }

void Server::Stop() { impl_->http.stop(); }

}  // namespace lumora::devhost
