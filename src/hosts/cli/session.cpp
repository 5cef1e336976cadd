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
             [this](const app::MessageDialog& d) { notice(d); }),
      service_(shell_, imports),
      interrupts_([this] {
        interrupted_ = true;
        service_.App().Cancel();
      }) {
  // Before any job can start.
  shell_.TakeProgress([this](const app::Progress& p) { event(p); });
}

// A notice's first line after its title, each further line of it indented on a line of its
// own (each escaped, so a line feed in a message never shows as "\n").
void Session::notice(const app::MessageDialog& d) {
  std::string text = "lumora-cli: warning: " + text::Escape(d.title) + ": ";
  std::string_view rest = d.message;
  for (size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(nl + 1)) {
    text += text::Escape(rest.substr(0, nl));
    text += "\n  ";
  }
  text += text::Escape(rest);
  errors_.Write(text);
}

void Session::event(const app::Progress& progress) {
  bar_.Show(progress);
  if (!progress.Warning.empty()) {
    Complain(errors_, progress.Current + ": warning: " + progress.Warning);
    std::lock_guard lock(mu_);
    warnings_[progress.Current] = progress.Warning;
  }
  if (progress.Error.empty()) return;
  std::lock_guard lock(mu_);
  failures_.push_back({progress.Current, progress.Error});
}

std::string Session::WarningOf(const std::string& path) {
  std::lock_guard lock(mu_);
  auto it = warnings_.find(path);
  return it == warnings_.end() ? std::string() : it->second;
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
