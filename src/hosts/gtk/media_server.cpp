/*
 * Serves local media files to the page over HTTPS on a loopback port, with a certificate made at
 * start. A socket service accepts each connection; take admits peers owned by this process's user
 * and parks them until spoke sees bytes, wraps the stream in TLS and passes it to libsoup. libsoup
 * then calls serve, which resolves the id through the lookup and streams the file piece by piece
 * as chunks are written. These callbacks share connections_, where take adds entries, mark flags
 * those with a request and gone removes them. No lock guards that list, so they must all run on
 * the main loop's thread.
 */
#include "hosts/gtk/media_server.h"

#include <fcntl.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <libsoup/soup.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

#include "app/serving.h"

namespace lumora::gtk {

namespace {

// The rest of the path after this prefix is the id given to the lookup: "/media/abc" asks for
// "abc".
constexpr std::string_view kMediaPath = "/media/";
// Upper bound of one read, and so of the buffer made for it: with full reads a 600 KiB range goes
// out as 256, 256 and 88 KiB.
constexpr size_t kChunk = 256 * 1024;

// A self-signed certificate for the address 127.0.0.1 with a new P-256 key, valid for a
// day, as PEM (certificate, then key); "" when GnuTLS fails.
std::string selfSigned() {
  // Both handles start null so that the cleanup at the end frees just what was made, whichever
  // step failed.
  gnutls_x509_privkey_t key = nullptr;
  gnutls_x509_crt_t crt = nullptr;
  std::string pem;
  const unsigned char address[4] = {127, 0, 0, 1};
  std::array<unsigned char, 16> serial{};
  bool ok = getrandom(serial.data(), serial.size(), 0) == static_cast<ssize_t>(serial.size());
  serial[0] &= 0x7f;  // a positive serial number
  // One clock reading sets both ends of the validity: from 60 seconds before it to 86400 seconds
  // after it.
  const time_t now = time(nullptr);
  // Each step runs only if all before it succeeded. Signing comes last because the signature
  // covers the fields set before it; the certificate is passed as its own issuer, which makes it
  // self-signed.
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
    // The sizes go in as the room available and come back as the bytes written. Output that does
    // not fit makes the export fail, and pem stays empty.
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
  // Below zero means no file is open. The destructor closes any other value, so the early returns
  // in serve need no cleanup of their own.
  int fd = -1;
  uint64_t offset = 0;
  uint64_t left = 0;
  ~Streaming() {
    if (fd >= 0) ::close(fd);
  }
};

// Appends the next piece of the range, or ends the body once it is all written.
void nextPiece(SoupServerMessage* msg, Streaming* s) {
  SoupMessageBody* body = soup_server_message_get_response_body(msg);
  // Also the path for an empty range, and for a call that comes after a failed read has set left
  // to 0.
  if (s->left == 0) return soup_message_body_complete(body);
  // The minimum is taken in 64 bits before narrowing, so a large remainder cannot be cut off by
  // the cast.
  size_t want = static_cast<size_t>(std::min<uint64_t>(s->left, kChunk));
  // Allocated with g_malloc because the append below hands the buffer to libsoup, which frees it
  // with g_free.
  auto* buf = static_cast<char*>(g_malloc(want));
  ssize_t got = ::pread(s->fd, buf, want, static_cast<off_t>(s->offset));
  if (got <= 0) {  // the file shrank or failed: the reply ends short and the player says so
    g_free(buf);
    s->left = 0;
    return soup_message_body_complete(body);
  }
  // A read may return less than was wanted; only the bytes received are counted, so the next piece
  // resumes exactly after them.
  s->offset += static_cast<uint64_t>(got);
  s->left -= static_cast<uint64_t>(got);
  soup_message_body_append_take(body, reinterpret_cast<guchar*>(buf), static_cast<gsize>(got));
}

void plain(SoupServerMessage* msg, int status, const char* text) {
  soup_server_message_set_status(msg, static_cast<guint>(status), nullptr);
  soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_COPY, text, strlen(text));
}

void serve(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer data) {
  // The lookup is owned by the MediaServer (media_) and must live as long as the server that calls
  // this handler.
  const auto& lookup = *static_cast<MediaLookup*>(data);
  std::string_view p = path;
  std::string_view method = soup_server_message_get_method(msg);
  if (method != "GET" && method != "HEAD") return plain(msg, 405, "method not allowed\n");
  // A path outside the prefix never reaches the lookup; it leaves file empty and the descriptor at
  // -1, which ends in the 404 below.
  std::optional<std::string> file = p.starts_with(kMediaPath) ? lookup(p.substr(kMediaPath.size())) : std::nullopt;
  auto s = std::make_unique<Streaming>();
  struct stat st {};
  if (file) s->fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC);
  // The size is read from the open descriptor, so it belongs to the same file the pieces are read
  // from, even if the path is replaced meanwhile.
  if (s->fd < 0 || ::fstat(s->fd, &st) != 0 || !S_ISREG(st.st_mode)) return plain(msg, 404, "not found\n");
  SoupMessageHeaders* asked = soup_server_message_get_request_headers(msg);
  const char* range = soup_message_headers_get_one(asked, "Range");
  // A missing Range header is passed as an empty string. The status, offset and length are all
  // worked out from the size taken here.
  app::Served served = app::ServeRange(range != nullptr ? range : "", static_cast<uint64_t>(st.st_size));
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Accept-Ranges", "bytes");
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  // Set before the 416 return so that this reply carries the header too when there is one.
  if (!served.ContentRange.empty()) soup_message_headers_replace(headers, "Content-Range", served.ContentRange.c_str());
  if (served.Status == 416) return plain(msg, 416, "range not satisfiable\n");
  std::string type(app::MediaType(*file));
  soup_message_headers_set_content_type(headers, type.c_str(), nullptr);
  // The length is stated up front because the body is appended later in pieces; HEAD reports it
  // too, without a body.
  soup_message_headers_set_content_length(headers, static_cast<goffset>(served.Length));
  soup_server_message_set_status(msg, static_cast<guint>(served.Status), nullptr);
  if (method == "HEAD") return;
  s->offset = served.Offset;
  s->left = served.Length;
  SoupMessageBody* body = soup_server_message_get_response_body(msg);
  // Otherwise libsoup would keep the chunks already written, and a long film would pile up in
  // memory.
  soup_message_body_set_accumulate(body, FALSE);
  // From here the "finished" handler owns the state; it must outlive every "wrote-chunk" call,
  // which uses it.
  Streaming* state = s.release();
  g_signal_connect(msg, "wrote-chunk",
                   G_CALLBACK(+[](SoupServerMessage* m, gpointer st) { nextPiece(m, static_cast<Streaming*>(st)); }),
                   state);
  g_signal_connect_swapped(msg, "finished", G_CALLBACK(+[](Streaming* done) { delete done; }), state);
  // The first piece is appended by hand, since "wrote-chunk" comes only after something has been
  // written; each later piece follows from that signal.
  nextPiece(msg, state);
}

