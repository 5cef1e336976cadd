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
#pragma once

#include <memory>
#include <string>

#include "hosts/gtk/scheme.h"
#include "text/error.h"

typedef struct _GTlsCertificate GTlsCertificate;
typedef struct _SoupServer SoupServer;

namespace lumora::gtk {

class MediaServer {
 public:
  // Listens on 127.0.0.1 with a new certificate; media turns ids into files.
  static Result<std::unique_ptr<MediaServer>> Start(MediaLookup media);
  ~MediaServer();
  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;

  // "https://127.0.0.1:PORT/": where pairing URLs begin.
  const std::string& Base() const { return base_; }
  // The certificate the web view must trust for 127.0.0.1.
  GTlsCertificate* Certificate() const { return certificate_; }

 private:
  MediaServer() = default;
  SoupServer* server_ = nullptr;
  GTlsCertificate* certificate_ = nullptr;
  std::unique_ptr<MediaLookup> media_;
  std::string base_;
};

}  // namespace lumora::gtk
