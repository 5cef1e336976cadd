// The service's shell in the test host. Native dialogs are answered from queues that the
// tests fill (one queue per kind of dialog: "open", "file", "folder", "save", "message"; "file"
// is the chooser of one file, PickMedia's, answered with a text like "folder"); a dialog
// with nothing queued is answered as if the user had dismissed it. Every dialog shown is
// recorded with its texts and the answer given, so tests can check what the user was
// asked. Events go to the page over the event stream. Thread-safe.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell.h"
#include "hosts/devhost/events.h"
#include "text/json.h"

namespace lumora::devhost {

class TestShell final : public app::Shell {
 public:
  explicit TestShell(Hub& hub) : hub_(hub) {}

  // Queues one answer. body: {"dialog": kind, "answer": value} where value is a list of
  // paths for "open" and a text for the others, or {"dialog": kind, "error": text} for a
  // dialog that fails to show. A malformed body is an error and queues nothing.
  Result<void> QueueAnswer(const text::Json& body);
  // The dialogs shown so far, oldest first.
  text::Json Shown();
  // Forgets queued answers and shown dialogs.
  void Reset();
  // Sends a drop of paths to the page, as if the files had been dropped on the window.
  void Drop(const std::vector<std::string>& paths);

  Result<std::vector<std::string>> OpenFiles(const app::OpenFilesDialog& d) override;
  Result<std::string> OpenFile(const app::OpenFilesDialog& d) override;
  Result<std::string> ChooseFolder(const app::FolderDialog& d) override;
  Result<std::string> SaveFile(const app::SaveFileDialog& d) override;
  Result<std::string> Message(const app::MessageDialog& d) override;
  void Emit(std::string_view name, const text::Json& payload) override;

 private:
  struct Answer {
    text::Json value;   // what the dialog returns
    std::string error;  // when not empty the dialog fails with it
  };

  // Takes the next answer for kind (or `dismissed` when none is queued) and records the
  // dialog with it.
  Answer answer(const std::string& kind, text::Json shown, text::Json dismissed);

  Hub& hub_;
  std::mutex mu_;
  std::map<std::string, std::deque<Answer>, std::less<>> queues_;
  text::Json shown_ = text::Json::array();
};

}  // namespace lumora::devhost