// The user owning the local end at address:port (network byte order as the kernel prints
// it) of a loopback TCP connection, from /proc/net/tcp; none when it is not listed.
std::optional<uid_t> ownerOf(GInetSocketAddress* peer) {
  GInetAddress* address = g_inet_socket_address_get_address(peer);
  if (g_inet_address_get_family(address) != G_SOCKET_FAMILY_IPV4) return std::nullopt;
  uint32_t raw = 0;
  std::memcpy(&raw, g_inet_address_to_bytes(address), sizeof raw);
  char want[32];
  std::snprintf(want, sizeof want, "%08X:%04X", raw, g_inet_socket_address_get_port(peer));
  std::FILE* f = std::fopen("/proc/net/tcp", "re");
  if (f == nullptr) return std::nullopt;
  std::optional<uid_t> owner;
  char line[512];
  // The table's heading line does not start with a number, so it fails the scan and is passed
  // over.
  while (!owner && std::fgets(line, sizeof line, f) != nullptr) {
    char local[64], remote[64];
    unsigned state = 0, uid = 0;
    // sl local remote st tx:rx tr:when retrnsmt uid ...
    if (std::sscanf(line, " %*d: %63s %63s %x %*s %*s %*s %u", local, remote, &state, &uid) == 4 &&
        std::strcmp(local, want) == 0) {
      owner = static_cast<uid_t>(uid);
    }
  }
  std::fclose(f);
  return owner;
}

}  // namespace

// One connection taken: its socket, its peer's port (requests name it), whether a request is
// under way, and when it was taken.
struct MediaServer::Connection {
  GSocketConnection* connection;
  GSocket* socket;
  // The key by which mark finds the entry of a request.
  uint16_t peerPort;
  bool busy = false;
  GSource* waiting = nullptr;  // until its first bytes come (the connection is held till then)
};

