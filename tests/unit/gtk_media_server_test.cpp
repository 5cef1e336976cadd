// The window's media server, spoken to over HTTPS as the web view does: only its own
// certificate is accepted, a current id's file is streamed whole or by one byte range, and
// nothing else is served.
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <unistd.h>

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
  // The callbacks are captureless lambdas turned into C function pointers, so all they need
  // travels through one gpointer to this struct. It can live on the stack because get does not
  // return until the loop has been ended by the final callback.
  struct State {
    Reply reply;
    GTlsCertificate* trusted;
    GMainLoop* loop;
    SoupMessage* msg;
  };
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  SoupSession* session = soup_session_new();
  SoupMessage* msg = soup_message_new("GET", url.c_str());
  State state{{}, trusted, loop, msg};
  // An empty range sends no Range header at all, which asks for the whole file.
  if (!range.empty()) soup_message_headers_append(soup_message_get_request_headers(msg), "Range", range.c_str());
  // libsoup raises this signal when normal verification does not accept the certificate, as
  // happens with one that no known authority signed. Returning TRUE lets the connection go on,
  // FALSE ends it.
  g_signal_connect(msg, "accept-certificate",
                   G_CALLBACK(+[](SoupMessage*, GTlsCertificate* offered, GTlsCertificateFlags, gpointer data) -> gboolean {
                     auto* s = static_cast<State*>(data);
                     s->reply.certificateOffered = true;
                     // Only the very same certificate passes; the verification flags are ignored.
                     return g_tls_certificate_is_same(offered, s->trusted);
                   }),
                   &state);
  soup_session_send_and_read_async(
      session, msg, G_PRIORITY_DEFAULT, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* s = static_cast<State*>(data);
        // On failure this gives null, and the error itself is discarded. The message then still
        // has status 0, which is what the caller tests.
        GBytes* bytes = soup_session_send_and_read_finish(SOUP_SESSION(source), result, nullptr);
        s->reply.status = soup_message_get_status(s->msg);
        SoupMessageHeaders* h = soup_message_get_response_headers(s->msg);
        const char* cr = soup_message_headers_get_one(h, "Content-Range");
        const char* type = soup_message_headers_get_content_type(h, nullptr);
        // A missing header comes back as null, from which a std::string must not be built.
        s->reply.contentRange = cr != nullptr ? cr : "";
        s->reply.type = type != nullptr ? type : "";
        if (bytes != nullptr) {
          gsize size = 0;
          const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
          // GLib may return a null pointer for empty data, so the empty literal stands in with
          // size 0.
          s->reply.body.assign(data != nullptr ? data : "", size);
          g_bytes_unref(bytes);
        }
        // Reached on success and failure alike; without it g_main_loop_run below would never
        // return.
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

}  // namespace
}  // namespace lumora::gtk
