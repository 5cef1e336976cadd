// The service's shell in the window: each dialog is shown on the main thread while the
// calling worker waits for the answer; events go to the page through the main loop.
// Thread-safe; the dialogs must not be requested from the main thread (they fail there
// rather than wait on themselves).
#pragma once

#include <functional>

#include "app/shell.h"
#include "hosts/gtk/mainloop.h"

typedef struct _GtkWindow GtkWindow;

namespace lumora::gtk {

class WindowShell final : public app::Shell {
 public:
  // parent() (main thread) is the window dialogs belong to, or nullptr. emit runs on the main
  // thread, in the order Emit was called.
  WindowShell(MainQueue& main, std::function<GtkWindow*()> parent,
              std::function<void(const std::string&, const text::Json&)> emit);

  Result<std::vector<std::string>> OpenFiles(const app::OpenFilesDialog& d) override;
  Result<std::string> OpenFile(const app::OpenFilesDialog& d) override;
  Result<std::string> ChooseFolder(const app::FolderDialog& d) override;
  Result<std::string> SaveFile(const app::SaveFileDialog& d) override;
  Result<std::string> Message(const app::MessageDialog& d) override;
  void Emit(std::string_view name, const text::Json& payload) override;

 private:
  MainQueue& main_;
  std::function<GtkWindow*()> parent_;
  std::function<void(const std::string&, const text::Json&)> emit_;
};

}  // namespace lumora::gtk