// A connection is taken at once, but given to TLS and HTTP only once it has sent something:
// a silent one holds no handshake (glib-networking runs each on a thread of a small pool).
void MediaServer::take(GSocketConnection* connection) {
  GSocket* socket = g_socket_connection_get_socket(connection);
  // The peer's address is the local end of the client's own socket, so looking it up finds the
  // client's row in the table and not the one of the socket accepted here.
  GSocketAddress* peer = g_socket_connection_get_remote_address(connection, nullptr);
  const std::optional<uid_t> owner =
      peer != nullptr ? ownerOf(G_INET_SOCKET_ADDRESS(peer)) : std::nullopt;
  // An owner that cannot be found is refused like a foreign one. Past this check peer is known to
  // be non-null.
  if (!owner || *owner != getuid()) {  // another user's: nothing is read from it
    g_socket_shutdown(socket, TRUE, TRUE, nullptr);
    if (peer != nullptr) g_object_unref(peer);
    return;
  }
  // The timeout also wakes the source made below, which is how spoke hears of a connection that
  // stays silent.
  g_socket_set_timeout(socket, limits_.idleSeconds);
  size_t idle = 0;
  for (const Connection& c : connections_) idle += c.busy ? 0 : 1;
  // Entries are in order of arrival, so the scan meets the oldest first and stops once there is
  // room for the new one: with a limit of 4 and 4 idle, one is shut down and the new one makes 4
  // again.
  for (auto it = connections_.begin(); idle >= limits_.idlePerClient && it != connections_.end(); ++it) {
    if (it->busy) continue;
    g_socket_shutdown(it->socket, TRUE, TRUE, nullptr);  // the oldest idle one goes
    --idle;
  }
  const uint16_t port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(peer));
  g_object_unref(peer);
  // Whoever drops the last reference, gone then removes the entry, so the list keeps no pointer to
  // a dead connection.
  g_object_weak_ref(G_OBJECT(connection), &MediaServer::gone, this);
  GSource* first = g_socket_create_source(socket, G_IO_IN, nullptr);
  g_source_set_callback(first, G_SOURCE_FUNC(&MediaServer::spoke), this, nullptr);
  // The added reference keeps the connection alive after the "incoming" signal returns. The entry
  // is stored before the source is attached, so spoke can find it.
  connections_.push_back({G_SOCKET_CONNECTION(g_object_ref(connection)), socket, port, false, first});
  g_source_attach(first, nullptr);
}

// The first sign of a waiting connection: its first bytes (then TLS and HTTP take it), or
// its end, or the idle time passing without a byte (then it is closed).
int MediaServer::spoke(GSocket* socket, unsigned, void* data) {
  auto* self = static_cast<MediaServer*>(data);
  auto it = std::find_if(self->connections_.begin(), self->connections_.end(),
                         [socket](const Connection& c) { return c.socket == socket; });
  if (it == self->connections_.end()) return G_SOURCE_REMOVE;
  // Null marks the connection as handed on: from now on the entry holds no reference, and the
  // destructor will not release one.
  g_source_unref(std::exchange(it->waiting, nullptr));
  GSocketConnection* connection = it->connection;  // the reference taken while it waited
  char byte = 0;
  // Peeking leaves the byte in the socket for the TLS handshake. End of stream and an error both
  // count as no data, and the call never blocks when the timeout was the cause.
  const bool data_came = ::recv(g_socket_get_fd(socket), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  GIOStream* tls = data_came ? g_tls_server_connection_new(G_IO_STREAM(connection), self->certificate_, nullptr)
                             : nullptr;
  GSocketAddress* local = g_socket_connection_get_local_address(connection, nullptr);
  GSocketAddress* peer = g_socket_connection_get_remote_address(connection, nullptr);
  if (tls == nullptr || local == nullptr || peer == nullptr ||
      !soup_server_accept_iostream(self->server_, tls, local, peer, nullptr)) {
    g_socket_shutdown(socket, TRUE, TRUE, nullptr);
  }
  if (tls != nullptr) g_object_unref(tls);
  if (local != nullptr) g_object_unref(local);
  if (peer != nullptr) g_object_unref(peer);
  g_object_unref(connection);  // may drop it, and its entry with it
  return G_SOURCE_REMOVE;
}

// A busy connection is spared when take makes room; after its request it counts as idle again.
void MediaServer::mark(SoupServerMessage* msg, bool busy) {
  GSocketAddress* peer = soup_server_message_get_remote_address(msg);
  if (peer == nullptr || !G_IS_INET_SOCKET_ADDRESS(peer)) return;
  const uint16_t port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(peer));
  for (Connection& c : connections_) {
    if (c.peerPort == port) c.busy = busy;
  }
}

