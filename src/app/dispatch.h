// The one table of page-callable methods, shared unchanged by every host. A call is a
// method name and a JSON array of positional arguments; the answer is a JSON result (null
// for methods that return nothing) or an error. Thread-safe: hosts may call it from
// several threads at once.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "text/json.h"

namespace lumora::app {

class App;

struct CallError {
  enum class Kind {
    kService,        // the service's own message, unchanged ("select a file")
    kUnknownMethod,  // no such method
    kBadParams,      // wrong number or type of arguments
    kInternal,       // a library failure while the call ran ("internal error: ...")
  };
  Kind kind = Kind::kService;
  std::string message;
};

std::expected<text::Json, CallError> Call(App& app, std::string_view method,
                                          const text::Json& params);

// The same answer as Call, written as JSON text: exactly text::Dump of Call's result.
// GetFile writes it from kept text where it can (App::GetFileText), which is why hosts that
// send text should call this.
std::expected<std::string, CallError> CallText(App& app, std::string_view method,
                                               const text::Json& params);

// Every method name in the table, in the order of the page's interface.
const std::vector<std::string>& Methods();

}  // namespace lumora::app
