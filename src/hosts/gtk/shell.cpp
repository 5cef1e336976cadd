/*
 * Carries calls from worker threads over to the main thread, where GTK must be used. Each dialog
 * method gives Ask a function that shows the dialog and passes on the done callback through which
 * the answer comes back. Emit posts its event without waiting for an answer.
 */
#include "hosts/gtk/shell.h"

#include "hosts/gtk/dialogs.h"

namespace lumora::gtk {

WindowShell::WindowShell(MainQueue& main, std::function<GtkWindow*()> parent,
                         std::function<void(const std::string&, const text::Json&)> emit)
    : main_(main), parent_(std::move(parent)), emit_(std::move(emit)) {}

Result<std::vector<std::string>> WindowShell::OpenFiles(const app::OpenFilesDialog& d) {
  // Capturing d by reference relies on Ask holding the caller until the answer is there. parent_
  // is called inside the function, so it runs on the main thread.
  return main_.Ask<std::vector<std::string>>(
      [&](auto done) { ShowOpenFiles(parent_(), d, std::move(done)); });
}

Result<std::string> WindowShell::OpenFile(const app::OpenFilesDialog& d) {
  return main_.Ask<std::string>([&](auto done) { ShowOpenFile(parent_(), d, std::move(done)); });
}

Result<std::string> WindowShell::ChooseFolder(const app::FolderDialog& d) {
  return main_.Ask<std::string>([&](auto done) { ShowChooseFolder(parent_(), d, std::move(done)); });
}

Result<std::string> WindowShell::SaveFile(const app::SaveFileDialog& d) {
  return main_.Ask<std::string>([&](auto done) { ShowSaveFile(parent_(), d, std::move(done)); });
}

Result<std::string> WindowShell::Message(const app::MessageDialog& d) {
  return main_.Ask<std::string>([&](auto done) { ShowMessage(parent_(), d, std::move(done)); });
}

void WindowShell::Emit(std::string_view name, const text::Json& payload) {
  // name and payload are copied because the caller's may be gone when this runs; the shell itself
  // must outlive the queued work.
  main_.Post([this, name = std::string(name), payload] { emit_(name, payload); });
}

}  // namespace lumora::gtk