void MediaServer::gone(void* self, GObject* connection) {
  // The object is already going away here, so its pointer serves only for comparison.
  std::erase_if(static_cast<MediaServer*>(self)->connections_, [connection](const Connection& c) {
    return G_OBJECT(c.connection) == connection;
  });
}

Result<std::unique_ptr<MediaServer>> MediaServer::Start(MediaLookup media, ServerLimits limits) {
  std::string pem = selfSigned();
  if (pem.empty()) return Fail("media server: cannot make a certificate");
  GError* error = nullptr;
  // Owns everything made from here on: a failing return runs the destructor, which skips members
  // still null.
  std::unique_ptr<MediaServer> out(new MediaServer());
  out->certificate_ = g_tls_certificate_new_from_pem(pem.c_str(), static_cast<gssize>(pem.size()), &error);
  if (out->certificate_ == nullptr) {
    std::string why = error->message;
    g_error_free(error);
    return Fail("media server: " + why);
  }
  out->limits_ = limits;
  // The first null is the value of "server-header", so replies name no server software; the second
  // ends the option list.
  out->server_ = soup_server_new("server-header", nullptr, nullptr);
  out->media_ = std::make_unique<MediaLookup>(std::move(media));
  // With no path given the handler receives every request, so serve itself answers those outside
  // the media path.
  soup_server_add_handler(out->server_, nullptr, serve, out->media_.get(), nullptr);
  MediaServer* self = out.get();
  g_signal_connect(out->server_, "request-started",
                   G_CALLBACK(+[](SoupServer*, SoupServerMessage* m, gpointer s) {
                     static_cast<MediaServer*>(s)->mark(m, true);
                   }),
                   self);
  // An aborted request must clear the flag as well, or its connection would go on counting as
  // busy.
  for (const char* done : {"request-finished", "request-aborted"}) {
    g_signal_connect(out->server_, done,
                     G_CALLBACK(+[](SoupServer*, SoupServerMessage* m, gpointer s) {
                       static_cast<MediaServer*>(s)->mark(m, false);
                     }),
                     self);
  }
  // The connections come to this server first (see the header), then go to libsoup.
  out->service_ = g_socket_service_new();
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the kernel choose a free port; the address returned in bound tells which one it
  // took.
  GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
  GSocketAddress* bound = nullptr;
  const bool listening = g_socket_listener_add_address(G_SOCKET_LISTENER(out->service_), any,
                                                       G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP,
                                                       nullptr, &bound, &error);
  g_object_unref(any);
  g_object_unref(loopback);
  if (!listening) {
    std::string why = error->message;
    g_error_free(error);
    return Fail("media server: " + why);
  }
  const int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_signal_connect(out->service_, "incoming",
                   G_CALLBACK(+[](GSocketService*, GSocketConnection* c, GObject*, gpointer s) -> gboolean {
                     static_cast<MediaServer*>(s)->take(c);
                     return TRUE;
                   }),
                   self);
  g_socket_service_start(out->service_);
  if (port <= 0) return Fail("media server: no port");
  out->base_ = "https://127.0.0.1:" + std::to_string(port) + "/";
  return out;
}

MediaServer::~MediaServer() {
  // Accepting stops first, so no connection can join the list while it is being emptied.
  if (service_ != nullptr) {
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_object_unref(service_);
  }
  for (Connection& c : std::exchange(connections_, {})) {
    // The weak reference goes before libsoup disconnects below; otherwise gone would be called on
    // an object being destroyed.
    g_object_weak_unref(G_OBJECT(c.connection), &MediaServer::gone, this);
    // Only a connection still waiting holds a source and a reference here. Destroying the source
    // keeps spoke from running later with a dead pointer.
    if (c.waiting == nullptr) continue;
    g_source_destroy(c.waiting);
    g_source_unref(c.waiting);
    g_object_unref(c.connection);
  }
  if (server_ != nullptr) {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  if (certificate_ != nullptr) g_object_unref(certificate_);
}

}  // namespace lumora::gtk
