// The window's server of paired media, for the page's <video> and <audio>. WebKitGTK's media
// player loads media only over http(s) (its GStreamer source has no handler for the page's own
// scheme), and the page's secure origin refuses plain http, so the window serves media over
// HTTPS on 127.0.0.1 (a random port) with a certificate made for this run only, which the web
// view is told to trust for that address alone.
//
//   GET https://127.0.0.1:PORT/media/<id>
//
// answers like the test host (app/serving.h): the media file of the current pairing with that
// id, streamed from disk a piece at a time, one byte range when asked (206, 416); 404 for any
// other id or path. Nothing else is served. Main thread only.
//
// The port is open to every local user, so connections are taken by this server itself
// before HTTP sees them: one from a process of another user is closed at once (its owner
// read from /proc/net/tcp); a connection waiting for its TLS handshake or its next request
// is idle, and past idlePerClient idle ones the oldest is closed; any connection that moves
// no byte for idleSeconds is closed. So connections held open and silent can stall neither
// the handshakes nor the replies of the web view.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "hosts/gtk/scheme.h"
#include "text/error.h"

typedef struct _GObject GObject;
typedef struct _GSocket GSocket;
typedef struct _GSource GSource;
typedef struct _GSocketConnection GSocketConnection;
typedef struct _GSocketService GSocketService;
typedef struct _GTlsCertificate GTlsCertificate;
typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;

namespace lumora::gtk {

struct ServerLimits {
  unsigned idleSeconds = 30;  // a connection that moves no byte this long is closed
  size_t idlePerClient = 8;   // idle connections kept open at once (the oldest go first)
};

class MediaServer {
 public:
  // Listens on 127.0.0.1 with a new certificate; media turns ids into files.
  static Result<std::unique_ptr<MediaServer>> Start(MediaLookup media, ServerLimits limits = {});
  ~MediaServer();
  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;

  // "https://127.0.0.1:PORT/": where pairing URLs begin.
  const std::string& Base() const { return base_; }
  // The certificate the web view must trust for 127.0.0.1.
  GTlsCertificate* Certificate() const { return certificate_; }

 private:
  struct Connection;
  MediaServer() = default;
  void take(GSocketConnection* connection);
  void mark(SoupServerMessage* msg, bool busy);
  static void gone(void* self, GObject* connection);  // a weak reference's notice
  static int spoke(GSocket* socket, unsigned condition, void* self);  // a GSocketSourceFunc
  SoupServer* server_ = nullptr;
  GSocketService* service_ = nullptr;
  GTlsCertificate* certificate_ = nullptr;
  std::unique_ptr<MediaLookup> media_;
  std::string base_;
  ServerLimits limits_;
  std::vector<Connection> connections_;  // open ones, oldest first
};

}  // namespace lumora::gtk
