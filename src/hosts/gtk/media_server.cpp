/*
 * Streams local files over TLS on the loopback address, with libsoup signals driving each reply
 * from the main loop. Start creates the certificate in memory, registers serve for every path and
 * then reads back the port it was given. For each request, serve turns the path into an open file
 * and a byte range, sends the headers and hands a heap-allocated state to the message's signals.
 * Each written chunk triggers the read of the next, so a reply never needs the whole range in
 * memory.
 */
#include "hosts/gtk/media_server.h"

#include <fcntl.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <libsoup/soup.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

#include "app/serving.h"

namespace lumora::gtk {

namespace {

constexpr std::string_view kMediaPath = "/media/";
constexpr size_t kChunk = 256 * 1024;

// A self-signed certificate for the address 127.0.0.1 with a new P-256 key, valid for a
// day, as PEM (certificate, then key); "" when GnuTLS fails.
std::string selfSigned() {
  gnutls_x509_privkey_t key = nullptr;
  gnutls_x509_crt_t crt = nullptr;
  std::string pem;
  const unsigned char address[4] = {127, 0, 0, 1};
  std::array<unsigned char, 16> serial{};
  // A short read counts as a failure too, so the serial is used only when all 16 bytes were
  // filled.
  bool ok = getrandom(serial.data(), serial.size(), 0) == static_cast<ssize_t>(serial.size());
  serial[0] &= 0x7f;  // a positive serial number
  const time_t now = time(nullptr);
  // The chain stops at the first failing step, and handles not yet created stay null for the
  // cleanup below. Validity begins a minute in the past, so a clock slightly behind still accepts
  // the certificate. Signing comes last because the signature covers the fields set before it.
  ok = ok && gnutls_x509_privkey_init(&key) == 0 &&
       gnutls_x509_privkey_generate(key, GNUTLS_PK_ECDSA,
                                    GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0) == 0 &&
       gnutls_x509_crt_init(&crt) == 0 && gnutls_x509_crt_set_version(crt, 3) == 0 &&
       gnutls_x509_crt_set_serial(crt, serial.data(), serial.size()) == 0 &&
       gnutls_x509_crt_set_activation_time(crt, now - 60) == 0 &&
       gnutls_x509_crt_set_expiration_time(crt, now + 86400) == 0 &&
       gnutls_x509_crt_set_dn_by_oid(crt, GNUTLS_OID_X520_COMMON_NAME, 0, "127.0.0.1", 9) == 0 &&
       gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_IPADDRESS, address, 4, GNUTLS_FSAN_SET) == 0 &&
       gnutls_x509_crt_set_key(crt, key) == 0 &&
       gnutls_x509_crt_sign2(crt, crt, key, GNUTLS_DIG_SHA256, 0) == 0;
  if (ok) {
    std::string cert(16384, '\0'), k(16384, '\0');
    // Each size goes in as the buffer's capacity and comes back as the length written, which is
    // where substr cuts.
    size_t certSize = cert.size(), keySize = k.size();
    ok = gnutls_x509_crt_export(crt, GNUTLS_X509_FMT_PEM, cert.data(), &certSize) == 0 &&
         gnutls_x509_privkey_export_pkcs8(key, GNUTLS_X509_FMT_PEM, nullptr, GNUTLS_PKCS_PLAIN,
                                          k.data(), &keySize) == 0;
    if (ok) pem = cert.substr(0, certSize) + k.substr(0, keySize);
  }
  if (crt != nullptr) gnutls_x509_crt_deinit(crt);
  if (key != nullptr) gnutls_x509_privkey_deinit(key);
  return pem;
}

// One reply being streamed: the file and what is left of the range.
struct Streaming {
  int fd = -1;
  uint64_t offset = 0;
  uint64_t left = 0;
  // Closing here also covers the early returns in serve, where the state is still held by a
  // unique_ptr.
  ~Streaming() {
    if (fd >= 0) ::close(fd);
  }
};

// Appends the next piece of the range, or ends the body once it is all written.
void nextPiece(SoupServerMessage* msg, Streaming* s) {
  SoupMessageBody* body = soup_server_message_get_response_body(msg);
  if (s->left == 0) return soup_message_body_complete(body);
  // A range of 600 KiB goes out as 256, 256 and 88 KiB when every read is full; a shorter read
  // only moves the counters less, and the next call asks for the rest.
  size_t want = static_cast<size_t>(std::min<uint64_t>(s->left, kChunk));
  auto* buf = static_cast<char*>(g_malloc(want));
  ssize_t got = ::pread(s->fd, buf, want, static_cast<off_t>(s->offset));
  if (got <= 0) {  // the file shrank or failed: the reply ends short and the player says so
    g_free(buf);
    s->left = 0;
    return soup_message_body_complete(body);
  }
  s->offset += static_cast<uint64_t>(got);
  s->left -= static_cast<uint64_t>(got);
  // The body takes over the buffer and frees it with g_free, so only the failure branch above
  // frees it here.
  soup_message_body_append_take(body, reinterpret_cast<guchar*>(buf), static_cast<gsize>(got));
}

void plain(SoupServerMessage* msg, int status, const char* text) {
  soup_server_message_set_status(msg, static_cast<guint>(status), nullptr);
  soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_COPY, text, strlen(text));
}

