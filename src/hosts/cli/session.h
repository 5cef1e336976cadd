// One command's use of the service: the App with this host's shell, called through its typed
// methods, the progress line on a terminal, and the per-file failures that jobs report in
// their progress. Notices (the start-up warning about the settings file) go to standard error.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hosts/cli/host_shell.h"
#include "hosts/cli/interrupts.h"
#include "hosts/cli/lines.h"
#include "hosts/cli/progress.h"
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
  // imports: how files are read (see Imports): a command that imports only to change
  // and save defers the scans; one that never replaces a source takes no digests.
  explicit Session(bool progress, Imports imports = {});

  // The service.
  app::App& App() { return service_.App(); }
  // Waits for the end of the job that started (the answer of the App call that starts it).
  // The failures its progress reported are kept for TakeFailures(). Returns the job's final
  // progress, or started's failure.
  Result<app::Progress> Job(const Result<void>& started);
  // Failures reported so far, oldest first; forgets them.
  std::vector<Failure> TakeFailures();
  // Every failure told to the user (ComplainAll), oldest first: the per-file results of
  // --jsonl include them.
  void Remember(const Failure& f) { told_.push_back(f); }
  const std::vector<Failure>& Told() const { return told_; }
  // The warning a file's save got ("" for none), as told on standard error.
  std::string WarningOf(const std::string& path);
  // Queues the answer to the next dialog.
  void Answer(text::Json answer) { shell_.Answer(std::move(answer)); }

  LineWriter& Errors() { return errors_; }
  // Whether a signal asked to cancel: a command that starts one job after another stops
  // starting them (a signal between two jobs has no job to cancel).
  bool Interrupted() const { return interrupted_; }

 private:
  void event(const app::Progress& progress);
  void notice(const app::MessageDialog& d);

  LineWriter errors_;
  ProgressBar bar_;
  std::mutex mu_;
  std::vector<Failure> failures_;
  std::vector<Failure> told_;
  std::map<std::string, std::string> warnings_;  // by path
  std::atomic<bool> interrupted_{false};
  HostShell shell_;
  Service service_;
  Interrupts interrupts_;  // last: gone before the service
};

// Prints "lumora-cli: message" on standard error, its control characters escaped
// (text::Escape).
void Complain(LineWriter& errors, std::string_view message);

}  // namespace lumora::cli
