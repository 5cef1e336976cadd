// One command's use of the service: the App with this host's shell, the progress line on a
// terminal, and the per-file failures that jobs report in their progress events. Notices
// (the start-up warning about the settings file) go to standard error.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hosts/cli/host_shell.h"
#include "hosts/cli/interrupts.h"
#include "hosts/cli/lines.h"
#include "hosts/cli/progress.h"
#include "hosts/cli/scratch.h"
#include "hosts/cli/service.h"

namespace lumora::cli {

// Exit statuses shared by the commands.
enum Status : int {
  kClean = 0,    // nothing to report
  kIssues = 1,   // the files have issues
  kTrouble = 2,  // bad usage, unreadable input, or a file that could not be processed
};

struct Failure {
  std::string path;  // "" when the job could not tell (a path that does not exist)
  std::string error;
};

class Session {
 public:
  // progress: draw the progress line on standard error (only when it is a terminal).
  // deferScans: imports leave each file's scan to the batch that saves it, for a command
  // that imports only to change and save.
  explicit Session(bool progress, bool deferScans = false);

  // A call of the dispatch table; every failure flattened into its message.
  Result<text::Json> Do(std::string_view method, const text::Json& params);
  // A call that starts a job; waits for the job's end. The failures its events reported are
  // kept for Failures(). Returns the final progress record.
  Result<text::Json> Job(std::string_view method, const text::Json& params);
  // Failures reported so far, oldest first; forgets them.
  std::vector<Failure> TakeFailures();
  // Queues the answer to the next dialog.
  void Answer(text::Json answer) { shell_.Answer(std::move(answer)); }
  // Changes the settings of this process for the rest of the run without writing the
  // user's settings file. changes holds settings keys ({"outputFolder": "/out"}).
  Result<void> Override(const text::Json& changes);

  LineWriter& Errors() { return errors_; }

 private:
  void event(const text::Json& progress);

  LineWriter errors_;
  ProgressBar bar_;
  std::mutex mu_;
  std::vector<Failure> failures_;
  HostShell shell_;
  Service service_;
  Interrupts interrupts_;  // last: gone before the service
};

// Prints "lumora-cli: message" on standard error.
void Complain(LineWriter& errors, std::string_view message);

}  // namespace lumora::cli
