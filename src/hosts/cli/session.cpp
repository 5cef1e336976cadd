#include "hosts/cli/session.h"

#include <unistd.h>


namespace lumora::cli {

void Complain(LineWriter& errors, std::string_view message) {
  errors.Write("lumora-cli: " + std::string(message));
}

Session::Session(bool progress, bool deferScans)
    : errors_(stderr),
      bar_(progress && isatty(fileno(stderr)) ? stderr : nullptr),
      shell_([this](std::string_view name,
                    const text::Json& payload) { if (name == "progress") event(payload); },
             [this](const app::MessageDialog& d) {
               Complain(errors_, "warning: " + d.title + ": " + d.message);
             }),
      service_(shell_, deferScans),
      interrupts_([this] { (void)service_.Call("Cancel", text::Json::array()); }) {}

void Session::event(const text::Json& progress) {
  bar_.Show(progress);
  if (auto warning = progress.find("warning"); warning != progress.end() && warning->is_string()) {
    Complain(errors_, progress.value("current", std::string()) + ": warning: " +
                          warning->get<std::string>());
  }
  auto error = progress.find("error");
  if (error == progress.end() || !error->is_string() || error->get<std::string>().empty()) return;
  auto current = progress.find("current");
  std::lock_guard lock(mu_);
  failures_.push_back({current != progress.end() && current->is_string()
                           ? current->get<std::string>()
                           : std::string(),
                       error->get<std::string>()});
}

Result<text::Json> Session::Do(std::string_view method, const text::Json& params) {
  return service_.Do(method, params);
}

Result<text::Json> Session::Job(std::string_view method, const text::Json& params) {
  auto started = service_.Do(method, params);
  if (!started) return started;
  return service_.Wait();
}

std::vector<Failure> Session::TakeFailures() {
  std::lock_guard lock(mu_);
  return std::exchange(failures_, {});
}

Result<void> Session::Override(const text::Json& changes) {
  auto current = service_.Do("GetSettings", text::Json::array());
  if (!current) return std::unexpected(current.error());
  for (const auto& [key, value] : changes.items()) (*current)[key] = value;
  return service_.UseSettings(*current);
}

}  // namespace lumora::cli
