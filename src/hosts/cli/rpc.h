// `lumora-cli rpc`: JSON-RPC 2.0 over a line stream, one JSON value per line each way.
//
//   request   {"jsonrpc":"2.0","id":1,"method":"Queue","params":[]}
//   reply     {"jsonrpc":"2.0","id":1,"result":[...]}
//             {"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"select a file"}}
//   event     {"jsonrpc":"2.0","method":"progress","params":{...Progress...}}
//
// Methods: every name of the service's dispatch table, plus two of the host's own:
//   host.answer [ANSWER]  queues the answer to the next dialog (see HostShell); null
//   host.wait   []        waits until no job runs; the last job's final progress or null
// Error codes: -32000 the service's message unchanged, -32700 unreadable JSON, -32600 not a
// request, -32601 unknown method, -32602 wrong params. Requests are handled one at a time,
// in order; a request without an id is a notification and gets no reply; a JSON array is a
// batch and gets an array of replies. Blank lines are skipped.
//
// At end of input the running job is cancelled, its final event written, and Serve returns 0.
#pragma once

#include <istream>

#include "hosts/cli/lines.h"

namespace lumora::cli {

// Serves requests read from in; replies and events go to out, notices (the start-up
// warning about the settings file) to errors. Returns the process's exit status.
int Serve(std::istream& in, LineWriter& out, LineWriter& errors);

}  // namespace lumora::cli