void serve(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer data) {
  const auto& lookup = *static_cast<MediaLookup*>(data);
  std::string_view p = path;
  std::string_view method = soup_server_message_get_method(msg);
  if (method != "GET" && method != "HEAD") return plain(msg, 405, "method not allowed\n");
  // The lookup sees only what follows the prefix: "/media/42" asks for "42". Any other path skips
  // the lookup and ends in the same 404 as an unknown id.
  std::optional<std::string> file = p.starts_with(kMediaPath) ? lookup(p.substr(kMediaPath.size())) : std::nullopt;
  auto s = std::make_unique<Streaming>();
  struct stat st {};
  if (file) s->fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC);
  // Without a file the descriptor is still -1, so one test covers a missing id and a failed open.
  // Checking the open descriptor rather than the path ties the size and type to the very file that
  // is streamed.
  if (s->fd < 0 || ::fstat(s->fd, &st) != 0 || !S_ISREG(st.st_mode)) return plain(msg, 404, "not found\n");
  SoupMessageHeaders* asked = soup_server_message_get_request_headers(msg);
  const char* range = soup_message_headers_get_one(asked, "Range");
  app::Served served = app::ServeRange(range != nullptr ? range : "", static_cast<uint64_t>(st.st_size));
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Accept-Ranges", "bytes");
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  // Set before the 416 return, so a refused range carries this header too when ServeRange supplies
  // one.
  if (!served.ContentRange.empty()) soup_message_headers_replace(headers, "Content-Range", served.ContentRange.c_str());
  if (served.Status == 416) return plain(msg, 416, "range not satisfiable\n");
  std::string type(app::MediaType(*file));
  soup_message_headers_set_content_type(headers, type.c_str(), nullptr);
  soup_message_headers_set_content_length(headers, static_cast<goffset>(served.Length));
  soup_server_message_set_status(msg, static_cast<guint>(served.Status), nullptr);
  // HEAD gets the same status and headers as GET, including the length; the unique_ptr closes the
  // file on return.
  if (method == "HEAD") return;
  s->offset = served.Offset;
  s->left = served.Length;
  SoupMessageBody* body = soup_server_message_get_response_body(msg);
  // By default libsoup keeps every chunk for the complete body, which would grow to the size of
  // the range.
  soup_message_body_set_accumulate(body, FALSE);
  // From here the "finished" handler owns the state and is the one place that deletes it.
  Streaming* state = s.release();
  g_signal_connect(msg, "wrote-chunk",
                   G_CALLBACK(+[](SoupServerMessage* m, gpointer st) { nextPiece(m, static_cast<Streaming*>(st)); }),
                   state);
  g_signal_connect_swapped(msg, "finished", G_CALLBACK(+[](Streaming* done) { delete done; }), state);
  // The first piece is queued by hand, because "wrote-chunk" fires only after something has been
  // written.
  nextPiece(msg, state);
}

}  // namespace

Result<std::unique_ptr<MediaServer>> MediaServer::Start(MediaLookup media) {
  std::string pem = selfSigned();
  if (pem.empty()) return Fail("media server: cannot make a certificate");
  GError* error = nullptr;
  // Held by unique_ptr from the start, so a failed step below releases whatever was already
  // created through the destructor.
  std::unique_ptr<MediaServer> out(new MediaServer());
  out->certificate_ = g_tls_certificate_new_from_pem(pem.c_str(), static_cast<gssize>(pem.size()), &error);
  if (out->certificate_ == nullptr) {
    std::string why = error->message;
    g_error_free(error);
    return Fail("media server: " + why);
  }
  out->server_ = soup_server_new("tls-certificate", out->certificate_, "server-header", nullptr, nullptr);
  // The handler keeps a raw pointer to the lookup, so it lives on the heap at an address that
  // stays fixed as long as the server.
  out->media_ = std::make_unique<MediaLookup>(std::move(media));
  soup_server_add_handler(out->server_, nullptr, serve, out->media_.get(), nullptr);
  // Port 0 lets the system choose a free port, which is known only after listening has succeeded.
  if (!soup_server_listen_local(out->server_, 0,
                                SoupServerListenOptions(SOUP_SERVER_LISTEN_IPV4_ONLY | SOUP_SERVER_LISTEN_HTTPS),
                                &error)) {
    std::string why = error->message;
    g_error_free(error);
    return Fail("media server: " + why);
  }
  GSList* uris = soup_server_get_uris(out->server_);
  int port = uris != nullptr ? g_uri_get_port(static_cast<GUri*>(uris->data)) : -1;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  if (port <= 0) return Fail("media server: no port");
  out->base_ = "https://127.0.0.1:" + std::to_string(port) + "/";
  return out;
}

MediaServer::~MediaServer() {
  if (server_ != nullptr) {
    // Disconnecting comes first so that no new request reaches serve; the lookup it points to is
    // destroyed only after this body ends.
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  if (certificate_ != nullptr) g_object_unref(certificate_);
}

}  // namespace lumora::gtk
