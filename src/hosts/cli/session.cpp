/*
 * Runs a command's jobs and gathers what they report. Progress records arrive in event, which
 * redraws the bar, prints warnings and stores errors under the mutex. Job blocks until the job is
 * over, and TakeFailures then hands over the stored errors.
 */
#include "hosts/cli/session.h"

#include <unistd.h>

#include "text/format.h"

namespace lumora::cli {

void Complain(LineWriter& errors, std::string_view message) {
  errors.Write("lumora-cli: " + text::Escape(message));
}

Session::Session(bool progress, Imports imports)
    : errors_(stderr),
      bar_(progress && isatty(fileno(stderr)) ? stderr : nullptr),
      shell_(nullptr,
             [this](const app::MessageDialog& d) {
               Complain(errors_, "warning: " + d.title + ": " + d.message);
             }),
      service_(shell_, imports),
      interrupts_([this] {
        // Set before the cancel, so a command that sees its job cancelled by a signal also finds
        // Interrupted() true.
        interrupted_ = true;
        service_.App().Cancel();
      }) {
  // Before any job can start.
  shell_.TakeProgress([this](const app::Progress& p) { event(p); });
}

void Session::event(const app::Progress& progress) {
  bar_.Show(progress);
  if (!progress.Warning.empty()) Complain(errors_, progress.Current + ": warning: " + progress.Warning);
  if (progress.Error.empty()) return;
  std::lock_guard lock(mu_);
  failures_.push_back({progress.Current, progress.Error});
}

Result<app::Progress> Session::Job(const Result<void>& started) {
  if (!started) return std::unexpected(started.error());
  return App().AwaitJob().value_or(app::Progress{});
}

std::vector<Failure> Session::TakeFailures() {
  std::lock_guard lock(mu_);
  // Leaves the list empty, so one job's failures are not counted again for the next.
  return std::exchange(failures_, {});
}

}  // namespace lumora::cli
