// The window's media server, spoken to over HTTPS as the web view does: only its own
// certificate is accepted, a current id's file is streamed whole or by one byte range, and
// nothing else is served.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "hosts/gtk/media_server.h"

namespace lumora::gtk {
namespace {

namespace fs = std::filesystem;

// A status of 0 means no HTTP response arrived, for instance because the TLS handshake was
// refused.
struct Reply {
  guint status = 0;
  std::string body, contentRange, type;
  bool certificateOffered = false;
};

// One GET of url on the calling thread's main context, accepting only trusted as the
// server's certificate.
Reply get(const std::string& url, const std::string& range, GTlsCertificate* trusted) {
  struct State {
    Reply reply;
    GTlsCertificate* trusted;
    GMainLoop* loop;
    SoupMessage* msg;
  };
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  SoupSession* session = soup_session_new_with_options("timeout", 10, nullptr);  // bounded
  SoupMessage* msg = soup_message_new("GET", url.c_str());
  State state{{}, trusted, loop, msg};
  if (!range.empty()) soup_message_headers_append(soup_message_get_request_headers(msg), "Range", range.c_str());
  g_signal_connect(msg, "accept-certificate",
                   G_CALLBACK(+[](SoupMessage*, GTlsCertificate* offered, GTlsCertificateFlags, gpointer data) -> gboolean {
                     auto* s = static_cast<State*>(data);
                     s->reply.certificateOffered = true;
                     return g_tls_certificate_is_same(offered, s->trusted);
                   }),
                   &state);
  soup_session_send_and_read_async(
      session, msg, G_PRIORITY_DEFAULT, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* s = static_cast<State*>(data);
        GBytes* bytes = soup_session_send_and_read_finish(SOUP_SESSION(source), result, nullptr);
        s->reply.status = soup_message_get_status(s->msg);
        SoupMessageHeaders* h = soup_message_get_response_headers(s->msg);
        const char* cr = soup_message_headers_get_one(h, "Content-Range");
        const char* type = soup_message_headers_get_content_type(h, nullptr);
        s->reply.contentRange = cr != nullptr ? cr : "";
        s->reply.type = type != nullptr ? type : "";
        if (bytes != nullptr) {
          gsize size = 0;
          const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
          s->reply.body.assign(data != nullptr ? data : "", size);
          g_bytes_unref(bytes);
        }
        g_main_loop_quit(s->loop);
      },
      &state);
  g_main_loop_run(loop);
  g_object_unref(msg);
  g_object_unref(session);
  g_main_loop_unref(loop);
  return state.reply;
}

TEST(MediaServer, StreamsACurrentIdsFileByRangeOverItsOwnCertificate) {
  // The process id keeps test runs at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("lumora-media-server-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string bytes;
  // The pattern repeats every 251 bytes, so a range read from a slightly wrong offset yields
  // different bytes and is noticed.
  for (int i = 0; i < 700'000; ++i) bytes += static_cast<char>((i * 7) % 251);  // several pieces
  // The stream is a temporary, closed at the end of this statement, so the file is fully written
  // before the server reads it.
  std::ofstream(dir / "Film.webm", std::ios::binary) << bytes;
  // std::less<> lets find take the string_view directly. The map is declared before the server
  // because the lookup holds a reference to it.
  const std::map<std::string, std::string, std::less<>> ids = {{"abc", (dir / "Film.webm").string()}};
  auto server = MediaServer::Start([&ids](std::string_view id) -> std::optional<std::string> {
    auto it = ids.find(id);
    if (it == ids.end()) return std::nullopt;
    return it->second;
  });
  ASSERT_TRUE(server.has_value()) << server.error().message;
  const std::string base = (*server)->Base();
  ASSERT_TRUE(base.starts_with("https://127.0.0.1:")) << base;

  struct Case {
    std::string name, path, range;
    guint status;
    std::string body, contentRange;
  };
  // Both ends of a range are inclusive: 300000-300009 is 10 bytes. The last byte of 700000 is
  // 699999, so "-3" starts at 699997, while a start of 700000 is already outside and gets 416 with
  // only the total size. A real file path used as an id is just an unknown id.
  const Case cases[] = {
      {"whole", "media/abc", "", 200, bytes, ""},
      {"a range", "media/abc", "bytes=300000-300009", 206, bytes.substr(300000, 10), "bytes 300000-300009/700000"},
      {"to the end", "media/abc", "bytes=699990-", 206, bytes.substr(699990), "bytes 699990-699999/700000"},
      {"suffix", "media/abc", "bytes=-3", 206, bytes.substr(699997), "bytes 699997-699999/700000"},
      {"past the end", "media/abc", "bytes=700000-", 416, "range not satisfiable\n", "bytes */700000"},
      {"unknown id", "media/abd", "", 404, "not found\n", ""},
      {"a path", "media/" + (dir / "Film.webm").string(), "", 404, "not found\n", ""},
      {"not media", "abc", "", 404, "not found\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reply r = get(base + c.path, c.range, (*server)->Certificate());
    EXPECT_TRUE(r.certificateOffered);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.contentRange, c.contentRange);
    EXPECT_EQ(r.body.size(), c.body.size());
    // Compared as a bool so that a mismatch does not print 700000 bytes; the size check above
    // gives the readable hint.
    EXPECT_TRUE(r.body == c.body);
    // Integer division makes 200 and 206 both 2, so the type is checked for media replies and not
    // for error texts.
    if (c.status / 100 == 2) {
      EXPECT_EQ(r.type, "video/webm");
    }
  }
  // Another certificate is not the server's: the request fails before any reply.
  auto other = MediaServer::Start([](std::string_view) { return std::nullopt; });
  ASSERT_TRUE(other.has_value());
  // The second server only lends its certificate. The request still goes to the first one, whose
  // certificate then differs, so the signal handler refuses it and the status stays 0.
  EXPECT_EQ(get(base + "media/abc", "", (*other)->Certificate()).status, 0u);
  fs::remove_all(dir);
}

// A TCP connection to the server's port that never says anything; closed when dropped.
class Idle {
 public:
  explicit Idle(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~Idle() { ::close(fd_); }
  Idle(const Idle&) = delete;
  Idle& operator=(const Idle&) = delete;
  bool Connected() const { return connected_; }
  // Whether the server closed the connection within the deadline, running the main context
  // meanwhile (the server is served by it).
  bool ClosedWithin(std::chrono::seconds deadline) const {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < until) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) {
        char c;
        if (::recv(fd_, &c, 1, MSG_DONTWAIT) <= 0) return true;
      }
    }
    return false;
  }

