// The one App of a command-line process, started the way the window starts it: created with
// default settings, then started up with this host's shell, which loads the user's settings.
// JSON-RPC requests go through Call, the dispatch table the window uses too; the commands
// call the App's typed methods. Destroying the Service stops the running job and waits for
// it to end.
#pragma once

#include <expected>
#include <stop_token>
#include <string_view>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/shell.h"
#include "text/json.h"

namespace lumora::cli {

// How a process's imports read files (app::Context): deferScans leaves each file's scan to
// the batch that saves it; without digests no source can be replaced.
struct Imports {
  bool deferScans = false;
  bool digests = true;
  parser::Hints hints = {};  // --input-encoding, --input-frame-rate
  std::string ocrLanguage = "";  // app::Context::ocrLanguage
};

class Service {
 public:
  explicit Service(app::Shell& shell, Imports imports = {});
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // One call of the dispatch table; params is the JSON array of positional arguments.
  std::expected<text::Json, app::CallError> Call(std::string_view method,
                                                 const text::Json& params);
  // Call's answer written as JSON text (app::CallText): what a JSON-RPC reply carries.
  std::expected<std::string, app::CallError> CallText(std::string_view method,
                                                      const text::Json& params);
  // The service itself, for typed calls.
  app::App& App() { return app_; }
  // Blocks until no job runs; the final progress record of the last job, or null.
  text::Json Wait();
  // Cancels the running job, if any (what closing the window does), and waits for it.
  text::Json Stop();

 private:
  std::stop_source root_;
  app::App app_;
};

}  // namespace lumora::cli
