// The test host's HTTP side, on 127.0.0.1 only. Every request must carry the access token
// (query parameter, cookie or X-Lumora-Token header) and name this host; anything else is
// refused with 403 before it reaches a handler.
//
//   GET  /, /assets/...     the built page; index.html gets the bridge script first
//   GET  /__lumora/bridge.js the bridge (window.lumora over fetch and server-sent events)
//   GET  /media/<id>         the media file of the current pairing with that id (App::
//                            PairedMedia), streamed, one byte range when asked (206, 416);
//                            404 for any other id
//   POST /rpc                one JSON-RPC 2.0 message (rpc::Read) into the service's dispatch
//                            table; 204 and no body when it holds only notifications
//   GET  /events             server-sent events: service events and simulated drops
//   POST /test/answer        queue a dialog answer (see TestShell::QueueAnswer)
//   GET  /test/dialogs       the dialogs shown so far
//   POST /test/reset         forget queued answers and shown dialogs
//   POST /test/drop          {"paths": [...]}: drop files on the page
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/app.h"
#include "hosts/devhost/events.h"
#include "hosts/devhost/page.h"
#include "hosts/devhost/shell.h"
#include "text/error.h"

namespace lumora::devhost {

class Server {
 public:
  Server(app::App& app, TestShell& shell, Hub& hub, Page page, std::string token);
  ~Server();

  // Binds 127.0.0.1 on port (0 picks a free one) and returns the port bound.
  Result<int> Bind(int port);
  // Serves until Stop; call after a successful Bind.
  void Run();
  // True once Run is accepting connections. Stop before that point would be lost, so callers
  // wait for it first.
  bool Running() const;
  // Any thread. Close the hub first, so open event streams end.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumora::devhost
