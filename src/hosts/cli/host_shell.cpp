#include "hosts/cli/host_shell.h"

namespace lumora::cli {

void HostShell::Answer(text::Json answer) {
  std::lock_guard lock(mu_);
  answers_.push_back(std::move(answer));
}

void HostShell::ClearAnswers() {
  std::lock_guard lock(mu_);
  answers_.clear();
}

std::optional<text::Json> HostShell::next() {
  std::lock_guard lock(mu_);
  if (answers_.empty()) return std::nullopt;
  text::Json a = std::move(answers_.front());
  answers_.pop_front();
  return a;
}

Result<std::vector<std::string>> HostShell::OpenFiles(const app::OpenFilesDialog&) {
  auto a = next();
  if (!a) return std::vector<std::string>{};
  std::vector<std::string> paths;
  bool ok = a->is_array();
  for (size_t i = 0; ok && i < a->size(); ++i) {
    ok = (*a)[i].is_string();
    if (ok) paths.push_back((*a)[i].get<std::string>());
  }
  if (!ok) return Fail("the open-files dialog's answer must be a list of paths");
  return paths;
}

Result<std::string> HostShell::path(std::string_view dialog) {
  auto a = next();
  if (!a) return std::string();
  if (!a->is_string()) {
    return Fail("the " + std::string(dialog) + " dialog's answer must be a path");
  }
  return a->get<std::string>();
}

Result<std::string> HostShell::ChooseFolder(const app::FolderDialog&) { return path("folder"); }

Result<std::string> HostShell::SaveFile(const app::SaveFileDialog&) { return path("save-file"); }

Result<std::string> HostShell::Message(const app::MessageDialog& d) {
  if (d.buttons.empty()) {
    if (notices_) notices_(d);
    return std::string();
  }
  auto a = next();
  if (!a) return d.cancelButton;
  if (!a->is_string()) return Fail("a message dialog's answer must be a button label");
  return a->get<std::string>();
}

void HostShell::JobProgress(const app::Progress& p) {
  if (progress_) return progress_(p);
  Shell::JobProgress(p);
}

void HostShell::Emit(std::string_view name, const text::Json& payload) {
  if (events_) events_(name, payload);
}

}  // namespace lumora::cli
