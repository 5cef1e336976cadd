// `lumora-cli rpc`: JSON-RPC 2.0 over a line stream, one JSON value per line each way, with
// the rules and error codes of the shared edge (rpc/rpc.h).
//
//   request   {"jsonrpc":"2.0","id":1,"method":"Queue","params":[]}
//   reply     {"jsonrpc":"2.0","id":1,"result":[...]}
//             {"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"select a file"}}
//   event     {"jsonrpc":"2.0","method":"progress","params":{...Progress...}}
//
// Methods: every name of the service's dispatch table, plus two of the host's own:
//   host.answer [ANSWER]  queues the answer to the next dialog (see HostShell); null
//   host.wait   []        answers once no job runs: the last job's final progress or null
// Requests are handled one at a time, in order, except that a message holding host.wait is
// answered when the job ends while later requests (Cancel among them) are handled meanwhile.
// Blank lines are skipped. A request line longer than kMaxRequestLine bytes is not read: it
// gets the invalid-request error (id null) and the next line is read, the long one's bytes
// dropped as they come.
//
// At end of input, or at SIGINT or SIGTERM, reading stops, the running job is cancelled, its
// final event and the pending host.wait replies are written, and Serve returns 0. A second
// signal ends the process at once.
#pragma once

#include <cstddef>

#include "hosts/cli/lines.h"

namespace lumora::cli {

// The longest request line read: 64 MiB, room for EditCues with a document of several hundred
// thousand cues, while a line never costs the process more than a few times that.
inline constexpr size_t kMaxRequestLine = size_t{64} << 20;

// Serves requests read from the descriptor in; replies and events go to out, notices (the
// start-up warning about the settings file) to errors. Returns the process's exit status.
// Call on the main thread before any other thread starts (it takes SIGINT and SIGTERM).
int Serve(int in, LineWriter& out, LineWriter& errors);

}  // namespace lumora::cli