 private:
  int fd_;
  bool connected_ = false;
};

int portOf(const std::string& base) { return std::stoi(base.substr(base.rfind(':') + 1)); }

// Connections that open and say nothing (a local user holding them) neither stall the
// replies to others nor stay open: past a few per client the oldest idle ones are closed, and
// each idle one is closed after the idle time.
TEST(MediaServer, IdleConnectionsNeitherStallNorStay) {
  fs::path dir = fs::temp_directory_path() / ("lumora-media-idle-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "a.webm", std::ios::binary) << std::string(1000, 'x');
  const std::string file = (dir / "a.webm").string();
  auto server = MediaServer::Start(
      [&file](std::string_view id) -> std::optional<std::string> {
        if (id == "a") return file;
        return std::nullopt;
      },
      {.idleSeconds = 2});
  ASSERT_TRUE(server.has_value()) << server.error().message;
  const int port = portOf((*server)->Base());
  std::vector<std::unique_ptr<Idle>> idle;
  for (int i = 0; i < 120; ++i) {
    idle.push_back(std::make_unique<Idle>(port));
    ASSERT_TRUE(idle.back()->Connected());
    while (g_main_context_iteration(nullptr, FALSE)) {  // the server takes it
    }
  }
  Reply r = get((*server)->Base() + "media/a", "", (*server)->Certificate());
  EXPECT_EQ(r.status, 200u) << "a request after 120 idle connections";
  EXPECT_EQ(r.body.size(), 1000u);
  EXPECT_TRUE(idle.front()->ClosedWithin(std::chrono::seconds(1))) << "beyond the bound";
  EXPECT_TRUE(idle.back()->ClosedWithin(std::chrono::seconds(10))) << "after the idle time";

  // Another user's connection is closed before anything is read from it.
  if (getuid() == 0) {
    pid_t child = fork();
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
      int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_port = htons(static_cast<uint16_t>(port));
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) _exit(4);
      pollfd p{fd, POLLIN, 0};
      char c;
      // Closed within a second: long before the idle time.
      _exit(::poll(&p, 1, 1000) == 1 && ::recv(fd, &c, 1, 0) <= 0 ? 0 : 1);
    }
    int status = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      usleep(10000);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lumora::gtk
